/*
 * Ties the names a chart script uses to the members of the script object, and holds the two error
 * helpers the other functions share. GetClassInfo builds the table on the first request by sending
 * one class description through the constants, the chart functions and the slot functions in turn;
 * later requests get the same table. Through it a script's call reaches its member. Guarded
 * members ask Guard first and give up if the run has already failed; a new failure goes through
 * Report to the site and on to the run, which Guard consults at the next call.
 */
#include "script/chart/MyScriptObject3.h"


namespace {

using C = CMyScriptObject3;

// Constants are registered as methods without arguments. Their members don't ask Guard, so they
// keep their values even after a function has reported.
void AddConstants(zb::vbs::CVbsHostClass<C>& c)
{
    // Only ZBAreaOpt1 to ZBAreaOpt4, with values 0 to 3, are accepted as areas by ZBSetYRange; it
    // refuses ZBAreaNone (-1), ZBAreaStock (4) and ZBAreaVol (5).
    c.Method<&C::ZBAreaNone>("ZBAreaNone");
    c.Method<&C::ZBAreaStock>("ZBAreaStock");
    c.Method<&C::ZBAreaOpt1>("ZBAreaOpt1");
    c.Method<&C::ZBAreaOpt2>("ZBAreaOpt2");
    c.Method<&C::ZBAreaOpt3>("ZBAreaOpt3");
    c.Method<&C::ZBAreaOpt4>("ZBAreaOpt4");
    c.Method<&C::ZBAreaVol>("ZBAreaVol");
    c.Method<&C::ZBChartLine1>("ZBChartLine1");
    c.Method<&C::ZBChartBar1>("ZBChartBar1");
    c.Method<&C::ZBChartBar2>("ZBChartBar2");
    // The style and mode values are the GDI numbers of the same names, for example PS_DOT 2 and
    // R2_COPYPEN 13, so they can't be renumbered freely.
    c.Method<&C::ZBStyleSolid>("ZBStyleSolid");
    c.Method<&C::ZBStyleDot>("ZBStyleDot");
    c.Method<&C::ZBModeCopypen>("ZBModeCopypen");
    c.Method<&C::ZBModeMaskpen>("ZBModeMaskpen");
    c.Method<&C::ZBModeMaskpenNot>("ZBModeMaskpenNot");
    c.Method<&C::ZBModeMaskNotpen>("ZBModeMaskNotpen");
    c.Method<&C::ZBModeNotMaskpen>("ZBModeNotMaskpen");
    // Both message constants are non-zero, so neither equals the 0 that ZBMsgBox returns when it
    // shows no box.
    c.Method<&C::ZBMsgCancel>("ZBMsgCancel");
    c.Method<&C::ZBMsgOk>("ZBMsgOk");
}

// The split between this group and the slot functions is only for reading; both fill the same
// table, so a script name must be unique across them.
void AddChartFunctions(zb::vbs::CVbsHostClass<C>& c)
{
    c.Method<&C::ZBMaxCnt>("ZBMaxCnt");
    c.Method<&C::ZBGetOpen>("ZBGetOpen");
    c.Method<&C::ZBGetClose>("ZBGetClose");
    c.Method<&C::ZBGetHi>("ZBGetHi");
    c.Method<&C::ZBGetLow>("ZBGetLow");
    c.Method<&C::ZBGetVol>("ZBGetVol");
    c.Method<&C::ZBGetDate>("ZBGetDate");
    c.Method<&C::ZBCreateHistData>("ZBCreateHistData");
    c.Method<&C::ZBGetHistData>("ZBGetHistData");
    c.Method<&C::ZBGetCloseFromHist>("ZBGetCloseFromHist");
    c.Method<&C::ZBGetDateFromHist>("ZBGetDateFromHist");
    c.Method<&C::ZBGetHiFromHist>("ZBGetHiFromHist");
    c.Method<&C::ZBGetOpenFromHist>("ZBGetOpenFromHist");
    c.Method<&C::ZBGetLowFromHist>("ZBGetLowFromHist");
    c.Method<&C::ZBGetVolFromHist>("ZBGetVolFromHist");
    c.Method<&C::ZBDraw>("ZBDraw");
    c.Method<&C::ZBSetYRange>("ZBSetYRange");
    c.Method<&C::ZBCreateObjHistData>("ZBCreateObjHistData");
    c.Method<&C::ZBCreateObjInfoData>("ZBCreateObjInfoData");
    c.Method<&C::ZBCreateObjStdPen>("ZBCreateObjStdPen");
    c.Method<&C::ZBObjStdPen>("ZBObjStdPen");
    c.Method<&C::ZBCreateObjLinePen>("ZBCreateObjLinePen");
    c.Method<&C::ZBObjLinePen>("ZBObjLinePen");
    c.Method<&C::ZBCreateObjArrayData>("ZBCreateObjArrayData");
    c.Method<&C::ZBMsgBox>("ZBMsgBox");
    c.Method<&C::ZBMsgBox2>("ZBMsgBox2");
    c.Method<&C::ZBRosokuWidth>("ZBRosokuWidth");
    c.Method<&C::ZBXPixelMax>("ZBXPixelMax");
    c.Method<&C::ZBXPixelMin>("ZBXPixelMin");
    c.Method<&C::ZBGetXPixelFromIndex>("ZBGetXPixelFromIndex");
    c.Method<&C::ZBGetSymbolFromList>("ZBGetSymbolFromList");
    c.Method<&C::ZBMaxSymbol>("ZBMaxSymbol");
    c.Method<&C::ZBSetStatusBar>("ZBSetStatusBar");
    c.Method<&C::ZBCalSTC>("ZBCalSTC");
    c.Method<&C::ZBCalMA>("ZBCalMA");
    c.Method<&C::ZBCalVR>("ZBCalVR");
    c.Method<&C::ZBCalRSI>("ZBCalRSI");
    c.Method<&C::ZBCalKairi>("ZBCalKairi");
    c.Method<&C::ZBCalRCI>("ZBCalRCI");
    c.Method<&C::ZBCalPsy>("ZBCalPsy");
    c.Method<&C::ZBCalMACD>("ZBCalMACD");
    c.Method<&C::ZBCalDMI>("ZBCalDMI");
    c.Method<&C::ZBGetCurrentSymbol>("ZBGetCurrentSymbol");
    c.Method<&C::ZBStockMax>("ZBStockMax");
    c.Method<&C::ZBStockMin>("ZBStockMin");
    c.Method<&C::ZBStockWidth>("ZBStockWidth");
}

void AddSlotFunctions(zb::vbs::CVbsHostClass<C>& c)
{
    // The older names of the pen creators are the same functions.
    c.Method<&C::ZBCreateObjStdPen>("ZBCreateStdPen");
    c.Method<&C::ZBSetStdPenCnd>("ZBSetStdPenCnd");
    c.Method<&C::ZBSetStdPenData>("ZBSetStdPenData");
    c.Method<&C::ZBGetStdPenData1>("ZBGetStdPenData1");
    c.Method<&C::ZBGetStdPenData2>("ZBGetStdPenData2");
    c.Method<&C::ZBCreateObjLinePen>("ZBCreateLinePen");
    c.Method<&C::ZBSetLinePenCnd>("ZBSetLinePenCnd");
    c.Method<&C::ZBSetLinePenData>("ZBSetLinePenData");
    c.Method<&C::ZBCreateInfoData>("ZBCreateInfoData");
    c.Method<&C::ZBGetInfoData>("ZBGetInfoData");
    c.Method<&C::ZBGetSymbolFromInfo>("ZBGetSymbolFromInfo");
    c.Method<&C::ZBGetNameFromInfo>("ZBGetNameFromInfo");
    c.Method<&C::ZBGetFieldFromInfo>("ZBGetFieldFromInfo");
    c.Method<&C::ZBGetMarketFromInfo>("ZBGetMarketFromInfo");
    c.Method<&C::ZBGetRatioFromInfo>("ZBGetRatioFromInfo");
    c.Method<&C::ZBGetDiffFromInfo>("ZBGetDiffFromInfo");
    c.Method<&C::ZBGetCloseFromInfo>("ZBGetCloseFromInfo");
    c.Method<&C::ZBGetVolFromInfo>("ZBGetVolFromInfo");
    c.Method<&C::ZBGetOpenFromInfo>("ZBGetOpenFromInfo");
    c.Method<&C::ZBGetHiFromInfo>("ZBGetHiFromInfo");
    c.Method<&C::ZBGetLowFromInfo>("ZBGetLowFromInfo");
    c.Method<&C::ZBGetVol2FromInfo>("ZBGetVol2FromInfo");
    c.Method<&C::ZBGetPerFromInfo>("ZBGetPerFromInfo");
    c.Method<&C::ZBGetUnitFromInfo>("ZBGetUnitFromInfo");
    c.Method<&C::ZBGetPbrFromInfo>("ZBGetPbrFromInfo");
    c.Method<&C::ZBGetDividendFromInfo>("ZBGetDividendFromInfo");
    c.Method<&C::ZBGetCompoFromInfo>("ZBGetCompoFromInfo");
    c.Method<&C::ZBGetRatingYFromInfo>("ZBGetRatingYFromInfo");
    c.Method<&C::ZBGetRatingLFromInfo>("ZBGetRatingLFromInfo");
}

} // namespace

const zb::vbs::CVbsClassInfo* CMyScriptObject3::GetClassInfo() const
{
    // Initialising a function-local static is thread-safe in C++, so scripts starting on several
    // threads still share one table. It must stay static because its address is handed out below.
    static const zb::vbs::CVbsHostClass<C> info = [] {
        zb::vbs::CVbsHostClass<C> c("CMyScriptObject3");
        c.Method<&C::test>("test");
        AddConstants(c);
        AddChartFunctions(c);
        AddSlotFunctions(c);
        return c;
    }();
    return &info;
}

bool CMyScriptObject3::Guard() const
{
    // The flag lives in the run, not in this object, so an error another object reports through
    // the same run also makes the guarded functions give up.
    return !m_site.Run().IsFuncError();
}

void CMyScriptObject3::Report(const char* function, const std::string& message) const
{
    // For "ZBGetOpen" the run receives "CMyScriptObject3::ZBGetOpen". Reporting doesn't leave the
    // calling member; the caller must still return its own failure value.
    m_site.Report(std::string("CMyScriptObject3::") + function, message);
}

// Exercises the error path on purpose. It skips Guard, so it reports even when the run has already
// failed.
int32_t CMyScriptObject3::test()
{
    Report("test", "err test");
    return 0;
}
