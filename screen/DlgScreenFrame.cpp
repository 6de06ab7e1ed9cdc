/*
 * Provides the common body of the screening dialogs: layout, saved conditions, choice of stocks,
 * result list and the hand-over of hits to the board. A derived kind builds its controls into
 * m_pCondBody and calls FinishLayout; ShowModal then runs OnInitDialog, which loads names and
 * lists, checks the board and sets up the list. The outcome is kept in m_bReady, which gates
 * searching, file output and the copying done by OK. Saved conditions go through CZembraxDB, which
 * gets the dialog itself as its callback, and the kind only converts between controls and a row.
 */
#include "screen/DlgScreenFrame.h"

#include "app/WindowPlacer.h"
#include "app/model/ZembraxAppCore.h"
#include "board/ReturnToTab.h"
#include "board/lists/MyListCtrl3.h"
#include "board/lists/model/ListCopy.h"
#include "board/model/BordFill.h"
#include "board/model/ZembraxDocData.h"
#include "db/DownData.h"
#include "db/ScrCndUi.h"
#include "db/ZembraxDB.h"
#include "platform/DbException.h"
#include "platform/UserServices.h"
#include "platform/ui/DialogFit.h"
#include "platform/ui/ScreenMetrics.h"
#include "platform/ui/WmFrame.h"
#include "screen/model/ScrCndRow.h"
#include "platform/jet/DaoDatabase.h"
#include "screen/model/ScreenCondition.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
#include <climits>

namespace {

// FromUTF8 returns an empty string for bytes that are not valid UTF-8, so such a text shows as
// blank.
wxString U(const std::string& s) { return wxString::FromUTF8(s); }

// The gap around the conditions' body.
constexpr int kBodyGap = 4;

// The saved-condition operations over the combo box of names.
class CCndNamesBox : public IScrCndComboBox {
public:
    // Borrows the combo box and owns nothing, so the handlers below can make one on the stack for
    // each operation.
    explicit CCndNamesBox(wxComboBox* pBox) : m_pBox(pBox) {}
    int GetCount() const override { return static_cast<int>(m_pBox->GetCount()); }
    // Gives wxNOT_FOUND, which is -1, when no name is selected.
    int GetCurSel() const override { return m_pBox->GetSelection(); }
    void SetCurSel(int index) override { m_pBox->SetSelection(index); }
    std::string GetLBText(int index) const override { return m_pBox->GetString(index).utf8_string(); }
    // The box is created with wxCB_SORT, so the returned index is where the name was sorted in,
    // not necessarily the last position.
    int AddString(const std::string& text) override { return m_pBox->Append(U(text)); }
    void DeleteString(int index) override { m_pBox->Delete(index); }

private:
    wxComboBox* m_pBox;
};

} // namespace

// Only the parts a kind needs for its own controls are made here. The rest waits for FinishLayout,
// and everything that calls the kind's virtual methods waits for ShowModal, since such calls from
// a base constructor would not reach the derived class.
CDlgScreenFrame::CDlgScreenFrame(wxWindow* pParent, const SKind& kind)
    : COwnerModalDialog(pParent, wxID_ANY, U(kind.pszCaption), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMINIMIZE_BOX | wxMAXIMIZE_BOX),
      m_nType(kind.nType),
      m_kind(kind),
      m_pDB(std::make_unique<CZembraxDB>(GetAppCore()->m_strProvider, GetAppCore()->m_strMdbPath))
{
    CIconArt::SetSmallIcon(*this, kind.nIcon);
    m_pCondBody = new CScreenCondBody(this);
    m_pCondSizer = new wxBoxSizer(wxHORIZONTAL);
}

// Defined here rather than in the header, where CZembraxDB is only declared: unique_ptr needs the
// complete type to delete it.
CDlgScreenFrame::~CDlgScreenFrame() = default;

wxSizer* CDlgScreenFrame::CreateTargetBox(wxWindow* pParent)
{
    const STarget& target = m_kind.target;
    auto* pBox = new wxStaticBoxSizer(wxVERTICAL, pParent, U("対象データ"));
    wxWindow* pGroup = pBox->GetStaticBox();
    const auto radio = [&](int nId, const char* pszLabel, bool bFirst) {
        return new wxRadioButton(pGroup, nId, U(pszLabel), wxDefaultPosition, wxDefaultSize, bFirst ? wxRB_GROUP : 0);
    };
    // The radios must be created in display order. wxRB_GROUP on the first one opens the group and
    // the second joins it, so the style and the creation order have to follow bAllFirst together.
    if (target.bAllFirst)
        m_pAllStocks = radio(target.nAllId, target.pszAll, true);
    m_pBoardStocks = radio(target.nBoardId, target.pszBoard, !target.bAllFirst);
    if (!target.bAllFirst)
        m_pAllStocks = radio(target.nAllId, target.pszAll, false);
    pBox->Add(target.bAllFirst ? m_pAllStocks : m_pBoardStocks, 0, wxALL, 2);
    pBox->Add(target.bAllFirst ? m_pBoardStocks : m_pAllStocks, 0, wxALL, 2);
    // SetValue sends no event, so this start state has to agree with the initial m_nSource of 1 by
    // itself.
    m_pAllStocks->SetValue(true);
    m_pBoardStocks->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_nSource = 0; });
    m_pAllStocks->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_nSource = 1; });
    return pBox;
}

// To be called once, after the kind has filled m_pCondSizer, because the minimum sizes measured
// here include the kind's controls.
void CDlgScreenFrame::FinishLayout()
{
    m_pCondBody->SetSizer(m_pCondSizer);
    auto* pTop = new wxBoxSizer(wxVERTICAL);
    pTop->Add(m_pCondBody, 0, wxEXPAND | wxALL, kBodyGap);

    auto* pRow = new wxBoxSizer(wxHORIZONTAL);
    pRow->Add(new wxStaticText(this, wxID_ANY, U("検索条件")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    m_pCndNames = new wxComboBox(this, IDC_CND_NAMES, wxEmptyString, wxDefaultPosition, wxSize(200, -1), 0, nullptr,
                                 wxCB_DROPDOWN | wxCB_READONLY | wxCB_SORT);
    pRow->Add(m_pCndNames, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    m_pCndButtons = new wxBoxSizer(wxHORIZONTAL);
    AddCndButtons();
    pRow->Add(m_pCndButtons, 0, wxALIGN_CENTER_VERTICAL);
    pRow->AddStretchSpacer();
    m_pSearch = new wxButton(this, IDC_SEARCH, U("検索"));
    m_pFileOut = new wxButton(this, IDC_FILE_OUT, U("ﾌｧｲﾙ出力"));
    auto* pOK = new wxButton(this, wxID_OK, U("結果を\nボードへ"));
    auto* pCancel = new wxButton(this, wxID_CANCEL, U("ｷｬﾝｾﾙ"));
    for (wxButton* pButton : {m_pSearch, m_pFileOut, pOK, pCancel})
        pRow->Add(pButton, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    pTop->Add(pRow, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);

    m_pCount = new wxStaticText(this, IDC_COUNT, wxEmptyString);
    pTop->Add(m_pCount, 0, wxEXPAND | wxALL, 4);
    m_pList = new CMyListCtrl3(this, IDC_LIST);
    m_pList->SetMinSize(wxSize(-1, 160));
    pTop->Add(m_pList, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 4);
    zbui::FitControlsToTexts(this);
    SetSizer(pTop);
    // Needs the sizer set just above, as FitCondBody measures through GetSizer. Limiting the body
    // to the work area before Fit keeps the dialog from opening taller than the screen when there
    // are many conditions.
    FitCondBody(WorkAreaClient());
    Fit();
    // A larger window gives the conditions the room they lack before the list grows.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        FitCondBody(GetClientSize());
        // Skip lets the default size handling run as well, which lays the children out with the
        // body's new limits.
        event.Skip();
    });

    m_pSearch->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSearch(); });
    m_pFileOut->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnFileOut(); });
    // The handler does not skip the event, so the default OK handling cannot close the dialog
    // before the hits are copied. Cancel has no handler here and gets the standard one, which
    // leaves m_pDoc alone.
    pOK->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); });
    CReturnToTab::Install(this);
}

int CDlgScreenFrame::ShowModal()
{
    // The result is not used: after a failed set-up the dialog still opens, and m_bReady keeps
    // searching and file output from doing anything.
    OnInitDialog();
    // The charts opened from the result list stay whole windows beside the dialog.
    return COwnerModalDialog::ShowModal();
}

bool CDlgScreenFrame::OnInitDialog()
{
    {
        wxBusyCursor busy;
        // The steps stop at the first failure, so the kind's lists are not read without the saved
        // names, nor the board checked without the lists.
        m_bReady = LoadCndNames() && InitKindLists() && CheckBoard();
        if (m_bReady) {
            SetKindCaptions();
            m_strTable = m_kind.pszTable;
            const std::vector<SInfoFields> fields = Columns();
            // The work table's name and columns come from the kind, while m_nType tells the list
            // which kind it shows. The list also gets the count line, so its queries and this
            // frame write to the same text.
            m_bReady = m_pList->Init(static_cast<int>(fields.size()), fields.data(), m_strTable, m_nType, m_pDoc,
                                     m_pCount);
            if (!m_bReady)
                EndEarly("結果リストを作成できませんでした。");
        }
    }
    // Scrolling to the start and placing the window are done even when the set-up failed, since
    // the dialog is shown all the same.
    m_pCondBody->OpenAtStart();
    CWindowPlacer::Attach(this, m_kind.pszWPosKey, m_kind.nWPosBit);
    return m_bReady;
}

wxSize CDlgScreenFrame::WorkAreaClient()
{
    CWmFrame::Learn(this);
    // The window manager's frame as the toolkit knows it; before any window was framed, a caption
    // and a border on every side.
    wxSize frame = GetSize() - GetClientSize();
    // GetMetric can return -1 where the platform does not know the value; the 4 DIP floor covers
    // that.
    const int nBorder = std::max(wxSystemSettings::GetMetric(wxSYS_FRAMESIZE_X, this), FromDIP(4));
    // IncTo raises width and height separately to at least these values. If no frame is known yet,
    // a border of 4 and a caption of 24 give 8 by 32, so a work area of 1280 by 984 leaves a
    // client of 1272 by 952.
    frame.IncTo(wxSize(2 * nBorder, CScreenMetrics::CaptionHeight(this) + 2 * nBorder));
    return CScreenMetrics::WorkArea().GetSize() - frame;
}

void CDlgScreenFrame::FitCondBody(const wxSize& client)
{
    // The limit from the previous call is lifted first; otherwise the measured height would be
    // that of the already reduced body and the conditions could not grow back.
    m_pCondBody->SetRoom(wxSize(INT_MAX, INT_MAX));
    const wxSize whole = GetSizer()->CalcMin();
    const int nOthers = whole.y - m_pCondBody->GetMinSize().y;
    // Never less than a few rows of conditions, whatever the screen.
    const int nLeast = FromDIP(120);
    // If the whole needs 700 and the body 400 of it, the other rows take 300: a client height of
    // 650 leaves the body 350, while 380 would leave 80 and is raised to 120 at normal DPI. The
    // width loses the gap on both sides, 8 in all.
    m_pCondBody->SetRoom(wxSize(std::max(client.x - 2 * kBodyGap, nLeast), std::max(client.y - nOthers, nLeast)));
}

void CDlgScreenFrame::AddCndButtons()
{
    const std::pair<int, const char*> buttons[] = {
        {IDC_CND_LOAD, "読込"}, {IDC_CND_ADD, "追加"}, {IDC_CND_EDIT, "上書"}, {IDC_CND_DEL, "削除"}};
    for (const auto& [nId, pszLabel] : buttons)
        m_pCndButtons->Add(new wxButton(this, nId, U(pszLabel), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 0,
                           wxALIGN_CENTER_VERTICAL | wxRIGHT, 2);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCndLoad(); }, IDC_CND_LOAD);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCndAdd(); }, IDC_CND_ADD);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCndEdit(); }, IDC_CND_EDIT);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCndDel(); }, IDC_CND_DEL);
}

void CDlgScreenFrame::OnCndAdd()
{
    CCndNamesBox box(m_pCndNames);
    // The database object adds the name through the box, keeps m_bCndExist up to date and calls
    // back into this dialog, where SaveCondition supplies the row.
    m_pDB->ScrCnd_CndAdd(m_nType, &box, &m_bCndExist, this);
}

void CDlgScreenFrame::OnCndDel()
{
    CCndNamesBox box(m_pCndNames);
    m_pDB->ScrCnd_CndDel(m_nType, &box, &m_bCndExist, this);
}

void CDlgScreenFrame::OnCndLoad()
{
    CCndNamesBox box(m_pCndNames);
    m_pDB->ScrCnd_CndLoad(m_nType, &box, &m_bCndExist, this);
}

void CDlgScreenFrame::OnCndEdit()
{
    CCndNamesBox box(m_pCndNames);
    // Unlike the other three operations this one takes no m_bCndExist, as overwriting a condition
    // does not change whether saved names exist.
    m_pDB->ScrCnd_CndEdit(m_nType, &box, this);
}

bool CDlgScreenFrame::SaveCondition(CAdoRecordset& rs, const std::string& strName)
{
    CScrCndRow row;
    // The row is made before the recordset is touched, so a kind that refuses leaves nothing
    // written.
    if (!MakeCndRow(strName, row))
        return false;
    try {
        row.Write(rs);
        return true;
    } catch (const CDaoException& e) {
        ReportCndError(e, "SaveCondition");
        return false;
    }
}

// The whole row is read before any control changes, so a failed read leaves the dialog as it was.
bool CDlgScreenFrame::LoadCondition(CAdoRecordset& rs)
{
    CScrCndRow row;
    try {
        row = CScrCndRow::Read(rs);
    } catch (const CDaoException& e) {
        ReportCndError(e, "LoadCondition");
        return false;
    }
    ShowCndRow(row);
    return true;
}

void CDlgScreenFrame::ReportCndError(const CDaoException& e, const char* pszCallback)
{
    // Wraps the database error's text in a CComError so that it goes through the common reporter,
    // with a source such as "CDlgSarch::SaveCondition" made from the kind's class name.
    GetAppCore()->m_errReporter.ReportComError(CComError(E_FAIL, "Zembrax", e.m_strDescription), ZB_HERE,
                                               std::string(m_kind.pszClass) + "::" + pszCallback, "");
}

void CDlgScreenFrame::EnableCndButtons(bool enable)
{
    // "読込", "上書", "削除" act on a saved name; "追加" always works. The trend and script kinds
    // also grey the names while only the placeholder stands there.
    for (int nId : {IDC_CND_LOAD, IDC_CND_EDIT, IDC_CND_DEL})
        FindWindow(nId)->Enable(enable);
    if (m_nType == 4 || m_nType == 5)
        m_pCndNames->Enable(enable);
}

// Also false for a kind that never called CreateTargetBox, since the pointer is then null.
bool CDlgScreenFrame::IsBoardEnabled() const { return m_pBoardStocks && m_pBoardStocks->IsEnabled(); }

void CDlgScreenFrame::SetSource(int nSource)
{
    // Any value but 0 counts as all stocks, so a 2 becomes 1. The member is set directly because
    // SetValue on the radios does not trigger their handlers.
    m_nSource = nSource == 0 ? 0 : 1;
    if (m_pBoardStocks && m_pAllStocks) {
        m_pBoardStocks->SetValue(m_nSource == 0);
        m_pAllStocks->SetValue(m_nSource == 1);
    }
}

bool CDlgScreenFrame::LoadCndNames()
{
    CCndNamesBox box(m_pCndNames);
    if (m_pDB->ScrCnd_ListLoad(m_nType, &box, &m_bCndExist, this))
        return true;
    EndEarly("検索条件を読み込めませんでした。");
    return false;
}

bool CDlgScreenFrame::CheckBoard()
{
    // 0 means the check could not reach the database, -1 that the board holds no entries; other
    // results leave the choice of stocks open. The kind must have called CreateTargetBox, as the
    // radios are used here unchecked.
    switch (m_pDB->IsExistedBordData()) {
    case 0:
        EndEarly("データベースに接続できませんでした。");
        return false;
    case -1:
        // An empty board leaves only all stocks to search.
        m_pAllStocks->SetValue(true);
        m_pBoardStocks->SetValue(false);
        m_nSource = 1;
        // Disabling the radio is also what IsBoardEnabled reports when a saved condition is loaded
        // later.
        m_pBoardStocks->Disable();
        return true;
    default: return true;
    }
}

// Without a set-up list nothing may search or write: the two buttons stay disabled and the
// count line says why.
void CDlgScreenFrame::EndEarly(const std::string& strReason)
{
    m_pSearch->Disable();
    m_pFileOut->Disable();
    m_pCount->SetLabel(U(strReason + "検索とファイル出力はできません。"));
}

void CDlgScreenFrame::OnSearch()
{
    // Repeats the guard that the disabled button gives, because this public method can also be
    // called directly.
    if (!m_bReady)
        return;
    wxBusyCursor busy;
    Search();
}

void CDlgScreenFrame::OnFileOut()
{
    if (m_bReady)
        m_pList->ExportFile(m_kind.pszOutName);
}

void CDlgScreenFrame::OnOK()
{
    // Without a ready list the row count is taken as 0 and its model is not read.
    const int n = m_bReady ? m_pList->Model().m_iRowCount : 0;
    if (m_pDoc) {
        // Reset before looking at the hits, so OK after a search without hits leaves the board
        // with no entries.
        m_pDoc->m_NameCount = 0;
        if (n > 0) {
            // The count below relies on the copied entries standing first with m_bStatus set and
            // on the next one having it clear. If 12 hits contain 2 repeated codes that the copy
            // skips, m_NameCount ends at 10.
            m_pList->CopyToDownData(m_pDoc->m_BordData.data(), BoardDateText());
            // The copy stops at the board's size and may skip repeated codes.
            while (m_pDoc->m_NameCount < zb::lists::kMaxEntries && m_pDoc->m_BordData[m_pDoc->m_NameCount].m_bStatus)
                ++m_pDoc->m_NameCount;
            m_bKeepTitle = false;
        }
    }
    EndModal(wxID_OK);
}

std::string CDlgScreenFrame::BoardDateText() const { return CBordFill::LastDayText(); }

bool CDlgScreenFrame::RunPass(const PassFn& pass)
{
    // The shared pointer keeps the connection alive for the whole pass, and the pass writes on the
    // same connection the list reads from.
    std::shared_ptr<CDaoDatabase> db = m_pList->Model().m_pDB->GetConnection();
    if (!db)
        return false;
    std::string strError;
    bool ok = false;
    {
        // The user waits: no control may start a second search or close the dialog midway.
        struct SDisabled {
            // The destructor enables the dialog again on every way out of the block, also when the
            // pass throws, and before the message box below is shown.
            wxWindow* pWindow;
            ~SDisabled() { pWindow->Enable(); }
        } disabled{this};
        Disable();
        ok = pass(
            *db,
            [this](const std::string& text) {
                m_pCount->SetLabel(U(text));
                // The pass runs on the user interface's thread, so the count line would not
                // repaint without handling events here. That is why the dialog has to be disabled
                // first.
                UserServices().PumpEvents();
            },
            strError);
    }
    if (ok)
        return true;
    // No row meets this condition, so the list is emptied of what the failed pass left. The count
    // line is cleared afterwards, since the query may write its own count there.
    m_pList->DoQuery(" WHERE 0 = 1");
    m_pCount->SetLabel(wxEmptyString);
    UserServices().MessageBox(strError, m_kind.pszCaption, MB_OK | MB_ICONWARNING);
    return false;
}

bool CDlgScreenFrame::ShowHits(const CScreenCondition& cond) { return m_pList->DoQuery(cond.Text(), cond.Params()); }

void CDlgScreenFrame::SetCountText(const std::string& strText) { m_pCount->SetLabel(U(strText)); }
