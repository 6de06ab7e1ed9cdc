// The object chart scripts talk to: the host adds it as the named item "ZembraxScript" with
// global members, so a script calls ZBGetClose(i) or reads ZBAreaOpt1 by its bare name. One
// lives in the script host of every chart; the chart binds it to itself before each run.
//
// A failing function raises no script error: it reports through the chart's error path (which
// stops the run) and returns its failure value. After the first report of a run the guarded
// functions return their failure values at once, without a further report.
//
// Everything runs on the script's thread. Calls that need the chart's windows go through the
// run's marshaller, which waits for the interface thread; no lock of the chart is held across
// such a call.
#pragma once

#include "script/chart/ChartScriptSite.h"
#include "script/vbs/HostClass.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CHistQuotes2;
class COleHistQuote;
class COleArrayData;

class CMyScriptObject3 : public zb::vbs::CVbsObject {
public:
    using Obj = zb::vbs::CVbsObject*;
    using ObjResult = zb::vbs::SVbsObjectResult;
    using Date = zb::vbs::SVbsDate;

    // The chart the functions work on and the run that reports their errors; both outlive the
    // object.
    CMyScriptObject3(CChartDocData& doc, IChartScriptRun& run) : m_site(doc, run) {}
    const zb::vbs::CVbsClassInfo* GetClassInfo() const override;
    const CChartScriptSite& Site() const { return m_site; }

    // ---- test entry and constants
    int32_t test();
    int16_t ZBAreaNone() const { return -1; }
    int16_t ZBAreaStock() const { return 4; }
    int16_t ZBAreaOpt1() const { return 0; }
    int16_t ZBAreaOpt2() const { return 1; }
    int16_t ZBAreaOpt3() const { return 2; }
    int16_t ZBAreaOpt4() const { return 3; }
    int16_t ZBAreaVol() const { return 5; }
    int16_t ZBChartLine1() const { return 1; }
    int16_t ZBChartBar1() const { return 2; }
    int16_t ZBChartBar2() const { return 3; }
    int32_t ZBStyleSolid() const { return 0; }
    int32_t ZBStyleDot() const { return 2; }
    int32_t ZBModeCopypen() const { return 13; }
    int32_t ZBModeMaskpen() const { return 9; }
    int32_t ZBModeMaskpenNot() const { return 5; }
    int32_t ZBModeMaskNotpen() const { return 3; }
    int32_t ZBModeNotMaskpen() const { return 8; }
    int32_t ZBMsgCancel() const { return 2; }
    int32_t ZBMsgOk() const { return 1; }

    // ---- the chart's bars
    int32_t ZBMaxCnt();
    double ZBGetOpen(int32_t index);
    double ZBGetClose(int32_t index);
    double ZBGetHi(int32_t index);
    double ZBGetLow(int32_t index);
    double ZBGetVol(int32_t index);
    Date ZBGetDate(int32_t index);
    std::string ZBGetCurrentSymbol();

    // ---- numbered history slots
    bool ZBCreateHistData(int16_t count);
    int32_t ZBGetHistData(int16_t num, const std::string& condition);
    double ZBGetCloseFromHist(int16_t num, int32_t index);
    Date ZBGetDateFromHist(int16_t num, int32_t index);
    double ZBGetHiFromHist(int16_t num, int32_t index);
    double ZBGetOpenFromHist(int16_t num, int32_t index);
    double ZBGetLowFromHist(int16_t num, int32_t index);
    double ZBGetVolFromHist(int16_t num, int32_t index);

    // ---- axes, redraw, pixels, chart list, status bar, message boxes
    bool ZBDraw();
    bool ZBSetYRange(int16_t area, double max, double min, double width);
    double ZBStockMax();
    double ZBStockMin();
    double ZBStockWidth();
    int16_t ZBRosokuWidth();
    int32_t ZBXPixelMax();
    int32_t ZBXPixelMin();
    int32_t ZBGetXPixelFromIndex(int32_t index);
    std::string ZBGetSymbolFromList(int32_t index);
    int32_t ZBMaxSymbol();
    bool ZBSetStatusBar(int16_t no, const std::string& text);
    int32_t ZBMsgBox(const std::string& text);
    int32_t ZBMsgBox2(const std::string& text);

    // ---- indicators over a history object into arrays
    bool ZBCalSTC(Obj hist, int16_t term, int16_t sumTerm, int16_t slowTerm, Obj arrayK, Obj arrayS, Obj arraySD);
    bool ZBCalMA(Obj hist, int16_t term, Obj array);
    bool ZBCalVR(Obj hist, int16_t term, Obj array, int16_t mode);
    bool ZBCalRSI(Obj hist, int16_t term, Obj array);
    bool ZBCalKairi(Obj hist, int16_t term, Obj array);
    bool ZBCalRCI(Obj hist, int16_t term, Obj array);
    bool ZBCalPsy(Obj hist, int16_t term, Obj array);
    bool ZBCalMACD(Obj hist, int16_t signalTerm, int16_t shortTerm, int16_t longTerm, Obj arrayM, Obj arrayO,
                   Obj arrayS, int16_t mode);
    bool ZBCalDMI(Obj hist, int16_t diTerm, int16_t adxTerm, Obj array1, Obj array2, Obj arrayADX);

    // ---- data objects, pens and information slots
    ObjResult ZBCreateObjHistData();
    ObjResult ZBCreateObjInfoData();
    ObjResult ZBCreateObjArrayData();
    bool ZBCreateObjStdPen(int16_t count);
    ObjResult ZBObjStdPen(int16_t num);
    bool ZBCreateObjLinePen(int16_t count);
    ObjResult ZBObjLinePen(int16_t num);
    bool ZBSetStdPenCnd(int16_t num, int16_t area, int16_t pattern, int32_t style, int16_t width, int32_t mode);
    bool ZBSetStdPenData(int16_t num, int32_t index, double data1, double data2, bool flag, int32_t colour);
    double ZBGetStdPenData1(int16_t num, int32_t index);
    double ZBGetStdPenData2(int16_t num, int32_t index);
    bool ZBSetLinePenCnd(int16_t num, int16_t area, int32_t style, int16_t width, int32_t mode);
    bool ZBSetLinePenData(int16_t num, int32_t x1, double value1, int32_t x2, double value2, bool flag,
                          int32_t colour);
    bool ZBCreateInfoData(int16_t count);
    int32_t ZBGetInfoData(int16_t num, const std::string& text);
    std::string ZBGetSymbolFromInfo(int16_t num, int32_t index);
    std::string ZBGetNameFromInfo(int16_t num, int32_t index);
    std::string ZBGetFieldFromInfo(int16_t num, int32_t index);
    std::string ZBGetMarketFromInfo(int16_t num, int32_t index);
    double ZBGetRatioFromInfo(int16_t num, int32_t index);
    double ZBGetDiffFromInfo(int16_t num, int32_t index);
    double ZBGetCloseFromInfo(int16_t num, int32_t index);
    double ZBGetVolFromInfo(int16_t num, int32_t index);
    double ZBGetOpenFromInfo(int16_t num, int32_t index);
    double ZBGetHiFromInfo(int16_t num, int32_t index);
    double ZBGetLowFromInfo(int16_t num, int32_t index);
    double ZBGetVol2FromInfo(int16_t num, int32_t index);
    double ZBGetPerFromInfo(int16_t num, int32_t index);
    int32_t ZBGetUnitFromInfo(int16_t num, int32_t index);
    double ZBGetPbrFromInfo(int16_t num, int32_t index);
    double ZBGetDividendFromInfo(int16_t num, int32_t index);
    std::string ZBGetCompoFromInfo(int16_t num, int32_t index);
    double ZBGetRatingYFromInfo(int16_t num, int32_t index);
    double ZBGetRatingLFromInfo(int16_t num, int32_t index);

protected:
    // The host owns the object; the engine's references never delete it.
    void OnFinalRelease() override {}

private:
    // True while no function has reported in this run.
    bool Guard() const;
    void Report(const char* function, const std::string& message) const;
    // The bar check: the chart's series when index is one of its bars.
    const CHistQuotes2* Bars(int32_t index, const char* function) const;
    // The history check: the slot's series when index is one of its bars.
    const CHistQuotes2* HistBars(int16_t num, int32_t index, const char* function) const;
    // The history object of a numbered slot (no report when empty).
    COleHistQuote* HistSlot(int16_t num) const;
    // Resolves a history object and the output arrays of an indicator function.
    COleHistQuote* ResolveHist(Obj hist, const char* function) const;
    COleArrayData* ResolveArray(Obj array, const char* function, const char* label) const;
    // The indicator functions with one output array (resized before the calculator runs) and
    // with three (filled from the calculator's work lines `lines` after it succeeded).
    template <class Calc>
    bool CalOne(const char* function, Obj hist, Obj array, Calc calc);
    template <class Calc>
    bool CalThree(const char* function, Obj hist, const Obj arrays[3], const char* const labels[3],
                  const int lines[3], Calc calc);
    // A script object over the pen of a numbered slot.
    template <class PenObject, class Pen, size_t N>
    ObjResult PenOfSlot(const std::array<std::shared_ptr<Pen>, N>& pens, int16_t num, const char* function);
    template <class Get>
    auto InfoGet(int16_t num, const char* function, Get get) -> decltype(get(nullptr));

    CChartScriptSite m_site;
};
