// The fundamentals rows object of chart scripts (ZBObjInfoData): the rows of the table of stocks
// that a script's condition selects, read field by field (row 0 the first one read).
#pragma once

#include "chart/model/ScriptSlotObject.h"
#include "db/InfoData.h"
#include "script/vbs/HostClass.h"

#include <cstdint>
#include <string>

class CChartScriptSite;

class COleInfoData2 : public CScriptSlotObject {
public:
    explicit COleInfoData2(const CChartScriptSite* site);
    const zb::vbs::CVbsClassInfo* GetClassInfo() const override;

    // ---- script methods
    void Release();
    bool SetData(const std::string& condition);
    int32_t GetCnt();
    double GetClose(int32_t i) { return Number(i, "GetClose", &CDownData2::m_valend); }
    double GetOpen(int32_t i) { return Number(i, "GetOpen", &CDownData2::m_valstart); }
    double GetHi(int32_t i) { return Number(i, "GetHi", &CDownData2::m_valhight); }
    double GetLow(int32_t i) { return Number(i, "GetLow", &CDownData2::m_vallow); }
    // The whole 64-bit count as a double.
    double GetVol(int32_t i);
    std::string GetSymbol(int32_t i) { return Text(i, "GetSymbol", &CDownData2::m_code); }
    std::string GetName(int32_t i) { return Text(i, "GetName", &CDownData2::m_name); }
    std::string GetField(int32_t i) { return Text(i, "GetField", &CDownData2::m_field); }
    std::string GetMarket(int32_t i) { return Text(i, "GetMarket", &CDownData2::m_market); }
    double GetRatio(int32_t i) { return Number(i, "GetRatio", &CDownData2::m_ratio); }
    double GetDiff(int32_t i) { return Number(i, "GetDiff", &CDownData2::m_diff); }
    double GetVol2(int32_t i) { return Number(i, "GetVol2", &CDownData2::m_sell2); }
    double GetPer(int32_t i) { return Number(i, "GetPer", &CDownData2::m_per); }
    int32_t GetUnit(int32_t i);
    double GetEps(int32_t i) { return Number(i, "GetEps", &CDownData2::m_roe); }
    double GetPbr(int32_t i) { return Number(i, "GetPbr", &CDownData2::m_pbr); }
    double GetBps(int32_t i) { return Number(i, "GetBps", &CDownData2::m_roa); }
    double GetDividend(int32_t i) { return Number(i, "GetDividend", &CDownData2::m_dividend); }
    std::string GetCompo(int32_t i) { return Text(i, "GetCompo", &CDownData2::m_composition); }
    double GetRatingY(int32_t i) { return Number(i, "GetRatingY", &CDownData2::m_ratingY); }
    double GetRatingL(int32_t i) { return Number(i, "GetRatingL", &CDownData2::m_ratingL); }
    double GetJika(int32_t i) { return Number(i, "GetJika", &CDownData2::m_jika); }
    double GetSSS(int32_t i) { return Margin(i, "GetSSS", &CDownData2::m_sss); }
    double GetSSSD(int32_t i) { return Margin(i, "GetSSSD", &CDownData2::m_sssd); }
    double GetSBM(int32_t i) { return Margin(i, "GetSBM", &CDownData2::m_sbm); }
    double GetSBMD(int32_t i) { return Margin(i, "GetSBMD", &CDownData2::m_sbmd); }

    // SetData, then the row count; -1 when the read failed.
    int32_t SetDataGetCnt(const std::string& condition);
    bool CheckValid(const char* method);
    bool CheckIndex(int32_t i, const char* method);

    const CChartScriptSite* m_pSite;   // the chart and run that made the object
    CInfoData m_info;   // reports to a reporter of its own: the script's thread never shares one

private:
    void Report(const char* method, const std::string& message);
    double Number(int32_t i, const char* method, double CDownData2::*field);
    double Margin(int32_t i, const char* method, double CDownData2::*field);
    std::string Text(int32_t i, const char* method, std::string CDownData2::*field);
};
