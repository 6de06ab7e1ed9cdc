/*
 * Gives a script its own series of bars, copied from the chart or read from stored history, and
 * hands out single values by index. One of SetCurrentChart, SetHistData and ReadHistData has to
 * fill the series before the getters can find a bar. The fills also set the memory charge for the
 * bars held. A released object or a bad index is reported through the site and answered with a
 * default such as false, 0.0 or an empty text.
 */
#include "script/chart/OleHistQuote.h"

#include "script/chart/ChartScriptSite.h"
#include "script/chart/ScriptText.h"
#include "series/HistRows.h"

using namespace zb::chartscript;

COleHistQuote::COleHistQuote(const CChartScriptSite* site) : m_pSite(site) {}

const zb::vbs::CVbsClassInfo* COleHistQuote::GetClassInfo() const
{
    using C = COleHistQuote;
    static const zb::vbs::CVbsHostClass<C> info = [] {
        zb::vbs::CVbsHostClass<C> c("COleHistQuote");
        c.Method<&C::SetCurrentChart>("SetCurrentChart");
        c.Method<&C::SetHistData>("SetHistData");
        c.Method<&C::ReadHistData>("ReadHistData");
        c.Method<&C::GetCnt>("GetCnt");
        c.Method<&C::GetClose>("GetClose");
        c.Method<&C::GetOpen>("GetOpen");
        c.Method<&C::GetHi>("GetHi");
        c.Method<&C::GetLow>("GetLow");
        c.Method<&C::GetVol>("GetVol");
        c.Method<&C::GetDate>("GetDate");
        c.Method<&C::GetSymbol>("GetSymbol");
        c.Method<&C::Release>("Release");
        return c;
    }();
    return &info;
}

void COleHistQuote::Report(const char* method, const std::string& message)
{
    m_pSite->Report(std::string("COleHistQuote::") + method, message);
}

bool COleHistQuote::CheckValid(const char* method)
{
    if (m_bValid)
        return true;
    Report(method, "このZBObjHistDataは既にReleaseされてます。");
    return false;
}

// The release is tested first, so a released object gives one message and its bars are not looked
// at. An empty text from RowIndexError means the index is good.
bool COleHistQuote::CheckIndex(int32_t index, const char* method)
{
    if (!CheckValid(method))
        return false;
    const std::string problem = zb::chartscript::RowIndexError(index, m_quotes.m_dqQuote.size());
    if (problem.empty())
        return true;
    Report(method, problem);
    return false;
}

bool COleHistQuote::SetCurrentChart()
{
    if (!CheckValid("SetCurrentChart"))
        return false;
    const CHistQuotes2& chart = m_pSite->Doc().m_quotes;
    m_quotes.m_dqQuote.clear();
    m_charge.Set(Bytes(chart.m_dqQuote.size()));   // error 7 before the bars are copied
    for (const CQuoteRec& bar : chart.m_dqQuote) {
        m_quotes.m_dqQuote.push_back(bar);
        // GetSymbol reads the code from the single bar, so the chart's code is written into every
        // copy.
        m_quotes.m_dqQuote.back().code = chart.m_strCode;
    }
    m_quotes.m_strCode = chart.m_strCode;
    return true;
}

bool COleHistQuote::SetHistData(const std::string& condition)
{
    if (!CheckValid("SetHistData"))
        return false;
    const bool read = m_quotes.ReadAdo(condition, m_pSite->Doc().m_param.m_bBunkatu) != 0;
    // The bar count is known once the read is over, so the charge follows it. It is set after a
    // failed read too, for whatever the series then holds.
    ChargeBars();
    if (read)
        return true;
    Report("SetHistData", "ZBObjHistData:時系列データの読込に失敗しました。");
    return false;
}

bool COleHistQuote::ReadHistData(const std::string& code, const std::string& daymodeText)
{
    if (!CheckValid("ReadHistData"))
        return false;
    const std::string daymode = LowerAscii(daymodeText);
    // "Week" is lower-cased above and becomes period 1; an unknown word gives -1 and is reported
    // before any read.
    const int period = daymode == "day" ? 0 : daymode == "week" ? 1 : daymode == "month" ? 2 : -1;
    if (period < 0) {
        Report("ReadHistData", "daymodeが不正です。(指定された種類:" + daymode + ")");
        return false;
    }
    // The code picks the history file by its number and is bound as a value; anything that is
    // no stock code never reaches the reader.
    const bool read =
        zb::series::IsScriptCode(code) && m_quotes.ReadRosokuAdo(code, period, m_pSite->Doc().m_param.m_bBunkatu) != 0;
    ChargeBars();
    if (read) {
        m_quotes.m_strCode = code;
        return true;
    }
    Report("ReadHistData", "ZBObjHistData:時系列データの読込に失敗しました。");
    return false;
}

size_t COleHistQuote::Bytes(size_t bars)
{
    // The bars' block keeps room at both ends: up to twice the bars.
    return sizeof(COleHistQuote) + 2 * zb::vbs::kVbsHeapBlock + 2 * bars * sizeof(CQuoteRec);
}

// Error 7 is passed on after the bars are dropped. Swallowing it would let SetHistData return true
// with an empty series.
void COleHistQuote::ChargeBars()
{
    try {
        m_charge.Set(Bytes(m_quotes.m_dqQuote.size()));
    } catch (...) {
        m_quotes.m_dqQuote = CQuoteBars();   // the bars go with the error
        throw;
    }
}

// Here -1 means released, which leaves 0 for a series without bars.
int32_t COleHistQuote::GetCnt()
{
    if (!CheckValid("GetCnt"))
        return -1;
    return int32_t(m_quotes.m_dqQuote.size());
}

// The member pointer lets the four price getters share one checked access.
double COleHistQuote::Field(int32_t index, const char* method, double CQuoteRec::*field)
{
    if (!CheckIndex(index, method))
        return 0.0;
    return m_quotes.m_dqQuote[size_t(index)].*field;
}

// Stands apart from Field because volume is not a double; the conversion is exact up to 2^53.
double COleHistQuote::GetVol(int32_t index)
{
    if (!CheckIndex(index, "GetVol"))
        return 0.0;
    return double(m_quotes.m_dqQuote[size_t(index)].volume);
}

zb::vbs::SVbsDate COleHistQuote::GetDate(int32_t index)
{
    if (!CheckIndex(index, "GetDate"))
        return {0.0};
    return {m_quotes.m_dqQuote[size_t(index)].date.GetDate()};
}

std::string COleHistQuote::GetSymbol(int32_t index)
{
    if (!CheckIndex(index, "GetSymbol"))
        return {};
    return m_quotes.m_dqQuote[size_t(index)].code;
}

void COleHistQuote::Release()
{
    if (CheckValid("Release"))
        m_bValid = false;
}
