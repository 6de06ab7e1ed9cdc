// The description of a recordset list: per column its caption, field, type, look and order,
// the source of the rows (a table or a stored query of a database file, with filter and sort),
// and the database and recordset behind the list, which it owns.
#pragma once

#include "platform/jet/DaoDatabase.h"
#include "platform/jet/DaoRecordset.h"
#include "platform/jet/JetValue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CInfoDao {
public:
    explicit CInfoDao(std::uint8_t nColumns);
    ~CInfoDao();
    CInfoDao(const CInfoDao&) = delete;
    CInfoDao& operator=(const CInfoDao&) = delete;

    int GetCount() const { return m_nColumns; }
    // Stores a column's description when the index is below the column count.
    void SetColumnInfo(int nIndex, const std::string& strCaption, int nAlign, const std::string& strFormat,
                       int nSignColor, std::uint8_t bVisible, int nPosition, const std::string& strSample);

    // Field names and types from the table (source 0) or stored query (source 1) definition;
    // a definition with another number of fields is refused with a message. Always true.
    bool ReadTableFields();
    bool ReadQueryFields();

    std::vector<std::string> m_strCaption;
    std::vector<std::string> m_strFieldName;
    std::vector<JetType> m_nFieldType;
    std::vector<int> m_nAlign;
    std::vector<std::string> m_strFormat;
    std::vector<int> m_nSignColor;
    std::vector<std::string> m_strSample;
    std::vector<std::uint8_t> m_bVisible;
    std::vector<int> m_nPosition;
    std::vector<std::uint8_t> m_bDescending;

    int m_nKind = 0;              // list kind: the profile value of the column order
    int m_nCountId = -1;          // the owner's count label
    std::string m_strFilter;      // given to the recordset (Jet syntax, parameters bound)
    std::string m_strSort;
    std::vector<CJetValue> m_filterParams;
    std::string m_strDefName;     // table or stored query whose fields are the columns
    std::string m_strDbPath;
    std::string m_strSQL;         // the recordset's source
    int m_nSource = 0;            // 0 table, 1 stored query

    std::unique_ptr<CDaoDatabase> m_pDatabase;
    std::unique_ptr<CDaoRecordset> m_pRecordset;

private:
    bool ReadFields();

    int m_nColumns;
};
