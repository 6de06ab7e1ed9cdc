// Storing the collected day: table code, the keyword table and the history files.
//
// Table code and table ComposeWord are each replaced in one write transaction, so that
// readers (the board, a chart, another window) never see a half-made table and a cancel or an
// error keeps the previous one. The history files take the day in one transaction per file:
// after a crash every file holds the whole day or none of it.
//
// In a run the order of the commits makes the day's signal come last: a mark in the main
// database first (CCollectMark), then the history files 01 to 18, then table code with
// ComposeWord, then file 00 with the index bars, whose newest date is the program's newest day;
// the mark goes when all of it is in. A run that stops anywhere before leaves the previous
// day as the newest and its mark for the next start.
#include "app/model/AppTextHelpers.h"
#include "app/model/DecimalText.h"
#include "app/model/ZembraxAppCore.h"
#include "collect/model/CollectMark.h"
#include "collect/model/CollectRun.h"
#include "core/ErrorReporter.h"
#include "core/ParamHttp.h"
#include "db/hist/HistDB.h"
#include "db/hist/HistGuard.h"
#include "platform/DbException.h"
#include "platform/Text.h"
#include "platform/UserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/DaoTableDef.h"
#include "platform/jet/JetTransaction.h"
#include "web/ExtraDataBuf.h"
#include "web/ExtraWebData2.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace {

const char* const kAddList = "CDlgInport0::AddList";
const char* const kAddKeyword = "CDlgInport0::AddKeyword";
const char* const kAddData = "CDlgInport0::AddData";

// A number cell, or null for the mark of no value.
CJetValue NumberOrNull(const std::string& text)
{
    return text == "-" ? CJetValue::Null(JetType::Double) : CJetValue(zb::AtofClassic(text));
}

// The splits of the data date: code -> ratio2 / ratio1. Rows with a ratio that is not a
// positive number are reported and left out.
std::map<std::string, double> SplitFactors(CDaoDatabase& db, const CDateTime& day, CErrorReporter& reporter)
{
    std::map<std::string, double> factors;
    CJetStatement st = db.Prepare("SELECT code, ratio1, ratio2 FROM bunkatu WHERE \"date\" = ?");
    st.Bind(1, CJetValue::Date(day.DatePart().GetDate()));
    while (st.Step()) {
        const std::string code = st.GetText(0);
        const double r1 = st.GetDouble(1), r2 = st.GetDouble(2);
        if (!(r1 > 0) || !(r2 > 0)) {
            reporter.Report(ZB_HERE, kAddList, zb::Sprintf("bad split ratio %s %g:%g", code.c_str(), r1, r2), false);
            continue;
        }
        factors.emplace(code, r2 / r1);
    }
    return factors;
}

// A price or volume cell as the guard reads it: the lists' marks of no value are 0.
std::string BarCell(const std::string& text)
{
    return text.empty() || text == "-" || text == "---" ? std::string("0") : text;
}

bool HasControl(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}

// The main database of a storing step: the run's shared connection, or one of its own.
class CStepDb {
public:
    CStepDb(CDaoDatabase* shared, const std::string& path, bool readOnly = false) : m_pDb(shared)
    {
        if (m_pDb) return;
        m_own.Open(path, false, readOnly);
        m_pDb = &m_own;
    }
    CDaoDatabase& operator*() { return *m_pDb; }
    CDaoDatabase* operator->() { return m_pDb; }

private:
    CDaoDatabase m_own;
    CDaoDatabase* m_pDb;
};

}  // namespace

bool CCollectRun::AcceptDrops()
{
    std::set<std::string> collected;
    CExtraDataBuf& buf = *m_pResultBuf;
    for (int i = 0; i < buf.GetNowSize(); ++i)
        if (buf.GetData(CExtraWebData2::kValidJ, static_cast<uint32_t>(i)) == "1")
            collected.insert(buf.GetData(0, static_cast<uint32_t>(i)));
    collected.insert(m_refused.begin(), m_refused.end());   // they keep their stored rows
    int stored = 0, dropped = 0;
    try {
        CDaoDatabase db;
        db.Open(m_core.m_strMdbPath, false, true);
        CJetStatement st = db.Prepare("SELECT DISTINCT code FROM code");
        while (st.Step()) {
            ++stored;
            dropped += collected.count(st.GetText(0)) == 0;
        }
    } catch (const CDaoException& e) {
        m_core.m_errReporter.ReportDaoException(&e, ZB_HERE, kAddList, "code", false);
        return false;
    }
    // Only a stored market (more stocks than the floor of a run) has stocks to lose.
    if (stored <= kMinRows || dropped * 50 <= stored) return true;
    const std::string counts = zb::Sprintf("保存されている%d銘柄のうち%d銘柄（%.1f%%）が今回の銘柄一覧にありません。",
                                           stored, dropped, dropped * 100.0 / stored);
    if (m_bReserved) {
        m_core.m_errReporter.Report(ZB_HERE, kAddList, counts + "予約収集のため更新しませんでした。", false);
        StatusError(counts + "更新しませんでした。", EFailure::ListCut);
        return false;
    }
    if (UserServices().MessageBox(counts + "\n一覧が途中で切れている可能性があります。\nこのまま銘柄リストを更新しますか?",
                                  "確認", MB_YESNO | MB_ICONQUESTION)
        == IDYES)
        return true;
    StatusError("中止しました。", EFailure::Stopped);
    return false;
}

bool CCollectRun::StoreSteps()
{
    CErrorReporter& reporter = m_core.m_errReporter;
    bool ok = false;
    try {
        CDaoDatabase db;
        db.Open(m_core.m_strMdbPath);
        CCollectMark::Begin(db, m_dateData);
        CJetTransaction tr(db);
        m_pStoreDb = &db;
        m_pStoreTr = &tr;
        m_bDayTouched = false;
        ok = AddList() && AddKeyword() && AddData();
        m_pStoreDb = nullptr;
        m_pStoreTr = nullptr;
        // A run that stopped before any of the day was committed leaves nothing to complete.
        if (ok || !m_bDayTouched) {
            if (tr.IsActive()) tr.Rollback();
            CCollectMark::End(db, m_dateData);
        }
    } catch (const CDaoException& e) {
        m_pStoreDb = nullptr;
        m_pStoreTr = nullptr;
        reporter.ReportDaoException(&e, ZB_HERE, kAddData, "データ更新に失敗終了しました。");
        m_owner.SetCaption("データ更新に失敗終了しました。");
        return false;
    }
    return ok;
}

bool CCollectRun::CommitMain()
{
    if (!m_pStoreTr || !m_pStoreTr->IsActive()) return true;
    try {
        m_bDayTouched = true;
        m_pStoreTr->Commit();
        return true;
    } catch (const CDaoException& e) {
        m_core.m_errReporter.ReportDaoException(&e, ZB_HERE, kAddData, "code");
    }
    return false;
}

void CCollectRun::RefuseBadRows()
{
    if (!m_pResultBuf) return;
    CExtraDataBuf& buf = *m_pResultBuf;
    CErrorReporter& reporter = m_core.m_errReporter;
    const CDateTime day = m_dateData.DatePart();
    m_refused.clear();
    for (int i = 0; i < buf.GetNowSize(); ++i) {
        const auto cell = [&](uint32_t col) { return buf.GetData(col, static_cast<uint32_t>(i)); };
        if (cell(CExtraWebData2::kValidJ) != "1") continue;
        const std::string code = cell(0);
        bool refused = false;
        if (HasControl(cell(3))) {
            CHistGuard::ReportRefused(reporter, code, day, "銘柄名", cell(3));
            refused = true;
        } else {
            CHistBar bar;
            refused = !CHistGuard::ReadBar(reporter, code, day, BarCell(cell(6)), BarCell(cell(7)), BarCell(cell(8)),
                                           BarCell(cell(5)), BarCell(cell(9)), bar);
        }
        if (!refused) continue;
        buf.SetData(CExtraWebData2::kValidJ, static_cast<uint32_t>(i), "0");
        m_refused.insert(code);
    }
}

bool CCollectRun::Cancelled()
{
    UserServices().PumpEvents();
    if (!m_bCancel) return false;
    m_owner.SetCaption("キャンセルしました。");
    m_bCancel = false;
    return true;
}

bool CCollectRun::AddList()
{
    m_owner.SetCaption("銘柄リストの更新準備をしています");
    CErrorReporter& reporter = m_core.m_errReporter;
    // A text longer than its column is reported and cut on a character boundary.
    const auto fit = [&](const std::string& text, int size, const char* format) {
        if (zb::Cp932Length(text) <= static_cast<size_t>(size)) return text;
        reporter.Report(ZB_HERE, kAddList, zb::Sprintf(format, size, text.c_str()), false);
        return zb::CutCp932(text, static_cast<size_t>(size));
    };
    bool ok = false;
    try {
        CStepDb step(m_pStoreDb, m_core.m_strMdbPath);
        CDaoDatabase& db = *step;
        CJetTransaction tr(db);
        // The stocks of refused rows keep their stored rows; a valid row of the same code
        // after them is a repeat.
        std::set<std::string> written = m_refused;
        db.Execute("CREATE TEMP TABLE IF NOT EXISTS refused (code TEXT PRIMARY KEY COLLATE NOCASE)");
        db.Execute("DELETE FROM temp.refused");
        CJetStatement keep = db.Prepare("INSERT OR IGNORE INTO temp.refused (code) VALUES (?)");
        for (const std::string& code : m_refused) {
            keep.Bind(1, code);
            keep.Execute();
        }
        db.Execute("DELETE FROM code WHERE code NOT IN (SELECT code FROM temp.refused)");
        std::map<std::string, double> splits;
        if (m_core.m_settings.m_nBunkatu2 != 0) splits = SplitFactors(db, m_dateData, reporter);
        CJetStatement ins = db.Prepare(
            "INSERT INTO code (code, market, field, name, ratio, diff, valend, valstart, valhight, vallow, sell, sell2,"
            " dividend, per, pbr, roe, roa, composition, unit, ratingL, ratingY, ser, jika, sss, sssd, sbm, sbmd)"
            " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21,"
            " ?22, ?23, ?24, ?25, ?26, ?27)");
        CExtraDataBuf& buf = *m_pResultBuf;
        for (int i = 0; i < buf.GetNowSize(); ++i) {
            if (Cancelled()) {
                m_owner.SetCaption("銘柄リストの追加を中断しました。");
                return false;
            }
            const auto cell = [&](uint32_t col) { return buf.GetData(col, static_cast<uint32_t>(i)); };
            const auto number = [&](uint32_t col) { return zb::AtofClassic(cell(col)); };
            if (cell(CExtraWebData2::kValidJ) != "1") continue;
            const std::string code = fit(cell(0), m_core.m_nLenCode, "over field size(%d) %s");
            if (!written.insert(code).second) continue;   // a repeated code: the first row stays
            const std::string name = fit(cell(3), m_core.m_nLenName, "over field size(%d) %s");
            double ratio = number(11), diff = number(10);
            const double close = number(5);
            if (const auto split = splits.find(code); split != splits.end()) {
                // The portal's change is against the close before the split.
                const double previous = (close - number(10)) / split->second;
                diff = std::trunc(close - previous);
                ratio = previous != 0 ? (close - previous) / previous * 100 : 0;
            }
            const int64_t volume = zb::Atoi64Classic(cell(9));
            ins.Bind(1, code);
            ins.Bind(2, fit(cell(2), m_core.m_nLenMarket, " over field size(%d) %s"));
            ins.Bind(3, fit(cell(4), m_core.m_nLenField, "over field size(%d) %s"));
            ins.Bind(4, name);
            ins.Bind(5, ratio);
            ins.Bind(6, diff);
            ins.Bind(7, close);
            ins.Bind(8, number(6));
            ins.Bind(9, number(7));
            ins.Bind(10, number(8));
            ins.Bind(11, volume);
            // Traded value in thousands of yen, truncated.
            ins.Bind(12, std::trunc(static_cast<double>(volume) * close / 1000));
            ins.Bind(13, number(17));
            ins.Bind(14, number(16));
            ins.Bind(15, number(15));
            ins.Bind(16, number(18));
            ins.Bind(17, number(19));
            ins.Bind(18, fit(cell(20), m_core.m_nLenComposition, "over field size(%d) %s"));
            ins.Bind(19, zb::AtoiClassic(cell(14)));
            ins.Bind(20, number(13));
            ins.Bind(21, number(12));
            ins.Bind(22, number(21));
            ins.Bind(23, number(23));
            for (uint32_t col = 24; col <= 27; ++col) ins.Bind(static_cast<int>(col), NumberOrNull(cell(col)));
            ins.Execute();
            m_owner.SetCaption("[リストの更新]" + code + ":" + name);
        }
        tr.Commit();
        ok = true;
    } catch (const CDaoException& e) {
        reporter.ReportDaoException(&e, ZB_HERE, kAddList, "データ更新に失敗終了しました。");
    }
    m_owner.SetCaption(ok ? "銘柄リストの追加は終了しました。" : "銘柄リストの追加を中断しました。");
    return ok;
}

bool CCollectRun::AddKeyword()
{
    CErrorReporter& reporter = m_core.m_errReporter;
    bool ok = false;
    std::string item;
    try {
        CStepDb step(m_pStoreDb, m_core.m_strMdbPath);
        CDaoDatabase& db = *step;
        m_owner.SetCaption("事業構成用キーワードの更新中です");
        CJetTransaction tr(db);
        CDaoTableDef td(&db);
        if (m_core.AddMdbTableComposeWord(db, td, true)) {
            const size_t limit = 64;
            CJetStatement ins = db.Prepare("INSERT OR IGNORE INTO ComposeWord (keyword) VALUES (?)");
            CJetStatement rows = db.Prepare("SELECT code, composition FROM code ORDER BY rowid");
            bool cancelled = false;
            while (rows.Step()) {
                if ((cancelled = Cancelled())) break;
                const std::string code = rows.GetText(0);
                std::string compose = rows.GetText(1);
                for (size_t at; (at = compose.find("・")) != std::string::npos;) compose.replace(at, 3, "、");
                int pos = 0, share = 0;
                for (std::string next; CAppTextHelpers::GetNextComposition(compose, next, share, pos);) {
                    if (next.empty()) {
                        reporter.Report(ZB_HERE, kAddKeyword, "code:" + code + ", item=\"\", strCompose:" + compose,
                                        false);
                        continue;
                    }
                    item = next;
                    if (item == "-" || item == "他") continue;
                    if (zb::Cp932Length(item) > limit) {
                        reporter.Report(ZB_HERE, kAddKeyword,
                                        zb::Sprintf("code:%s, item_Length:%zu > g_filedLength.keyword:%zu,%s",
                                                    code.c_str(), zb::Cp932Length(item), limit, item.c_str()),
                                        false);
                        item = zb::CutCp932(item, limit);
                    }
                    ins.Bind(1, item);
                    ins.Execute();
                }
                SetStatus(0, "[keyword更新] " + code + " " + item);
            }
            if (!cancelled) {
                tr.Commit();
                ok = true;
            }
        }
    } catch (const CDaoException& e) {
        reporter.ReportDaoException(&e, ZB_HERE, kAddKeyword, "item:" + item);
    }
    m_owner.SetCaption(ok ? "事業構成用キーワードの更新は終了しました。" : "事業構成用キーワード更新で中断");
    return ok;
}

bool CCollectRun::AddData()
{
    m_owner.SetCaption("データ追加中(数分掛かる場合があります)");
    CHistDB* hist = m_core.m_pHistDB;
    if (!hist || !hist->OpenHistDBAll(CDaoRecordset::dbOpenTable, 0)) return false;
    struct SBar {
        int file;
        std::string code, name;
        double open, high, low, close;
        int64_t volume;
    };
    std::vector<SBar> bars;
    try {
        CStepDb db(m_pStoreDb, m_core.m_strMdbPath, true);
        CJetStatement st =
            db->Prepare("SELECT code, name, valstart, valhight, vallow, valend, sell FROM code ORDER BY code");
        while (st.Step())
            if (m_refused.count(st.GetText(0)) == 0)   // a kept row holds no quote of the day
                bars.push_back({CHistDB::GetHistDBNo(st.GetText(0)), st.GetText(0), st.GetText(1), st.GetDouble(2),
                            st.GetDouble(3), st.GetDouble(4), st.GetDouble(5), st.GetInt64(6)});
    } catch (const CDaoException& e) {
        m_core.m_errReporter.ReportDaoException(&e, ZB_HERE, kAddData, "");
        m_owner.SetCaption("データ更新に失敗終了しました。");
        return false;
    }
    if (bars.empty()) {
        m_core.m_errReporter.Report(ZB_HERE, kAddData,
                                    CDateTime::Now().Format("\n時刻:%Y/%m/%d %H:%M:%S\n追加するデータがありません"),
                                    true);
        m_owner.SetCaption("データ更新に失敗終了しました。");
        return false;
    }
    // File by file, each committed as a whole before the next begins; file 00 with the index
    // bars comes last, after table code: its newest date is the program's newest day.
    const auto order = [](const SBar& b) { return b.file == 0 ? CHistDB::GetHistDBCount() : b.file; };
    std::stable_sort(bars.begin(), bars.end(), [&](const SBar& a, const SBar& b) { return order(a) < order(b); });
    int mode = HIST_ADD_ASK;
    const auto stop = [&](const std::string& caption) {
        hist->RollbackBars();
        hist->CloseDB();
        if (!caption.empty()) m_owner.SetCaption(caption);
        return false;
    };
    for (size_t i = 0; i < bars.size(); ++i) {
        const SBar& bar = bars[i];
        if (Cancelled()) return stop("");
        const int result = hist->AddNew(&mode, bar.name, bar.code, m_dateData.DatePart(), bar.open, bar.low, bar.high,
                                        bar.close, bar.volume);
        static const char* const kLabels[] = {"[データ:追加] ", "[データ:skip] ", "[データ:上書] ", "",
                                              "[データ:拒否] "};
        if (result == HIST_ADD_ABORTED) return stop("中断しました。");
        // An earlier run's take-back that the user let wait for another program is no error:
        // the run ends saying what waits for what, as the question did.
        if (result < 0 && hist->RecoveryHeldOff()) return stop(hist->HeldOffText());
        if (result < 0 || result > HIST_ADD_REFUSED) return stop("エラーが発生して中断しました。");
        SetStatus(0, kLabels[result] + bar.code + "-" + bar.name);
        const bool last = i + 1 == bars.size();
        if (last && !CommitMain()) return stop("データ更新に失敗終了しました。");
        if (last || bars[i + 1].file != bar.file) {
            m_bDayTouched = true;   // from here on a stop leaves part of the day
            if (!hist->CommitBars()) return stop("データ更新に失敗終了しました。");
        }
    }
    hist->CloseDB();
    m_owner.SetCaption("終了:後処理をしています....");
    return true;
}
