// A collection killed (SIGKILL) while it stores the day: the main database and every history
// file stay sound, each history file holds the whole day or none of it, and the day's signal
// (the index bars in file 00, the program's newest day) comes last: either the whole day is
// in, or the newest day is still the previous one and the run's mark makes the next start and
// the next collection say so; a rerun of the day completes it.
#include "app/model/ZembraxAppCore.h"
#include "collect/HistoricalRun.h"
#include "collect/model/CollectMark.h"
#include "core/VornHttpSettings.h"
#include "db/hist/HistDB.h"
#include "platform/ScriptedUserServices.h"
#include "platform/jet/JetStatement.h"
#include "tools/fakeweb/FakeWebServer.h"
#include "web/HistPages.h"
#include "platform/DateTime.h"
#include "platform/jet/DaoDatabase.h"
#include "support/TempDir.h"
#include "db/hist/HistKill.h"
#include "db/hist/WriteLockHolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kStocks = 3700;   // TOPIX and 1001..4699: files 00 to 08
const char* const kPrevious = "2024/12/12";
const char* const kDay = "2024/12/13";
const char* const kStoringStarts = "銘柄リストの更新準備をしています";
const char* const kStored = "データの追加は終了しました。";

std::string HistFile(const std::string& home, int n)
{
    char name[32];
    std::snprintf(name, sizeof name, "HistDBJ/%02d.mdb", n);
    return home + name;
}

std::string Integrity(const std::string& path)
{
    CDaoDatabase db;
    db.Open(path, false, true);
    return db.QueryValue("PRAGMA integrity_check").AsString();
}

// A running collect-run on `home` for `date`; its captions come through Next().
class CCollectProcess {
public:
    CCollectProcess(const std::string& home, const char* date, const std::string& errFile, int pace = 0)
    {
        int out[2];
        if (pipe(out) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            std::freopen("/dev/null", "r", stdin);   // nobody answers a question
            std::freopen(errFile.c_str(), "w", stderr);
            setenv("ZEMBRAX_HOME", home.c_str(), 1);
            const std::string stocks = std::to_string(kStocks), paceMs = std::to_string(pace);
            execl(ZB_COLLECT_RUN, ZB_COLLECT_RUN, "--serve", stocks.c_str(), "--date", date, "--pace",
                  paceMs.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        m_in = fdopen(out[0], "r");
    }
    ~CCollectProcess()
    {
        if (m_pid > 0 && !m_bWaited) {
            kill(m_pid, SIGKILL);
            Wait();
        }
        if (m_in) fclose(m_in);
    }
    // The next printed line, without its time stamp for captions; false at the end.
    bool Next(std::string& line)
    {
        char buf[1024];
        if (!m_in || !fgets(buf, sizeof buf, m_in)) return false;
        line = buf;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        m_last = line;
        return true;
    }
    bool WaitFor(const std::string& text)
    {
        for (std::string line; Next(line);)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    void Kill() { kill(m_pid, SIGKILL); }
    int Wait()
    {
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_bWaited = true;
        return status;
    }
    // Reads to the end; the exit status.
    int Finish()
    {
        for (std::string line; Next(line);) {
        }
        return Wait();
    }

private:
    pid_t m_pid = -1;
    FILE* m_in = nullptr;
    bool m_bWaited = false;
    std::string m_last;
};

// The text of a caption line ("<ms> <text>"); empty for another line.
std::string CaptionText(const std::string& line)
{
    const size_t digits = line.find_first_not_of("0123456789");
    return digits > 0 && digits != std::string::npos && line[digits] == ' ' ? line.substr(digits + 1) : std::string();
}

// The milliseconds a caption line was printed at.
long long Stamp(const std::string& line)
{
    return std::atoll(line.c_str());
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct SState {
    double newest = 0;   // newest TOPIX bar
    int64_t codeRows = 0;
    int64_t codeOfDay = 0;   // rows of table code with the day's prices (as the fake list makes them)
    std::vector<int64_t> barsOfDay;
    std::optional<CDateTime> mark;
};

SState ReadState(const std::string& home, double day)
{
    SState s;
    EXPECT_EQ(Integrity(home + "ZembraxJ.mdb"), "ok");
    CDaoDatabase mdb;
    mdb.Open(home + "ZembraxJ.mdb", false, true);
    s.codeRows = mdb.QueryValue("SELECT count(*) FROM code").AsInt64();
    s.mark = CCollectMark::Pending(mdb);
    for (int n = 0; n < 19; ++n) {
        const std::string path = HistFile(home, n);
        EXPECT_EQ(Integrity(path), "ok") << path;
        CDaoDatabase db;
        db.Open(path, false, true);
        s.barsOfDay.push_back(
            db.QueryValue("SELECT count(*) FROM data WHERE \"date\" = ?", {CJetValue::Date(day)}).AsInt64());
        if (n == 0) s.newest = db.QueryValue("SELECT max(\"date\") FROM data WHERE code = 'TOPIX'").AsDouble();
    }
    return s;
}

// Bars per file of a whole day of the fake list.
std::vector<int64_t> WholeDay()
{
    std::vector<int64_t> counts(19, 0);
    counts[0] = 1;
    for (int code = 1001; code < 1000 + kStocks; ++code) ++counts[(code - 1000) / 500 + 1];
    return counts;
}

}  // namespace

// A kill in the middle of file 02: files 01 is in, table code and file 00 (the newest day) are
// not, and the mark names the day.
TEST(CollectKill, KilledWhileStoringKeepsWholeDaysPerFile)
{
    zbtest::CTempDir home(true);
    const double day = CDateTime(2024, 12, 13).GetDate();
    {
        CCollectProcess run(home.Path(), kDay, home.File("err.txt"), 1);
        // Bars are stored file by file (01: 1001..1499, 02: 1500..1999, ...): stop in file 02.
        int bars = 0;
        for (std::string line; bars < 700 && run.Next(line);)
            if (line.rfind("bar ", 0) == 0) ++bars;
        ASSERT_EQ(bars, 700);
        run.Kill();
        ASSERT_TRUE(WIFSIGNALED(run.Wait()));
    }
    const SState s = ReadState(home.Path(), day);
    EXPECT_EQ(s.codeRows, 0);   // the new table is not in before the files
    const std::vector<int64_t> whole = WholeDay();
    EXPECT_EQ(s.barsOfDay[1], whole[1]);
    for (int n = 0; n < 19; ++n) {
        if (n != 1) {
            EXPECT_EQ(s.barsOfDay[n], 0) << n;
        }
    }
    EXPECT_EQ(s.newest, 0);
    ASSERT_TRUE(s.mark);
    EXPECT_EQ(s.mark->GetDate(), day);
}

// Thirty kills at moments spread at random over the storing phase, each on a copy of a program
// folder holding the previous day.
TEST(CollectKill, ThirtyKillsWhileStoringLeaveAWholeDayOrTheMarkedPreviousDay)
{
    zbtest::CTempDir root;
    const std::string base = root.File("base/");
    std::filesystem::create_directories(base);
    long long storing = 0;
    // The previous day, whole; its storing phase gives the span the kills are spread over.
    {
        CCollectProcess run(base, kPrevious, root.File("base-err.txt"));
        std::string line;
        long long start = -1, end = -1;
        while (run.Next(line)) {
            if (line.find(kStoringStarts) != std::string::npos) start = Stamp(line);
            if (line.find(kStored) != std::string::npos) end = Stamp(line);
        }
        ASSERT_EQ(run.Wait(), 0) << ReadFile(root.File("base-err.txt"));
        ASSERT_GE(start, 0);
        ASSERT_GE(end, start);
        storing = end - start;
    }
    const double previous = CDateTime(2024, 12, 12).GetDate(), day = CDateTime(2024, 12, 13).GetDate();
    const std::vector<int64_t> whole = WholeDay();
    std::mt19937 random(std::random_device{}());
    int wholeDays = 0, marked = 0;
    for (int i = 0; i < 30; ++i) {
        const std::string home = root.File("run" + std::to_string(i) + "/");
        std::filesystem::copy(base, home, std::filesystem::copy_options::recursive);
        const long long delay =
            static_cast<long long>(storing * (i + std::uniform_real_distribution<double>(0, 1)(random)) / 30);
        SCOPED_TRACE("kill " + std::to_string(i) + " at +" + std::to_string(delay) + " ms of " +
                     std::to_string(storing));
        {
            CCollectProcess run(home, kDay, home + "err.txt");
            ASSERT_TRUE(run.WaitFor(kStoringStarts));
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            run.Kill();
            run.Wait();
        }
        const SState s = ReadState(home, day);
        for (int n = 0; n < 19; ++n)
            EXPECT_TRUE(s.barsOfDay[n] == 0 || s.barsOfDay[n] == whole[n]) << n << ": " << s.barsOfDay[n];
        if (s.newest == day) {
            ++wholeDays;
            EXPECT_EQ(s.barsOfDay, whole);
            EXPECT_EQ(s.codeRows, kStocks);
        } else {
            ++marked;
            EXPECT_EQ(s.newest, previous);
            ASSERT_TRUE(s.mark);
            EXPECT_EQ(s.mark->GetDate(), day);
        }
        // The next collection of the day says what happened and completes it.
        CCollectProcess rerun(home, kDay, home + "rerun-err.txt");
        EXPECT_EQ(WEXITSTATUS(rerun.Finish()), 0);
        // A day that got whole before its mark went needs no word.
        if (s.mark && s.newest != day) {
            EXPECT_NE(ReadFile(home + "rerun-err.txt").find("前回のデータ収集は途中で終了しました（2024/12/13のデータ）"),
                      std::string::npos);
        }
        const SState after = ReadState(home, day);
        EXPECT_EQ(after.barsOfDay, whole);
        EXPECT_EQ(after.codeRows, kStocks);
        EXPECT_EQ(after.newest, day);
        EXPECT_FALSE(after.mark);
        std::filesystem::remove_all(home);
    }
    std::printf("kills: %d whole days, %d marked previous days (storing %lld ms)\n", wholeDays, marked, storing);
}

// A collection started while the take-back of an import killed in its commit waits for another
// program's write lock of 05, with nobody to answer the question to try again (so: Cancel): it
// adds nothing and ends saying what waits for what, as the question did, not that an error
// stopped it.
TEST(CollectKill, ARunWhoseTakeBackWaitsForALockEndsSayingWhatWaits)
{
    zbtest::CTempDir root(true);
    const std::string home = root.Path();
    std::filesystem::create_directories(home + "HistDBJ");
    ASSERT_TRUE(RunKilledAt("commit:05.mdb", [] {
        CScriptedUserServices quiet;
        CHistDB hist;
        int mode = HIST_ADD_ASK;
        bool added = hist.MakeHistDBJ();
        for (int n = 1; added && n <= 8; ++n)
            added = hist.AddNew(&mode, "", std::to_string(1001 + 500 * (n - 1)), CDateTime(2024, 12, 12), 5, 5, 5, 5,
                                10) == HIST_ADD_ADDED;
        if (added) hist.CommitBars();
    }));
    ASSERT_TRUE(std::filesystem::exists(home + "HistDBJ/~commit.journal"));
    CWriteLockHolder holder(HistFile(home, 5));
    ASSERT_TRUE(holder.Held());
    std::string last;
    {
        CCollectProcess run(home, kDay, root.File("err.txt"));
        for (std::string line; run.Next(line);)
            if (const std::string caption = CaptionText(line); !caption.empty()) last = caption;
        EXPECT_EQ(WEXITSTATUS(run.Wait()), 1);
    }
    for (const char* part : {"05.mdb", kHolderName, "途中で終わった取込をまだ取り消せません。",
                             "取り消しが済むまで、履歴への書き込み（1銘柄の取込も含むすべての取込、データ収集、データの削除）は"
                             "行いません。",
                             "そのプログラムを終了してから、もう一度実行してください。"})
        EXPECT_NE(last.find(part), std::string::npos) << part << "\n" << last;
    EXPECT_EQ(last.find("エラー"), std::string::npos) << last;
    holder.LetGo();
    EXPECT_EQ(ReadState(home, CDateTime(2024, 12, 13).GetDate()).barsOfDay, std::vector<int64_t>(19, 0));
}

// A kill while the day D is stored, then a whole collection of the next day D+1: the maker's
// service no longer serves D, so D stays marked. The next collection names it at its start and
// again after D+1 with the number of stocks that lack it, and offers their historical download;
// that download (of exactly the listed stocks, from the local server) makes D whole and takes
// the mark away.
TEST(CollectKill, AnInterruptedDayStaysNamedAfterTheNextDayUntilItsStocksAreDownloaded)
{
    zbtest::CTempDir root(true);
    const std::string home = root.Path();
    const double day = CDateTime(2024, 12, 13).GetDate();
    {
        CCollectProcess run(home, kPrevious, root.File("previous-err.txt"));
        ASSERT_EQ(WEXITSTATUS(run.Finish()), 0);
    }
    {
        CCollectProcess run(home, kDay, root.File("killed-err.txt"), 1);
        int bars = 0;
        for (std::string line; bars < 700 && run.Next(line);)
            if (line.rfind("bar ", 0) == 0) ++bars;
        ASSERT_EQ(bars, 700);
        run.Kill();
        ASSERT_TRUE(WIFSIGNALED(run.Wait()));
    }
    const std::vector<int64_t> whole = WholeDay();
    const int64_t lacking = kStocks - whole[1];   // file 01 is in, the others and file 00 are not
    const std::string named = "前回のデータ収集は途中で終了しました（2024/12/13のデータ）。" +
                              std::to_string(lacking) + "銘柄にこの日のデータがありません。";
    std::vector<std::string> offers;
    {
        CCollectProcess next(home, "2024/12/16", root.File("next-err.txt"));
        for (std::string line; next.Next(line);)
            if (line.rfind("offer: ", 0) == 0) offers.push_back(line);
        EXPECT_EQ(WEXITSTATUS(next.Wait()), 0);
    }
    const std::string reports = ReadFile(root.File("next-err.txt"));
    size_t times = 0;
    for (size_t at = 0; (at = reports.find(named, at)) != std::string::npos; at += named.size()) ++times;
    EXPECT_EQ(times, 2u) << "named at the start and after the next day\n" << reports;
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_NE(offers[0].find(named), std::string::npos);
    EXPECT_NE(offers[0].find(CCollectMark::kOffer), std::string::npos);
    ASSERT_TRUE(ReadState(home, day).mark);

    // The historical download of the listed stocks, as the offered dialog starts it.
    setenv("ZEMBRAX_HOME", home.c_str(), 1);
    CScriptedUserServices ui;
    CZembraxAppCore core;
    SetAppCore(&core);
    CHistDB hist;
    core.m_pHistDB = &hist;
    CFakeWebServer web;
    const CVornHttpSettings saved = CVornHttpSettings::Current();
    CVornHttpSettings::Current().strPortalOrigin = web.Origin();
    CVornHttpSettings::Current().strHistoryOrigin = web.Origin();
    CVornHttpSettings::Current().strMakerOrigin = web.Origin();
    std::vector<SHistStock> stocks;
    {
        CDaoDatabase mdb;
        mdb.Open(core.m_strMdbPath, false, true);
        for (CJetStatement st = mdb.Prepare(CCollectMark::kLackingStocks); st.Step();)
            stocks.push_back({st.GetText(0), st.GetText(1), st.GetText(2), st.GetText(3)});
    }
    EXPECT_EQ(int64_t(stocks.size()), lacking);
    for (const SHistStock& s : stocks) {
        const bool index = s.code == "TOPIX";   // the portal knows it by its number
        const std::string page =
            zbtest::NewerPage(zbtest::HistDays(2024, 12, 13, 1), zbtest::EPager::ButtonNext, index, web.Origin());
        web.Route("/quote/" + (index ? std::string("998405") : s.code) + ".T/history",
                  [page](const CFakeRequest&) { return CFakeResponse{200, "text/html; charset=utf-8", page, {}}; });
    }
    struct CView : IHistoricalRunView {
        void ShowStatus(const std::string& text) override { last = text; }
        std::string last;
        void ShowTitle(const std::string&) override {}
        void StockAdded(const std::string&) override {}
        IHttpStatusWindow* StatusWindow() override { return nullptr; }
    } view;
    CHistoricalRun download(core, view);
    download.m_fnKeepAwake = [] { return std::shared_ptr<void>(); };
    download.Run(stocks);
    CVornHttpSettings::Current() = saved;
    core.m_pHistDB = nullptr;
    hist.CloseDB();
    SetAppCore(nullptr);
    unsetenv("ZEMBRAX_HOME");

    const SState after = ReadState(home, day);
    EXPECT_FALSE(after.mark) << "the day is whole; " << view.last << "\n" << (ui.Messages().empty() ? std::string() : ui.Messages()[0]);
    int64_t bars = 0;
    for (int64_t n : after.barsOfDay) bars += n;
    EXPECT_EQ(bars, kStocks);
}
