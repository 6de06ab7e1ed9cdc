// The recordset list without its window: the columns of a CInfoDao in the user's order, the
// records of its recordset with cell texts and colours, sorting by a column (descending first;
// Memo columns refused), the stored column order, and the copy of the records into quote rows
// through the owner's field map.
#pragma once

#include "board/lists/model/InfoDao.h"
#include "board/lists/model/ListColours.h"
#include "board/lists/model/ListRowOrder.h"
#include "core/ErrorReporter.h"

#include <cstdint>
#include <string>
#include <vector>

class CDownData;

class CRecordsetListModel {
public:
    using Colour = std::uint32_t;
    // Entries of the field map that the copy reads.
    enum { MAP_CODE = 9, MAP_DATE = 10, MAP_CLOSE = 11, MAP_VOLUME = 12, MAP_OPEN = 14, MAP_HIGH = 15,
           MAP_LOW = 16, MAP_MARKET = 18, MAP_NAME = 19, MAP_SECTOR = 20, MAP_CHANGE = 21, MAP_RATIO = 22,
           MAP_SIZE = 24 };

    explicit CRecordsetListModel(CInfoDao* pInfo);

    // Takes the stored order of the list's kind over the descriptions and builds the columns.
    bool ReadColumnOrder();
    // Reads the field list, builds the columns and opens the recordset.
    bool MakeList_Dao();

    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    int GetFieldNoFromColumn(int nColumn) const;
    int FindColumnByTitle(const std::string& strTitle) const;
    std::string GetHeading(int nColumn) const;
    std::string FormatCell(int f, const CJetValue& value) const;
    std::string GetCellText(int nRow, int nColumn) const;
    // The stored value of description f in a row, uncut (Null outside the rows or fields).
    const CJetValue& GetFieldValue(int nRow, int f) const;
    Colour GetCellColour(int nRow, int nColumn) const;
    Colour GetRowBackground(int nRow) const { return m_colours.RowBackground(nRow); }

    enum class SortResult { Sorted, Memo, Failed };
    // A click on a column heading: a Memo column is refused with its message.
    SortResult OnColumnclick(int nColumn);
    bool IsSelected(int nRow) const { return m_rows.IsSelected(nRow); }
    void SetSelected(int nRow, bool bSelected) { m_rows.SetSelected(nRow, bSelected); }

    // Stores the descriptions' order for the kind (nothing for a kind without a value).
    bool SaveColumnOrder();

    // Kind 5 skips codes already copied; at most 5000 rows, the user told how many were dropped.
    bool CopyToDownData(CDownData* entries, const std::string& strDate);

    CInfoDao* m_pInfo;
    int m_nCount = 0;
    int m_nFieldMap[MAP_SIZE];
    SListColours m_colours;
    CErrorReporter m_errReporter;

private:
    int FieldIndex(int f) const;
    const CJetValue& MappedValue(int nRow, int nEntry) const;

    std::vector<int> m_columns;       // list column -> description
    std::vector<int> m_fieldIndex;    // description -> recordset field, -1 unknown
    CListRowOrder m_rows;
};
