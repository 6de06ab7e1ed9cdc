// Creation and recovery at start, the checks of the table of stocks and the schema helpers.
#include "MainDbFixture.h"

#include "platform/jet/DaoTableDef.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The temporary stream is closed at the end of the statement, so the one-byte file is complete
// when this returns. A file already there is cut to that byte.
void Touch(const std::string& path) { std::ofstream(path) << "x"; }
// Uses stat, so a folder counts as existing too, and a symbolic link counts only if its target is
// there.
bool Exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

using MainDbCreate = MainDbFixture;

TEST_F(MainDbCreate, NewFileHasSevenTablesAndTenGroups)
{
    // Three leftovers that the check has to clear away before it makes a new main file. The
    // asserts at the end look for each of them again.
    Touch(m_dir.File("~ZembraxJ.tmp"));
    Touch(m_dir.File("~Zembrax.bak"));
    Touch(m_dir.File("ZembraxJ.dat"));
    Touch(m_dir.File("~ZembraxJ.bak")); // not a leftover of this step: stays
    ASSERT_TRUE(m_app->CheckDataBase());
    EXPECT_TRUE(m_app->m_bNewDatabase);
    EXPECT_EQ(Db().GetTableNames(), (std::vector<std::string>{"code", "group", "history", "regist", "memo",
                                                               "CollectChart", "ChartList"}));
    // Checks two facts with one number: ten groups whose highest notice is 9 give 10 * 100 + 9 =
    // 1009.
    EXPECT_EQ(Count("SELECT count(*) * 100 + max(notice) FROM \"group\""), 1009);
    EXPECT_FALSE(Exists(m_dir.File("~ZembraxJ.tmp")));
    EXPECT_FALSE(Exists(m_dir.File("~Zembrax.bak")));
    EXPECT_FALSE(Exists(m_dir.File("ZembraxJ.dat")));
    EXPECT_TRUE(Exists(m_dir.File("~ZembraxJ.bak"))); // not a database, so not taken as the main file either
}

TEST_F(MainDbCreate, ExistingFileIsLeftAlone)
{
    Start();
    // Start() ran on the first core, which created the file. A new core is needed so that
    // m_bNewDatabase tells only what this second check found.
    m_app = std::make_unique<CZembraxAppCore>();
    SetAppCore(m_app.get());
    Db().Execute("INSERT INTO code (code) VALUES ('1301')");
    ASSERT_TRUE(m_app->CheckDataBase());
    EXPECT_FALSE(m_app->m_bNewDatabase);
    EXPECT_EQ(Count("SELECT count(*) FROM code"), 1);
}

TEST_F(MainDbCreate, MissingMainFileComesBackFromItsCompactionCopy)
{
    Start();
    Db().Execute("INSERT INTO code (code) VALUES ('1301')");
    // Db() opens a file only when m_db is closed. Without this, the count at the end would go
    // through the connection to the renamed file, not through what the check put back.
    m_db.Close();
    ASSERT_EQ(std::rename(m_app->m_strMdbPath.c_str(), m_dir.File("~ZembraxJ.tmp").c_str()), 0);
    m_app = std::make_unique<CZembraxAppCore>();
    SetAppCore(m_app.get());
    ASSERT_TRUE(m_app->CheckDataBase());
    EXPECT_FALSE(m_app->m_bNewDatabase);
    EXPECT_EQ(Count("SELECT count(*) FROM code"), 1);
}

TEST_F(MainDbCreate, AnUnusableMainFileIsMovedAsideAndReplacedOnce)
{
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::string bytes;
        bool withCopy;
    } cases[] = {
        {"empty", "", false},
        {"empty, with a usable compaction copy", "", true},
    };
    for (const Case& c : cases) {
        // Each case gets its own folder, made before the core, in the same order as the fixture
        // does it, so that the core's main path lies in it.
        zbtest::CTempDir dir(true);
        auto app = std::make_unique<CZembraxAppCore>();
        SetAppCore(app.get());
        CScriptedUserServices ui;
        if (c.withCopy) {
            ASSERT_TRUE(app->CheckDataBase());
            CDaoDatabase db;
            db.Open(app->m_strMdbPath);
            db.Execute("INSERT INTO code (code) VALUES ('1301')");
            db.Close();
            // The sound database with its one stock becomes the compaction copy. That row is how
            // the last count tells a restored copy (1) from a newly made file (0).
            fs::rename(app->m_strMdbPath, dir.File("~ZembraxJ.bak"));
            // The check above made a new file, so the flag is put back before the call under test.
            app->m_bNewDatabase = false;
        }
        // With no bytes to write, this still creates the main file, zero bytes long.
        std::ofstream(app->m_strMdbPath, std::ios::binary) << c.bytes;
        ASSERT_TRUE(app->CheckDataBase()) << c.what;
        std::vector<std::string> aside;
        // The name set aside has a further part after the prefix, so it is searched for by its
        // beginning. Exactly one match shows that the file was moved once.
        for (const auto& e : fs::directory_iterator(dir.File("")))
            if (e.path().filename().string().rfind("ZembraxJ.mdb.unusable-", 0) == 0)
                aside.push_back(e.path().string());
        ASSERT_EQ(aside.size(), 1u) << c.what;
        EXPECT_EQ(fs::file_size(aside[0]), c.bytes.size()) << c.what;
        ASSERT_EQ(ui.Messages().size(), 1u) << c.what;
        EXPECT_NE(ui.Messages()[0].find(aside[0]), std::string::npos) << ui.Messages()[0];
        EXPECT_EQ(app->m_bNewDatabase, !c.withCopy) << c.what;
        CDaoDatabase db;
        db.Open(app->m_strMdbPath);
        EXPECT_EQ(db.QueryValue("SELECT count(*) FROM code").AsInt64(), c.withCopy ? 1 : 0) << c.what;
        db.Close();
        ui.Clear();
        ASSERT_TRUE(app->CheckDataBase()); // told once: the next start finds a good file
        EXPECT_TRUE(ui.Messages().empty()) << c.what;
        // The core of this case is destroyed at the end of the pass, so the global pointer goes
        // back to the fixture's core first.
        SetAppCore(m_app.get());
    }
}

TEST_F(MainDbCreate, UndeletableLeftoverStopsTheStart)
{
    ::mkdir(m_dir.File("~ZembraxJ.tmp").c_str(), 0700); // a folder cannot be unlinked
    // A second leftover that could be deleted. It must survive, which shows that the check stops
    // at the first failure instead of going on with the rest.
    Touch(m_dir.File("ZembraxJ.dat"));
    EXPECT_FALSE(m_app->CheckDataBase());
    ASSERT_EQ(m_app->m_errReporter.m_arrReport.size(), 1u);
    EXPECT_NE(m_app->m_errReporter.m_arrReport[0].find("~ZembraxJ.tmp削除中にエラーが発生しました。"), std::string::npos);
    EXPECT_TRUE(Exists(m_dir.File("ZembraxJ.dat")));
    EXPECT_FALSE(Exists(m_app->m_strMdbPath));
}

TEST_F(MainDbCreate, FailedCreationLeavesNoHalfMadeFile)
{
    // A read-only program folder cannot take the new file (root ignores permissions: use a file
    // where the temporary name must go instead).
    ::mkdir(m_dir.File("~ZembraxJ.mdb.new").c_str(), 0700);
    // A folder with something in it cannot be taken away by rmdir either, so the temporary name
    // stays blocked.
    Touch(m_dir.File("~ZembraxJ.mdb.new/x"));
    EXPECT_FALSE(m_app->CheckDataBase());
    EXPECT_FALSE(Exists(m_app->m_strMdbPath));
    EXPECT_FALSE(m_app->m_bNewDatabase);
}

// Three sizes of the list are tried: empty is refused with a message, 3499 stocks pass with a
// warning that gives the number, and 3500 pass silently.
TEST_F(MainDbCreate, StockListChecksWarnAndRefuse)
{
    Start();
    EXPECT_FALSE(m_app->CheckMeigaraList());
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_EQ(m_ui.Messages()[0].rfind("Zembraxは銘柄名リストと過去データを別々に管理しています。", 0), 0u);
    m_ui.Clear();
    {
        // One transaction spares a commit for each of the 3499 rows. It is committed before the
        // check, which is not handed this connection.
        CJetTransaction tr(Db());
        CJetStatement st = Db().Prepare("INSERT INTO code (code) VALUES (?)");
        for (int i = 0; i < 3499; ++i) {
            st.Bind(1, std::to_string(10000 + i));
            st.Execute();
        }
        tr.Commit();
    }
    EXPECT_TRUE(m_app->CheckMeigaraList());
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_NE(m_ui.Messages()[0].find("データベースにある銘柄数：3499\n"), std::string::npos);
    m_ui.Clear();
    Db().Execute("INSERT INTO code (code) VALUES ('X')");
    EXPECT_TRUE(m_app->CheckMeigaraList());
    EXPECT_TRUE(m_ui.Messages().empty());
}

TEST_F(MainDbCreate, SchemaHelpersCompareExactlyAndDropOnlyWhatExists)
{
    Start();
    EXPECT_EQ(m_app->IsExistTableDef(Db(), "code"), 1);
    // SQLite itself ignores the case of ASCII letters in table names, so a plain query would
    // accept this one. The helper has to compare the names itself.
    EXPECT_EQ(m_app->IsExistTableDef(Db(), "Code"), 0);
    EXPECT_TRUE(m_app->DelMDBTableDef(Db(), "nothing_here"));
    EXPECT_TRUE(m_app->DelMDBQueryDef(Db(), "nothing_here"));
    CDaoTableDef td(&Db());
    td.Open("code");
    EXPECT_EQ(m_app->IsExistTableField(td, "valend"), 1);
    EXPECT_EQ(m_app->IsExistTableField(td, "VALEND"), 0);
    td.Close();
    EXPECT_TRUE(m_app->m_errReporter.m_arrReport.empty());

    const std::string first = "SELECT code.code, code.name \t\t\t\tFROM code";
    const std::string second = "SELECT memo.code, code.name, code.field, code.market, memo.date, \t\t\t\tmemo.memo, "
                               "code.valend \t\t\t\tFROM code INNER JOIN [memo] ON code.code = memo.code";
    EXPECT_TRUE(m_app->AppendQuery("searchmemo", first + ";"));
    // The same name again replaces the stored query. Its text must come back with the tabs kept
    // and without the closing semicolon.
    EXPECT_TRUE(m_app->AppendQuery("searchmemo", second + ";"));
    m_db.Close();
    EXPECT_EQ(Db().GetViewNames(), std::vector<std::string>{"searchmemo"});
    EXPECT_EQ(Db().GetViewSql("searchmemo"), second);
    EXPECT_EQ(m_app->IsExistQueryDef(Db(), "searchmemo"), 1);
    m_db.Close();
    // A text the engine refuses is reported and the stored query stays as it was.
    EXPECT_FALSE(m_app->AppendQuery("searchmemo", "SELECT nothing FROM nowhere;"));
    EXPECT_EQ(m_app->m_errReporter.m_arrReport.size(), 1u);
    EXPECT_EQ(Db().GetViewSql("searchmemo"), second);
}

TEST_F(MainDbCreate, BoardAndKeywordTablesAreMadeAnew)
{
    Start();
    CDaoTableDef td(&Db());
    ASSERT_TRUE(m_app->AddMdbTableBord(Db(), td, true));
    Db().Execute("INSERT INTO bord (code) VALUES (?)", {std::string(32, 'A')});
    // The last argument decides what happens to an existing table: false keeps the row just
    // inserted, true leaves the table empty.
    ASSERT_TRUE(m_app->AddMdbTableBord(Db(), td, false));
    EXPECT_EQ(Count("SELECT count(*) FROM bord"), 1);
    ASSERT_TRUE(m_app->AddMdbTableBord(Db(), td, true));
    EXPECT_EQ(Count("SELECT count(*) FROM bord"), 0);
    EXPECT_EQ(m_app->GetLastUpDate().GetDate(), 0.0);
    const double before = CDateTime::Now().GetDate();
    ASSERT_TRUE(m_app->AddMdbTableComposeWord(Db(), td, true));
    const double stamp = m_app->GetLastUpDate().GetDate();
    // Dates count in days, so 1.0 / 86400 is one second. It leaves room for a stamp that is
    // rounded to whole seconds.
    EXPECT_GE(stamp, before - 1.0 / 86400);
    EXPECT_LE(stamp, CDateTime::Now().GetDate() + 1.0 / 86400);
}

TEST_F(MainDbCreate, EngineCheckPassesWithThisSqlite)
{
    // SQLite takes a log function only before it is initialized, so this test opens no database
    // ahead of the check.
    EXPECT_TRUE(m_app->CheckDao());
    EXPECT_TRUE(m_ui.Messages().empty());
    EXPECT_TRUE(m_app->m_errReporter.m_arrReport.empty()); // the engine's log is taken
}

// A folder or a named pipe at the main database's name: the start stops with a report that
// names it, leaves it as it is and never waits on it.
TEST_F(MainDbCreate, AFolderOrAPipeAtTheMainDatabaseIsReportedAndNeverWaitedFor)
{
    for (const char* kind : {"folder", "pipe"}) {
        const std::string path = m_app->m_strMdbPath;
        ASSERT_EQ(std::string(kind) == "folder" ? ::mkdir(path.c_str(), 0700) : ::mkfifo(path.c_str(), 0600), 0);
        // Opening a pipe that has no other end can block for good, so the check runs in a child
        // that the alarm can end. Its reports exist only in the child's memory, so the verdict
        // comes back as the exit code, and the parent's core has no reports when the second kind
        // is tried.
        const pid_t child = ::fork();
        if (child == 0) {
            ::alarm(10); // a check that blocks dies here
            const bool bStarted = m_app->CheckDataBase();
            const auto& reports = m_app->m_errReporter.m_arrReport;
            ::_exit(!bStarted && reports.size() == 1 && reports[0].find(path) != std::string::npos ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status)) << kind << " blocked the check (signal " << WTERMSIG(status) << ")";
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << kind << ": started, or not reported by name";
        struct stat st {};
        // lstat looks at the name without opening it, so the test itself cannot hang on the pipe.
        ASSERT_EQ(::lstat(path.c_str(), &st), 0) << kind;
        EXPECT_TRUE(std::string(kind) == "folder" ? S_ISDIR(st.st_mode) : S_ISFIFO(st.st_mode)) << kind;
        std::filesystem::remove(path);
    }
}

// Another name of the main database or of its log (a hard link planted there, to a file
// elsewhere) stops the start with a report naming it; nothing is written through it. A file the
// user has only one name for starts as before (the tests above).
TEST_F(MainDbCreate, AHardLinkAtTheMainDatabaseOrItsLogStopsTheStartAndIsNotWrittenThrough)
{
    Start();
    // Closed first, so that the copy is taken from a file no connection of the fixture is still
    // writing to.
    m_db.Close();
    const std::string precious = m_dir.File("elsewhere.mdb");
    std::filesystem::copy_file(m_app->m_strMdbPath, precious);
    const auto bytes = [&] {
        std::ifstream in(precious, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = bytes();
    for (const char* suffix : {"", "-wal"}) {
        const std::string planted = m_app->m_strMdbPath + suffix;
        // Removing a name that does not exist is no error here, so the pass for the log works
        // whether or not a log is there.
        std::filesystem::remove(planted);
        // Both names now lead to the same file, so anything written through the planted one would
        // show up in the bytes of the other.
        std::filesystem::create_hard_link(precious, planted);
        // A new core starts with an empty report list, so the count of one below belongs to this
        // pass alone.
        m_app = std::make_unique<CZembraxAppCore>();
        SetAppCore(m_app.get());
        EXPECT_FALSE(m_app->CheckDataBase()) << suffix;
        const auto& reports = m_app->m_errReporter.m_arrReport;
        ASSERT_EQ(reports.size(), 1u) << suffix;
        EXPECT_NE(reports[0].find(planted + " はほかのファイルへのハードリンクです。"), std::string::npos) << reports[0];
        // The upgrade must refuse by itself as well, even when it is called after a failed check.
        EXPECT_FALSE(m_app->AddMdbTable(m_app->m_strMdbPath)) << suffix;
        EXPECT_EQ(bytes(), before) << suffix;
        std::filesystem::remove(planted);
        // Only the first pass, with the empty suffix, took away the main file. A real copy with a
        // single name goes back, so that in the second pass the planted log is the only thing to
        // object to.
        if (*suffix == 0)
            std::filesystem::copy_file(precious, planted);
    }
}
