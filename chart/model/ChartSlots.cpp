#include "chart/model/ChartSlots.h"

#include "app/model/DecimalText.h"
#include "board/model/BordLayout.h"
#include "board/model/ZembraxDocData.h"
#include "core/ErrorReporter.h"
#include "platform/Text.h"
#include "platform/UserServices.h"

#include <algorithm>

namespace {

// Sets a bar's close and widens its range to hold it (a low of 0 means no low yet).
void CloseAt(CQuoteRec& bar, double price)
{
    bar.close = price;
    bar.high = std::max(bar.high, price);
    if (bar.low > 0.0)
        bar.low = std::min(bar.low, price);
}

// Takes the day's quote of a board entry: its price, volume, and the open, high and low the
// entry has (0 until the day's first trade, when the quote keeps its own); the range is widened
// to hold the price, which may be an indicative one outside the day's trades.
void TakeDayQuote(CQuoteRec& quote, const CDownData& entry)
{
    if (entry.m_valstart > 0.0)
        quote.open = entry.m_valstart;
    if (entry.m_valhight > 0.0)
        quote.high = entry.m_valhight;
    if (entry.m_vallow > 0.0)
        quote.low = entry.m_vallow;
    quote.volume = entry.m_sell;
    CloseAt(quote, entry.m_valend);
}

constexpr const char* kCreatChartView2 = "CZembraxDoc::CreatChartView2";

bool IsIntradayBoard(const std::string& title)
{
    return title == "日中モード" || title == "日中モード(RSS)";
}

int BoardGroup(const CZembraxDocData& board)
{
    return board.m_bGroupBord && board.m_nBordGroup >= 0 && board.m_nBordGroup < CChartDocData::kGroupCount
               ? board.m_nBordGroup
               : -1;
}

} // namespace

CChartSlots::CChartSlots(DocFactory factory)
{
    SetDocFactory(std::move(factory));
}

void CChartSlots::SetDocFactory(DocFactory factory)
{
    m_fnMakeDoc = std::move(factory);
    if (!m_fnMakeDoc)
        m_fnMakeDoc = [] { return std::make_unique<CChartDocData>(); };
}

bool CChartSlots::StopScriptRuns(const std::function<void()>& fnEnded)
{
    bool running = false;
    for (auto& doc : m_slots)
        if (doc && doc->StopRunForExit(fnEnded))
            running = true;
    return running;
}

bool CChartSlots::IsChartOpen() const
{
    return GetOpenCount() > 0;
}

int CChartSlots::FindFreeSlot() const
{
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (!m_slots[slot])
            return slot;
    }
    return -1;
}

CChartDocData* CChartSlots::GetDoc(int slot) const
{
    return slot >= 0 && slot < kSlotCount ? m_slots[slot].get() : nullptr;
}

int CChartSlots::GetOpenCount() const
{
    int count = 0;
    for (const auto& doc : m_slots)
        count += doc ? 1 : 0;
    return count;
}

void CChartSlots::CloseChart(int slot)
{
    if (slot >= 0 && slot < kSlotCount)
        m_slots[slot].reset();
}

void CChartSlots::UpdateAllCharts(int code)
{
    const bool docAction = code >= CChartDocData::ACTION_NEXT && code <= CChartDocData::ACTION_MONTH;
    const bool viewAction = (code >= 6 && code <= 11) || (code >= 14 && code <= 16);
    if (!docAction && !viewAction && code != 12 && code != 13)
        return;
    for (const auto& doc : m_slots) {
        if (!doc)
            continue;   // a closed chart's slot stops no broadcast
        if (!doc->m_pFrame || code == 12 || code == 13)
            return;
        if (docAction)
            doc->DoChartAction(code);
        else if (m_fnViewAction)
            m_fnViewAction(*doc, code);
    }
}

int CChartSlots::UpdateIntradayCharts(const CZembraxDocData& board)
{
    return UpdateLiveCharts([&board](CChartDocData& doc) {
        const CDownData* entry = FindOnPage(board, doc.m_strCode);
        return entry && ApplyIntradayQuote(doc, *entry);
    });
}

int CChartSlots::UpdateFeedCharts(const CDownData& entry)
{
    if (entry.m_code.empty())
        return 0;
    return UpdateLiveCharts([&entry](CChartDocData& doc) {
        return doc.m_quotes.m_strCode == entry.m_code && ApplyFeedQuote(doc, entry);
    });
}

int CChartSlots::UpdateLiveCharts(const std::function<bool(CChartDocData&)>& apply)
{
    int updated = 0;
    for (const auto& doc : m_slots) {
        if (!doc || !doc->m_bIntraday || doc->m_quotes.m_dqQuote.empty() || doc->IsScriptRunning())
            continue;
        if (apply(*doc)) {
            doc->RedrawViews();
            ++updated;
        }
    }
    return updated;
}

const CDownData* CChartSlots::FindOnPage(const CZembraxDocData& board, const std::string& code)
{
    const size_t first = static_cast<size_t>(std::max(board.m_nPage, 0)) * CBordLayout::kTiles;
    const size_t end = std::min(board.m_BordData.size(), first + CBordLayout::kTiles);
    for (size_t i = first; i < end; ++i)
        if (board.m_BordData[i].m_code == code)
            return &board.m_BordData[i];
    return nullptr;
}

// The newest bar takes the fresh price as its close, its range widened to hold it. A daily bar
// takes the day's volume; a weekly or monthly bar already sums the day's earlier volume, so it
// takes only what was traded since. A stock without a price yet leaves the bar as it is.
bool CChartSlots::ApplyIntradayQuote(CChartDocData& doc, const CDownData& entry)
{
    if (!(entry.m_valend > 0.0))
        return false;
    CQuoteRec& bar = doc.m_quotes.m_dqQuote.back();
    CQuoteRec& day = doc.m_intradayQuote;
    CloseAt(bar, entry.m_valend);
    if (doc.m_param.GetPeriod() == CChartParam::PERIOD_DAY)
        bar.volume = entry.m_sell;
    else
        bar.volume += entry.m_sell - day.volume;
    // A reload of the chart (another period) merges the fresh quote, not the opening one.
    CloseAt(day, entry.m_valend);
    day.volume = entry.m_sell;
    return true;
}

// A daily bar is the day's quote as the feed has it. A weekly or monthly bar spans days the feed
// does not know of, so it takes only the close, its range widened to hold it. A stock without a
// price yet (before the day's first trade or indicative price) leaves the bar as it is.
bool CChartSlots::ApplyFeedQuote(CChartDocData& doc, const CDownData& entry)
{
    if (!(entry.m_valend > 0.0))
        return false;
    CQuoteRec& bar = doc.m_quotes.m_dqQuote.back();
    if (doc.m_param.GetPeriod() == CChartParam::PERIOD_DAY)
        TakeDayQuote(bar, entry);
    else
        CloseAt(bar, entry.m_valend);
    TakeDayQuote(doc.m_intradayQuote, entry);
    return true;
}

int CChartSlots::CreatChartView2(CZembraxDocData& board, int readMode, int dayMode, const std::string& code,
                                 bool selectedOnly)
{
    // The source position names the file as the error reporter does, from the source tree's root.
    const std::string source = CErrorReporter::StripDrive(__FILE__);
    if (readMode < CChartDocData::READ_BOARD || readMode > CChartDocData::READ_FILE) {
        UserServices().MessageBox(
            zb::Sprintf("%s(%d) : %s read_mode(%d) error\n", source.c_str(), __LINE__, kCreatChartView2, readMode));
        return -1;
    }
    if (dayMode < CChartParam::PERIOD_DAY || dayMode > CChartParam::PERIOD_MONTH) {
        UserServices().MessageBox(
            zb::Sprintf("%s(%d) : %s day_mode(%d) error\n", source.c_str(), __LINE__, kCreatChartView2, dayMode));
        return -1;
    }
    const int slot = FindFreeSlot();
    if (slot < 0) {
        UserServices().MessageBox(zb::Sprintf("同時に表示できるチャートは最大%dです。", kSlotCount));
        return -1;
    }
    m_nChartSlot = slot;
    m_slots[slot] = m_fnMakeDoc();
    CChartDocData& doc = *m_slots[slot];
    FillChartList(doc, board, readMode, code, selectedOnly);
    doc.m_param.SelectPeriod(dayMode);
    const bool shown = doc.LoadChart(code, readMode) && (!m_fnMakeFrame || m_fnMakeFrame(doc, slot));
    m_nChartSlot = -1;
    if (!shown) {
        m_slots[slot].reset();
        return -1;
    }
    doc.m_pBoardDoc = &board;
    doc.UpdatePeriodIcon();
    return slot;
}

void CChartSlots::FillChartList(CChartDocData& doc, const CZembraxDocData& board, int readMode,
                                const std::string& code, bool selectedOnly)
{
    doc.m_listCodes.clear();
    doc.m_listNames.clear();
    doc.m_bIntraday = false;
    doc.m_nRegistGroup = -1;
    doc.m_nTradeGroup = -1;
    if (readMode == CChartDocData::READ_BOARD && IsIntradayBoard(board.m_strBordTitle))
        FillIntraday(doc, board, code);
    else if (readMode == CChartDocData::READ_BOARD)
        FillFromBoard(doc, board, code, selectedOnly);
    else if (readMode != CChartDocData::READ_FILE)
        FillFromList(doc, board, code);
    if (readMode == CChartDocData::READ_TRADES)
        doc.m_nTradeGroup = board.m_nTradeTable;
    if (doc.m_listCodes.empty()) {
        doc.m_listCodes.push_back(code);
        doc.m_listNames.emplace_back();
        doc.m_nListIndex = 0;
    }
}

std::string CChartSlots::ListLabel(const CDownData& entry)
{
    return entry.m_name + "[" + entry.m_market + "(" + entry.m_field + ")]";
}

void CChartSlots::FillFromBoard(CChartDocData& doc, const CZembraxDocData& board, const std::string& code,
                                bool selectedOnly)
{
    const size_t count = std::min<size_t>(board.m_BordData.size(), CZembraxDocData::kMaxEntries);
    for (size_t i = 0; i < count; ++i) {
        const CDownData& entry = board.m_BordData[i];
        if (entry.m_code.empty())
            break;
        if (selectedOnly && !entry.m_bSelected)
            continue;
        if (entry.m_code == code)
            doc.m_nListIndex = doc.GetListCount();
        doc.m_listCodes.push_back(entry.m_code);
        doc.m_listNames.push_back(ListLabel(entry));
    }
    doc.m_nRegistGroup = BoardGroup(board);
}

void CChartSlots::FillIntraday(CChartDocData& doc, const CZembraxDocData& board, const std::string& code)
{
    doc.m_nRegistGroup = BoardGroup(board);
    const size_t count = std::min<size_t>(board.m_BordData.size(), CZembraxDocData::kMaxEntries);
    for (size_t i = 0; i < count; ++i) {
        const CDownData& entry = board.m_BordData[i];
        if (entry.m_code != code)
            continue;
        CQuoteRec& q = doc.m_intradayQuote;
        q.code = entry.m_code;
        q.close = entry.m_valend;
        q.open = entry.m_valstart;
        q.high = entry.m_valhight;
        q.low = entry.m_vallow;
        q.volume = entry.m_sell;
        q.date = IntradayDate(entry.m_strDateTime);
        doc.m_listCodes.push_back(code);
        doc.m_listNames.push_back(ListLabel(entry));
        doc.m_nListIndex = 0;
        doc.m_bIntraday = true;
        return;
    }
}

void CChartSlots::FillFromList(CChartDocData& doc, const CZembraxDocData& board, const std::string& code)
{
    const size_t count = std::min<size_t>(board.m_ListData.size(), CZembraxDocData::kMaxEntries);
    for (size_t i = 0; i < count; ++i) {
        const CDownData& entry = board.m_ListData[i];
        if (entry.m_code.empty())
            continue;
        if (entry.m_code == code)
            doc.m_nListIndex = doc.GetListCount();
        doc.m_listCodes.push_back(entry.m_code);
        doc.m_listNames.push_back(ListLabel(entry));
    }
}

// A quote's date text: a time of day means now; "m/d" that day of this year (parts out of range
// taken from today), invalid when the day does not exist.
CDateTime CChartSlots::IntradayDate(const std::string& text)
{
    const CDateTime now = CDateTime::Now();
    if (text.find(':') != std::string::npos)
        return now;
    const size_t slash = text.find('/');
    int month = zb::AtoiClassic(text.substr(0, slash));
    int day = slash == std::string::npos ? 0 : zb::AtoiClassic(text.substr(slash + 1));
    if (month < 1 || month > 12)
        month = now.GetMonth();
    if (day < 1 || day > 31)
        day = now.GetDay();
    return CDateTime(now.GetYear(), month, day);
}
