// The chart's own bars, the numbered history slots, axes, redraw, pixel positions, the chart
// list, the status bar and the message boxes.
#include "script/chart/MyScriptObject3.h"

#include "platform/Text.h"
#include "script/chart/OleHistQuote.h"
#include "script/chart/ScriptSlotOps.h"

#include <algorithm>

namespace {

constexpr int kLastHistSlot = CScriptObjectSlots::kHistSlots - 1;

// Takes the last valid index, not the count: index 300 in a series of 250 bars gives a range
// ending at 249.
std::string IndexText(int index, int last)
{
    return zb::Sprintf("[index:%d]が異常です。(0～%d)", index, last);
}

// A price of bar `index` of a series that passed its check (null: the failure value).
double Price(const CHistQuotes2* series, int32_t index, double CQuoteRec::*field)
{
    // The index is used unchecked, so the series must come from Bars or HistBars called with this
    // same index.
    return series ? series->m_dqQuote[size_t(index)].*field : 0.0;
}

} // namespace

// ---- the chart's bars

const CHistQuotes2* CMyScriptObject3::Bars(int32_t index, const char* function) const
{
    // After an earlier report this returns null silently, so a script that runs on doesn't pile up
    // messages.
    if (!Guard())
        return nullptr;
    const CHistQuotes2& quotes = m_site.Doc().m_quotes;
    const int count = int(quotes.m_dqQuote.size());
    if (index < 0 || index >= count) {
        Report(function, IndexText(index, count - 1));
        return nullptr;
    }
    // The pointer refers to the document's own series; callers read one bar from it and don't keep
    // it.
    return &quotes;
}

int32_t CMyScriptObject3::ZBMaxCnt()
{
    // Gives the count, so the last valid index is one less. The 0 after a failed run keeps a loop
    // over the bars from starting.
    return Guard() ? int32_t(m_site.Doc().m_quotes.m_dqQuote.size()) : 0;
}

double CMyScriptObject3::ZBGetOpen(int32_t index)
{
    return Price(Bars(index, "ZBGetOpen"), index, &CQuoteRec::open);
}

double CMyScriptObject3::ZBGetClose(int32_t index)
{
    return Price(Bars(index, "ZBGetClose"), index, &CQuoteRec::close);
}

double CMyScriptObject3::ZBGetHi(int32_t index)
{
    return Price(Bars(index, "ZBGetHi"), index, &CQuoteRec::high);
}

double CMyScriptObject3::ZBGetLow(int32_t index)
{
    return Price(Bars(index, "ZBGetLow"), index, &CQuoteRec::low);
}

double CMyScriptObject3::ZBGetVol(int32_t index)
{
    const CHistQuotes2* q = Bars(index, "ZBGetVol");
    // Volume doesn't go through Price, which takes only pointers to double members; it is
    // converted here.
    return q ? double(q->m_dqQuote[size_t(index)].volume) : 0.0;
}

CMyScriptObject3::Date CMyScriptObject3::ZBGetDate(int32_t index)
{
    const CHistQuotes2* q = Bars(index, "ZBGetDate");
    return {q ? q->m_dqQuote[size_t(index)].date.GetDate() : 0.0};
}

std::string CMyScriptObject3::ZBGetCurrentSymbol()
{
    return Guard() ? m_site.Doc().m_quotes.m_strCode : std::string();
}

// ---- numbered history slots

COleHistQuote* CMyScriptObject3::HistSlot(int16_t num) const
{
    // The cast is unchecked and relies on the HIST slots holding nothing but COleHistQuote
    // objects. The number isn't tested here either; callers do that first because their messages
    // name the function.
    return static_cast<COleHistQuote*>(m_site.Doc().m_scriptObjects.Get(CScriptObjectSlots::HIST, num));
}

bool CMyScriptObject3::ZBCreateHistData(int16_t count)
{
    // The && keeps slots from being created once the run has failed.
    return Guard() && zb::chartscript::CreateHistData(m_site, count, "CMyScriptObject3::ZBCreateHistData");
}

// Loads a series into a slot made earlier by ZBCreateHistData and returns its bar count. A failure
// found here gives -1, while a run that had already failed gives 0.
int32_t CMyScriptObject3::ZBGetHistData(int16_t num, const std::string& condition)
{
    if (!Guard())
        return 0;
    // The unsigned cast catches negative numbers with the same comparison: -1 becomes 65535, far
    // above the last slot.
    if (uint16_t(num) > kLastHistSlot) {
        Report("ZBGetHistData", zb::Sprintf("[num:%d]が異常です。(0～%d)", num, kLastHistSlot));
        return -1;
    }
    COleHistQuote* hist = HistSlot(num);
    if (!hist) {
        Report("ZBGetHistData", "ZBCreateHistDataが作成されてません。");
        return -1;
    }
    // The series is read into the slot's own object, where the FromHist functions find it later.
    // The chart's m_bBunkatu setting goes along with the condition, and a result of 0 means
    // failure.
    if (hist->m_quotes.ReadAdo(condition, m_site.Doc().m_param.m_bBunkatu) == 0) {
        Report("ZBGetHistData", "時系列データの読込に失敗しました。");
        return -1;
    }
    return int32_t(hist->m_quotes.m_dqQuote.size());
}

// The tests run from the outside in: run, slot number, slot object, bars, index. Each relies on
// the one before, so their order must stay.
const CHistQuotes2* CMyScriptObject3::HistBars(int16_t num, int32_t index, const char* function) const
{
    if (!Guard())
        return nullptr;
    if (uint16_t(num) > kLastHistSlot) {
        Report(function, zb::Sprintf("[num:%d]が異常です。(0～%d)", num, kLastHistSlot));
        return nullptr;
    }
    const COleHistQuote* hist = HistSlot(num);
    if (!hist) {
        Report(function, "ZBCreateHistDataが作成されてません。");
        return nullptr;
    }
    const int count = int(hist->m_quotes.m_dqQuote.size());
    // A slot without bars gets its own message, since an index message would name a range from 0
    // to -1.
    if (count == 0) {
        Report(function, "Dataが空です。");
        return nullptr;
    }
    if (index < 0 || index >= count) {
        Report(function, IndexText(index, count - 1));
        return nullptr;
    }
    return &hist->m_quotes;
}

double CMyScriptObject3::ZBGetCloseFromHist(int16_t num, int32_t index)
{
    return Price(HistBars(num, index, "ZBGetCloseFromHist"), index, &CQuoteRec::close);
}

CMyScriptObject3::Date CMyScriptObject3::ZBGetDateFromHist(int16_t num, int32_t index)
{
    const CHistQuotes2* q = HistBars(num, index, "ZBGetDateFromHist");
    return {q ? q->m_dqQuote[size_t(index)].date.GetDate() : 0.0};
}

double CMyScriptObject3::ZBGetHiFromHist(int16_t num, int32_t index)
{
    return Price(HistBars(num, index, "ZBGetHiFromHist"), index, &CQuoteRec::high);
}

double CMyScriptObject3::ZBGetOpenFromHist(int16_t num, int32_t index)
{
    return Price(HistBars(num, index, "ZBGetOpenFromHist"), index, &CQuoteRec::open);
}

double CMyScriptObject3::ZBGetLowFromHist(int16_t num, int32_t index)
{
    return Price(HistBars(num, index, "ZBGetLowFromHist"), index, &CQuoteRec::low);
}

double CMyScriptObject3::ZBGetVolFromHist(int16_t num, int32_t index)
{
    const CHistQuotes2* q = HistBars(num, index, "ZBGetVolFromHist");
    return q ? double(q->m_dqQuote[size_t(index)].volume) : 0.0;
}

// ---- axes and redraw

bool CMyScriptObject3::ZBDraw()
{
    if (!Guard())
        return false;
    {
        // The inner block releases the lock before the redraw, which waits for the interface
        // thread; holding it there could block both threads for good. The flag is set first so
        // that the redraw already finds it.
        std::lock_guard<std::mutex> lock(m_site.Lock());
        m_site.Doc().m_bScriptDrawn = true;
    }
    m_site.Run().Marshaller().RedrawViews();
    return true;
}

bool CMyScriptObject3::ZBSetYRange(int16_t area, double max, double min, double width)
{
    if (!Guard())
        return false;
    // The area indexes the four script-scale arrays below, so this test must come before any
    // write.
    if (area < 0 || area > 3) {
        Report("ZBSetYRange", zb::Sprintf("[area_no:%d]が異常です。", area));
        return false;
    }
    // One lock covers all four writes, so a reader using the same lock can't see a new maximum
    // with an old minimum.
    std::lock_guard<std::mutex> lock(m_site.Lock());
    m_site.Doc().m_bAreaByScript[area] = true;
    m_site.Doc().m_dScriptMax[area] = max;
    m_site.Doc().m_dScriptMin[area] = min;
    m_site.Doc().m_dScriptWidth[area] = width;
    return true;
}

double CMyScriptObject3::ZBStockMax()
{
    if (!Guard())
        return 0.0;
    // The lock lasts until the value has been computed, but covers this call only; the scale may
    // change before a script asks ZBStockMin or ZBStockWidth.
    std::lock_guard<std::mutex> lock(m_site.Lock());
    return m_site.Doc().GetScaleMax(CChartDocData::PANE_PRICE);
}

double CMyScriptObject3::ZBStockMin()
{
    if (!Guard())
        return 0.0;
    std::lock_guard<std::mutex> lock(m_site.Lock());
    return m_site.Doc().GetScaleMin(CChartDocData::PANE_PRICE);
}

double CMyScriptObject3::ZBStockWidth()
{
    if (!Guard())
        return 0.0;
    std::lock_guard<std::mutex> lock(m_site.Lock());
    return m_site.Doc().GetScaleWidth(CChartDocData::PANE_PRICE);
}

// ---- pixel positions

int16_t CMyScriptObject3::ZBRosokuWidth()
{
    // The width the view draws with.
    return Guard() ? int16_t(std::clamp(m_site.Doc().m_param.m_nCandleWidth, 1, 100)) : 0;
}

// Together with ZBXPixelMin this gives the plot's edges from the same layout that
// ZBGetXPixelFromIndex starts from.
int32_t CMyScriptObject3::ZBXPixelMax()
{
    return Guard() ? m_site.Doc().GetScriptLayout().nPlotRight : 0;
}

int32_t CMyScriptObject3::ZBXPixelMin()
{
    return Guard() ? m_site.Doc().GetScriptLayout().nPlotLeft : 0;
}

int32_t CMyScriptObject3::ZBGetXPixelFromIndex(int32_t index)
{
    if (!Guard())
        return 0;
    const int count = int(m_site.Doc().m_quotes.m_dqQuote.size());
    if (index < 0 || index >= count) {
        Report("ZBGetXPixelFromIndex", zb::Sprintf("indexが不正です(%d)[0 ～ %d]", index, count - 1));
        return 0;
    }
    // Kept in 64 bits so that index times width can't overflow an int.
    const long long w = ZBRosokuWidth();
    // Gives the middle of the bar's column. With the plot's left edge at 60 and width 7, index 10
    // gives 60 + 70 + 3 = 133; the half width rounds down.
    const long long x = m_site.Doc().GetScriptLayout().nPlotLeft + index * w + w / 2;
    // Clamping keeps the narrowing to 32 bits from wrapping to a wrong position.
    return int32_t(std::clamp<long long>(x, INT32_MIN, INT32_MAX));
}

// ---- chart list and status bar

int32_t CMyScriptObject3::ZBMaxSymbol()
{
    return Guard() ? int32_t(m_site.Doc().m_listCodes.size()) : 0;
}

std::string CMyScriptObject3::ZBGetSymbolFromList(int32_t index)
{
    if (!Guard())
        return {};
    const int count = int(m_site.Doc().m_listCodes.size());
    // An empty list refuses every index, so scripts should loop up to ZBMaxSymbol() - 1.
    if (index < 0 || index >= count) {
        Report("ZBGetSymbolFromList", zb::Sprintf("indexが不正です(%d)[0 ～ %d]", index, count - 1));
        return {};
    }
    return m_site.Doc().m_listCodes[size_t(index)];
}

bool CMyScriptObject3::ZBSetStatusBar(int16_t no, const std::string& text)
{
    if (!Guard())
        return false;
    // As with slot numbers, the unsigned cast turns negatives into large values, leaving only 0
    // and 1.
    if (uint16_t(no) > 1) {
        Report("ZBSetStatusBar", zb::Sprintf("noが不正です(%d)[0 ～ 1]", no));
        return false;
    }
    // No chart lock is taken here, so the marshaller can wait for the interface thread without
    // holding one.
    m_site.Run().Marshaller().SetStatusText(no, text);
    return true;
}

// ---- message boxes

int32_t CMyScriptObject3::ZBMsgBox(const std::string& text)
{
    // Outside an active run no box is opened, and the 0 comes back without a report. ZBMsgBox2
    // doesn't make this second test.
    if (!Guard() || !m_site.Run().IsRunActive())
        return 0;
    return m_site.Run().Marshaller().ShowOutputModal(text);
}

int32_t CMyScriptObject3::ZBMsgBox2(const std::string& text)
{
    if (!Guard())
        return 0;
    m_site.Run().Marshaller().ShowOutput(text);
    // The result is 0 whether or not the text was shown, so a script can't read an answer from it;
    // ZBMsgBox is the one that passes a result back.
    return 0;
}
