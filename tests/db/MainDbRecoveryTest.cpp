// A damaged main database at start: the question, going on with what can be read, quitting,
// a full disk on the way; a main database that lacks a table; a later engine error of a damaged
// file.
#include "MainDbFixture.h"

#include "db/ZembraxDB.h"
#include "support/OwnDisk.h"

#include <sys/statvfs.h>

#include <filesystem>
#include <fstream>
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
            EXPECT_NE(question.find(path + " は壊れています"), std::string::npos) << question;
            EXPECT_NE(question.find("読み取れる内容で続ける"), std::string::npos) << question;
            EXPECT_NE(question.find("バックアップのコピー"), std::string::npos) << question;
            EXPECT_NE(question.find(path + ".damaged-"), std::string::npos) << question;
            if (!goOn) {
                EXPECT_FALSE(started);
                EXPECT_EQ(m_ui.Entries().size(), 1u);
                EXPECT_EQ(Bytes(path), damaged);
                EXPECT_TRUE(FilesStartingWith(m_dir.Path(), "ZembraxJ.mdb.").empty());
                EXPECT_TRUE(FilesStartingWith(m_dir.Path(), "~ZembraxJ").empty());
                continue;
            }
            ASSERT_TRUE(started);
            ASSERT_TRUE(m_app->AddMdbTable(path));
            const std::vector<std::string> aside = FilesStartingWith(m_dir.Path(), "ZembraxJ.mdb.damaged-");
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(Bytes(aside[0]), damaged);
            ASSERT_EQ(m_ui.Messages().size(), 2u);
            const std::string result = m_ui.Messages()[1];
            EXPECT_NE(result.find("次の表には読み取れないところがありました"), std::string::npos) << result;
            EXPECT_NE(result.find(aside[0]), std::string::npos) << result;
            const std::map<std::string, long long> rows = RowCounts();
            for (const auto& [table, count] : m_rows) {
                ASSERT_TRUE(rows.count(table)) << table;
                if (table == c.table) {
                    EXPECT_LT(rows.at(table), count) << table;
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
// what the user can do, besides the engine's number and text.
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
    EXPECT_NE(m_ui.Messages()[0].find("エラー番号: 3343"), std::string::npos) << m_ui.Messages()[0];
    EXPECT_NE(m_ui.Messages()[1].find("Unrecognized database format"), std::string::npos) << m_ui.Messages()[1];
}

// The disk fills while the new file is written: the damaged file stays as it was, in its place,
// no half-made file is left, and the box says what happened and what to do.
TEST_F(MainDbRecovery, AFullDiskWhileTheSalvageIsWrittenKeepsTheOldFile)
{
    MakeFilledDatabase();
    const long page = MiddleLeafPage("history");
    m_db.Close();
    OverwritePage(m_app->m_strMdbPath, page);
    const std::string damaged = Bytes(m_app->m_strMdbPath);
    const std::string disk = m_dir.File("disk");
    fs::create_directory(disk);
    const zbtest::EOwnDisk result = zbtest::RunOnOwnDisk(disk, "4m", [&] {
        const std::string path = disk + "/ZembraxJ.mdb";
        fs::copy_file(m_app->m_strMdbPath, path);
        // Room for a third of a copy.
        struct statvfs st {};
        if (::statvfs(disk.c_str(), &st) != 0)
            return false;
        const long long room = static_cast<long long>(st.f_bavail) * st.f_frsize;
        const long long keep = static_cast<long long>(damaged.size()) / 3;
        {
            std::ofstream filler(disk + "/filler", std::ios::binary);
            const std::string block(4096, 'f');
            for (long long n = 0; n + keep < room; n += static_cast<long long>(block.size()))
                filler.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
        ::setenv("ZEMBRAX_HOME", disk.c_str(), 1);
        CZembraxAppCore app;
        SetAppCore(&app);
        CScriptedUserServices ui;
        ui.QueueAnswer(kGoOn);
        EXPECT_FALSE(app.CheckDataBase());
        EXPECT_EQ(Bytes(path), damaged);
        EXPECT_TRUE(FilesStartingWith(disk, "ZembraxJ.mdb.").empty());
        EXPECT_TRUE(FilesStartingWith(disk, "~ZembraxJ").empty());
        const std::vector<std::string> boxes = ui.Messages();
        EXPECT_EQ(boxes.size(), 2u);
        if (boxes.size() == 2) {
            EXPECT_NE(boxes[1].find("ディスクの空き容量が足りません"), std::string::npos) << boxes[1];
            EXPECT_NE(boxes[1].find(path + " は何も変えずに残してあります"), std::string::npos) << boxes[1];
        }
        SetAppCore(nullptr);
        return !::testing::Test::HasFailure();
    });
    if (result == zbtest::EOwnDisk::NoRight)
        GTEST_SKIP() << zbtest::NoMountRightText();
    EXPECT_EQ(result, zbtest::EOwnDisk::Passed);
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
