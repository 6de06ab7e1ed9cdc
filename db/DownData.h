// One stock's quote row: the latest price data with name, market and sector, and the three
// small states the board uses. A plain value record; it touches no database itself.
#pragma once

#include "platform/DateTime.h"

#include <cstdint>
#include <string>

class CDaoCode;
class CDaoRecordset;
class CExtraDataBuf;

class CDownData {
public:
    CDownData() { Clear(); }
    virtual ~CDownData() = default;
    CDownData(const CDownData&) = default;
    CDownData& operator=(const CDownData&) = default;

    // Resets every field but the date/time text.
    void Clear();
    void CopyFrom(const CDownData& other) { *this = other; }
    // From the current record of the table of stocks; date and date/time text stay.
    void SetFromCode(const CDaoCode& rs);
    // From the current record of any recordset with the columns of table code, by name.
    void SetFromRecordset(const CDaoRecordset& rs);
    // From / into one row of a string-table buffer (columns 0-11 and 22).
    void SetFromBufRow(const CExtraDataBuf& buf, uint32_t row);
    void PutToBufRow(CExtraDataBuf& buf, uint32_t row) const;

    bool m_bSelected = false;    // selected on the board
    int32_t m_nTick = 0;         // last live change: 1 rose, -1 fell, 0 none
    bool m_bStatus = false;      // the row holds data
    std::string m_code;
    std::string m_strDateTime;   // the quote's date or date and time as it came
    CDateTime m_date;
    double m_valend = 0;         // close
    int64_t m_sell = 0;          // volume
    double m_valstart = 0;       // open
    double m_valhight = 0;       // high
    double m_vallow = 0;         // low
    std::string m_market;
    std::string m_name;
    std::string m_field;         // sector
    double m_diff = 0;           // change
    double m_ratio = 0;          // change rate in percent
};
