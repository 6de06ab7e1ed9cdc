// Recordsets: bound members, filters with parameters, the DAO and ADO kinds, edits through
// one- and two-table sources, table-type Seek, moves and positions.
#include "platform/jet/AdoRecordset.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/DaoRecordset.h"
#include "platform/jet/DaoTableDef.h"
#include "platform/jet/JetError.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace zb::jet;

namespace {

// Exercises recordsets against a small database file that the fixture builds afresh for each test.
// Rows are read and written through the bound members of CRsItem and CRsJoin, or through field
// values asked for by name or ordinal. Most edits are then checked by querying m_db directly, so a
// change must have reached the table and not just the recordset. ErrorOf turns a CDaoException
// into its number and gives 0 when nothing is thrown; other exceptions pass through and fail the
// test.
long ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const CDaoException& e) {
        return e.m_nErrorCode;
    }
    return 0;
}

// A date member as the program's date type offers it.
struct TestDate {
    TestDate() = default;
    explicit TestDate(double d) : m_d(d) {}
    double GetDate() const { return m_d; }
    // The type has no null state, so a null date is checked by querying the column, not through
    // the bound member.
    bool IsValid() const { return true; }
    double m_d = 0;
};

// The column members hold the row last read and also the values to write, so tests assign them
// between AddNew or Edit and Update. The two parameter members are set before Open.
class CRsItem : public CDaoRecordset {
public:
    explicit CRsItem(CDaoDatabase* db) : CDaoRecordset(db) {}
    std::string GetDefaultSQL() override { return "[item]"; }
    void DoFieldExchange(CDaoFieldExchange* pFX) override
    {
        // SetFieldType governs the DFX calls after it, up to the next SetFieldType: first the
        // table's columns, then the names a filter may use as parameters.
        pFX->SetFieldType(CDaoFieldExchange::outputColumn);
        DFX_Text(pFX, "[code]", m_code);
        DFX_Short(pFX, "[notice]", m_notice);
        DFX_Double(pFX, "[val]", m_val);
        DFX_DateTime(pFX, "[date]", m_date);
        DFX_Long(pFX, "[index]", m_index);
        DFX_Text(pFX, "[memo]", m_memo);
        pFX->SetFieldType(CDaoFieldExchange::param);
        DFX_Text(pFX, "codeParam", m_codeParam);
        DFX_Short(pFX, "noticeParam", m_noticeParam);
    }
    std::string m_code, m_memo, m_codeParam;
    // No seeded row has notice -1, so a filter on noticeParam matches none of them until a test
    // sets the member.
    int16_t m_notice = 0, m_noticeParam = -1;
    double m_val = 0;
    TestDate m_date;
    int32_t m_index = 0;
};

// Both tables have a code column, so those two are bound with their table's name; notice and name
// each occur in one table and can stand alone.
class CRsJoin : public CDaoRecordset {
public:
    explicit CRsJoin(CDaoDatabase* db) : CDaoRecordset(db) {}
    // A bare table list is a cross product, 3 x 3 = 9 rows with the seeded data, so the join
    // condition has to come from m_strFilter.
    std::string GetDefaultSQL() override { return "[item],[stock]"; }
    void DoFieldExchange(CDaoFieldExchange* pFX) override
    {
        pFX->SetFieldType(CDaoFieldExchange::outputColumn);
        DFX_Short(pFX, "[notice]", m_notice);
        DFX_Text(pFX, "[item].[code]", m_itemCode);
        DFX_Text(pFX, "[stock].[code]", m_stockCode);
        DFX_Text(pFX, "[name]", m_name);
    }
    int16_t m_notice = 0;
    std::string m_itemCode, m_stockCode, m_name;
};

// Seeds item with A, B and C, and stock with a name for each of these codes. The record counts and
// positions in the tests build on these three rows per table.
class JetRecordset : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Create(m_folder.File("t.mdb"));
        CDaoTableDef td(&m_db);
        td.Create("item");
        td.CreateField(TextField("code", 16, true, false));
        // Required and without a default, so an added row that leaves notice unset has to fail,
        // while val falls back to 7.
        td.CreateField(NumberField("notice", JetType::Integer, true));
        td.CreateField(NumberField("val", JetType::Double, false, "7"));
        td.CreateField(NumberField("date", JetType::Date));
        td.CreateField(NumberField("index", JetType::Long, true, "0"));
        td.CreateField(MemoField("memo", false, false));
        // The key spans both columns, so a test that edits notice changes the key of the row it is
        // on.
        td.CreateIndex(PrimaryIndex("item", {"code", "notice"}));
        td.Append();
        td.Create("stock");
        td.CreateField(TextField("code", 16, true, false));
        td.CreateField(TextField("name", 64));
        td.CreateIndex(PrimaryIndex("stock", {"code"}));
        td.Append();
        // The rows go in as B, A, C, so a sort that is ignored shows up as a wrong first row. The
        // column name index is an SQL keyword and needs the quotes.
        m_db.Execute("INSERT INTO item (code, notice, val, \"index\") VALUES ('B', 0, 2, 3), ('A', 0, 1, 7), "
                     "('C', 1, 3, 0)");
        m_db.Execute("INSERT INTO stock VALUES ('A', 'Alpha'), ('B', 'Beta'), ('C', 'Gamma')");
    }
    // Declared before m_db: members are destroyed in reverse order, so the database object goes
    // before the folder that holds its file.
    zbtest::CTempDir m_folder;
    CDaoDatabase m_db;
};

} // namespace

// A (index 7) and B (index 3) have notice 0, so the descending sort puts A first; C has notice 1
// and is filtered out.
TEST_F(JetRecordset, FilterBindsParametersAndSortsWithReservedWords)
{
    CRsItem rs(&m_db);
    rs.m_strFilter = "notice = noticeParam";
    rs.m_strSort = "[index] DESC";
    rs.m_noticeParam = 0;
    rs.Open();
    ASSERT_EQ(rs.GetRecordCount(), 2);
    EXPECT_EQ(rs.m_code, "A");
    rs.MoveNext();
    EXPECT_EQ(rs.m_code, "B");
    // Stepping off the last row is allowed and lands on EOF; only a further MoveNext, with no
    // record to leave, is an error.
    rs.MoveNext();
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_EQ(ErrorOf([&] { rs.MoveNext(); }), kErrNoCurrentRecord);
    // Reading backwards from the last row.
    rs.MoveLast();
    // Positions count from 0, so the second of two rows is at 1.
    EXPECT_EQ(rs.GetAbsolutePosition(), 1);
    rs.MovePrev();
    EXPECT_EQ(rs.m_code, "A");
    rs.MovePrev();
    EXPECT_TRUE(rs.IsBOF());

    // The changed filter, sort and parameter are picked up by opening again.
    rs.Close();
    rs.m_strFilter = "code = codeParam";
    rs.m_strSort.clear();
    rs.m_codeParam = "it's \"x\""; // travels as a value, never as SQL
    rs.Open();
    // An empty result stands at BOF and EOF at once.
    EXPECT_TRUE(rs.IsBOF());
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_EQ(rs.GetRecordCount(), 0);
}

// The current row B also has notice 0, so assigning 0 to the new row must count as set even though
// it equals the value read before.
TEST_F(JetRecordset, AddNewWritesOnlyTheMembersSetAndLeavesDefaults)
{
    CRsItem rs(&m_db);
    rs.Open();
    rs.AddNew();
    rs.m_code = "D";
    rs.m_notice = 0; // a zero that is set is written
    rs.Update();
    EXPECT_EQ(m_db.QueryValue("SELECT val FROM item WHERE code = 'D'").AsDouble(), 7.0); // default
    EXPECT_TRUE(m_db.QueryValue("SELECT date FROM item WHERE code = 'D'").IsNull());
    EXPECT_TRUE(m_db.QueryValue("SELECT memo FROM item WHERE code = 'D'").IsNull());
    // The dynaset keeps its current row and holds the new one at its end, with the stored values.
    EXPECT_EQ(rs.m_code, "B");
    EXPECT_EQ(rs.GetRecordCount(), 4);
    rs.MoveLast();
    EXPECT_EQ(rs.m_code, "D");
    EXPECT_EQ(rs.m_val, 7.0);

    // Here notice is left unset and has no default, so Update fails. CancelUpdate ends the add,
    // and the next Update finds nothing begun.
    rs.AddNew();
    rs.m_code = "E";
    EXPECT_EQ(ErrorOf([&] { rs.Update(); }), kErrRequired);
    rs.CancelUpdate();
    EXPECT_EQ(ErrorOf([&] { rs.Update(); }), kErrUpdateWithoutEdit);
}

TEST_F(JetRecordset, EditWritesChangedMembersAndLongTextsWhole)
{
    CRsItem rs(&m_db);
    rs.m_strFilter = "code = 'A'";
    rs.Open();
    const std::string longText(1000, 'x');
    rs.Edit();
    rs.m_memo = longText;
    // The fraction must survive: a date stored as a whole day would come back as 43895.
    rs.m_date = TestDate(43895.625);
    rs.Update();
    EXPECT_EQ(m_db.QueryValue("SELECT memo FROM item WHERE code = 'A'").AsString(), longText);
    EXPECT_EQ(m_db.QueryValue("SELECT date FROM item WHERE code = 'A'").AsDouble(), 43895.625);
    // The member index was not assigned during the edit and must keep its seeded 7.
    EXPECT_EQ(m_db.QueryValue("SELECT \"index\" FROM item WHERE code = 'A'").AsLong(), 7);
    // Reads the row again, so the long text now comes from the table and not from the assignment
    // above.
    rs.Requery();
    EXPECT_EQ(rs.m_memo, longText);
    rs.Edit();
    rs.m_memo = "";
    EXPECT_EQ(ErrorOf([&] { rs.Update(); }), kErrZeroLength);
}

// The deleted row stays the current position, though unreadable, so MoveNext goes from B to C and
// skips nothing.
TEST_F(JetRecordset, DeleteThenMoveNextReachesTheFollowingRow)
{
    CRsItem rs(&m_db);
    rs.m_strSort = "code";
    rs.Open();
    rs.MoveNext(); // B
    rs.Delete();
    EXPECT_EQ(ErrorOf([&] { rs.GetFieldValue("code"); }), kErrRecordDeleted);
    rs.MoveNext();
    EXPECT_EQ(rs.m_code, "C");
    EXPECT_EQ(m_db.QueryValue("SELECT count(*) FROM item").AsLong(), 2);
}

// One Edit and Update pair changes a column in each table. The new notice 5 no longer meets the
// filter, yet the row stays current and readable until the recordset is queried again.
TEST_F(JetRecordset, TwoTableSourceWritesEachColumnToItsTable)
{
    CRsJoin rs(&m_db);
    rs.m_strFilter = "[stock].[code] = [item].[code] AND notice = 0";
    rs.m_strSort = "[item].[code]";
    rs.Open();
    ASSERT_EQ(rs.GetRecordCount(), 2);
    EXPECT_EQ(rs.m_name, "Alpha");
    rs.Edit();
    rs.m_notice = 5;
    rs.m_name = "Alpha2";
    rs.Update();
    EXPECT_EQ(m_db.QueryValue("SELECT notice FROM item WHERE code = 'A'").AsLong(), 5);
    EXPECT_EQ(m_db.QueryValue("SELECT name FROM stock WHERE code = 'A'").AsString(), "Alpha2");
    EXPECT_EQ(rs.GetFieldValue("stock.code").AsString(), "A");
}

// Seek works on the index named by SetCurrentIndex, here the primary index of stock, and a failed
// Seek leaves the recordset at EOF.
TEST_F(JetRecordset, TableTypeSeeksOnItsIndex)
{
    CDaoRecordset rs(&m_db);
    rs.Open(CDaoRecordset::dbOpenTable, "stock");
    rs.SetCurrentIndex("stock");
    EXPECT_TRUE(rs.Seek("=", {"b"})); // Jet compares text without case
    EXPECT_EQ(rs.GetFieldValue("name").AsString(), "Beta");
    EXPECT_FALSE(rs.Seek("=", {"Z"}));
    EXPECT_TRUE(rs.IsEOF());
    rs.AddNew();
    rs.SetFieldValue("code", "AB");
    rs.Update();
    EXPECT_TRUE(rs.Seek("=", {"AB"}));
    // The order is now A, AB, B, C, so AB is at 1 rather than at the end, where a dynaset would
    // hold it.
    EXPECT_EQ(rs.GetAbsolutePosition(), 1); // kept in index order
    EXPECT_TRUE(rs.Seek(">", {"B"}));
    EXPECT_EQ(rs.GetFieldValue(0).AsString(), "C");
    // A is the lowest key, so nothing lies before it.
    EXPECT_TRUE(rs.Seek("<", {"A"}) == false);
}

TEST_F(JetRecordset, StatementsAreUpdatableOverOneTableOnlyWhenAsked)
{
    CDaoRecordset rs(&m_db);
    // The bound 1.5 leaves B (2) and C (3), with B first by val, so the edit below lands on B.
    rs.Open(CDaoRecordset::dbOpenDynaset, "SELECT code, val FROM item WHERE val > ? ORDER BY val", 0, {1.5});
    ASSERT_EQ(rs.GetRecordCount(), 2);
    rs.Edit();
    rs.SetFieldValue("val", 9.5);
    rs.Update();
    EXPECT_EQ(m_db.QueryValue("SELECT val FROM item WHERE code = 'B'").AsDouble(), 9.5);

    CDaoRecordset snap(&m_db);
    snap.Open(CDaoRecordset::dbOpenSnapshot, "SELECT * FROM item");
    EXPECT_EQ(ErrorOf([&] { snap.Edit(); }), kErrReadOnly);
    CDaoRecordset agg(&m_db);
    // A count has no single table row behind it to write to, so even a dynaset is read only here.
    agg.Open(CDaoRecordset::dbOpenDynaset, "SELECT count(*) AS n FROM item");
    EXPECT_EQ(agg.GetFieldValue("n").AsLong(), 3);
    EXPECT_EQ(ErrorOf([&] { agg.Edit(); }), kErrReadOnly);
    EXPECT_EQ(ErrorOf([&] { agg.GetFieldValue("missing"); }), kErrItemNotFound);
}

// After Update the added row is current, unlike in the DAO kind, which stays on the row it had. It
// is shown although the recordset was opened empty.
TEST_F(JetRecordset, AdoKindsEditImplicitlyAndMakeAddedRowsCurrent)
{
    CAdoRecordset rs(&m_db);
    rs.Open("SELECT * FROM stock WHERE code = ?", {"Z"}, CAdoRecordset::adOpenForwardOnly,
            CAdoRecordset::adLockOptimistic);
    EXPECT_TRUE(rs.IsEOF());
    rs.AddNew();
    rs.PutCollect("code", "Z");
    rs.PutCollect("name", "Zeta");
    rs.Update();
    EXPECT_FALSE(rs.IsEOF());
    EXPECT_EQ(rs.GetCollect("name").AsString(), "Zeta");
    rs.PutCollect("name", "Zeta2"); // no Edit needed
    rs.Update();
    EXPECT_EQ(m_db.QueryValue("SELECT name FROM stock WHERE code = 'Z'").AsString(), "Zeta2");

    CAdoRecordset ro(&m_db);
    ro.Open("SELECT name FROM stock", {}, CAdoRecordset::adOpenStatic, CAdoRecordset::adLockReadOnly);
    // Three seeded rows and the added Z.
    EXPECT_EQ(ro.GetRecordCount(), 4);
    // The read-only lock refuses the assignment itself, without waiting for Update.
    EXPECT_EQ(ErrorOf([&] { ro.PutCollect("name", "x"); }), kErrReadOnly);
}

// With no rowid, a row can only be found again by its key values (code, date), which the second
// edit below changes.
TEST_F(JetRecordset, TablesWithoutRowIdAreEditedByTheirKey)
{
    m_db.Execute("CREATE TABLE data (code VARCHAR(16) NOT NULL, date DATETIME NOT NULL, valend DOUBLE, "
                 "PRIMARY KEY (code, date)) WITHOUT ROWID");
    m_db.Execute("INSERT INTO data VALUES ('A', 1, 10), ('A', 2, 20)");
    CDaoRecordset rs(&m_db);
    rs.m_strFilter = "code = 'A'";
    rs.m_strSort = "date";
    rs.Open(CDaoRecordset::dbOpenDynaset, "data");
    rs.MoveLast();
    rs.Edit();
    rs.SetFieldValue("valend", 25.0);
    rs.Update();
    // Moves the key from ('A', 2) to ('A', 3). The edit after it must look for the new key; with
    // the old one it would find no row and 30 would not be stored.
    rs.Edit();
    rs.SetFieldValue("date", 3.0);
    rs.Update();
    rs.Edit();
    rs.SetFieldValue("valend", 30.0);
    rs.Update();
    EXPECT_EQ(m_db.QueryValue("SELECT valend FROM data WHERE date = 3").AsDouble(), 30.0);
    EXPECT_EQ(m_db.QueryValue("SELECT count(*) FROM data").AsLong(), 2);
}

// No database is passed in, so Open connects to the file named by GetDefaultDBName; path therefore
// has to be set first. The object it opens differs from m_db, though both use the same file.
TEST_F(JetRecordset, OwnConnectionFromTheDefaultDatabaseName)
{
    struct CRsOwn : CDaoRecordset {
        std::string path;
        std::string GetDefaultDBName() override { return path; }
        std::string GetDefaultSQL() override { return "[stock]"; }
    } rs;
    rs.path = m_db.GetName();
    rs.Open(CDaoRecordset::dbOpenSnapshot);
    EXPECT_EQ(rs.GetRecordCount(), 3);
    EXPECT_NE(rs.GetDatabase(), &m_db);
}

TEST_F(JetRecordset, AppendOnlyShowsOnlyWhatItAdds)
{
    CDaoRecordset rs(&m_db);
    rs.Open(CDaoRecordset::dbOpenDynaset, "stock", CDaoRecordset::dbAppendOnly);
    EXPECT_EQ(rs.GetRecordCount(), 0);
    rs.AddNew();
    rs.SetFieldValue("code", "N");
    rs.Update();
    EXPECT_EQ(rs.GetRecordCount(), 1);
    // Makes the added row current, so the refusal of Edit comes from the append-only opening and
    // not from a missing record.
    rs.MoveFirst();
    EXPECT_EQ(ErrorOf([&] { rs.Edit(); }), kErrReadOnly);
    EXPECT_EQ(m_db.QueryValue("SELECT count(*) FROM stock").AsLong(), 4);
}

TEST_F(JetRecordset, ReadingRestrictedToOneTable)
{
    CDaoDatabase ro;
    ro.Open(m_db.GetName(), false, true);
    ro.RestrictToReading("stock");
    // Functions such as jet_val stay usable under the restriction. Codes made of letters give 0,
    // so all three rows match.
    EXPECT_EQ(ro.QueryValue("SELECT count(*) FROM stock WHERE jet_val(code) = 0").AsLong(), 3);
    for (const char* refused : {"SELECT * FROM item", "DELETE FROM stock", "ATTACH 'x.db' AS x",
                                "SELECT load_extension('x')", "PRAGMA table_info(stock)"}) {
        EXPECT_NE(ErrorOf([&] { ro.Prepare(refused); }), 0) << refused;
    }
}

// A thousand rows spread over several blocks of the row store: inserts in index order, the
// current row kept across an insert in front of it, Seek, Delete and the walk that follows.
TEST_F(JetRecordset, ManyRowsStayInIndexOrderThroughAddSeekAndDelete)
{
    // Adds the even codes K0000 to K1998, leaving odd ones free for inserts and inexact seeks;
    // with A, B and C that makes 1003 rows.
    m_db.Execute("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999) "
                 "INSERT INTO stock SELECT printf('K%04d', i * 2), 'n' || i FROM n");
    CDaoRecordset rs(&m_db);
    rs.Open(CDaoRecordset::dbOpenTable, "stock");
    rs.SetCurrentIndex("stock");
    ASSERT_EQ(rs.GetRecordCount(), 1003);
    // Position 600 is K1194, far behind the place where k0001 goes in, so the insert must shift it
    // to 601 without changing the current row.
    rs.SetAbsolutePosition(600);
    const std::string current = rs.GetFieldValue("code").AsString();
    rs.AddNew();
    rs.SetFieldValue("code", "k0001"); // Jet's order ignores case
    rs.SetFieldValue("name", "added");
    rs.Update();
    EXPECT_EQ(rs.GetFieldValue("code").AsString(), current);
    EXPECT_EQ(rs.GetAbsolutePosition(), 601);

    ASSERT_TRUE(rs.Seek("=", {"K0001"}));
    EXPECT_EQ(rs.GetAbsolutePosition(), 4); // A, B, C, K0000, k0001
    EXPECT_EQ(rs.GetFieldValue("name").AsString(), "added");
    // K1499 does not exist, so the search stops at the next higher code, K1500.
    ASSERT_TRUE(rs.Seek(">=", {"K1499"}));
    EXPECT_EQ(rs.GetFieldValue("code").AsString(), "K1500");
    rs.Delete();
    rs.MoveNext();
    EXPECT_EQ(rs.GetFieldValue("code").AsString(), "K1502");
    // With K1500 deleted, the row before K1502 is K1498.
    ASSERT_TRUE(rs.Seek("<", {"K1502"}));
    EXPECT_EQ(rs.GetFieldValue("code").AsString(), "K1498");

    // A full walk is compared with the table in the same caseless order, which would reveal a row
    // lost, doubled or misplaced.
    std::vector<std::string> held;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
        held.push_back(rs.GetFieldValue("code").AsString() + "=" + rs.GetFieldValue("name").AsString());
    std::vector<std::string> stored;
    CJetStatement st = m_db.Prepare("SELECT code || '=' || name FROM stock ORDER BY code COLLATE NOCASE");
    while (st.Step())
        stored.push_back(st.GetText(0));
    EXPECT_EQ(held, stored);
}

// The reference accessor answers what GetFieldValue answers: the row held, the edit buffer
// during an edit, and the same errors.
TEST_F(JetRecordset, FieldReferenceFollowsRowsEditsAndErrors)
{
    CDaoRecordset rs(&m_db);
    rs.Open(CDaoRecordset::dbOpenDynaset, "SELECT code, val, date FROM item ORDER BY code");
    const int val = rs.GetFieldIndex("val");
    EXPECT_EQ(rs.GetFieldRef(val).AsDouble(), 1.0);
    // A null value still reports its column's type.
    EXPECT_EQ(rs.GetFieldRef(2).GetType(), JetType::Date);
    EXPECT_TRUE(rs.GetFieldRef(2).IsNull());
    rs.Edit();
    rs.SetFieldValue("val", 4.5);
    EXPECT_EQ(rs.GetFieldRef(val).AsDouble(), 4.5);
    rs.CancelUpdate();
    EXPECT_EQ(rs.GetFieldRef(val).AsDouble(), 1.0);
    // The statement has three columns, 0 to 2, so 3 is the first ordinal out of range.
    EXPECT_EQ(ErrorOf([&] { rs.GetFieldRef(3); }), kErrItemNotFound);
    rs.MoveLast();
    rs.MoveNext();
    EXPECT_EQ(ErrorOf([&] { rs.GetFieldRef(val); }), kErrNoCurrentRecord);
    rs.Close();
    // After Close even ordinal 0 names no column, so the error is the missing item and not the
    // missing record.
    EXPECT_EQ(ErrorOf([&] { rs.GetFieldRef(0); }), kErrItemNotFound);
}
