// The list controls on the screen: the result list's rows, sorting with the selection, the
// column order dialog, the export; the reorderable list; the recordset and totals lists.
#include "board/InModal.h"
#include "board/XDisplay.h"
#include "board/lists/DlgArrayHead.h"
#include "board/lists/ListsFixture.h"
#include "board/lists/MyListCtrl.h"
#include "board/lists/MyListCtrl2.h"
#include "board/lists/MyListCtrl3.h"
#include "board/lists/YListCtrl.h"
#include "db/ZembraxDB.h"
#include "platform/ProfileStore.h"
#include "platform/jet/DaoDatabase.h"
#include "support/StateWait.h"

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <chrono>
#include <functional>

namespace {

// Puts a result list and its count label into a real frame, because several tests read the screen.
// The tests reach the list through its public methods and through events handed to its handlers.
class ListCtrlsTest : public ListsFixture {
protected:
    ListCtrlsTest()
    {
        m_pFrame = new wxFrame(nullptr, wxID_ANY, "lists", wxDefaultPosition, wxSize(600, 400));
        m_pCount = new wxStaticText(m_pFrame, wxID_ANY, "");
        m_pList = new CMyListCtrl3(m_pFrame, wxID_ANY);
        auto* pSizer = new wxBoxSizer(wxVERTICAL);
        pSizer->Add(m_pCount, 0, wxEXPAND);
        pSizer->Add(m_pList, 1, wxEXPAND);
        m_pFrame->SetSizer(pSizer);
        m_pFrame->Show();
        // Lets the pending show and size events run, so the list has its place before a test uses
        // it.
        wxYield();
    }
    // Destroying the frame takes the label, the list and any other child a test added with it.
    ~ListCtrlsTest() override { m_pFrame->Destroy(); }

    void InitScreening(int nRows)
    {
        std::vector<SInfoFields> f(3);
        f[0].Set("ｺｰﾄﾞ", "code", "TEXT(16)", 0, 0, "", false, true, -1, 0, "");
        f[1].Set("銘柄名", "name", "TEXT(64)", 1, 0, "", false, true, -1, 3, "");
        f[2].Set("騰落率", "ratio", "DOUBLE", 2, 1, "%+.2f", true, true, -1, 11, "");
        // The 1 is the kind of list, whose column order is stored under Search1; the label is
        // where the list writes its count.
        ASSERT_TRUE(m_pList->Init(3, f.data(), "scr", 1, nullptr, m_pCount));
        // The rates are (i * 7) % 10, that is 0, 7, 4, 1, 8, 5, 2, 9, 6, 3: ten rows have ten
        // different rates in mixed order, so a sort by rate moves rows and has no ties.
        for (int i = 0; i < nRows; ++i)
            ASSERT_TRUE(m_pList->Model().m_pDB->ZBDBExecute("INSERT INTO scr (code, name, ratio) VALUES (?, ?, ?)",
                                                            {std::to_string(1000 + i), "N" + std::to_string(i),
                                                             static_cast<double>((i * 7) % 10)}));
        // The rows went into the table directly, so the list shows them only after this query.
        ASSERT_TRUE(m_pList->DoQuery(""));
    }
    std::string Text(long nRow, int nCol) const { return m_pList->GetItemText(nRow, nCol).utf8_string(); }
    std::vector<std::string> SelectedCodes() const
    {
        std::vector<std::string> codes;
        // Starting at -1 includes row 0; each search goes on after the row found last and ends
        // when none is left. The codes come out in the order shown, which lets the tests check
        // sorting and selection together.
        for (long r = -1; (r = m_pList->GetNextItem(r, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) >= 0;)
            codes.push_back(Text(r, 0));
        return codes;
    }
    // Runs the sort handler at once, without a real mouse click. The column is the one shown at
    // that place.
    void ClickHeading(int nColumn)
    {
        wxListEvent click(wxEVT_LIST_COL_CLICK, m_pList->GetId());
        click.SetEventObject(m_pList);
        click.m_col = nColumn;
        m_pList->GetEventHandler()->ProcessEvent(click);
    }

    wxFrame* m_pFrame;
    wxStaticText* m_pCount;
    CMyListCtrl3* m_pList;
};

using Texts = std::vector<std::string>;

} // namespace

TEST_F(ListCtrlsTest, ResultListShowsTheQueryAndItsCount)
{
    InitScreening(12);
    EXPECT_EQ(m_pList->GetItemCount(), 12);
    EXPECT_EQ(m_pList->GetColumnCount(), 3);
    EXPECT_EQ(m_pCount->GetLabel().utf8_string(), "検索数：12");
    EXPECT_EQ(Text(1, 0), "1001");
    // Stock 1 has the rate (1 * 7) % 10 = 7, and the column's format "%+.2f" adds the sign and two
    // decimals.
    EXPECT_EQ(Text(1, 2), "+7.00");
    // The column must be wider than its longest name, N11, so that no text is cut.
    EXPECT_GT(m_pList->GetColumnWidth(1), m_pList->GetTextExtent("N11").GetWidth());
}

TEST_F(ListCtrlsTest, HeadingClicksSortAndKeepTheSelectedRows)
{
    InitScreening(10);
    // Rows 2 and 5 are codes 1002 and 1005, with the rates 4 and 5.
    m_pList->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    m_pList->SetItemState(5, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    ClickHeading(2); // ascending by change rate
    EXPECT_EQ(Text(0, 2), "+0.00");
    EXPECT_EQ(Text(9, 2), "+9.00");
    // The selection has to follow the stocks and not the row numbers: by rising rate 1002 (4)
    // stands before 1005 (5).
    EXPECT_EQ(SelectedCodes(), (Texts{"1002", "1005"}));
    ClickHeading(0); // the code column: descending first after a query
    EXPECT_EQ(Text(0, 0), "1009");
    // Codes now fall, so the same two stocks come out the other way round.
    EXPECT_EQ(SelectedCodes(), (Texts{"1005", "1002"}));
}

TEST_F(ListCtrlsTest, ColumnOrderDialogStoresTheOrderAndKeepsTheCodeShown)
{
    InitScreening(3);
    // Has to be set up before OnArrayhead, which does not return until its dialog is closed; the
    // lambda runs while the dialog is open.
    InModal<wxDialog>([](wxDialog& dlg) {
        // The cast to a reference throws if some other dialog opened.
        auto& d = dynamic_cast<CDlgArrayHeadBase&>(dlg);
        CYListCtrl* pRows = d.GetList();
        ASSERT_EQ(pRows->GetItemCount(), 3);
        pRows->CheckItem(0, false); // the code: stays shown
        pRows->CheckItem(1, false);
        pRows->MoveRow(2, 0);       // the change rate first
        d.OnOK();
    });
    m_pList->OnArrayhead();
    // Three digits for each column, in the table's order: 101 is the code, shown at position 1,
    // 002 the name, hidden at position 2, and 100 the change rate, shown at position 0.
    EXPECT_EQ(CProfileStore().GetString("Config", "Search1", ""), "101002100");
    ASSERT_EQ(m_pList->GetColumnCount(), 2);
    wxListItem heading;
    heading.SetMask(wxLIST_MASK_TEXT);
    m_pList->GetColumn(0, heading);
    EXPECT_EQ(heading.GetText().utf8_string(), "騰落率");
    // The change rate now comes first, so the code is found in column 1.
    EXPECT_EQ(Text(0, 1), "1000");

    // Cancelling the second time must leave the stored order as it is.
    InModal<wxDialog>([](wxDialog& dlg) { dlg.EndModal(wxID_CANCEL); });
    m_pList->OnArrayhead();
    EXPECT_EQ(CProfileStore().GetString("Config", "Search1", ""), "101002100");
}

TEST_F(ListCtrlsTest, ExportChoosesHtmlByExtensionAndRefusesAnEmptyList)
{
    InitScreening(0);
    m_pList->ExportFile("検索1");
    ASSERT_FALSE(m_ui.Messages().empty());
    EXPECT_EQ(m_ui.Messages().back(), "出力するリストがありません。");

    InitScreening(5);
    ASSERT_TRUE(m_pList->ExportTo(m_dir.File("result.HTML")));
    // Searching from position 0 backwards can match only at the start, so this tests how the file
    // begins. The capital letters in .HTML show that the case of the extension does not matter.
    EXPECT_EQ(ReadFile(m_dir.File("result.HTML")).rfind("<!DOCTYPE HTML PUBLIC ", 0), 0u);
    EXPECT_EQ(m_pCount->GetLabel().utf8_string(), m_dir.File("result.HTML") + "へ5件出力しました");
    // The folder's path ends with a slash, which the message leaves out; substr cuts off that one
    // character.
    EXPECT_EQ(m_ui.Messages().back(), "保存しました。\n\nファイル名: result.HTML\n場所: " + m_dir.Path().substr(0, m_dir.Path().size() - 1) + "\n");
    // An export also records its folder, stored without the final slash.
    EXPECT_EQ(m_core->m_strExportDir + "/", m_dir.Path());
}

TEST_F(ListCtrlsTest, MoveRowPlacesTheRowAboveTheDropTarget)
{
    // Row s is dropped on row t and lands directly above it. From 0 to 3, row 0 ends at index 2,
    // since the rows below it move up by one; from 4 to 1 it ends at index 1. Dropping 2 on itself
    // or on 3 changes nothing, because it already stands above row 3.
    struct Case {
        int s, t;
        Texts order;
    } cases[] = {
        {0, 3, {"1", "2", "0", "3", "4"}},
        {4, 1, {"0", "4", "1", "2", "3"}},
        {2, 2, {"0", "1", "2", "3", "4"}},
        {2, 3, {"0", "1", "2", "3", "4"}},
    };
    for (const Case& c : cases) {
        auto* pRows = new CYListCtrl(m_pFrame, wxID_ANY);
        pRows->InsertColumn(0, "n");
        for (int i = 0; i < 5; ++i) {
            pRows->InsertItem(i, std::to_string(i));
            // Only the row to be moved is ticked, so the check below shows whether its tick
            // travelled with it.
            pRows->CheckItem(i, i == c.s);
        }
        pRows->DropItem(c.s, c.t);
        Texts order;
        for (int i = 0; i < 5; ++i) {
            order.push_back(pRows->GetItemText(i).utf8_string());
            EXPECT_EQ(pRows->IsItemChecked(i), order.back() == std::to_string(c.s)) << "check box kept";
        }
        EXPECT_EQ(order, c.order) << c.s << "->" << c.t;
        pRows->Destroy();
    }
}

TEST_F(ListCtrlsTest, RecordsetListShowsSortsAndRefusesMemoColumns)
{
    {
        // The inner scope ends this connection before the list opens the same database file.
        CDaoDatabase db;
        db.Open(m_core->m_strMdbPath);
        db.Execute("CREATE TABLE memos (code VARCHAR(16), memo LONGTEXT)");
        // Inserted out of order, so the code on top after the sort comes from the sort and not
        // from the table.
        db.Execute("INSERT INTO memos VALUES ('1001', 'b'), ('1000', 'a'), ('1002', 'c')");
    }
    CInfoDao info(2);
    info.SetColumnInfo(0, "ｺｰﾄﾞ", 0, "", 0, 1, 0, "");
    info.SetColumnInfo(1, "メモ", 0, "", 0, 1, 1, "");
    info.m_nKind = 6;
    info.m_strDbPath = m_core->m_strMdbPath;
    info.m_strDefName = info.m_strSQL = "memos";
    // Takes the address of info, which is declared earlier and so outlives the list.
    auto* pList = new CZembraxList(m_pFrame, wxID_ANY, &info);
    pList->SetCountLabel(m_pCount);
    ASSERT_TRUE(pList->MakeList_Dao());
    EXPECT_EQ(pList->GetItemCount(), 3);
    EXPECT_EQ(m_pCount->GetLabel().utf8_string(), "検索数：3");
    // The first sort by code is a descending one, which brings 1002 to the top.
    pList->ColumnSort(0);
    EXPECT_EQ(pList->GetItemText(0, 0).utf8_string(), "1002");
    pList->ColumnSort(1);
    EXPECT_EQ(m_ui.Messages().back(), "memoでの並び替えは出来ません");
    // The refused sort must leave the rows as the sort by code put them.
    EXPECT_EQ(pList->GetItemText(0, 0).utf8_string(), "1002");
    pList->Destroy();
}

namespace {

// Colours are compared as #RRGGBB text, so a failed check prints something readable.
std::string Hex(const wxColour& c) { return c.GetAsString(wxC2S_HTML_SYNTAX).utf8_string(); }
std::string Pixel(const wxImage& img, int x, int y) { return Hex({img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y)}); }

// What the screen shows of the window holding the rows of a list once `shows` holds of it (the
// last read when it never does): the list paints when the program is idle.
wxImage RowsOnScreen(wxListCtrl* pList, const std::function<bool(const wxImage&)>& shows)
{
    // The rows are drawn in an inner window below the headings; its client area is what gets
    // captured, so pixel coordinates count from the top left of the rows.
    wxWindow* pRows = pList->GetTargetWindow();
    wxImage img;
    for (const auto start = std::chrono::steady_clock::now(); zbtest::WithinStateWait(start);) {
        // Pending paint events run here; without this the loop would keep reading the same picture
        // until its time ran out.
        wxYield();
        img = ScreenImage(wxRect(pRows->ClientToScreen(wxPoint(0, 0)), pRows->GetClientSize()));
        if (shows(img))
            break;
        wxMilliSleep(10);
    }
    return img;
}

} // namespace

TEST_F(ListCtrlsTest, TotalsListDrawsItsLinesAndHighlightByMode)
{
    // The selection must stay visible without the focus, since this test never gives the list the
    // focus.
    auto* pTotals = new CMyListCtrl(m_pFrame, wxID_ANY, /*bShowSelAlways=*/true);
    // The fixture's list is hidden so that the sizer gives its room to the new one.
    m_pList->Hide();
    m_pFrame->GetSizer()->Add(pTotals, 1, wxEXPAND);
    m_pFrame->Layout();
    // Seven columns of 40 pixels end at x = 280; the probe positions below are worked out from
    // this.
    for (int c = 0; c < 7; ++c)
        pTotals->InsertColumn(c, std::to_string(c), c == 6 ? wxLIST_FORMAT_RIGHT : wxLIST_FORMAT_LEFT, 40);
    // One row for each case: a total row, a nearly empty row that will be selected, so that the
    // probes meet no text, and a plain row with another label.
    const Texts rows[] = {{"7203", "", "", "", "", "合計", "100"}, {"", "", "", "", "", "", "-1,200"},
                          {"6758", "", "", "", "", "済", "5"}};
    for (const Texts& row : rows) {
        const long n = pTotals->InsertItem(pTotals->GetItemCount(), wxString::FromUTF8(row[0]));
        for (int c = 1; c < 7; ++c)
            pTotals->SetItem(n, c, wxString::FromUTF8(row[c]));
    }
    pTotals->m_colours.m_colLine1 = 0x0000FF; // red, the colours as the profile stores them
    pTotals->m_colours.m_colLine2 = 0x00FF00; // green
    pTotals->SetColorMode(1);
    pTotals->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    const CTotalsRowLayout::SPlan plan = pTotals->RowPlan(1);
    // The label of the unselected row 2 gets its own text colour by rule, while the selected row 1
    // drops such rules for the highlight's text colour.
    EXPECT_EQ(pTotals->RowPlan(2).labelText.rule, pTotals->m_colours.m_colTextD);
    EXPECT_EQ(plan.labelText.kind, CTotalsRowLayout::EInk::HighlightText) << "the rules give way to the selection";

    const std::string highlight = Hex(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
    const std::string window = Hex(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    const std::string red = Hex(*wxRED), green = Hex(*wxGREEN);
    const int yRow = (plan.cells[0].top + plan.cells[0].bottom) / 2;
    // Left of the label's text, in the empty column 3, and beyond the last column.
    const int xs[] = {1, 3 * 40 + 20, 7 * 40 + 60};
    // One line for each mode, one entry for each x above: mode 0 lights the first column but not
    // column 3, mode 1 reaches column 3 but not past the last column, and mode 2 goes on beyond
    // it.
    const bool lit[3][3] = {{true, false, false}, {true, true, false}, {true, true, true}};
    for (int nMode = 0; nMode < 3; ++nMode) {
        pTotals->m_nHighlightMode = nMode;
        pTotals->Refresh();
        const auto highlightShows = [&](const wxImage& img) {
            for (int i = 0; i < 3; ++i)
                if (Pixel(img, xs[i], yRow) != (lit[nMode][i] ? highlight : window))
                    return false;
            // The bottom pixel of the row is awaited too, so a picture taken before the highlight
            // covers the row line does not count.
            return Pixel(img, 1, plan.cells[0].bottom - 1) == highlight;
        };
        const wxImage img = RowsOnScreen(pTotals, highlightShows);
        // Checked again with EXPECT, because the wait also ends when its time runs out; the
        // message then names the mode and the position.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Pixel(img, xs[i], yRow), lit[nMode][i] ? highlight : window) << "mode " << nMode << " x " << xs[i];
        // The total row: a red line to the right edge; the plain row a green one; green
        // column lines one pixel left of each further column.
        const CTotalsRowLayout::SPlan total = pTotals->RowPlan(0), plain = pTotals->RowPlan(2);
        EXPECT_EQ(Pixel(img, xs[2], total.cells[0].bottom - 1), red) << nMode;
        EXPECT_EQ(Pixel(img, 1, plain.cells[0].bottom - 1), green) << nMode;
        // Column 0 covers x = 0 to 39, so its line stands at 39; halfway down the row it cannot be
        // mistaken for the row line.
        EXPECT_EQ(Pixel(img, 40 - 1, (plain.cells[0].top + plain.cells[0].bottom) / 2), green) << nMode;
        EXPECT_EQ(Pixel(img, 1, plan.cells[0].bottom - 1), highlight) << "no line under the highlighted row";
    }
    // The list repaints a newly selected row only as wide as its columns: the rest follows.
    pTotals->SetItemState(1, 0, wxLIST_STATE_SELECTED);
    pTotals->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // One row height further down, which is the middle of row 2.
    const int yNext = yRow + plan.cells[0].bottom - plan.cells[0].top;
    const wxImage img = RowsOnScreen(pTotals, [&](const wxImage& img) {
        return Pixel(img, xs[2], yRow) == window && Pixel(img, xs[2], yNext) == highlight;
    });
    EXPECT_EQ(Pixel(img, xs[2], yRow), window);
    EXPECT_EQ(Pixel(img, xs[2], yNext), highlight);
}

TEST_F(ListCtrlsTest, TotalsListHighlightFollowsTheFocus)
{
    // Without bShowSelAlways the highlight depends on the focus, which the button can take away
    // from the list.
    auto* pTotals = new CMyListCtrl(m_pFrame, wxID_ANY);
    auto* pOther = new wxButton(m_pFrame, wxID_ANY, "other");
    m_pList->Hide();
    m_pFrame->GetSizer()->Add(pTotals, 1, wxEXPAND);
    m_pFrame->GetSizer()->Add(pOther);
    m_pFrame->Layout();
    pTotals->InsertColumn(0, "0", wxLIST_FORMAT_LEFT, 60);
    pTotals->InsertItem(0, "7203");
    pTotals->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // SetFocus moves the keyboard focus only within the active window, so the frame must hold the
    // X focus first.
    GiveXFocus(m_pFrame);
    const CTotalsRowLayout::SPlan plan = pTotals->RowPlan(0);
    const int y = (plan.cells[0].top + plan.cells[0].bottom) / 2;
    // The last step returns to the list, to show that the highlight comes back as well as goes.
    const struct {
        wxWindow* pFocus;
        wxSystemColour colour;
    } steps[] = {{pTotals, wxSYS_COLOUR_HIGHLIGHT}, {pOther, wxSYS_COLOUR_WINDOW}, {pTotals, wxSYS_COLOUR_HIGHLIGHT}};
    for (const auto& step : steps) {
        step.pFocus->SetFocus();
        const std::string expected = Hex(wxSystemSettings::GetColour(step.colour));
        // The only column ends at x = 60, so 200 is empty space where just the row's background
        // shows.
        const wxImage img = RowsOnScreen(pTotals, [&](const wxImage& img) { return Pixel(img, 200, y) == expected; });
        // A failure prints 1 when the button had the focus and 0 when the list had it.
        EXPECT_EQ(Pixel(img, 200, y), expected) << (step.pFocus == pOther);
    }
}

TEST_F(ListCtrlsTest, DraggingARowShowsItsImageAndTheDropReorders)
{
    InitScreening(3);
    // All of this runs inside the column order dialog, which the call to OnArrayhead at the end
    // opens.
    InModal<wxDialog>([](wxDialog& dlg) {
        CYListCtrl* pRows = dynamic_cast<CDlgArrayHeadBase&>(dlg).GetList();
        wxWindow* pMain = pRows->GetTargetWindow();
        wxRect first, last;
        pRows->GetItemRect(0, first);
        pRows->GetItemRect(2, last);
        // Item rectangles are relative to the list with its headings, but the mouse events go to
        // the inner window, so that window's position is subtracted. Both points are 4 pixels in
        // and at mid-height of their row.
        const wxPoint from = first.GetPosition() - pMain->GetPosition() + wxPoint(4, first.height / 2);
        const wxPoint to = last.GetPosition() - pMain->GetPosition() + wxPoint(4, last.height / 2);
        // The rows before the drag, once the first one's text is drawn.
        const std::string window = Hex(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
        // Any pixel in the strip that differs from the window colour means the text has been
        // painted. A picture taken earlier would make the text itself look like a change caused by
        // the drag.
        const wxImage before = RowsOnScreen(pRows, [&](const wxImage& img) {
            for (int x = from.x; x < from.x + 30; ++x)
                if (Pixel(img, x, from.y) != window)
                    return true;
            return false;
        });

        // Starts the drag of row 0 through the list's own handler, without depending on how far a
        // real pointer must move first.
        wxListEvent begin(wxEVT_LIST_BEGIN_DRAG, pRows->GetId());
        begin.SetEventObject(pRows);
        begin.m_itemIndex = 0;
        begin.m_pointDrag = from;
        pRows->GetEventHandler()->ProcessEvent(begin);
        ASSERT_TRUE(pRows->m_pDragImage);
        auto mouse = [&](wxEventType type, const wxPoint& pt) {
            wxMouseEvent move(type);
            move.SetPosition(pt);
            move.SetEventObject(pMain);
            // The button counts as held in each event but the release, as it would in a real drag.
            move.m_leftDown = type != wxEVT_LEFT_UP;
            pMain->GetEventHandler()->ProcessEvent(move);
        };
        mouse(wxEVT_MOTION, to);
        // Row 2 is under the pointer and is therefore the row to drop above.
        EXPECT_EQ(pRows->m_nDropTarget, 2);
        // The row's picture now hangs at the pointer, over the last row, and the target row is
        // marked in the highlight colour, clear of the picture at its top: both once they have
        // reached the screen.
        const auto changedAtTarget = [&](const wxImage& during) {
            // Counts the pixels that differ from the picture before the drag, in a strip 30 wide
            // and about one row high round the pointer; the count is 0 while nothing has been
            // drawn there.
            int nChanged = 0;
            for (int y = to.y - first.height / 2; y < to.y + first.height / 2; ++y)
                for (int x = to.x; x < to.x + 30; ++x)
                    nChanged += Pixel(before, x, y) != Pixel(during, x, y);
            return nChanged;
        };
        const wxPoint mark = last.GetPosition() - pMain->GetPosition() + wxPoint(1, 1);
        const std::string highlight = Hex(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
        const wxImage during = RowsOnScreen(pRows, [&](const wxImage& img) {
            return changedAtTarget(img) > 0 && Pixel(img, mark.x, mark.y) == highlight;
        });
        // The wait may have ended by time, so both conditions are tested once more on the last
        // picture.
        EXPECT_GT(changedAtTarget(during), 0) << "the drag image shows";
        EXPECT_EQ(Pixel(during, mark.x, mark.y), highlight);

        mouse(wxEVT_LEFT_UP, to);
        EXPECT_FALSE(pRows->m_pDragImage);
        // The capture must be given back on release, or the inner window would go on receiving all
        // mouse input.
        EXPECT_FALSE(pMain->HasCapture());
        // Row 0 dropped on row 2 lands above it, at index 1, because the row between them moves
        // up.
        EXPECT_EQ(pRows->GetItemText(1).utf8_string(), "ｺｰﾄﾞ") << "dropped above the last row";
        for (long r = 0; r < 3; ++r)
            EXPECT_NE(pRows->GetItemBackgroundColour(r), wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT))
                << "no drop mark left on row " << r;
        // Cancels, so the new order is not stored.
        dlg.EndModal(wxID_CANCEL);
    });
    m_pList->OnArrayhead();
}
