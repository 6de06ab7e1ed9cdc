// The data maintenance dialogs, opened through their menu commands on the main window: the
// compaction with its report (also with a chart window open), one bar looked up and corrected
// (a volume above 2^31 kept), and the deletion of bars by period for all stocks and for the
// board's stocks.
#include "app/DialogLayout.h"
#include "board/BordWindow.h"
#include "board/InModal.h"
#include "board/XDisplay.h"
#include "chart/ChartFrame2.h"
#include "chart/ChartView2.h"
#include "collect/HistMaint.h"
#include "collect/maint/DlgCompactDatabase.h"
#include "collect/maint/DlgDataEdit.h"
#include "collect/maint/DlgDelData.h"
#include "db/hist/HistDB.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetTransaction.h"
#include "res/CommandIds.h"
#include "support/DiskRoom.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/datectrl.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

void Pump(int nMs = 60)
{
    for (int n = 0; n < nMs / 10; ++n) {
        wxYield();
        wxMilliSleep(10);
    }
}

template <class Pred>
bool WaitFor(Pred pred, int nMs = zbtest::kStateWaitMs)
{
    const auto start = std::chrono::steady_clock::now();
    while (!pred() && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(nMs))
        Pump(10);
    return pred();
}

void XDo(const std::string& strArgs)
{
    ASSERT_EQ(std::system(("xdotool " + strArgs).c_str()), 0) << strArgs;
}

// The pointer moved to the middle of a window on the screen.
void PointAt(wxWindow* pWindow)
{
    const wxRect rc = pWindow->GetScreenRect();
    XDo("mousemove " + std::to_string(rc.x + rc.width / 2) + " " + std::to_string(rc.y + rc.height / 2));
}

bool Enabled(wxWindow& dlg, int nId) { return dlg.FindWindow(nId)->IsEnabled(); }
std::string Label(wxWindow& dlg, int nId) { return dlg.FindWindow(nId)->GetLabel().utf8_string(); }
std::string Value(wxWindow& dlg, int nId)
{
    return static_cast<wxTextCtrl*>(dlg.FindWindow(nId))->GetValue().utf8_string();
}
void SetValue(wxWindow& dlg, int nId, const std::string& text)
{
    static_cast<wxTextCtrl*>(dlg.FindWindow(nId))->SetValue(wxString::FromUTF8(text));
}
void SetDate(wxWindow& dlg, int nId, int y, int m, int d)
{
    static_cast<wxDatePickerCtrlBase*>(dlg.FindWindow(nId))->SetValue(wxDateTime(d, wxDateTime::Month(m - 1), y));
}
void Check(wxWindow& dlg, int nId) { static_cast<wxRadioButton*>(dlg.FindWindow(nId))->SetValue(true); }

// Bars on 2026/12/01 .. 2026/12/05 (days 1 to 5 of the month).
constexpr int kDays = 5;

class MaintDialogsTest : public ::testing::Test {
protected:
    MaintDialogsTest()
        : m_home(true), m_board(30, [this](CZembraxAppCore& core) {
              std::filesystem::create_directories(core.m_strHistDir);
              m_pHist = std::make_unique<CHistDB>();
              EXPECT_TRUE(m_pHist->MakeHistDBJ());
              core.m_pHistDB = m_pHist.get();
          })
    {
    }
    ~MaintDialogsTest() override
    {
        CChartSlots& slots = m_board.m_pView->ChartSlots();
        for (int n = 0; n < CChartSlots::kSlotCount; ++n)
            if (CChartDocData* pDoc = slots.GetDoc(n))
                delete dynamic_cast<CChartFrame2*>(pDoc->m_pFrame);
        m_board.m_pCore->m_pHistDB = nullptr;
    }

    // The chart of the board's first tile, opened as a user does: a double-click on the tile.
    CChartFrame2* OpenChartOfFirstTile()
    {
        CChartSlots& slots = m_board.m_pView->ChartSlots();
        GiveXFocus(m_board.m_pFrame);
        const SBordRect tile = CBordLayout::InnerRect(0);
        const wxPoint at = m_board.m_pView->GetCanvas()->ClientToScreen(
            wxPoint((tile.left + tile.right) / 2, (tile.top + tile.bottom) / 2));
        XDo("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y));
        Pump();
        XDo("click --repeat 2 --delay 80 1");
        if (!WaitFor([&] { return slots.GetOpenCount() == 1; }))
            return nullptr;
        return dynamic_cast<CChartFrame2*>(slots.GetDoc(0)->m_pFrame);
    }

    void AddBars(const std::string& code, int64_t nVolume = 1000)
    {
        CDaoDatabase db;
        db.Open(m_pHist->GetHistDBPath(code));
        CJetTransaction tr(db);
        for (int d = 1; d <= kDays; ++d)
            db.Execute("INSERT INTO data (code, \"date\", valend, valstart, valhight, vallow, sell) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)",
                       {code, CJetValue::Date(CDateTime(2026, 12, d).GetDate()), 100.0 + d, 99.0, 110.0, 90.0,
                        nVolume});
        tr.Commit();
    }
    // The days of December on which `code` has a bar.
    std::vector<int> Days(const std::string& code)
    {
        CDaoDatabase db;
        db.Open(m_pHist->GetHistDBPath(code));
        CJetStatement st = db.Prepare("SELECT \"date\" FROM data WHERE code = ? ORDER BY \"date\"");
        st.Bind(1, code);
        std::vector<int> days;
        while (st.Step())
            days.push_back(CDateTime(st.GetDouble(0)).GetDay());
        return days;
    }

    zbtest::CTempDir m_home;
    std::unique_ptr<CHistDB> m_pHist;
    zbtest::CBordWindow m_board;
};

} // namespace

TEST_F(MaintDialogsTest, CompactionRunsOnceAndShowsItsReport)
{
    InModal<CDlgCompactDatabase>([](CDlgCompactDatabase& d) {
        EXPECT_FALSE(Enabled(d, CDlgCompactDatabase::IDC_DETAIL));
        EXPECT_NE(Label(d, CDlgCompactDatabase::IDC_TEXT).find("再構成には数分から十数分かかります。"), std::string::npos);
        d.OnStart();
        EXPECT_FALSE(Enabled(d, CDlgCompactDatabase::IDC_START));
        EXPECT_TRUE(Enabled(d, CDlgCompactDatabase::IDC_DETAIL));
        EXPECT_TRUE(Enabled(d, wxID_CANCEL));
        EXPECT_EQ(Label(d, CDlgCompactDatabase::IDC_TEXT).find("再構成は失敗しました。"), std::string::npos);
        d.OnDetail();
        d.EndModal(wxID_CANCEL);
    });
    m_board.Command(cmd::ID_COMPACT_DATABASE);
    const std::vector<std::string> shown = m_board.m_ui.Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("データベース名, 開始時刻, 終了時刻, 所要時間, サイズ(前), サイズ(後)\n", 0), 0u);
    EXPECT_NE(shown[0].find("ZembraxJ.mdb"), std::string::npos);
    EXPECT_NE(shown[0].find("18.mdb"), std::string::npos);
}

// A chart window stays open through a compaction that the user starts from the menu: the run
// replaces every file, and the chart then reads the compacted files.
TEST_F(MaintDialogsTest, CompactionWithAChartOpenReplacesEveryFileAndTheChartGoesOn)
{
    for (const char* code : {"1000", "1001"})
        AddBars(code);
    m_board.ShowStocks();
    CChartSlots& slots = m_board.m_pView->ChartSlots();
    CChartFrame2* pChart = OpenChartOfFirstTile();
    ASSERT_NE(pChart, nullptr);
    pChart->SetSize(0, 0, 320, 240);   // off the board and the dialog
    Pump(100);

    std::string strShown;
    InModal<CDlgCompactDatabase>([&](CDlgCompactDatabase& d) {
        // A loaded window manager may still be placing the dialog when the pointer goes to its
        // button: a click that started nothing is given again where the button now is.
        ASSERT_TRUE(WaitFor([&] { return d.IsShownOnScreen(); }));
        for (int nTry = 0; nTry < 3 && Enabled(d, CDlgCompactDatabase::IDC_START); ++nTry) {
            Pump(200);
            PointAt(d.FindWindow(CDlgCompactDatabase::IDC_START));
            Pump();
            XDo("click 1");
            WaitFor([&] { return !Enabled(d, CDlgCompactDatabase::IDC_START); }, 5000);
        }
        EXPECT_TRUE(WaitFor([&] { return Enabled(d, CDlgCompactDatabase::IDC_DETAIL); }));
        strShown = Label(d, CDlgCompactDatabase::IDC_TEXT);
        d.EndModal(wxID_CANCEL);
    });
    m_board.Command(cmd::ID_COMPACT_DATABASE);
    EXPECT_EQ(strShown, "再構成は終了しました。\n");
    const std::vector<std::string> boxes = m_board.m_ui.Messages();
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    // The next stock of the chart's list, read from the compacted files.
    GiveXFocus(pChart);
    pChart->GetView(0)->SetFocus();
    Pump();
    XDo("key space");
    EXPECT_TRUE(WaitFor([&] { return slots.GetDoc(0)->m_strCode == "1001"; })) << slots.GetDoc(0)->m_strCode;
    EXPECT_EQ(slots.GetDoc(0)->m_quotes.m_dqQuote.size(), static_cast<size_t>(kDays));
}

// The compaction dialog holds every other window of the program while it is open. A chart that
// the user brings to the front through the window manager (as Alt+Tab does) comes up with the
// dialog above it: the window that takes the keys and clicks stays in sight, as the window
// manager's stacking shows.
TEST_F(MaintDialogsTest, TheCompactionDialogStaysAboveAChartTheWindowManagerActivates)
{
    AddBars("1000");
    m_board.ShowStocks();
    CChartFrame2* pChart = OpenChartOfFirstTile();
    ASSERT_NE(pChart, nullptr);
    ASSERT_TRUE(WaitFor([&] { return IsMappedOnScreen(pChart); }));
    bool bChartActivated = false;
    pChart->Bind(wxEVT_ACTIVATE, [&](wxActivateEvent& e) {
        bChartActivated = bChartActivated || e.GetActive();
        e.Skip();
    });

    bool bRan = false;
    InModal<CDlgCompactDatabase>([&](CDlgCompactDatabase& d) {
        ASSERT_TRUE(WaitFor([&] { return IsMappedOnScreen(&d) && IsStackedAbove(&d, pChart); }));
        // Over the chart's place, so that a chart in front would hide it.
        pChart->SetSize(d.GetScreenRect().Inflate(60));
        Pump(100);
        bChartActivated = false;
        // The dialog takes the focus back: only the request is made.
        ASSERT_TRUE(AskActivation(pChart));
        EXPECT_TRUE(WaitFor([&] { return bChartActivated || IsActiveWindow(pChart); }))
            << "the window manager did not activate the chart";
        EXPECT_TRUE(WaitFor([&] { return IsStackedAbove(&d, pChart); })) << "the chart covers the dialog";
        EXPECT_TRUE(WaitFor([&] { return IsActiveWindow(&d); })) << "the dialog does not take the keys";
        bRan = true;
        d.EndModal(wxID_CANCEL);
    });
    m_board.Command(cmd::ID_COMPACT_DATABASE);
    EXPECT_TRUE(bRan);
}

TEST_F(MaintDialogsTest, ACompactionThatFailsSaysSoAndKeepsTheFile)
{
    AddBars("5001");
    CDaoDatabase holder;
    holder.Open(m_pHist->GetHistDBPath("5001"), true);   // kept busy by another connection
    const std::string path = m_pHist->GetHistDBPath("5001");
    InModal<CDlgCompactDatabase>([&](CDlgCompactDatabase& d) {
        d.OnStart();
        EXPECT_EQ(Label(d, CDlgCompactDatabase::IDC_TEXT).rfind("再構成は失敗しました。\n\n" + path + " ", 0), 0u)
            << Label(d, CDlgCompactDatabase::IDC_TEXT);
        EXPECT_TRUE(Enabled(d, CDlgCompactDatabase::IDC_DETAIL));
        EXPECT_FALSE(Enabled(d, CDlgCompactDatabase::IDC_START));
        d.EndModal(wxID_CANCEL);
    });
    m_board.Command(cmd::ID_COMPACT_DATABASE);
    holder.Close();
    EXPECT_EQ(Days("5001").size(), static_cast<size_t>(kDays));
}

// A disk nearly full: the compaction stops before it writes anything, and the dialog and the box
// say which folder lacks room and how many megabytes it needs and has.
TEST_F(MaintDialogsTest, ACompactionWithoutTheRoomItNeedsSaysSoAndKeepsTheFiles)
{
    AddBars("5001");
    const std::string folder = std::filesystem::canonical(m_home.Path()).string();
    const std::string main = folder + "/ZembraxJ.mdb";
    const auto written = std::filesystem::last_write_time(main);
    const zbtest::CDiskRoom room(folder, 4096);
    std::string strShown;
    InModal<CDlgCompactDatabase>([&](CDlgCompactDatabase& d) {
        d.OnStart();
        strShown = Label(d, CDlgCompactDatabase::IDC_TEXT);
        EXPECT_TRUE(Enabled(d, CDlgCompactDatabase::IDC_DETAIL));
        EXPECT_FALSE(Enabled(d, CDlgCompactDatabase::IDC_START));
        d.EndModal(wxID_CANCEL);
    });
    m_board.Command(cmd::ID_COMPACT_DATABASE);
    const std::vector<std::string> boxes = m_board.m_ui.Messages();
    ASSERT_EQ(boxes.size(), 1u);
    const std::string text = main + " を再構成できません。" + folder + " の空き容量が足りません（必要：";
    EXPECT_EQ(boxes[0].rfind(text, 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find(" MB、空き：0.0 MB）。ファイルは変更していません。\n"), std::string::npos) << boxes[0];
    EXPECT_EQ(strShown, "再構成は失敗しました。\n\n" + boxes[0]);
    EXPECT_EQ(std::filesystem::last_write_time(main), written);
    EXPECT_EQ(Days("5001").size(), static_cast<size_t>(kDays));
}

TEST_F(MaintDialogsTest, OneBarIsCorrectedAndAVolumeAbove2To31IsKept)
{
    AddBars("1001", 3000000000LL);
    InModal<CDlgDataEdit>([this](CDlgDataEdit& d) {
        EXPECT_EQ(Value(d, CDlgDataEdit::IDC_CODE), "NIKKEI_AVE");
        const wxDateTime today = static_cast<wxDatePickerCtrlBase*>(d.FindWindow(CDlgDataEdit::IDC_DATE))->GetValue();
        EXPECT_TRUE(today.IsSameDate(wxDateTime::Today()));
        EXPECT_FALSE(Enabled(d, CDlgDataEdit::IDC_UPDATE));
        d.OnSearch();
        EXPECT_EQ(Label(d, CDlgDataEdit::IDC_NAME), "該当銘柄はありません");

        SetValue(d, CDlgDataEdit::IDC_CODE, "1001");
        SetDate(d, CDlgDataEdit::IDC_DATE, 2026, 12, 6);   // a Sunday: no bar
        d.OnSearch();
        EXPECT_EQ(Label(d, CDlgDataEdit::IDC_NAME), "該当データはありません");
        EXPECT_FALSE(Enabled(d, CDlgDataEdit::kEditIds[0]));

        SetDate(d, CDlgDataEdit::IDC_DATE, 2026, 12, 3);
        d.OnSearch();
        EXPECT_EQ(Label(d, CDlgDataEdit::IDC_NAME), "株1");
        EXPECT_EQ(Label(d, CDlgDataEdit::kShownIds[1]), "103");
        EXPECT_EQ(Label(d, CDlgDataEdit::kShownIds[4]), "3000000000");
        EXPECT_EQ(Value(d, CDlgDataEdit::kEditIds[4]), "3000000000");
        EXPECT_TRUE(Enabled(d, CDlgDataEdit::IDC_UPDATE));

        // A new volume beyond the accepted range is refused before anything is written.
        SetValue(d, CDlgDataEdit::kEditIds[4], "1000000001");
        d.OnEdit();
        EXPECT_EQ(m_board.m_ui.Messages().back(), "0 から 1000000000 までの整数を入力してください。");
        SetValue(d, CDlgDataEdit::kEditIds[1], "abc");
        SetValue(d, CDlgDataEdit::kEditIds[4], "3000000000");
        d.OnEdit();
        EXPECT_EQ(m_board.m_ui.Messages().back(), "0 から 1e+009 までの数値を入力してください。");

        // The close corrected; the stored volume's text is left as shown and kept.
        SetValue(d, CDlgDataEdit::kEditIds[1], "1234.5");
        d.OnEdit();
        EXPECT_EQ(Label(d, CDlgDataEdit::IDC_NAME), "データは修正されました");
        EXPECT_FALSE(Enabled(d, CDlgDataEdit::IDC_UPDATE));
        EXPECT_FALSE(Enabled(d, CDlgDataEdit::kEditIds[1]));
        d.OnSearch();
        EXPECT_EQ(Label(d, CDlgDataEdit::kShownIds[1]), "1234.5");
        EXPECT_EQ(Label(d, CDlgDataEdit::kShownIds[4]), "3000000000");

        // A volume within the range replaces the stored one.
        SetValue(d, CDlgDataEdit::kEditIds[4], "4500");
        d.OnEdit();
        d.EndModal(wxID_CANCEL);
    });
    m_board.Command(cmd::ID_CORRECT_DATA);
    const auto bar = CHistMaint::ReadBar(*m_pHist, "1001", CDateTime(2026, 12, 3));
    ASSERT_TRUE(bar.has_value());
    EXPECT_EQ(bar->m_dClose, 1234.5);
    EXPECT_EQ(bar->m_dOpen, 99.0);
    EXPECT_EQ(bar->m_nVolume, 4500);
    // The other days are untouched.
    EXPECT_EQ(CHistMaint::ReadBar(*m_pHist, "1001", CDateTime(2026, 12, 2))->m_dClose, 102.0);
}

// The values before the correction and in the edits show whole at their widest: a price just
// below the largest accepted (shown with an exponent) and the largest volume accepted, entered as
// a correction and looked up again.
TEST_F(MaintDialogsTest, TheValuesBeforeTheCorrectionShowWholeAtTheirWidest)
{
    AddBars("1001");
    const char* const widest[5] = {"999999990", "999999990", "999999990", "999999990", "1000000000"};
    InModal<CDlgDataEdit>([&](CDlgDataEdit& d) {
        SetValue(d, CDlgDataEdit::IDC_CODE, "1001");
        SetDate(d, CDlgDataEdit::IDC_DATE, 2026, 12, 3);
        d.OnSearch();
        for (size_t i = 0; i < 5; ++i)
            SetValue(d, CDlgDataEdit::kEditIds[i], widest[i]);
        d.OnEdit();
        EXPECT_EQ(Label(d, CDlgDataEdit::IDC_NAME), "データは修正されました");
        d.OnSearch();
        EXPECT_EQ(Label(d, CDlgDataEdit::kShownIds[0]), "9.9999999e+08");
        EXPECT_EQ(Value(d, CDlgDataEdit::kEditIds[0]), "9.9999999e+08");
        EXPECT_EQ(Label(d, CDlgDataEdit::kShownIds[4]), "1000000000");
        for (const std::string& fault : zbtest::LayoutFaults(d))
            ADD_FAILURE() << fault;
        for (const int nId : CDlgDataEdit::kShownIds) {
            wxWindow* pShown = d.FindWindow(nId);
            EXPECT_LE(pShown->GetTextExtent(pShown->GetLabel()).x, pShown->GetSize().x) << Label(d, nId);
        }
        d.EndModal(wxID_CANCEL);
    });
    m_board.Command(cmd::ID_CORRECT_DATA);
}

TEST_F(MaintDialogsTest, DeletionByPeriodTakesEachStartAndEndOption)
{
    struct SCase {
        int nStartId, nStartDay, nEndId, nEndDay;
        std::vector<int> kept;
    };
    const SCase cases[] = {
        {CDlgDelData::IDC_START_GIVEN, 3, CDlgDelData::IDC_END_GIVEN, 3, {1, 2, 4, 5}},   // one day
        {CDlgDelData::IDC_START_GIVEN, 2, CDlgDelData::IDC_END_GIVEN, 4, {1, 5}},
        {CDlgDelData::IDC_START_OPEN, 0, CDlgDelData::IDC_END_GIVEN, 2, {3, 4, 5}},
        {CDlgDelData::IDC_START_GIVEN, 4, CDlgDelData::IDC_END_OPEN, 0, {1, 2, 3}},
        {CDlgDelData::IDC_START_OPEN, 0, CDlgDelData::IDC_END_OPEN, 0, {}},
    };
    for (const SCase& c : cases) {
        AddBars("1001");
        AddBars("7203");
        InModal<CDlgDelData>([&](CDlgDelData& d) {
            Check(d, c.nStartId);
            Check(d, c.nEndId);
            if (c.nStartDay)
                SetDate(d, CDlgDelData::IDC_START_DATE, 2026, 12, c.nStartDay);
            if (c.nEndDay)
                SetDate(d, CDlgDelData::IDC_END_DATE, 2026, 12, c.nEndDay);
            EXPECT_TRUE(d.OnDelete());
            EXPECT_EQ(d.GetTitle().utf8_string(), "データの削除");
            d.EndModal(wxID_CANCEL);
        });
        m_board.Command(cmd::ID_DELETE_DATA);
        EXPECT_EQ(Days("1001"), c.kept) << c.nStartDay << "-" << c.nEndDay;
        EXPECT_EQ(Days("7203"), c.kept);
        EXPECT_EQ(m_board.m_ui.Messages().back(), "データを削除しました");
        m_pHist->ExecuteForAll("DELETE FROM data", false, false, nullptr);
    }
}

TEST_F(MaintDialogsTest, BoardDeletionAsksForAnOpenPeriodAndKeepsEverythingOnFailure)
{
    m_board.ShowStocks();
    for (int n = 2; n < 5000; ++n)
        m_board.m_pDoc->m_BordData[n] = CDownData();   // the board holds 1000 and 1001
    m_board.m_pDoc->m_NameCount = 2;
    for (const char* code : {"1000", "1001", "1002"})
        AddBars(code);

    // An open period: "no" to the second question deletes nothing.
    m_board.m_ui.QueueAnswer(IDYES);
    m_board.m_ui.QueueAnswer(IDNO);
    InModal<CDlgDelData>([](CDlgDelData& d) {
        Check(d, CDlgDelData::IDC_BORD);
        Check(d, CDlgDelData::IDC_START_OPEN);
        Check(d, CDlgDelData::IDC_END_OPEN);
        EXPECT_FALSE(d.OnDelete());
        d.EndModal(wxID_CANCEL);
    });
    m_board.Command(cmd::ID_DELETE_DATA);
    EXPECT_EQ(Days("1000").size(), static_cast<size_t>(kDays));

    // A failure on the second stock leaves the first stock's bars too.
    {
        CDaoDatabase db;
        db.Open(m_pHist->GetHistDBPath("1001"));
        db.Execute("CREATE TRIGGER keep_1001 BEFORE DELETE ON data WHEN old.code = '1001' "
                   "BEGIN SELECT RAISE(ABORT, 'disk trouble'); END");
    }
    InModal<CDlgDelData>([](CDlgDelData& d) {
        Check(d, CDlgDelData::IDC_BORD);
        SetDate(d, CDlgDelData::IDC_START_DATE, 2026, 12, 2);
        SetDate(d, CDlgDelData::IDC_END_DATE, 2026, 12, 3);
        EXPECT_FALSE(d.OnDelete());
        d.EndModal(wxID_CANCEL);
    });
    m_board.Command(cmd::ID_DELETE_DATA);
    EXPECT_EQ(Days("1000").size(), static_cast<size_t>(kDays));
    // One box for the failure: the deletion's own, with the file's report as its cause.
    const std::vector<std::string>& boxes = m_board.m_ui.Messages();
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_EQ(boxes.back().rfind("データの削除に失敗しました。履歴は元のままです。\n\n", 0), 0u) << boxes.back();
    EXPECT_NE(boxes.back().find("disk trouble"), std::string::npos) << boxes.back();
    EXPECT_EQ(boxes[boxes.size() - 2], "データを削除します");
    {
        CDaoDatabase db;
        db.Open(m_pHist->GetHistDBPath("1001"));
        db.Execute("DROP TRIGGER keep_1001");
    }

    // Confirmed twice, the open period deletes every bar of the board's stocks only.
    m_board.m_ui.QueueAnswer(IDYES);
    m_board.m_ui.QueueAnswer(IDYES);
    InModal<CDlgDelData>([](CDlgDelData& d) {
        Check(d, CDlgDelData::IDC_BORD);
        Check(d, CDlgDelData::IDC_START_OPEN);
        Check(d, CDlgDelData::IDC_END_OPEN);
        EXPECT_TRUE(d.OnDelete());
        d.EndModal(wxID_CANCEL);
    });
    m_board.Command(cmd::ID_DELETE_DATA);
    EXPECT_TRUE(Days("1000").empty());
    EXPECT_TRUE(Days("1001").empty());
    EXPECT_EQ(Days("1002").size(), static_cast<size_t>(kDays));
}
