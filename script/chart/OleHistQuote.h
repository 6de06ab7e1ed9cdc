// The bars object of chart scripts (ZBObjHistData): the daily, weekly or monthly bars of one
// stock in a series of its own, filled from the chart or from the history files and read bar by
// bar (bar 0 the oldest).
#pragma once

#include "chart/model/ScriptSlotObject.h"
#include "script/vbs/HostClass.h"
#include "series/HistQuotes2.h"

#include <cstdint>
#include <string>

class CChartScriptSite;

class COleHistQuote : public CScriptSlotObject {
public:
    explicit COleHistQuote(const CChartScriptSite* site);
    const zb::vbs::CVbsClassInfo* GetClassInfo() const override;

    // ---- script methods
    bool SetCurrentChart();
    bool SetHistData(const std::string& condition);
    bool ReadHistData(const std::string& code, const std::string& daymode);
    int32_t GetCnt();
    double GetClose(int32_t index) { return Field(index, "GetClose", &CQuoteRec::close); }
    double GetOpen(int32_t index) { return Field(index, "GetOpen", &CQuoteRec::open); }
    double GetHi(int32_t index) { return Field(index, "GetHi", &CQuoteRec::high); }
    double GetLow(int32_t index) { return Field(index, "GetLow", &CQuoteRec::low); }
    // The whole 64-bit count as a double (a 32-bit result would wrap above 2^31 shares).
    double GetVol(int32_t index);
    zb::vbs::SVbsDate GetDate(int32_t index);
    std::string GetSymbol(int32_t index);
    void Release();

    bool CheckValid(const char* method);
    bool CheckIndex(int32_t index, const char* method);

    const CChartScriptSite* m_pSite;   // the chart and run that made the object
    CHistQuotes2 m_quotes;
    zb::vbs::CVbsCharge m_charge;      // the bars, on the memory budget of the run that read them

private:
    // What the object holds with `bars` bars.
    static size_t Bytes(size_t bars);
    // Charges the bars read from the history files; error 7 drops them.
    void ChargeBars();
    double Field(int32_t index, const char* method, double CQuoteRec::*field);
    void Report(const char* method, const std::string& message);
};
