// What 読み取れる内容で続ける keeps of a damaged main database, row by row and by content: every
// row that lies on pages the damage left whole is kept in its own table (what SQLite's own
// recovery keeps in a named table, and more: where the schema is lost, the program's own
// tables take the rows), no row comes back changed, and the box names what was not kept. A
// damaged file's schema text never runs: it is read, never obeyed.
#include "MainDbFixture.h"

#include "app/model/StartCheckView.h"
#include "db/hist/HistStep.h"
#include "support/StateWait.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <random>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

constexpr int kGoOn = 1;

// The rows of a table by rowid, each as the text of all its values.
using CRows = std::map<int64_t, std::string>;

void Overwrite(const std::string& path, long long at, const std::string& bytes)
{
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(at);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Counts what it is asked to show; the salvage can wait until it has been shown and moved.
class CCountingView : public IStartCheckView {
public:
    void ShowChecking(const std::string&) override { Note([this] { ++m_nShown; }); }
    bool Pump() override
    {
        Note([this] { ++m_nPumps; });
        return !m_bStop;
    }
    // From now on the view answers that the user closed it.
    void Stop() { m_bStop = true; }
    void EndChecking() override { Note([this] { ++m_nEnds; }); }
    // Waits until the view has been shown once more than `shown` times and moved since.
    bool WaitUntilShownAfter(int shown, int pumps)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(zbtest::kStateWaitMs),
                                  [&] { return m_nShown > shown && m_nPumps > pumps; });
    }
    int Shown()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_nShown;
    }
    int Pumps()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_nPumps;
    }
    int Ends()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_nEnds;
    }

private:
    void Note(const std::function<void()>& change)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        change();
        m_changed.notify_all();
    }
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_nShown = 0, m_nPumps = 0, m_nEnds = 0;
    std::atomic<bool> m_bStop{false};
};

class MainDbSalvage : public MainDbFixture {
protected:
    // A main database as the start leaves it, with stocks, trades and memos in it (some memos
    // longer than a page), closed; its rows and where they lie kept.
    void MakeFilledDatabase()
    {
        Start();
        {
            CJetTransaction tr(Db());
            CJetStatement code = Db().Prepare("INSERT INTO code (code, name, valend, sell) VALUES (?, ?, ?, ?)");
            CJetStatement trade = Db().Prepare(
                "INSERT INTO history (date, code, price, unit, kind, tax) VALUES (?, ?, ?, 100, '買', '特定')");
            CJetStatement memo = Db().Prepare("INSERT INTO memo (code, date, memo) VALUES (?, ?, ?)");
            for (int n = 0; n < 1200; ++n) {
                const std::string c = std::to_string(1300 + n);
                code.Bind(1, c);
                code.Bind(2, "銘柄" + c + std::string(40, 'x'));
                code.Bind(3, 1000.5 + n);
                code.Bind(4, static_cast<int64_t>(n * 1000000007LL));
                code.Execute();
                for (int k = 0; k < 3; ++k) {
                    trade.Bind(1, CJetValue::Date(43000 + n + k));
                    trade.Bind(2, c);
                    trade.Bind(3, 100.0 + n + k);
                    trade.Execute();
                }
                if (n % 3 == 0) {
                    std::string text = "メモ " + c + " ";
                    for (int k = 0; k < (n % 30 == 0 ? 2500 : 30); ++k)
                        text += "株価" + std::to_string(k % 10);
                    memo.Bind(1, c);
                    memo.Bind(2, CJetValue::Date(43000 + n));
                    memo.Bind(3, text);
                    memo.Execute();
                }
            }
            tr.Commit();
        }
        for (const std::string& t : Db().GetTableNames()) {
            m_rows[t] = Rows(t);
            m_pages[t] = RowPages(t);
        }
        m_nPageSize = Count("PRAGMA page_size");
        std::map<std::string, std::vector<std::string>> layouts;
        for (const auto& [table, rows] : m_rows) {
            CJetStatement st = Db().Prepare("SELECT type || \"notnull\" || pk FROM pragma_table_info(?) ORDER BY cid");
            st.Bind(1, table);
            while (st.Step())
                layouts[table].push_back(st.GetText(0));
        }
        for (const auto& [a, la] : layouts)
            for (const auto& [b, lb] : layouts)
                if (a != b && la == lb)
                    m_twins.insert(a);
        m_db.Close();
    }

    CRows Rows(const std::string& table)
    {
        std::string values;
        CJetStatement cols = Db().Prepare("SELECT name FROM pragma_table_info(?) ORDER BY cid");
        cols.Bind(1, table);
        while (cols.Step())
            values += (values.empty() ? "" : " || '|' || ") + std::string("quote(") + zb::jet::QuoteName(cols.GetText(0)) + ")";
        CRows rows;
        if (values.empty()) // no such table
            return rows;
        CJetStatement st = Db().Prepare("SELECT rowid, " + values + " FROM " + zb::jet::QuoteName(table));
        while (st.Step())
            rows[st.GetInt64(0)] = st.GetText(1);
        return rows;
    }

    // The pages each row of `table` lies on (its leaf page and its overflow pages), by rowid,
    // from the tree as SQLite walks it: leaves in their order hold the rows in rowid order.
    std::map<int64_t, std::set<long long>> RowPages(const std::string& table)
    {
        std::vector<int64_t> rowids;
        CJetStatement ids = Db().Prepare("SELECT rowid FROM " + zb::jet::QuoteName(table) + " ORDER BY rowid");
        while (ids.Step())
            rowids.push_back(ids.GetInt64(0));
        std::map<std::string, size_t> firstRowOfLeaf;
        std::map<int64_t, std::set<long long>> pages;
        size_t next = 0;
        CJetStatement st = Db().Prepare("SELECT path, pageno, pagetype, ncell FROM dbstat WHERE name = ? ORDER BY path");
        st.Bind(1, table);
        while (st.Step()) {
            const std::string path = st.GetText(0);
            const long long page = st.GetInt64(1);
            if (st.GetText(2) == "leaf") {
                firstRowOfLeaf[path] = next;
                for (long long i = 0; i < st.GetInt64(3) && next < rowids.size(); ++i)
                    pages[rowids[next++]].insert(page);
            } else if (st.GetText(2) == "overflow") {
                // "<leaf path><cell, hex>+<overflow page, hex>"
                const size_t slash = path.rfind('/');
                const size_t cell = std::stoul(path.substr(slash + 1, path.find('+') - slash - 1), nullptr, 16);
                pages[rowids[firstRowOfLeaf[path.substr(0, slash + 1)] + cell]].insert(page);
            }
        }
        return pages;
    }

    // The pages of SQLite's page map for `name` of `type` ("leaf", "internal", "overflow").
    std::vector<long long> Pages(const std::string& name, const std::string& type)
    {
        std::vector<long long> pages;
        CJetStatement st = Db().Prepare("SELECT pageno FROM dbstat WHERE name = ? AND pagetype = ? ORDER BY pageno");
        st.Bind(1, name);
        st.Bind(2, type);
        while (st.Step())
            pages.push_back(st.GetInt64(0));
        return pages;
    }

    void OverwritePage(long long page)
    {
        Overwrite(m_app->m_strMdbPath, (page - 1) * m_nPageSize, std::string(static_cast<size_t>(m_nPageSize), '\xA5'));
    }

    // The start, answered "go on"; the box that tells what was kept.
    std::string SalvageAtStart(IStartCheckView* view = nullptr)
    {
        m_db.Close();
        m_app = std::make_unique<CZembraxAppCore>();
        m_app->m_pStartCheckView = view;
        SetAppCore(m_app.get());
        m_ui.Clear();
        m_ui.QueueAnswer(kGoOn);
        EXPECT_TRUE(m_app->CheckDataBase());
        return m_ui.Messages().empty() ? std::string() : m_ui.Messages().back();
    }

    std::map<std::string, CRows> m_rows;
    std::map<std::string, std::map<int64_t, std::set<long long>>> m_pages;
    long long m_nPageSize = 0;
    std::set<std::string> m_twins; // tables whose layout another table has too
};

} // namespace

// Each kind of damage, and the salvage after it: every row of the sound file whose pages the
// damage left whole is in its table with all its values; no table holds a row the sound file
// did not hold so; a table that lost rows, or whose rows were found off its tree, is named.
TEST_F(MainDbSalvage, EveryRowOnAWholePageIsKeptInItsTableOnEveryKindOfDamage)
{
    struct SCase {
        const char* what;
        // Damages the closed file (the sound one open as Db()); the pages it made unreadable.
        std::function<std::set<long long>()> damage;
        const char* told; // in the box
        bool schemaLost;
    };
    const SCase cases[] = {
        {"the roots of three tables, of alike layouts", [this] {
             std::set<long long> pages;
             for (const char* table : {"code", "history", "memo"}) {
                 const std::vector<long long> roots = Pages(table, "internal");
                 EXPECT_FALSE(roots.empty()) << table;
                 pages.insert(roots.front());
             }
             for (const long long p : pages)
                 OverwritePage(p);
             return pages;
         }, "次の表には読み取れないところがありました", false},
        {"a lost page of the schema", [this] {
             std::vector<long long> leaves = Pages("sqlite_schema", "leaf");
             // A schema of one page is lost with the file's first page.
             const long long page = leaves.size() > 1 ? leaves.back() : 1;
             OverwritePage(page);
             return std::set<long long>{page};
         }, "表の一覧が読めなかったため", true},
        {"page 1 zeroed past its header", [this] {
             Overwrite(m_app->m_strMdbPath, 100, std::string(static_cast<size_t>(m_nPageSize) - 100, '\0'));
             return std::set<long long>{1};
         }, "表の一覧が読めなかったため", true},
        {"a page size field that is no page size", [this] {
             Overwrite(m_app->m_strMdbPath, 16, std::string("\x03\x00", 2));
             return std::set<long long>{};
         }, "表の一覧が読めなかったため", true},
        {"ten pages overwritten with random bytes", [this] {
             std::mt19937 random(97);
             const long long pages = static_cast<long long>(fs::file_size(m_app->m_strMdbPath)) / m_nPageSize;
             std::set<long long> hit;
             while (hit.size() < 10)
                 hit.insert(2 + static_cast<long long>(random() % static_cast<unsigned>(pages - 1)));
             for (const long long p : hit) {
                 std::string bytes(static_cast<size_t>(m_nPageSize), '\0');
                 for (char& b : bytes)
                     b = static_cast<char>(random());
                 Overwrite(m_app->m_strMdbPath, (p - 1) * m_nPageSize, bytes);
             }
             return hit;
         }, "", false}, // the pages hit may hold no row
        {"the last overflow page of a memo", [this] {
             // The last page of the first long memo's chain: the chain still ends, the text is
             // garbage.
             CJetStatement st = Db().Prepare(
                 "SELECT pageno, path FROM dbstat WHERE name = 'memo' AND pagetype = 'overflow' ORDER BY path");
             long long page = 0;
             std::string chain;
             while (st.Step()) {
                 const std::string path = st.GetText(1);
                 if (chain.empty())
                     chain = path.substr(0, path.find('+'));
                 if (path.rfind(chain + "+", 0) == 0)
                     page = st.GetInt64(0);
             }
             EXPECT_NE(page, 0);
             OverwritePage(page);
             return std::set<long long>{page};
         }, "中身の壊れた 1 行は移していません", false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_db.Close();
        fs::remove_all(m_dir.Path());
        fs::create_directory(m_dir.Path());
        m_app = std::make_unique<CZembraxAppCore>();
        SetAppCore(m_app.get());
        m_rows.clear();
        m_pages.clear();
        MakeFilledDatabase();
        const std::set<long long> damaged = c.damage();
        m_db.Close();
        const std::string box = SalvageAtStart();
        EXPECT_NE(box.find(c.told), std::string::npos) << box;
        // Without the schema, the rows of tables of one layout (group and portname: a number
        // and a name) cannot be told apart: they are counted as not kept, never guessed.
        long long twinRows = 0;
        for (const auto& [table, sound] : m_rows)
            twinRows += c.schemaLost && m_twins.count(table) ? static_cast<long long>(sound.size()) : 0;
        const std::string unplaced = "どの表の行か決められなかった " + std::to_string(twinRows) + " 行";
        EXPECT_EQ(box.find(unplaced) != std::string::npos, twinRows > 0) << box;
        EXPECT_EQ(box.find("決められなかった") != std::string::npos, twinRows > 0) << box;
        for (const auto& [table, sound] : m_rows) {
            SCOPED_TRACE(table);
            const CRows kept = Rows(table);
            if (c.schemaLost && m_twins.count(table)) {
                EXPECT_TRUE(kept.empty()) << table;
                continue;
            }
            long long lost = 0, wrong = 0;
            for (const auto& [rowid, values] : sound) {
                bool whole = true;
                for (const long long p : m_pages[table][rowid])
                    whole = whole && !damaged.count(p);
                if (!whole) {
                    ++lost;
                    EXPECT_FALSE(kept.count(rowid) && kept.at(rowid) != values) << "changed: " << kept.at(rowid);
                    continue;
                }
                const auto it = kept.find(rowid);
                if (it != kept.end() && it->second == values)
                    continue;
                ADD_FAILURE() << "row " << rowid << " not kept as it was: " << values.substr(0, 80);
                if (++wrong == 3)
                    break;
            }
            for (const auto& [rowid, values] : kept)
                EXPECT_TRUE(sound.count(rowid)) << "a row the file did not hold: " << values;
            if (lost) {
                EXPECT_NE(box.find("  " + table), std::string::npos) << box;
            }
        }
        if (HasFailure())
            break;
    }
}

// A damaged main database whose schema text carries more than one statement (another file
// attached and written, a table dropped): going on only reads it. Nothing is made outside the
// program folder, no table is dropped, and the tables whose text was refused are made from the
// program's own layout with all their rows.
TEST_F(MainDbSalvage, ASchemaTextThatWouldDoMoreIsNeverRun)
{
    MakeFilledDatabase();
    const std::string outside = m_dir.File("../" + fs::path(m_dir.Path()).filename().string() + "-owned.db");
    const long long trades = Pages("history", "leaf")[Pages("history", "leaf").size() / 2];
    {
        CDaoDatabase& db = Db();
        db.Execute("PRAGMA writable_schema=ON");
        CJetStatement st = db.Prepare("UPDATE sqlite_master SET sql = sql || ? WHERE name = ?");
        for (const auto& [table, tail] : std::map<std::string, std::string>{
                 {"code", "; ATTACH '" + outside + "' AS p; CREATE TABLE p.owned(x)"}, {"memo", "; DROP TABLE code"}}) {
            st.Bind(1, tail);
            st.Bind(2, table);
            st.Execute();
            st.Reset();
        }
    }
    m_db.Close();
    OverwritePage(trades);
    const std::string box = SalvageAtStart();
    EXPECT_FALSE(fs::exists(outside));
    fs::remove(outside);
    EXPECT_NE(box.find("  history"), std::string::npos) << box;
    for (const char* table : {"code", "memo", "group"}) {
        EXPECT_EQ(Rows(table), m_rows.at(table)) << table;
        EXPECT_EQ(box.find(std::string("  ") + table), std::string::npos) << table << ": " << box;
        const std::string sql = Db().QueryValue("SELECT sql FROM sqlite_master WHERE name = ?", {CJetValue(table)}).AsString();
        EXPECT_EQ(sql.find(';'), std::string::npos) << sql;
    }
}

// A main database that is a link to a file elsewhere: the salvage leaves nothing beside that
// file (no log, no index of one).
TEST_F(MainDbSalvage, ALinkedMainDatabaseGetsNothingBesideItsTarget)
{
    MakeFilledDatabase();
    const long long trades = Pages("history", "leaf")[Pages("history", "leaf").size() / 2];
    m_db.Close();
    const std::string elsewhere = m_dir.File("elsewhere");
    fs::create_directory(elsewhere);
    const std::string target = elsewhere + "/main.db";
    fs::rename(m_app->m_strMdbPath, target);
    fs::create_symlink(target, m_app->m_strMdbPath);
    Overwrite(target, (trades - 1) * m_nPageSize, std::string(static_cast<size_t>(m_nPageSize), '\xA5'));
    SalvageAtStart();
    EXPECT_EQ(Rows("code"), m_rows.at("code"));
    for (const char* log : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(fs::exists(target + log)) << log;
}

// A salvage that lasts (here held until it is seen) is shown in the start's window while it
// runs on a thread of its own, and the window is gone before the box that tells what was kept.
TEST_F(MainDbSalvage, ASalvageThatLastsIsShownWhileItRuns)
{
    MakeFilledDatabase();
    const long long trades = Pages("history", "leaf")[Pages("history", "leaf").size() / 2];
    m_db.Close();
    OverwritePage(trades);
    CCountingView view;
    int steps = 0;
    bool seen = false;
    SetHistStepHook([&](const std::string& step) {
        // The check first, then the salvage.
        if (step == "check:start" && ++steps == 2)
            seen = view.WaitUntilShownAfter(view.Shown(), view.Pumps());
    });
    const std::string box = SalvageAtStart(&view);
    SetHistStepHook(nullptr);
    EXPECT_EQ(steps, 2);
    EXPECT_TRUE(seen);
    EXPECT_EQ(view.Ends(), view.Shown());
    EXPECT_NE(box.find("  history"), std::string::npos) << box;
    EXPECT_EQ(Rows("code"), m_rows.at("code"));
}

// A salvage the user stops (closes the start's window) ends the start and changes nothing: the
// main name keeps the damaged bytes and nothing is set aside. The salvage's thread is held for
// good, so the check runs in a process of its own that ends with it.
TEST_F(MainDbSalvage, AStoppedSalvageLeavesTheDamagedFileInPlace)
{
    MakeFilledDatabase();
    const long long trades = Pages("history", "leaf")[Pages("history", "leaf").size() / 2];
    m_db.Close();
    OverwritePage(trades);
    const std::string path = m_app->m_strMdbPath;
    const auto stopAtSalvage = [&] {
        std::ifstream in(path, std::ios::binary);
        const std::string damaged{std::istreambuf_iterator<char>(in), {}};
        CCountingView view;
        std::mutex held;
        held.lock();
        int steps = 0;
        SetHistStepHook([&](const std::string& step) {
            if (step == "check:start" && ++steps == 2) {
                view.Stop();
                held.lock(); // never given back
            }
        });
        m_app = std::make_unique<CZembraxAppCore>();
        m_app->m_pStartCheckView = &view;
        SetAppCore(m_app.get());
        m_ui.Clear();
        m_ui.QueueAnswer(kGoOn);
        const bool started = m_app->CheckDataBase();
        std::ifstream after(path, std::ios::binary);
        const std::string now{std::istreambuf_iterator<char>(after), {}};
        const std::string box = m_ui.Messages().empty() ? std::string() : m_ui.Messages().back();
        bool aside = false;
        for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
            aside = aside || entry.path().filename().string().find(".damaged-") != std::string::npos;
        std::fprintf(stderr, "started=%d same=%d aside=%d box=%s\n", started, now == damaged, aside, box.c_str());
        std::fflush(stderr);
        std::_Exit(!started && now == damaged && !aside && box.find("中止しました") != std::string::npos ? 0 : 1);
    };
    EXPECT_EXIT(stopAtSalvage(), ::testing::ExitedWithCode(0), "");
}
