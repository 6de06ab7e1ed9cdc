// Older layouts reach the current one with their rows migrated; a step interrupted at any
// point leaves a database that the next start upgrades correctly.
#include "MainDbFixture.h"

#include "db/MainDbSchema.h"
#include "db/MainDbUpgrade.h"

#include "platform/jet/DaoTableDef.h"

#include <regex>

namespace {

using namespace zb::mdb;

// A main database as an early version left it: the base tables of creation, 12 groups,
// 5 favourites, ScrCnd with 27 condition columns, his_tmp without index, trade prices as Long
// (history with a leftover price2), regist without the weekly/monthly columns and index.
void MakeOldLayout(const CZembraxAppCore& app, const std::string& path)
{
    // The base tables take their layout from the same functions the program uses, and the old
    // state is then made with leftover fields and rows. portname is not among them, so the upgrade
    // has to supply it.
    CDaoDatabase db;
    db.Create(path);
    CDaoTableDef td(&db);
    for (const CMainTableLayout& t : {CodeTable(app), GroupTable(app), HistoryTable(app), RegistTable(app),
                                      MemoTable(app), CollectChartTable(app), ChartListTable(app), ScrCndTable(app),
                                      UserFavoriteTable(app), HisTmpTable(app)})
        CreateTable(td, t);
    // Only these two codes have a name. The trade of 9999 below has no row here, so its name must
    // stay NULL after the migration.
    db.Execute("INSERT INTO code (code, name) VALUES ('1301', '極洋'), ('7203', 'トヨタ')");
    // Notices run from 0 to 11, so the groups the upgrade adds have to go on from 12.
    for (int i = 0; i < 12; ++i)
        db.Execute("INSERT INTO \"group\" (notice) VALUES (?)", {i});
    for (int i = 0; i < 5; ++i)
        db.Execute("INSERT INTO UserFavorite (no) VALUES (?)", {i});
    // The prices add up to 250 + 7000 + 10 = 7260, the sum that a later test uses to see that none
    // was lost.
    db.Execute("INSERT INTO history (date, code, price, unit, kind) VALUES (43000, '1301', 250, 100, '買'), "
               "(43001, '7203', 7000, -100, '売'), (43002, '9999', 10, 1, '買')");
    td.Open("history");
    td.CreateField(NumberField("price2", JetType::Double)); // left by an interrupted conversion
    td.Close();
    // One row has no price and one has 250, so the conversion is tried on NULL as well as on a
    // real number.
    db.Execute("INSERT INTO his_tmp (flg, date, code, price, unit, kind) VALUES (0, 1, 'A', NULL, 1, 'k'), "
               "(0, 2, 'B', 250, 1, 'k')");
    // B goes in before A on purpose: the upgrade has to number the rows by code within each
    // notice, and numbering by order of insertion would give B the 0.
    db.Execute("INSERT INTO regist (code, notice, max, min, scale) VALUES ('B', 0, 150, 90, 10), ('A', 0, 1, 2, 3), "
               "('C', 1, 4, 5, 6)");
}

// Turns the schema and all rows into one text, so that two databases can be compared with a single
// string comparison. Objects, and rows by their first two columns, are sorted, because an
// interrupted upgrade may have created them in another order than a straight one.
std::string Dump(CDaoDatabase& db)
{
    std::string out;
    CJetStatement st = db.Prepare("SELECT type, name, sql FROM sqlite_master ORDER BY name");
    // The updated stamp inside the stored SQL is cut out, since it may differ between two runs
    // that reach the same layout.
    while (st.Step())
        out += st.GetText(1) + " " + std::regex_replace(st.GetText(2), std::regex("/\\*updated:[0-9.]*\\*/"), "") + "\n";
    for (const std::string& t : db.GetTableNames()) {
        // Sorting by position works without knowing the column names, but needs at least two
        // columns in every table.
        CJetStatement rows = db.Prepare("SELECT * FROM " + zb::jet::QuoteName(t) + " ORDER BY 1, 2");
        while (rows.Step()) {
            for (int c = 0; c < rows.GetColumnCount(); ++c)
                out += rows.GetValue(c).AsString() + "|";
            out += "\n";
        }
    }
    return out;
}

// Each test starts from a freshly built old database that has not been upgraded yet. The tests
// call the upgrade themselves, so they can first change the file, lock it or interrupt the run.
class MainDbUpgrade : public MainDbFixture {
protected:
    void SetUp() override { MakeOldLayout(*m_app, m_app->m_strMdbPath); }
};

} // namespace

TEST_F(MainDbUpgrade, OldLayoutReachesTheCurrentOneWithRowsMigrated)
{
    ASSERT_TRUE(m_app->AddMdbTable(m_app->m_strMdbPath));
    // The 12 old groups are filled up to 20; the favourites below stay at the 5 they had.
    EXPECT_EQ(Count("SELECT count(*) FROM \"group\""), 20);
    EXPECT_EQ(Count("SELECT min(notice) FROM \"group\" WHERE notice >= 12"), 12);
    EXPECT_EQ(Count("SELECT count(*) FROM UserFavorite"), 5);
    EXPECT_EQ(Count("SELECT count(*) FROM portname"), 10);
    EXPECT_TRUE(Db().FieldExists("ScrCnd", "cnd45"));
    EXPECT_TRUE(Db().FieldExists("code", "sbmd"));
    EXPECT_TRUE(Db().TableExists("drawdata"));
    EXPECT_TRUE(Db().TableExists("bunkatu"));

    auto history = Db().GetFieldInfos("history");
    EXPECT_EQ(history.back().m_strName, "price");
    EXPECT_EQ(history.back().m_nType, JetType::Double);
    EXPECT_FALSE(Db().FieldExists("history", "price2"));
    // The group column has to be quoted because GROUP is an SQL keyword. A NULL name is written
    // out as NULL, so it can't pass for an empty one.
    CJetStatement trades = Db().Prepare("SELECT code, price, \"group\", ctaxratio, name FROM history ORDER BY date");
    std::vector<std::string> got;
    while (trades.Step())
        got.push_back(trades.GetText(0) + "|" + trades.GetValue(1).AsString() + "|" + trades.GetText(2) + "|" +
                      trades.GetValue(3).AsString() + "|" + (trades.IsNull(4) ? "NULL" : trades.GetText(4)));
    // Names are looked up in the code table by code: 1301 and 7203 find theirs, 9999 finds none.
    // Group 0 and tax ratio 5 are what old trades get.
    EXPECT_EQ(got, (std::vector<std::string>{"1301|250|0|5|極洋", "7203|7000|0|5|トヨタ", "9999|10|0|5|NULL"}));
    // The text of a price reads 250 whether it is an integer or a real, so the storage type is
    // asked for separately.
    EXPECT_EQ(Db().QueryValue("SELECT typeof(price) FROM history LIMIT 1").AsString(), "real");

    EXPECT_EQ(Db().GetFieldInfos("his_tmp").back().m_strName, "price");
    // A missing price becomes 0 in the conversion, while B keeps its 250.
    EXPECT_EQ(Db().QueryValue("SELECT price FROM his_tmp WHERE code = 'A'").AsDouble(), 0.0);
    EXPECT_EQ(Db().QueryValue("SELECT price FROM his_tmp WHERE code = 'B'").AsDouble(), 250.0);
    EXPECT_TRUE(Db().FieldExists("his_tmp", "index"));

    // The weekly and monthly columns start as copies of max, min and scale. SQLite joins a real as
    // 150.0 and an integer as 150, so the text also proves the type.
    EXPECT_EQ(Db().QueryValue("SELECT maxW || ',' || maxM || ',' || minW || ',' || minM || ',' || scaleW || ',' || "
                              "scaleM FROM regist WHERE code = 'B'").AsString(),
              "150.0,150.0,90.0,90.0,10.0,10.0");
    // The index counts from 0 again for each notice: A and B share notice 0 and get 0 and 1, C is
    // alone in notice 1 and gets 0.
    EXPECT_EQ(Db().QueryValue("SELECT group_concat(code || \"index\", ' ') FROM (SELECT * FROM regist ORDER BY "
                              "notice, code)").AsString(),
              "A0 B1 C0");
    EXPECT_TRUE(m_ui.Messages().empty());
}

TEST_F(MainDbUpgrade, PriceKeptWhenOnlyTheLeftoverColumnHoldsIt)
{
    {
        // The inner scope destroys this connection before the upgrade opens the same file.
        CDaoDatabase db;
        db.Open(m_app->m_strMdbPath);
        // Copying the prices and then dropping price leaves price2 as their only holder. Here the
        // upgrade must not discard price2 as a leftover, as it may when price is still there.
        db.Execute("UPDATE history SET price2 = price");
        CDaoTableDef td(&db);
        td.Open("history");
        td.DeleteField("price");
    }
    ASSERT_TRUE(m_app->AddMdbTable(m_app->m_strMdbPath));
    EXPECT_EQ(Db().QueryValue("SELECT sum(price) FROM history").AsDouble(), 7260.0);
    EXPECT_FALSE(Db().FieldExists("history", "price2"));
}

TEST_F(MainDbUpgrade, AnInterruptedStepIsRedoneByTheNextStart)
{
    // An upgrade without interruption gives the text that every interrupted one must reach after
    // its second run.
    ASSERT_TRUE(m_app->AddMdbTable(m_app->m_strMdbPath));
    const std::string reference = Dump(Db());
    // The file is removed and built anew in each round, so the fixture's connection to it is
    // closed first, here and at the end of the loop.
    m_db.Close();
    for (int step : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18, 19}) {
        SCOPED_TRACE(step);
        std::remove(m_app->m_strMdbPath.c_str());
        MakeOldLayout(*m_app, m_app->m_strMdbPath);
        // The upgrade object is used directly, since the hook that throws has to be set before the
        // run. The later call through the application has no hook and stands for the next start.
        CMainDbUpgrade broken(*m_app);
        int seen19 = 0;
        broken.m_stepHook = [&](int n) {
            // Step 19 throws at its first call only; should the hook be called with 19 again in
            // the same run, it lets that pass.
            if (n == step && (n != 19 || ++seen19 == 1))
                throw CDaoException(3000, "interrupted");
        };
        // The exception must not leave Run: it is expected to come back as the result false.
        const bool result = broken.Run(m_app->m_strMdbPath);
        EXPECT_EQ(result, step == 18); // only the numbering of step 18 lets the upgrade go on
        ASSERT_TRUE(m_app->AddMdbTable(m_app->m_strMdbPath));
        EXPECT_EQ(Dump(Db()), reference);
        m_db.Close();
    }
}

TEST_F(MainDbUpgrade, LockedDatabaseIsTriedFourTimesAndReportedOnce)
{
    // The holder stays open to the end of the test, so every try of the upgrade meets the lock.
    CDaoDatabase holder;
    holder.Open(m_app->m_strMdbPath, true);
    const size_t before = m_app->m_errReporter.m_arrReport.size();
    // The steady clock isn't moved by changes of the system time, so the measured wait can be
    // relied on.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(m_app->AddMdbTable(m_app->m_strMdbPath));
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // Only a lower limit is checked: it proves that the upgrade waited between tries, and a slow
    // machine can't break it.
    EXPECT_GE(ms.count(), 900);
    // However many tries fail, the error report grows by a single entry.
    EXPECT_EQ(m_app->m_errReporter.m_arrReport.size(), before + 1);
}
