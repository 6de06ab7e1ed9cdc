// The group entry editor and the code list exchange dialog on the board's program folder: the
// buttons each mode offers, what the actions write, a failure that is not reported as done,
// and the exchange of the board's codes with a file and the clipboard.
#include "app/model/Clipboard.h"
#include "board/BoardModelFixture.h"
#include "board/BordWindow.h"
#include "board/DlgClipSymbol.h"
#include "board/DlgRegist.h"
#include "board/InModal.h"
#include "board/model/CodeList.h"
#include "platform/jet/DaoDatabase.h"
#include "res/CommandIds.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <fstream>
#include <functional>
#include <iterator>

namespace {

bool Enabled(wxWindow& dlg, int nId) { return dlg.FindWindow(nId)->IsEnabled(); }


class BordEditDialogsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_pHome = new zbtest::CTempDir(true); }
    static void TearDownTestSuite()
    {
        delete s_pHome;
        s_pHome = nullptr;
    }
    BordEditDialogsTest() : m_board(100) { SetClipboard(&m_clip); }
    ~BordEditDialogsTest() override { SetClipboard(nullptr); }

    // Opens the editor for stock 1005 in group 6 and runs the action inside it.
    int RunRegist(CDlgRegist& dlg, int nMode, std::function<void(CDlgRegist&)> action)
    {
        dlg.m_nMode = nMode;
        dlg.m_strCode = "1005";
        dlg.m_strName = "株5";
        dlg.m_strGroupName = "G6";
        dlg.m_strGroupNo = "6";
        InModal<CDlgRegist>(std::move(action));
        return dlg.ShowModal();
    }

    static zbtest::CTempDir* s_pHome;
    zbtest::CBordWindow m_board;
    zbtest::CFakeClipboard m_clip;
};

zbtest::CTempDir* BordEditDialogsTest::s_pHome = nullptr;

} // namespace

TEST_F(BordEditDialogsTest, RegisterOffersAddThenUpdateAndDelete)
{
    m_board.m_pCore->m_settings.m_nGroupCheckNoDisp = 1;
    CDlgRegist add(m_board.m_pFrame);
    const int nAdd = RunRegist(add, 1, [](CDlgRegist& d) {
        EXPECT_TRUE(Enabled(d, CDlgRegist::IDC_ADD));
        EXPECT_FALSE(Enabled(d, CDlgRegist::IDC_CHANGE));
        EXPECT_FALSE(Enabled(d, CDlgRegist::IDC_DELETE));
        EXPECT_EQ(static_cast<wxTextCtrl*>(d.FindWindow(CDlgRegist::IDC_DATE1))->GetValue(), "1990/01/01");
        static_cast<wxTextCtrl*>(d.FindWindow(CDlgRegist::IDC_PRICE1))->SetValue("1500");
        d.OnAdd();
    });
    EXPECT_EQ(nAdd, wxID_OK);
    EXPECT_EQ(add.m_nResult, 2);
    EXPECT_EQ(add.m_strStatus, "ｸﾞﾙｰﾌﾟ[6]に1005:株5を追加しました");

    CDlgRegist edit(m_board.m_pFrame);
    const int nEdit = RunRegist(edit, 1, [](CDlgRegist& d) {
        EXPECT_FALSE(Enabled(d, CDlgRegist::IDC_ADD));
        EXPECT_TRUE(Enabled(d, CDlgRegist::IDC_CHANGE));
        EXPECT_TRUE(Enabled(d, CDlgRegist::IDC_DELETE));
        EXPECT_EQ(static_cast<wxTextCtrl*>(d.FindWindow(CDlgRegist::IDC_PRICE1))->GetValue(), "1500");
        // A wrong date keeps the dialog open.
        static_cast<wxTextCtrl*>(d.FindWindow(1956))->SetValue("2024/13/01");
        d.OnChange();
        EXPECT_TRUE(d.IsModal());
        d.OnDel();
    });
    EXPECT_EQ(nEdit, wxID_OK);
    EXPECT_EQ(edit.m_nResult, 0);
    EXPECT_EQ(m_board.m_ui.Messages().back(), "設定日2の表示形式が正しくありません:2024/13/01");
}

TEST_F(BordEditDialogsTest, FailedWriteIsNotReportedAsDoneAndManualScalesAreChecked)
{
    m_board.m_pCore->m_settings.m_nGroupCheckNoDisp = 1;
    {
        CDaoDatabase db;
        db.Open(m_board.m_pCore->m_strMdbPath);
        db.Execute("CREATE TRIGGER fail_add BEFORE INSERT ON regist BEGIN SELECT RAISE(ABORT, 'disk trouble'); END");
    }
    CDlgRegist dlg(m_board.m_pFrame);
    const int nResult = RunRegist(dlg, 1, [](CDlgRegist& d) {
        static_cast<wxRadioButton*>(d.FindWindow(CDlgRegist::IDC_AUTO_OFF))->SetValue(true);
        static_cast<wxTextCtrl*>(d.FindWindow(2172))->SetValue("60");
        static_cast<wxTextCtrl*>(d.FindWindow(2178))->SetValue("10");
        d.OnAdd();
        EXPECT_TRUE(d.IsModal());
        static_cast<wxTextCtrl*>(d.FindWindow(2172))->SetValue("50");
        d.OnAdd();
    });
    EXPECT_EQ(nResult, wxID_CANCEL);
    EXPECT_EQ(dlg.m_nResult, -1);
    EXPECT_TRUE(dlg.m_strStatus.empty());
    EXPECT_EQ(m_board.m_ui.Messages().front(), "目盛り幅が小さすぎます");
    EXPECT_NE(m_board.m_pCore->m_errReporter.m_arrReport.back().find("追加に失敗しました"), std::string::npos);
    // The suite's later tests write to the same folder.
    CDaoDatabase db;
    db.Open(m_board.m_pCore->m_strMdbPath);
    db.Execute("DROP TRIGGER fail_add");
}

// The prices and scales a user stored come back in their boxes as typed, every digit: a box that
// showed a rounded or exponent form would store that form at the next change.
TEST_F(BordEditDialogsTest, StoredPricesAndScalesComeBackWhole)
{
    m_board.m_pCore->m_settings.m_nGroupCheckNoDisp = 1;
    const struct {
        int nId;
        const char* pszText;
    } boxes[] = {
        {CDlgRegist::IDC_PRICE1, "999999.9"}, {2600, "1518.5"},   {2601, "0.5"},
        {2172, "99999999.9"},                 {2178, "12345678.9"}, {2378, "5000000"},
    };
    const auto box = [](CDlgRegist& d, int nId) { return static_cast<wxTextCtrl*>(d.FindWindow(nId)); };
    CDlgRegist add(m_board.m_pFrame);
    EXPECT_EQ(RunRegist(add, 1, [&](CDlgRegist& d) {
                  static_cast<wxRadioButton*>(d.FindWindow(CDlgRegist::IDC_AUTO_OFF))->SetValue(true);
                  for (const auto& b : boxes)
                      box(d, b.nId)->SetValue(b.pszText);
                  d.OnAdd();
              }),
              wxID_OK);
    CDlgRegist edit(m_board.m_pFrame);
    RunRegist(edit, 1, [&](CDlgRegist& d) {
        for (const auto& b : boxes)
            EXPECT_EQ(box(d, b.nId)->GetValue().utf8_string(), b.pszText) << b.nId;
        d.EndModal(wxID_CANCEL);
    });
}

// The values for many stocks keep the dates typed (the usual first date where a box is left
// empty) and refuse a wrong date; a number that reads as infinite or as none at all is refused
// in a price box and in a scale box as any other text that is no number.
TEST_F(BordEditDialogsTest, BulkValuesKeepTheTypedDatesAndRefuseNumbersThatAreNone)
{
    const struct {
        int nId;
        const char* pszText;
        const char* pszMessage;
    } refused[] = {
        {CDlgRegist::IDC_PRICE1, "1e400", "数値を入力してください。"},
        {2600, "nan", "数値を入力してください。"},
        {2601, "-inf", "数値を入力してください。"},
        {2178, "nan", "0 から 1e+08 までの数値を入力してください。"},
        {2379, "nan", "0.1 から 1e+08 までの数値を入力してください。"},
        {1957, "2024/02/30", "設定日3の表示形式が正しくありません:2024/02/30"},
    };
    const auto box = [](CDlgRegist& d, int nId) { return static_cast<wxTextCtrl*>(d.FindWindow(nId)); };
    CDlgRegist dlg(m_board.m_pFrame);
    const int nResult = RunRegist(dlg, 2, [&](CDlgRegist& d) {
        box(d, CDlgRegist::IDC_DATE1)->SetValue("2024/06/03");
        box(d, 1956)->SetValue("");
        for (const auto& r : refused) {
            const wxString before = box(d, r.nId)->GetValue();
            box(d, r.nId)->SetValue(r.pszText);
            d.OnAdd();
            ASSERT_TRUE(d.IsModal()) << r.pszText;
            EXPECT_EQ(m_board.m_ui.Messages().back(), r.pszMessage);
            box(d, r.nId)->SetValue(before);
        }
        d.OnAdd();
    });
    EXPECT_EQ(nResult, wxID_OK);
    EXPECT_EQ(m_board.m_ui.Messages().size(), std::size(refused));
    EXPECT_EQ(dlg.m_values.date[0].Format("%Y/%m/%d"), "2024/06/03");
    EXPECT_EQ(dlg.m_values.date[1].Format("%Y/%m/%d"), "1990/01/01");
    EXPECT_EQ(dlg.m_values.date[2].Format("%Y/%m/%d"), "1990/01/01");
}

TEST_F(BordEditDialogsTest, CodeListsGoToAFileAndTheClipboardAndComeBack)
{
    m_board.ShowStocks();
    m_board.m_pDoc->m_NameCount = 3;
    for (int n = 3; n < 5000; ++n)
        m_board.m_pDoc->m_BordData[n] = CDownData();
    const std::string strPath = m_board.m_pCore->m_strAppDir + "list.txt";
    InModal<CDlgClipSymbol>([&](CDlgClipSymbol& d) {
        EXPECT_FALSE(Enabled(d, CDlgClipSymbol::IDC_REPLACE));
        EXPECT_TRUE(d.CopyToTXTFile(strPath));
        EXPECT_TRUE(d.CopyToClip());
        // Onto the board: the board is replaced by the file's codes in their order.
        auto* pToBord = static_cast<wxRadioButton*>(d.FindWindow(CDlgClipSymbol::IDC_TO_BORD));
        pToBord->SetValue(true);
        wxCommandEvent select(wxEVT_RADIOBUTTON, pToBord->GetId());
        select.SetEventObject(pToBord);
        pToBord->GetEventHandler()->ProcessEvent(select);
        EXPECT_TRUE(Enabled(d, CDlgClipSymbol::IDC_REPLACE));
        m_board.m_pDoc->m_BordData[0].m_code = "1099";
        EXPECT_TRUE(d.GetFromTXTFile(strPath));
        EXPECT_TRUE(d.PasteList());
        d.EndModal(wxID_OK);
    });
    m_board.Command(cmd::ID_LIST_EXCHANGE);
    std::ifstream in(strPath, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
              "1000\r\n1001\r\n1002\r\n");
    EXPECT_EQ(m_clip.m_strText, "1000\r\n1001\r\n1002\r\n");
    EXPECT_EQ(CCodeList::BoardCodes(*m_board.m_pDoc), (std::vector<std::string>{"1000", "1001", "1002"}));
    EXPECT_EQ(m_board.m_pDoc->m_strListDir, m_board.m_pCore->m_strAppDir);
}
