// The snapshot screening and the price pair dialog, opened through the main window's command on
// the virtual display: searching, file output, OK onto the board, Cancel, the target check and
// the window's saved place.
#include "board/BordWindow.h"
#include "board/InModal.h"
#include "board/lists/MyListCtrl3.h"
#include "platform/ProfileStore.h"
#include "platform/UserServices.h"
#include "platform/jet/AdoRecordset.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/ui/ScreenMetrics.h"
#include "res/CommandIds.h"
#include "screen/DlgInputScrCnd.h"
#include "screen/DlgSarch.h"
#include "screen/DlgTorakuCnd.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/imagpng.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

void Click(wxWindow* pDlg, int nId)
{
    wxWindow* pButton = pDlg->FindWindow(nId);
    ASSERT_TRUE(pButton) << nId;
    wxCommandEvent event(wxEVT_BUTTON, nId);
    event.SetEventObject(pButton);
    pButton->GetEventHandler()->ProcessEvent(event);
}

std::string Label(wxWindow* pDlg, int nId) { return pDlg->FindWindow(nId)->GetLabel().utf8_string(); }

void SetText(wxWindow* pDlg, int nId, const char* text)
{
    static_cast<wxTextCtrl*>(pDlg->FindWindow(nId))->ChangeValue(wxString::FromUTF8(text));
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

constexpr int kStocks = 120;

class ScreenDialogsTest : public ::testing::Test {
protected:
    ScreenDialogsTest() : m_home(true), m_board(kStocks) { m_board.ShowStocks(); }

    // Runs the command with the action inside the dialog.
    void Screen(std::function<void(CDlgSarch&)> action)
    {
        InModal<CDlgSarch>(std::move(action));
        m_board.Command(cmd::ID_SEARCH);
    }
    CZembraxDoc& Doc() { return *m_board.m_pDoc; }

    zbtest::CTempDir m_home;
    zbtest::CBordWindow m_board;
};

} // namespace

TEST_F(ScreenDialogsTest, SearchListsHitsWritesFilesAndOkFillsTheBoard)
{
    const std::string csv = m_home.File("hits.csv"), html = m_home.File("hits.html");
    Doc().m_strBordTitle = "前の題";
    Screen([&](CDlgSarch& dlg) {
        EXPECT_EQ(dlg.GetTitle().utf8_string(), "スクリーニング");
        EXPECT_EQ(dlg.GetIcons().GetIconCount(), 1u);   // the kind's small icon
        EXPECT_TRUE(dlg.IsReady());
        EXPECT_TRUE(dlg.FindWindow(CDlgScreenFrame::IDC_BOARD_STOCKS)->IsEnabled());
        EXPECT_EQ(Label(&dlg, CDlgSarch::IDC_DIFF_PAIR), "当日終-前日終");
        EXPECT_EQ(Label(&dlg, CDlgSarch::IDC_RATE_PAIR), "前日終|当日始");
        EXPECT_EQ(Label(&dlg, CDlgSarch::IDC_VOL_UNIT), "[単元数]");
        Click(&dlg, CDlgSarch::IDC_VOL_UNIT);
        EXPECT_EQ(Label(&dlg, CDlgSarch::IDC_VOL_UNIT), "[株数]");
        Click(&dlg, CDlgSarch::IDC_VOL_UNIT);
        EXPECT_EQ(Label(&dlg, CDlgSarch::IDC_VOL_UNIT), "[単元数]");

        Click(&dlg, CDlgScreenFrame::IDC_FILE_OUT);
        EXPECT_EQ(m_board.m_ui.Messages().back(), "出力するリストがありません。");

        // 騰落率1 at least 15: ratio (i % 41 - 20) x 1.5 of the fixture's stocks.
        SetText(&dlg, 2237, "15");
        Click(&dlg, CDlgScreenFrame::IDC_SEARCH);
        int nHits = 0;
        for (int i = 0; i < kStocks; ++i)
            nHits += (i % 41 - 20) * 1.5 >= 15;
        EXPECT_EQ(Label(&dlg, CDlgScreenFrame::IDC_COUNT), "検索数：" + std::to_string(nHits));
        EXPECT_EQ(dlg.GetList()->GetItemCount(), nHits);

        // A picture of the dialog with its hits, kept in the build tree for a look.
        const std::string strArtefacts = std::string(ZB_BINARY_DIR) + "/tests/screen/artefacts/";
        std::filesystem::create_directories(strArtefacts);
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        dlg.Raise();
        for (int n = 0; n < 10; ++n) {
            wxYield();
            wxMilliSleep(20);
        }
        ScreenImage(dlg.GetScreenRect()).SaveFile(strArtefacts + "sarch.png", wxBITMAP_TYPE_PNG);

        ASSERT_TRUE(dlg.GetList()->ExportTo(csv));
        ASSERT_TRUE(dlg.GetList()->ExportTo(html));
        Click(&dlg, wxID_OK);
    });
    int nHits = 0;
    for (int i = 0; i < kStocks; ++i)
        nHits += (i % 41 - 20) * 1.5 >= 15;
    // A heading and one line per hit; the table of the HTML file holds the first hit.
    const std::string strCsv = ReadFile(csv);
    EXPECT_EQ(std::count(strCsv.begin(), strCsv.end(), '\n'), nHits + 1);
    EXPECT_NE(ReadFile(html).find("<table"), std::string::npos);
    EXPECT_NE(ReadFile(html).find(">1030<"), std::string::npos);
    EXPECT_EQ(Doc().m_NameCount, nHits);
    EXPECT_EQ(Doc().m_strBordTitle, "検索データ");
    EXPECT_EQ(Doc().m_BordData[0].m_code, "1030");  // ratio 15, the first code
    EXPECT_TRUE(Doc().m_BordData[nHits - 1].m_bStatus);
    EXPECT_FALSE(Doc().m_BordData[nHits].m_bStatus);
    EXPECT_EQ(Doc().m_nPage, 0);
}

TEST_F(ScreenDialogsTest, CancelLeavesTheBoardAlone)
{
    Doc().m_strBordTitle = "前の題";
    Screen([](CDlgSarch& dlg) {
        Click(&dlg, CDlgScreenFrame::IDC_SEARCH);
        EXPECT_EQ(Label(&dlg, CDlgScreenFrame::IDC_COUNT), "検索数：" + std::to_string(kStocks));
        dlg.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(Doc().m_NameCount, kStocks);
    EXPECT_EQ(Doc().m_strBordTitle, "前の題");
    EXPECT_EQ(Doc().m_BordData[0].m_code, "1000");
}

// The saved conditions of the snapshot screening on a fresh database: the placeholder, then a
// condition added through the name dialog, loaded back over changed controls, overwritten (an
// over-long bound refused by the table first) and deleted.
TEST_F(ScreenDialogsTest, SavedConditionsAddLoadOverwriteDelete)
{
    CDlgInputScrCnd::Install();
    const auto stored = [this] {
        CDaoDatabase db;
        db.Open(m_board.m_pCore->m_strMdbPath);
        CAdoRecordset rs(&db);
        rs.Open("SELECT cnd4, cnd38, sorce FROM ScrCnd WHERE type = 1 AND name = '高騰'");
        return rs.IsEOF() ? std::string("none")
                          : rs.GetCollect(0).AsString() + "," + rs.GetCollect(1).AsString() + "," +
                                rs.GetCollect(2).AsString();
    };
    Screen([&](CDlgSarch& dlg) {
        auto* pNames = static_cast<wxComboBox*>(dlg.FindWindow(CDlgScreenFrame::IDC_CND_NAMES));
        auto* pFields = static_cast<wxListBox*>(dlg.FindWindow(CDlgSarch::IDC_FIELDS));
        const auto buttons = [&dlg] {
            std::string states;
            for (int nId : {CDlgScreenFrame::IDC_CND_LOAD, CDlgScreenFrame::IDC_CND_ADD,
                            CDlgScreenFrame::IDC_CND_EDIT, CDlgScreenFrame::IDC_CND_DEL})
                states += dlg.FindWindow(nId)->IsEnabled() ? '1' : '0';
            return states;
        };
        ASSERT_EQ(pNames->GetCount(), 1u);
        EXPECT_EQ(pNames->GetStringSelection().utf8_string(), "(なし)");
        EXPECT_EQ(Label(&dlg, CDlgScreenFrame::IDC_CND_LOAD) + Label(&dlg, CDlgScreenFrame::IDC_CND_ADD) +
                      Label(&dlg, CDlgScreenFrame::IDC_CND_EDIT) + Label(&dlg, CDlgScreenFrame::IDC_CND_DEL),
                  "読込追加上書削除");
        EXPECT_EQ(buttons(), "0100");

        // 追加: the setting of the controls under the typed name.
        SetText(&dlg, 2237, "15");
        ASSERT_GT(pFields->GetCount(), 0u);
        pFields->SetSelection(0);
        Click(&dlg, CDlgSarch::IDC_VOL_UNIT);
        static_cast<wxRadioButton*>(dlg.FindWindow(CDlgScreenFrame::IDC_BOARD_STOCKS))->SetValue(true);
        dlg.m_nSource = 0;
        InModal<CDlgInputScrCnd>([](CDlgInputScrCnd& input) {
            static_cast<wxTextCtrl*>(input.FindWindow(CDlgInputScrCnd::IDC_NAME))->SetValue(wxString::FromUTF8("高騰"));
            Click(&input, wxID_OK);
        });
        Click(&dlg, CDlgScreenFrame::IDC_CND_ADD);
        EXPECT_EQ(m_board.m_ui.Messages().back(), "高騰を検索条件に追加しました。");
        ASSERT_EQ(pNames->GetCount(), 1u);
        EXPECT_EQ(pNames->GetStringSelection().utf8_string(), "高騰");
        EXPECT_EQ(buttons(), "1111");
        EXPECT_EQ(stored(), "15,株数,0");

        // 読込 puts the saved setting back over changed controls.
        SetText(&dlg, 2237, "");
        pFields->DeselectAll();
        Click(&dlg, CDlgSarch::IDC_VOL_UNIT);
        static_cast<wxRadioButton*>(dlg.FindWindow(CDlgScreenFrame::IDC_ALL_STOCKS))->SetValue(true);
        dlg.m_nSource = 1;
        Click(&dlg, CDlgScreenFrame::IDC_CND_LOAD);
        EXPECT_EQ(static_cast<wxTextCtrl*>(dlg.FindWindow(2237))->GetValue().utf8_string(), "15");
        EXPECT_EQ(Label(&dlg, CDlgSarch::IDC_VOL_UNIT), "[株数]");
        wxArrayInt selected;
        ASSERT_EQ(pFields->GetSelections(selected), 1);
        EXPECT_EQ(selected[0], 0);
        EXPECT_EQ(dlg.m_nSource, 0);
        EXPECT_TRUE(static_cast<wxRadioButton*>(dlg.FindWindow(CDlgScreenFrame::IDC_BOARD_STOCKS))->GetValue());

        // 上書 of a bound longer than its column: the table refuses it, no success box follows
        // and the row stays as it was.
        SetText(&dlg, 2237, "12345678901");
        m_board.m_ui.QueueAnswer(IDYES);
        const size_t nBefore = m_board.m_ui.Messages().size();
        Click(&dlg, CDlgScreenFrame::IDC_CND_EDIT);
        ASSERT_EQ(m_board.m_ui.Messages().size(), nBefore + 2);  // the question and the error
        EXPECT_NE(m_board.m_ui.Messages().back().find("CDlgSarch::SaveCondition"), std::string::npos)
            << m_board.m_ui.Messages().back();
        EXPECT_EQ(stored(), "15,株数,0");
        SetText(&dlg, 2237, "20");
        m_board.m_ui.QueueAnswer(IDYES);
        Click(&dlg, CDlgScreenFrame::IDC_CND_EDIT);
        EXPECT_EQ(m_board.m_ui.Messages().back(), "高騰に検索条件を上書きしました。");
        EXPECT_EQ(stored(), "20,株数,0");

        // 削除 of the last name brings the placeholder back.
        m_board.m_ui.QueueAnswer(IDYES);
        Click(&dlg, CDlgScreenFrame::IDC_CND_DEL);
        EXPECT_EQ(m_board.m_ui.Messages().back(), "高騰をリストから削除しました。");
        ASSERT_EQ(pNames->GetCount(), 1u);
        EXPECT_EQ(pNames->GetStringSelection().utf8_string(), "(なし)");
        EXPECT_EQ(buttons(), "0100");
        EXPECT_EQ(stored(), "none");
        dlg.EndModal(wxID_CANCEL);
    });
    SetScrCndNameAsker(nullptr);
}

TEST_F(ScreenDialogsTest, EmptyBoardTargetsAllStocksAndRefusesANonNumber)
{
    for (CDownData& e : Doc().m_BordData)
        e.Clear();
    Screen([this](CDlgSarch& dlg) {
        EXPECT_FALSE(dlg.FindWindow(CDlgScreenFrame::IDC_BOARD_STOCKS)->IsEnabled());
        EXPECT_TRUE(static_cast<wxRadioButton*>(dlg.FindWindow(CDlgScreenFrame::IDC_ALL_STOCKS))->GetValue());
        EXPECT_EQ(dlg.m_nSource, 1);
        // An edit that has not yet checked its text: the search refuses it.
        SetText(&dlg, 2201, "abc");
        Click(&dlg, CDlgScreenFrame::IDC_SEARCH);
        EXPECT_EQ(m_board.m_ui.Messages().back(), "株価収益率PER(倍)の下限「abc」は数値ではありません。");
        EXPECT_EQ(dlg.GetList()->GetItemCount(), 0);
        Click(&dlg, wxID_OK);
    });
    // OK without hits: nothing copied, the title flag cleared, the board as it was.
    EXPECT_EQ(Doc().m_NameCount, 0);
    EXPECT_FALSE(Doc().m_bGroupBord);
}

TEST_F(ScreenDialogsTest, SetUpThatEndsEarlyLeavesNoSearchOrOutput)
{
    CDaoDatabase db;
    db.Open(m_board.m_pCore->m_strMdbPath);
    db.Execute("DROP TABLE ScrCnd");
    db.Close();
    Screen([this](CDlgSarch& dlg) {
        EXPECT_FALSE(dlg.IsReady());
        EXPECT_FALSE(dlg.FindWindow(CDlgScreenFrame::IDC_SEARCH)->IsEnabled());
        EXPECT_FALSE(dlg.FindWindow(CDlgScreenFrame::IDC_FILE_OUT)->IsEnabled());
        EXPECT_EQ(Label(&dlg, CDlgScreenFrame::IDC_COUNT),
                  "検索条件を読み込めませんでした。検索とファイル出力はできません。");
        EXPECT_FALSE(m_board.m_ui.Messages().empty());  // the failed read was reported
        dlg.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(Doc().m_NameCount, kStocks);
}

TEST_F(ScreenDialogsTest, OkWithMoreThan5000HitsKeeps5000)
{
    zbtest::FillStocks(m_board.m_pCore->m_strMdbPath, 5003);
    Screen([](CDlgSarch& dlg) {
        Click(&dlg, CDlgScreenFrame::IDC_SEARCH);
        Click(&dlg, wxID_OK);
    });
    EXPECT_EQ(Doc().m_NameCount, 5000);
    EXPECT_EQ(m_board.m_ui.Messages().back(), "5000件までコピーしました。残りの3件はコピーしていません。");
    EXPECT_EQ(Doc().m_BordData[4999].m_code, "5999");
}

// Lets the window manager place a dialog and tell the program where it put it.
static void WaitUntilPlaced(const std::function<bool()>& bPlaced)
{
    // A loaded window manager may take seconds to carry a move or a size out.
    for (const auto tWait = std::chrono::steady_clock::now(); !bPlaced() && zbtest::WithinStateWait(tWait);) {
        wxMilliSleep(10);
        wxYield();
    }
}

TEST_F(ScreenDialogsTest, WindowPlaceFollowsTheOptionWord)
{
    CProfileStore store;
    const auto saved = [&store] { return store.GetInt("WPos", "S1x", -1); };
    // Option word 0: the work area, nothing saved.
    Screen([](CDlgSarch& dlg) {
        const wxRect work = CScreenMetrics::WorkArea();
        WaitUntilPlaced([&] { return dlg.GetSize() == work.GetSize(); });
        EXPECT_EQ(dlg.GetSize(), work.GetSize());
        dlg.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(saved(), -1);
    // With bit 4 OK, Cancel and the close box save, and the next opening takes the place (a
    // place wider than the dialog's texts need).
    m_board.m_pCore->m_settings.m_nWPosOpt = 4;
    int n = 0;
    for (const std::function<void(CDlgSarch&)>& end :
         {std::function<void(CDlgSarch&)>([](CDlgSarch& dlg) { Click(&dlg, wxID_OK); }),
          std::function<void(CDlgSarch&)>([](CDlgSarch& dlg) { dlg.EndModal(wxID_CANCEL); }),
          std::function<void(CDlgSarch&)>([](CDlgSarch& dlg) { dlg.Close(); })}) {
        const int x = 40 + 10 * n++;
        Screen([&](CDlgSarch& dlg) {
            // The window manager carries out the move and tells the program after it.
            dlg.SetSize(x, 50, 1500, 800);
            WaitUntilPlaced([&] { return dlg.GetRect() == wxRect(x, 50, 1500, 800); });
            end(dlg);
        });
        EXPECT_EQ(saved(), x);
        EXPECT_EQ(store.GetInt("WPos", "S1cx", -1), 1500);
        EXPECT_EQ(store.GetInt("WPos", "S1cy", -1), 800);
    }
    Screen([](CDlgSarch& dlg) {
        WaitUntilPlaced([&] { return dlg.GetPosition().x == 60 && dlg.GetSize() == wxSize(1500, 800); });
        EXPECT_EQ(dlg.GetPosition().x, 60);
        EXPECT_EQ(dlg.GetSize(), wxSize(1500, 800));
        dlg.EndModal(wxID_CANCEL);
    });
    // The sign bit without Shift: nothing saved.
    m_board.m_pCore->m_settings.m_nWPosOpt = 4 | INT_MIN;
    Screen([](CDlgSarch& dlg) {
        dlg.SetSize(200, 50, 1500, 800);
        WaitUntilPlaced([&] { return dlg.GetPosition().x == 200; });
        dlg.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(saved(), 60);
}

TEST_F(ScreenDialogsTest, PricePairDialog)
{
    Screen([this](CDlgSarch& dlg) {
        // Base 0 and target 2 shown; equal choices refused; Cancel gives the numbers back.
        InModal<CDlgTorakuCnd>([this](CDlgTorakuCnd& pair) {
            EXPECT_EQ(pair.GetTitle().utf8_string(), "価格差の設定");
            EXPECT_EQ(Label(&pair, CDlgTorakuCnd::IDC_FORMULA), "価格差(円)=(②-①)x単位株数");
            EXPECT_TRUE(static_cast<wxRadioButton*>(pair.FindWindow(CDlgTorakuCnd::IDC_BASE0))->GetValue());
            EXPECT_TRUE(static_cast<wxRadioButton*>(pair.FindWindow(CDlgTorakuCnd::IDC_TARGET0 + 2))->GetValue());
            pair.m_nTarget = 0;
            Click(&pair, wxID_OK);
            EXPECT_TRUE(pair.IsModal());
            EXPECT_EQ(m_board.m_ui.Messages().back(), "基準値と対象値を同じ値に設定することはできません。");
            pair.m_nBase = 3;
            Click(&pair, wxID_CANCEL);
            EXPECT_EQ(pair.m_nBase, 0);
            EXPECT_EQ(pair.m_nTarget, 2);
        });
        Click(&dlg, CDlgSarch::IDC_DIFF_PAIR);
        EXPECT_EQ(Label(&dlg, CDlgSarch::IDC_DIFF_PAIR), "当日終-前日終");
        // A choice taken with OK becomes the pair and the caption.
        InModal<CDlgTorakuCnd>([](CDlgTorakuCnd& pair) {
            EXPECT_EQ(pair.GetTitle().utf8_string(), "騰落率の設定");
            pair.m_nBase = 3;
            pair.m_nTarget = 4;
            Click(&pair, wxID_OK);
        });
        Click(&dlg, CDlgSarch::IDC_RATE_PAIR);
        EXPECT_EQ(Label(&dlg, CDlgSarch::IDC_RATE_PAIR), "当日高|当日安");
        EXPECT_EQ(dlg.m_strRateBase, "当日高");
        dlg.EndModal(wxID_CANCEL);
    });
}

TEST(PricePairDialog, NumberOutsideTheFiveOpensWithNothingChosenAndOkNeedsBoth)
{
    CScriptedUserServices ui;
    CDlgTorakuCnd pair;
    pair.m_nBase = -1;
    pair.m_nTarget = 1;
    InModal<CDlgTorakuCnd>([&ui](CDlgTorakuCnd& dlg) {
        for (int i = 0; i < 5; ++i)
            EXPECT_FALSE(static_cast<wxRadioButton*>(dlg.FindWindow(CDlgTorakuCnd::IDC_BASE0 + i))->GetValue());
        Click(&dlg, wxID_OK);
        EXPECT_TRUE(dlg.IsModal());
        EXPECT_EQ(ui.Messages().back(), "基準①と対象②を選択してください。");
        dlg.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(pair.ShowModal(), wxID_CANCEL);
    EXPECT_EQ(ui.Messages().front(), "基準コードエラー");
}
