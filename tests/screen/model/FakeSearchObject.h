// A search object for the screening walk's tests: CAL1 to CAL4 and GetErrInfo as the real one,
// ZBClose(i) over bars the test gives per code (text "OK"), ZBFail(text) that sets the function
// error and ZBSleep(ms) that holds the script inside a call. Declare it before the host it is
// given to: the host drops its reference last.
#pragma once

#include "screen/model/RosokuObject.h"
#include "script/host/VornScript.h"
#include "script/vbs/HostClass.h"
#include "series/HistQuotes2.h"

#include <atomic>
#include <chrono>
#include <map>
#include <thread>
#include <vector>

class CFakeSearchObject : public zb::vbs::CVbsObject, public IRosokuObject {
public:
    CFakeSearchObject() { ++s_nAlive; }
    ~CFakeSearchObject() override { --s_nAlive; }
    // Objects not yet destroyed: a test waits for a detached worker's object to go.
    static inline std::atomic<int> s_nAlive{0};

    void Attach(CVornScript& host) { host.SetScriptObject(CVornScript::OBJ_SEARCH, this); }

    const zb::vbs::CVbsClassInfo* GetClassInfo() const override { return &Info(); }
    static const zb::vbs::CVbsHostClass<CFakeSearchObject>& Info()
    {
        static const zb::vbs::CVbsHostClass<CFakeSearchObject> info = [] {
            zb::vbs::CVbsHostClass<CFakeSearchObject> c("ZembraxScript");
            c.Method<&CFakeSearchObject::CAL1>("CAL1");
            c.Method<&CFakeSearchObject::CAL2>("CAL2");
            c.Method<&CFakeSearchObject::CAL3>("CAL3");
            c.Method<&CFakeSearchObject::CAL4>("CAL4");
            c.Method<&CFakeSearchObject::GetErrInfo>("GetErrInfo");
            c.Method<&CFakeSearchObject::ZBClose>("ZBClose");
            c.Method<&CFakeSearchObject::ZBFail>("ZBFail");
            c.Method<&CFakeSearchObject::ZBSleep>("ZBSleep");
            return c;
        }();
        return info;
    }

    double CAL1(double x) { return m_dCal[0] = x; }
    double CAL2(double x) { return m_dCal[1] = x; }
    double CAL3(double x) { return m_dCal[2] = x; }
    double CAL4(double x) { return m_dCal[3] = x; }
    int32_t GetErrInfo(int32_t n, std::string d, std::string)
    {
        m_lErrNumber = n;
        m_strErrDescription = std::move(d);
        return n;
    }
    double ZBClose(int32_t i)
    {
        const auto& bars = m_bars[m_strCode];
        if (m_bError || i < 0 || static_cast<size_t>(i) >= bars.size())
            return 0;
        m_strError = "OK";
        return bars[bars.size() - 1 - static_cast<size_t>(i)].close;
    }
    double ZBFail(std::string text)
    {
        m_bError = true;
        m_strError = std::move(text);
        return 0;
    }

    // A function that keeps the script busy outside its statements, as a slow read would.
    double ZBSleep(int32_t ms)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return ms;
    }

    bool InitDBOpen(CHistQuotes2& series, const std::string& code, int nMode, const CDateTime& base,
                    int count) override
    {
        m_strCode = code;
        m_nMode = nMode;
        m_base = base;
        m_bError = false;
        m_strError.clear();
        series.m_dqQuote = CQuoteBars();
        series.m_strCode = code;
        const auto& bars = m_bars[code];
        for (size_t n = 0; n < bars.size() && static_cast<int>(n) < count; ++n)
            series.AddData(bars[bars.size() - 1 - n], 0);
        ++m_nInits;
        return series.m_dqQuote.size() > 0;
    }
    void ClearFuncError() override
    {
        m_bError = false;
        m_strError.clear();
    }
    bool HasFuncError() const override { return m_bError; }
    std::string FuncErrorText() const override { return m_strError; }
    double Cal(int n) const override { return m_dCal[n - 1]; }
    long ErrNumber() const override { return m_lErrNumber; }
    std::string ErrDescription() const override { return m_strErrDescription; }
    void EndSearch() override { ++m_nEnds; }

    // Bars per code, oldest first.
    std::map<std::string, std::vector<CQuoteRec>> m_bars;
    std::string m_strCode;
    int m_nMode = -1;
    CDateTime m_base;
    int m_nInits = 0;
    int m_nEnds = 0;
    bool m_bError = true;
    std::string m_strError = "未初期化";
    double m_dCal[4] = {};
    long m_lErrNumber = 0;
    std::string m_strErrDescription;
};

// The fake as a host of its own, as a debug run takes one.
class CFakeSearchHost : public IRosokuHost {
public:
    explicit CFakeSearchHost(const std::map<std::string, std::vector<CQuoteRec>>& bars)
    {
        m_obj.m_bars = bars;
        m_obj.Attach(m_host);
    }
    CVornScript& Host() override { return m_host; }
    IRosokuObject& Object() override { return m_obj; }

    CFakeSearchObject m_obj;  // before the host, which drops its reference first
    CVornScript m_host;
};
