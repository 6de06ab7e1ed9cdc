#include "chart/model/ChartDocData.h"

#include "app/model/ZembraxAppCore.h"
#include "chart/model/ChartFrameLink.h"
#include "db/hist/HistDB.h"
#include "platform/ProfileStore.h"
#include "platform/UserServices.h"
#include "platform/jet/JetStatement.h"
#include "series/HistRowsReader.h"

#include <algorithm>
#include <climits>
#include <utility>

CChartDocData::CChartDocData()
{
    m_param.Load();
}

CChartDocData::CChartDocData(const CProfileStore& profile)
{
    m_param.Load(profile);
}

struct CChartDocData::SHistRead {
    CJetStatement rows;
    CHistRowsReader rest;
};

CChartDocData::~CChartDocData() = default;

CErrorReporter& CChartDocData::Reporter()
{
    CZembraxAppCore* core = GetAppCore();
    return core ? core->m_errReporter : m_ownReporter;
}

// ---- loading and stepping -------------------------------------------------------------------

bool CChartDocData::LoadChart(const std::string& code, int readMode)
{
    return LoadChartAt(code, readMode, m_nListIndex);
}

bool CChartDocData::LoadChartAt(const std::string& code, int readMode, int index)
{
    if (IsScriptRunning())
        return false;
    UpdatePeriodIcon();
    CHistQuotes2 series;
    std::unique_ptr<SHistRead> rest;
    if (!ReadSeries(code, readMode, series, rest))
        return false;
    // The list entry the load shows; an index outside the list shows the code alone.
    const bool listed = index >= 0 && index < GetListCount();
    const std::string listCode = listed ? m_listCodes[static_cast<size_t>(index)] : code;
    SRegist regist;
    const bool grouped = m_nRegistGroup >= 0 && m_nRegistGroup < kGroupCount;
    if (grouped && !ReadRegist(listCode, regist))
        return false;

    m_strCode = code;
    m_nReadMode = readMode;
    m_nListIndex = index;
    m_quotes.m_strCode = code;
    std::swap(m_quotes.m_dqQuote, series.m_dqQuote);
    m_pHistRead = std::move(rest);
    ++m_nLoads;
    for (auto& work : m_quotes.m_work)
        work.clear();
    // The pens hold one entry per bar of the series they were made for.
    DropScriptPens();
    m_strTitle = MakeTitle(readMode == READ_FILE ? code : listCode + " " + GetListName(index));
    if (m_pFrame)
        m_pFrame->ShowTitle(m_strTitle);
    if (grouped)
        CommitRegist(regist);
    m_bManualScale = false;
    CalcPriceScale();
    CalcVolumeScale();

    m_lines.clear();
    m_texts.clear();
    m_bSelLine = m_bSelText = false;
    m_bDrawModified = false;
    // Drawings stand at bars counted from the oldest. Until they are read a save asks before it
    // replaces the stored ones.
    m_bDrawUnread[DRAW_LINES] = m_bDrawUnread[DRAW_TEXTS] = true;
    m_bDrawingsAhead = false;
    m_nDrawShift = 0;
    if (!m_pHistRead)
        ReadDrawingsOrClear();
    else
        ReadDrawingsAhead(code);

    m_bTradeFound = false;
    if (m_param.GetPeriod() == CChartParam::PERIOD_DAY) {
        const CZembraxAppCore* core = GetAppCore();
        if (readMode == READ_TRADES) {
            m_bTradeFound = SarchHistData();
        } else if (core && core->m_settings.m_Port.m_nDisp) {
            m_nTradeGroup = core->m_settings.m_nFirstP;
            m_bTradeFound = SarchHistData();
        }
    }
    return LoadCompareSeries();
}

bool CChartDocData::ReadSeries(const std::string& code, int readMode, CHistQuotes2& series,
                               std::unique_ptr<SHistRead>& rest)
{
    const int period = m_param.GetPeriod();
    if (readMode == READ_FILE)
        return series.ReadFile(code, 0, period) >= 1;
    if (readMode < READ_BOARD || readMode > READ_TRADES)
        return false;
    CZembraxAppCore* core = GetAppCore();
    if (!core || !core->m_pHistDB)
        return false;
    CBusyScope busy;
    series.m_strCode = code;
    if (!m_bIntraday) {
        // Rows straight into bars, newest first, with no recordset in between.
        auto read = std::make_unique<SHistRead>();
        read->rows = core->m_pHistDB->DBHistQuotesStatement(code, -1, CDateTime(0.0), CDateTime(0.0));
        if (!m_bReadInSteps)
            return series.ReadRows(&read->rows, m_param.m_bBunkatu, 0, period) >= 1;
        if (series.ReadRowsNewest(&read->rows, m_param.m_bBunkatu, period, FirstBars(), read->rest) < 1)
            return false;
        if (!read->rest.IsDone())
            rest = std::move(read);
        return true;
    }
    CDaoRecordset* rs = core->m_pHistDB->DBHistQuotesOpen(code, -1, CDateTime(0.0), CDateTime(0.0));
    return rs && series.ReadMdbEx(rs, m_param.m_bBunkatu, 0, period, m_intradayQuote) >= 1;
}

int CChartDocData::FirstBars() const
{
    const int term = m_param.GetScaleTerm();
    if (term < 1 || !m_bAutoScale)
        return 0;
    // The oldest bar of a part may be a week or month still to take older rows: one more.
    return std::max(kFirstBars, term + 1);
}

bool CChartDocData::ReadHistoryStep()
{
    return ReadHistory(kStepRows);
}

void CChartDocData::FinishHistoryRead()
{
    if (!m_pHistRead)
        return;
    CBusyScope busy;
    while (ReadHistory(0)) {
    }
}

bool CChartDocData::ReadHistory(int rows)
{
    // Taken out while it reads: the message a failed read shows lets events run, and none of them
    // may go on with this read meanwhile.
    std::unique_ptr<SHistRead> read = std::move(m_pHistRead);
    if (!read)
        return false;
    const unsigned loads = m_nLoads;
    const bool more = read->rest.ReadMore(m_quotes, rows);
    if (m_nLoads != loads)
        return false;   // a load during that message replaced the series and its read
    if (more) {
        m_pHistRead = std::move(read);
        return true;
    }
    CompleteHistoryRead();
    return false;
}

void CChartDocData::ReadDrawingsOrClear()
{
    if (!ReadDrawData()) {
        m_lines.clear();
        m_texts.clear();
    }
}

void CChartDocData::ReadDrawingsAhead(const std::string& code)
{
    // A day's bar is a row of the history, so the rows tell the whole series' length; the bars of
    // a week or a month are known only by reading them. The rows are counted only for drawings to
    // place: the count walks them all. Rows of one day that the read refuses would put the
    // drawings that many bars off until the read ends.
    CZembraxAppCore* core = GetAppCore();
    if (m_param.GetPeriod() != CChartParam::PERIOD_DAY || !core || !core->m_pHistDB)
        return;
    ReadDrawingsOrClear();
    m_bDrawingsAhead = true;
    if (m_lines.empty() && m_texts.empty())
        return;
    const long long rows = core->m_pHistDB->DBHistQuotesCount(code);
    const long long shift = rows - static_cast<long long>(m_quotes.m_dqQuote.size());
    if (shift >= 0 && shift <= INT_MAX && ShiftDrawings(-static_cast<int>(shift))) {
        m_nDrawShift = static_cast<int>(shift);
        return;
    }
    // No count, or bars so far from the series that they cannot move: the drawings wait for the
    // whole series.
    m_bDrawingsAhead = false;
    m_lines.clear();
    m_texts.clear();
    m_bDrawUnread[DRAW_LINES] = m_bDrawUnread[DRAW_TEXTS] = true;
}

bool CChartDocData::ShiftDrawings(int bars)
{
    const auto fits = [bars](long long bar) { return bar + bars >= INT_MIN && bar + bars <= INT_MAX; };
    for (const CDrawLineData& line : m_lines)
        if (!fits(line.m_nStartBar) || !fits(line.m_nEndBar))
            return false;
    for (const CDrawTextData& text : m_texts)
        if (!fits(text.m_nBar))
            return false;
    for (CDrawLineData& line : m_lines) {
        line.m_nStartBar += bars;
        line.m_nEndBar += bars;
    }
    for (CDrawTextData& text : m_texts)
        text.m_nBar += bars;
    return true;
}

void CChartDocData::CompleteHistoryRead()
{
    for (auto& work : m_quotes.m_work)
        work.clear();
    CalcPriceScale();
    CalcVolumeScale();
    if (m_bDrawingsAhead)
        ShiftDrawings(m_nDrawShift);
    else
        ReadDrawingsOrClear();
    m_bDrawingsAhead = false;
    m_nDrawShift = 0;
    for (int slot = 0; slot < kCompareSlots; ++slot)
        if (m_bCmp[slot] && m_pCmpQuotes[slot])
            ComputeCompareLine(slot);
    // The views lay the whole series out as after a load, without running the script again.
    if (m_pFrame)
        m_pFrame->UpdateViews(2);
}

std::string CChartDocData::MakeTitle(std::string title) const
{
    if (m_bDebugMode)
        title += "[デバッグモード]";
    return title;
}

bool CChartDocData::PrevChart()
{
    return Step(-1);
}

bool CChartDocData::NextChart()
{
    return Step(1);
}

// Loads the next entry in the direction with wrap-around; an entry that cannot be loaded is
// passed over, so that one stock without data does not stop the stepping.
bool CChartDocData::Step(int direction)
{
    if (m_listCodes.empty() || QuerySaveDrawData() == IDCANCEL)
        return false;
    const int count = GetListCount();
    const int from = m_nListIndex >= 0 && m_nListIndex < count ? m_nListIndex : (direction > 0 ? -1 : count);
    for (int tries = 1; tries <= count && !IsScriptRunning(); ++tries) {
        const int index = ((from + direction * tries) % count + count) % count;
        if (!LoadChartAt(m_listCodes[static_cast<size_t>(index)], m_nReadMode, index))
            continue;
        if (m_pFrame) {
            m_pFrame->SelectListEntry(index);
            m_pFrame->UpdateViews(1);
        }
        return true;
    }
    return false;
}

bool CChartDocData::SwitchPeriod(int period)
{
    if (QuerySaveDrawData() == IDCANCEL)
        return false;
    const int previous = m_param.GetPeriod();
    m_param.SelectPeriod(period);
    if (!LoadChartAt(m_strCode, m_nReadMode, m_nListIndex)) {
        m_param.SelectPeriod(previous);
        UpdatePeriodIcon();
        return false;
    }
    if (m_pFrame) {
        m_pFrame->ShowAreaKinds();
        const int buttons[3] = {ID_DAY_CHART, ID_WEEK_CHART, ID_MONTH_CHART};
        for (int p = 0; p < 3; ++p)
            m_pFrame->SetChoiceButton(buttons[p], p == period);
        m_pFrame->UpdateViews(1);
    }
    return true;
}

void CChartDocData::DoChartAction(int action)
{
    if (action < ACTION_NEXT || action > ACTION_MONTH)
        return;
    if (IsScriptRunning()) {
        m_pendingActions.push_back(action);
        return;
    }
    switch (action) {
    case ACTION_NEXT: NextChart(); break;
    case ACTION_PREV: PrevChart(); break;
    case ACTION_DAY: OnDayChart(); break;
    case ACTION_WEEK: OnWeekChart(); break;
    default: OnMonthChart(); break;
    }
}

void CChartDocData::BeginScriptRun()
{
    // A script reads every bar from its own thread: none may still be coming in.
    FinishHistoryRead();
    m_bScriptRunning = true;
}

void CChartDocData::EndScriptRun()
{
    m_bScriptRunning = false;
    std::deque<int> pending;
    pending.swap(m_pendingActions);
    for (int action : pending)
        DoChartAction(action);
}

// ---- the chart list -------------------------------------------------------------------------

std::string CChartDocData::GetListCode(int index) const
{
    return index >= 0 && index < GetListCount() ? m_listCodes[static_cast<size_t>(index)] : m_strCode;
}

std::string CChartDocData::GetListName(int index) const
{
    return index >= 0 && index < static_cast<int>(m_listNames.size()) ? m_listNames[static_cast<size_t>(index)]
                                                                       : std::string();
}

void CChartDocData::SplitListName(int index, std::string& name, std::string& market, std::string& sector) const
{
    const std::string text = GetListName(index);
    const size_t open = text.find('[');
    name = text.substr(0, open);
    market.clear();
    sector.clear();
    if (open == std::string::npos)
        return;
    const size_t paren = text.find('(', open + 1);
    market = text.substr(open + 1, paren == std::string::npos ? std::string::npos : paren - open - 1);
    if (paren == std::string::npos)
        return;
    const size_t close = text.find(')', paren + 1);
    sector = text.substr(paren + 1, close == std::string::npos ? std::string::npos : close - paren - 1);
}

// ---- toolbar icons and views ----------------------------------------------------------------

void CChartDocData::UpdatePeriodIcon()
{
    if (!m_pFrame)
        return;
    const int icons[3] = {ICON_DAY, ICON_WEEK, ICON_MONTH};
    m_pFrame->SetButtonIcon(ID_PERIOD_ICON_BUTTON, icons[m_param.GetPeriod()]);
}

void CChartDocData::UpdateDrawIcon()
{
    if (!m_pFrame)
        return;
    const int icon = !m_bDrawMode ? ICON_DRAW_OFF : (m_nDrawTool == 1 ? ICON_DRAW_LINE : ICON_DRAW_OTHER);
    m_pFrame->SetButtonIcon(ID_DRAW_BUTTON, icon);
}

void CChartDocData::UpdateVolumeIcon()
{
    if (m_pFrame)
        m_pFrame->SetButtonIcon(ID_VOLUME_BUTTON, m_param.m_nVolMode == 1 ? ICON_VOLUME_VALUE : ICON_VOLUME_SHARES);
}

void CChartDocData::RedrawViews()
{
    if (m_pFrame)
        m_pFrame->UpdateViews(3);
}

// ---- print settings -------------------------------------------------------------------------

void CChartDocData::LoadPageSetup()
{
    CProfileStore profile;
    LoadPageSetup(profile);
}

void CChartDocData::LoadPageSetup(const CProfileStore& p)
{
    const char* s = "Settings";
    m_nMarginTop = p.GetInt(s, "top", 1000);
    m_nMarginBottom = p.GetInt(s, "bottom", 1000);
    m_nMarginRight = p.GetInt(s, "right", 1000);
    m_nMarginLeft = p.GetInt(s, "left", 1000);
    m_nOrientation = static_cast<short>(p.GetInt(s, "Orientation", 2));
    m_bHeaderDisp = p.GetInt(s, "Header_disp", 1);
    m_crHeader = static_cast<std::uint32_t>(p.GetInt(s, "Header_col", 0));
    m_nHeaderPos = p.GetInt(s, "Header_pos", 0);
    m_nHeaderSize = p.GetInt(s, "Header_size", 9);
    m_strHeader = p.GetString(s, "Header_str", kDefaultHeader);
    m_bFooterDisp = p.GetInt(s, "Footer_disp", 1);
    m_crFooter = static_cast<std::uint32_t>(p.GetInt(s, "Footer_col", 0));
    m_nFooterPos = p.GetInt(s, "Footer_pos", 1);
    m_nFooterSize = p.GetInt(s, "Footer_size", 9);
    m_strFooter = p.GetString(s, "Foot_str", "- &p/&P -");
}

void CChartDocData::SavePageSetup() const
{
    CProfileStore profile;
    SavePageSetup(profile);
}

void CChartDocData::SavePageSetup(CProfileStore& p) const
{
    const char* s = "Settings";
    p.BeginBatch();
    p.WriteInt(s, "top", m_nMarginTop);
    p.WriteInt(s, "bottom", m_nMarginBottom);
    p.WriteInt(s, "right", m_nMarginRight);
    p.WriteInt(s, "left", m_nMarginLeft);
    p.WriteInt(s, "Orientation", m_nOrientation);
    p.WriteInt(s, "Header_disp", m_bHeaderDisp);
    p.WriteInt(s, "Header_col", static_cast<int>(m_crHeader));
    p.WriteInt(s, "Header_pos", m_nHeaderPos);
    p.WriteInt(s, "Header_size", m_nHeaderSize);
    p.WriteString(s, "Header_str", m_strHeader);
    p.WriteInt(s, "Footer_disp", m_bFooterDisp);
    p.WriteInt(s, "Footer_col", static_cast<int>(m_crFooter));
    p.WriteInt(s, "Footer_pos", m_nFooterPos);
    p.WriteInt(s, "Footer_size", m_nFooterSize);
    p.WriteString(s, "Foot_str", m_strFooter);
    p.EndBatch();
}
