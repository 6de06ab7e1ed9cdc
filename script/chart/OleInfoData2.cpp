/*
 * Reads rows selected by a condition text and lets scripts, and the numbered information functions
 * of CMyScriptObject3, fetch single fields by row index. SetData fills m_info first; the row
 * getters then go through CheckIndex, which covers both a released object and a bad row. What a
 * refused getter returns depends on the field: 0, an empty text or, through Margin, kMissingValue.
 */
#include "script/chart/OleInfoData2.h"

#include "script/chart/ChartScriptSite.h"
#include "script/chart/ScriptText.h"

COleInfoData2::COleInfoData2(const CChartScriptSite* site) : m_pSite(site) {}

const zb::vbs::CVbsClassInfo* COleInfoData2::GetClassInfo() const
{
    using C = COleInfoData2;
    static const zb::vbs::CVbsHostClass<C> info = [] {
        zb::vbs::CVbsHostClass<C> c("COleInfoData2");
        c.Method<&C::Release>("Release");
        c.Method<&C::SetData>("SetData");
        c.Method<&C::GetCnt>("GetCnt");
        c.Method<&C::GetClose>("GetClose");
        c.Method<&C::GetOpen>("GetOpen");
        c.Method<&C::GetHi>("GetHi");
        c.Method<&C::GetLow>("GetLow");
        c.Method<&C::GetVol>("GetVol");
        c.Method<&C::GetSymbol>("GetSymbol");
        c.Method<&C::GetName>("GetName");
        c.Method<&C::GetField>("GetField");
        c.Method<&C::GetMarket>("GetMarket");
        c.Method<&C::GetRatio>("GetRatio");
        c.Method<&C::GetDiff>("GetDiff");
        c.Method<&C::GetVol2>("GetVol2");
        c.Method<&C::GetPer>("GetPer");
        c.Method<&C::GetUnit>("GetUnit");
        c.Method<&C::GetEps>("GetEps");
        c.Method<&C::GetPbr>("GetPbr");
        c.Method<&C::GetBps>("GetBps");
        c.Method<&C::GetDividend>("GetDividend");
        c.Method<&C::GetCompo>("GetCompo");
        c.Method<&C::GetRatingY>("GetRatingY");
        c.Method<&C::GetRatingL>("GetRatingL");
        c.Method<&C::GetJika>("GetJika");
        c.Method<&C::GetSSS>("GetSSS");
        c.Method<&C::GetSSSD>("GetSSSD");
        c.Method<&C::GetSBM>("GetSBM");
        c.Method<&C::GetSBMD>("GetSBMD");
        return c;
    }();
    return &info;
}

void COleInfoData2::Report(const char* method, const std::string& message)
{
    m_pSite->Report(std::string("COleInfoData2::") + method, message);
}

bool COleInfoData2::CheckValid(const char* method)
{
    if (m_bValid)
        return true;
    Report(method, "このZBObjInfoDataは既にReleaseされてます。");
    return false;
}

bool COleInfoData2::CheckIndex(int32_t i, const char* method)
{
    if (!CheckValid(method))
        return false;
    const std::string problem = zb::chartscript::RowIndexError(i, m_info.m_rows.size());
    if (problem.empty())
        return true;
    Report(method, problem);
    return false;
}

void COleInfoData2::Release()
{
    if (CheckValid("Release"))
        m_bValid = false;
}

// The result rests on ReadAdo alone; how many rows arrived is not looked at, so a script asks
// GetCnt for that.
bool COleInfoData2::SetData(const std::string& condition)
{
    if (!CheckValid("SetData"))
        return false;
    if (m_info.ReadAdo(condition))
        return true;
    Report("SetData", "ZBObjInfoData:データの読込に失敗しました。");
    return false;
}

int32_t COleInfoData2::GetCnt()
{
    if (!CheckValid("GetCnt"))
        return -1;
    return int32_t(m_info.m_rows.size());
}

// Serves ZBGetInfoData, which reads and counts in one call. GetCnt runs after a successful read
// alone, so a released object is reported once, under SetData, and yields -1.
int32_t COleInfoData2::SetDataGetCnt(const std::string& condition)
{
    return SetData(condition) ? GetCnt() : -1;
}

// The value comes from m_sell. The conditional reaches the row only after the index has passed.
double COleInfoData2::GetVol(int32_t i)
{
    return CheckIndex(i, "GetVol") ? double(m_info.m_rows[size_t(i)].m_sell) : 0.0;
}

int32_t COleInfoData2::GetUnit(int32_t i)
{
    return CheckIndex(i, "GetUnit") ? m_info.m_rows[size_t(i)].m_unit : 0;
}

// A getter supplies its own name and the member to read; the name goes into the report when the
// row is refused.
double COleInfoData2::Number(int32_t i, const char* method, double CDownData2::*field)
{
    return CheckIndex(i, method) ? m_info.m_rows[size_t(i)].*field : 0.0;
}

// Differs from Number in the refused case alone, where kMissingValue is returned in place of 0.0.
double COleInfoData2::Margin(int32_t i, const char* method, double CDownData2::*field)
{
    return CheckIndex(i, method) ? m_info.m_rows[size_t(i)].*field : CDownData2::kMissingValue;
}

// Returns the text by value, so the caller's string does not depend on the rows staying as they
// are.
std::string COleInfoData2::Text(int32_t i, const char* method, std::string CDownData2::*field)
{
    return CheckIndex(i, method) ? m_info.m_rows[size_t(i)].*field : std::string();
}
