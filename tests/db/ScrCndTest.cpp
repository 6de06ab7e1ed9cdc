// The saved-condition protocol with a scripted name input, a fake combo box and a fake dialog.
#include "MainDbFixture.h"

#include "db/ScrCndUi.h"
#include "db/ZembraxDB.h"

#include <algorithm>

namespace {

// Stands in for the combo box and keeps its texts sorted. Adding or deleting a text never touches
// the selection, so the tested code has to set it itself after each change, and a forgotten call
// shows up in sel.
class CFakeCombo : public IScrCndComboBox {
public:
    int GetCount() const override { return static_cast<int>(items.size()); }
    int GetCurSel() const override { return sel; }
    // An index past the end clears the selection to -1, and so does -1 itself.
    void SetCurSel(int index) override { sel = index < GetCount() ? index : -1; }
    // An index outside the list, such as the -1 of no selection, gives an empty text instead of
    // reading beyond the vector.
    std::string GetLBText(int index) const override { return index >= 0 && index < GetCount() ? items[index] : ""; }
    int AddString(const std::string& text) override
    {
        // The text goes to its sorted place and that index is returned: with b条件 in the list, a
        // name beginning with "it" lands at 1. An equal text goes behind the one already there.
        auto it = std::upper_bound(items.begin(), items.end(), text);
        return static_cast<int>(items.insert(it, text) - items.begin());
    }
    void DeleteString(int index) override { items.erase(items.begin() + index); }
    std::vector<std::string> items;
    int sel = -1;
};

// Stands in for the dialog that owns the conditions. It carries a single condition, cnd1, into the
// row and back, which is enough to see which row was written or read.
class CFakeDialog : public IScrCndDialog {
public:
    explicit CFakeDialog(int type) : m_type(type) {}
    // Fills whichever row the recordset stands on, so the same code serves adding and overwriting;
    // the caller decides which it is. The values reach the table only with Update, so that comes
    // last.
    bool SaveCondition(CAdoRecordset& rs, const std::string& name) override
    {
        rs.PutCollect("type", m_type);
        rs.PutCollect("name", name);
        rs.PutCollect("sorce", 1);
        rs.PutCollect("cnd1", cnd1);
        rs.Update();
        return true;
    }
    bool LoadCondition(CAdoRecordset& rs) override
    {
        // The value read goes to a field of its own and not into cnd1, so a test can tell a real
        // load from what it had set itself.
        loaded = rs.GetCollect("cnd1").AsString();
        return true;
    }
    void EnableCndButtons(bool enable) override { enabled = enable; }
    int m_type;
    std::string cnd1 = "A";
    std::string loaded;
    // Starts as true, so finding it false after the list was loaded proves that the buttons were
    // switched off.
    bool enabled = true;
};

// Replaces the question for a condition name by a list of prepared answers, so the tests run
// without a window. Each question takes the first name off the list.
class ScrCnd : public MainDbFixture {
protected:
    void SetUp() override
    {
        Start();
        SetScrCndNameAsker([this](std::string& name) {
            // With no names left the answer is false, which the tests use as the user's cancel.
            if (m_names.empty())
                return false;
            name = m_names.front();
            m_names.erase(m_names.begin());
            return true;
        });
    }
    // The asker holds a pointer to this fixture, so it has to be taken out before the fixture is
    // destroyed.
    void TearDown() override { SetScrCndNameAsker(nullptr); }

    std::vector<std::string> m_names;
    // Built together with the fixture, before SetUp runs, so the base class must already have set
    // m_app by then.
    CZembraxDB m_zdb{"Provider=Microsoft.Jet.OLEDB.4.0;", m_app->m_strMdbPath};
};

} // namespace

TEST_F(ScrCnd, PlaceholderAddOverwriteLoadDelete)
{
    CFakeCombo box;
    CFakeDialog dlg(1);
    // Begins as true so that the false below must have been written by the call.
    bool flag = true;
    ASSERT_TRUE(m_zdb.ScrCnd_ListLoad(1, &box, &flag, &dlg));
    // An empty list shows a placeholder entry, which is selected but isn't a condition: the flag
    // and the buttons go off with it.
    EXPECT_EQ(box.items, std::vector<std::string>{"(なし)"});
    EXPECT_EQ(box.sel, 0);
    EXPECT_FALSE(flag);
    EXPECT_FALSE(dlg.enabled);
    EXPECT_FALSE(m_zdb.ScrCnd_CndLoad(1, &box, &flag, &dlg)); // nothing to load, no message
    EXPECT_TRUE(m_ui.Messages().empty());

    // Both kinds of quote are in the name, so adding, overwriting, loading and deleting would fail
    // if it were pasted into SQL unescaped.
    const std::string quoted = "it's \"mine\"";
    m_names = {"b条件", quoted};
    ASSERT_TRUE(m_zdb.ScrCnd_CndAdd(1, &box, &flag, &dlg));
    // The first real condition replaces the placeholder instead of joining it.
    EXPECT_EQ(box.items, std::vector<std::string>{"b条件"});
    EXPECT_TRUE(flag);
    EXPECT_TRUE(dlg.enabled);
    ASSERT_TRUE(m_zdb.ScrCnd_CndAdd(1, &box, &flag, &dlg));
    EXPECT_EQ(box.items, (std::vector<std::string>{"b条件", quoted}));
    // The selection moves to the condition just added, wherever sorting put it.
    EXPECT_EQ(box.GetLBText(box.sel), quoted);
    EXPECT_EQ(m_ui.Messages().back(), quoted + "を検索条件に追加しました。");

    // Overwrite the selected one, then load it back.
    dlg.cnd1 = "B";
    m_ui.QueueAnswer(IDYES);
    ASSERT_TRUE(m_zdb.ScrCnd_CndEdit(1, &box, &dlg));
    EXPECT_EQ(m_ui.Messages().back(), quoted + "に検索条件を上書きしました。");
    ASSERT_TRUE(m_zdb.ScrCnd_CndLoad(1, &box, &flag, &dlg));
    // The row was added with A, so B can only come from the overwrite.
    EXPECT_EQ(dlg.loaded, "B");
    // Still two rows: the overwrite changed the existing one and added none.
    EXPECT_EQ(Count("SELECT count(*) FROM ScrCnd"), 2);

    // Delete one of two: the first remaining is selected; deleting the last brings the placeholder back.
    m_ui.QueueAnswer(IDYES);
    ASSERT_TRUE(m_zdb.ScrCnd_CndDel(1, &box, &flag, &dlg));
    EXPECT_EQ(box.items, std::vector<std::string>{"b条件"});
    EXPECT_EQ(box.sel, 0);
    EXPECT_EQ(m_ui.Messages().back(), quoted + "をリストから削除しました。");
    // Answering no still returns true and leaves the list as it was; a refusal by the user is not
    // a failure.
    m_ui.QueueAnswer(IDNO);
    ASSERT_TRUE(m_zdb.ScrCnd_CndDel(1, &box, &flag, &dlg));
    EXPECT_EQ(box.items.size(), 1u);
    m_ui.QueueAnswer(IDYES);
    ASSERT_TRUE(m_zdb.ScrCnd_CndDel(1, &box, &flag, &dlg));
    EXPECT_EQ(box.items, std::vector<std::string>{"(なし)"});
    EXPECT_FALSE(flag);
    EXPECT_FALSE(dlg.enabled);
    EXPECT_EQ(Count("SELECT count(*) FROM ScrCnd"), 0);
}

TEST_F(ScrCnd, DuplicateNamesPerTypeAndVanishedRows)
{
    CFakeCombo box1, box2;
    CFakeDialog dlg1(1), dlg2(2);
    bool flag1 = false, flag2 = false;
    m_zdb.ScrCnd_ListLoad(1, &box1, &flag1, &dlg1);
    m_zdb.ScrCnd_ListLoad(2, &box2, &flag2, &dlg2);
    // Each question uses up one name: the first is stored, the second refused, the third goes to
    // type 2. The list is then empty, so the next add is a cancel.
    m_names = {"same", "same", "same"};
    ASSERT_TRUE(m_zdb.ScrCnd_CndAdd(1, &box1, &flag1, &dlg1));
    ASSERT_TRUE(m_zdb.ScrCnd_CndAdd(1, &box1, &flag1, &dlg1)); // refused, not a failure
    EXPECT_EQ(m_ui.Messages().back(), "条件名「same」は既に同じ名前があり追加できません。\n削除するか、上書して下さい。");
    ASSERT_TRUE(m_zdb.ScrCnd_CndAdd(2, &box2, &flag2, &dlg2)); // another type takes the same name
    EXPECT_EQ(Count("SELECT count(*) FROM ScrCnd WHERE name = 'same'"), 2);

    // Cancel changes nothing; an empty name is not stored (the table requires a name).
    ASSERT_TRUE(m_zdb.ScrCnd_CndAdd(1, &box1, &flag1, &dlg1));
    m_names = {""};
    ASSERT_TRUE(m_zdb.ScrCnd_CndAdd(1, &box1, &flag1, &dlg1));
    EXPECT_EQ(Count("SELECT count(*) FROM ScrCnd"), 2);

    // Another program removed the row.
    Db().Execute("DELETE FROM ScrCnd WHERE type = 1");
    // The combo box still lists the name although its row is gone. Overwrite and load then tell
    // the user so and return true, as nothing failed technically.
    m_ui.QueueAnswer(IDYES);
    ASSERT_TRUE(m_zdb.ScrCnd_CndEdit(1, &box1, &dlg1));
    EXPECT_EQ(m_ui.Messages().back(), "条件名「same」がデータベースにありません。");
    ASSERT_TRUE(m_zdb.ScrCnd_CndLoad(1, &box1, &flag1, &dlg1));
    EXPECT_EQ(m_ui.Messages().back(), "sameの条件は見つかりませんでした。");

    // Wrong arguments, unlike conditions the user can cause, return false and go to the error
    // report, not to a message.
    EXPECT_FALSE(m_zdb.ScrCnd_CndAdd(1, nullptr, &flag1, &dlg1));
    EXPECT_NE(m_zdb.m_arrReport.back().find("pBox == NULL"), std::string::npos);
    CFakeCombo box9;
    bool flag9 = false;
    EXPECT_FALSE(m_zdb.ScrCnd_ListLoad(9, &box9, &flag9, &dlg1));
    EXPECT_NE(m_zdb.m_arrReport.back().find("no support serch type:9"), std::string::npos);
}

TEST_F(ScrCnd, ConnectionTablesAndBoard)
{
    // The results tell the states apart: -2 for no table, -1 for a table without rows, 1 for one
    // with rows, and 0, further down, when the connection can't be opened.
    EXPECT_EQ(m_zdb.IsExistedBordData(), -2);
    CDaoTableDef td(&Db());
    m_app->AddMdbTableBord(Db(), td, true);
    EXPECT_EQ(m_zdb.IsExistedBordData(), -1);
    EXPECT_TRUE(m_zdb.ZBDBExecute("INSERT INTO bord (code) VALUES (?)", {"1301"}));
    EXPECT_EQ(m_zdb.IsExistedBordData(), 1);
    EXPECT_TRUE(m_app->AppendQuery("CollectList_FromAll", "SELECT code.code, code.name FROM code;"));
    // A stored query counts as an existing table too.
    EXPECT_EQ(m_zdb.IsExistedTable("CollectList_FromAll"), 1);
    EXPECT_EQ(m_zdb.IsExistedTable("nothing"), -2);

    // A read recordset outlives the switch of the connection to read-write.
    auto rs = m_zdb.OpenRecordset("SELECT code FROM bord", CAdoRecordset::adOpenForwardOnly, CZembraxDB::adModeRead);
    ASSERT_TRUE(rs);
    // Creating a table needs a writable connection, so this forces the switch while rs is still
    // open.
    EXPECT_TRUE(m_zdb.ZBDBExecute("CREATE TABLE screen (code VARCHAR(16))"));
    EXPECT_EQ(rs->GetCollect("code").AsString(), "1301");
    EXPECT_FALSE(m_zdb.ZBDBExecute("DROP TABLE nothing"));
    // The failing statement is put into the report, so the entry alone shows what was run.
    EXPECT_NE(m_zdb.m_arrReport.back().find("sql:DROP TABLE nothing"), std::string::npos);

    auto screen = m_zdb.OpenRecordset("SELECT * FROM screen", CAdoRecordset::adOpenStatic, CZembraxDB::adModeReadWrite);
    ASSERT_TRUE(screen);
    // AddNew starts the row, PutCollect fills it and Update stores it; the count afterwards is
    // read through the fixture's own connection.
    screen->AddNew();
    screen->PutCollect("code", "7203");
    screen->Update();
    EXPECT_EQ(Count("SELECT count(*) FROM screen"), 1);
    // A failed query gives an empty result that the caller has to test before use.
    EXPECT_FALSE(m_zdb.OpenRecordset("SELECT * FROM missing_table", 0, 1));

    CZembraxDB broken("Provider=x;", m_dir.File("absent.mdb"));
    EXPECT_EQ(broken.IsExistedBordData(), 0);
    EXPECT_NE(broken.m_arrReport.back().find("Connect:Provider=x;Data Source="), std::string::npos);
}
