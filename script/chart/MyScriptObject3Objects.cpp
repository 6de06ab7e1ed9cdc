// Making and reaching the data objects, pens and information slots.
#include "script/chart/MyScriptObject3.h"

#include "platform/Text.h"
#include "script/chart/OleArrayData.h"
#include "script/chart/OleHistQuote.h"
#include "script/chart/OleInfoData2.h"
#include "script/chart/OleLinePen2.h"
#include "script/chart/OleStdPen2.h"
#include "script/chart/ScriptSlotOps.h"

using namespace zb::chartscript;

namespace {

// Gives the slot helpers the caller's full name: "ZBCreateInfoData" becomes
// "CMyScriptObject3::ZBCreateInfoData".
std::string Trace(const char* function)
{
    return std::string("CMyScriptObject3::") + function;
}

} // namespace

// Guard() is asked first, and when it refuses, CreateObjHistData is not called and the script gets
// a null object. The info and array creators below follow the same pattern.
CMyScriptObject3::ObjResult CMyScriptObject3::ZBCreateObjHistData()
{
    return {Guard() ? CreateObjHistData(m_site, Trace("ZBCreateObjHistData")) : nullptr};
}

CMyScriptObject3::ObjResult CMyScriptObject3::ZBCreateObjInfoData()
{
    return {Guard() ? CreateObjInfoData(m_site, Trace("ZBCreateObjInfoData")) : nullptr};
}

CMyScriptObject3::ObjResult CMyScriptObject3::ZBCreateObjArrayData()
{
    return {Guard() ? CreateObjArrayData(m_site, Trace("ZBCreateObjArrayData")) : nullptr};
}

// The result tells success or failure; the pens themselves are reached afterwards by number.
bool CMyScriptObject3::ZBCreateObjStdPen(int16_t count)
{
    return Guard() && CreateObjStdPen(m_site, count, Trace("ZBCreateObjStdPen"));
}

bool CMyScriptObject3::ZBCreateObjLinePen(int16_t count)
{
    return Guard() && CreateObjLinePen(m_site, count, Trace("ZBCreateObjLinePen"));
}

// Looks up slot num of a pen table and wraps the pen in a new script object. Pen and N are deduced
// from the table, so one body serves both kinds of pen and takes its bound from the table's size.
// A refusal by Guard(), a number out of range or an empty slot gives an empty result.
template <class PenObject, class Pen, size_t N>
CMyScriptObject3::ObjResult CMyScriptObject3::PenOfSlot(const std::array<std::shared_ptr<Pen>, N>& pens, int16_t num,
                                                       const char* function)
{
    if (!Guard())
        return {};
    // The cast folds both bounds into one test: -1 becomes 65535 and fails the comparison just as
    // a number at or above N does.
    if (uint16_t(num) >= N) {
        Report(function, zb::Sprintf("[num:%d]が異常です。(0～%d)", num, int(N) - 1));
        return {};
    }
    // The lock covers just the copy of the shared pointer. That copy keeps the pen data alive if
    // the slot is given another pen afterwards, and unlocking early keeps the report and the
    // allocation below outside the lock.
    std::unique_lock<std::mutex> lock(m_site.Lock());
    std::shared_ptr<Pen> pen = pens[size_t(num)];
    lock.unlock();
    if (!pen) {
        Report(function, zb::Sprintf("このnum(%d)の", num) + function + "は作成されていません。");
        return {};
    }
    return {new PenObject(&m_site, std::move(pen))};
}

CMyScriptObject3::ObjResult CMyScriptObject3::ZBObjStdPen(int16_t num)
{
    return PenOfSlot<COleStdPen2>(m_site.Doc().m_pens.m_std, num, "ZBObjStdPen");
}

CMyScriptObject3::ObjResult CMyScriptObject3::ZBObjLinePen(int16_t num)
{
    return PenOfSlot<COleLinePen2>(m_site.Doc().m_pens.m_line, num, "ZBObjLinePen");
}

// The numbered pen functions have no guard: they also act after an earlier error of the run.

bool CMyScriptObject3::ZBSetStdPenCnd(int16_t num, int16_t area, int16_t pattern, int32_t style, int16_t width,
                                      int32_t mode)
{
    // COleStdPen2 is a temporary wrapper around the slot's shared data, so the numbered call runs
    // the same method as a script holding the pen object. The null test comes before the move, and
    // a pen that cannot be had gives false.
    std::shared_ptr<CStdPenData> data = GetStdPen(m_site, num, Trace("ZBSetStdPenCnd"));
    return data && COleStdPen2(&m_site, std::move(data)).SetCnd(area, pattern, style, width, mode);
}

bool CMyScriptObject3::ZBSetStdPenData(int16_t num, int32_t index, double data1, double data2, bool flag,
                                       int32_t colour)
{
    std::shared_ptr<CStdPenData> data = GetStdPen(m_site, num, Trace("ZBSetStdPenData"));
    return data && COleStdPen2(&m_site, std::move(data)).SetData(index, data1, data2, flag, colour);
}

double CMyScriptObject3::ZBGetStdPenData1(int16_t num, int32_t index)
{
    std::shared_ptr<CStdPenData> data = GetStdPen(m_site, num, Trace("ZBGetStdPenData1"));
    // A missing pen reads as 0.0, which the value alone does not tell apart from a stored 0.0.
    return data ? COleStdPen2(&m_site, std::move(data)).GetData1(index) : 0.0;
}

double CMyScriptObject3::ZBGetStdPenData2(int16_t num, int32_t index)
{
    std::shared_ptr<CStdPenData> data = GetStdPen(m_site, num, Trace("ZBGetStdPenData2"));
    return data ? COleStdPen2(&m_site, std::move(data)).GetData2(index) : 0.0;
}

bool CMyScriptObject3::ZBSetLinePenCnd(int16_t num, int16_t area, int32_t style, int16_t width, int32_t mode)
{
    std::shared_ptr<CLinePenData> data = GetLinePen(m_site, num, Trace("ZBSetLinePenCnd"));
    return data && COleLinePen2(&m_site, std::move(data)).SetCnd(area, style, width, mode);
}

bool CMyScriptObject3::ZBSetLinePenData(int16_t num, int32_t x1, double value1, int32_t x2, double value2, bool flag,
                                        int32_t colour)
{
    std::shared_ptr<CLinePenData> data = GetLinePen(m_site, num, Trace("ZBSetLinePenData"));
    return data && COleLinePen2(&m_site, std::move(data)).SetData(x1, value1, x2, value2, flag, colour);
}

// ---- information slots (no guard but on the creator)

bool CMyScriptObject3::ZBCreateInfoData(int16_t count)
{
    return Guard() && CreateInfoData(m_site, count, Trace("ZBCreateInfoData"));
}

int32_t CMyScriptObject3::ZBGetInfoData(int16_t num, const std::string& text)
{
    // The count follows the read just made into this slot; -1 stands for a slot that could not be
    // had as well as for a failed read.
    COleInfoData2* info = GetInfoData(m_site, num, Trace("ZBGetInfoData"));
    return info ? info->SetDataGetCnt(text) : -1;
}

// Finds the information object of slot num and lets get read one value from it. decltype only
// inspects the type of get(nullptr) and does not run it, so no null pointer is followed. Without
// an object the result is the type's empty value: an empty string, 0.0 or 0.
template <class Get>
auto CMyScriptObject3::InfoGet(int16_t num, const char* function, Get get) -> decltype(get(nullptr))
{
    COleInfoData2* info = GetInfoData(m_site, num, Trace(function));
    return info ? get(info) : decltype(get(nullptr)){};
}

// Writes one getter per use. #Function turns the name into the text handed to Trace, so the traced
// name follows the function's own. ZBGetCloseFromInfo(2, 5), for example, returns GetClose(5) of
// the object in slot 2.
#define ZB_INFO_GETTER(Type, Function, Method)                                                      \
    Type CMyScriptObject3::Function(int16_t num, int32_t index)                                     \
    {                                                                                               \
        return InfoGet(num, #Function, [&](COleInfoData2* info) -> Type {                    \
            return info->Method(index);                                                             \
        });                                                                                         \
    }

ZB_INFO_GETTER(std::string, ZBGetSymbolFromInfo, GetSymbol)
ZB_INFO_GETTER(std::string, ZBGetNameFromInfo, GetName)
ZB_INFO_GETTER(std::string, ZBGetFieldFromInfo, GetField)
ZB_INFO_GETTER(std::string, ZBGetMarketFromInfo, GetMarket)
ZB_INFO_GETTER(double, ZBGetRatioFromInfo, GetRatio)
ZB_INFO_GETTER(double, ZBGetDiffFromInfo, GetDiff)
ZB_INFO_GETTER(double, ZBGetCloseFromInfo, GetClose)
ZB_INFO_GETTER(double, ZBGetVolFromInfo, GetVol)
ZB_INFO_GETTER(double, ZBGetOpenFromInfo, GetOpen)
ZB_INFO_GETTER(double, ZBGetHiFromInfo, GetHi)
ZB_INFO_GETTER(double, ZBGetLowFromInfo, GetLow)
ZB_INFO_GETTER(double, ZBGetVol2FromInfo, GetVol2)
ZB_INFO_GETTER(double, ZBGetPerFromInfo, GetPer)
ZB_INFO_GETTER(int32_t, ZBGetUnitFromInfo, GetUnit)
ZB_INFO_GETTER(double, ZBGetPbrFromInfo, GetPbr)
ZB_INFO_GETTER(double, ZBGetDividendFromInfo, GetDividend)
ZB_INFO_GETTER(std::string, ZBGetCompoFromInfo, GetCompo)
ZB_INFO_GETTER(double, ZBGetRatingYFromInfo, GetRatingY)
ZB_INFO_GETTER(double, ZBGetRatingLFromInfo, GetRatingL)

#undef ZB_INFO_GETTER
