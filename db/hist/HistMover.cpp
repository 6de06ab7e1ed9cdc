/*
 * Copies the old table's bars into the history files with one INSERT from a SELECT per code, so no
 * bar passes through this code. Run counts the rows, shows the first text and hands the open
 * database to MoveCodes, which lists the codes and attaches the file that GetHistDBNo picks for
 * each one as schema h. A database exception is reported and ends the run with false. The text
 * functions only format what the progress display shows.
 */
#include "db/hist/HistMover.h"

#include "db/hist/HistDB.h"
#include "db/hist/HistStep.h"
#include "platform/DateTime.h"
#include "platform/DbException.h"
#include "platform/UserServices.h"
#include "platform/jet/DaoDatabase.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr const char* kColumns = "code, \"date\", valend, valstart, valhight, vallow, sell";

std::string Printf(const char* fmt, long long a, long long b = 0)
{
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

} // namespace

CHistMover::CHistMover(CHistDB& histDB) : m_histDB(histDB) {}

std::string CHistMover::RemainingTimeText(long long r)
{
    if (r >= 120) {
        // Minutes are rounded up before the hours are split off: 3541 seconds become 3600, so the
        // text is 1時間00分 and not 60分.
        const long long h = (r + 59) / 3600;
        if (h >= 1)
            return Printf("%lld時間%02lld分", h, ((r + 59) - h * 3600) / 60);
        return Printf("%lld分", (r + 59) / 60);
    }
    if (r >= 60)
        return Printf("%lld分%02lld秒", r / 60, r % 60);
    return Printf("%02lld秒", r);
}

std::string CHistMover::ProgressText(const std::string& code, int done, int total, int permille,
                                     long long remainingSeconds)
{
    char buf[256];
    std::snprintf(buf, sizeof buf, "code:%sを処理中[%04d/%04d]\n\n残り%.1f", code.c_str(), done, total,
                  permille / 10.0);
    std::string text = std::string(buf) + "%";
    // The first codes are too few for an estimate: 2 of 200 leave 990 and show none, 3 leave 985
    // and show one.
    if (permille >= 990)
        return text + "\n";
    return text + "　[予想残り時間：" + RemainingTimeText(remainingSeconds) + "]\n";
}

std::string CHistMover::GroupingText(long long rows)
{
    std::string text = "コードのグループ化をしています......\nこのまま暫くお待ちください\n";
    if (rows >= 1000000)
        return text + Printf("(次のステップ開始まで%lld分以上掛かる可能性があります)", rows / 1000000);
    return text + "(開始まで1分程度掛かる場合もあります)";
}

bool CHistMover::Run()
{
    CDaoDatabase mdb;
    long long rows = 0;
    try {
        mdb.Open(m_histDB.GetMdbPath());
        rows = mdb.QueryValue("SELECT count(*) FROM data").AsInt64();
    } catch (const CDaoException& e) {
        m_histDB.ReportDaoException(&e, ZB_HERE, "CHistDB::J2HistDBJ", m_histDB.GetMdbPath());
        return false;
    }
    // An empty table also gives false, but without a report, so false alone does not mean that
    // something failed.
    if (rows == 0)
        return false;
    UserServices().SetStatusText("開始時間：" + CDateTime::Now().Format("%Y/%m/%d %H:%M"));
    UserServices().SetProgress(GroupingText(rows), 0, 0);
    const bool bOk = MoveCodes(mdb);
    UserServices().SetProgress("", 0, 0);
    return bOk;
}

// Without an index on code every per-code copy would read the whole old table.
void CHistMover::EnsureCodeIndex(CDaoDatabase& mdb)
{
    // Only an index that starts with code can find one code's rows; one on date and then code does
    // not count.
    for (const CDaoIndexInfo& index : mdb.GetIndexInfos("data"))
        if (!index.m_fields.empty() && index.m_fields.front() == "code")
            return;
    mdb.Execute("CREATE INDEX data_code_move ON data(code)");
}

bool CHistMover::MoveCodes(CDaoDatabase& mdb)
{
    std::vector<std::string> codes;
    try {
        EnsureCodeIndex(mdb);
        // The list is read to its end before any copying, so this statement is gone when files are
        // attached and detached.
        CJetStatement st = mdb.Prepare("SELECT code FROM data GROUP BY code ORDER BY code");
        while (st.Step())
            codes.push_back(st.GetText(0));
    } catch (const CDaoException& e) {
        m_histDB.ReportDaoException(&e, ZB_HERE, "CHistDB::J2HistDBJ", m_histDB.GetMdbPath());
        return false;
    }
    // Taken after the index is built, so that the time for it does not inflate the estimate.
    const CDateTime start = CDateTime::Now();
    const int total = static_cast<int>(codes.size());
    int attached = -1;
    int lastPermille = 0;
    std::string lastCode;
    for (int done = 0; done < total; ++done) {
        UserServices().PumpEvents();
        const std::string& code = codes[done];
        const int n = CHistDB::GetHistDBNo(code);
        try {
            // A file stays attached while consecutive codes belong to it. Another file can take
            // the name h only after the DETACH; -1 means that none is attached yet.
            if (attached != n) {
                if (attached >= 0)
                    mdb.Execute("DETACH DATABASE h");
                attached = -1;
                mdb.Execute("ATTACH DATABASE ? AS h", {CJetValue(m_histDB.m_strHistPath[n])});
                attached = n;
            }
            // The conflict clause needs a unique key on code and date in h.data; a bar already
            // there keeps its values.
            mdb.Execute(std::string("INSERT INTO h.data(") + kColumns + ") SELECT " + kColumns +
                            " FROM main.data WHERE code = ? ON CONFLICT(code, \"date\") DO NOTHING",
                        {CJetValue(code)});
        } catch (const CDaoException& e) {
            m_histDB.ReportDaoException(&e, ZB_HERE, "CHistDB::J2HistDBJ", m_histDB.m_strHistPath[n] + ":" + code);
            return false;
        }
        HistStep("move:" + code);
        const int permille = PermilleLeft(done + 1, total);
        if (permille != lastPermille || code != lastCode) {
            const double elapsed = (CDateTime::Now() - start) * 86400.0;
            // Mean time per copied code times the codes left: 10 of 50 codes in 20 seconds leave
            // 20 * 40 / 10 = 80 seconds.
            const auto remaining = static_cast<long long>(elapsed * (total - done - 1) / (done + 1));
            UserServices().SetProgress(ProgressText(code, done + 1, total, permille, remaining), done + 1, total);
            lastPermille = permille;
            lastCode = code;
        }
    }
    return true;
}
