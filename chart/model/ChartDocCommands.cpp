/*
 * Carries out a chart's commands on its document and tells the views what to redraw. Handles tells
 * which ids belong here, GetState how a command is to be shown, and Run acts on it, passing ids it
 * does not list to ToggleDisplay. IsChecked is the one reading of the on/off settings, shared by
 * the shown state and the toggles. Where a command sends a Hint, it does so after changing m_doc,
 * so that the views find the new state.
 */
#include "chart/model/ChartDocCommands.h"

#include "app/model/ListExport.h"
#include "app/model/ZembraxAppCore.h"
#include "board/model/BordFill.h"
#include "board/model/ZembraxDocData.h"
#include "chart/model/ChartDocData.h"
#include "chart/model/ChartFrameLink.h"
#include "platform/Text.h"
#include "platform/UserServices.h"
#include "res/ChartCommandIds.h"

#include <algorithm>
#include <filesystem>
#include <unordered_set>
#include <vector>

using namespace cmd;

namespace {

// Hints of the view updates.
enum { HINT_NEW = 1, HINT_LAYOUT = 2, HINT_PRICE = 4, HINT_VOLUME = 9 };

// Handles looks only here, so a command added to Run or ToggleDisplay needs its id in this list
// too.
constexpr int kHandled[] = {
    ID_CHART_PREV, ID_CHART_NEXT, ID_CHART_DAY, ID_CHART_WEEK, ID_CHART_MONTH, ID_PERIOD_CYCLE,
    ID_SHOW_CANDLES, ID_SHOW_CLOSE_LINE, ID_SHOW_AVERAGES, ID_SHOW_BOLLINGER, ID_SHOW_PIVOT, ID_SHOW_ICHIMOKU,
    ID_SHOW_VOLUME, ID_SHOW_VOLUME_AVERAGES, ID_VOLUME_SHARES, ID_VOLUME_VALUE, ID_VOLUME_CYCLE, ID_SPLIT_ADJUST,
    ID_AUTO_SCALE, ID_RESCALE, ID_SCALE_UP, ID_SCALE_DOWN, ID_SHOW_CROSS, ID_SHOW_TOOLTIP, ID_AREA_DEFAULT,
    ID_LIST_REMOVE,
};

std::string FolderOf(const std::string& strPath)
{
    return std::filesystem::path(strPath).parent_path().string();
}

} // namespace

bool CChartDocCommands::Handles(int nId)
{
    return std::find(std::begin(kHandled), std::end(kHandled), nId) != std::end(kHandled);
}

// The numbers passed to the getters are the ones ToggleDisplay passes to the setters; they must
// stay equal, or a toggle would not flip the state it has just read.
bool CChartDocCommands::IsChecked(int nId) const
{
    const CChartParam& param = m_doc.m_param;
    switch (nId) {
    case ID_SHOW_CANDLES: return param.IsDispRosoku();
    case ID_SHOW_CLOSE_LINE: return param.IsDispLine();
    case ID_SHOW_AVERAGES: return param.IsDispIdou(20);
    case ID_SHOW_BOLLINGER: return param.IsDispBolinger(30);
    case ID_SHOW_PIVOT: return param.IsDispPivot(40);
    case ID_SHOW_ICHIMOKU: return param.IsDispIchimoku(50);
    case ID_SHOW_VOLUME: return param.IsDispVol();
    case ID_SHOW_VOLUME_AVERAGES: return param.IsDispIdouVol(1000);
    case ID_SPLIT_ADJUST: return param.m_bBunkatu;
    case ID_AUTO_SCALE: return m_doc.m_bAutoScale;
    case ID_SHOW_CROSS: return param.m_nMouseCross != 0;
    case ID_SHOW_TOOLTIP: return param.m_nMouseToolTip != 0;
    default: return false;
    }
}

// The pair is enabled, then pressed: on a day chart ID_CHART_DAY gives {false, true} and
// ID_CHART_WEEK {true, false}. Stepping through the list and removing from it need at least two
// entries.
CChartDocCommands::SState CChartDocCommands::GetState(int nId) const
{
    const bool bSeveral = m_doc.GetListCount() > 1;
    const int period = m_doc.m_param.GetPeriod();
    // Mode 1 is value; whatever else is stored counts as shares.
    const int volumeMode = m_doc.m_param.m_nVolMode == 1 ? 1 : 0;
    switch (nId) {
    case ID_CHART_PREV:
    case ID_CHART_NEXT:
    case ID_LIST_REMOVE: return {bSeveral, false};
    // The active choice is shown pressed and cannot be chosen again.
    case ID_CHART_DAY: return {period != CChartParam::PERIOD_DAY, period == CChartParam::PERIOD_DAY};
    case ID_CHART_WEEK: return {period != CChartParam::PERIOD_WEEK, period == CChartParam::PERIOD_WEEK};
    case ID_CHART_MONTH: return {period != CChartParam::PERIOD_MONTH, period == CChartParam::PERIOD_MONTH};
    case ID_VOLUME_SHARES: return {volumeMode != 0, volumeMode == 0};
    case ID_VOLUME_VALUE: return {volumeMode != 1, volumeMode == 1};
    case ID_SCALE_DOWN: return {CanScaleDown(), false};
    default: return {true, IsChecked(nId)};
    }
}

bool CChartDocCommands::Run(int nId)
{
    switch (nId) {
    case ID_CHART_PREV: return m_doc.PrevChart();
    case ID_CHART_NEXT: return m_doc.NextChart();
    case ID_CHART_DAY: return m_doc.OnDayChart();
    case ID_CHART_WEEK: return m_doc.OnWeekChart();
    case ID_CHART_MONTH: return m_doc.OnMonthChart();
    case ID_PERIOD_CYCLE: return CyclePeriod();
    case ID_VOLUME_SHARES: return SetVolumeMode(0);
    case ID_VOLUME_VALUE: return SetVolumeMode(1);
    case ID_VOLUME_CYCLE: return SetVolumeMode(m_doc.m_param.m_nVolMode == 1 ? 0 : 1);
    case ID_SPLIT_ADJUST: return ToggleSplitAdjust();
    case ID_AUTO_SCALE: return Rescale(true);
    case ID_RESCALE: return Rescale(false);
    case ID_SCALE_UP: return ScaleUp();
    case ID_SCALE_DOWN: return ScaleDown();
    case ID_SHOW_CROSS: m_doc.m_param.m_nMouseCross = !m_doc.m_param.m_nMouseCross; return true;
    case ID_SHOW_TOOLTIP: m_doc.m_param.m_nMouseToolTip = !m_doc.m_param.m_nMouseToolTip; return true;
    case ID_AREA_DEFAULT:
        m_doc.m_param.ResetAreaRatios();
        m_doc.RedrawViews();
        return true;
    case ID_LIST_REMOVE: return RemoveListEntry();
    default: return ToggleDisplay(nId);
    }
}

// Without a frame there is nothing to redraw, and the command still changes the document.
void CChartDocCommands::Hint(int nHint) const
{
    if (m_doc.m_pFrame)
        m_doc.m_pFrame->UpdateViews(nHint);
}

// Sets the opposite of what IsChecked reports, then sends the hint that fits the change. An id
// that is no display toggle returns false with nothing changed and no hint sent.
bool CChartDocCommands::ToggleDisplay(int nId)
{
    CChartParam& param = m_doc.m_param;
    const bool on = !IsChecked(nId);
    switch (nId) {
    case ID_SHOW_CANDLES: param.SetDispRosoku(on); break;
    case ID_SHOW_CLOSE_LINE: param.SetDispLine(on); break;
    case ID_SHOW_AVERAGES: param.SetDispIdou(on, 20); break;
    case ID_SHOW_BOLLINGER: param.SetDispBolinger(on, 30); break;
    case ID_SHOW_PIVOT: param.SetDispPivot(on, 40); break;
    case ID_SHOW_ICHIMOKU:
        // The cloud reaches beyond the last bar: the time axis changes.
        param.SetDispIchimoku(on, 50);
        Hint(HINT_LAYOUT);
        return true;
    case ID_SHOW_VOLUME:
        param.SetDispVol(on);
        Hint(HINT_VOLUME);
        // Without the averages the volume pane itself appears or disappears.
        Hint(param.IsDispIdouVol(1000) ? HINT_VOLUME : HINT_LAYOUT);
        return true;
    case ID_SHOW_VOLUME_AVERAGES:
        param.SetDispIdouVol(on, 1000);
        // With the volume bars off, the averages alone decide whether the pane exists, so
        // switching them changes the layout.
        Hint(param.IsDispVol() ? HINT_VOLUME : HINT_LAYOUT);
        return true;
    default: return false;
    }
    Hint(HINT_PRICE);
    return true;
}

// Day leads to week, week to month, and month back to day.
bool CChartDocCommands::CyclePeriod()
{
    switch (m_doc.m_param.GetPeriod()) {
    case CChartParam::PERIOD_DAY: return m_doc.OnWeekChart();
    case CChartParam::PERIOD_WEEK: return m_doc.OnMonthChart();
    default: return m_doc.OnDayChart();
    }
}

bool CChartDocCommands::SetVolumeMode(int nMode)
{
    // Choosing the mode already in use returns false and spares the new scale and the redraw.
    if ((m_doc.m_param.m_nVolMode == 1 ? 1 : 0) == nMode)
        return false;
    m_doc.m_param.m_nVolMode = nMode;
    m_doc.UpdateVolumeIcon();
    // The scale is worked out before the hint, so that the pane is redrawn with the scale of the
    // new mode.
    m_doc.CalcVolumeScale();
    Hint(HINT_VOLUME);
    return true;
}

bool CChartDocCommands::ToggleSplitAdjust()
{
    CChartParam& param = m_doc.m_param;
    param.m_bBunkatu = !param.m_bBunkatu;
    // The flag is flipped before the load so that the series is read under the new setting.
    if (!m_doc.LoadChart(m_doc.m_strCode, m_doc.m_nReadMode)) {
        param.m_bBunkatu = !param.m_bBunkatu;   // the chart still shows the old series
        return false;
    }
    Hint(HINT_NEW);
    return true;
}

// Serves two commands: one flips automatic scaling and rescales, the other rescales once and
// leaves that setting alone. Both give up a manual scale.
bool CChartDocCommands::Rescale(bool bToggleAuto)
{
    if (bToggleAuto)
        m_doc.m_bAutoScale = !m_doc.m_bAutoScale;
    m_doc.m_bManualScale = false;
    m_doc.CalcPriceScale();
    Hint(HINT_PRICE);
    // Kind 0 means that there is no volume pane to rescale.
    if (m_doc.GetPaneKind(CChartDocData::PANE_VOLUME) != 0) {
        m_doc.CalcVolumeScale();
        Hint(HINT_VOLUME);
    }
    return true;
}

// The lower end may reach zero but not pass it: with step 50 a minimum of 50 can still move, while
// 30 would become -20 and is refused.
bool CChartDocCommands::CanScaleDown() const
{
    return m_doc.m_dScaleMin - m_doc.m_dScaleStep >= 0.0;
}

// Both ends move by one step, so the height of the range stays the same: 100 to 200 with step 20
// becomes 120 to 220.
bool CChartDocCommands::ScaleUp()
{
    m_doc.m_dScaleMax += m_doc.m_dScaleStep;
    m_doc.m_dScaleMin += m_doc.m_dScaleStep;
    Hint(HINT_PRICE);
    return true;
}

bool CChartDocCommands::ScaleDown()
{
    // Tested here as well as in GetState, since Run does not ask for the state before it acts.
    if (!CanScaleDown())
        return false;
    m_doc.m_dScaleMax -= m_doc.m_dScaleStep;
    m_doc.m_dScaleMin -= m_doc.m_dScaleStep;
    Hint(HINT_PRICE);
    return true;
}

// ---- export

std::string CChartDocCommands::DefaultExportName() const
{
    if (m_doc.m_nReadMode == CChartDocData::READ_FILE)
        return std::filesystem::path(m_doc.m_strCode).stem().string();
    return m_doc.m_strCode;
}

// The path decides between HTML and CSV. An empty series returns false without a message;
// otherwise the user is told the outcome and the row count, after a failure too.
bool CChartDocCommands::ExportSeries(const std::string& strPath)
{
    if (m_doc.m_quotes.m_dqQuote.empty())
        return false;
    // The folder is remembered before the export is tried, so it is kept even if saving fails.
    if (CZembraxAppCore* pCore = GetAppCore())
        pCore->m_strExportDir = FolderOf(strPath);
    int nRows = 0;
    bool bSaved = false;
    {
        // The inner block ends the busy state before the message box opens and waits for the user.
        CBusyScope busy;
        bSaved = CListExport::IsHtmlPath(strPath) ? m_doc.m_quotes.OutHtml(strPath, &nRows, false, true)
                                                  : m_doc.m_quotes.OutCsv(strPath, &nRows, false, true);
    }
    const std::filesystem::path path(strPath);
    // The names are appended after formatting, so a percent sign in a path is not taken for a
    // format code.
    const std::string text = zb::Sprintf(bSaved ? "保存しました。(データ数:%d)" : "保存に失敗しました。(データ数:%d)", nRows) +
                             "\nファイル名: " + path.filename().string() + "\n場所: " + FolderOf(strPath) + "\n";
    UserServices().MessageBox(text, "ファイル出力", MB_OK);
    return bSaved;
}

// ---- chart list

bool CChartDocCommands::RemoveListEntry()
{
    const int count = m_doc.GetListCount();
    // The last remaining entry cannot be removed, and cancelling the question about the drawings
    // leaves the list as it was.
    if (count < 2 || m_doc.QuerySaveDrawData() == IDCANCEL)
        return false;
    // The clamp keeps the erase inside the list. Codes and names are parallel lists, so both lose
    // the same position.
    const size_t at = static_cast<size_t>(std::clamp(m_doc.m_nListIndex, 0, count - 1));
    m_doc.m_listCodes.erase(m_doc.m_listCodes.begin() + static_cast<std::ptrdiff_t>(at));
    m_doc.m_listNames.erase(m_doc.m_listNames.begin() + static_cast<std::ptrdiff_t>(at));
    // The following entry moves into the gap: removing 2 of 0 to 4 shows the former 3, while
    // removing 4 falls back to the new last entry, 3.
    const int index = std::min(static_cast<int>(at), m_doc.GetListCount() - 1);
    m_doc.m_nListIndex = index;
    if (!m_doc.LoadListEntry(index))
        return false;
    Hint(HINT_NEW);
    return true;
}

// Gathers the codes into rows, has them looked up, and fills the board from the result. With
// bAppend the board's present codes come first: tiles A and B with a list of C give A, B, C.
bool CChartDocCommands::CopyToBord(CZembraxDocData& board, bool bAppend)
{
    CZembraxAppCore* pCore = GetAppCore();
    if (!pCore)
        return false;
    CBusyScope busy;
    std::vector<CDownData> rows;
    auto add = [&rows](const std::string& code) {
        CDownData& row = rows.emplace_back();
        row.m_code = code;
        row.m_bStatus = true;
    };
    if (bAppend) {
        for (const CDownData& tile : board.m_BordData)
            if (!tile.m_code.empty())
                add(tile.m_code);
    }
    for (const std::string& code : m_doc.m_listCodes)
        add(code);
    // The lookup gets a bare pointer and no count, so this default row has to come last. The
    // pointer is taken only once the rows are complete, because growing the vector may move them.
    rows.emplace_back();   // the end of the rows
    // One unit of work; each code once (the board and the list may repeat each other).
    if (pCore->ListupDaoBord(rows.data()) <= 0)
        return false;
    CBordFill fill(board);
    if (fill.ShowBordTable() < 0)
        return false;
    // Group, title and page change only after the fill has succeeded, so a failed copy leaves
    // these three as they were.
    board.m_bGroupBord = false;
    board.m_strBordTitle = "チャートリスト";
    board.m_nPage = 0;
    return true;
}
