/*
 * Shows a list of stocks, lets rows and a period be chosen, and runs the collection of historical
 * quotes for the selected rows. The constructor builds the controls and binds the handlers;
 * ShowModal then connects the list to its work table and opens the window only if that set-up
 * succeeds. During a run m_pRun points to the running object, which bars a second start and gives
 * OnBAbort something to stop. The run is handed this dialog, whose status, title and row selection
 * can be updated while it works.
 */
#include "collect/imports/DlgHistorical.h"

#include "app/model/ZembraxAppCore.h"
#include "collect/model/CollectMark.h"
#include "board/lists/MyListCtrl3.h"
#include "collect/maint/PickerDate.h"
#include "core/ErrorReporter.h"
#include "db/ZembraxDB.h"
#include "platform/UserServices.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/DialogFit.h"
#include "platform/ui/FontTable.h"
#include "platform/ui/WxUserServices.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dateevt.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace {

wxString U(const std::string& text) { return wxString::FromUTF8(text); }

} // namespace

CDlgHistorical::CDlgHistorical(wxWindow* pParent)
    : wxDialog(pParent, wxID_ANY, "Historical Quotes", wxDefaultPosition, wxDefaultSize, wxCAPTION),
      m_dtEnd(CDateTime::Now()), m_dtStart(CDateTime::Now())
{
    // Font and dates must be in place before Build: controls take the font on creation, and both
    // pickers start from these dates.
    SetFont(MakePointFont("ＭＳ Ｐゴシック", 9));
    Build();
}

CDlgHistorical::~CDlgHistorical() = default;

int CDlgHistorical::ShowModal()
{
    if (!OnInitDialog())
        return wxID_CANCEL;
    return wxDialog::ShowModal();
}

void CDlgHistorical::Build()
{
    auto* pMain = new wxBoxSizer(wxVERTICAL);
    auto* pTop = new wxBoxSizer(wxHORIZONTAL);
    const auto group = [this, pTop](const char* title, std::initializer_list<std::pair<int, const char*>> buttons) {
        auto* pBox = new wxStaticBoxSizer(wxHORIZONTAL, this, U(title));
        for (const auto& [id, label] : buttons)
            pBox->Add(new wxButton(pBox->GetStaticBox(), id, U(label), wxDefaultPosition, wxSize(56, 44)), 0, wxALL, 3);
        pTop->Add(pBox, 0, wxALL, 4);
    };
    group("銘柄の呼出", {{IDC_ALL_STOCKS, "全銘柄"}, {IDC_FROM_BOARD, "ボード\nから"}});
    group("銘柄の選択", {{IDC_SELECT_ALL, "全選択"}, {IDC_SELECT_NONE, "全解除"}, {IDC_INVERT, "反転"}});
    pMain->Add(pTop);

    m_pListCtrl = new CMyListCtrl3(this, IDC_LIST);
    m_pListCtrl->SetMinSize(wxSize(400, 190));
    pMain->Add(m_pListCtrl, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);

    auto* pPeriod = new wxBoxSizer(wxHORIZONTAL);
    pPeriod->Add(new wxStaticText(this, wxID_ANY, U("期間")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    m_pStart = new CDatePicker(this, IDC_START_DATE, PickerDate(m_dtStart));
    m_pEnd = new CDatePicker(this, IDC_END_DATE, PickerDate(m_dtEnd));
    pPeriod->Add(m_pStart, 0, wxALL, 3);
    pPeriod->Add(new wxStaticText(this, wxID_ANY, U("～")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    pPeriod->Add(m_pEnd, 0, wxALL, 3);
    m_pRecent20 = new wxCheckBox(this, IDC_RECENT20, U("直近20日"));
    pPeriod->Add(m_pRecent20, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    pMain->Add(pPeriod, 0, wxLEFT | wxRIGHT, 8);

    m_pStatus = new wxStaticText(this, IDC_STATUS, "", wxDefaultPosition, wxSize(400, -1),
                                 wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    pMain->Add(m_pStatus, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);

    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    auto* pHangUp = new wxCheckBox(this, IDC_HANGUP, U("回線切断"));
    auto* pAdjusted = new wxCheckBox(this, IDC_ADJUSTED, U("調整後終値を採用"));
    pHangUp->Hide();   // a dial-up connection has nothing to hang up here
    pAdjusted->Hide();
    pAdjusted->Disable();
    pButtons->Add(pHangUp);
    pButtons->Add(pAdjusted);
    pButtons->AddStretchSpacer();
    pButtons->Add(new wxButton(this, IDC_START, U("開始")), 0, wxALL, 3);
    pButtons->Add(new wxButton(this, IDC_ABORT, U("中止")), 0, wxALL, 3);
    pButtons->Add(new wxButton(this, wxID_OK, U("戻る")), 0, wxALL, 3);
    pMain->Add(pButtons, 0, wxEXPAND | wxALL, 5);
    zbui::FitControlsToTexts(this);
    SetSizerAndFit(pMain);

    // Bound on the dialog by id: button events travel up the parents, so buttons inside the group
    // boxes are reached too.
    const auto on = [this](int nId, auto handler) {
        Bind(wxEVT_BUTTON, [handler](wxCommandEvent&) { handler(); }, nId);
    };
    on(IDC_ALL_STOCKS, [this] {
        LoadList("SELECT code.code, code.name, code.field, code.market FROM code ORDER BY code DESC;");
    });
    on(IDC_FROM_BOARD, [this] {
        // The inner join drops board entries whose code has no row in the code table.
        LoadList("SELECT bord.code, code.name, code.field, code.market FROM bord INNER JOIN code ON bord.code = "
                 "code.code ORDER BY bord.code DESC;");
    });
    // The number is SelectAll's mode: -1 selects all rows, 0 none, 1 inverts. It is copied to
    // nMode because a C++17 lambda cannot capture a structured binding.
    for (const auto& [id, mode] : {std::pair{IDC_SELECT_ALL, -1}, {IDC_SELECT_NONE, 0}, {IDC_INVERT, 1}}) {
        const int nMode = mode;
        on(id, [this, nMode] {
            m_pListCtrl->SelectAll(nMode);
            m_pListCtrl->SetFocus();
            ShowStatus("");
        });
    }
    on(IDC_START, [this] { OnBStart(); });
    on(IDC_ABORT, [this] { OnBAbort(); });
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        m_bRecent20 = m_pRecent20->GetValue();
        m_pStart->Enable(!m_bRecent20);
        m_pEnd->Enable(!m_bRecent20);
    }, IDC_RECENT20);
    Bind(wxEVT_CHECKBOX, [this, pHangUp](wxCommandEvent&) {
        m_bHangUp = pHangUp->GetValue();
        m_pListCtrl->SetFocus();
    }, IDC_HANGUP);
    Bind(wxEVT_DATE_CHANGED, [this](wxDateEvent&) { m_pListCtrl->SetFocus(); });
}

bool CDlgHistorical::OnInitDialog()
{
    m_pRecent20->SetValue(m_bRecent20);
    static_cast<wxCheckBox*>(FindWindow(IDC_HANGUP))->SetValue(m_bHangUp);
    CZembraxAppCore* pCore = GetAppCore();
    if (!pCore || !pCore->CheckMeigaraList())
        return false;
    SInfoFields columns[4];
    const auto text = [](int n) { return "TEXT(" + std::to_string(n) + ")"; };
    // The order code, name, field, market is shared: LoadList inserts in it and SelectedStocks
    // reads fields 0 to 3 by it.
    columns[0].Set("ｺｰﾄﾞ", "code", text(pCore->m_nLenCode), 0, 0, "", false, true, 1, 0, "");
    columns[1].Set("銘柄", "name", text(pCore->m_nLenName), 1, 0, "", false, true, 0, 3, "あいうえおかきくけこあいう");
    columns[2].Set("業種", "field", text(pCore->m_nLenField), 2, 0, "", false, true, 0, 4, "あいうえおかき");
    columns[3].Set("市場", "market", text(pCore->m_nLenMarket), 3, 0, "", false, true, 0, 2, "あいうえ");
    m_pListCtrl->Init(4, columns, m_strWorkTable, m_nListKind, nullptr, m_pStatus);
    CZembraxDB db(pCore->m_strProvider, pCore->m_strMdbPath);
    const int nBoard = db.IsExistedBordData();
    if (nBoard == 0)
        return true;
    // Only a result of 1 enables ボードから; other nonzero results leave it off.
    m_bBoardHasRows = nBoard == 1;
    EnableControls(true);
    // Selecting every row lets the user start at once. The same flag goes to the run as
    // m_bMarkedDays.
    if (m_bLackingOnly) {
        LoadList(CCollectMark::kLackingStocks);
        m_pListCtrl->SelectAll(-1);
    }
    // EnableControls leaves the pickers alone while 直近20日 is on, so these two lines lock them in
    // that case.
    m_pStart->Enable(!m_bRecent20);
    m_pEnd->Enable(!m_bRecent20);
    return true;
}

// True means idle, false means a run is on; 中止 goes the opposite way to the others. ボードから also
// needs rows on the board, and the pickers stay locked under 直近20日.
void CDlgHistorical::EnableControls(bool bEnable)
{
    for (int nId : {IDC_ALL_STOCKS, IDC_SELECT_ALL, IDC_SELECT_NONE, IDC_INVERT, IDC_LIST, IDC_START, int(wxID_OK)})
        FindWindow(nId)->Enable(bEnable);
    FindWindow(IDC_FROM_BOARD)->Enable(bEnable && m_bBoardHasRows);
    if (!m_bRecent20) {
        m_pStart->Enable(bEnable);
        m_pEnd->Enable(bEnable);
    }
    m_pRecent20->Enable(bEnable);
    FindWindow(IDC_ABORT)->Enable(!bEnable);
}

// strSelect must give four columns in the order code, name, field, market, since the INSERT fills
// them by position. The shown rows are removed first, so without a database, or if a statement
// fails, the list stays empty instead of showing old rows.
void CDlgHistorical::LoadList(const std::string& strSelect)
{
    const CBusyScope busy;
    m_pListCtrl->DeleteAllItems();
    CResultListModel& model = m_pListCtrl->Model();
    if (model.m_pDB && model.m_pDB->ZBDBExecute("DELETE FROM " + m_strWorkTable + ";") &&
        model.m_pDB->ZBDBExecute("INSERT INTO " + m_strWorkTable + " (code, name, field, market) " + strSelect))
        m_pListCtrl->DoQuery("");
}

// Walks the selected rows from the top: GetNextItem starts at -1, before the first row, and
// returns -1 when none is left. Cells are found by field number, not by a fixed column position.
std::vector<SHistStock> CDlgHistorical::SelectedStocks() const
{
    std::vector<SHistStock> stocks;
    const CResultListModel& model = const_cast<CMyListCtrl3*>(m_pListCtrl)->Model();
    const auto cell = [&](long row, int field) { return model.GetCellText(int(row), model.GetColumnOfField(field)); };
    for (long row = m_pListCtrl->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
         row = m_pListCtrl->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        stocks.push_back({cell(row, 0), cell(row, 1), cell(row, 2), cell(row, 3)});
    return stocks;
}

void CDlgHistorical::TakeValues()
{
    m_dtStart = PickerDay(*m_pStart);
    m_dtEnd = PickerDay(*m_pEnd);
    m_bRecent20 = m_pRecent20->GetValue();
}

void CDlgHistorical::OnBStart()
{
    CZembraxAppCore* pCore = GetAppCore();
    if (!pCore || m_pRun)
        return;
    TakeValues();
    const std::vector<SHistStock> stocks = SelectedStocks();
    if (stocks.empty()) {
        ShowStatus("選択されているデータはありません");
        m_pListCtrl->SetFocus();
        return;
    }
    EnableControls(false);
    // StockAdded searches from this row, so each run begins at the top. m_bAbort may still be set
    // from an earlier run.
    m_nRemembered = 0;
    m_bAbort = false;
    CHistoricalRun run(*pCore, *this);
    run.m_bRecent20 = m_bRecent20;
    run.m_dtStart = m_dtStart;
    run.m_dtEnd = m_dtEnd;
    run.m_strDownFolder = m_strDownFolder;
    run.m_bMarkedDays = m_bLackingOnly;
    // Points to a local object, so it has to be cleared before this method returns. It is set
    // before the scope, whose handler reaches the run through it.
    m_pRun = &run;
    {
        // 中止, Escape and the close box stop the run; a closed window closes after it.
        const CWxUserServices::CRunScope scope(this, [this] { OnBAbort(); });
        run.Run(stocks);
    }
    m_pRun = nullptr;
    m_nAddNewMode = run.m_nAddNewMode;
    m_nAddNewState = run.m_nAddNewState;
    EnableControls(true);
    m_pListCtrl->SetFocus();
}

void CDlgHistorical::OnBAbort()
{
    m_bAbort = true;
    if (m_pRun)
        m_pRun->Abort();
}

std::string CDlgHistorical::StatusText() const
{
    return m_pStatus->GetLabel().utf8_string();
}

void CDlgHistorical::ShowStatus(const std::string& text)
{
    m_pStatus->SetLabel(U(text));
}

void CDlgHistorical::ShowTitle(const std::string& text)
{
    wxDialog::SetTitle(U(text));
}

// Takes the stock's row out of the selection, so a later 開始 without new choices covers only stocks
// not yet reported here.
void CDlgHistorical::StockAdded(const std::string& code)
{
    // The rows come in list order: search on from near the last one found, then back.
    const CResultListModel& model = m_pListCtrl->Model();
    const int nRows = m_pListCtrl->GetItemCount();
    const int nCodeColumn = model.GetColumnOfField(0);
    const auto clear = [&](int row) {
        m_pListCtrl->SetItemState(row, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    };
    for (int row = m_nRemembered; row < nRows; ++row) {
        if (model.GetCellText(row, nCodeColumn) == code) {
            clear(row);
            // The next search starts five rows before the hit: after row 12 it starts at 7, after
            // row 3 at 0. A code slightly out of order is thus still found going forward.
            m_nRemembered = std::max(row - 5, 0);
            return;
        }
    }
    // No hit from the start row to the end: with start 7, rows 7 down to 0 are tried. An empty
    // list gives -1, which skips the loop, and 0 is stored below.
    const int s = std::min(m_nRemembered, nRows - 1);
    for (int row = s; row >= 0; --row) {
        if (model.GetCellText(row, nCodeColumn) == code) {
            clear(row);
            break;
        }
    }
    // A hit on the way back does not move the start row, so the search in list order goes on from
    // where it was.
    m_nRemembered = std::max(s, 0);
}
