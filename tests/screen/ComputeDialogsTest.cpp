// The technical, rate-of-change, trend and script screenings opened through the main window's
// commands on the virtual display, over the histories of ten of the board's stocks: hits listed,
// a new range searched without reading history, a missing history file told and computed again
// on the next search, OK onto the board; the script screening's named rows, notes, function
// file, errors and saved condition; the target radios of all five screenings.
#include "board/BordWindow.h"
#include "board/InModal.h"
#include "board/PickerCalendar.h"
#include "board/lists/MyListCtrl3.h"
#include "db/hist/HistDB.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetTransaction.h"
#include "res/CommandIds.h"
#include "screen/DlgInputScrCnd.h"
#include "screen/DlgSarch.h"
#include "screen/DlgScreenTec.h"
#include "screen/DlgSearchToraku.h"
#include "screen/DlgSearchTrend.h"
#include "screen/DlgSerchRosoku.h"
#include "screen/RosokuWaitUi.h"
#include "chart/ChartFrame2.h"
#include "chart/ChartView2.h"
#include "chart/DlgScriptDebug.h"
#include "chart/SpareChartFrame.h"
#include "chart/model/ChartSlots.h"
#include "platform/ui/MessageDlg.h"
#include "platform/ui/WxUserServices.h"
#include "support/TempDir.h"
#include "tests/chart/ChartScreen.h"
#include "tests/screen/RowMenu.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/datectrl.h>
#include <wx/spinctrl.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

void Press(wxWindow* pDlg, int nId) { Click(pDlg->FindWindow(nId)); }

std::string Label(wxWindow* pDlg, int nId) { return pDlg->FindWindow(nId)->GetLabel().utf8_string(); }

void SetText(wxWindow* pDlg, int nId, const char* text)
{
    static_cast<wxTextCtrl*>(pDlg->FindWindow(nId))->ChangeValue(wxString::FromUTF8(text));
}

void SetDate(wxWindow* pDlg, int nId, int y, int m, int d)
{
    static_cast<wxDatePickerCtrlBase*>(pDlg->FindWindow(nId))
        ->SetValue(wxDateTime(static_cast<wxDateTime::wxDateTime_t>(d), static_cast<wxDateTime::Month>(m - 1), y));
}

void Choose(wxWindow* pDlg, int nId)
{
    auto* pRadio = static_cast<wxRadioButton*>(pDlg->FindWindow(nId));
    pRadio->SetValue(true);
    wxCommandEvent event(wxEVT_RADIOBUTTON, nId);
    event.SetEventObject(pRadio);
    pRadio->GetEventHandler()->ProcessEvent(event);
}

std::string Count(wxWindow* pDlg) { return Label(pDlg, CDlgScreenFrame::IDC_COUNT); }

constexpr int kStocks = 30;
constexpr int kWithHistory = 10;  // 1000 to 1004 rise a yen a day, 1005 to 1009 fall

class ComputeDialogsTest : public ::testing::Test {
protected:
    ComputeDialogsTest()
        : m_home(true), m_board(kStocks, [this](CZembraxAppCore& core) { AddHistories(core); })
    {
        m_board.ShowStocks();
        CDlgInputScrCnd::Install();
    }
    ~ComputeDialogsTest() override
    {
        SetScrCndNameAsker(nullptr);
        m_board.m_pCore->m_pHistDB = nullptr;
    }

    // Sixty weekdays to Friday 2026/12/11, for TOPIX (the newest collected day) and the stocks.
    void AddHistories(CZembraxAppCore& core)
    {
        m_pHist = std::make_unique<CHistDB>();
        core.m_pHistDB = m_pHist.get();
        std::filesystem::create_directories(m_pHist->GetHistDir());
        ASSERT_TRUE(m_pHist->MakeHistDBJ());
        std::vector<std::string> codes{core.m_strIndexCode2};
        for (int i = 0; i < kWithHistory; ++i)
            codes.push_back(std::to_string(1000 + i));
        for (const std::string& code : codes) {
            CDaoDatabase db;
            db.Open(m_pHist->GetHistDBPath(code));
            CJetTransaction tr(db);
            const double step = code < "1005" ? 1 : -1;
            CDateTime day(2026, 12, 11);
            for (int n = 0; n < 60; day -= 1.0) {
                if (day.GetDayOfWeek() == 1 || day.GetDayOfWeek() == 7)
                    continue;
                const double close = 500 - step * n++;
                db.Execute("INSERT INTO data VALUES (?, ?, ?, ?, ?, ?, ?)",
                           {code, CJetValue::Date(day.GetDate()), close, close, close + 2, close - 2, 1000LL});
            }
            tr.Commit();
        }
    }
    template <class T>
    void Run(int nCommand, std::function<void(T&)> action)
    {
        InModal<T>(std::move(action));
        m_board.Command(nCommand);
    }
    CZembraxDoc& Doc() { return *m_board.m_pDoc; }
    // 追加 under a name, `change` to the controls, then 読込: `check` sees the saved setting.
    void SaveChangeLoad(wxWindow* pDlg, const char* pszName, const std::function<void()>& change,
                        const std::function<void()>& check)
    {
        InModal<CDlgInputScrCnd>([pszName](CDlgInputScrCnd& input) {
            static_cast<wxTextCtrl*>(input.FindWindow(CDlgInputScrCnd::IDC_NAME))->SetValue(wxString::FromUTF8(pszName));
            Click(input.FindWindow(wxID_OK));
        });
        Press(pDlg, CDlgScreenFrame::IDC_CND_ADD);
        ASSERT_FALSE(Messages().empty());
        ASSERT_EQ(Messages().back(), std::string(pszName) + "を検索条件に追加しました。");
        change();
        Press(pDlg, CDlgScreenFrame::IDC_CND_LOAD);
        check();
    }
    std::vector<std::string> Messages() const { return m_board.m_ui.Messages(); }

    zbtest::CTempDir m_home;
    std::unique_ptr<CHistDB> m_pHist;
    zbtest::CBordWindow m_board;
};

} // namespace

TEST_F(ComputeDialogsTest, TechnicalScreenListsHitsAndRecomputesAfterAFailure)
{
    Run<CDlgScreenTec>(cmd::ID_SEARCH_TECHNICAL, [this](CDlgScreenTec& dlg) {
        EXPECT_EQ(dlg.GetTitle().utf8_string(), "テクニカル指標による検索");
        EXPECT_TRUE(dlg.IsReady());
        const STecSetting setting = dlg.GetSetting();
        EXPECT_FALSE(setting.bMacd);
        EXPECT_TRUE(setting.bRsi);
        EXPECT_TRUE(setting.bBoard);
        Press(&dlg, CDlgScreenFrame::IDC_SEARCH);
        EXPECT_EQ(Count(&dlg), "検索数：" + std::to_string(kStocks));

        SetText(&dlg, 2111, "50");  // RSI at least 50: the rising five
        Press(&dlg, CDlgScreenFrame::IDC_SEARCH);
        EXPECT_EQ(Count(&dlg), "検索数：5");
        EXPECT_EQ(dlg.GetList()->GetItemCount(), 5);

        // A new range only filters again: the histories are not read.
        m_pHist->CloseDB();
        std::filesystem::remove(m_pHist->GetHistDBPath("1000"));
        SetText(&dlg, 2111, "");
        SetText(&dlg, 2110, "50");
        Press(&dlg, CDlgScreenFrame::IDC_SEARCH);
        EXPECT_EQ(Count(&dlg), "検索数：5");

        // Weekly bars need a new computation, which fails at the missing file: told, and the
        // same search tries again.
        Choose(&dlg, CDlgScreenTec::IDC_BAR_WEEK);
        EXPECT_EQ(Label(&dlg, 2398), "週");
        const size_t nBefore = Messages().size();
        Press(&dlg, CDlgScreenFrame::IDC_SEARCH);
        ASSERT_EQ(Messages().size(), nBefore + 1);
        EXPECT_NE(Messages().back().find("1000"), std::string::npos) << Messages().back();
        EXPECT_EQ(Count(&dlg), "");
        EXPECT_EQ(dlg.GetList()->GetItemCount(), 0);
        Press(&dlg, CDlgScreenFrame::IDC_SEARCH);
        EXPECT_EQ(Messages().size(), nBefore + 2);
        dlg.EndModal(wxID_CANCEL);
    });
}

TEST_F(ComputeDialogsTest, RateOfChangeScreenRefusesAndFillsTheBoard)
{
    Run<CDlgSearchToraku>(cmd::ID_SEARCH_RATE, [this](CDlgSearchToraku& dlg) {
        EXPECT_EQ(dlg.GetTitle().utf8_string(), "期間指定による騰落率からの検索");
        // At first every date is the newest collected day and period 2 ends today.
        EXPECT_FALSE(dlg.FindWindow(1960)->IsEnabled());
        EXPECT_TRUE(dlg.FindWindow(1958)->IsEnabled());
        EXPECT_FALSE(dlg.FindWindow(2528)->IsEnabled());
        Choose(&dlg, 2250);
        EXPECT_TRUE(dlg.FindWindow(2528)->IsEnabled());
        EXPECT_FALSE(dlg.FindWindow(1958)->IsEnabled());
        Choose(&dlg, 2251);

        SetDate(&dlg, 1959, 2026, 11, 23);
        SetDate(&dlg, 1958, 2026, 11, 27);
        SetDate(&dlg, 1961, 2026, 12, 7);
        Choose(&dlg, 2255);
        SetDate(&dlg, 1960, 2026, 12, 11);
        SetText(&dlg, 2116, "0");
        Press(&dlg, CDlgScreenFrame::IDC_SEARCH);
        EXPECT_EQ(Messages().back(), "入力した出来高金額の下限値が不正です。");
        SetText(&dlg, 2116, "");
        SetText(&dlg, 2069, "0");  // rising
        Press(&dlg, CDlgScreenFrame::IDC_SEARCH);
        EXPECT_EQ(Count(&dlg), "検索数：5");
        Press(&dlg, wxID_OK);
    });
    EXPECT_EQ(Doc().m_NameCount, 5);
    EXPECT_EQ(Doc().m_strBordTitle, "騰落率検索データ");
    EXPECT_EQ(Doc().m_BordData[0].m_code, "1000");
    EXPECT_EQ(Doc().m_BordData[0].m_strDateTime, "2026/12/11");
}

TEST_F(ComputeDialogsTest, TrendScreenListsRisingStocks)
{
    Run<CDlgSearchTrend>(cmd::ID_SEARCH_TREND, [this](CDlgSearchTrend& dlg) {
        EXPECT_EQ(dlg.GetTitle().utf8_string(), "トレンドによる検索");
        const STrendSetting setting = dlg.GetSetting();
        EXPECT_EQ(setting.dateEnd, CDateTime(2026, 12, 11));
        EXPECT_EQ(setting.dateStart, CDateTime(2026, 11, 21));
        EXPECT_EQ(setting.nStartDays, 20);
        EXPECT_TRUE(dlg.FindWindow(CDlgSearchTrend::IDC_SPAN)->IsEnabled());
        EXPECT_FALSE(dlg.FindWindow(CDlgSearchTrend::IDC_START_PICKER)->IsEnabled());
        SetText(&dlg, CDlgSearchTrend::IDC_TREND_MIN, "0.1");
        Press(&dlg, CDlgScreenFrame::IDC_SEARCH);
        EXPECT_EQ(Count(&dlg), "検索数：5");
        SetText(&dlg, CDlgSearchTrend::IDC_TREND_MIN, "1 OR 1=1");
        Press(&dlg, CDlgScreenFrame::IDC_SEARCH);
        EXPECT_EQ(Messages().back(), "トレンドの下限「1 OR 1=1」は数値ではありません。");
        SetText(&dlg, CDlgSearchTrend::IDC_TREND_MIN, "");
        SetText(&dlg, CDlgSearchTrend::IDC_TREND_MAX, "-0.1");
        Press(&dlg, CDlgScreenFrame::IDC_SEARCH);
        EXPECT_EQ(Count(&dlg), "検索数：5");
        Press(&dlg, wxID_OK);
    });
    EXPECT_EQ(Doc().m_strBordTitle, "トレンド検索データ");
    EXPECT_EQ(Doc().m_BordData[0].m_code, "1005");
    EXPECT_EQ(Doc().m_BordData[0].m_strDateTime, "2026/12/11");
}

TEST_F(ComputeDialogsTest, SavedConditionsComeBackIntoTheControls)
{
    Run<CDlgScreenTec>(cmd::ID_SEARCH_TECHNICAL, [this](CDlgScreenTec& dlg) {
        auto* pRsiTerm = static_cast<wxSpinCtrl*>(dlg.FindWindow(2546));
        auto* pMacd = static_cast<wxCheckBox*>(dlg.FindWindow(1892));
        pRsiTerm->SetValue(14);
        pMacd->SetValue(true);
        SetText(&dlg, 2071, "-5");
        Choose(&dlg, CDlgScreenTec::IDC_BAR_MONTH);
        SaveChangeLoad(
            &dlg, "月足",
            [&] {
                pRsiTerm->SetValue(9);
                pMacd->SetValue(false);
                SetText(&dlg, 2071, "");
                Choose(&dlg, CDlgScreenTec::IDC_BAR_DAY);
            },
            [&] {
                const STecSetting s = dlg.GetSetting();
                EXPECT_EQ(s.nRsiTerm, 14);
                EXPECT_TRUE(s.bMacd);
                EXPECT_EQ(s.macd.strLower, "-5");
                EXPECT_EQ(s.nBarKind, 2);
                EXPECT_EQ(Label(&dlg, 2413), "月");
            });
        dlg.EndModal(wxID_CANCEL);
    });
    Run<CDlgSearchToraku>(cmd::ID_SEARCH_RATE, [this](CDlgSearchToraku& dlg) {
        Choose(&dlg, 2250);
        static_cast<wxSpinCtrl*>(dlg.FindWindow(2528))->SetValue(30);
        SetText(&dlg, 2068, "100");
        SaveChangeLoad(
            &dlg, "一月",
            [&] {
                Choose(&dlg, 2251);
                SetText(&dlg, 2068, "");
            },
            [&] {
                const STorakuSetting s = dlg.GetSetting();
                EXPECT_EQ(s.nEnd1Mode, 0);
                EXPECT_EQ(s.nEnd1Days, 30);
                EXPECT_EQ(s.diff.strLower, "100");
                EXPECT_TRUE(dlg.FindWindow(2528)->IsEnabled());
            });
        dlg.EndModal(wxID_CANCEL);
    });
    Run<CDlgSearchTrend>(cmd::ID_SEARCH_TREND, [this](CDlgSearchTrend& dlg) {
        Choose(&dlg, CDlgSearchTrend::IDC_END_DATE);
        SetDate(&dlg, CDlgSearchTrend::IDC_END_PICKER, 2026, 12, 4);
        SetText(&dlg, CDlgSearchTrend::IDC_TREND_MIN, "0.5");
        SaveChangeLoad(
            &dlg, "上昇",
            [&] {
                Choose(&dlg, CDlgSearchTrend::IDC_END_TODAY);
                SetText(&dlg, CDlgSearchTrend::IDC_TREND_MIN, "");
            },
            [&] {
                const STrendSetting s = dlg.GetSetting();
                EXPECT_EQ(s.nEndMode, 1);
                EXPECT_EQ(s.dateEnd, CDateTime(2026, 12, 4));
                EXPECT_EQ(s.trend.strLower, "0.5");
                EXPECT_TRUE(dlg.FindWindow(CDlgSearchTrend::IDC_END_PICKER)->IsEnabled());
            });
        dlg.EndModal(wxID_CANCEL);
    });
}

// Each screening labels and orders its target radios its own way; whatever the order, the
// board radio keeps the source value that the kind's saved conditions always had.
TEST_F(ComputeDialogsTest, TargetRadiosOfEachScreeningAndTheSourceTheyKeep)
{
    struct Case {
        int nCommand;
        int nType;
        const char* pszFirst;
        int nFirstId;
        const char* pszSecond;
        int nSecondId;
        bool bBoardFirst;
        int nBoardSorce;  // sorce of a saved condition on the board's stocks
        int nAllSorce;
    };
    const Case cases[] = {
        {cmd::ID_SEARCH, 1, "ボード上の銘柄", 2238, "全銘柄", 2226, true, 0, 1},
        {cmd::ID_SEARCH_TECHNICAL, 3, "全銘柄", 2278, "ボードから", 2279, false, 1, 0},
        {cmd::ID_SEARCH_RATE, 2, "ボード上の銘柄から", 2238, "全銘柄から", 2226, true, 0, 1},
        {cmd::ID_SEARCH_TREND, 4, "ボードから", 2279, "全銘柄", 2278, true, 1, 0},
        {cmd::ID_SEARCH_SCRIPT, 5, "ボード上の銘柄から", 2238, "全銘柄から", 2226, true, 0, 1},
    };
    const auto stored = [this](int nType, const char* pszName) {
        CDaoDatabase db;
        db.Open(m_board.m_pCore->m_strMdbPath);
        CJetStatement st = db.Prepare("SELECT sorce FROM ScrCnd WHERE type = ? AND name = ?");
        st.Bind(1, nType);
        st.Bind(2, pszName);
        return st.Step() ? static_cast<int>(st.GetInt64(0)) : -1;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszFirst + std::to_string(c.nType));
        Run<CDlgScreenFrame>(c.nCommand, [&](CDlgScreenFrame& dlg) {
            ASSERT_TRUE(dlg.IsReady());
            wxWindow* pFirst = dlg.FindWindow(c.nFirstId);
            wxWindow* pSecond = dlg.FindWindow(c.nSecondId);
            ASSERT_TRUE(pFirst && pSecond);
            EXPECT_EQ(pFirst->GetLabel().utf8_string(), c.pszFirst);
            EXPECT_EQ(pSecond->GetLabel().utf8_string(), c.pszSecond);
            EXPECT_LT(pFirst->GetPosition().y, pSecond->GetPosition().y);
            const int nBoardId = c.bBoardFirst ? c.nFirstId : c.nSecondId;
            const int nAllId = c.bBoardFirst ? c.nSecondId : c.nFirstId;
            const auto checked = [&dlg](int nId) { return static_cast<wxRadioButton*>(dlg.FindWindow(nId))->GetValue(); };

            Choose(&dlg, nBoardId);
            EXPECT_EQ(dlg.m_nSource, 0);
            SaveChangeLoad(&dlg, "板", [&] { Choose(&dlg, nAllId); }, [&] { EXPECT_TRUE(checked(nBoardId)); });
            EXPECT_EQ(stored(c.nType, "板"), c.nBoardSorce);
            Choose(&dlg, nAllId);
            EXPECT_EQ(dlg.m_nSource, 1);
            SaveChangeLoad(&dlg, "全", [&] { Choose(&dlg, nBoardId); }, [&] { EXPECT_TRUE(checked(nAllId)); });
            EXPECT_EQ(stored(c.nType, "全"), c.nAllSorce);
            dlg.EndModal(wxID_CANCEL);
        });
    }
}

// The given date's calendar is readable and works by the mouse and the keys: a click on a day
// picks it, the arrow keys move the day, Escape closes the calendar and leaves the dialog.
TEST_F(ComputeDialogsTest, TheDateCalendarPicksADayByAClickAndTheArrowKeys)
{
    bool bRan = false;
    Run<CDlgScreenTec>(cmd::ID_SEARCH_TECHNICAL, [&](CDlgScreenTec& dlg) {
        Choose(&dlg, CDlgScreenTec::IDC_DATE_GIVEN);
        zbtest::PickDaysOnTheCalendar(dlg, dlg.FindWindow(CDlgScreenTec::IDC_DATE));
        dlg.EndModal(wxID_CANCEL);
        bRan = true;
    });
    EXPECT_TRUE(bRan);
}

// The given date's calendar, dropped down by a click, closes by Escape, Return or a click
// elsewhere and leaves the dialog open (Return does not press 結果をボードへ); Escape then cancels
// the dialog. Closing the dialog with the calendar still open ends it as well. Neither touches
// the picker once the dialog is gone.
TEST_F(ComputeDialogsTest, TheDateCalendarClosesByEscapeReturnOrAClickAndTheDialogCancelsAfterIt)
{
    using zbtest::ECalendarClose;
    const std::string strTitle = Doc().m_strBordTitle;
    for (ECalendarClose how : {ECalendarClose::Escape, ECalendarClose::Return, ECalendarClose::ClickOutside}) {
        SCOPED_TRACE(zbtest::NameOf(how));
        bool bRan = false;
        Run<CDlgScreenTec>(cmd::ID_SEARCH_TECHNICAL, [&](CDlgScreenTec& dlg) {
            Choose(&dlg, CDlgScreenTec::IDC_DATE_GIVEN);
            zbtest::CloseCalendarThenCancel(dlg, dlg.FindWindow(CDlgScreenTec::IDC_DATE), how);
            bRan = true;
        });
        EXPECT_TRUE(bRan);
        EXPECT_EQ(Doc().m_strBordTitle, strTitle);
    }
    bool bRan = false;
    Run<CDlgScreenTec>(cmd::ID_SEARCH_TECHNICAL, [&](CDlgScreenTec& dlg) {
        Choose(&dlg, CDlgScreenTec::IDC_DATE_GIVEN);
        zbtest::CloseWithCalendarOpen(dlg, dlg.FindWindow(CDlgScreenTec::IDC_DATE));
        bRan = true;
    });
    EXPECT_TRUE(bRan);
}

// ---- the script screening, through command 32956

namespace {

void Tick(wxWindow* pDlg, int nRow)
{
    auto* pBox = static_cast<wxCheckBox*>(pDlg->FindWindow(CDlgSerchRosoku::kRowIds[nRow][0]));
    pBox->SetValue(!pBox->GetValue());
    wxCommandEvent event(wxEVT_CHECKBOX, pBox->GetId());
    event.SetEventObject(pBox);
    pBox->GetEventHandler()->ProcessEvent(event);
}

std::string RowText(CDlgSerchRosoku& dlg, int nRow, int nPart)
{
    return static_cast<wxTextCtrl*>(dlg.FindWindow(CDlgSerchRosoku::kRowIds[nRow][nPart]))->GetValue().utf8_string();
}

void SetRowText(CDlgSerchRosoku& dlg, int nRow, int nPart, const char* text)
{
    SetText(&dlg, CDlgSerchRosoku::kRowIds[nRow][nPart], text);
}

// The cell of the list's row whose code is `code`, in the column of description f.
std::string Cell(CDlgSerchRosoku& dlg, const std::string& code, int f)
{
    const CResultListModel& model = dlg.GetList()->Model();
    for (int r = 0; r < dlg.GetList()->GetItemCount(); ++r)
        if (model.GetCellText(r, model.GetColumnOfField(0)) == code)
            return model.GetCellText(r, model.GetColumnOfField(f));
    return "(no row)";
}

std::string Heading(CDlgSerchRosoku& dlg, int f)
{
    wxListItem item;
    item.SetMask(wxLIST_MASK_TEXT);
    dlg.GetList()->GetColumn(dlg.GetList()->Model().GetColumnOfField(f), item);
    return item.GetText().utf8_string();
}

} // namespace

TEST_F(ComputeDialogsTest, ScriptScreenRunsNamedExpressionsFiltersAndKeepsTheCondition)
{
    const std::string strFuncFile = m_home.File("up.zbf");
    std::ofstream(strFuncFile) << "' 前日比\r\nFunction Up()\r\n  Up = ZBClose(0) - ZBClose(1)\r\nEnd Function\r\n";
    Run<CDlgSerchRosoku>(cmd::ID_SEARCH_SCRIPT, [&](CDlgSerchRosoku& dlg) {
        EXPECT_EQ(dlg.GetTitle().utf8_string(), "スクリプト検索");
        ASSERT_TRUE(dlg.IsReady());
        // A fresh dialog: rows 式1..式4 unticked and greyed, "2桁", the board, "直近", "参照".
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(RowText(dlg, i, 1), "式" + std::to_string(i + 1));
            EXPECT_FALSE(dlg.FindWindow(CDlgSerchRosoku::kRowIds[i][2])->IsEnabled());
            EXPECT_EQ(static_cast<wxChoice*>(dlg.FindWindow(CDlgSerchRosoku::kRowIds[i][5]))->GetSelection(), 2);
        }
        EXPECT_TRUE(static_cast<wxRadioButton*>(dlg.FindWindow(CDlgScreenFrame::IDC_BOARD_STOCKS))->GetValue());
        EXPECT_FALSE(dlg.FindWindow(CDlgSerchRosoku::IDC_DATE)->IsEnabled());
        EXPECT_EQ(Label(&dlg, CDlgSerchRosoku::IDC_FUNC_FILE), "参照");

        // Two named rows, the first through a procedure of the function file.
        Tick(&dlg, 0);
        Tick(&dlg, 1);
        EXPECT_TRUE(dlg.FindWindow(CDlgSerchRosoku::kRowIds[0][2])->IsEnabled());
        SetRowText(dlg, 0, 1, "上昇");
        dlg.OnKillfocusCalName(0);
        EXPECT_EQ(Heading(dlg, 11), "上昇");
        SetRowText(dlg, 1, 1, "式4");  // the name of row 4
        dlg.OnKillfocusCalName(1);
        EXPECT_EQ(Messages().back(), "式名が他と重なっています。");
        EXPECT_EQ(RowText(dlg, 1, 1), "式2");
        // A syntax error in row 1 stops the walk at the first stock with data and is told; the
        // rows are listed and the dialog works again.
        SetRowText(dlg, 0, 2, "1 +");
        Press(&dlg, CDlgScreenFrame::IDC_SEARCH);
        ASSERT_FALSE(Messages().empty());
        EXPECT_EQ(Messages().back().rfind("式1のエラー\n", 0), 0u) << Messages().back();
        EXPECT_EQ(Count(&dlg), "検索数：" + std::to_string(kStocks));
        EXPECT_TRUE(dlg.IsEnabled());
        EXPECT_FALSE(dlg.FindWindow(CDlgSerchRosoku::kRowIds[2][2])->IsEnabled());

        SetRowText(dlg, 0, 2, "Up()");
        SetRowText(dlg, 1, 2, "ZBClose(0) * 2");
        static_cast<wxCheckBox*>(dlg.FindWindow(CDlgSerchRosoku::IDC_USE_FUNC_FILE))->SetValue(true);
        dlg.SetFuncFile(strFuncFile);
        EXPECT_EQ(Label(&dlg, CDlgSerchRosoku::IDC_FUNC_FILE), strFuncFile);
        Press(&dlg, CDlgScreenFrame::IDC_SEARCH);
        EXPECT_EQ(Count(&dlg), "検索数：" + std::to_string(kStocks));
        EXPECT_EQ(Cell(dlg, "1000", 11), "+1.00");
        EXPECT_EQ(Cell(dlg, "1005", 11), "-1.00");
        EXPECT_EQ(Cell(dlg, "1000", 12), "+1,000.00");
        EXPECT_EQ(Cell(dlg, "1000", 15), "1:OK 2:OK ");
        EXPECT_EQ(Cell(dlg, "1010", 11), "N/A");  // no history: names only

        // "なし" for row 2; a range on row 1 keeps the rising five.
        auto* pDecimals = static_cast<wxChoice*>(dlg.FindWindow(CDlgSerchRosoku::kRowIds[1][5]));
        pDecimals->SetSelection(0);
        dlg.OnSelchangeDecimals(1);
        EXPECT_EQ(Cell(dlg, "1000", 12), "+1,000");
        SetRowText(dlg, 0, 3, "0.5");
        Press(&dlg, CDlgScreenFrame::IDC_SEARCH);
        EXPECT_EQ(Count(&dlg), "検索数：5");
        EXPECT_EQ(Cell(dlg, "1005", 11), "(no row)");

        size_t nMessages = 0;
        SaveChangeLoad(
            &dlg, "上昇株",
            [&] {
                SetRowText(dlg, 0, 2, "1");
                SetRowText(dlg, 0, 3, "");
                SetRowText(dlg, 2, 1, "");   // a name being edited does not stop the load
                Tick(&dlg, 1);
                nMessages = Messages().size();
            },
            [&] {
                EXPECT_EQ(Messages().size(), nMessages) << Messages().back();
                EXPECT_EQ(RowText(dlg, 2, 1), "式3");
                EXPECT_EQ(RowText(dlg, 0, 2), "Up()");
                EXPECT_EQ(RowText(dlg, 0, 3), "0.5");
                EXPECT_TRUE(static_cast<wxCheckBox*>(dlg.FindWindow(CDlgSerchRosoku::kRowIds[1][0]))->GetValue());
                EXPECT_TRUE(dlg.FindWindow(CDlgSerchRosoku::kRowIds[1][2])->IsEnabled());
                EXPECT_EQ(pDecimals->GetSelection(), 0);
                EXPECT_EQ(Heading(dlg, 11), "上昇");
            });

        Press(&dlg, CDlgScreenFrame::IDC_SEARCH);
        EXPECT_EQ(Count(&dlg), "検索数：5");
        Click(dlg.FindWindow(wxID_OK));
    });
    EXPECT_EQ(Doc().m_strBordTitle, "スクリプト検索データ");
}

// An endless expression neither freezes the program nor runs for ever: 中断 in the window that
// the run shows ends it, and so does the time budget when nobody is there; the next search runs
// normally, and neither the board nor the saved conditions changed.
TEST_F(ComputeDialogsTest, ScriptScreenStopsAnEndlessExpression)
{
    const std::string strFuncFile = m_home.File("endless.zbf");
    std::ofstream(strFuncFile) << "Function Endless()\r\n  Do\r\n  Loop\r\nEnd Function\r\n";
    const auto stored = [this] {
        CDaoDatabase db;
        db.Open(m_board.m_pCore->m_strMdbPath);
        return db.QueryValue("SELECT count(*) FROM ScrCnd").AsInt64();
    };
    const long long nStored = stored();
    const std::string strBoardTitle = Doc().m_strBordTitle;
    // Long enough that only 中断 can have ended the first search.
    m_board.m_pCore->m_settings.m_nScrRosokuLimit = 600;
    Run<CDlgSerchRosoku>(cmd::ID_SEARCH_SCRIPT, [&](CDlgSerchRosoku& dlg) {
        Tick(&dlg, 0);
        SetRowText(dlg, 0, 2, "Endless()");
        static_cast<wxCheckBox*>(dlg.FindWindow(CDlgSerchRosoku::IDC_USE_FUNC_FILE))->SetValue(true);
        dlg.SetFuncFile(strFuncFile);
        wxTimer timer;
        int nWidth = 0, nTitleWidth = 0;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            for (wxWindow* pWindow : wxTopLevelWindows) {
                if (wxWindow* pStop = pWindow->FindWindow(CRosokuWaitUi::IDC_STOP)) {
                    timer.Stop();
                    // Wide enough for its title in a bold face and the title bar's buttons.
                    nWidth = pWindow->GetSize().x;
                    wxFont font = pWindow->GetFont().Bold();
                    pWindow->GetTextExtent(pWindow->GetLabel(), &nTitleWidth, nullptr, nullptr, nullptr, &font);
                    Click(pStop);
                    return;
                }
            }
        });
        timer.Start(100);
        const size_t nMessages = Messages().size();
        Press(&dlg, CDlgScreenFrame::IDC_SEARCH);
        EXPECT_FALSE(timer.IsRunning());
        EXPECT_GE(nWidth, nTitleWidth + 64);
        // The user's own stop is told with the stocks searched before it.
        ASSERT_EQ(Messages().size(), nMessages + 1);
        EXPECT_EQ(Messages().back(), "検索を中断しました。" + std::to_string(kStocks) + "銘柄中0銘柄を検索しました。");
        EXPECT_TRUE(dlg.IsEnabled());

        m_board.m_pCore->m_settings.m_nScrRosokuLimit = 1;
        Press(&dlg, CDlgScreenFrame::IDC_SEARCH);
        ASSERT_EQ(Messages().size(), nMessages + 2);
        EXPECT_EQ(Messages().back(), "式1の計算が制限時間(1秒)を超えたので検索を中止しました。\nコード:1000\n式1:Endless()");

        SetRowText(dlg, 0, 2, "ZBClose(0) - ZBClose(1)");
        Press(&dlg, CDlgScreenFrame::IDC_SEARCH);
        EXPECT_EQ(Messages().size(), nMessages + 2);
        EXPECT_EQ(Count(&dlg), "検索数：" + std::to_string(kStocks));
        EXPECT_EQ(Cell(dlg, "1000", 11), "+1.00");
        dlg.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(stored(), nStored);
    EXPECT_EQ(Doc().m_strBordTitle, strBoardTitle);
    EXPECT_EQ(Doc().m_NameCount, kStocks);
}

// The debug run of 32956 with デバッグモード ticked: the debugger window stops before the
// expression, a click on ステップ goes into the function file's procedure, 続行 runs the script
// to its end, and closing the window ends the run with the first stock's value listed; the
// dialog's caption is marked meanwhile and restored after.
TEST_F(ComputeDialogsTest, ScriptScreenDebugRunStepsThroughTheDebuggerAndListsItsResult)
{
    const std::string strFuncFile = m_home.File("up.zbf");
    std::ofstream(strFuncFile) << "Function Up()\r\n  Dim d\r\n  d = ZBClose(0) - ZBClose(1)\r\n  Up = d\r\nEnd Function\r\n";
    // The run pumps as the program does: waiting events run, user input to the program's
    // windows waits.
    CWxUserServices programPump;   // not installed: only its pump is used
    m_board.m_ui.SetPump([&programPump] { programPump.PumpEvents(); });
    Run<CDlgSerchRosoku>(cmd::ID_SEARCH_SCRIPT, [&](CDlgSerchRosoku& dlg) {
        Tick(&dlg, 0);
        Tick(&dlg, 1);
        SetRowText(dlg, 0, 2, "Up()");
        SetRowText(dlg, 1, 2, "ZBClose(0) * 2");   // a debug run evaluates the first ticked row only
        static_cast<wxCheckBox*>(dlg.FindWindow(CDlgSerchRosoku::IDC_USE_FUNC_FILE))->SetValue(true);
        dlg.SetFuncFile(strFuncFile);
        static_cast<wxCheckBox*>(dlg.FindWindow(CDlgSerchRosoku::IDC_DEBUG))->SetValue(true);

        // The user at the debugger window, with real clicks on its buttons.
        const auto click = [](wxWindow* pButton) {
            const wxRect rc = pButton->GetScreenRect();
            return zbtest::XInput("mousemove " + std::to_string(rc.x + rc.width / 2) + " " +
                                  std::to_string(rc.y + rc.height / 2) + " click 1");
        };
        int nStep = 0;
        std::vector<int> stops;
        std::string strCaption;
        const wxLongLong start = wxGetLocalTimeMillis();
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (wxGetLocalTimeMillis() - start > 60000) {
                // The run no longer answers: end the test here rather than hang the suite.
                std::fprintf(stderr, "the debug run did not end: step %d, %zu stops\n", nStep, stops.size());
                std::_Exit(3);
            }
            CDlgScriptDebug* pDebugger = nullptr;
            for (wxWindow* pWindow : wxTopLevelWindows)
                if (auto* p = dynamic_cast<CDlgScriptDebug*>(pWindow); p && p->IsShown())
                    pDebugger = p;
            if (!pDebugger || !IsMappedOnScreen(pDebugger))
                return;
            const auto ended = [pDebugger] {
                for (wxWindow* pChild : pDebugger->GetChildren())
                    if (pChild->GetLabel() == wxString::FromUTF8("スクリプトは終了しました。"))
                        return true;
                return false;
            };
            switch (nStep) {
            case 0:   // stopped before the expression: one step
                if (!pDebugger->IsStopped())
                    return;
                stops.push_back(pDebugger->GetCurrentLine());
                strCaption = dlg.GetTitle().utf8_string();
                ++nStep;
                click(pDebugger->FindWindow(CDlgScriptDebug::ID_STEP));
                return;
            case 1:   // stopped inside Up: on to the end
                if (!pDebugger->IsStopped() || pDebugger->GetCurrentLine() == stops.back())
                    return;
                stops.push_back(pDebugger->GetCurrentLine());
                ++nStep;
                click(pDebugger->FindWindow(CDlgScriptDebug::ID_CONTINUE));
                return;
            case 2:   // the script has ended; the window stays until the user closes it
                if (!ended())
                    return;
                ++nStep;
                pDebugger->Close();   // what its close box does
                return;
            default:
                return;
            }
        });
        timer.Start(50);
        Press(&dlg, CDlgScreenFrame::IDC_SEARCH);
        timer.Stop();

        EXPECT_EQ(nStep, 3);
        EXPECT_EQ(strCaption, "スクリプト検索[デバッグモード]");
        ASSERT_EQ(stops.size(), 2u);
        EXPECT_LT(stops[1], stops[0]) << "the step went into Up, above the expression";
        EXPECT_EQ(dlg.GetTitle().utf8_string(), "スクリプト検索");
        EXPECT_TRUE(dlg.IsEnabled());
        for (wxWindow* pWindow : wxTopLevelWindows)
            EXPECT_FALSE(dynamic_cast<CDlgScriptDebug*>(pWindow) && pWindow->IsShown()) << "the debugger window stays";
        // Only the first stock with data was evaluated, by row 1 only.
        EXPECT_EQ(Count(&dlg), "検索数：" + std::to_string(kStocks));
        EXPECT_EQ(Cell(dlg, "1000", 11), "+1.00");
        EXPECT_EQ(Cell(dlg, "1000", 12), "N/A");
        EXPECT_EQ(Cell(dlg, "1001", 11), "N/A");
        EXPECT_EQ(Cell(dlg, "1000", 15), "N/A");   // no note in a debug run
        dlg.EndModal(wxID_CANCEL);
    });
    m_board.m_ui.SetPump({});
}

// A debug run whose expression fails: the user goes on through the debugger and closes it, and
// the box "スクリプトエラー" is owned by the screening dialog, stands above it and takes Return.
TEST_F(ComputeDialogsTest, ScriptScreenDebugRunErrorBoxIsOwnedByTheDialog)
{
    CWxUserServices boxes;   // the program's real boxes
    IUserServices* pScripted = SetUserServices(&boxes);
    struct SBox {
        std::string caption, text;
        bool bOwned = false, bAbove = false;
    };
    std::vector<SBox> seen;
    wxWindow* pAnswered = nullptr;   // the box Return went to, until it is gone
    Run<CDlgSerchRosoku>(cmd::ID_SEARCH_SCRIPT, [&](CDlgSerchRosoku& dlg) {
        Tick(&dlg, 0);
        SetRowText(dlg, 0, 2, "ZBClose(0) + NoSuchFunction(1)");
        static_cast<wxCheckBox*>(dlg.FindWindow(CDlgSerchRosoku::IDC_DEBUG))->SetValue(true);
        int nQuiet = 0;   // timer ticks the debugger has been running without a stop
        const wxLongLong start = wxGetLocalTimeMillis();
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (wxGetLocalTimeMillis() - start > 60000) {
                std::fprintf(stderr, "the debug run did not end\n");
                std::_Exit(3);
            }
            for (wxWindow* pWindow : wxTopLevelWindows) {
                auto* pBox = dynamic_cast<CMessageDlg*>(pWindow);
                if (!pBox || !pBox->IsModal())
                    continue;
                if (pBox != pAnswered && IsMappedOnScreen(pBox) && IsActiveWindow(pBox)) {
                    pAnswered = pBox;
                    seen.push_back({pBox->GetTitle().utf8_string(), pBox->GetText(), IsTransientFor(pBox, &dlg),
                                    IsStackedAbove(pBox, &dlg)});
                    zbtest::XDo("key Return");
                }
                return;
            }
            pAnswered = nullptr;
            for (wxWindow* pWindow : wxTopLevelWindows) {
                auto* pDebugger = dynamic_cast<CDlgScriptDebug*>(pWindow);
                if (!pDebugger || !pDebugger->IsShown() || !IsMappedOnScreen(pDebugger))
                    continue;
                if (pDebugger->IsStopped()) {
                    nQuiet = 0;
                    Click(pDebugger->FindWindow(CDlgScriptDebug::ID_CONTINUE));
                } else if (++nQuiet == 10) {
                    pDebugger->Close();   // what its close box does
                }
                return;
            }
        });
        timer.Start(50);
        Press(&dlg, CDlgScreenFrame::IDC_SEARCH);
        timer.Stop();
        EXPECT_TRUE(dlg.IsModal());
        dlg.EndModal(wxID_CANCEL);
    });
    SetUserServices(pScripted);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, "スクリプトエラー") << seen[0].text;
    EXPECT_TRUE(seen[0].bOwned) << "the box is not owned by the screening dialog";
    EXPECT_TRUE(seen[0].bAbove) << "the box is behind the screening dialog";
}

// ---- a chart opened from the result list, while the dialog stays open

namespace {

// How many of seven points spread along the segment from `a` to `b` have a changed pixel within
// two pixels of them.
int ChangedAlong(const wxImage& before, const wxImage& now, const wxPoint& a, const wxPoint& b)
{
    int nChanged = 0;
    for (int k = 1; k <= 7; ++k) {
        const wxPoint at = a + (b - a) * k / 8;
        bool bChanged = false;
        for (int y = at.y - 2; y <= at.y + 2; ++y)
            for (int x = at.x - 2; x <= at.x + 2; ++x)
                bChanged = bChanged || zbtest::At(before, x, y) != zbtest::At(now, x, y);
        nChanged += bChanged;
    }
    return nChanged;
}

void PointerTo(const wxWindow* pWindow, const wxPoint& ptClient)
{
    const wxPoint s = pWindow->ClientToScreen(ptClient);
    ASSERT_EQ(std::system(("xdotool mousemove " + std::to_string(s.x) + " " + std::to_string(s.y)).c_str()), 0);
    zbtest::PumpEvents(60);
}

// How many of every fourth pixel of the chart's view differ between two pictures of it.
int Differing(const wxImage& a, const wxImage& b)
{
    int n = 0;
    for (int y = 0; y < a.GetHeight(); y += 4)
        for (int x = 0; x < a.GetWidth(); x += 4)
            n += zbtest::At(a, x, y) != zbtest::At(b, x, y);
    return n;
}

// The chart in front of the dialog takes keys as the active window: W shows its weekly bars on
// the screen, D its daily bars again.
void KeysReachTheChart(CChartFrame2& frame, CChartDocData& chart)
{
    CChartView2* pView = frame.GetView(0);
    const wxRect rcView(pView->ClientToScreen(wxPoint(0, 0)), pView->GetClientSize() - wxSize(40, 40));
    const wxImage daily = ServerImage(rcView);
    ASSERT_TRUE(zbtest::XDo("key w"));
    for (const auto tWait = std::chrono::steady_clock::now(); chart.m_param.GetPeriod() != CChartParam::PERIOD_WEEK && zbtest::WithinStateWait(tWait);)
        zbtest::PumpEvents(10);
    EXPECT_EQ(chart.m_param.GetPeriod(), CChartParam::PERIOD_WEEK) << "W did not reach the chart";
    for (const auto tWait = std::chrono::steady_clock::now(); (Differing(daily, ServerImage(rcView)) == 0) && zbtest::WithinStateWait(tWait);)
        zbtest::PumpEvents(10);
    EXPECT_GT(Differing(daily, ServerImage(rcView)), 0) << "the weekly bars are not on the screen";
    ASSERT_TRUE(zbtest::XDo("key d"));
    for (const auto tWait = std::chrono::steady_clock::now(); chart.m_param.GetPeriod() != CChartParam::PERIOD_DAY && zbtest::WithinStateWait(tWait);)
        zbtest::PumpEvents(10);
    ASSERT_EQ(chart.m_param.GetPeriod(), CChartParam::PERIOD_DAY);
    zbtest::PumpEvents(200);
}

// A box the program asked while the user answered it with Return, as the window manager had it.
struct SAnsweredBox {
    std::string text;
    bool bOwnedByChart = false;   // transient for the chart's window
    bool bAboveChart = false;     // stacked above it
};

// Ctrl+W on the chart with its drawing unsaved: the question 図形データの保存 and, after はい
// (Return), 保存しました。 are owned by the chart and stand above it; then the chart is gone and
// the dialog stays open. The real boxes of the program are asked meanwhile.
void CloseTheChartSavingItsDrawing(CDlgScreenFrame& dlg, CChartFrame2* pFrame, CChartSlots& slots)
{
    CWxUserServices boxes;
    IUserServices* pScripted = SetUserServices(&boxes);
    std::vector<SAnsweredBox> answered;
    std::pair<wxWindow*, std::string> last;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* pWindow : wxTopLevelWindows) {
            auto* pBox = dynamic_cast<CMessageDlg*>(pWindow);
            if (!pBox || !pBox->IsModal() || last == std::make_pair(pWindow, pBox->GetText()))
                continue;
            if (!IsMappedOnScreen(pBox) || !IsActiveWindow(pBox))
                return;   // not yet where the user can answer it
            last = {pWindow, pBox->GetText()};
            answered.push_back({pBox->GetText(), IsTransientFor(pBox, pFrame), IsStackedAbove(pBox, pFrame)});
            zbtest::XDo("key Return");
            return;
        }
    });
    timer.Start(50);
    ASSERT_TRUE(zbtest::XDo("key ctrl+w"));
    for (const auto tWait = std::chrono::steady_clock::now(); slots.GetOpenCount() > 0 && zbtest::WithinStateWait(tWait);)
        zbtest::PumpEvents(10);
    timer.Stop();
    SetUserServices(pScripted);
    EXPECT_EQ(slots.GetOpenCount(), 0) << "Ctrl+W did not close the chart";
    ASSERT_EQ(answered.size(), 2u);
    EXPECT_EQ(answered[0].text.rfind("図形データが変更されていますが、保存されていません。", 0), 0u);
    EXPECT_EQ(answered[1].text, "保存しました。\n");
    for (const SAnsweredBox& box : answered) {
        EXPECT_TRUE(box.bOwnedByChart) << box.text;
        EXPECT_TRUE(box.bAboveChart) << box.text;
    }
    EXPECT_TRUE(dlg.IsModal());
}

// Opens the chart of row 1 of the dialog's result list through the row's menu: it stands in
// front of the dialog (owned by the board's frame) as the active window and takes keys. Then
// 作画モード ON 直線 from the chart's own 作画 menu and a drag over its price pane: the chart
// takes the line, drawn on the screen as the pointer goes, and keeps its price axis.
void DrawOnAChartFromTheList(CDlgScreenFrame& dlg, wxWindow* pBoard, CChartSlots& slots)
{
    CMyListCtrl3& list = *dlg.GetList();
    ASSERT_EQ(list.GetItemCount(), 5);
    const SRowMenuClick click = ClickFirstRowMenuItem(dlg, list, 1);
    ASSERT_TRUE(click.bOpened);
    EXPECT_FALSE(click.bMapped) << "the list's menu stayed on the screen";
    EXPECT_FALSE(click.bGrabbed) << "the list's menu kept the pointer";
    for (const auto tWait = std::chrono::steady_clock::now(); slots.GetOpenCount() == 0 && zbtest::WithinStateWait(tWait);)
        zbtest::PumpEvents(10);
    CChartDocData* pChart = slots.GetDoc(0);
    ASSERT_NE(pChart, nullptr);
    CChartDocData& chart = *pChart;
    auto* pFrame = dynamic_cast<CChartFrame2*>(chart.m_pFrame);
    ASSERT_NE(pFrame, nullptr);
    zbtest::PumpEvents(200);
    EXPECT_EQ(MappedPopupCount(), 0) << "the list's menu is still on the screen";

    EXPECT_TRUE(IsTransientFor(&dlg, pBoard)) << "the dialog is not owned by the board's frame";
    for (const auto tWait = std::chrono::steady_clock::now(); (!(IsActiveWindow(pFrame) && IsStackedAbove(pFrame, &dlg))) && zbtest::WithinStateWait(tWait);)
        zbtest::PumpEvents(10);
    EXPECT_TRUE(IsStackedAbove(pFrame, &dlg)) << "the chart is behind the dialog";
    ASSERT_TRUE(IsActiveWindow(pFrame)) << "the chart is not the active window";
    KeysReachTheChart(*pFrame, chart);

    ASSERT_TRUE(zbtest::XDo("key alt+d"));
    zbtest::PumpEvents(200);
    ASSERT_TRUE(zbtest::XDo("key l"));
    for (const auto tWait = std::chrono::steady_clock::now(); !chart.m_bDrawMode && zbtest::WithinStateWait(tWait);)
        zbtest::PumpEvents(10);
    EXPECT_TRUE(chart.m_bDrawMode) << "作画モード ON 直線 did not reach the chart";
    EXPECT_EQ(MappedPopupCount(), 0) << "the 作画 menu is still on the screen";

    // From an older bar's close to a newer one's, in steps as a hand moves.
    CChartView2* pView = pFrame->GetView(0);
    const CChartViewData& data = pView->Data();
    const int nLast = static_cast<int>(chart.m_quotes.m_dqQuote.size()) - 1;
    const auto at = [&](int nBar) {
        const double close = chart.m_quotes.m_dqQuote[size_t(nBar)].close;
        return wxPoint(static_cast<int>(data.BarCenterX(nBar) - pView->GetScrollPos()), data.ValueToY(4, close));
    };
    const wxPoint from = at(nLast - 20), to = at(nLast - 5);
    const wxRect rcView(pView->ClientToScreen(wxPoint(0, 0)), pView->GetClientSize());
    const double dScaleMax = chart.m_dScaleMax, dScaleMin = chart.m_dScaleMin;
    PointerTo(pView, from);
    zbtest::PumpEvents(200);
    const wxImage before = ServerImage(rcView);
    ASSERT_TRUE(zbtest::XDo("mousedown 1"));
    zbtest::PumpEvents(60);
    for (int k = 1; k <= 4; ++k)
        PointerTo(pView, from + (to - from) * k / 4);
    // The line follows the pointer while the button is held: on the screen once the server has it.
    wxImage during;
    zbtest::WaitFor([&] {
        during = ServerImage(rcView);
        return ChangedAlong(before, during, from, to) == 7;
    });
    ASSERT_TRUE(zbtest::XDo("mouseup 1"));
    for (const auto tWait = std::chrono::steady_clock::now(); chart.m_lines.empty() && zbtest::WithinStateWait(tWait);)
        zbtest::PumpEvents(10);
    EXPECT_EQ(chart.m_lines.size(), 1u);
    EXPECT_EQ(chart.m_dScaleMax, dScaleMax) << "the drag rescaled the price axis";
    EXPECT_EQ(chart.m_dScaleMin, dScaleMin) << "the drag rescaled the price axis";
    PointerTo(pView, wxPoint(from.x, -15));   // onto the dialog bar: no cross, no tooltip
    // The line stays drawn, and the screen shows the view's picture once the cross has gone.
    wxImage after;
    zbtest::WaitFor([&] {
        after = ServerImage(rcView);
        return ChangedAlong(before, after, from, to) == 7 && zbtest::OffPicture(pView->Picture(), after).nCount == 0;
    });
    EXPECT_EQ(ChangedAlong(before, during, from, to), 7) << "the screen did not follow the drag";
    EXPECT_EQ(ChangedAlong(before, after, from, to), 7) << "the line is not on the screen";
    const zbtest::SOffPicture off = zbtest::OffPicture(pView->Picture(), after);
    EXPECT_EQ(off.nCount, 0) << off;
    EXPECT_TRUE(dlg.IsModal());
    CloseTheChartSavingItsDrawing(dlg, pFrame, slots);
}

} // namespace

// A chart opened from the result list of each computing screening comes in front of the dialog,
// takes keys and a line drawn with the mouse, and its questions stand above it, as for a chart
// opened from the board, while the dialog stays open. The list's menu is gone once its command ran.
TEST_F(ComputeDialogsTest, ChartFromAResultListTakesADrawnLineWhileTheDialogStaysOpen)
{
    const struct {
        const char* what;
        int nCommand;
        std::function<void(CDlgScreenFrame&)> search;
    } kKinds[] = {
        {"technical", cmd::ID_SEARCH_TECHNICAL,
         [](CDlgScreenFrame& dlg) { SetText(&dlg, 2111, "50"); }},   // RSI at least 50: the rising five
        {"script", cmd::ID_SEARCH_SCRIPT,
         [](CDlgScreenFrame& dlg) {
             auto& script = dynamic_cast<CDlgSerchRosoku&>(dlg);
             Tick(&dlg, 0);
             SetRowText(script, 0, 2, "ZBClose(0) - ZBClose(1)");
             SetRowText(script, 0, 3, "0.5");
         }},
        {"rate of change", cmd::ID_SEARCH_RATE,
         [](CDlgScreenFrame& dlg) {
             Choose(&dlg, 2251);
             SetDate(&dlg, 1959, 2026, 11, 23);
             SetDate(&dlg, 1958, 2026, 11, 27);
             SetDate(&dlg, 1961, 2026, 12, 7);
             Choose(&dlg, 2255);
             SetDate(&dlg, 1960, 2026, 12, 11);
             SetText(&dlg, 2069, "0");   // rising: the five
         }},
        {"trend", cmd::ID_SEARCH_TREND,
         [](CDlgScreenFrame& dlg) { SetText(&dlg, CDlgSearchTrend::IDC_TREND_MIN, "0.1"); }},
    };
    CChartSlots& slots = m_board.m_pView->ChartSlots();
    for (const auto& kind : kKinds) {
        SCOPED_TRACE(kind.what);
        bool bRan = false;
        Run<CDlgScreenFrame>(kind.nCommand, [&](CDlgScreenFrame& dlg) {
            kind.search(dlg);
            Press(&dlg, CDlgScreenFrame::IDC_SEARCH);
            DrawOnAChartFromTheList(dlg, m_board.m_pFrame, slots);
            if (CChartDocData* pChart = slots.GetDoc(0)) {
                pChart->m_bDrawModified = false;
                delete dynamic_cast<CChartFrame2*>(pChart->m_pFrame);
            }
            // The next kind's chart gets a window of its own (a chart in the window its closed
            // predecessor left is tested with the chart windows), and, of the same stock, starts
            // without the line saved here.
            delete CSpareChartFrame::Take();
            CDaoDatabase db;
            db.Open(m_board.m_pCore->m_strMdbPath);
            db.Execute("DELETE FROM drawdata");
            bRan = true;
            dlg.EndModal(wxID_CANCEL);
        });
        EXPECT_TRUE(bRan);
    }
}
