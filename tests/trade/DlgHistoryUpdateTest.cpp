// Dialog 187 on the virtual display: run by the schema step through the installed runner, it
// fills every trade's name from the table of stocks and closes itself.
#include "trade/DlgHistoryUpdate.h"

#include "db/HistoryNameFill.h"
#include "platform/ScriptedUserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/eventfilter.h>
#include <wx/stattext.h>

// The dialog closes itself before the run returns, so its text and visibility can only be read
// from inside its own event loop.
TEST(DlgHistoryUpdate, FillsTheNamesAndClosesItself)
{
    zbtest::CTempDir dir;
    CScriptedUserServices ui;
    CDaoDatabase db;
    db.Create(dir.File("m.mdb"));
    db.Execute("CREATE TABLE code (code VARCHAR(16), name VARCHAR(64))");
    db.Execute("CREATE TABLE history (\"index\" INTEGER PRIMARY KEY, code VARCHAR(16), name VARCHAR(64))");
    db.Execute("INSERT INTO code VALUES ('1301', '極洋'), ('7203', 'トヨタ')");
    db.Execute("INSERT INTO history (code) VALUES ('7203'), ('1301'), ('0000')");

    std::string message;
    bool shown = false;
    // Queued before the run because nothing after RunHistoryUpdate could still find the window.
    // The ASSERT leaves only this lambda; shown then stays false and the checks below fail too.
    wxTheApp->CallAfter([&] {
        auto* dlg = dynamic_cast<CDlgHistoryUpdate*>(wxWindow::FindWindowById(CDlgHistoryUpdate::IDD));
        ASSERT_NE(dlg, nullptr);
        shown = dlg->IsShown();
        message = dlg->FindWindow(CDlgHistoryUpdate::IDC_MESSAGE)->GetLabel().utf8_string();
    });
    CDlgHistoryUpdate::Install();
    RunHistoryUpdate(db);
    // The runner is shared state that outlives the test, so it is cleared before another test can
    // inherit it.
    SetHistoryUpdateRunner(nullptr);

    EXPECT_TRUE(shown);
    EXPECT_EQ(message, "売買管理のデータをver 1.60以降用に変換しています。");
    // Keys 1, 2, 3 follow the insert order 7203, 1301, 0000. Code 0000 has no stock, so its name
    // stays NULL; coalesce makes that visible, since group_concat would skip it.
    EXPECT_EQ(db.QueryValue("SELECT group_concat(coalesce(name, 'NULL'), ',') FROM (SELECT name FROM history ORDER BY "
                            "\"index\")").AsString(),
              "トヨタ,極洋,NULL");
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_EQ(wxWindow::FindWindowById(CDlgHistoryUpdate::IDD), nullptr);
}

TEST(DlgHistoryUpdate, WithoutADatabaseItCancelsAndAnErrorIsShown)
{
    CDlgHistoryUpdate dlg(nullptr);
    EXPECT_EQ(dlg.ShowModal(), wxID_CANCEL);

    zbtest::CTempDir dir;
    CScriptedUserServices ui;
    CDaoDatabase db;
    db.Create(dir.File("m.mdb"));
    db.Execute("CREATE TABLE code (code VARCHAR(16), name VARCHAR(64))");
    db.Execute("INSERT INTO code VALUES ('1301', '極洋')"); // no trade table: an engine error
    CDlgHistoryUpdate::Install();
    RunHistoryUpdate(db);
    SetHistoryUpdateRunner(nullptr);
    ASSERT_EQ(ui.Messages().size(), 1u);
    // rfind with position 0 tests the start only, which leaves the engine's own description free
    // to vary.
    EXPECT_EQ(ui.Messages()[0].rfind("CZembraxApp::AddMdbTable\nerror code:3011\nDescription:", 0), 0u);
}

TEST(DlgHistoryUpdate, NoWindowWhenThereAreNoStocks)
{
    zbtest::CTempDir dir;
    CScriptedUserServices ui;
    CDaoDatabase db;
    db.Create(dir.File("m.mdb"));
    db.Execute("CREATE TABLE code (code VARCHAR(16), name VARCHAR(64))");
    db.Execute("CREATE TABLE history (\"index\" INTEGER PRIMARY KEY, code VARCHAR(16), name VARCHAR(64))");
    db.Execute("INSERT INTO history (code) VALUES ('7203')");

    // Every window shown while the step runs.
    struct CShowFilter : wxEventFilter {
        int FilterEvent(wxEvent& event) override
        {
            // Every event passes through here, so the window id narrows the count to this dialog,
            // and Event_Skip lets normal handling go on.
            if (event.GetEventType() == wxEVT_SHOW && event.GetId() == CDlgHistoryUpdate::IDD)
                ++nShown;
            return Event_Skip;
        }
        int nShown = 0;
    } filter;
    wxEvtHandler::AddFilter(&filter);
    CDlgHistoryUpdate::Install();
    RunHistoryUpdate(db);
    SetHistoryUpdateRunner(nullptr);
    // The filter is a local registered by pointer, so it has to be removed before the scope ends.
    wxEvtHandler::RemoveFilter(&filter);

    EXPECT_EQ(filter.nShown, 0);
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_EQ(db.QueryValue("SELECT count(*) FROM history WHERE name IS NULL").AsInt64(), 1);
}
