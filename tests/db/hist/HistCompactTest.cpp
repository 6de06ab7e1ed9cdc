// Compaction of every database file: the report and the progress texts keep their layout, the
// files keep their rows under their own names, and a process killed at any step of the run
// leaves every database openable with all its data.
#include "FailingWrites.h"
#include "HistKill.h"
#include "HistTestFolder.h"
#include "OtherWriter.h"
#include "RecordedText.h"
#include "support/AnotherUser.h"
#include "support/DiskRoom.h"
#include "support/FlushFaults.h"
#include "support/OwnDisk.h"

#include "core/ReportLog.h"

#include "db/hist/HistDB.h"
#include "db/hist/HistStep.h"
#include "platform/ScriptedUserServices.h"
#include "platform/jet/DaoDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <regex>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr double kMegabyte = 1024.0 * 1024.0;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

uint64_t FreeBytes(const std::string& folder)
{
    struct statvfs disk {};
    ::statvfs(folder.c_str(), &disk);
    return uint64_t{disk.f_bavail} * disk.f_frsize;
}

// A file that takes the room of `folder`'s file system until `bytes` are left free.
void LeaveFree(const std::string& folder, uint64_t bytes)
{
    const std::string filler = folder + "/filler";
    const int fd = ::open(filler.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    const auto size = static_cast<int64_t>(fs::file_size(filler));
    const int64_t wanted = size + static_cast<int64_t>(FreeBytes(folder)) - static_cast<int64_t>(bytes);
    ASSERT_GE(wanted, 0) << "the disk has less than " << bytes;
    const int rc = wanted < size ? ::ftruncate(fd, wanted) : ::posix_fallocate(fd, size, wanted - size);
    ::close(fd);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(FreeBytes(folder), bytes);
}

// A word of SQL in a text the user reads.
bool HasSql(const std::string& text)
{
    return std::regex_search(text, std::regex(R"(\b(VACUUM|INSERT|SELECT|PRAGMA|UPDATE|DELETE)\b)"));
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t pos; (pos = text.find('\n', start)) != std::string::npos; start = pos + 1)
        lines.push_back(text.substr(start, pos - start));
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

class HistCompactTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CDaoDatabase mdb;
        mdb.Create(m_folder.File("ZembraxJ.mdb"));
        mdb.Execute("CREATE TABLE code (code VARCHAR(16) PRIMARY KEY, name VARCHAR(64))");
        mdb.Execute("INSERT INTO code VALUES('1301', '極洋'), ('7203', 'トヨタ')");
        mdb.Close();
        CHistDB db;
        ASSERT_TRUE(db.MakeHistDBJ());
        int mode = HIST_ADD_ASK;
        for (int code = 1000; code < 10000; code += 250)
            for (int day = 0; day < 20; ++day)
                ASSERT_EQ(db.AddNew(&mode, "", std::to_string(code), CDateTime(40000.0 + day), day, day, day, day,
                                    5000000000LL + day),
                          HIST_ADD_ADDED);
        ASSERT_TRUE(db.CloseDB());
    }
    // Rows of every database file of the program folder `home` (the test's own unless given),
    // main first; -1 for a file that cannot be read.
    std::vector<long> Census(const std::string& home = {}) const
    {
        const fs::path folder = home.empty() ? m_folder.File("") : home;
        std::vector<long> rows;
        for (int n = -1; n < 19; ++n) {
            char hist[32];
            std::snprintf(hist, sizeof hist, "HistDBJ/%02d.mdb", n);
            try {
                CDaoDatabase db;
                db.Open((folder / (n < 0 ? "ZembraxJ.mdb" : hist)).string());
                rows.push_back(static_cast<long>(
                    db.QueryValue(n < 0 ? "SELECT count(*) FROM code" : "SELECT sum(sell) % 1000 + count(*) FROM data")
                        .AsInt64()));
            } catch (const CDaoException&) {
                rows.push_back(-1);
            }
        }
        return rows;
    }
    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        for (const char* dir : {"", "HistDBJ"})
            for (const auto& e : fs::directory_iterator(m_folder.File(dir)))
                if (e.is_regular_file())
                    names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Gives file 02 a year of bars for 60 stocks: a file of a few hundred KB.
    // `bDayByDay`: the bars come in as the day's collections bring them, each day every stock's,
    // which leaves the pages of the file part empty.
    void FillFile2(bool bDayByDay = false)
    {
        CHistDB db;
        int mode = HIST_ADD_ASK;
        for (int i = 0; i < 60 * 250; ++i) {
            const int stock = bDayByDay ? i % 60 : i / 250;
            const int day = bDayByDay ? i / 60 : i % 250;
            ASSERT_EQ(db.AddNew(&mode, "", std::to_string(1501 + 8 * stock), CDateTime(41000.0 + day), 100.1 + day,
                                99.3, 101.7 + day, 100.9, 123456 + day),
                      HIST_ADD_ADDED);
        }
        ASSERT_TRUE(db.CloseDB());
    }
    // What a failed run must leave: every original with its rows, no copy or log of a copy, a
    // report that names the file and the cause, and a result that says so.
    void ExpectFailedRunKeptEverything(const std::vector<long>& before, const CHistDB& db, const std::string& report,
                                       const std::string& why)
    {
        EXPECT_EQ(Census(), before) << why;
        for (const char* left : {"HistDBJ/~HistDB.tmp", "HistDBJ/~HistDB.tmp-wal", "HistDBJ/~HistDB.tmp-shm",
                                 "~ZembraxJ.tmp", "~ZembraxJ.tmp-wal", "~ZembraxJ.tmp-shm"})
            EXPECT_FALSE(fs::exists(m_folder.File(left))) << left << " " << why;
        ASSERT_FALSE(db.m_arrReport.empty()) << why;
        EXPECT_NE(report.find(db.m_arrReport.back()), std::string::npos) << why;
        EXPECT_NE(db.m_arrReport.back().find(m_folder.Hist(2)), std::string::npos) << db.m_arrReport.back() << why;
    }

    // The database files whose integrity check finds damage (or that cannot be read at all).
    std::vector<std::string> Damaged() const
    {
        std::vector<std::string> damaged;
        for (int n = -1; n < 19; ++n) {
            const std::string path = n < 0 ? m_folder.File("ZembraxJ.mdb") : m_folder.Hist(n);
            try {
                CDaoDatabase db;
                db.Open(path);
                if (db.QueryValue("PRAGMA integrity_check").AsString() == "ok")
                    continue;
            } catch (const CDaoException&) {
            }
            damaged.push_back(path);
        }
        return damaged;
    }

    // Runs `body` in a process of its own on a copy of the program folder on a disk of its own of
    // `megabytes`, made the program folder; `body`'s failures fail the test.
    void OnSmallDisk(int megabytes, const std::function<void(const std::string& disk)>& body)
    {
        const std::string disk = m_folder.File("disk");
        fs::create_directory(disk);
        const zbtest::EOwnDisk result = zbtest::RunOnOwnDisk(disk, std::to_string(megabytes) + "m", [&] {
            fs::copy_file(m_folder.File("ZembraxJ.mdb"), disk + "/ZembraxJ.mdb");
            fs::copy(m_folder.File("HistDBJ"), disk + "/HistDBJ");
            ::setenv("ZEMBRAX_HOME", disk.c_str(), 1);
            body(disk);
            return !::testing::Test::HasFailure();
        });
        if (result == zbtest::EOwnDisk::NoRight)
            GTEST_SKIP() << zbtest::NoMountRightText();
        EXPECT_EQ(result, zbtest::EOwnDisk::Passed);
    }

    CHistTestFolder m_folder;
    CScriptedUserServices m_ui;
};

} // namespace

TEST_F(HistCompactTest, CompactsEveryFileAndReportsOneLinePerFile)
{
    const std::vector<long> before = Census();
    fs::copy_file(m_folder.File("ZembraxJ.mdb"), m_folder.File("~ZembraxJ.tmp"));
    fs::copy_file(m_folder.Hist(3), m_folder.File("HistDBJ/~HistDB.tmp"));
    CHistDB db;
    CRecordedText progress;
    std::string report = "old text";
    ASSERT_TRUE(db.CompactDataBase(&progress, &report, 0));
    // Every copy is already in write-ahead-log mode (header bytes 18 and 19 are 2), so the next
    // collection's first open need not rewrite and sync each file's header.
    for (int n = -1; n < 19; ++n) {
        const std::string path = n < 0 ? m_folder.File("ZembraxJ.mdb") : m_folder.Hist(n);
        std::ifstream file(path, std::ios::binary);
        char header[20] = {};
        file.read(header, sizeof header);
        EXPECT_EQ(header[18], 2) << path;
        EXPECT_EQ(header[19], 2) << path;
    }

    const std::vector<std::string> lines = Lines(report);
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[0], "データベース名, 開始時刻, 終了時刻, 所要時間, サイズ(前), サイズ(後)");
    const std::regex line(R"((\S+), \d{4}/\d\d/\d\d \d\d:\d\d:\d\d, \d\d:\d\d:\d\d, \d\d:\d\d:\d\d, [\d,]+bytes, [\d,]+bytes)");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[1], m, line)) << lines[1];
    EXPECT_EQ(m[1], "ZembraxJ.mdb");
    for (int n = 0; n < 19; ++n) {
        ASSERT_TRUE(std::regex_match(lines[n + 2], m, line)) << lines[n + 2];
        EXPECT_EQ(m[1], db.m_strFileName[n]);
    }
    EXPECT_EQ(progress.m_texts.back(), "再構成は終了しました。\n");
    EXPECT_EQ(progress.m_texts.front().rfind("[ZembraxJ.mdb]を再構成中(20ファイル中1番目)\n開始時刻：", 0), 0u);
    const std::string& lastHeader = progress.m_texts[progress.m_texts.size() - 2];
    EXPECT_EQ(lastHeader.rfind("[18.mdb]を再構成中(20ファイル中20番目)\n開始時刻：", 0), 0u);
    EXPECT_NE(lastHeader.find("(処理には数分から十数分かかります。)\n\n[18.mdb]の再構成は終了しました。\n"
                              "　ファイルサイズ[前]："),
              std::string::npos);
    EXPECT_NE(lastHeader.find("　所要時間："), std::string::npos);

    EXPECT_EQ(Census(), before);
    std::vector<std::string> expected{"ZembraxJ.mdb"};
    for (const std::string& name : db.m_strFileName)
        expected.push_back(name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderEntries(), expected);
    EXPECT_TRUE(db.m_arrReport.empty());
}

TEST_F(HistCompactTest, ALinkedHistoryFileStaysALinkToTheCompactedFile)
{
    const std::vector<long> before = Census();
    const std::string elsewhere = m_folder.File("elsewhere");
    fs::create_directory(elsewhere);
    fs::rename(m_folder.Hist(5), elsewhere + "/05.mdb");
    fs::create_symlink(elsewhere + "/05.mdb", m_folder.Hist(5));
    CHistDB db;
    std::string report;
    ASSERT_TRUE(db.CompactDataBase(nullptr, &report, 0)) << report;
    EXPECT_TRUE(fs::is_symlink(m_folder.Hist(5)));
    EXPECT_EQ(fs::read_symlink(m_folder.Hist(5)), elsewhere + "/05.mdb");
    EXPECT_EQ(Census(), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1);
}

// An account that may read the program folder but not write it cannot compact: the run stops
// at the first copy, and the report names the copy and says that the folder is read-only.
TEST_F(HistCompactTest, AReadOnlyFolderStopsTheRunAndSaysSo)
{
    for (const char* dir : {"", "HistDBJ"})
        fs::permissions(m_folder.File(dir), fs::perms(0755));
    const std::vector<long> before = Census();
    std::string report;
    if (!zbtest::RunAsAnotherUser([&] {
            CHistDB db;
            const bool bDone = db.CompactDataBase(nullptr, &report, 0);
            const bool bTold = report.find(m_folder.File("~ZembraxJ.tmp")) != std::string::npos &&
                               report.find("読み取り専用のフォルダ") != std::string::npos;
            if (!bTold)
                std::fprintf(stderr, "%s\n", report.c_str());
            _exit(!bDone && bTold ? 0 : 3);
        })) {
        if (geteuid() != 0)
            GTEST_SKIP() << "working as another account needs root (uid " << geteuid() << ")";
        ADD_FAILURE() << "the run went on, or did not say why it stopped";
    }
    EXPECT_EQ(Census(), before);
}

TEST_F(HistCompactTest, AMainDatabaseInUseStopsTheRunBeforeAnyHistoryFile)
{
    CDaoDatabase holder;
    holder.Open(m_folder.File("ZembraxJ.mdb"));
    const auto histTime = fs::last_write_time(m_folder.Hist(0));
    CHistDB db;
    std::string report;
    EXPECT_FALSE(db.CompactDataBase(nullptr, &report, 0));
    ASSERT_EQ(db.m_arrReport.size(), 1u);
    const std::vector<std::string> lines = Lines(report);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(ZembraxJ\.mdb, \d{4}/\d\d/\d\d \d\d:\d\d:\d\d, )"))) << lines[1];
    const std::string tail = "\n" + db.m_arrReport[0];
    EXPECT_EQ(report.substr(report.size() - tail.size()), tail);
    EXPECT_NE(db.m_arrReport[0].find("3050"), std::string::npos);
    EXPECT_EQ(fs::last_write_time(m_folder.Hist(0)), histTime);
    EXPECT_FALSE(fs::exists(m_folder.File("~ZembraxJ.tmp")));
    EXPECT_EQ(holder.QueryValue("SELECT count(*) FROM code").AsInt64(), 2);
}

// A file that another program keeps open stops the run with a box that names the file and the
// program and says what to do; nothing is replaced, the main database's holder nothing at all.
TEST_F(HistCompactTest, AFileAnotherProgramHoldsStopsTheRunWithABoxThatSaysWhatToDo)
{
    const std::vector<long> before = Census();
    std::string program;
    std::getline(std::ifstream("/proc/self/comm"), program);
    for (const std::string& path : {m_folder.File("ZembraxJ.mdb"), m_folder.Hist(5)}) {
        int ready[2], done[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(done), 0);
        const pid_t holder = ::fork();
        if (holder == 0) {
            ::close(ready[0]);
            ::close(done[1]);
            CDaoDatabase db;
            db.Open(path);
            char byte = 1;
            (void)!::write(ready[1], &byte, 1);
            (void)!::read(done[0], &byte, 1);   // until the test lets go
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(done[0]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        m_ui.Clear();
        CHistDB db;
        std::string report;
        const bool bDone = db.CompactDataBase(nullptr, &report, 0);
        ::close(done[1]);
        ::close(ready[0]);
        ::waitpid(holder, nullptr, 0);
        EXPECT_FALSE(bDone) << path;
        const std::string text = path + " をほかのプログラム（" + program + "、プロセス番号 " + std::to_string(holder) +
                                 "）が使っているため、再構成できません。\nそのプログラムを終了してから、もう一度再構成してください。";
        EXPECT_EQ(m_ui.Messages(), std::vector<std::string>{text}) << path;
        EXPECT_NE(report.find(text), std::string::npos) << report;
        EXPECT_EQ(Census(), before) << path;
    }
}

// Another program that opens a file, adds a row and closes it again while the compaction runs:
// the run either refuses with a box, or ends with every file whole and holding every row the
// other program was told it had written. The main database and a history file alike.
TEST_F(HistCompactTest, AnotherProgramWritingAFileMeanwhileNeitherDamagesItNorLosesARow)
{
    struct SCase {
        const char* m_strName;
        int m_nFile;   // -1: the main database
        const char* m_strFill;   // rows enough to take the compaction a while
        const char* m_strInsert;
        const char* m_strCount;
    };
    const SCase cases[] = {
        {"main database", -1,
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
         "INSERT INTO code SELECT 'f' || i, printf('%.40c', 'x') FROM n",
         "INSERT INTO code VALUES('w' || ?, 'writer')", "SELECT count(*) FROM code WHERE name = 'writer'"},
        {"history file 07", 7,
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
         "INSERT INTO data SELECT 'f' || (i % 100), 60000 + i, 1, 1, 1, 1, 0 FROM n",
         "INSERT INTO data VALUES('1234', 50000 + ?, 0, 0, 0, 0, 0)", "SELECT count(*) FROM data WHERE code = '1234'"},
    };
    const auto count = [](const std::string& path, const char* sql) {
        try {
            CDaoDatabase db;
            db.Open(path);
            return static_cast<long>(db.QueryValue(sql).AsInt64());
        } catch (const CDaoException&) {
            return -1L;
        }
    };
    for (const SCase& c : cases) {
        const std::string path = c.m_nFile < 0 ? m_folder.File("ZembraxJ.mdb") : m_folder.Hist(c.m_nFile);
        {
            CDaoDatabase db;
            db.Open(path);
            db.Execute(c.m_strFill);
        }
        for (int run = 0; run < 3; ++run) {
            const std::string why = std::string(c.m_strName) + ", run " + std::to_string(run + 1);
            std::vector<long> expected = Census();
            const long rowsBefore = count(path, c.m_strCount);
            m_ui.Clear();
            bool bDone = false;
            std::string report;
            COtherWriter writer(path, c.m_strInsert, 100000L * run);
            {
                CHistDB db;
                bDone = db.CompactDataBase(nullptr, &report, 0);
            }
            const long written = writer.Stop();
            ASSERT_GT(written, 0) << why;
            if (!bDone) {
                EXPECT_FALSE(m_ui.Messages().empty()) << why << ": refused without a box\n" << report;
            }
            EXPECT_EQ(Damaged(), std::vector<std::string>{}) << why << (bDone ? " (said done)" : "");
            EXPECT_EQ(count(path, c.m_strCount), rowsBefore + written) << why << (bDone ? " (said done)" : "");
            expected[c.m_nFile + 1] += written;   // each row: one more, its volume 0
            EXPECT_EQ(Census(), expected) << why;
            if (HasFailure())
                return;   // the next runs would start from the damage
        }
    }
}

// Reads that the history object handed out (a chart's older bars, read while the program is
// idle) are finished before the files are replaced: one open when the run starts, and one that
// begins while the run lets the window's events run between files.
TEST_F(HistCompactTest, ReadsOfTheProgramAreFinishedBeforeTheirFilesAreReplaced)
{
    const std::vector<long> before = Census();
    for (const bool bDuringRun : {false, true}) {
        CHistDB db;
        CJetStatement rows;
        const auto startRead = [&] {
            rows = db.DBHistQuotesStatement("3000", -1, CDateTime(0.0), CDateTime(0.0));
            ASSERT_TRUE(rows.Step());
        };
        int finished = 0;
        db.m_fnFinishReads = [&] {
            if (!rows.IsValid())
                return;
            while (rows.Step()) {
            }
            rows = CJetStatement();
            ++finished;
        };
        int pumps = 0;
        if (bDuringRun)
            m_ui.SetPump([&] {
                if (++pumps == 3)   // before history file 02: file 05 is still to come
                    startRead();
            });
        else
            startRead();
        std::string report;
        EXPECT_TRUE(db.CompactDataBase(nullptr, &report, 0)) << report;
        EXPECT_EQ(finished, 1) << bDuringRun;
        m_ui.SetPump(nullptr);
    }
    EXPECT_EQ(Census(), before);
}

TEST_F(HistCompactTest, AProcessKilledAtAnyStepLeavesEveryDatabaseWhole)
{
    FillFile2();
    const std::vector<long> before = Census();
    // Every step of the main database and of the first history file, and a history file large
    // enough to be killed in the middle of taking its copy's content.
    std::vector<std::string> steps;
    for (const std::string& file : {m_folder.File("ZembraxJ.mdb"), m_folder.Hist(0)})
        for (const char* step : {"opened", "copied", "replaced", "folded"})
            steps.push_back(std::string("compact:") + step + ":" + file);
    for (const char* step : {"writing", "replaced"})
        steps.push_back(std::string("compact:") + step + ":" + m_folder.Hist(2));
    for (const std::string& step : steps) {
        ASSERT_TRUE(RunKilledAt(step, [] {
            CHistDB db;
            std::string report;
            db.CompactDataBase(nullptr, &report, 0);
        })) << step;
        EXPECT_EQ(Census(), before) << "killed at " << step;
    }
    CHistDB db;
    ASSERT_TRUE(db.MakeHistDBJ());
    std::string report;
    EXPECT_TRUE(db.CompactDataBase(nullptr, &report, 0)) << report;
    EXPECT_EQ(Census(), before);
}

// A disk that fills while a history file's copy is made or finished: wherever the limit falls,
// a run that says it succeeded has every file whole, and one that failed kept every original.
TEST_F(HistCompactTest, ADiskThatFillsDuringACopyKeepsEveryOriginalAndSaysWhichFile)
{
    FillFile2();
    const std::vector<long> before = Census();
    const auto size = static_cast<rlim_t>(fs::file_size(m_folder.Hist(2)));
    int failures = 0;
    for (const double part : {0.5, 0.9, 0.97, 1.0, 1.02, 1.05, 1.1, 1.2, 1.4, 3.0}) {
        const std::string why = "limit " + std::to_string(part) + " of the file";
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = static_cast<rlim_t>(static_cast<double>(size) * part);
        ::setrlimit(RLIMIT_FSIZE, &small);
        CHistDB db;
        std::string report;
        const bool bDone = db.CompactDataBase(nullptr, &report, 0);
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        if (bDone) {
            EXPECT_EQ(Census(), before) << why;
            EXPECT_TRUE(db.m_arrReport.empty()) << why;
        } else {
            ++failures;
            ExpectFailedRunKeptEverything(before, db, report, why);
        }
    }
    EXPECT_GT(failures, 0);
    CHistDB db;
    std::string report;
    EXPECT_TRUE(db.CompactDataBase(nullptr, &report, 0)) << report;
    EXPECT_EQ(Census(), before);
}

// The copy's log cannot be folded back into it when it is closed (its writes fail from the
// moment the copy is opened to be finished): the file that was being compacted stays as it was.
TEST_F(HistCompactTest, ACopyWhoseLogCannotBeFoldedBackIsNeverPublished)
{
    FillFile2();
    const std::vector<long> before = Census();
    const auto written = fs::last_write_time(m_folder.Hist(2));
    CHistDB db;
    std::string report;
    bool bDone = true;
    {
        // The copies of 00 and 01 (too small to take room) are each opened once under the copy's
        // name, as the source of their file's new content; that of 02 once by the engine that
        // writes it, then to take its placeholders out, with a log beside it.
        CFailingWrites failing("~HistDB.tmp", 4);
        bDone = db.CompactDataBase(nullptr, &report, 0);
        EXPECT_GE(CFailingWrites::Opens(), 4);
    }
    EXPECT_FALSE(bDone);
    ExpectFailedRunKeptEverything(before, db, report, "");
    EXPECT_EQ(fs::last_write_time(m_folder.Hist(2)), written);
}

// The history of file 02 added stock after stock (its pages full), or day by day (part empty).
class HistCompactRoomTest : public HistCompactTest, public ::testing::WithParamInterface<bool> {};

// A disk without the room a file's compaction takes: the run stops before it writes anything of
// that file and says which folder lacks how much; with just the room it named, it is done.
TEST_P(HistCompactRoomTest, ADiskWithoutTheRoomStopsBeforeWritingAndNamesTheMegabytesNeeded)
{
    FillFile2(GetParam());
    OnSmallDisk(32, [this](const std::string& disk) {
        const std::string file = disk + "/HistDBJ/02.mdb";
        const std::string content = ReadAll(file);
        const int64_t rows = [&] {
            CDaoDatabase hist;
            hist.Open(file);
            return hist.QueryValue("SELECT count(*) FROM data").AsInt64();
        }();
        LeaveFree(disk, fs::file_size(file));
        std::string needed;
        {
            CHistDB db;
            CRecordedText progress;
            std::string report;
            EXPECT_FALSE(db.CompactDataBase(&progress, &report, 0));
            const std::vector<std::string> boxes = m_ui.Messages();
            ASSERT_EQ(boxes.size(), 1u) << report;
            std::smatch m;
            const std::regex text(R"((\S+) を再構成できません。(\S+) の空き容量が足りません（必要：(\d+\.\d) MB、空き：(\d+\.\d) MB）。ファイルは変更していません。\n不要なファイルを削除するなどして空き容量を増やしてから、もう一度再構成してください。)");
            ASSERT_TRUE(std::regex_match(boxes[0], m, text)) << boxes[0];
            EXPECT_EQ(m[1], file);
            EXPECT_EQ(m[2], disk + "/HistDBJ");
            char free[32];
            std::snprintf(free, sizeof free, "%.1f", std::floor(FreeBytes(disk) / kMegabyte * 10) / 10);
            EXPECT_EQ(m[4], free);
            needed = m[3];
            EXPECT_NE(report.find(boxes[0]), std::string::npos) << report;
            EXPECT_EQ(progress.m_texts.back(), "再構成は失敗しました。\n\n" + boxes[0]);
        }
        EXPECT_EQ(ReadAll(file), content);
        EXPECT_FALSE(fs::exists(disk + "/HistDBJ/~HistDB.tmp"));
        m_ui.Clear();
        const auto room = static_cast<uint64_t>(std::ceil(std::stod(needed) * kMegabyte / 4096)) * 4096;
        LeaveFree(disk, room);
        CHistDB db;
        std::string report;
        EXPECT_TRUE(db.CompactDataBase(nullptr, &report, 0)) << report;
        EXPECT_TRUE(m_ui.Messages().empty());
        CDaoDatabase hist;
        hist.Open(file);
        EXPECT_EQ(hist.QueryValue("SELECT count(*) FROM data").AsInt64(), rows);
        EXPECT_LT(fs::file_size(file), content.size());
    });
}

INSTANTIATE_TEST_SUITE_P(Fills, HistCompactRoomTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "DayByDay" : "StockByStock");
                         });

// A full disk at any step of a file's compaction is error 3026, told in plain words: the
// engine's statement goes into the report log, never into a box or the run's report.
TEST_F(HistCompactTest, AFullDiskAtAnyStepIsNotEnoughSpaceToldWithoutSql)
{
    const std::string folder = fs::canonical(m_folder.File("")).string();
    const struct {
        const char* step;
        std::function<void()> fail;
    } cases[] = {
        {"the copy", [] { zbtest::CFlushFaults::FailNext("~ZembraxJ.tmp", ENOSPC); }},
        {"the folder before the in-place write",
         [&] {
             zbtest::CFlushFaults::SetChooser(
                 [&](const std::string& path, bool) { return path == folder ? ENOSPC : 0; });
         }},
        {"the in-place write", [] { zbtest::CFlushFaults::FailNextCommitFlush("ZembraxJ.mdb-wal", ENOSPC); }},
        {"the log folded back into the file", [] { zbtest::CFlushFaults::FailNext("ZembraxJ.mdb", ENOSPC); }},
    };
    const std::vector<long> before = Census();
    const std::string log = m_folder.File("report.log");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        ASSERT_EQ(CReportLog::Open(log), "");
        m_ui.Clear();
        CHistDB db;
        CRecordedText progress;
        std::string report;
        c.fail();
        const bool bDone = db.CompactDataBase(&progress, &report, 0);
        zbtest::CFlushFaults::SetChooser(nullptr);
        zbtest::CFlushFaults::Heal();
        CReportLog::Open("");
        EXPECT_FALSE(bDone);
        const std::vector<std::string> boxes = m_ui.Messages();
        ASSERT_EQ(boxes.size(), 1u) << report;
        EXPECT_EQ(boxes[0].rfind(m_folder.File("ZembraxJ.mdb") + " の再構成中に " + folder +
                                     " の空き容量が足りなくなったため、再構成を止めました（エラー番号: 3026）。",
                                 0),
                  0u)
            << boxes[0];
        EXPECT_NE(report.find(boxes[0]), std::string::npos) << report;
        EXPECT_FALSE(HasSql(report)) << report;
        EXPECT_EQ(progress.m_texts.back(), "再構成は失敗しました。\n\n" + boxes[0]);
        EXPECT_NE(ReadAll(log).find("エラー番号: 3026\n詳細: Not enough space on disk."), std::string::npos)
            << ReadAll(log);
        fs::remove(log);
        EXPECT_EQ(Census(), before);
        EXPECT_FALSE(fs::exists(m_folder.File("~ZembraxJ.tmp")));
    }
}

// A compaction packs every page full. The next day's bar of each stock goes right after the
// stock's last bar, in the middle of the file: were that page still full, each stock would split
// it and the first collection after a compaction would write several pages per stock to the log.
TEST_F(HistCompactTest, TheDaysAfterACompactionWriteOnePagePerStockAndTheFileStaysPacked)
{
    // Stocks of file 02 with a year of bars each: a few pages per stock.
    std::vector<std::string> codes;
    for (int i = 0; i < 60; ++i)
        codes.push_back(std::to_string(1501 + 8 * i));
    const std::string path = m_folder.Hist(2);
    {
        CHistDB db;
        int mode = HIST_ADD_ASK;
        for (const std::string& code : codes)
            for (int day = 0; day < 250; ++day)
                ASSERT_EQ(db.AddNew(&mode, "", code, CDateTime(41000.0 + day), 100.1 + day, 99.3, 101.7 + day,
                                    100.9, 123456 + day),
                          HIST_ADD_ADDED);
        ASSERT_TRUE(db.CloseDB());
    }
    const std::vector<long> before = Census();
    CHistDB db;
    std::string report;
    ASSERT_TRUE(db.CompactDataBase(nullptr, &report, 0)) << report;
    EXPECT_EQ(Census(), before);

    // A packed copy of the compacted file: the compaction leaves at most a page per stock more.
    const std::string packed = m_folder.File("packed.db");
    int64_t pageSize = 0;
    {
        CDaoDatabase file;
        file.Open(path);
        file.VacuumInto(packed);
        pageSize = file.QueryValue("PRAGMA page_size").AsInt64();
        EXPECT_EQ(file.QueryValue("SELECT max(\"date\") FROM data").AsDouble(), 41249.0);
    }
    EXPECT_LE(fs::file_size(path), fs::file_size(packed) + codes.size() * pageSize);

    // Each day's new bars change one page per stock.
    for (int day = 0; day < 10; ++day) {
        int mode = HIST_ADD_ASK;
        for (const std::string& code : codes)
            ASSERT_EQ(db.AddNew(&mode, "", code, CDateTime(41250.0 + day), 200.1, 199.3, 201.7, 200.9, 654321),
                      HIST_ADD_ADDED);
        ASSERT_TRUE(db.CommitBars());
        const int64_t pages = (static_cast<int64_t>(fs::file_size(path + "-wal")) - 32) / (pageSize + 24);
        EXPECT_LE(pages, static_cast<int64_t>(codes.size()) + 1) << "day " << day + 1 << " after the compaction";
        ASSERT_TRUE(db.CloseDB());
    }
}

// The shapes of history a folder may have when the user compacts it.
struct SHistoryShape {
    const char* m_strName;
    int m_nStocks;
    int m_nDays;
    bool m_bDayByDay; // collected a day at a time, each day one run; else stock after stock
};

class HistCompactSizeTest : public HistCompactTest, public ::testing::WithParamInterface<SHistoryShape> {
protected:
    void Fill(const SHistoryShape& shape)
    {
        CHistDB db;
        int mode = HIST_ADD_ASK;
        const auto add = [&](int stock, int day) {
            return db.AddNew(&mode, "", std::to_string(1001 + 8900 / shape.m_nStocks * stock),
                             CDateTime(42000.0 + day), 100.1 + day, 99.3, 101.7 + day, 100.9, 123456 + stock * day);
        };
        if (shape.m_bDayByDay) {
            for (int day = 0; day < shape.m_nDays; ++day) {
                for (int stock = 0; stock < shape.m_nStocks; ++stock)
                    ASSERT_EQ(add(stock, day), HIST_ADD_ADDED);
                ASSERT_TRUE(db.CloseDB());
            }
        } else {
            for (int stock = 0; stock < shape.m_nStocks; ++stock)
                for (int day = 0; day < shape.m_nDays; ++day)
                    ASSERT_EQ(add(stock, day), HIST_ADD_ADDED);
        }
        ASSERT_TRUE(db.CloseDB());
    }
    std::vector<uintmax_t> HistSizes() const
    {
        std::vector<uintmax_t> sizes;
        for (int n = 0; n < 19; ++n)
            sizes.push_back(fs::file_size(m_folder.Hist(n)));
        return sizes;
    }
};

// Compaction is for taking space back: whatever room it leaves for the next bars comes out of
// what the file had spare, so no history file grows, a second compaction neither.
TEST_P(HistCompactSizeTest, NoHistoryFileGrowsAndEveryBarStays)
{
    Fill(GetParam());
    const std::vector<long> rows = Census();
    for (int run = 1; run <= 2; ++run) {
        const std::vector<uintmax_t> before = HistSizes();
        CHistDB db;
        std::string report;
        ASSERT_TRUE(db.CompactDataBase(nullptr, &report, 0)) << report;
        const std::vector<uintmax_t> after = HistSizes();
        for (int n = 0; n < 19; ++n)
            EXPECT_LE(after[n], before[n]) << "run " << run << ", file " << n;
        EXPECT_LE(std::accumulate(after.begin(), after.end(), uintmax_t{0}),
                  std::accumulate(before.begin(), before.end(), uintmax_t{0}))
            << "run " << run;
        EXPECT_EQ(Census(), rows) << "run " << run;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, HistCompactSizeTest,
    ::testing::Values(SHistoryShape{"AMonthCollectedDayByDay", 300, 20, true},
                      SHistoryShape{"AYearAddedStockByStock", 120, 250, false},
                      SHistoryShape{"ADecadeOfAFewStocks", 8, 2500, false}),
    [](const ::testing::TestParamInfo<SHistoryShape>& info) { return std::string(info.param.m_strName); });

// File systems that do not know their room (some FUSE mounts report no blocks at all) or report
// figures whose bytes do not fit 64 bits: the room is unknown, and the run goes on.
TEST_F(HistCompactTest, AFileSystemThatDoesNotTellItsRoomLetsEveryFileBeCompacted)
{
    FillFile2();
    const std::vector<long> before = Census();
    const struct {
        const char* name;
        zbtest::SDiskFigures figures;
    } cases[] = {
        {"no blocks", {0, 0, 4096}},
        {"blocks without a size", {1ULL << 30, 1ULL << 29, 0}},
        {"free bytes 2^64 + 4096", {1ULL << 53, (1ULL << 52) + 1, 4096}},
        {"every figure at its largest", {UINT64_MAX, UINT64_MAX, 1ULL << 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_ui.Clear();
        const zbtest::CDiskRoom room(fs::canonical(m_folder.File("")).string(), c.figures);
        CHistDB db;
        std::string report;
        EXPECT_TRUE(db.CompactDataBase(nullptr, &report, 0)) << report;
        EXPECT_EQ(m_ui.Messages(), std::vector<std::string>{});
        EXPECT_EQ(Census(), before);
    }
}

// Where the file system does not tell its room and the disk is full, the run goes on until a
// write finds no room: error 3026 in plain words, and every file keeps its rows.
TEST_F(HistCompactTest, AFullDiskThatDoesNotTellItsRoomStopsTheRunAtTheFullWriteAndKeepsEveryRow)
{
    FillFile2();
    OnSmallDisk(32, [this](const std::string& disk) {
        const std::vector<long> before = Census(disk);
        LeaveFree(disk, fs::file_size(disk + "/HistDBJ/02.mdb"));
        const zbtest::CDiskRoom room(disk, zbtest::SDiskFigures{0, 0, 4096});
        CHistDB db;
        std::string report;
        EXPECT_FALSE(db.CompactDataBase(nullptr, &report, 0));
        const std::vector<std::string> boxes = m_ui.Messages();
        ASSERT_EQ(boxes.size(), 1u) << report;
        EXPECT_NE(boxes[0].find(" の空き容量が足りなくなったため、再構成を止めました（エラー番号: 3026）。"),
                  std::string::npos)
            << boxes[0];
        EXPECT_EQ(Census(disk), before);
        EXPECT_FALSE(fs::exists(disk + "/HistDBJ/~HistDB.tmp"));
        EXPECT_FALSE(fs::exists(disk + "/HistDBJ/~HistDB.tmp.packed"));
    });
}

namespace {

// A compaction run on a disk that fills at the `nth` flush, counted from the start of `file`'s
// compaction (after `previous` is done, or from the run's start): that flush and every later one
// of the file's compaction fail with `error` (none when nth is 0). Returns the flushes of `file`'s
// compaction; `pDone` gets the run's result.
int CompactWithFailingFlush(const std::string& file, const std::string& previous, int nth, int error, bool* pDone)
{
    bool bArmed = previous.empty();
    int seen = 0;
    SetHistStepHook([&](const std::string& step) {
        if (step == "compact:folded:" + previous)
            bArmed = true;
        else if (step == "compact:folded:" + file)
            bArmed = false;
    });
    zbtest::CFlushFaults::SetChooser([&](const std::string&, bool) {
        return bArmed && ++seen >= nth && nth > 0 ? error : 0;
    });
    {
        CHistDB db;
        std::string report;
        *pDone = db.CompactDataBase(nullptr, &report, 0);
    }
    zbtest::CFlushFaults::SetChooser(nullptr);
    SetHistStepHook(nullptr);
    return seen;
}

} // namespace

// A disk that fills, or a quota that runs out, at any flush of a file's compaction, the main
// database's and a history file's that makes room for the next bars (its packed copy, the
// copies' logs and journals, the file's log, the folders): error 3026 in plain words, every file
// whole with its rows.
TEST_F(HistCompactTest, ENOSPCOrEDQUOTAtAnyFlushOfTheCompactionIsNotEnoughSpaceAndKeepsEveryFile)
{
    FillFile2(true);
    const std::vector<long> before = Census();
    const std::string saved = m_folder.File("saved");
    fs::create_directory(saved);
    fs::copy(m_folder.File("ZembraxJ.mdb"), saved);
    fs::copy(m_folder.File("HistDBJ"), saved + "/HistDBJ");
    const auto restore = [&] {
        fs::copy(saved + "/ZembraxJ.mdb", m_folder.File("ZembraxJ.mdb"), fs::copy_options::overwrite_existing);
        fs::copy(saved + "/HistDBJ", m_folder.File("HistDBJ"),
                 fs::copy_options::overwrite_existing | fs::copy_options::recursive);
    };
    const std::string main = m_folder.File("ZembraxJ.mdb");
    const std::pair<std::string, std::string> files[] = {{main, ""}, {m_folder.Hist(2), m_folder.Hist(1)}};
    for (const auto& [file, previous] : files) {
        bool bDone = false;
        restore();
        const int flushes = CompactWithFailingFlush(file, previous, 0, 0, &bDone);
        ASSERT_TRUE(bDone) << file;
        EXPECT_GE(flushes, 3) << file;
        for (int nth = 1; nth <= flushes; ++nth)
            for (const int error : {ENOSPC, EDQUOT}) {
                const std::string why = file + ", flush " + std::to_string(nth) + " of " + std::to_string(flushes) +
                                        (error == ENOSPC ? ", ENOSPC" : ", EDQUOT");
                restore();
                m_ui.Clear();
                CompactWithFailingFlush(file, previous, nth, error, &bDone);
                EXPECT_FALSE(bDone) << why;
                const std::vector<std::string> boxes = m_ui.Messages();
                ASSERT_EQ(boxes.size(), 1u) << why;
                EXPECT_EQ(boxes[0].find(file + " の再構成中に "), 0u) << why << "\n" << boxes[0];
                EXPECT_NE(boxes[0].find("（エラー番号: 3026）"), std::string::npos) << why << "\n" << boxes[0];
                EXPECT_EQ(Census(), before) << why;
                EXPECT_EQ(Damaged(), std::vector<std::string>{}) << why;
                for (const char* left : {"~ZembraxJ.tmp", "HistDBJ/~HistDB.tmp", "HistDBJ/~HistDB.tmp.packed"})
                    EXPECT_FALSE(fs::exists(m_folder.File(left))) << left << " " << why;
            }
    }
}

namespace {

// Writes `value` into the 4 bytes at `offset` of the database header of `path`, big-endian.
void PatchHeader(const std::string& path, int offset, uint32_t value)
{
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(offset);
    for (int shift = 24; shift >= 0; shift -= 8)
        file.put(static_cast<char>(value >> shift & 0xff));
}

} // namespace

// A disk too full to open a file (its log's index takes room): the need comes from the file's
// header, whose page count may be stale (a write by an older program leaves it so, with a change
// counter that no longer matches it). The need stays within what the file can take.
TEST_F(HistCompactTest, OnADiskTooFullToOpenAFileAStaleHeaderAsksForNoMoreThanTheFileTakes)
{
    OnSmallDisk(32, [this](const std::string& disk) {
        const std::string file = disk + "/ZembraxJ.mdb";
        PatchHeader(file, 92, 0x7fffffff);   // the change counter the page count was written with
        PatchHeader(file, 28, 1);            // pages
        PatchHeader(file, 36, 2);            // free pages
        const std::string content = ReadAll(file);
        LeaveFree(disk, 0);
        CHistDB db;
        std::string report;
        EXPECT_FALSE(db.CompactDataBase(nullptr, &report, 0));
        const std::vector<std::string> boxes = m_ui.Messages();
        ASSERT_EQ(boxes.size(), 1u) << report;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(boxes[0], m, std::regex(R"(^(\S+) を再構成できません。.*（必要：(\d+\.\d) MB)")))
            << boxes[0];
        EXPECT_EQ(m[1], file);
        EXPECT_LE(std::stod(m[2]), 3 * static_cast<double>(content.size()) / kMegabyte + 1) << boxes[0];
        EXPECT_EQ(ReadAll(file), content);
    });
}
