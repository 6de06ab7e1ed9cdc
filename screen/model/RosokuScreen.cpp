/*
 * Evaluates up to four script expressions for each target stock and turns them, with the stock's
 * two newest bars, into one row of the result table. Pass sets the bar kind, base date and engine,
 * then CScreenPass calls ComputeStock per stock, which sends each ticked row through DoScript. A
 * result below zero stops the walk, zero means no value, and one accepts the run, though a
 * function error may still withhold the value. Programs are cached per row during a walk, so
 * ResetPrograms has to run before the expressions or the function file change.
 */
#include "screen/model/RosokuScreen.h"

#include "app/model/ZembraxAppCore.h"
#include "platform/UserServices.h"
#include "screen/model/RosokuScript.h"
#include "screen/model/RosokuWatch.h"
#include "screen/model/ScreenColumns.h"
#include "script/host/VornScript.h"
#include "series/HistQuotes2.h"

namespace {

// VBScript's overflow and division by zero: the stock simply has no value for the row.
constexpr long kErrOverflow = 6;
constexpr long kErrDivByZero = 11;

// Positions in the values that ComputeStock fills, in the order of ColumnTable from diff to
// e_memo, without the four stock columns ahead of them. The cal values take 7 to 10, which puts
// kMemo at 11; a change here has to go with one in the table.
enum { kDiff, kRatio, kClose, kOpen, kHigh, kLow, kVolume, kCal1, kMemo = kCal1 + 4 };

const std::vector<SScreenColumn>& ColumnTable()
{
    // kFirstCal is the position of cal1 in this list counted from 0, which is 11, so a column put
    // in ahead of it shifts that constant too.
    static const std::vector<SScreenColumn> table = {
        {"ｺｰﾄﾞ", "symbol", SScreenColumn::kCode, 0, 1, "", false, 0, ""},
        {"銘柄", "name", SScreenColumn::kName, 1, 0, "", false, 3, "あいうえおかきくけ"},
        {"業種", "field", SScreenColumn::kField, 3, 0, "", false, 4, "あいうえお"},
        {"市場", "market", SScreenColumn::kMarket, 2, 0, "", false, 2, "あいうえ"},
        {"前日比", "diff", SScreenColumn::kDouble, 8, 1, "%+.8g", true, 10, ""},
        {"騰落率", "ratio", SScreenColumn::kDouble, 9, 1, "%+.2f", true, 11, ""},
        {"終値", "v_close", SScreenColumn::kDouble, 10, 1, "%.8g", false, 5, ""},
        {"始値", "v_open", SScreenColumn::kDouble, 11, 1, "%.8g", false, 6, ""},
        {"高値", "hi", SScreenColumn::kDouble, 12, 1, "%.8g", false, 7, ""},
        {"安値", "low", SScreenColumn::kDouble, 13, 1, "%.8g", false, 8, ""},
        {"出来高", "vol", SScreenColumn::kLong, 14, 1, "", false, 9, ""},
        {"式1", "cal1", SScreenColumn::kDouble, 4, 1, "%+.2f", true, -1, ""},
        {"式2", "cal2", SScreenColumn::kDouble, 5, 1, "%+.2f", true, -1, ""},
        {"式3", "cal3", SScreenColumn::kDouble, 6, 1, "%+.2f", true, -1, ""},
        {"式4", "cal4", SScreenColumn::kDouble, 7, 1, "%+.2f", true, -1, ""},
        {"memo", "e_memo", SScreenColumn::kMemo, 15, 1, "", false, -1, ""},
    };
    return table;
}

void Tell(const std::string& strText, const std::string& strCaption)
{
    UserServices().MessageBox(strText, strCaption, MB_OK | MB_ICONWARNING);
}

} // namespace

// Gathers the state of host and object in one value, so a later run cannot change an outcome
// already taken. dCal is filled even after an error, so the error fields have to be looked at
// before it is used.
SRosokuOutcome SRosokuOutcome::Of(const CVornScript& host, const IRosokuObject& obj, int n)
{
    SRosokuOutcome out;
    out.bScriptError = host.m_bScriptError;
    if (out.bScriptError) {
        out.nErrLine = host.m_nErrLine;
        out.strErrDesc = host.m_strErrDesc;
        out.strErrLine = host.GetScriptLine(host.m_nErrLine);
    }
    out.bFuncError = obj.HasFuncError();
    out.strFuncError = obj.FuncErrorText();
    out.dCal = obj.Cal(n);
    out.nErrNumber = obj.ErrNumber();
    out.strErrDescription = obj.ErrDescription();
    return out;
}

std::vector<SInfoFields> CRosokuScreen::Columns() { return MakeScreenColumns(ColumnTable()); }

CScreenPass::SLayout CRosokuScreen::Layout()
{
    CScreenPass::SLayout layout = MakeScreenLayout(kTable, ColumnTable(), false);
    layout.bSearchingText = true;
    return layout;
}

std::string CRosokuScreen::CalFormat(int nDecimals) { return "%+." + std::to_string(nDecimals) + "f"; }

bool CRosokuScreen::BuildCondition(const SRosokuSetting& s, CScreenCondition& cond)
{
    // A ticked row filters even with an empty expression: its column then stays Null.
    for (int i = 0; i < SRosokuSetting::kCalcs; ++i) {
        const SRosokuCalc& c = s.calc[static_cast<size_t>(i)];
        if (c.bCalc && !cond.AddRange(kRangeDecimal, "cal" + std::to_string(i + 1), c.bounds.strLower,
                                      c.bounds.strUpper, c.strCalName))
            return false;
    }
    return true;
}

CRosokuScreen::CRosokuScreen(CVornScript& host, IRosokuObject& obj) : m_host(host), m_obj(obj) {}

template <class TScript>
SRosokuOutcome CRosokuScreen::RunText(TScript& script, int n)
{
    // A watch that has already stopped returns without running the script, and an old error flag
    // would then pass for this run's. The rest of the outcome may still be an earlier run's in
    // that case, so callers ask StoppedByWatch before they read it.
    m_host.m_bScriptError = false;
    // The lambda can hold references because the watch's Run comes back only after the work has
    // ended, or without having started it.
    if (m_pWatch)
        m_pWatch->Run(m_host, [&] { m_host.RunScript0(script); });
    else
        m_host.RunScript0(script);
    return SRosokuOutcome::Of(m_host, m_obj, n);
}

bool CRosokuScreen::StoppedByWatch(const std::string& strExpr, int n)
{
    // Stopped() also asks the window for a pending 中断, so a press counts even when the script
    // ended by itself.
    if (!m_pWatch || m_pWatch->Stopped() == CRosokuWatch::EStop::kNone)
        return false;
    // A budget overrun happened unattended; the user who pressed 中断 is told once the pass ends.
    if (m_pWatch->Stopped() == CRosokuWatch::EStop::kBudget)
        Tell(CRosokuScript::BudgetText(n, strExpr, m_stock.strCode, m_pWatch->BudgetMs()), "スクリプトエラー");
    return true;
}

int CRosokuScreen::DoScript(const std::string& strExpr, int n)
{
    m_obj.ClearFuncError();
    return m_debugStep ? RunDebug(strExpr, n) : RunNormal(strExpr, n);
}

int CRosokuScreen::RunNormal(const std::string& strExpr, int n)
{
    // The program is found by n alone. strExpr enters it only at the row's first run, so row n
    // must keep its expression until ResetPrograms.
    std::optional<CVornScript::CProgram>& program = m_programs[static_cast<size_t>(n - 1)];
    if (!program)
        program.emplace(MakeProgram(n, strExpr));
    m_outcome = RunText(*program, n);
    // Asked before the script error, so that a stopped run never shows the error box as well.
    if (StoppedByWatch(strExpr, n))
        return -1;
    if (m_outcome.bScriptError) {
        Tell(CRosokuScript::ErrorText(n, m_outcome.strErrDesc, "", m_pFuncText != nullptr, m_outcome.nErrLine,
                                      m_outcome.strErrLine),
             "スクリプトエラー");
        return -1;
    }
    // A failing function of the search object only costs this row its value.
    if (m_outcome.nErrNumber == 0 || m_outcome.bFuncError)
        return 1;
    // With 1/0 in row 2 the trap records 11 and the result is 0: cal2 stays unset, the note gets
    // "2:" with the description, and the walk goes on.
    if (m_outcome.nErrNumber == kErrOverflow || m_outcome.nErrNumber == kErrDivByZero)
        return 0;
    return Retry(strExpr, n);
}

CVornScript::CProgram CRosokuScreen::MakeProgram(int n, const std::string& strExpr)
{
    using EText = CRosokuScript::EText;
    if (!m_pFuncText)
        return CVornScript::CProgram(CRosokuScript::Assemble(EText::Normal, n, strExpr, nullptr));
    // The first row to run makes the head and the others share it. The function text is not
    // compared, so the head must be dropped before another file is used.
    if (!m_pHead)
        m_pHead = std::make_shared<CVornScript::CProgram>(CRosokuScript::Head(EText::Normal, m_pFuncText));
    return CVornScript::CProgram(m_pHead, CRosokuScript::Tail(EText::Normal, n, strExpr));
}

void CRosokuScreen::ResetPrograms()
{
    for (std::optional<CVornScript::CProgram>& program : m_programs)
        program.reset();
    m_pHead.reset();
}

// Any other trapped error is shown by running the row once more without the trap, so that the
// engine reports it with its line.
int CRosokuScreen::Retry(const std::string& strExpr, int n)
{
    const long nTrapped = m_outcome.nErrNumber;
    const std::string strRetry = CRosokuScript::Assemble(CRosokuScript::EText::Retry, n, strExpr, m_pFuncText);
    // Kept apart from m_outcome, which still describes the trapped run.
    const SRosokuOutcome again = RunText(strRetry, n);
    if (StoppedByWatch(strExpr, n))
        return -1;
    // This point is reached only when the trapped run had no function error, so one seen now comes
    // from the second run and is added to the message.
    if (again.bScriptError) {
        Tell(CRosokuScript::ErrorText(n, again.strErrDesc, again.bFuncError ? again.strFuncError : "", m_pFuncText != nullptr,
                                      again.nErrLine, again.strErrLine),
             "");
        return -1;
    }
    // The second run raised nothing, so there is no line to show. The trapped number is reported
    // instead, and the walk stops all the same.
    GetAppCore()->m_errReporter.Report(ZB_HERE, "CDlgSerchRosoku::DoScript",
                                       "unkown errcode(" + std::to_string(nTrapped) + ")", true);
    return -1;
}

int CRosokuScreen::RunDebug(const std::string& strExpr, int n)
{
    const std::string strText = CRosokuScript::Assemble(CRosokuScript::EText::Debug, n, strExpr, m_pFuncText);
    // Emptied first, so a step that returns early leaves no results of an earlier run behind.
    m_outcome = SRosokuOutcome();
    const int r = m_debugStep(strText, n, m_stock, m_outcome);
    if (r <= 0)
        return r;
    if (m_outcome.bScriptError) {
        Tell(CRosokuScript::ErrorText(n, m_outcome.strErrDesc, "", m_pFuncText != nullptr, m_outcome.nErrLine,
                                      m_outcome.strErrLine),
             "スクリプトエラー");
        return -1;
    }
    // Unlike in a normal run, where it costs only the value, a function error is shown here and
    // ends the walk.
    if (m_outcome.bFuncError) {
        Tell(CRosokuScript::ErrorText(n, m_outcome.strFuncError, "", m_pFuncText != nullptr, m_outcome.nErrLine,
                                      m_outcome.strErrLine),
             "ZB関数エラー");
        return -1;
    }
    return 1;
}

bool CRosokuScreen::ComputeStock(const SPassStock& stock, const SRosokuSetting& s, std::vector<CJetValue>& values)
{
    m_stock.strCode = stock.strCode;
    if (!m_obj.InitDBOpen(m_series, stock.strCode, m_stock.nBarKind, m_stock.base, kBars) ||
        m_series.m_dqQuote.size() == 0)
        return true;  // no bars: the row keeps only the stock's names
    const CQuoteBars& bars = m_series.m_dqQuote;
    // The newest bar is the last one in the series.
    const CQuoteRec& newest = bars[bars.size() - 1];
    // Closes of 200 and then 210 give a diff of 10 and a ratio of 5.0. With a single bar both stay
    // unset, and with an older close of 0 only the ratio does.
    if (bars.size() >= 2) {
        const double older = bars[bars.size() - 2].close;
        const double diff = newest.close - older;
        values[kDiff] = CJetValue(diff);
        if (older != 0)
            values[kRatio] = CJetValue(diff / older * 100.0);
    }
    values[kClose] = CJetValue(newest.close);
    values[kOpen] = CJetValue(newest.open);
    values[kHigh] = CJetValue(newest.high);
    values[kLow] = CJetValue(newest.low);
    values[kVolume] = CJetValue(static_cast<int64_t>(newest.volume));

    std::string strNote;
    for (int n = 1; n <= SRosokuSetting::kCalcs; ++n) {
        const SRosokuCalc& c = s.calc[static_cast<size_t>(n - 1)];
        if (!c.bCalc || c.strCalExpr.empty())
            continue;
        const int r = DoScript(c.strCalExpr, n);
        if (r < 0)
            return false;  // the note of the stock stays unwritten
        const std::string strPrefix = std::to_string(n) + ":";
        // A result of 1 can still carry a function error, so both are checked. For n = 3 the value
        // goes to position 7 + 3 - 1 = 9. The row number is put in the note in either case.
        if (r > 0 && !m_outcome.bFuncError) {
            strNote += strPrefix + m_outcome.strFuncError + " ";
            values[static_cast<size_t>(kCal1 + n - 1)] = CJetValue(m_outcome.dCal);
        } else {
            const std::string& strWhy =
                m_outcome.strErrDescription.empty() ? m_outcome.strFuncError : m_outcome.strErrDescription;
            strNote += strPrefix + strWhy + " ";
        }
        if (m_debugStep)
            return false;  // a debug run evaluates exactly one expression
    }
    values[kMemo] = CJetValue(CRosokuScript::CutNote(strNote));
    return true;
}

bool CRosokuScreen::Pass(CDaoDatabase& db, const SRosokuSetting& s, const std::string* pFuncText,
                         const CScreenPass::Progress& progress, std::string& strError)
{
    // Only the pointer is kept, so the caller's text must live through the walk.
    m_pFuncText = pFuncText;
    // A row's text is the same for every stock: assembled at its first run, then run by handle.
    ResetPrograms();
    m_stock.nBarKind = s.nBarKind;
    m_stock.base = s.nDateMode == 1 ? s.date : GetAppCore()->GetLastAccessDay();
    // One engine serves every expression of every stock; a debug run makes its own.
    if (!m_debugStep && !m_host.CreateScriptEngine(CVornScript::OBJ_SEARCH)) {
        strError = "スクリプトエンジンを作成できませんでした。";
        return false;
    }
    CScreenPass pass(db, Layout());
    m_nDone = 0;
    // m_nDone counts only stocks computed to their end: a stop during the fourth of ten is told as
    // three of ten.
    const bool ok = pass.Run(
        s.bBoard ? EScreenUniverse::Board : EScreenUniverse::All,
        [&](const SPassStock& stock, std::vector<CJetValue>& values) {
            if (!ComputeStock(stock, s, values))
                pass.StopAfterThisStock();
            else
                ++m_nDone;
        },
        progress);
    // The user who pressed 中断 sees that the search stopped and how far it came.
    if (ok && m_pWatch && m_pWatch->Stopped() == CRosokuWatch::EStop::kUser)
        UserServices().MessageBox(CRosokuScript::StoppedText(pass.Total(), m_nDone), "", MB_OK | MB_ICONINFORMATION);
    if (!m_debugStep) {
        // The counts are taken while the host still holds this walk's engine. A debug walk made no
        // engine here, so it releases none and keeps the earlier counts.
        m_nCompiles = m_host.GetCompileCount();
        m_nBinds = m_host.GetBindCount();
        m_host.ReleaseScript();
    }
    ResetPrograms();
    // Also needed after a debug or failed walk, since ComputeStock opens the stock's bars on this
    // object in both modes.
    m_obj.EndSearch();
    if (!ok)
        strError = pass.FailureText();
    return ok;
}
