// A damaged main database at start: the question, going on with what can be read, quitting,
// a full disk on the way; a main database that lacks a table; a later engine error of a damaged
// file.
#include "MainDbFixture.h"

#include "db/ZembraxDB.h"
#include "support/FileStepKill.h"
#include "support/OwnDisk.h"

#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

// The buttons of the question about a damaged file.
constexpr int kQuit = 0;
constexpr int kGoOn = 1;

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Files of the folder whose names begin with `prefix` (a database's logs beside it left out).
std::vector<std::string> FilesStartingWith(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        const bool log = name.size() > 4 && (name.ends_with("-wal") || name.ends_with("-shm"));
        if (name.rfind(prefix, 0) == 0 && !log)
            out.push_back(e.path().string());
    }
    return out;
}

// Writes 0xA5 over page `page` (from 1) of the closed database file.
void OverwritePage(const std::string& path, long page)
{
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    unsigned char head[18] = {};
    f.read(reinterpret_cast<char*>(head), sizeof head);
    const long size = head[16] * 256 + head[17] == 1 ? 65536 : head[16] * 256 + head[17];
    f.seekp((page - 1) * size);
    const std::string fill(static_cast<size_t>(size), '\xA5');
    f.write(fill.data(), size);
}

class MainDbRecovery : public MainDbFixture {
protected:
    // A main database as the start leaves it, with stocks, trades and memos in it, closed.
    void MakeFilledDatabase()
    {
        Start();
        CJetTransaction tr(Db());
        CJetStatement code = Db().Prepare("INSERT INTO code (code, name) VALUES (?, ?)");
        CJetStatement trade = Db().Prepare(
            "INSERT INTO history (date, code, price, unit, kind) VALUES (?, ?, ?, 100, '買')");
        CJetStatement memo = Db().Prepare("INSERT INTO memo (code, date, memo) VALUES (?, 43000, ?)");
        for (int n = 0; n < 400; ++n) {
            const std::string c = std::to_string(1300 + n);
            code.Bind(1, c);
            code.Bind(2, "銘柄" + c + std::string(40, 'x'));
            code.Execute();
            trade.Bind(1, CJetValue::Date(43000 + n));
            trade.Bind(2, c);
            trade.Bind(3, 100.0 + n);
            trade.Execute();
            if (n % 4 == 0) {
                memo.Bind(1, c);
                memo.Bind(2, "メモ " + c + std::string(100, 'm'));
                memo.Execute();
            }
        }
        tr.Commit();
        m_rows = RowCounts();
        m_db.Close();
    }

    // Rows of every table of the main database.
    std::map<std::string, long long> RowCounts()
    {
        std::map<std::string, long long> rows;
        for (const std::string& t : Db().GetTableNames())
            rows[t] = Count("SELECT count(*) FROM " + zb::jet::QuoteName(t));
        return rows;
    }

    long RootPage(const std::string& table)
    {
        return static_cast<long>(
            Db().QueryValue("SELECT rootpage FROM sqlite_master WHERE name = ?", {CJetValue(table)}).AsInt64());
    }

    // The middle one of the pages that hold the rows of `table`.
    long MiddleLeafPage(const std::string& table)
    {
        CJetStatement st = Db().Prepare("SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY pageno");
        st.Bind(1, table);
        std::vector<long> pages;
        while (st.Step())
            pages.push_back(static_cast<long>(st.GetInt64(0)));
        return pages.empty() ? 0 : pages[pages.size() / 2];
    }

    // The rows that the leaf page `page` of `table` holds (none for an inner page).
    long long RowsOnPage(const std::string& table, long page)
    {
        return Db().QueryValue("SELECT ncell FROM dbstat WHERE name = ? AND pageno = ? AND pagetype = 'leaf'",
                               {CJetValue(table), CJetValue(static_cast<int64_t>(page))})
            .AsInt64();
    }

    // The start's check, answered "go on", on a disk of its own that holds a copy of the damaged
    // main database and that `prepare` readies (given the disk and the file's size): the start
    // ends, the file is as it was, and `check` gets the file and the boxes.
    void StartOnOwnDisk(const std::function<bool(const std::string& disk, long long size)>& prepare,
                        const std::function<void(const std::string& path, const std::vector<std::string>& boxes)>& check)
    {
        const std::string damaged = Bytes(m_app->m_strMdbPath);
        const std::string disk = m_dir.File("disk");
        fs::create_directory(disk);
        const zbtest::EOwnDisk result = zbtest::RunOnOwnDisk(disk, "4m", [&] {
            const std::string path = disk + "/ZembraxJ.mdb";
            fs::copy_file(m_app->m_strMdbPath, path);
            if (!prepare(disk, static_cast<long long>(damaged.size())))
                return false;
            ::setenv("ZEMBRAX_HOME", disk.c_str(), 1);
            CZembraxAppCore app;
            SetAppCore(&app);
            CScriptedUserServices ui;
            ui.QueueAnswer(kGoOn);
            EXPECT_FALSE(app.CheckDataBase());
            EXPECT_EQ(Bytes(path), damaged);
            check(path, ui.Messages());
            SetAppCore(nullptr);
            return !::testing::Test::HasFailure();
        });
        if (result == zbtest::EOwnDisk::NoRight)
            GTEST_SKIP() << zbtest::NoMountRightText();
        EXPECT_EQ(result, zbtest::EOwnDisk::Passed);
    }

    // A new application core, as the next start makes it.
    void NextStart()
    {
        m_db.Close();
        m_app = std::make_unique<CZembraxAppCore>();
        SetAppCore(m_app.get());
        m_ui.Clear();
    }

    std::map<std::string, long long> m_rows; // of the sound database
};

} // namespace

// Page 2 (the root of table code) or a page in the middle of the trades overwritten: the start
// names the file and the way out; going on keeps every table that can be read, row for row,
// names the rest, and keeps the damaged file under a dated name; quitting changes nothing.
TEST_F(MainDbRecovery, ADamagedMainDatabaseIsToldWithAWayOut)
{
    const struct {
        const char* what;
        const char* table;
        bool root;
    } cases[] = {{"page 2, the root of table code", "code", true},
                 {"a middle page of the trades", "history", false}};
    for (const auto& c : cases) {
        for (const bool goOn : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (goOn ? ", going on" : ", quitting"));
            NextStart();
            fs::remove_all(m_dir.Path());
            fs::create_directory(m_dir.Path());
            MakeFilledDatabase();
            const long page = c.root ? RootPage(c.table) : MiddleLeafPage(c.table);
            const long long lostRows = RowsOnPage(c.table, page);
            m_db.Close();
            ASSERT_TRUE(c.root ? page == 2 : page > 2) << page;
            const std::string path = m_app->m_strMdbPath;
            OverwritePage(path, page);
            const std::string damaged = Bytes(path);

            NextStart();
            m_ui.QueueAnswer(goOn ? kGoOn : kQuit);
            const bool started = m_app->CheckDataBase();
            ASSERT_GE(m_ui.Entries().size(), 1u);
            const std::string question = m_ui.Entries()[0].text;
            EXPECT_EQ(m_ui.Entries()[0].kind, "ask");
            EXPECT_NE(question.find(path + " は壊れています（検査で"), std::string::npos) << question;
            EXPECT_EQ(question.find("Page "), std::string::npos) << question; // the engine's findings go to the log
            EXPECT_NE(question.find("読み取れる内容で続ける"), std::string::npos) << question;
            EXPECT_NE(question.find("バックアップのコピー"), std::string::npos) << question;
            EXPECT_NE(question.find(path + ".damaged-"), std::string::npos) << question;
            if (!goOn) {
                EXPECT_FALSE(started);
                EXPECT_EQ(m_ui.Entries().size(), 1u);
                EXPECT_EQ(Bytes(path), damaged);
                EXPECT_TRUE(FilesStartingWith(m_dir.Path(), "ZembraxJ.mdb.").empty());
                EXPECT_TRUE(FilesStartingWith(m_dir.Path(), "~ZembraxJ").empty());
                for (const char* log : {"-wal", "-shm"})
                    EXPECT_FALSE(fs::exists(path + log)) << log;
                continue;
            }
            ASSERT_TRUE(started);
            ASSERT_TRUE(m_app->AddMdbTable(path));
            const std::vector<std::string> aside = FilesStartingWith(m_dir.Path(), "ZembraxJ.mdb.damaged-");
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(Bytes(aside[0]), damaged);
            for (const char* log : {"-wal", "-shm"})
                EXPECT_FALSE(fs::exists(aside[0] + log)) << log;
            ASSERT_EQ(m_ui.Messages().size(), 2u);
            const std::string result = m_ui.Messages()[1];
            EXPECT_NE(result.find("次の表には読み取れないところがありました"), std::string::npos) << result;
            EXPECT_NE(result.find(aside[0]), std::string::npos) << result;
            const std::map<std::string, long long> rows = RowCounts();
            for (const auto& [table, count] : m_rows) {
                ASSERT_TRUE(rows.count(table)) << table;
                if (table == c.table) {
                    // The rows of the leaf pages that the damage cut off from the table's tree
                    // are found again; those of the overwritten page alone are lost.
                    EXPECT_EQ(rows.at(table), count - lostRows) << table;
                    EXPECT_NE(result.find("  " + table), std::string::npos) << result;
                } else {
                    EXPECT_EQ(rows.at(table), count) << table;
                    EXPECT_EQ(result.find("  " + table), std::string::npos) << table << ": " << result;
                }
            }
            EXPECT_EQ(Db().QueryValue("PRAGMA quick_check").AsString(), "ok");
            NextStart(); // the next start finds a sound file and says nothing
            ASSERT_TRUE(m_app->CheckDataBase());
            EXPECT_TRUE(m_ui.Messages().empty());
        }
    }
}

// A file that is no database at all: asked about the same way; going on reads nothing, says so,
// and the upgrade makes every table of a new main database.
TEST_F(MainDbRecovery, AFileThatIsNoDatabaseIsAskedAboutAndGoingOnStartsEmpty)
{
    const std::string path = m_app->m_strMdbPath;
    const std::string garbage(3000, 'z');
    std::ofstream(path, std::ios::binary) << garbage;
    m_ui.QueueAnswer(kGoOn);
    ASSERT_TRUE(m_app->CheckDataBase());
    ASSERT_TRUE(m_app->AddMdbTable(path));
    ASSERT_EQ(m_ui.Messages().size(), 2u);
    EXPECT_NE(m_ui.Messages()[0].find(path + " は壊れています"), std::string::npos) << m_ui.Messages()[0];
    EXPECT_NE(m_ui.Messages()[1].find("何も読み取れませんでした"), std::string::npos) << m_ui.Messages()[1];
    const std::vector<std::string> aside = FilesStartingWith(m_dir.Path(), "ZembraxJ.mdb.damaged-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(Bytes(aside[0]), garbage);
    EXPECT_EQ(Count("SELECT count(*) FROM \"group\""), 20);
    EXPECT_EQ(Count("SELECT count(*) FROM code"), 0);
}

// A main database that lacks only some tables keeps what it holds: the upgrade makes the
// missing ones, nothing is set aside and nothing is asked.
TEST_F(MainDbRecovery, AMissingTableIsMadeAndTheRestKept)
{
    for (const char* lost : {"code", "memo", "group"}) {
        SCOPED_TRACE(lost);
        NextStart();
        fs::remove_all(m_dir.Path());
        fs::create_directory(m_dir.Path());
        MakeFilledDatabase();
        Db().DropTable(lost);
        m_db.Close();
        NextStart();
        ASSERT_TRUE(m_app->CheckDataBase());
        ASSERT_TRUE(m_app->AddMdbTable(m_app->m_strMdbPath));
        EXPECT_TRUE(m_ui.Messages().empty());
        EXPECT_TRUE(FilesStartingWith(m_dir.Path(), "ZembraxJ.mdb.").empty());
        EXPECT_FALSE(m_app->m_bNewDatabase);
        for (const auto& [table, count] : m_rows)
            EXPECT_EQ(Count("SELECT count(*) FROM " + zb::jet::QuoteName(table)),
                      table == lost ? (table == std::string("group") ? 20 : 0) : count)
                << table;
        EXPECT_TRUE(Db().FieldExists("code", "sbmd")); // made whole, with the upgrade's columns
    }
}

// An engine error that means a damaged file, met after the start, says so in plain words with
// what the user can do; the engine's number and text go to the report log.
TEST_F(MainDbRecovery, ALaterDamagedFileErrorSaysWhatToDo)
{
    MakeFilledDatabase();
    const long page = RootPage("code");
    m_db.Close();
    OverwritePage(m_app->m_strMdbPath, page);
    try {
        Db().QueryValue("SELECT count(*) FROM code NOT INDEXED");
        FAIL() << "the damaged table was read";
    } catch (const CDaoException& e) {
        m_app->m_errReporter.ReportDaoException(&e, ZB_HERE, "CZembraxView::EasySearch", "");
    }
    m_db.Close();
    // The same through the access object the lists and searches use.
    CZembraxDB access(m_app->m_strProvider, m_app->m_strMdbPath);
    EXPECT_FALSE(access.ZBDBExecute("DELETE FROM code"));
    ASSERT_EQ(m_ui.Messages().size(), 2u);
    for (const std::string& box : m_ui.Messages()) {
        EXPECT_NE(box.find("データベースファイル " + m_app->m_strMdbPath + " が壊れている"), std::string::npos) << box;
        EXPECT_NE(box.find("バックアップのコピー"), std::string::npos) << box;
        EXPECT_NE(box.find("次に起動したとき"), std::string::npos) << box;
    }
    // The box is plain words; where the error was met and the engine's own text are logged.
    for (const std::string& box : m_ui.Messages()) {
        EXPECT_NE(box.find("（エラー番号 3343）"), std::string::npos) << box;
        EXPECT_EQ(box.find(".cpp("), std::string::npos) << box;
        EXPECT_EQ(box.find("Unrecognized"), std::string::npos) << box;
    }
    for (const std::vector<std::string>* log : {&m_app->m_errReporter.m_arrReport, &access.m_arrReport}) {
        ASSERT_FALSE(log->empty());
        EXPECT_NE(log->back().find("Unrecognized database format"), std::string::npos) << log->back();
        EXPECT_NE(log->back().find(".cpp("), std::string::npos) << log->back();
    }
}

// The disk fills while the new file is written: the damaged file stays as it was, in its place,
// no half-made file is left, and the box says what happened and what to do.
TEST_F(MainDbRecovery, AFullDiskWhileTheSalvageIsWrittenKeepsTheOldFile)
{
    MakeFilledDatabase();
    const long page = MiddleLeafPage("history");
    m_db.Close();
    OverwritePage(m_app->m_strMdbPath, page);
    const auto fill = [](const std::string& disk, long long size) {
        // Room for a third of a copy.
        struct statvfs st {};
        if (::statvfs(disk.c_str(), &st) != 0)
            return false;
        const long long room = static_cast<long long>(st.f_bavail) * st.f_frsize;
        const long long keep = size / 3;
        std::ofstream filler(disk + "/filler", std::ios::binary);
        const std::string block(4096, 'f');
        for (long long n = 0; n + keep < room; n += static_cast<long long>(block.size()))
            filler.write(block.data(), static_cast<std::streamsize>(block.size()));
        return true;
    };
    StartOnOwnDisk(fill, [](const std::string& path, const std::vector<std::string>& boxes) {
        const std::string disk = path.substr(0, path.rfind('/'));
        EXPECT_TRUE(FilesStartingWith(disk, "ZembraxJ.mdb.").empty());
        EXPECT_TRUE(FilesStartingWith(disk, "~ZembraxJ").empty());
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_NE(boxes[1].find("ディスクの空き容量が足りません"), std::string::npos) << boxes[1];
        EXPECT_NE(boxes[1].find(path + " は何も変えずに残してあります"), std::string::npos) << boxes[1];
    });
}

// A damaged main database beside a sound copy that an interrupted compaction left: the copy
// comes back in its place without a question, and the damaged file is kept aside.
TEST_F(MainDbRecovery, ASoundCompactionCopyComesBackInPlaceOfADamagedFile)
{
    MakeFilledDatabase();
    const long page = RootPage("code");
    m_db.Close();
    const std::string path = m_app->m_strMdbPath;
    fs::copy_file(path, m_dir.File("~ZembraxJ.bak"));
    OverwritePage(path, page);
    const std::string damaged = Bytes(path);
    NextStart();
    ASSERT_TRUE(m_app->CheckDataBase());
    ASSERT_EQ(m_ui.Entries().size(), 1u);
    EXPECT_EQ(m_ui.Entries()[0].kind, "message");
    EXPECT_NE(m_ui.Entries()[0].text.find("~ZembraxJ.bak から復元しました"), std::string::npos) << m_ui.Entries()[0].text;
    const std::vector<std::string> aside = FilesStartingWith(m_dir.Path(), "ZembraxJ.mdb.unusable-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(Bytes(aside[0]), damaged);
    EXPECT_EQ(RowCounts(), m_rows);
}

namespace {

// A damaged main database (the middle page of the trades overwritten), ready for the kills.
class MainDbRecoveryKill : public MainDbRecovery {
protected:
    void SetUp() override
    {
        MakeFilledDatabase();
        const long page = MiddleLeafPage("history");
        m_lost = RowsOnPage("history", page);
        m_db.Close();
        OverwritePage(m_app->m_strMdbPath, page);
        m_damaged = Bytes(m_app->m_strMdbPath);
        m_folder = m_app->m_strMdbPath.substr(0, m_app->m_strMdbPath.rfind('/') + 1);
    }

    // Runs the start's check and salvage in a child that is killed just before its step `kill`
    // (0: never); the steps it took.
    int SalvageKilledAt(int kill)
    {
        std::fflush(nullptr);
        int pipe[2];
        if (::pipe(pipe) != 0)
            return -1;
        const pid_t child = fork();
        if (child == 0) {
            ::close(pipe[0]);
            NextStart();
            m_ui.QueueAnswer(kGoOn);
            zbtest::CFileStepKill::Watch(m_folder);
            zbtest::CFileStepKill::KillBefore(kill);
            const bool started = m_app->CheckDataBase();
            const int steps = zbtest::CFileStepKill::Steps();
            (void)!::write(pipe[1], &steps, sizeof steps);
            ::_exit(started ? 0 : 1);
        }
        ::close(pipe[1]);
        int steps = -1, status = 0;
        if (::read(pipe[0], &steps, sizeof steps) != sizeof steps)
            steps = -1;
        ::close(pipe[0]);
        ::waitpid(child, &status, 0);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        EXPECT_EQ(killed, kill > 0 && steps < 0) << "status " << status;
        return steps;
    }

    // After a start that answers "go on" to any question: a whole main database with every
    // readable row, the damaged file kept once, and nothing else of the salvage left.
    void ExpectWholeAfterNextStart()
    {
        NextStart();
        m_ui.QueueAnswer(kGoOn);
        ASSERT_TRUE(m_app->CheckDataBase());
        ASSERT_TRUE(m_app->AddMdbTable(m_app->m_strMdbPath));
        struct stat st {};
        ASSERT_EQ(::stat(m_app->m_strMdbPath.c_str(), &st), 0);
        EXPECT_EQ(st.st_nlink, 1u);
        for (const auto& [table, count] : m_rows)
            EXPECT_EQ(Count("SELECT count(*) FROM " + zb::jet::QuoteName(table)),
                      table == "history" ? count - m_lost : count)
                << table;
        EXPECT_EQ(Db().QueryValue("PRAGMA quick_check").AsString(), "ok");
        m_db.Close();
        const std::vector<std::string> aside = FilesStartingWith(m_dir.Path(), "ZembraxJ.mdb.damaged-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(Bytes(aside[0]), m_damaged);
        for (const char* log : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(fs::exists(aside[0] + log)) << log;
        EXPECT_TRUE(FilesStartingWith(m_dir.Path(), "~ZembraxJ").empty());
    }

    // Right after a kill, before any start: the main name holds the damaged file (whose dated
    // name, where made, is a second link to it) or the whole new one; never nothing.
    void ExpectMainNameHeldAfterKill()
    {
        const std::string path = m_app->m_strMdbPath;
        ASSERT_TRUE(fs::exists(path)) << "the main name holds no file";
        if (Bytes(path) == m_damaged) {
            for (const std::string& aside : FilesStartingWith(m_dir.Path(), "ZembraxJ.mdb.damaged-"))
                EXPECT_TRUE(fs::equivalent(aside, path)) << aside;
            return;
        }
        CDaoDatabase fresh;
        fresh.Open(path, false, true);
        EXPECT_EQ(fresh.QueryValue("PRAGMA quick_check").AsString(), "ok");
        EXPECT_EQ(fresh.QueryValue("SELECT count(*) FROM memo").AsInt64(), m_rows.at("memo"));
    }

    std::string m_damaged;
    std::string m_folder;
    long long m_lost = 0;
};

} // namespace

// A kill just before any rename, link or removal of the salvage, and the next start: the main
// database is whole (the damaged file, salvaged again, or the new one) and nothing is lost.
TEST_F(MainDbRecoveryKill, AKillAtAnyStepOfTheSalvageLosesNothing)
{
    const int steps = SalvageKilledAt(0);
    ASSERT_GT(steps, 3);
    const std::string original = m_damaged;
    for (int kill = 1; kill <= steps; ++kill) {
        SCOPED_TRACE("killed before step " + std::to_string(kill) + " of " + std::to_string(steps));
        fs::remove_all(m_dir.Path());
        fs::create_directory(m_dir.Path());
        std::ofstream(m_app->m_strMdbPath, std::ios::binary) << original;
        ASSERT_LT(SalvageKilledAt(kill), 0);
        ExpectMainNameHeldAfterKill();
        ExpectWholeAfterNextStart();
        if (HasFailure())
            break;
    }
}

// Where the main database is missing beside what a salvage left: an exchange whose new file is
// whole is finished and told; a kept damaged file alone is asked about, never silently replaced
// by an empty database.
TEST_F(MainDbRecoveryKill, AMissingMainDatabaseBesideASalvageIsNeverMadeEmptyWithoutAWord)
{
    const std::string path = m_app->m_strMdbPath;
    const std::string aside = path + ".damaged-20261201-101010";
    const std::string fresh = m_dir.File("~ZembraxJ.mdb.salvage");
    // An older build killed between its two renames: the damaged file moved, the new one whole.
    m_ui.QueueAnswer(kGoOn);
    ASSERT_TRUE(m_app->CheckDataBase());
    m_db.Close();
    const std::vector<std::string> made = FilesStartingWith(m_dir.Path(), "ZembraxJ.mdb.damaged-");
    ASSERT_EQ(made.size(), 1u);
    fs::rename(path, fresh);
    fs::rename(made[0], aside);
    ExpectWholeAfterNextStart();
    ASSERT_GE(m_ui.Messages().size(), 1u);
    EXPECT_NE(m_ui.Messages()[0].find("置き換えを終えて起動します"), std::string::npos) << m_ui.Messages()[0];
    EXPECT_NE(m_ui.Messages()[0].find(aside), std::string::npos) << m_ui.Messages()[0];

    // Only the kept damaged file: asked; quitting changes nothing, reading it again salvages.
    constexpr int kReadAgain = 2;
    fs::remove(path);
    for (const int answer : {kQuit, kReadAgain}) {
        SCOPED_TRACE(answer);
        NextStart();
        m_ui.QueueAnswer(answer);
        const bool started = m_app->CheckDataBase();
        ASSERT_GE(m_ui.Entries().size(), 1u);
        EXPECT_EQ(m_ui.Entries()[0].kind, "ask");
        EXPECT_NE(m_ui.Entries()[0].text.find(path + " がありません"), std::string::npos) << m_ui.Entries()[0].text;
        EXPECT_NE(m_ui.Entries()[0].text.find(aside), std::string::npos) << m_ui.Entries()[0].text;
        EXPECT_EQ(started, answer == kReadAgain);
        EXPECT_EQ(fs::exists(path), answer == kReadAgain);
    }
    ASSERT_TRUE(m_app->AddMdbTable(path));
    EXPECT_EQ(Count("SELECT count(*) FROM history"), m_rows.at("history") - m_lost);
    EXPECT_EQ(Count("SELECT count(*) FROM memo"), m_rows.at("memo"));
}

// A main database cut to half its length (a copy that stopped, a disk that filled): every table
// whose pages lie in the part that is left keeps all its rows, though the schema names root
// pages past the end.
TEST_F(MainDbRecovery, ACutMainDatabaseKeepsEveryTableThatCanStillBeRead)
{
    MakeFilledDatabase();
    const std::string path = m_app->m_strMdbPath;
    const long long pageSize = Count("PRAGMA page_size");
    const long long keptPages = Count("PRAGMA page_count") / 2;
    std::set<std::string> whole;
    for (const auto& [table, count] : m_rows) {
        const long long last = Db().QueryValue("SELECT max(pageno) FROM dbstat WHERE name = ?", {CJetValue(table)}).AsInt64();
        if (last <= keptPages)
            whole.insert(table);
    }
    ASSERT_GE(whole.size(), 3u);
    ASSERT_LT(whole.size(), m_rows.size()); // some tables' roots lie past the cut
    m_db.Close();
    fs::resize_file(path, static_cast<uintmax_t>(keptPages * pageSize));
    NextStart();
    m_ui.QueueAnswer(kGoOn);
    ASSERT_TRUE(m_app->CheckDataBase());
    ASSERT_TRUE(m_app->AddMdbTable(path));
    ASSERT_EQ(m_ui.Messages().size(), 2u);
    const std::string result = m_ui.Messages()[1];
    for (const auto& [table, count] : m_rows) {
        if (!whole.count(table))
            continue;
        EXPECT_EQ(Count("SELECT count(*) FROM " + zb::jet::QuoteName(table)), count) << table;
        EXPECT_EQ(result.find("  " + table), std::string::npos) << table << ": " << result;
    }
    EXPECT_EQ(result.find("何も読み取れませんでした"), std::string::npos) << result;
}

// A program folder on a read-only disk: the box gives that as the cause, not a full disk, and
// the damaged file stays in its place.
TEST_F(MainDbRecovery, AReadOnlyFolderIsToldAsTheCause)
{
    MakeFilledDatabase();
    const long page = RootPage("code");
    m_db.Close();
    OverwritePage(m_app->m_strMdbPath, page);
    const auto readOnly = [](const std::string& disk, long long) {
        return ::mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    };
    StartOnOwnDisk(readOnly, [](const std::string& path, const std::vector<std::string>& boxes) {
        const std::string folder = path.substr(0, path.rfind('/') + 1);
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_NE(boxes[1].find("フォルダ " + folder + " に書き込めません（読み取り専用のディスクです）"), std::string::npos)
            << boxes[1];
        EXPECT_EQ(boxes[1].find("空き容量"), std::string::npos) << boxes[1];
        EXPECT_EQ(boxes[1].find("not a valid path"), std::string::npos) << boxes[1];
    });
}
