/*
 * Runs a modal window that lists the trades of one portfolio table and lets the user add, edit,
 * delete, copy, move, chart and export them. Control changes pass through ReadControls into
 * m_options and the period members; MakeQuery then rebuilds the database views, and MakeList turns
 * their rows into m_rows and fills the list from it. List row r shows m_rows[r], and the selection
 * handlers rely on that to get from a selected row to its trade. ShowModal must open m_db before
 * the list is filled, and closes it again after the window ends.
 */
#include "trade/DlgHistory.h"

#include "app/WindowPlacer.h"
#include "app/model/DecimalText.h"
#include "app/model/ZembraxAppCore.h"
#include "board/lists/MyListCtrl.h"
#include "board/model/ZembraxDocData.h"
#include "board/ReturnToTab.h"
#include "platform/DbException.h"
#include "platform/Text.h"
#include "platform/UserServices.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/DialogFit.h"
#include "platform/ui/IconArt.h"
#include "trade/DlgHistoryEdit.h"
#include "trade/model/PortfolioQuery.h"
#include "trade/model/TradeChartList.h"
#include "trade/model/TradeListText.h"
#include "trade/model/TradeStore.h"
#include "platform/ui/FileChooser.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dateevt.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
#include <filesystem>

namespace {

// Strings in this program are UTF-8, the Japanese literals included, so text bound for a control
// goes through this conversion.
wxString U(const std::string& s) { return wxString::FromUTF8(s); }

// Bit of the window-position option word that lets the dialog keep its place.
constexpr unsigned kWPosBit = 0x100;
// MakeList gives the columns from this index on a width of 0, so they hold their text without
// showing it.
constexpr int kWrittenColumns = 12; // columns 12 to 14 carry values for editing, not for reading

// Alignment by column index, in the same order as CTradeListModel::Headers(); a column added to
// the model needs an entry here too.
const int kAlign[STradeListRow::kColumns] = {
    wxLIST_FORMAT_CENTRE, wxLIST_FORMAT_LEFT,  wxLIST_FORMAT_RIGHT, wxLIST_FORMAT_RIGHT, wxLIST_FORMAT_RIGHT,
    wxLIST_FORMAT_CENTRE, wxLIST_FORMAT_RIGHT, wxLIST_FORMAT_RIGHT, wxLIST_FORMAT_RIGHT, wxLIST_FORMAT_RIGHT,
    wxLIST_FORMAT_RIGHT,  wxLIST_FORMAT_CENTRE, wxLIST_FORMAT_RIGHT, wxLIST_FORMAT_LEFT,  wxLIST_FORMAT_LEFT};

// Returns null when there is no application core, so callers must test the result.
CErrorReporter* Reporter()
{
    // The reporter is a member of the core, so the pointer is good for as long as the core lives.
    CZembraxAppCore* pCore = GetAppCore();
    return pCore ? &pCore->m_errReporter : nullptr;
}

} // namespace

// Builds the controls but touches no database; that waits for ShowModal. BindEvents must follow
// CreateControls because it binds to m_pList directly.
CDlgHistory::CDlgHistory(wxWindow* pParent)
    : wxDialog(pParent, IDD, U("売買履歴"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMINIMIZE_BOX | wxMAXIMIZE_BOX)
{
    CIconArt::SetSmallIcon(*this, CIconArt::ICON_TRADE_HISTORY);
    CreateControls();
    BindEvents();
    CReturnToTab::Install(this);
}

// Defined here rather than in the header because destroying m_pEntry needs the full
// CDlgHistoryEdit type, which the header only declares.
CDlgHistory::~CDlgHistory() = default;

// Lays out a button and option bar, a status line and the list, from top to bottom. The window
// owns the controls created here, so the member pointers are never deleted by hand.
void CDlgHistory::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* bar = new wxBoxSizer(wxHORIZONTAL);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    auto* row1 = new wxBoxSizer(wxHORIZONTAL);
    auto* row2 = new wxBoxSizer(wxHORIZONTAL);
    row1->Add(new wxButton(this, wxID_OK, U("戻る")), 0, wxRIGHT, 4);
    row1->Add(new wxButton(this, IDC_FILE_OUT, U("ﾌｧｲﾙ出力")), 0, wxRIGHT, 4);
    row2->Add(new wxButton(this, ID_ADD, U("追加")), 0, wxRIGHT, 4);
    row2->Add(new wxButton(this, ID_EDIT, U("修正")), 0, wxRIGHT, 4);
    row2->Add(new wxButton(this, ID_DELETE, U("削除")), 0, wxRIGHT, 4);
    buttons->Add(row1, 0, wxBOTTOM, 4);
    buttons->Add(row2);
    bar->Add(buttons, 0, wxRIGHT, 8);

    auto* view = new wxStaticBoxSizer(wxHORIZONTAL, this, U("表示方法"));
    const int viewIds[3] = {IDC_VIEW_STOCK, IDC_VIEW_MONTH, IDC_VIEW_DAY};
    const char* viewTexts[3] = {"銘柄別", "月別", "日別"};
    for (int v = 0; v < 3; ++v) {
        // The first button carries wxRB_GROUP, which starts a new radio group; the other two join
        // it, so choosing one view clears the others. Index v is also the value ReadControls
        // stores in m_options.nView.
        m_pView[v] = new wxRadioButton(view->GetStaticBox(), viewIds[v], U(viewTexts[v]), wxDefaultPosition,
                                       wxDefaultSize, v == 0 ? wxRB_GROUP : 0);
        view->Add(m_pView[v], 0, wxALL, 2);
    }
    bar->Add(view, 0, wxRIGHT, 8);

    auto* period = new wxStaticBoxSizer(wxHORIZONTAL, this, U("表示期間"));
    // A second wxRB_GROUP keeps the period choice independent of the view choice.
    m_pPeriodAll = new wxRadioButton(period->GetStaticBox(), IDC_PERIOD_ALL, U("全期間"), wxDefaultPosition,
                                     wxDefaultSize, wxRB_GROUP);
    m_pPeriodGiven = new wxRadioButton(period->GetStaticBox(), IDC_PERIOD_GIVEN, U("指定期間"));
    m_pStart = new CDatePicker(period->GetStaticBox(), IDC_PERIOD_START);
    period->Add(m_pPeriodAll, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    period->Add(m_pPeriodGiven, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    period->Add(m_pStart, 0, wxALL, 2);
    bar->Add(period, 0, wxRIGHT, 8);

    auto* right = new wxBoxSizer(wxVERTICAL);
    m_pBulk = new wxCheckBox(this, IDC_BULK, U("一括編集モード"));
    m_pOldFormat = new wxCheckBox(this, IDC_OLD_FORMAT, U("旧表示形式"));
    // Starts hidden; ShowModal reveals it when the old format is not already in force.
    m_pOldFormat->Hide();
    auto* table = new wxBoxSizer(wxHORIZONTAL);
    table->Add(new wxStaticText(this, wxID_ANY, U("ﾃｰﾌﾞﾙ選択：")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    m_pTable = new wxChoice(this, IDC_TABLE);
    table->Add(m_pTable, 1);
    right->Add(m_pBulk, 0, wxBOTTOM, 2);
    right->Add(m_pOldFormat, 0, wxBOTTOM, 2);
    right->Add(table, 0, wxEXPAND);
    bar->Add(right, 1);
    top->Add(bar, 0, wxALL | wxEXPAND, 6);

    m_pStatus = new wxStaticText(this, IDC_STATUS, wxEmptyString);
    top->Add(m_pStatus, 0, wxLEFT | wxRIGHT | wxEXPAND, 6);
    m_pList = new CMyListCtrl(this, IDC_LIST, /*bShowSelAlways=*/true);
    // One row at a time is the normal mode; OnBulkToggle lifts this limit.
    m_pList->SetSingleStyle(wxLC_SINGLE_SEL, true);
    const auto& headers = CTradeListModel::Headers();
    for (int c = 0; c < STradeListRow::kColumns; ++c)
        m_pList->InsertColumn(c, U(headers[static_cast<size_t>(c)]), kAlign[c]);
    top->Add(m_pList, 1, wxALL | wxEXPAND, 6);
    // Runs after the last control exists and before the sizer measures the window, so the sizes
    // below already allow for the texts.
    zbui::FitControlsToTexts(this);
    SetSizer(top);
    wxSize size = FromDIP(wxSize(720, 520));
    // 720 by 520 device-independent pixels is a minimum: if the sizer needs more in either
    // direction, that side grows.
    size.IncTo(top->ComputeFittingWindowSize(this));
    SetSize(size);
}

// Routes control and menu events to the handlers. The three edit buttons have two meanings, chosen
// at the moment of the click from m_options.bBulk, which OnBulkToggle keeps in step with their
// labels.
void CDlgHistory::BindEvents()
{
    // Wraps a handler without arguments as a command event handler for one id. The handler is
    // copied into the binding, so it outlives this method.
    const auto on = [this](const wxEventTypeTag<wxCommandEvent>& type, int id, auto handler) {
        Bind(type, [handler](wxCommandEvent&) { handler(); }, id);
    };
    on(wxEVT_BUTTON, ID_ADD, [this] { m_options.bBulk ? SelectAll() : OnAdd(); });
    on(wxEVT_BUTTON, ID_EDIT, [this] { m_options.bBulk ? SelectNone() : OnEdit(); });
    on(wxEVT_BUTTON, ID_DELETE, [this] { m_options.bBulk ? InvertSelection() : OnDelete(); });
    on(wxEVT_BUTTON, IDC_FILE_OUT, [this] { OnFileOutput(); });
    on(wxEVT_RADIOBUTTON, IDC_VIEW_STOCK, [this] { OnView(STradeListOptions::VIEW_STOCK); });
    on(wxEVT_RADIOBUTTON, IDC_VIEW_MONTH, [this] { OnView(STradeListOptions::VIEW_MONTH); });
    on(wxEVT_RADIOBUTTON, IDC_VIEW_DAY, [this] { OnView(STradeListOptions::VIEW_DAY); });
    on(wxEVT_RADIOBUTTON, IDC_PERIOD_ALL, [this] { OnPeriod(0); });
    on(wxEVT_RADIOBUTTON, IDC_PERIOD_GIVEN, [this] { OnPeriod(1); });
    on(wxEVT_CHECKBOX, IDC_BULK, [this] { OnBulkToggle(); });
    on(wxEVT_CHECKBOX, IDC_OLD_FORMAT, [this] { RebuildAndRefill(); });
    on(wxEVT_CHOICE, IDC_TABLE, [this] { OnTableChanged(); });
    on(wxEVT_MENU, cmd::ID_DAILY_CHART, [this] { ShowChart(0); });
    on(wxEVT_MENU, cmd::ID_WEEKLY_CHART, [this] { ShowChart(1); });
    on(wxEVT_MENU, cmd::ID_MONTHLY_CHART, [this] { ShowChart(2); });
    on(wxEVT_MENU, ID_DELETE_SELECTION, [this] { DeleteSelection(); });
    // Each table has its own menu id, the first id plus the table number: 2202 + 3 = 2205 copies
    // to table 3, and 2213 + 3 = 2216 moves there. Ten ids from 2202 end at 2211, just below
    // ID_DELETE_SELECTION at 2212, so the ranges must not grow.
    for (int n = 0; n < 10; ++n) {
        on(wxEVT_MENU, ID_COPY_TO_FIRST + n, [this, n] { CopyToTable(n); });
        on(wxEVT_MENU, ID_MOVE_TO_FIRST + n, [this, n] { MoveToTable(n); });
    }
    // A new start date matters only while the given period is in use. Otherwise it stays in the
    // picker, and ReadControls picks it up at the next refill.
    Bind(wxEVT_DATE_CHANGED, [this](wxDateEvent&) {
        if (m_nPeriodMode == 1)
            OnPeriod(1);
    }, IDC_PERIOD_START);
    m_pList->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, [this](wxListEvent& e) { OnContextMenu(e.GetIndex()); });
}

// Creates the edit dialog on first use and then reuses it until ShowModal resets it. It keeps a
// reference to m_db and so shares this window's connection.
CDlgHistoryEdit& CDlgHistory::Entry()
{
    if (!m_pEntry)
        m_pEntry = std::make_unique<CDlgHistoryEdit>(this, m_db);
    return *m_pEntry;
}

// Wraps the modal loop with the opening and closing of the database. If the open fails, the error
// is reported and the caller gets wxID_CANCEL without the window appearing.
int CDlgHistory::ShowModal()
{
    try {
        if (!m_db.IsOpen())
            m_db.Open(GetAppCore()->m_strMdbPath);
    } catch (const CDaoException& e) {
        ReportDb(e, "CDlgHistory::OnInitDialog");
        return wxID_CANCEL;
    }
    // The table choice comes first, then the period controls, because RebuildAndRefill reads its
    // settings back from the controls.
    FillTableChoice();
    m_pPeriodAll->SetValue(true);
    m_nPeriodMode = 0;
    // wxDateTime counts months from 0 and CDateTime from 1, so March goes in as 3 - 1 = 2.
    // ReadControls adds the 1 back.
    m_pStart->SetValue(wxDateTime(static_cast<wxDateTime::wxDateTime_t>(m_periodStart.GetDay()),
                                  static_cast<wxDateTime::Month>(m_periodStart.GetMonth() - 1), m_periodStart.GetYear()));
    if (!m_options.bOldFormat)
        m_pOldFormat->Show();
    Layout();
    RebuildAndRefill();
    CWindowPlacer::Attach(this, "Hist", kWPosBit);
    const int result = wxDialog::ShowModal();
    // The views are dropped while the connection is still open. A failure here is reported but
    // does not stop the close or change the result.
    try {
        CPortfolioQuery::DropAll(m_db);
    } catch (const CDaoException& e) {
        ReportDb(e, "CDlgHistory::OnDestroy");
    }
    // The edit dialog refers to m_db, so it goes before the connection closes; the next Entry call
    // creates a new one.
    m_pEntry.reset();
    m_db.Close();
    return result;
}

// Fills the table choice so that an entry's position is its table number. MakeContextMenu also
// indexes m_tableNames from 0 to 9 and therefore needs ten names.
void CDlgHistory::FillTableChoice()
{
    try {
        m_tableNames = CTradeStore(m_db).TableNames();
    } catch (const CDaoException& e) {
        ReportDb(e, "CDlgHistory::OnInitDialog");
        // If the names cannot be read, ten numbered placeholders stand in, so the tables can still
        // be chosen.
        m_tableNames.assign(10, std::string());
        for (int n = 0; n < 10; ++n)
            m_tableNames[static_cast<size_t>(n)] = zb::Sprintf("%d:(名称未定義)", n);
    }
    m_pTable->Clear();
    for (const std::string& name : m_tableNames)
        m_pTable->Append(U(name));
    m_pTable->SetSelection(TableNumber());
}

// Turns m_strTable into a number from 0 to 9. Anything outside that range falls back to table 0:
// "7" gives 7, "12" gives 0.
int CDlgHistory::TableNumber() const
{
    const int n = zb::AtoiClassic(m_strTable);
    return n >= 0 && n <= 9 ? n : 0;
}

// Copies the state of the controls into m_options, m_nPeriodMode and m_periodStart. MakeQuery and
// Refill call it first, so handlers need not pass their new setting on.
void CDlgHistory::ReadControls()
{
    for (int v = 0; v < 3; ++v)
        if (m_pView[v]->GetValue())
            m_options.nView = v;
    m_nPeriodMode = m_pPeriodGiven->GetValue() ? 1 : 0;
    const wxDateTime day = m_pStart->GetValue();
    // An invalid date leaves the previous start in place. The month is shifted by one, since
    // wxDateTime's January is 0.
    if (day.IsValid())
        m_periodStart = CDateTime(day.GetYear(), day.GetMonth() + 1, day.GetDay());
    m_options.bGivenPeriod = m_nPeriodMode == 1;
    m_options.start = m_periodStart;
    m_options.bBulk = m_pBulk->GetValue();
    m_options.bOldFormat = m_pOldFormat->GetValue();
}

// Points the database views at the current table and period. Returns false when the query could
// not be made; a database error has then already been reported.
bool CDlgHistory::MakeQuery()
{
    ReadControls();
    try {
        return CPortfolioQuery::MakeQuery(m_db, TableNumber(), m_nPeriodMode == 1, m_periodStart);
    } catch (const CDaoException& e) {
        ReportDb(e, "CDlgHistory::AppendQuery");
        return false;
    }
}

// Needed whenever the table or period changes, since both are built into the views. If the views
// cannot be made, the old list stays on screen.
void CDlgHistory::RebuildAndRefill()
{
    if (MakeQuery())
        MakeList();
}

// Reads the existing views again, which is enough when trades changed but the table and period did
// not.
void CDlgHistory::Refill()
{
    ReadControls();
    MakeList();
}

// Builds m_rows from the portfolio query and the options, then writes them to the list in the same
// order. It also clears the status line, so a handler that reports a result must set its text
// after this call.
void CDlgHistory::MakeList()
{
    std::string strWarning;
    try {
        m_rows = CTradeListModel::Build(CPortfolioQuery::ReadPortfolio(m_db), m_options, &strWarning);
    } catch (const CDaoException& e) {
        ReportDb(e, "CDlgHistory::MakeList");
        // With no rows after an error, the list ends up empty instead of showing trades that
        // m_rows no longer backs.
        m_rows.clear();
    }
    const auto& headers = CTradeListModel::Headers();
    // Widths start at the header texts and grow to the widest cell. With a header of 40 pixels,
    // cells of 62 and 55 and a margin of 14, the column becomes 62 + 14 = 76.
    std::vector<int> widths(STradeListRow::kColumns);
    for (int c = 0; c < STradeListRow::kColumns; ++c)
        widths[static_cast<size_t>(c)] = m_pList->GetTextExtent(U(headers[static_cast<size_t>(c)])).GetWidth();
    // Hidden while it fills, so it is not repainted row by row.
    m_pList->Freeze();
    m_pList->DeleteAllItems();
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const auto& cells = m_rows[r].cells;
        const long item = m_pList->InsertItem(static_cast<long>(r), U(cells[0]));
        for (int c = 0; c < STradeListRow::kColumns; ++c) {
            const wxString text = U(cells[static_cast<size_t>(c)]);
            // InsertItem has already set column 0; the others need SetItem.
            if (c > 0)
                m_pList->SetItem(item, c, text);
            if (c < kWrittenColumns && !text.empty())
                widths[static_cast<size_t>(c)] =
                    std::max(widths[static_cast<size_t>(c)], m_pList->GetTextExtent(text).GetWidth());
        }
    }
    // The width of two digits serves as padding, so it scales with the list's font.
    const int margin = m_pList->GetTextExtent("00").GetWidth();
    for (int c = 0; c < STradeListRow::kColumns; ++c)
        m_pList->SetColumnWidth(c, c < kWrittenColumns ? widths[static_cast<size_t>(c)] + margin : 0);
    m_pList->SetColorMode(1);
    m_pList->Thaw();
    SetStatus("");
    // Shown after Thaw, so the finished list is visible behind the message.
    if (!strWarning.empty())
        UserServices().MessageBox(strWarning, "", MB_OK | MB_ICONWARNING);
}

// m_options.nView still holds the view of the last refill here, so choosing the same view again
// costs nothing. The new value is stored by ReadControls during the rebuild.
void CDlgHistory::OnView(int nView)
{
    if (m_options.nView == nView)
        return;
    RebuildAndRefill();
}

void CDlgHistory::OnPeriod(int nMode)
{
    m_nPeriodMode = nMode;
    RebuildAndRefill();
}

// m_strTable must be set before the rebuild, because MakeQuery takes the table number from it.
// With no selection the choice returns -1, which max turns into table 0.
void CDlgHistory::OnTableChanged()
{
    m_strTable = zb::Sprintf("%d", std::max(0, m_pTable->GetSelection()));
    RebuildAndRefill();
    SetFocus();
}

// Starting from -1 makes the search begin at the top, so with several rows selected this is the
// uppermost one.
long CDlgHistory::SelectedRow() const
{
    return m_pList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

// Each search starts after the row found last, so the result is in ascending order, and empty when
// nothing is selected.
std::vector<long> CDlgHistory::SelectedRows() const
{
    std::vector<long> rows;
    for (long r = -1; (r = m_pList->GetNextItem(r, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) != -1;)
        rows.push_back(r);
    return rows;
}

void CDlgHistory::SetStatus(const std::string& text) { m_pStatus->SetLabel(U(text)); }

// Database exceptions go to their own report call, which takes the whole exception; others are
// reported by their message. Without an application core nothing is reported.
void CDlgHistory::ReportDb(const std::exception& e, const char* pszFunction)
{
    CErrorReporter* pReporter = Reporter();
    if (!pReporter)
        return;
    if (const auto* pDao = dynamic_cast<const CDaoException*>(&e))
        pReporter->ReportDaoException(pDao, ZB_HERE, pszFunction, "");
    else
        pReporter->Report(ZB_HERE, pszFunction, e.what(), true);
}

// Opens the edit dialog for a new trade in the current table, dated today. The selected trade's
// stock is offered as the default; without one, the code is 1301 and the name is empty.
void CDlgHistory::OnAdd()
{
    std::string code = "1301", name;
    const long sel = SelectedRow();
    // Subtotal and total rows can be selected too; TradeIndex() is above 0 only for rows usable as
    // a stored trade.
    if (sel >= 0 && static_cast<size_t>(sel) < m_rows.size() && m_rows[static_cast<size_t>(sel)].TradeIndex() > 0) {
        code = m_rows[static_cast<size_t>(sel)].record.code;
        name = m_rows[static_cast<size_t>(sel)].record.name;
    }
    CDlgHistoryEdit& dlg = Entry();
    dlg.m_entry.SetNewTrade(TableNumber(), m_fnToday(), code, name);
    dlg.ShowModal();
    // m_bChanged tells whether anything was added, whichever way the dialog was closed.
    if (!dlg.m_bChanged)
        return;
    // The first trade of an empty table shows too: the views are rebuilt, the list refilled.
    MakeQuery();
    MakeList();
}

// Edits the selected trade. The record is loaded again from the database rather than taken from
// m_rows, and if it has gone meanwhile, the list is refilled to match.
void CDlgHistory::OnEdit()
{
    const long sel = SelectedRow();
    if (sel < 0) {
        UserServices().MessageBox("選択されていません");
        return;
    }
    const int32_t index = static_cast<size_t>(sel) < m_rows.size() ? m_rows[static_cast<size_t>(sel)].TradeIndex() : 0;
    if (index <= 0) {
        UserServices().MessageBox("このアイテムは編集できません");
        return;
    }
    try {
        const std::optional<STradeRecord> r = CTradeStore(m_db).Load(index);
        if (!r) {
            UserServices().MessageBox("この売買履歴は削除されています。");
            Refill();
            return;
        }
        CDlgHistoryEdit& dlg = Entry();
        dlg.m_entry.SetTrade(*r);
        dlg.ShowModal();
        if (dlg.m_bChanged)
            Refill();
    } catch (const CDaoException& e) {
        ReportDb(e, "CDlgHistory::OnEdit");
    }
}

// Deletes the selected trade after a question that shows the row's first two cells.
void CDlgHistory::OnDelete()
{
    const long sel = SelectedRow();
    if (sel < 0) {
        UserServices().MessageBox("選択されていません");
        return;
    }
    const STradeListRow* pRow = static_cast<size_t>(sel) < m_rows.size() ? &m_rows[static_cast<size_t>(sel)] : nullptr;
    if (!pRow || pRow->TradeIndex() <= 0) {
        UserServices().MessageBox("このアイテムは削除できません");
        return;
    }
    // The index is taken before the refill at the end, which replaces m_rows and leaves pRow
    // dangling.
    const int32_t index = pRow->TradeIndex();
    if (UserServices().MessageBox(pRow->cells[0] + " : " + pRow->cells[1] + "\n      を削除します。", "",
                                  MB_YESNO | MB_ICONQUESTION) == IDNO)
        return;
    try {
        UserServices().MessageBox(CTradeStore(m_db).Delete(index) ? "削除しました。" : "この売買履歴は削除されています。");
    } catch (const CDaoException& e) {
        ReportDb(e, "CDlgHistory::OnDelete");
    }
    // Refills after a failure or a missing trade as well, so the list shows what the database
    // holds.
    Refill();
}

// Asks for a file name and leaves the writing to ExportTo. The chooser starts in the folder of the
// last export.
void CDlgHistory::OnFileOutput()
{
    if (m_rows.empty()) {
        UserServices().MessageBox("出力するリストがありません。");
        return;
    }
    CZembraxAppCore* pCore = GetAppCore();
    wxFileDialog dlg(this, zbui::FileChooserTitle(true), U(pCore ? pCore->m_strExportDir : ""), U("売買履歴"),
                     U("エクセルやﾒﾓ帳等のﾃｷｽﾄｴﾃﾞｨﾀ用 csv files (*.csv)|*.csv| IE等のブラウザ用 html files "
                       "(*.html;*.htm)|*.html;*.htm"),
                     wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dlg.ShowModal() != wxID_OK)
        return;
    std::filesystem::path path(dlg.GetPath().utf8_string());
    // A name typed without an extension gets one from the chosen filter: index 1 is HTML,
    // otherwise CSV, so "trades" becomes "trades.csv" under the first filter.
    if (!path.has_extension())
        path += dlg.GetFilterIndex() == 1 ? ".html" : ".csv";
    ExportTo(path.string());
}

bool CDlgHistory::ExportTo(const std::string& strPath)
{
    const std::filesystem::path path(strPath);
    const std::string strFolder = path.parent_path().string();
    CZembraxAppCore* pCore = GetAppCore();
    // The folder is remembered before writing, so it is offered next time even if this write
    // fails.
    if (pCore)
        pCore->m_strExportDir = strFolder;
    try {
        wxBusyCursor busy;
        // Writes the rows as MakeList built them, with the list's colours; progress texts go to
        // the status line. The busy cursor ends with this block, before the closing message.
        CTradeListText(m_rows, m_pList->m_colours)
            .Write(strPath, [this](const std::string& text) { SetStatus(text); }, pCore ? pCore->m_strVersion : "");
    } catch (const std::exception& e) {
        ReportDb(e, "CDlgHistory::OnFileOutput");
        return false;
    }
    UserServices().MessageBox("保存しました。\n\nファイル名: " + path.filename().string() + "\n場所: " + strFolder + "\n");
    return true;
}

// Builds the menu and, as a side effect, remembers the row's code for ShowChart. A null result
// leaves the earlier code unchanged.
std::unique_ptr<wxMenu> CDlgHistory::MakeContextMenu(long nRow)
{
    // Total rows have no stock; the open-position summary's blank date does not make it one.
    if (nRow < 0 || static_cast<size_t>(nRow) >= m_rows.size())
        return nullptr;
    const STradeListRow& row = m_rows[static_cast<size_t>(nRow)];
    if (row.cells[0].empty() || (row.kind != STradeListRow::TRADE && row.kind != STradeListRow::OPEN))
        return nullptr;
    m_strChartCode = m_rows[static_cast<size_t>(nRow)].cells[2];
    auto menu = std::make_unique<wxMenu>();
    if (!m_options.bBulk) {
        menu->Append(cmd::ID_DAILY_CHART, U("日足チャート"))->Enable(bool(m_fnOpenChart));
        menu->Append(cmd::ID_WEEKLY_CHART, U("週足チャート"))->Enable(bool(m_fnOpenChart));
        menu->Append(cmd::ID_MONTHLY_CHART, U("月足チャート"))->Enable(bool(m_fnOpenChart));
        return menu;
    }
    // These two are plain pointers until AppendSubMenu hands them to the parent menu, which then
    // deletes them.
    auto* copy = new wxMenu;
    auto* move = new wxMenu;
    for (int n = 0; n < 10; ++n) {
        // A stored name's "&" is text, not an access key.
        const wxString text = wxControl::EscapeMnemonics(U(m_tableNames[static_cast<size_t>(n)]));
        copy->Append(ID_COPY_TO_FIRST + n, text)->Enable(n != TableNumber());
        move->Append(ID_MOVE_TO_FIRST + n, text)->Enable(n != TableNumber());
    }
    menu->AppendSubMenu(copy, U("他のﾃｰﾌﾞﾙへコピー"));
    menu->AppendSubMenu(move, U("他のﾃｰﾌﾞﾙへ移動"));
    menu->Append(ID_DELETE_SELECTION, U("削除"));
    return menu;
}

// The unique_ptr keeps the menu alive while PopupMenu runs and frees it afterwards.
void CDlgHistory::OnContextMenu(long nRow)
{
    if (std::unique_ptr<wxMenu> menu = MakeContextMenu(nRow))
        PopupMenu(menu.get());
}

// Publishes the listed stocks, table number and title to the document before calling the opener,
// which can then rely on them. Does nothing without a document or before a context menu has set a
// code.
void CDlgHistory::ShowChart(int nMode)
{
    if (!m_pDoc || m_strChartCode.empty())
        return;
    try {
        m_pDoc->m_nListCount = CTradeChartList::Fill(m_db, m_rows, m_pDoc->m_ListData);
    } catch (const CDaoException& e) {
        ReportDb(e, "CDlgHistory::ShowChart");
        return;
    }
    m_pDoc->m_nTradeTable = TableNumber();
    m_pDoc->m_strListTitle = zb::Sprintf("売買管理:%d", m_pDoc->m_nTradeTable);
    if (m_fnOpenChart)
        m_fnOpenChart(nMode, m_strChartCode);
}

void CDlgHistory::OnBulkToggle()
{
    ReadControls();
    const bool bBulk = m_options.bBulk;
    m_pList->SetSingleStyle(wxLC_SINGLE_SEL, !bBulk);
    FindWindow(ID_ADD)->SetLabel(U(bBulk ? "全選択" : "追加"));
    FindWindow(ID_EDIT)->SetLabel(U(bBulk ? "全選択解除" : "編集"));
    FindWindow(ID_DELETE)->SetLabel(U(bBulk ? "選択反転" : "削除"));
    MakeList();
}

// The mask names the state bits to change and the second argument their new values, so other bits
// of the row are untouched.
void CDlgHistory::SelectAll()
{
    wxBusyCursor busy;
    const long mask = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
    for (long r = 0; r < m_pList->GetItemCount(); ++r)
        m_pList->SetItemState(r, mask, mask);
}

void CDlgHistory::SelectNone()
{
    wxBusyCursor busy;
    const long mask = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
    // A state of 0 under the same mask clears both selection and focus.
    for (long r = 0; r < m_pList->GetItemCount(); ++r)
        m_pList->SetItemState(r, 0, mask);
}

void CDlgHistory::InvertSelection()
{
    wxBusyCursor busy;
    const long mask = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
    for (long r = 0; r < m_pList->GetItemCount(); ++r)
        m_pList->SetItemState(r, m_pList->GetItemState(r, mask) ? 0 : mask, mask);
}

namespace {

// The trades behind the selected rows, in list order.
std::vector<int32_t> TradeIndexes(const std::vector<STradeListRow>& rows, const std::vector<long>& selected)
{
    // Rows without a trade are skipped, so selecting two trades and their subtotal gives two
    // indexes. An empty result means there is nothing to work on.
    std::vector<int32_t> indexes;
    for (long r : selected)
        if (static_cast<size_t>(r) < rows.size() && rows[static_cast<size_t>(r)].TradeIndex() > 0)
            indexes.push_back(rows[static_cast<size_t>(r)].TradeIndex());
    return indexes;
}

} // namespace

// Copies the selected trades to another table. The list is not refilled on success, since the menu
// greys the current table and a copy elsewhere does not alter what is shown.
void CDlgHistory::CopyToTable(int nTable)
{
    const std::vector<long> selected = SelectedRows();
    const std::vector<int32_t> indexes = TradeIndexes(m_rows, selected);
    if (indexes.empty()) {
        SetStatus("選択されているデータはありません");
        return;
    }
    try {
        wxBusyCursor busy;
        const CTradeStore::SBulkResult res = CTradeStore(m_db).CopyToTable(indexes, nTable);
        if (!res.Ok()) {
            UserServices().MessageBox(CTradeStore::MissingText(res.nMissing));
            Refill();
            return;
        }
        // Runs over the selected rows rather than the indexes, so selected subtotal rows are
        // cleared as well.
        for (long r : selected)
            m_pList->SetItemState(r, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        SetStatus(CTradeStore::CopiedText(res.nDone));
    } catch (const CDaoException& e) {
        ReportDb(e, "CDlgHistory::CopyToTable");
    }
}

// Moves the selected trades to another table, after which they no longer belong in this list, so
// views and list are rebuilt.
void CDlgHistory::MoveToTable(int nTable)
{
    const std::vector<int32_t> indexes = TradeIndexes(m_rows, SelectedRows());
    if (indexes.empty()) {
        SetStatus("選択されているデータはありません");
        return;
    }
    try {
        CTradeStore::SBulkResult res;
        {
            wxBusyCursor busy;
            res = CTradeStore(m_db).MoveToTable(indexes, nTable);
        }
        if (!res.Ok()) {
            UserServices().MessageBox(CTradeStore::MissingText(res.nMissing));
            Refill();
            return;
        }
        RebuildAndRefill();
        // Must follow the rebuild, because MakeList empties the status line.
        SetStatus(CTradeStore::MovedText(res.nDone, nTable));
    } catch (const CDaoException& e) {
        ReportDb(e, "CDlgHistory::MoveToTable");
    }
}

// Deletes the selected trades in one store call, after a confirmation. The indexes are collected
// before the question and do not depend on the list afterwards.
void CDlgHistory::DeleteSelection()
{
    const std::vector<int32_t> indexes = TradeIndexes(m_rows, SelectedRows());
    if (indexes.empty()) {
        SetStatus("選択されているデータはありません");
        return;
    }
    if (UserServices().MessageBox("選択アイテムを削除します。", "", MB_OKCANCEL | MB_ICONQUESTION) == IDCANCEL)
        return;
    try {
        CTradeStore::SBulkResult res;
        {
            wxBusyCursor busy;
            res = CTradeStore(m_db).DeleteMany(indexes);
        }
        // When some trades could not be found, the user is told how many and the list is read
        // again.
        if (!res.Ok()) {
            UserServices().MessageBox(CTradeStore::MissingText(res.nMissing));
            Refill();
            return;
        }
        RebuildAndRefill();
        SetStatus(CTradeStore::DeletedText(res.nDone));
    } catch (const CDaoException& e) {
        ReportDb(e, "CDlgHistory::DeleteSelection");
    }
}
