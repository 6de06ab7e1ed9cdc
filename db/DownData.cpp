/*
 * Fills a quote row from a stock record, from a recordset read by column name or from a row of a
 * text buffer, and writes it back to such a buffer. Each of the three fillers marks the row as
 * holding data and drops the selection and tick state. The buffer reader and writer share one
 * column layout, so a changed column number has to be changed in both.
 */
#include "db/DownData.h"

#include "db/DaoCode.h"
#include "web/ExtraDataBuf.h"

#include <cstdlib>

namespace {

// Text that does not start with a number gives 0, and reading stops at the first character that
// does not fit: "1,234" gives 1.
double ToDouble(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// Writes six decimals, so 12.5 becomes 12.500000 and finer digits are lost.
std::string Fixed(double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%f", value);
    return buf;
}

} // namespace

void CDownData::Clear()
{
    m_bSelected = false;
    m_nTick = 0;
    m_bStatus = false;
    m_code.clear();
    m_market.clear();
    m_name.clear();
    m_field.clear();
    m_date = CDateTime();
    m_valend = m_valstart = m_valhight = m_vallow = m_diff = m_ratio = 0;
    m_sell = 0;
}

void CDownData::SetFromCode(const CDaoCode& rs)
{
    m_bSelected = false;
    m_nTick = 0;
    m_bStatus = true;
    m_code = rs.m_code;
    m_valend = rs.m_valend;
    m_sell = rs.m_sell;
    m_valstart = rs.m_valstart;
    m_valhight = rs.m_valhight;
    m_vallow = rs.m_vallow;
    m_market = rs.m_market;
    m_name = rs.m_name;
    m_field = rs.m_field;
    m_diff = rs.m_diff;
    m_ratio = rs.m_ratio;
}

// The date members are not touched, so a reused object keeps the date of its earlier row.
void CDownData::SetFromRecordset(const CDaoRecordset& rs)
{
    m_bSelected = false;
    m_nTick = 0;
    m_bStatus = true;
    m_code = rs.GetFieldValue("code").AsString();
    m_valend = rs.GetFieldValue("valend").AsDouble();
    m_sell = rs.GetFieldValue("sell").AsInt64();
    m_valstart = rs.GetFieldValue("valstart").AsDouble();
    m_valhight = rs.GetFieldValue("valhight").AsDouble();
    m_vallow = rs.GetFieldValue("vallow").AsDouble();
    m_market = rs.GetFieldValue("market").AsString();
    m_name = rs.GetFieldValue("name").AsString();
    m_field = rs.GetFieldValue("field").AsString();
    m_diff = rs.GetFieldValue("diff").AsDouble();
    m_ratio = rs.GetFieldValue("ratio").AsDouble();
}

void CDownData::SetFromBufRow(const CExtraDataBuf& buf, uint32_t row)
{
    m_code = buf.GetData(0, row);
    m_market = buf.GetData(2, row);
    m_field = buf.GetData(4, row);
    m_name = buf.GetData(3, row);
    m_ratio = ToDouble(buf.GetData(11, row));
    m_diff = ToDouble(buf.GetData(10, row));
    m_valend = ToDouble(buf.GetData(5, row));
    m_valstart = ToDouble(buf.GetData(6, row));
    m_valhight = ToDouble(buf.GetData(7, row));
    m_vallow = ToDouble(buf.GetData(8, row));
    m_sell = std::strtoll(buf.GetData(9, row).c_str(), nullptr, 10);
    m_strDateTime = buf.GetData(1, row);
    m_date = CDateTime::Parse(m_strDateTime); // invalid when the text is no date
    m_bStatus = true;
    m_bSelected = false;
    m_nTick = 0;
}

void CDownData::PutToBufRow(CExtraDataBuf& buf, uint32_t row) const
{
    buf.SetData(0, row, m_code);
    buf.SetData(2, row, m_market);
    buf.SetData(4, row, m_field);
    buf.SetData(3, row, m_name);
    buf.SetData(11, row, Fixed(m_ratio));
    buf.SetData(10, row, Fixed(m_diff));
    buf.SetData(5, row, Fixed(m_valend));
    buf.SetData(6, row, Fixed(m_valstart));
    buf.SetData(7, row, Fixed(m_valhight));
    buf.SetData(8, row, Fixed(m_vallow));
    buf.SetData(9, row, std::to_string(m_sell));
    // Built from m_date and not from m_strDateTime, and only to the day, so a time of day does not
    // survive a round trip.
    buf.SetData(1, row, m_date.Format("%Y/%m/%d"));
    // SetFromBufRow does not read this column back.
    buf.SetData(22, row, "1");
}
