// The trade history dialog opened from command 32917 on the main window: the list with its
// subtotals, summary rows and colours, views, periods, file output, the chart of a row, the
// trade entry dialog, an empty history, and bulk-edit mode.
#include "board/BordWindow.h"
#include "board/InModal.h"
#include "board/PickerCalendar.h"
#include "board/lists/ListCtrlBase.h"
#include "board/lists/MyListCtrl.h"
#include "chart/ChartFrame2.h"
#include "chart/model/ChartSlots.h"
#include "tests/chart/ChartFixture.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/ui/MessageDlg.h"
#include "platform/ui/WxUserServices.h"
#include "support/FlushFaults.h"
#include "support/StateWait.h"
#include "support/TempDir.h"
#include "res/CommandIds.h"
#include "trade/DlgHistory.h"
#include "trade/DlgHistoryEdit.h"
#include "TradeRows.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

using Texts = std::vector<std::string>;

// The recorded trades of the window tests: an open position in 1000, a closed round trip in
// 1001 (withheld tax), one trade in table 1.
void RecordTrades(CZembraxAppCore& core)
{
    CDaoDatabase db;
    db.Open(core.m_strMdbPath);
    AddTrade(db, "1000", "2024/01/10", STradeRecord::kBuy, 100, 900, 0, "", 0.1, 100, 5);
    AddTrade(db, "1001", "2024/02/01", STradeRecord::kBuy, 100, 1000);
    AddTrade(db, "1001", "2024/03/01", STradeRecord::kSell, 100, 1100, 0, "", 0, 0, 0, "源泉");
    AddTrade(db, "1002", "2024/04/01", STradeRecord::kBuy, 100, 500, 1);
}

std::string Cell(const CMyListCtrl* pList, long row, int col) { return pList->GetItemText(row, col).utf8_string(); }

Texts Column(const CMyListCtrl* pList, int col)
{
    Texts out;
    for (long r = 0; r < pList->GetItemCount(); ++r)
        out.push_back(Cell(pList, r, col));
    return out;
}

template <typename T>
T* Ctrl(wxWindow* pDlg, int id)
{
    return dynamic_cast<T*>(pDlg->FindWindow(id));
}

void Click(wxWindow* pDlg, int id)
{
    wxWindow* pCtrl = pDlg->FindWindow(id);
    wxEventType type = wxEVT_BUTTON;
    if (auto* pRadio = dynamic_cast<wxRadioButton*>(pCtrl)) {
        pRadio->SetValue(true);
        type = wxEVT_RADIOBUTTON;
    } else if (auto* pCheck = dynamic_cast<wxCheckBox*>(pCtrl)) {
        pCheck->SetValue(!pCheck->GetValue());
        type = wxEVT_CHECKBOX;
    }
    wxCommandEvent event(type, id);
    event.SetEventObject(pCtrl);
    pDlg->GetEventHandler()->ProcessEvent(event);
}

void Select(CMyListCtrl* pList, long row)
{
    pList->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

// A user's step through the X server: a key, a click, typed text.
void XDo(const std::string& strArgs)
{
    ASSERT_EQ(std::system(("xdotool " + strArgs).c_str()), 0) << strArgs;
}

// Lets events run until `done` holds; the bound is far above what a busy machine takes.
bool PumpUntil(const std::function<bool()>& done)
{
    for (const auto start = std::chrono::steady_clock::now(); !done() && zbtest::WithinStateWait(start);) {
        wxYield();
        wxMilliSleep(10);
    }
    return done();
}

// A click of the left button in the middle of a control, where a user gives it.
void ClickInto(wxWindow* pCtrl)
{
    ASSERT_NE(pCtrl, nullptr);
    const wxPoint pt = pCtrl->ClientToScreen(wxPoint(pCtrl->GetSize().x / 2, pCtrl->GetSize().y / 2));
    XDo("mousemove " + std::to_string(pt.x) + " " + std::to_string(pt.y) + " click 1");
}

// Replaces a field's text as a user does: a click into it, Ctrl+A, then the keys of the new text.
void TypeInto(wxTextCtrl* pField, const std::string& text)
{
    ASSERT_NE(pField, nullptr);
    ClickInto(pField);
    ASSERT_TRUE(PumpUntil([pField] { return wxWindow::FindFocus() == pField; })) << "the click gave no focus";
    XDo("key ctrl+a BackSpace");
    if (!text.empty())
        XDo("type --delay 20 '" + text + "'");
    EXPECT_TRUE(PumpUntil([&] { return pField->GetValue().utf8_string() == text; }))
        << "typed " << text << ", the field shows " << pField->GetValue().utf8_string();
}

// Answers every message box with Return once the window manager has made it the active window,
// noting its text, as a user reads and closes it.
class CBoxReader {
public:
    CBoxReader()
    {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            for (wxWindow* pWindow : wxTopLevelWindows) {
                auto* pBox = dynamic_cast<CMessageDlg*>(pWindow);
                if (pBox && pBox->IsModal() && pBox != m_pAnswered && IsActiveWindow(pBox)) {
                    m_pAnswered = pBox;
                    m_texts.push_back(pBox->GetText());
                    XDo("key Return");
                }
            }
        });
        m_timer.Start(50);
    }
    // True while a box of the program is on the screen.
    static bool BoxShown()
    {
        for (wxWindow* pWindow : wxTopLevelWindows)
            if (dynamic_cast<CMessageDlg*>(pWindow) && pWindow->IsShown() && !pWindow->IsBeingDeleted())
                return true;
        return false;
    }

    std::vector<std::string> m_texts;

private:
    wxTimer m_timer;
    wxWeakRef<wxWindow> m_pAnswered;   // null again once that box is gone
};

class DlgHistoryTest : public ::testing::Test {
protected:
    explicit DlgHistoryTest(bool bTrades = true)
        : m_home(true), m_board(10, [this, bTrades](CZembraxAppCore& core) {
              if (bTrades)
                  RecordTrades(core);
              AddHistories(core);
          })
    {
    }
    ~DlgHistoryTest() override { m_board.m_pCore->m_pHistDB = nullptr; }
    // Price histories of the traded stocks, for the chart of a row.
    void AddHistories(CZembraxAppCore& core)
    {
        std::filesystem::create_directories(core.m_strHistDir);
        m_pHist = std::make_unique<CHistDB>();
        m_pHist->MakeHistDBJ();
        core.m_pHistDB = m_pHist.get();
        for (const char* code : {"1000", "1001"})
            zbtest::AddHistBars(*m_pHist, code, 60, [](int i) {
                return zbtest::SFixtureBar{990.0 + i, 1010.0 + i, 980.0 + i, 1000.0 + i, 1000};
            });
    }
    void Open(std::function<void(CDlgHistory&)> action)
    {
        bool bRan = false;
        InModal<CDlgHistory>([&, action](CDlgHistory& dlg) {
            action(dlg);
            bRan = true;
            dlg.EndModal(wxID_OK);
        });
        m_board.Command(cmd::ID_TRADE_HISTORY);
        EXPECT_TRUE(bRan);
    }
    CDaoDatabase& Db()
    {
        if (!m_db.IsOpen())
            m_db.Open(m_board.m_pCore->m_strMdbPath);
        return m_db;
    }

    zbtest::CTempDir m_home;
    std::unique_ptr<CHistDB> m_pHist;
    zbtest::CBordWindow m_board;
    CDaoDatabase m_db;
};

class EmptyHistoryTest : public DlgHistoryTest {
protected:
    EmptyHistoryTest() : DlgHistoryTest(false) {}
};

} // namespace

TEST_F(DlgHistoryTest, ListsTheTradesWithTotalsInTheirColours)
{
    Open([this](CDlgHistory& dlg) {
        EXPECT_EQ(dlg.GetTitle().utf8_string(), "売買履歴");
        EXPECT_EQ(Ctrl<wxChoice>(&dlg, CDlgHistory::IDC_TABLE)->GetStringSelection().utf8_string().substr(0, 2), "0:");
        EXPECT_TRUE(Ctrl<wxCheckBox>(&dlg, CDlgHistory::IDC_OLD_FORMAT)->IsShown());
        const CMyListCtrl* pList = dlg.GetList();
        EXPECT_EQ(Column(pList, 1), (Texts{"未確定分", "収入金額計", "取得費,手数料 計", "全売買回数", "トヨタ自動車0",
                                           "", "売買回数", "", "", "売買回数"}));
        EXPECT_EQ(Column(pList, 5), (Texts{"", "", "", "合計", "未", "買", "小計", "売", "買", "小計"}));
        EXPECT_EQ(Column(pList, 6), (Texts{"100,000", "110,000", "-190,000", "18,646", "100,000", "-90,000", "9,801",
                                           "110,000", "-100,000", "8,845"}));
        EXPECT_EQ(Cell(pList, 7, 10), "-1,155");
        // Colours: open positions blue, totals by sign, trades in the plain text colour.
        const STotalsColours& c = pList->m_colours;
        const std::vector<std::uint32_t> want = {c.m_colTextE1, c.m_colTextP, c.m_colTextN, c.m_colTextP, c.m_colTextE1,
                                                 c.m_colTextD,  c.m_colTextP, c.m_colTextD, c.m_colTextD, c.m_colTextP};
        for (long r = 0; r < pList->GetItemCount(); ++r)
            EXPECT_EQ(pList->RowPlan(r).labelText.rule, want[static_cast<size_t>(r)]) << r;
        EXPECT_EQ(pList->GetColumnWidth(14), 0);

        // Month view: the open position alone, then the months.
        Click(&dlg, CDlgHistory::IDC_VIEW_MONTH);
        EXPECT_EQ(Column(dlg.GetList(), 5), (Texts{"", "", "", "合計", "未", "小計", "売", "小計", "買", "小計", "買",
                                                   "小計"}));
        Click(&dlg, CDlgHistory::IDC_VIEW_STOCK);

        // A period from the day of the sell: the closed round trip of 1001 stays, the older buy
        // of the held 1000 too.
        auto* pStart = Ctrl<wxDatePickerCtrlBase>(&dlg, CDlgHistory::IDC_PERIOD_START);
        pStart->SetValue(wxDateTime(1, wxDateTime::Mar, 2024));
        Click(&dlg, CDlgHistory::IDC_PERIOD_GIVEN);
        EXPECT_EQ(Column(dlg.GetList(), 0).size(), 10u);
        pStart->SetValue(wxDateTime(2, wxDateTime::Mar, 2024));
        wxDateEvent changed(pStart, pStart->GetValue(), wxEVT_DATE_CHANGED);
        pStart->GetEventHandler()->ProcessEvent(changed);
        EXPECT_EQ(Column(dlg.GetList(), 2), (Texts{"", "", "", "1", "1000", "1000", "1"}));
        Click(&dlg, CDlgHistory::IDC_PERIOD_ALL);
        EXPECT_EQ(dlg.GetList()->GetItemCount(), 10);

        // Another table.
        auto* pTable = Ctrl<wxChoice>(&dlg, CDlgHistory::IDC_TABLE);
        pTable->SetSelection(1);
        wxCommandEvent choice(wxEVT_CHOICE, CDlgHistory::IDC_TABLE);
        dlg.GetEventHandler()->ProcessEvent(choice);
        EXPECT_EQ(Column(dlg.GetList(), 2)[4], "1002");
        pTable->SetSelection(0);
        dlg.GetEventHandler()->ProcessEvent(choice);

        // The old format: net amounts, the total row alone.
        Click(&dlg, CDlgHistory::IDC_OLD_FORMAT);
        EXPECT_EQ(Column(dlg.GetList(), 5)[0], "合計");
        EXPECT_EQ(Column(dlg.GetList(), 6)[0], "18,646");
        Click(&dlg, CDlgHistory::IDC_OLD_FORMAT);
    });
}

TEST_F(DlgHistoryTest, TotalsAndSubtotalsAreSetOffByTheirLine)
{
    Open([](CDlgHistory& dlg) {
        CMyListCtrl* pList = dlg.GetList();
        ASSERT_EQ(Cell(pList, 3, 5), "合計");
        ASSERT_EQ(Cell(pList, 6, 5), "小計");
        Select(pList, 4); // the trade list keeps its selection shown without the focus
        wxWindow* pRows = pList->GetTargetWindow();
        auto hex = [](const wxColour& c) { return c.GetAsString(wxC2S_HTML_SYNTAX).utf8_string(); };
        wxImage img;
        auto pixel = [&](int x, int y) { return hex(wxColour(img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y))); };
        const std::string dark = hex(FromColorref(pList->m_colours.m_colLine1));
        const std::string light = hex(FromColorref(pList->m_colours.m_colLine2));
        const std::string highlight = hex(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
        const CTotalsRowLayout::SPlan selected = pList->RowPlan(4);
        const int yMiddle = (selected.cells[0].top + selected.cells[0].bottom) / 2;
        // What a user sees, read back from the X server once the selection and the last row's
        // line have been painted there.
        PumpUntil([&] {
            img = ServerImage(wxRect(pRows->ClientToScreen(wxPoint(0, 0)), pRows->GetClientSize()));
            return pixel(2, yMiddle) == highlight && pixel(1, pList->RowPlan(9).cells[0].bottom - 1) == dark;
        });
        const struct {
            long row;
            std::string line;
        } lines[] = {{2, light}, {3, dark}, {5, light}, {6, dark}, {9, dark}};
        for (const auto& l : lines)
            EXPECT_EQ(pixel(1, pList->RowPlan(l.row).cells[0].bottom - 1), l.line) << "row " << l.row;
        EXPECT_EQ(pixel(2, yMiddle), highlight);
        EXPECT_NE(pixel(2, selected.cells[0].bottom - 1), light) << "no line under the selected row";
        const CTotalsRowLayout::SRect rule = pList->RowPlan(2).rules[0];
        EXPECT_EQ(pixel(rule.left, (rule.top + rule.bottom) / 2), light) << "the column line";
    });
}

TEST_F(DlgHistoryTest, FileOutputAndTheChartOfARow)
{
    const std::string csv = m_home.File("out/売買履歴.csv");
    std::filesystem::create_directories(m_home.File("out"));
    Open([&](CDlgHistory& dlg) {
        EXPECT_TRUE(dlg.ExportTo(csv));
        EXPECT_EQ(m_board.m_ui.Messages().back(), "保存しました。\n\nファイル名: 売買履歴.csv\n場所: " + m_home.File("out") + "\n");
        EXPECT_TRUE(dlg.ExportTo(m_home.File("out/list.HTM")));
        EXPECT_FALSE(dlg.ExportTo(m_home.File("missing/list.csv")));

        // A total row opens no menu; a trade row the three charts.
        EXPECT_EQ(dlg.MakeContextMenu(0), nullptr);
        EXPECT_EQ(dlg.MakeContextMenu(6), nullptr);
        std::unique_ptr<wxMenu> menu = dlg.MakeContextMenu(8);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->GetMenuItemCount(), 3u);
        EXPECT_EQ(menu->GetLabelText(cmd::ID_WEEKLY_CHART).utf8_string(), "週足チャート");
        EXPECT_TRUE(menu->IsEnabled(cmd::ID_WEEKLY_CHART));
        m_board.m_pDoc->m_strBordTitle = "検索データ";
        const int nBordCount = m_board.m_pDoc->m_NameCount;
        wxCommandEvent weekly(wxEVT_MENU, cmd::ID_WEEKLY_CHART);
        dlg.GetEventHandler()->ProcessEvent(weekly);
        // The chart list covers every row of the list and is named after its table; the board
        // keeps its own title and count.
        EXPECT_EQ(m_board.m_pDoc->m_nListCount, dlg.GetList()->GetItemCount());
        EXPECT_EQ(m_board.m_pDoc->m_strListTitle, "売買管理:0");
        EXPECT_EQ(m_board.m_pDoc->m_strBordTitle, "検索データ");
        EXPECT_EQ(m_board.m_pDoc->m_NameCount, nBordCount);
    });
    EXPECT_TRUE(std::filesystem::exists(csv));
    EXPECT_TRUE(std::filesystem::exists(m_home.File("out/list.HTM")));
    // A weekly chart of the row's stock is on the screen; it steps through the listed stocks,
    // each once.
    CChartSlots& slots = m_board.m_pView->ChartSlots();
    CChartDocData* pChart = slots.GetDoc(0);
    ASSERT_NE(pChart, nullptr);
    auto* pFrame = dynamic_cast<CChartFrame2*>(pChart->m_pFrame);
    ASSERT_NE(pFrame, nullptr);
    EXPECT_TRUE(pFrame->IsShown());
    EXPECT_EQ(pChart->m_strCode, "1001");
    EXPECT_EQ(pChart->m_param.GetPeriod(), CChartParam::PERIOD_WEEK);
    EXPECT_EQ(Texts(pChart->m_listCodes.begin(), pChart->m_listCodes.end()), (Texts{"1000", "1001"}));
    EXPECT_EQ(pChart->m_nListIndex, 1);
    EXPECT_EQ(pChart->m_nTradeGroup, 0);
    delete pFrame;
}

TEST_F(DlgHistoryTest, EditAndDeleteOnlyTrades)
{
    Open([this](CDlgHistory& dlg) {
        CMyListCtrl* pList = dlg.GetList();
        dlg.OnEdit();
        EXPECT_EQ(m_board.m_ui.Messages().back(), "選択されていません");
        for (long row : {3L, 4L, 6L}) { // total, open position, subtotal
            Select(pList, row);
            dlg.OnEdit();
            EXPECT_EQ(m_board.m_ui.Messages().back(), "このアイテムは編集できません");
            dlg.OnDelete();
            EXPECT_EQ(m_board.m_ui.Messages().back(), "このアイテムは削除できません");
        }

        // Correcting the buy of 1001: the entry dialog shows the stored trade and its money.
        Select(pList, 8);
        InModal<CDlgHistoryEdit>([](CDlgHistoryEdit& e) {
            EXPECT_EQ(Ctrl<wxTextCtrl>(&e, CDlgHistoryEdit::IDC_PRICE)->GetValue(), "1000");
            EXPECT_FALSE(Ctrl<wxTextCtrl>(&e, CDlgHistoryEdit::IDC_CODE)->IsEnabled());
            EXPECT_FALSE(e.FindWindow(CDlgHistoryEdit::ID_ADD)->IsEnabled());
            Ctrl<wxTextCtrl>(&e, CDlgHistoryEdit::IDC_PRICE)->SetValue("523.3");
            Ctrl<wxTextCtrl>(&e, CDlgHistoryEdit::IDC_COEF1)->SetValue("0.29");
            EXPECT_EQ(Ctrl<wxStaticText>(&e, CDlgHistoryEdit::IDC_AMOUNT)->GetLabel(), "52,330");
            EXPECT_EQ(Ctrl<wxStaticText>(&e, CDlgHistoryEdit::IDC_FEE)->GetLabel(), "151");
            e.OnUpdate();
            e.EndModal(wxID_OK);
        });
        dlg.OnEdit();
        EXPECT_EQ(m_board.m_ui.Messages().back(), "売買履歴の更新を行いました。");
        EXPECT_EQ(Cell(dlg.GetList(), 8, 6), "-52,330");
        EXPECT_EQ(Cell(dlg.GetList(), 8, 7), "-151");

        // Deleting it after a Yes.
        Select(dlg.GetList(), 8);
        m_board.m_ui.QueueAnswer(IDYES);
        dlg.OnDelete();
        EXPECT_EQ(m_board.m_ui.Messages().back(), "削除しました。");
        EXPECT_EQ(m_board.m_ui.Messages()[m_board.m_ui.Messages().size() - 2], "2024/02/01 : \n      を削除します。");
        EXPECT_EQ(Column(dlg.GetList(), 14), (Texts{"", "", "", "", "0", "1", "", "0", "3", ""}));
    });
}

// The amounts worked out while the user types show whole for the largest trades the entry
// takes: each label's text fits the width it has on the screen.
TEST_F(DlgHistoryTest, TheAmountsShowWholeForTheLargestTrades)
{
    const struct {
        const char* price;
        const char* shares;
        const char* amount;
    } kTrades[] = {
        {"1234567.8", "1000000", "1,234,567,800,000"},
        {"999999999.9", "100000000", "99,999,999,990,000,000"},
        {"1000000000", "100000000", "100,000,000,000,000,000"},   // the largest the entry takes
        {"922337203.68", "99999999", "92,233,719,445,662,796.32"},  // the widest exact amount with decimals
    };
    Open([&](CDlgHistory& dlg) {
        Select(dlg.GetList(), 8);
        InModal<CDlgHistoryEdit>([&](CDlgHistoryEdit& e) {
            for (const auto& trade : kTrades) {
                Ctrl<wxTextCtrl>(&e, CDlgHistoryEdit::IDC_PRICE)->SetValue(trade.price);
                Ctrl<wxTextCtrl>(&e, CDlgHistoryEdit::IDC_SHARES)->SetValue(trade.shares);
                wxYield();
                if (trade.amount) {
                    EXPECT_EQ(Ctrl<wxStaticText>(&e, CDlgHistoryEdit::IDC_AMOUNT)->GetLabel(), trade.amount);
                }
                for (int nId : {CDlgHistoryEdit::IDC_AMOUNT, CDlgHistoryEdit::IDC_FEE, CDlgHistoryEdit::IDC_CTAX_SHOWN}) {
                    auto* pLabel = Ctrl<wxStaticText>(&e, nId);
                    pLabel->InvalidateBestSize();
                    EXPECT_LE(pLabel->GetBestSize().x, pLabel->GetSize().x)
                        << trade.price << " x " << trade.shares << ": " << pLabel->GetLabel().utf8_string();
                }
            }
            e.EndModal(wxID_CANCEL);
        });
        dlg.OnEdit();
    });
}

namespace {

// One step of a user at the trade entry: a field typed into, 追加 clicked, the box read and
// answered; then where the focus is, what the keys typed next change, and the traded amount shown.
struct SEntryStep {
    const char* what;
    int nField;              // the field typed into
    const char* typed;
    const char* told;        // the box's text
    int nMend;               // the field that must hold the focus after the box, 0: none
    const char* mended;      // typed there next
    const char* amount;      // 約定代金 as shown then, nullptr: not read
};

void TakeStep(CDlgHistoryEdit& e, const SEntryStep& step, CBoxReader& reader)
{
    TypeInto(Ctrl<wxTextCtrl>(&e, step.nField), step.typed);
    const size_t nTold = reader.m_texts.size();
    ClickInto(e.FindWindow(CDlgHistoryEdit::ID_ADD));
    ASSERT_TRUE(PumpUntil([&] { return reader.m_texts.size() > nTold && !CBoxReader::BoxShown(); })) << "no box came";
    EXPECT_EQ(reader.m_texts.back(), step.told);
    // The window manager hands the keyboard back to the entry, and GTK the focus within it to
    // the control that had it last.
    ASSERT_TRUE(PumpUntil([&] { return IsActiveWindow(&e) && HoldsXFocus(&e); })) << "the entry is not active";
    if (step.nMend) {
        auto* pMend = Ctrl<wxTextCtrl>(&e, step.nMend);
        wxWindow* pFocus = wxWindow::FindFocus();
        EXPECT_EQ(pFocus, pMend) << "the focus is on " << (pFocus ? pFocus->GetLabel().utf8_string() : "nothing");
        if (pFocus != pMend) {
            TypeInto(pMend, step.mended);   // the next step starts from a mended field all the same
            return;
        }
        XDo(std::string("type --delay 20 '") + step.mended + "'");
        EXPECT_TRUE(PumpUntil([&] { return pMend->GetValue().utf8_string() == step.mended; }))
            << "the keys typed after the box gave " << pMend->GetValue().utf8_string();
    }
    if (step.amount) {
        auto* pAmount = Ctrl<wxStaticText>(&e, CDlgHistoryEdit::IDC_AMOUNT);
        EXPECT_EQ(pAmount->GetLabel().utf8_string(), step.amount);
        EXPECT_LE(pAmount->GetTextExtent(pAmount->GetLabel()).x, pAmount->GetClientSize().x)
            << "the label is narrower than its text";
    }
}

} // namespace

// A new trade entered through 売買管理's 追加 as a user enters it, each box answered with Return:
// a refused entry says what is wrong, and the focus is then in the field to mend with its text
// selected, so that the keys typed next replace it; the largest trade the entry takes shows its
// traded amount whole.
TEST_F(DlgHistoryTest, TheEntryTellsWhatIsWrongFocusesTheFieldToMendAndShowsTheLargestAmountWhole)
{
    const SEntryStep kSteps[] = {
        {"empty code", CDlgHistoryEdit::IDC_CODE, "", "コードを入力して下さい。", CDlgHistoryEdit::IDC_CODE, "1301",
         nullptr},
        {"shares of 0", CDlgHistoryEdit::IDC_SHARES, "0", "株数は1から100,000,000までの整数を入力して下さい。",
         CDlgHistoryEdit::IDC_SHARES, "100000000", nullptr},
        {"the largest trade", CDlgHistoryEdit::IDC_PRICE, "1000000000", "売買履歴の追加を行いました。", 0, nullptr,
         "100,000,000,000,000,000"},
    };
    CWxUserServices boxes;   // the program's real boxes
    IUserServices* pScripted = SetUserServices(&boxes);
    CBoxReader reader;
    bool bEntered = false;
    const std::function<void(CDlgHistoryEdit&)> enter = [&](CDlgHistoryEdit& e) {
        EXPECT_TRUE(PumpUntil([&] { return IsActiveWindow(&e); })) << "the entry never became active";
        for (const SEntryStep& step : kSteps) {
            SCOPED_TRACE(step.what);
            TakeStep(e, step, reader);
        }
        bEntered = true;
        e.EndModal(wxID_OK);
    };
    InModal<CDlgHistory>([&](CDlgHistory& dlg) {
        InModalWhenShown<CDlgHistoryEdit>(enter);
        // A click lands where the window manager has placed the window, once it has.
        EXPECT_TRUE(PumpUntil([&] { return IsActiveWindow(&dlg) && HoldsXFocus(&dlg); })) << "売買管理 is not active";
        ClickInto(dlg.FindWindow(CDlgHistory::ID_ADD));
        EXPECT_TRUE(PumpUntil([&] { return bEntered; }));
        dlg.EndModal(wxID_OK);
    });
    m_board.Command(cmd::ID_TRADE_HISTORY);
    SetUserServices(pScripted);
    EXPECT_TRUE(bEntered);
}

TEST_F(EmptyHistoryTest, OpensEmptyAndTheFirstTradeEnteredShows)
{
    Open([this](CDlgHistory& dlg) {
        EXPECT_EQ(dlg.GetList()->GetItemCount(), 0);
        for (int id : {CDlgHistory::IDC_VIEW_MONTH, CDlgHistory::IDC_PERIOD_GIVEN, CDlgHistory::IDC_VIEW_DAY,
                       CDlgHistory::IDC_BULK, CDlgHistory::IDC_BULK, CDlgHistory::IDC_PERIOD_ALL,
                       CDlgHistory::IDC_VIEW_STOCK})
            Click(&dlg, id);
        EXPECT_EQ(dlg.GetList()->GetItemCount(), 0);
        dlg.OnFileOutput();
        EXPECT_EQ(m_board.m_ui.Messages().back(), "出力するリストがありません。");

        // A fixed clock on the last day of the 8 % rate.
        dlg.m_fnToday = [] { return CDateTime(2019, 9, 30); };
        InModal<CDlgHistoryEdit>([this](CDlgHistoryEdit& e) {
            EXPECT_EQ(Ctrl<wxTextCtrl>(&e, CDlgHistoryEdit::IDC_CODE)->GetValue(), "1301");
            EXPECT_EQ(Ctrl<wxTextCtrl>(&e, CDlgHistoryEdit::IDC_DATE)->GetValue(), "2019/09/30");
            EXPECT_EQ(Ctrl<wxTextCtrl>(&e, CDlgHistoryEdit::IDC_CTAX)->GetValue(), "8");
            EXPECT_FALSE(Ctrl<wxRadioButton>(&e, CDlgHistoryEdit::IDC_WITHHELD)->IsEnabled());
            Ctrl<wxTextCtrl>(&e, CDlgHistoryEdit::IDC_CODE)->SetValue("1002");
            e.OnCodeLookup();
            EXPECT_EQ(Ctrl<wxTextCtrl>(&e, CDlgHistoryEdit::IDC_NAME)->GetValue(), "株2");
            Ctrl<wxTextCtrl>(&e, CDlgHistoryEdit::IDC_DATE)->SetValue("2019/02/30");
            e.OnAdd();
            EXPECT_EQ(m_board.m_ui.Messages().back(), "日付が正しくありません。(例 2024/3/15)");
            Ctrl<wxTextCtrl>(&e, CDlgHistoryEdit::IDC_DATE)->SetValue("2019/09/30");
            Ctrl<wxTextCtrl>(&e, CDlgHistoryEdit::IDC_SHARES)->SetValue("200");
            Click(&e, CDlgHistoryEdit::IDC_SELL);
            EXPECT_TRUE(Ctrl<wxRadioButton>(&e, CDlgHistoryEdit::IDC_DECLARED)->GetValue());
            // Told as stored only once it is on the disk: the whole log is flushed by then,
            // though the window keeps its connection open.
            e.OnAdd();
            EXPECT_EQ(m_board.m_ui.Messages().back(), "売買履歴の追加を行いました。");
            const std::string log = std::filesystem::canonical(m_board.m_pCore->m_strMdbPath + "-wal");
            EXPECT_EQ(zbtest::CFlushFaults::FlushedSize(log), static_cast<long long>(std::filesystem::file_size(log)));
            Ctrl<wxTextCtrl>(&e, CDlgHistoryEdit::IDC_SHARES)->SetValue("0");
            e.OnAdd(); // refused: the earlier store still counts
            e.EndModal(wxID_OK);
        });
        dlg.OnAdd();
        EXPECT_EQ(Column(dlg.GetList(), 2), (Texts{"", "", "", "1", "1002", "1002", "1"}));
        EXPECT_EQ(Cell(dlg.GetList(), 5, 4), "200");
        EXPECT_EQ(Cell(dlg.GetList(), 5, 11), "申告");
        EXPECT_EQ(Cell(dlg.GetList(), 5, 8), "8");
    });
}

TEST_F(DlgHistoryTest, BulkEditCopiesMovesAndDeletesInOneStep)
{
    Open([this](CDlgHistory& dlg) {
        Click(&dlg, CDlgHistory::IDC_BULK);
        CMyListCtrl* pList = dlg.GetList();
        EXPECT_EQ(Column(pList, 14), (Texts{"1", "3", "2"})); // trade rows only
        EXPECT_EQ(dlg.FindWindow(CDlgHistory::ID_ADD)->GetLabel().utf8_string(), "全選択");

        std::unique_ptr<wxMenu> menu = dlg.MakeContextMenu(0);
        ASSERT_NE(menu, nullptr);
        EXPECT_FALSE(menu->IsEnabled(CDlgHistory::ID_COPY_TO_FIRST));     // the current table
        EXPECT_FALSE(menu->IsEnabled(CDlgHistory::ID_MOVE_TO_FIRST));
        EXPECT_TRUE(menu->IsEnabled(CDlgHistory::ID_MOVE_TO_FIRST + 3));

        dlg.CopyToTable(3);
        EXPECT_EQ(Cell(pList, 0, 0).empty(), false);
        Click(&dlg, CDlgHistory::ID_ADD); // select all
        dlg.CopyToTable(3);
        EXPECT_EQ(Ctrl<wxStaticText>(&dlg, CDlgHistory::IDC_STATUS)->GetLabel().utf8_string(), "コピー終了 (3件)");
        EXPECT_EQ(pList->GetSelectedItemCount(), 0);
        EXPECT_EQ(Db().QueryValue("SELECT count(*) FROM history WHERE \"group\" = 3").AsInt64(), 3);

        // A trade deleted behind the dialog's back: the move changes nothing and says so.
        Click(&dlg, CDlgHistory::ID_ADD);
        Db().Execute("DELETE FROM history WHERE \"index\" = 2");
        dlg.MoveToTable(4);
        EXPECT_EQ(m_board.m_ui.Messages().back(), "INDEX 2 の売買履歴が見つかりません。\n何も変更していません。");
        EXPECT_EQ(Db().QueryValue("SELECT count(*) FROM history WHERE \"group\" = 4").AsInt64(), 0);
        EXPECT_EQ(Column(dlg.GetList(), 14), (Texts{"1", "3"}));

        Click(&dlg, CDlgHistory::ID_EDIT); // none
        dlg.MoveToTable(4);
        EXPECT_EQ(Ctrl<wxStaticText>(&dlg, CDlgHistory::IDC_STATUS)->GetLabel().utf8_string(),
                  "選択されているデータはありません");
        Select(dlg.GetList(), 1);
        Click(&dlg, CDlgHistory::ID_DELETE); // invert: row 0 only
        dlg.MoveToTable(4);
        EXPECT_EQ(Ctrl<wxStaticText>(&dlg, CDlgHistory::IDC_STATUS)->GetLabel().utf8_string(),
                  "移動終了 (1件をテーブル4へ)");
        EXPECT_EQ(Column(dlg.GetList(), 14), (Texts{"3"}));

        Click(&dlg, CDlgHistory::ID_ADD);
        m_board.m_ui.QueueAnswer(IDCANCEL);
        dlg.DeleteSelection();
        EXPECT_EQ(dlg.GetList()->GetItemCount(), 1);
        m_board.m_ui.QueueAnswer(IDOK);
        dlg.DeleteSelection();
        EXPECT_EQ(dlg.GetList()->GetItemCount(), 0);
        EXPECT_EQ(Ctrl<wxStaticText>(&dlg, CDlgHistory::IDC_STATUS)->GetLabel().utf8_string(), "削除終了 (1件)");

        // Leaving bulk mode brings the positions and totals back (on the table of the copies).
        Ctrl<wxChoice>(&dlg, CDlgHistory::IDC_TABLE)->SetSelection(3);
        wxCommandEvent choice(wxEVT_CHOICE, CDlgHistory::IDC_TABLE);
        dlg.GetEventHandler()->ProcessEvent(choice);
        EXPECT_EQ(dlg.GetList()->GetItemCount(), 3);
        Click(&dlg, CDlgHistory::IDC_BULK);
        EXPECT_EQ(dlg.FindWindow(CDlgHistory::ID_ADD)->GetLabel().utf8_string(), "追加");
        ASSERT_GT(dlg.GetList()->GetItemCount(), 0);
        EXPECT_EQ(Cell(dlg.GetList(), 0, 1), "未確定分");
    });
}

// A table's stored name is text in the bulk menu's copy and move lists: its "&" is no access key.
TEST_F(DlgHistoryTest, StoredTableNamesKeepTheirAmpersandInTheBulkMenu)
{
    const char* const names[] = {"A&B", "R&D部&", "&&", "&"};
    for (int n = 1; n <= 4; ++n)
        Db().Execute("UPDATE portname SET name = ? WHERE no = ?", {names[n - 1], n});
    Open([&names](CDlgHistory& dlg) {
        Click(&dlg, CDlgHistory::IDC_BULK);
        std::unique_ptr<wxMenu> menu = dlg.MakeContextMenu(0);
        ASSERT_NE(menu, nullptr);
        for (int n = 1; n <= 4; ++n) {
            const std::string shown = std::to_string(n) + ":" + names[n - 1];
            for (int nId : {CDlgHistory::ID_COPY_TO_FIRST + n, CDlgHistory::ID_MOVE_TO_FIRST + n}) {
                const wxMenuItem* pItem = menu->FindItem(nId);
                ASSERT_NE(pItem, nullptr) << nId;
                EXPECT_EQ(pItem->GetItemLabelText().utf8_string(), shown) << nId;
            }
            EXPECT_EQ(Ctrl<wxChoice>(&dlg, CDlgHistory::IDC_TABLE)->GetString(n).utf8_string(), shown);
        }
    });
}

// A stored 1,000 @ 100.05 with fee rate 120 % corrected through the list's edit button: the
// dialog shows its amount, fee and consumption tax; only the date is changed, and only the date
// changes in the database.
TEST_F(EmptyHistoryTest, EditingOnlyTheDateOfAStoredTradeKeepsItsPriceAndRates)
{
    const int64_t index = AddTrade(Db(), "1000", "2024/01/10", STradeRecord::kBuy, 1000, 100.05, 0, "", 120, 0, 10);
    const auto stored = [this, index](const char* column) {
        return Db().QueryValue(std::string("SELECT ") + column + " FROM history WHERE \"index\" = ?",
                               {CJetValue(index)});
    };
    Open([&](CDlgHistory& dlg) {
        const Texts indexes = Column(dlg.GetList(), 14);
        const auto row = std::find(indexes.begin(), indexes.end(), std::to_string(index));
        ASSERT_NE(row, indexes.end());
        Select(dlg.GetList(), row - indexes.begin());
        bool bShown = false;
        InModal<CDlgHistoryEdit>([&](CDlgHistoryEdit& e) {
            EXPECT_EQ(Ctrl<wxTextCtrl>(&e, CDlgHistoryEdit::IDC_PRICE)->GetValue(), "100.05");
            EXPECT_EQ(Ctrl<wxTextCtrl>(&e, CDlgHistoryEdit::IDC_COEF1)->GetValue(), "120");
            EXPECT_EQ(Ctrl<wxTextCtrl>(&e, CDlgHistoryEdit::IDC_CTAX)->GetValue(), "10");
            EXPECT_EQ(Ctrl<wxStaticText>(&e, CDlgHistoryEdit::IDC_AMOUNT)->GetLabel(), "100,050");
            EXPECT_EQ(Ctrl<wxStaticText>(&e, CDlgHistoryEdit::IDC_FEE)->GetLabel(), "120,060");
            EXPECT_EQ(Ctrl<wxStaticText>(&e, CDlgHistoryEdit::IDC_CTAX_SHOWN)->GetLabel(), "12,006");
            Ctrl<wxTextCtrl>(&e, CDlgHistoryEdit::IDC_DATE)->SetValue("2024/01/15");
            Click(&e, CDlgHistoryEdit::ID_UPDATE);
            bShown = true;
            e.EndModal(wxID_OK);
        });
        Click(&dlg, CDlgHistory::ID_EDIT);
        EXPECT_TRUE(bShown);
        EXPECT_EQ(m_board.m_ui.Messages().back(), "売買履歴の更新を行いました。");
    });
    EXPECT_EQ(CDateTime(stored("date").AsDouble()).Format("%Y/%m/%d"), "2024/01/15");
    EXPECT_DOUBLE_EQ(stored("price").AsDouble(), 100.05);
    EXPECT_DOUBLE_EQ(stored("coefficient1").AsDouble(), 120);
    EXPECT_DOUBLE_EQ(stored("coefficient2").AsDouble(), 0);
    EXPECT_DOUBLE_EQ(stored("ctaxratio").AsDouble(), 10);
    EXPECT_EQ(stored("unit").AsInt64(), 1000);
}

// The entry opens a stored trade with its own choices: only a buy gets the buy state (no
// income-tax choice, both radios off and disabled); a sell stored without a choice shows neither
// radio ticked, both usable, even after a buy was open in the same entry before; a trade stored
// as neither buy nor sell shows neither.
TEST_F(EmptyHistoryTest, TheEntryOpensAStoredSellWithItsOwnTaxChoice)
{
    const struct {
        const char* what;
        int64_t index;
        bool buy, sell, withheld, declared, taxEnabled;
    } cases[] = {
        {"buy", AddTrade(Db(), "1000", "2024/01/10", STradeRecord::kBuy, 300, 100), true, false, false, false, false},
        {"sell without a choice", AddTrade(Db(), "1000", "2024/02/10", STradeRecord::kSell, 100, 110), false, true,
         false, false, true},
        {"sell withheld", AddTrade(Db(), "1000", "2024/03/11", STradeRecord::kSell, 100, 120, 0, "", 0, 0, 0, "源泉"),
         false, true, true, false, true},
        {"sell declared", AddTrade(Db(), "1000", "2024/04/10", STradeRecord::kSell, 100, 130, 0, "", 0, 0, 0, "申告"),
         false, true, false, true, true},
        {"neither buy nor sell", AddTrade(Db(), "1000", "2024/05/10", "現渡", 100, 140), false, false, false, false, true},
    };
    Open([&](CDlgHistory& dlg) {
        for (const auto& c : cases) {
            const Texts indexes = Column(dlg.GetList(), 14);
            const auto row = std::find(indexes.begin(), indexes.end(), std::to_string(c.index));
            ASSERT_NE(row, indexes.end()) << c.what;
            Select(dlg.GetList(), row - indexes.begin());
            bool bShown = false;
            InModal<CDlgHistoryEdit>([&](CDlgHistoryEdit& e) {
                const auto radio = [&e](int id) { return Ctrl<wxRadioButton>(&e, id); };
                EXPECT_EQ(radio(CDlgHistoryEdit::IDC_BUY)->GetValue(), c.buy) << c.what;
                EXPECT_EQ(radio(CDlgHistoryEdit::IDC_SELL)->GetValue(), c.sell) << c.what;
                EXPECT_EQ(radio(CDlgHistoryEdit::IDC_WITHHELD)->GetValue(), c.withheld) << c.what;
                EXPECT_EQ(radio(CDlgHistoryEdit::IDC_DECLARED)->GetValue(), c.declared) << c.what;
                EXPECT_EQ(radio(CDlgHistoryEdit::IDC_WITHHELD)->IsEnabled(), c.taxEnabled) << c.what;
                EXPECT_EQ(radio(CDlgHistoryEdit::IDC_DECLARED)->IsEnabled(), c.taxEnabled) << c.what;
                bShown = true;
                e.EndModal(wxID_OK);
            });
            Click(&dlg, CDlgHistory::ID_EDIT);
            EXPECT_TRUE(bShown) << c.what;
        }
    });
}

// The period start's calendar is readable and works by the mouse and the keys: a click on a day
// picks it, the arrow keys move the day, Escape closes the calendar and leaves the dialog.
TEST_F(DlgHistoryTest, ThePeriodCalendarPicksADayByAClickAndTheArrowKeys)
{
    bool bRan = false;
    InModal<CDlgHistory>([&](CDlgHistory& dlg) {
        zbtest::PickDaysOnTheCalendar(dlg, dlg.FindWindow(CDlgHistory::IDC_PERIOD_START));
        dlg.EndModal(wxID_CANCEL);
        bRan = true;
    });
    m_board.Command(cmd::ID_TRADE_HISTORY);
    EXPECT_TRUE(bRan);
}

// The period start's calendar, dropped down by a click, closes by Escape, Return or a click
// elsewhere and leaves the dialog open; Escape then cancels the dialog. Closing the dialog with
// the calendar still open ends it as well. Neither touches the picker once the dialog is gone.
TEST_F(DlgHistoryTest, ThePeriodCalendarClosesByEscapeReturnOrAClickAndTheDialogCancelsAfterIt)
{
    using zbtest::ECalendarClose;
    for (ECalendarClose how : {ECalendarClose::Escape, ECalendarClose::Return, ECalendarClose::ClickOutside}) {
        SCOPED_TRACE(zbtest::NameOf(how));
        bool bRan = false;
        InModal<CDlgHistory>([&](CDlgHistory& dlg) {
            zbtest::CloseCalendarThenCancel(dlg, dlg.FindWindow(CDlgHistory::IDC_PERIOD_START), how);
            bRan = true;
        });
        m_board.Command(cmd::ID_TRADE_HISTORY);
        EXPECT_TRUE(bRan);
    }
    bool bRan = false;
    InModal<CDlgHistory>([&](CDlgHistory& dlg) {
        zbtest::CloseWithCalendarOpen(dlg, dlg.FindWindow(CDlgHistory::IDC_PERIOD_START));
        bRan = true;
    });
    m_board.Command(cmd::ID_TRADE_HISTORY);
    EXPECT_TRUE(bRan);
}
