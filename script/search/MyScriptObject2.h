// The object screening scripts talk to: the screening run adds it as the named item
// "ZembraxScript" with global members, so an expression calls ZBClose(0) or ZBMAClose(0, 25) by
// its bare name. Before the expressions of a stock run, the screening tells the object the
// stock, bar period and base date (InitDBOpen); each price or indicator function then reads
// the bars it needs of that stock and answers one number for a bar counted back from the base
// date (0 the newest bar read).
//
// A failing function raises no script error of its own: it keeps an error text (and, for most
// failures, the error flag) that the screening reads after the expression, and returns 0. While
// the flag is set every bar-reading function fails at once. Only a history file that cannot be
// opened stops the script (RaiseError).
//
// Reading bars, stopping the script and breaking into the debugger belong to the host that runs
// the script: the three hooks are pure virtual (CVornScript::CMyScriptObject2_ implements them).
//
// One thread at a time uses the object: the thread that runs the screening script.
#pragma once

#include "db/DownData2.h"
#include "platform/DateTime.h"
#include "script/vbs/HostClass.h"
#include "series/HistQuotes2.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

class CInfoData;

class CMyScriptObject2 : public zb::vbs::CVbsObject {
public:
    using Variant = zb::vbs::CVbsVariant;

    CMyScriptObject2();
    ~CMyScriptObject2() override;
    CMyScriptObject2(const CMyScriptObject2&) = delete;
    CMyScriptObject2& operator=(const CMyScriptObject2&) = delete;
    const zb::vbs::CVbsClassInfo* GetClassInfo() const override;

    // ---- what the screening calls
    // Starts a stock: period (1 weekly, 2 monthly, else daily), code and base date (a date of 0
    // sets no bound); clears the error flag, empties the error text and forgets the stock's
    // fundamentals row; then reads the newest `count` bars (0: all) up to the base date into
    // `series`. False when no bar was read.
    bool InitDBOpen(CHistQuotes2* series, const std::string& code, int mode, const CDateTime& baseDate, int count);
    // Before each expression of a stock: clears the error flag and empties the error text, so
    // that a function that failed in one expression does not take the values of the next, and
    // forgets the script error recorded by GetErrInfo, so that an expression whose GetErrInfo
    // never ran cannot show the error of an earlier one.
    void BeginExpression();
    // End of a screening: lets go of what the object keeps open for the next stock (the
    // fundamentals reader's connection), so that nothing holds a file between screenings.
    virtual void EndSearch();

    // ---- the host's side
    // Keeps the text as the error text; a debug run breaks into the debugger with it. The flag
    // is not changed and the script goes on.
    virtual void BreakOnError(const std::string& text) = 0;
    // Sets the flag, keeps the text and stops the running script with it.
    virtual void RaiseError(const std::string& text) = 0;
    // The newest i + count bars of `code` in m_nPeriod up to m_dtBase, oldest first, into
    // `series` (i + count of 0 or less: all of them). Fails at once while the flag is set; a
    // negative i or no bar: BreakOnError and false; a file that cannot be opened: RaiseError.
    virtual bool LoadHistData(CHistQuotes2* series, int i, const std::string& code, int count,
                              const std::string& funcName) = 0;
    // As LoadHistData, but `series` may get more bars, older ones, than the newest i + count:
    // those of a read it may keep from call to call, which `held` names (0 none). This frame
    // keeps none: it loads the newest i + count bars.
    virtual bool LoadWholeHist(CHistQuotes2* series, uint64_t& held, int i, const std::string& code, int count,
                               const std::string& funcName)
    {
        held = 0;
        return LoadHistData(series, i, code, count, funcName);
    }

    // ---- script-visible functions (i: bars back from the base date)
    double CAL1(double x) { return m_dCal[0] = x; }
    double CAL2(double x) { return m_dCal[1] = x; }
    double CAL3(double x) { return m_dCal[2] = x; }
    double CAL4(double x) { return m_dCal[3] = x; }
    int32_t GetErrInfo(int32_t number, const Variant& description, const Variant& source);
    double ZBClose(int32_t i);
    double ZBOpen(int32_t i);
    double ZBHi(int32_t i);
    double ZBLow(int32_t i);
    // The whole 64-bit share count as a Double (a 32-bit result would wrap above 2^31 shares).
    double ZBVol(int32_t i);
    double ZBHigeH(int32_t i);
    double ZBHigeL(int32_t i);
    double ZBHigeM(int32_t i);
    double ZBTouraku(int32_t i);
    // The families over the n bars ending at the bar i back, column by column.
    double ZBMAClose(int32_t i, int32_t n) { return CalMA(i, n, kClose, "ZBMAClose"); }
    double ZBMAOpen(int32_t i, int32_t n) { return CalMA(i, n, kOpen, "ZBMAOpen"); }
    double ZBMAHi(int32_t i, int32_t n) { return CalMA(i, n, kHigh, "ZBMAHi"); }
    double ZBMALow(int32_t i, int32_t n) { return CalMA(i, n, kLow, "ZBMALow"); }
    double ZBMAVol(int32_t i, int32_t n) { return CalMA(i, n, kVolume, "ZBMAVol"); }
    double ZBMAXClose(int32_t i, int32_t n) { return CalMaxMin(i, n, kClose, 0, "ZBMAXClose"); }
    double ZBMAXOpen(int32_t i, int32_t n) { return CalMaxMin(i, n, kOpen, 0, "ZBMAXOpen"); }
    double ZBMAXHi(int32_t i, int32_t n) { return CalMaxMin(i, n, kHigh, 0, "ZBMAXHi"); }
    double ZBMAXLow(int32_t i, int32_t n) { return CalMaxMin(i, n, kLow, 0, "ZBMAXLow"); }
    double ZBMAXVol(int32_t i, int32_t n) { return CalMaxMin(i, n, kVolume, 0, "ZBMAXVol"); }
    double ZBMINClose(int32_t i, int32_t n) { return CalMaxMin(i, n, kClose, 1, "ZBMINClose"); }
    double ZBMINOpen(int32_t i, int32_t n) { return CalMaxMin(i, n, kOpen, 1, "ZBMINOpen"); }
    double ZBMINHi(int32_t i, int32_t n) { return CalMaxMin(i, n, kHigh, 1, "ZBMINHi"); }
    double ZBMINLow(int32_t i, int32_t n) { return CalMaxMin(i, n, kLow, 1, "ZBMINLow"); }
    double ZBMINVol(int32_t i, int32_t n) { return CalMaxMin(i, n, kVolume, 1, "ZBMINVol"); }
    double ZBMAXCloseEx(int32_t i, int32_t n, double x) { return CalMaxMinEx(i, n, kClose, 0, x, "ZBMAXCloseEx"); }
    double ZBMAXOpenEx(int32_t i, int32_t n, double x) { return CalMaxMinEx(i, n, kOpen, 0, x, "ZBMAXOpenEx"); }
    double ZBMAXHiEx(int32_t i, int32_t n, double x) { return CalMaxMinEx(i, n, kHigh, 0, x, "ZBMAXHiEx"); }
    double ZBMAXLowEx(int32_t i, int32_t n, double x) { return CalMaxMinEx(i, n, kLow, 0, x, "ZBMAXLowEx"); }
    double ZBMAXVolEx(int32_t i, int32_t n, double x) { return CalMaxMinEx(i, n, kVolume, 0, x, "ZBMAXVolEx"); }
    double ZBMINCloseEx(int32_t i, int32_t n, double x) { return CalMaxMinEx(i, n, kClose, 1, x, "ZBMINCloseEx"); }
    double ZBMINOpenEx(int32_t i, int32_t n, double x) { return CalMaxMinEx(i, n, kOpen, 1, x, "ZBMINOpenEx"); }
    double ZBMINHiEx(int32_t i, int32_t n, double x) { return CalMaxMinEx(i, n, kHigh, 1, x, "ZBMINHiEx"); }
    double ZBMINLowEx(int32_t i, int32_t n, double x) { return CalMaxMinEx(i, n, kLow, 1, x, "ZBMINLowEx"); }
    double ZBMINVolEx(int32_t i, int32_t n, double x) { return CalMaxMinEx(i, n, kVolume, 1, x, "ZBMINVolEx"); }
    double ZBSTDClose(int32_t i, int32_t n) { return CalSTD(i, n, kClose, "ZBSTDClose"); }
    double ZBSTDOpen(int32_t i, int32_t n) { return CalSTD(i, n, kOpen, "ZBSTDOpen"); }
    double ZBSTDHi(int32_t i, int32_t n) { return CalSTD(i, n, kHigh, "ZBSTDHi"); }
    double ZBSTDLow(int32_t i, int32_t n) { return CalSTD(i, n, kLow, "ZBSTDLow"); }
    double ZBSTDVol(int32_t i, int32_t n) { return CalSTD(i, n, kVolume, "ZBSTDVol"); }
    double ZBRSI(int32_t i, int32_t n);
    double ZBRCI(int32_t i, int32_t n);
    double ZBBB(int32_t i, int32_t n);
    double ZBPsy(int32_t i, int32_t n);
    double ZBVR(int32_t i, int32_t n, int32_t type);
    double ZBDMI(int32_t i, int32_t a, int32_t b, int32_t which);
    double ZBSTC(int32_t i, int32_t k, int32_t d, int32_t sd, int32_t which);
    double ZBMACD(int32_t i, int32_t e1, int32_t e2, int32_t sig, int32_t which, int32_t mode);
    double ZBBetaVal(int32_t i, int32_t n, const std::string& code2);
    // Fundamentals of the current stock's row of table code.
    double ZBInfoPER() { return GetInfoValue(3, "ZBInfoPER"); }
    double ZBInfoUNIT() { return GetInfoValue(8, "ZBInfoUNIT"); }
    double ZBInfoBPS() { return GetInfoValue(1, "ZBInfoBPS"); }
    double ZBInfoEPS() { return GetInfoValue(2, "ZBInfoEPS"); }
    double ZBInfoPBR() { return GetInfoValue(4, "ZBInfoPBR"); }
    double ZBInfoRATE1() { return GetInfoValue(5, "ZBInfoRATE1"); }
    double ZBInfoRATE2() { return GetInfoValue(6, "ZBInfoRATE2"); }
    double ZBInfoDIVIDEND() { return GetInfoValue(9, "ZBInfoDIVIDEND"); }
    double ZBInfoJIKA() { return GetInfoValue(10, "ZBInfoJIKA"); }
    double ZBInfoSSS() { return GetInfoValue(11, "ZBInfoSSS"); }
    double ZBInfoSSSD() { return GetInfoValue(12, "ZBInfoSSSD"); }
    double ZBInfoSBM() { return GetInfoValue(13, "ZBInfoSBM"); }
    double ZBInfoSBMD() { return GetInfoValue(14, "ZBInfoSBMD"); }

    // The column of the current stock's row by selector (1 to 14), or 0 after setting the
    // error state. The row is read once per stock.
    double GetInfoValue(int selector, const std::string& name);
    // A trace name without every "CMyScriptObject2::".
    static std::string GetFuncName(const std::string& traceName);

    // ---- state the screening reads after each expression
    std::deque<double> m_dqResult;          // the calculators' output
    bool m_bError = true;                   // a function failed since the stock (or expression) began
    std::string m_strError = "未初期化";    // "OK", empty, or the text of the last failure
    int32_t m_lErrNumber = 0;               // recorded by GetErrInfo
    std::string m_strErrDescription;
    std::string m_strErrSource;
    CHistQuotes2 m_hist;                    // bars of the current stock for one function
    CHistQuotes2 m_hist2;                   // bars of the second code of ZBBetaVal
    int m_nPeriod = 0;
    std::string m_strCurCode;
    CDateTime m_dtBase{0.0};
    double m_dCal[4] = {};                  // stored by CAL1..CAL4; kept across stocks

protected:
    // The screening run owns the object; the engine's references never delete it.
    void OnFinalRelease() override {}

private:
    enum EColumn { kClose = 1, kOpen = 2, kHigh = 3, kLow = 4, kVolume = 5 };

    void SetFuncError(const std::string& name);
    void SetDataError(const std::string& name);
    // "OK", flag clear, the value.
    double Succeed(double value);
    // The value of a calculator's element: the function error when the calculator refused,
    // the data error for the no-value marker (or any value that is not finite), else success.
    double Checked(bool calculated, const std::deque<double>& line, size_t element, const std::string& name);
    // LoadHistData into m_hist, which then holds no kept read.
    bool LoadExact(int i, const std::string& code, int count, const std::string& funcName);
    // LoadWholeHist into m_hist.
    bool LoadWhole(int i, int count, const std::string& funcName);
    // One field of the bar i back (or the oldest bar when there are fewer).
    template <class Field>
    double PriceOf(int32_t i, const char* name, Field field);
    double CalMA(int32_t i, int32_t n, int column, const char* function);
    double CalMaxMin(int32_t i, int32_t n, int column, int mode, const char* function);
    double CalMaxMinEx(int32_t i, int32_t n, int column, int mode, double x, const char* function);
    double CalSTD(int32_t i, int32_t n, int column, const char* function);
    // The family frame: the stock's bars into m_hist under the helper's name, the column into
    // the work series, then `calc` fills m_dqResult at the element i bars back. A window's value
    // depends on its bars alone, so the element of the whole kept read is that of the newest
    // i + n bars; the bars and the column stay from call to call while the read does.
    template <class Calc>
    double Family(int32_t i, int32_t n, int column, const char* helper, const char* function, Calc calc);
    // The indicator frame: `count` bars into m_hist, then `calc` runs and names the line and
    // element that hold the value.
    template <class Calc>
    double Indicator(int32_t i, int64_t count, const char* name, Calc calc);
    // The current stock's fundamentals row, read on first use after InitDBOpen.
    const CDownData2* CodeRow();

    std::deque<double> m_work;              // a column of the loaded bars
    uint64_t m_nHistRead = 0;               // the kept read m_hist holds whole (0 none)
    uint64_t m_nWorkRead = 0;               // the kept read whose column m_work holds (0 none)
    int m_nWorkColumn = 0;
    bool m_bCodeRowRead = false;
    std::optional<CDownData2> m_codeRow;
    std::unique_ptr<CInfoData> m_pInfo;     // kept from stock to stock
};
