/*
 * Creates the script objects and pens kept in the chart document's slots and finds them again, by
 * slot number or from an object a script passes in. Slot objects (history, info, arrays) go
 * through m_scriptObjects and are handled by LookupObject, CreateNumbered and CreateOne. Pens are
 * shared data in the arrays of m_pens, read and filled under the site's lock by NumberedPen and
 * CreatePens. The public functions mostly pick the class, slot kind and message text for these
 * templates.
 */
#include "script/chart/ScriptSlotOps.h"

#include "script/chart/ChartScriptSite.h"
#include "platform/Text.h"
#include "script/chart/OleArrayData.h"
#include "script/chart/OleHistQuote.h"
#include "script/chart/OleInfoData2.h"
#include "script/chart/OleStdPen2.h"

using zb::vbs::CVbsObject;

namespace zb::chartscript {

namespace {

using EKind = CScriptObjectSlots::EKind;

std::string LimitText(int count, int limit)
{
    return zb::Sprintf("num:%d は制限(max:%d)を超えています。", count, limit);
}

// An object of class T handed in by a script, still valid.
template <class T>
T* LookupObject(const CChartScriptSite& site, CVbsObject* obj, const std::string& func, const char* typeName)
{
    // Nothing is tested first because dynamic_cast gives null for it as well, and it would then be
    // reported as an object of the wrong kind.
    if (!obj) {
        site.Report(func, "pDisp == NULL");
        return nullptr;
    }
    T* typed = dynamic_cast<T*>(obj);
    if (!typed) {
        site.Report(func, std::string(typeName) + "ではありません。");
        return nullptr;
    }
    if (!typed->IsValid()) {
        site.Report(func, std::string("この") + typeName + "は既にReleaseされてます。");
        return nullptr;
    }
    return typed;
}

// Creates objects in slots 0 to count - 1 when every slot of the kind is empty.
template <class T>
bool CreateNumbered(const CChartScriptSite& site, EKind kind, int16_t count, const std::string& func, const char* inUse)
{
    // Both checks come before the first Put, so a refusal leaves the slots as they were. The
    // in-use check wins when both would fail. A count of 0 passes and creates nothing.
    if (site.Doc().m_scriptObjects.AnyInUse(kind)) {
        site.Report(func, inUse);
        return false;
    }
    const int limit = CScriptObjectSlots::Count(kind);
    if (count > limit) {
        site.Report(func, LimitText(count, limit));
        return false;
    }
    for (int slot = 0; slot < count; ++slot)
        site.Doc().m_scriptObjects.Put(kind, slot, new T(&site));
    return true;
}

template <class T>
T* CreateOne(const CChartScriptSite& site, EKind kind, const std::string& func, const char* full)
{
    // A negative result means that no slot is free; it must be caught before Put uses it as a slot
    // number.
    const int slot = site.Doc().m_scriptObjects.FindFree(kind);
    if (slot < 0) {
        site.Report(func, zb::Sprintf("%sは既に制限一杯(max:%d)作成されています。", full,
                                              CScriptObjectSlots::Count(kind)));
        return nullptr;
    }
    T* obj = new T(&site);
    site.Doc().m_scriptObjects.Put(kind, slot, obj);
    // This reference is the caller's own. Without it, the caller's release would use up the one
    // the slot relies on.
    obj->AddRef();
    return obj;
}

// A pen of a numbered slot: the number and an empty slot are refused. A pen in a slot is always
// live (pens have no Release; emptying the slot is what ends them).
template <class Pen, size_t N>
std::shared_ptr<Pen> NumberedPen(const CChartScriptSite& site, const std::array<std::shared_ptr<Pen>, N>& pens, int num,
                                 const std::string& func)
{
    if (num < 0 || size_t(num) >= N) {
        site.Report(func, zb::Sprintf("pen_no(%d)が不正です。", num));
        return nullptr;
    }
    // The lock covers just the copy of the pointer and is dropped before any report. The copy
    // shares ownership, so the pen data stays alive for the caller even if the slot is emptied
    // afterwards.
    std::unique_lock<std::mutex> lock(site.Lock());
    std::shared_ptr<Pen> pen = pens[size_t(num)];
    lock.unlock();
    if (!pen)
        site.Report(func, zb::Sprintf("このpen_no(%d)は作成されていません。", num));
    return pen;
}

template <class Pen, size_t N>
bool CreatePens(const CChartScriptSite& site, std::array<std::shared_ptr<Pen>, N>& pens, int16_t count,
                const std::string& func, const char* inUse, size_t bars)
{
    // The lock is held to scan the slots, dropped while a refusal may be reported, and taken again
    // to fill them. This is why it is a unique_lock and not a lock_guard.
    std::unique_lock<std::mutex> lock(site.Lock());
    bool used = false;
    for (const auto& pen : pens)
        used = used || pen != nullptr;
    lock.unlock();
    if (used) {
        site.Report(func, inUse);
        return false;
    }
    if (count > int(N)) {
        site.Report(func, LimitText(count, int(N)));
        return false;
    }
    lock.lock();
    for (int i = 0; i < count; ++i) {
        auto pen = std::make_shared<Pen>();
        // The branch is discarded at compile time for line pens, so their data type needs no
        // m_bars and the bars argument has no effect on them.
        if constexpr (std::is_same_v<Pen, CStdPenData>)
            pen->m_bars.resize(bars);
        pens[size_t(i)] = std::move(pen);
    }
    return true;
}

} // namespace

COleArrayData* GetObjArrayData(const CChartScriptSite& site, CVbsObject* obj, const std::string& func)
{
    return LookupObject<COleArrayData>(site, obj, func, "ZBObjArrayData");
}

COleHistQuote* GetObjHistData(const CChartScriptSite& site, CVbsObject* obj, const std::string& func)
{
    COleHistQuote* hist = LookupObject<COleHistQuote>(site, obj, func, "ZBObjHistData");
    // A valid object whose quotes are empty is refused here, so callers can rely on at least one
    // quote in a non-null result.
    if (hist && hist->m_quotes.m_dqQuote.empty()) {
        site.Report(func, "このZBObjHistDataのデータは空です。");
        return nullptr;
    }
    return hist;
}

std::shared_ptr<CStdPenData> GetObjStdPen(const CChartScriptSite& site, CVbsObject* obj, const std::string& func)
{
    if (!obj) {
        site.Report(func, "pDisp == NULL");
        return nullptr;
    }
    // A standard pen's live state is a flag in its shared data, which has to be read under the
    // lock, so this repeats the first steps of LookupObject instead of calling it.
    const auto* pen = dynamic_cast<const COleStdPen2*>(obj);
    if (!pen) {
        site.Report(func, "ZBObjStdPenではありません。");
        return nullptr;
    }
    std::unique_lock<std::mutex> lock(site.Lock());
    // Both states are copied under one lock, so they belong to the same moment, and the reports
    // follow once it is released.
    const bool live = pen->Data()->m_bLive;
    const bool empty = pen->Data()->m_bars.empty();
    lock.unlock();
    if (!live) {
        site.Report(func, "このZBObjStdPenは既にReleaseされてます。");
        return nullptr;
    }
    if (empty) {
        site.Report(func, "このZBObjStdPenのデータは空です。");
        return nullptr;
    }
    // The result is the shared data, not the script object, so it stays usable after the script
    // lets go of its pen object.
    return pen->Data();
}

COleInfoData2* GetInfoData(const CChartScriptSite& site, int num, const std::string& func)
{
    if (num < 0 || num >= CScriptObjectSlots::kInfoSlots) {
        site.Report(func, zb::Sprintf("num(%d)が不正です。", num));
        return nullptr;
    }
    CScriptSlotObject* obj = site.Doc().m_scriptObjects.Get(CScriptObjectSlots::INFO, num);
    if (!obj) {
        site.Report(func, zb::Sprintf("このnum(%d)のZBGetInfoDataは作成されていません。", num));
        return nullptr;
    }
    if (!obj->IsValid()) {
        site.Report(func, zb::Sprintf("このnum(%d)のZBGetInfoDataは既にReleaseされてます。", num));
        return nullptr;
    }
    // The cast is unchecked. It holds because the functions here put only COleInfoData2 objects
    // into INFO slots; storing another class there would break it.
    return static_cast<COleInfoData2*>(obj);
}

std::shared_ptr<CStdPenData> GetStdPen(const CChartScriptSite& site, int num, const std::string& func)
{
    return NumberedPen(site, site.Doc().m_pens.m_std, num, func);
}

std::shared_ptr<CLinePenData> GetLinePen(const CChartScriptSite& site, int num, const std::string& func)
{
    return NumberedPen(site, site.Doc().m_pens.m_line, num, func);
}

bool CreateHistData(const CChartScriptSite& site, int16_t count, const std::string& func)
{
    // These are the same HIST slots that CreateObjHistData fills, so an object made there counts
    // as in use here.
    return CreateNumbered<COleHistQuote>(site, CScriptObjectSlots::HIST, count, func,
                                         "既にZBHistDataは作成されてます。");
}

bool CreateInfoData(const CChartScriptSite& site, int16_t count, const std::string& func)
{
    return CreateNumbered<COleInfoData2>(site, CScriptObjectSlots::INFO, count, func,
                                         "既にInfoDataは作成されてます。");
}

bool CreateObjStdPen(const CChartScriptSite& site, int16_t count, const std::string& func)
{
    // Each pen gets one bar per quote the document holds at this moment: with 250 quotes, 250
    // bars. COleStdPen2 later requires script arrays of exactly that size.
    return CreatePens(site, site.Doc().m_pens.m_std, count, func, "既にZBObjStdPenは作成されてます。",
                      site.Doc().m_quotes.m_dqQuote.size());
}

bool CreateObjLinePen(const CChartScriptSite& site, int16_t count, const std::string& func)
{
    // The 0 is only a placeholder for the bar count, which line pens do not use.
    return CreatePens(site, site.Doc().m_pens.m_line, count, func, "既にZBObjLinePenは作成されてます。", 0);
}

COleArrayData* CreateObjArrayData(const CChartScriptSite& site, const std::string& func)
{
    return CreateOne<COleArrayData>(site, CScriptObjectSlots::ARRAY, func, "ZBObjArrayData");
}

COleHistQuote* CreateObjHistData(const CChartScriptSite& site, const std::string& func)
{
    return CreateOne<COleHistQuote>(site, CScriptObjectSlots::HIST, func, "ZBObjHistData");
}

COleInfoData2* CreateObjInfoData(const CChartScriptSite& site, const std::string& func)
{
    // Takes the first free INFO slot, so GetInfoData can also find this object by its number.
    return CreateOne<COleInfoData2>(site, CScriptObjectSlots::INFO, func, "ZBObjInfoData");
}

} // namespace zb::chartscript
