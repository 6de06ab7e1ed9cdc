// What the chart document reads and writes besides its series: compared stocks, trades, the
// group registration and the drawn lines and texts.
#include "chart/model/ChartDocData.h"

#include "app/model/ZembraxAppCore.h"
#include "db/DaoDrawData.h"
#include "db/DaoRegist2.h"
#include "db/hist/HistDB.h"
#include "platform/DbException.h"
#include "platform/UserServices.h"
#include "platform/jet/JetRetry.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr const char* kSarchHistData = "CChartDoc2::SarchHistData";
constexpr const char* kSarchRegistData = "CChartDoc2::SarchRegistData";
constexpr const char* kDrawLineRead = "CChartDoc2::DrawLineRead";
constexpr const char* kDrawTextRead = "CChartDoc2::DrawTextRead";
constexpr const char* kDrawLineWrite = "CChartDoc2::DrawLineWrite";
constexpr const char* kDrawTextWrite = "CChartDoc2::DrawTextWrite";

// Both closes of the anchor bar must pass this: one is the divisor of the ratio, and a marker
// value would scale the whole line by a meaningless factor.
bool IsAnchorClose(double close)
{
    return close > 0.0 && close != NO_VALUE_MARK && std::isfinite(close);
}

} // namespace

// Opens the main database into the caller's object, which keeps the connection for as long as it
// lives. A failed open is reported under `func`, the caller's name; without an application core
// the result is a silent false.
bool CChartDocData::OpenMainDb(CDaoDatabase& db, const char* func)
{
    const CZembraxAppCore* core = GetAppCore();
    if (!core)
        return false;
    try {
        zb::jet::RetryOnLocked([&] { db.Open(core->m_strMdbPath); });
        return true;
    } catch (const CDaoException& e) {
        Reporter().ReportDaoException(&e, ZB_HERE, func, "");
        return false;
    }
}

// ---- compared stocks ------------------------------------------------------------------------

bool CChartDocData::LoadCompareSeries()
{
    // Needs the main series loaded first, as the compared lines are aligned to its bars. A slot
    // that cannot be shown is switched off and the loop goes on, so one missing stock does not
    // cost the others their lines and the result is true in any case.
    CZembraxAppCore* core = GetAppCore();
    for (int slot = 0; slot < kCompareSlots; ++slot) {
        if (!m_bCmp[slot])
            continue;
        m_pCmpQuotes[slot] = std::make_unique<CHistQuotes2>();
        CHistQuotes2& series = *m_pCmpQuotes[slot];
        CJetStatement rows = core && core->m_pHistDB ? core->m_pHistDB->DBHistQuotesStatement(
                                                           m_strCmpCode[slot], -1, CDateTime(0.0), CDateTime(0.0))
                                                     : CJetStatement();
        series.m_strCode = m_strCmpCode[slot];
        // The rows are read with the chart's own period and m_bBunkatu setting, since
        // ComputeCompareLine pairs bars by position and not by date.
        if (series.ReadRows(&rows, m_param.m_bBunkatu, 0, m_param.GetPeriod()) < 1 ||
            m_quotes.m_dqQuote.empty()) {
            m_bCmp[slot] = 0;
            continue;
        }
        ComputeCompareLine(slot);
    }
    return true;
}

// The compared stock aligned to the shown one by position from the newest bar and scaled so
// that both closes meet at the anchor bar; no line where there is no anchor close to scale by.
void CChartDocData::ComputeCompareLine(int slot)
{
    CHistQuotes2& cmp = *m_pCmpQuotes[slot];
    const auto& mainBars = m_quotes.m_dqQuote;
    const auto& cmpBars = cmp.m_dqQuote;
    // Signed lengths, so that a negative m_nCmpBase can be tested and the index arithmetic below
    // does not wrap.
    const long a = static_cast<long>(mainBars.size());
    const long b = static_cast<long>(cmpBars.size());
    const long c = m_nCmpBase;
    auto& line = cmp.m_work[0];
    // The line gets the length of the main series before any early return, so it can be indexed
    // like the main bars even when it holds only markers.
    line.assign(static_cast<size_t>(a), NO_VALUE_MARK);
    if (c < 0 || a < c + 1 || b < c + 1)
        return;
    // m_nCmpBase counts back from the newest bar. With 300 main bars, 200 compared ones and a base
    // of 10, the anchors are bars 289 and 189; closes of 1000 and 500 there give a ratio of 2.
    const double mainClose = mainBars[static_cast<size_t>(a - c - 1)].close;
    const double cmpClose = cmpBars[static_cast<size_t>(b - c - 1)].close;
    if (!IsAnchorClose(mainClose) || !IsAnchorClose(cmpClose))
        return;
    const double ratio = mainClose / cmpClose;
    // Runs from the newest bar back to the start of the shorter series: with 300 and 200 bars,
    // entries 100 to 299 are filled and 0 to 99 keep the marker.
    for (long d = 0; d < a && d < b; ++d)
        line[static_cast<size_t>(a - d - 1)] = cmpBars[static_cast<size_t>(b - d - 1)].close * ratio;
}

// ---- trades ---------------------------------------------------------------------------------

bool CChartDocData::SarchHistData()
{
    // Fills three parallel arrays, one entry per trade of the current stock and trade group, in
    // date order. If there are no trades the result is false, and the arrays and m_nTradeCount
    // stay as they were.
    CDaoDatabase mainDb;
    if (!OpenMainDb(mainDb, kSarchHistData))
        return false;
    CDaoDatabase* db = &mainDb;
    const int group = std::clamp(m_nTradeGroup, 0, 9);
    try {
        CDaoRecordset rs(db);
        zb::jet::RetryOnLocked([&] {
            rs.Open(CDaoRecordset::dbOpenSnapshot,
                    "SELECT [date], price, kind FROM history WHERE code = ? AND [group] = ? ORDER BY [date]", 0,
                    {GetListCode(m_nListIndex), group});
        });
        if (rs.IsEOF())
            return false;
        const long count = rs.GetRecordCount();
        m_pTradePrice.assign(static_cast<size_t>(count), 0.0);
        m_pTradeDate.assign(static_cast<size_t>(count), CDateTime());
        m_pTradeKind.assign(static_cast<size_t>(count), 0);
        // The arrays were sized by the record count, so the loop stops at that count even if more
        // rows follow; m_nTradeCount then takes the number of rows really read.
        long i = 0;
        for (rs.MoveFirst(); !rs.IsEOF() && i < count; rs.MoveNext(), ++i) {
            m_pTradeDate[i] = CDateTime(rs.GetFieldValue(0).AsDouble());
            m_pTradePrice[i] = rs.GetFieldValue(1).AsDouble();
            // Only the exact text for a purchase gives 0; any other text counts as 1.
            m_pTradeKind[i] = rs.GetFieldValue(2).AsString() == "買" ? 0 : 1;
        }
        m_nTradeCount = static_cast<int>(i);
        return true;
    } catch (const CDaoException& e) {
        Reporter().ReportDaoException(&e, ZB_HERE, kSarchHistData, "");
        return false;
    }
}

// ---- group registration ---------------------------------------------------------------------

bool CChartDocData::SarchRegistData()
{
    if (m_nRegistGroup < 0 || m_nRegistGroup >= kGroupCount)
        return false;
    // Read into a local record and committed only after success, so a failed read leaves the
    // present registration whole.
    SRegist regist;
    if (!ReadRegist(GetListCode(m_nListIndex), regist))
        return false;
    CommitRegist(regist);
    return true;
}

// Reads the row of `code` in the current group without touching the document's registration, which
// CommitRegist sets. The caller must have checked m_nRegistGroup, as it is narrowed to 16 bits
// here. False means no row or a reported database failure.
bool CChartDocData::ReadRegist(const std::string& code, SRegist& regist)
{
    CDaoDatabase mainDb;
    if (!OpenMainDb(mainDb, kSarchRegistData))
        return false;
    CDaoDatabase* db = &mainDb;
    try {
        CDaoRegist2 rs(db);
        rs.m_strFilter = "code = codeParam AND notice = noticeParam";
        rs.m_codeParam = code;
        rs.m_noticeParam = static_cast<int16_t>(m_nRegistGroup);
        zb::jet::RetryOnLocked([&] { rs.Open(); });
        if (rs.IsEOF())
            return false;
        regist.val[0] = rs.m_val0;
        regist.val[1] = rs.m_val1;
        regist.val[2] = rs.m_val2;
        regist.date[0] = rs.m_date0;
        regist.date[1] = rs.m_date1;
        regist.date[2] = rs.m_date2;
        // A row whose auto field is null counts as auto scale, so its scale values are not used.
        regist.bAuto = rs.IsFieldNull("auto") || rs.m_auto ? 1 : 0;
        // The row holds a separate scale for each period, so after a change of period the
        // registration has to be read again.
        switch (m_param.GetPeriod()) {
        case CChartParam::PERIOD_WEEK: regist.max = rs.m_maxW, regist.min = rs.m_minW, regist.step = rs.m_scaleW; break;
        case CChartParam::PERIOD_MONTH: regist.max = rs.m_maxM, regist.min = rs.m_minM, regist.step = rs.m_scaleM; break;
        default: regist.max = rs.m_max, regist.min = rs.m_min, regist.step = rs.m_scale; break;
        }
    } catch (const CDaoException& e) {
        Reporter().ReportDaoException(&e, ZB_HERE, kSarchRegistData, "");
        return false;
    }
    // CalcPriceScale takes these values over unchecked, so they are tested here. Maximum 1000,
    // minimum 500 and step 100 pass; a step of 1, or a maximum not above the minimum, does not.
    // With auto scale set the values do not matter and no message appears.
    const bool usable = std::isfinite(regist.max) && std::isfinite(regist.min) && std::isfinite(regist.step) &&
                        regist.min >= 0.0 && regist.max >= 10.0 && regist.max > regist.min && regist.step >= 2.0;
    if (!regist.bAuto && !usable) {
        UserServices().MessageBox("株価軸の設定が正しくありません。\nオートスケールで実行します。");
        regist.bAuto = 1;
    }
    return true;
}

// Plain copies with no step that can stop halfway, so the scale, the values and the dates come
// from the same row. CalcPriceScale reads the scale members when m_bRegistAuto is 0.
void CChartDocData::CommitRegist(const SRegist& regist)
{
    for (int i = 0; i < 3; ++i) {
        m_dRegistVal[i] = regist.val[i];
        m_registDate[i] = regist.date[i];
    }
    m_bRegistAuto = regist.bAuto;
    m_dRegistMax = regist.max;
    m_dRegistMin = regist.min;
    m_dRegistStep = regist.step;
}

// ---- drawn lines and texts ------------------------------------------------------------------

// Reads the stored memo of one kind over `db` and hands it to `parse`; no stored row is an empty
// list.
bool CChartDocData::ReadDrawList(CDaoDatabase& db, int type, const std::function<bool(std::string_view)>& parse)
{
    const char* func = type == DRAW_LINES ? kDrawLineRead : kDrawTextRead;
    std::string memo;
    bool found = false;
    try {
        CDaoDrawData rs(&db);
        rs.m_strFilter = "symbol = SymbolParam and daymode = DayModeParam and type = TypeParam";
        rs.m_SymbolParam = GetListCode(m_nListIndex);
        rs.m_DayModeParam = m_param.GetPeriod();
        // Stored types count from 1 and the DRAW_ constants index m_bDrawUnread; WriteDrawMemo
        // adds the same 1, and the two must agree for a saved row to be found.
        rs.m_TypeParam = type + 1;
        zb::jet::RetryOnLocked([&] { rs.Open(); });
        found = !rs.IsEOF();
        // Copied out because the recordset ends with the try block, while the parsing comes after
        // it.
        if (found)
            memo = rs.m_data;
    } catch (const CDaoException& e) {
        Reporter().ReportDaoException(&e, ZB_HERE, func, "");
        return false;
    }
    // Returning here leaves m_bDrawUnread as it was; if ReadDrawData set it, the next save asks
    // before overwriting the row that could not be parsed.
    if (found && !parse(memo)) {
        Reporter().Report(ZB_HERE, func, "図形データを読み込めません。: " + GetListCode(m_nListIndex), false);
        return false;
    }
    // Also cleared when there was no row, as a save then has nothing to overwrite.
    m_bDrawUnread[type] = false;
    return true;
}

bool CChartDocData::ReadDrawLines(CDaoDatabase& db)
{
    return ReadDrawList(db, DRAW_LINES, [this](std::string_view memo) { return CDrawLineData::ReadMemo(memo, m_lines); });
}

bool CChartDocData::ReadDrawTexts(CDaoDatabase& db)
{
    return ReadDrawList(db, DRAW_TEXTS, [this](std::string_view memo) { return CDrawTextData::ReadMemo(memo, m_texts); });
}

// Reads one kind over a connection of its own. Unlike ReadDrawData it does not set the unread flag
// first, so a failure leaves the flag's earlier state.
bool CChartDocData::DrawLineRead()
{
    CDaoDatabase mainDb;
    return OpenMainDb(mainDb, kDrawLineRead) && ReadDrawLines(mainDb);
}

bool CChartDocData::DrawTextRead()
{
    CDaoDatabase mainDb;
    return OpenMainDb(mainDb, kDrawTextRead) && ReadDrawTexts(mainDb);
}

// Both kinds over one connection: opening one reads the whole schema, a cost every chart's open
// would pay twice. It is closed again at once, as every use of the main database here.
bool CChartDocData::ReadDrawData()
{
    // Set before anything can fail, and cleared per kind by ReadDrawList. If the open or the lines
    // fail, the texts are not tried and stay marked as unread.
    m_bDrawUnread[DRAW_LINES] = m_bDrawUnread[DRAW_TEXTS] = true;
    CDaoDatabase mainDb;
    return OpenMainDb(mainDb, kDrawLineRead) && ReadDrawLines(mainDb) && ReadDrawTexts(mainDb);
}

// Stores the memo as the single row for this stock, period and kind. False covers a refusal by the
// user as well as a database failure, and in both cases the unread flag stays.
bool CChartDocData::WriteDrawMemo(int type, const std::string& memo, const char* func)
{
    // Drawings that could not be read are still in the database, and the memory copy may lack
    // them; anything but Yes keeps the stored row.
    if (m_bDrawUnread[type] &&
        UserServices().MessageBox("保存されている図形データを読み込めませんでした。\n上書きすると元のデータは失われます。\n"
                                  "上書きしますか？",
                                  "図形データの保存", MB_YESNO | MB_ICONWARNING) != IDYES)
        return false;
    CDaoDatabase mainDb;
    if (!OpenMainDb(mainDb, func))
        return false;
    CDaoDatabase* db = &mainDb;
    try {
        CDaoDrawData rs(db);
        rs.m_strFilter = "symbol = SymbolParam and daymode = DayModeParam and type = TypeParam";
        rs.m_SymbolParam = GetListCode(m_nListIndex);
        rs.m_DayModeParam = m_param.GetPeriod();
        rs.m_TypeParam = type + 1;
        rs.Open();
        // A new row takes its key from the filter's parameters, so the same filter finds it next
        // time; an existing row already has that key and only its data changes.
        if (rs.IsEOF()) {
            rs.AddNew();
            rs.m_symbol = rs.m_SymbolParam;
            rs.m_daymode = rs.m_DayModeParam;
            rs.m_type = rs.m_TypeParam;
        } else {
            rs.Edit();
        }
        rs.m_data = memo;
        rs.Update();
        rs.Close();
    } catch (const CDaoException& e) {
        Reporter().ReportDaoException(&e, ZB_HERE, func, "");
        return false;
    }
    // The row now holds what is in memory, so later saves need no question.
    m_bDrawUnread[type] = false;
    return true;
}

bool CChartDocData::DrawLineWrite()
{
    // Drawings placed ahead of the whole series stand at their own bars once it is in.
    FinishHistoryRead();
    return WriteDrawMemo(DRAW_LINES, CDrawLineData::MakeMemo(m_lines), kDrawLineWrite);
}

bool CChartDocData::DrawTextWrite()
{
    // Drawings placed ahead of the whole series stand at their own bars once it is in.
    FinishHistoryRead();
    return WriteDrawMemo(DRAW_TEXTS, CDrawTextData::MakeMemo(m_texts), kDrawTextWrite);
}

// The lines go first and a failure there skips the texts; if only the texts fail, the lines are
// already stored.
bool CChartDocData::WriteDrawData()
{
    return DrawLineWrite() && DrawTextWrite();
}

// Tells the caller whether it may go on: IDNO when nothing was changed or the user gave the
// changes up, IDYES when they were saved, IDCANCEL when it should stop. A failed save also gives
// IDCANCEL, so the drawings are not lost.
int CChartDocData::QuerySaveDrawData()
{
    if (!m_bDrawModified)
        return IDNO;
    const int answer = UserServices().MessageBox("図形データが変更されていますが、保存されていません。\n保存しますか？\n",
                                                 "図形データの保存", MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDYES)
        return OnSaveDrawData() ? IDYES : IDCANCEL;
    // Clearing the flag means the same changes are not asked about again.
    if (answer == IDNO)
        m_bDrawModified = false;
    return answer == IDNO ? IDNO : IDCANCEL;
}

bool CChartDocData::OnSaveDrawData()
{
    const bool saved = WriteDrawData();
    UserServices().MessageBox(saved ? "保存しました。\n" : "保存に失敗しました。\n");
    // The flag goes only when both kinds were written; after a failure QuerySaveDrawData will ask
    // again.
    if (saved)
        m_bDrawModified = false;
    return saved;
}
