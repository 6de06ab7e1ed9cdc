/*
 * Fills a list with stocks from one of three queries and applies the user's actions to the
 * selected rows, with CChartListMaint doing the database and image work. The rows themselves carry
 * the data: handlers read the code from column 0, and adding also reads the site from column 2.
 * The deletions form a run: m_bStop is cleared, EnableControls(false) leaves 中止 as the way out,
 * ImageStep lets clicks arrive between images, and EndRun reports the outcome and restores the
 * controls. Adding and setting sites work straight through without such a run.
 */
#include "collect/maint/DlgChartList.h"

#include "app/model/ZembraxAppCore.h"
#include "board/lists/MyListCtrl.h"
#include "collect/maint/PickerDate.h"
#include "platform/DbException.h"
#include "platform/Text.h"
#include "platform/UserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/DialogFit.h"
#include "platform/ui/FontTable.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dateevt.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>
#include <functional>

namespace {

wxString U(const std::string& text) { return wxString::FromUTF8(text); }

// Texts, letters, kSiteIds and m_pSite share one index, so a change in the order of one has to be
// made in all four. Index 2 is Yahoo, with the letter "y".
const char* const kSiteTexts[6] = {"Infoseek[i]", "Quick[q]", "Yahoo[y]", "ﾒﾘﾙﾘﾝﾁ[m]", "ﾃｸﾉﾊﾞｰﾝ[t]", "PAXNet[p]"};
const char* const kSiteLetters[6] = {"i", "q", "y", "m", "t", "p"};
const char* const kNoSelection = "選択されているデータはありません";
const char* const kStopped = "処理を中断しました。";

// The three queries give code, name and site in the same order, as LoadList fills the columns from
// one row type. Here the left join keeps stocks that are not in the collect list; their site is
// null.
const char* const kFromAllSql = "SELECT code.code, code.name, CollectChart.site \t\t\t\tFROM code LEFT JOIN CollectChart "
                                "ON code.code = CollectChart.code;";
// The inner join drops board codes that have no row in the code table. A code that is on the board
// twice gives two rows.
const char* const kFromBordSql = "SELECT bord.code, code.name, CollectChart.site \t\t\t\tFROM (code INNER JOIN bord ON "
                                 "code.code = bord.code) \t\t\t\tLEFT JOIN CollectChart ON bord.code = CollectChart.code;";
// Starts from the collect list, so an entry whose code is gone from the code table still appears
// and can be removed.
const char* const kFromCollectSql = "SELECT CollectChart.code, code.name, CollectChart.site \t\t\t\tFROM CollectChart "
                                    "LEFT JOIN code ON code.code = CollectChart.code;";

// Sites that can be chosen: index 1 (Quick) and 2 (Yahoo). The initial m_nSite has to be one of
// these, or the preset radio button would be disabled.
bool SiteEnabled(size_t n) { return n == 1 || n == 2; }

} // namespace

// The controls have to exist before EnableControls, which uses the status line, the buttons and
// the radio buttons. The board is looked up in between because EnableControls needs
// m_bBordHasRows.
CDlgChartList::CDlgChartList(wxWindow* pParent, CZembraxAppCore& core)
    : wxDialog(pParent, wxID_ANY, U("収集リスト・画像の保守"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_pMaint(std::make_unique<CChartListMaint>(core.m_strAppDir, core.m_strMdbPath, core.m_errReporter))
{
    SetFont(MakePointFont("ＭＳ Ｐゴシック", 9));
    CreateControls();
    try {
        CDaoDatabase db;
        db.Open(core.m_strMdbPath, false, true);
        // The table is tested first, since the query would fail without it. If the database can't
        // be read, the error is reported and the flag stays false, so the dialog opens with ボードから
        // switched off.
        m_bBordHasRows = db.TableExists("bord") && !db.QueryValue("SELECT code FROM bord LIMIT 1").IsNull();
    } catch (const CDaoException& e) {
        core.m_errReporter.ReportDaoException(&e, ZB_HERE, "CDlgChartList::OnInitDialog", "bord");
    }
    EnableControls(true);
    Bind(wxEVT_CLOSE_WINDOW, &CDlgChartList::OnClose, this);
}

CDlgChartList::~CDlgChartList() = default;

void CDlgChartList::CreateControls()
{
    // The handler is captured by value, so the copy lives as long as the binding and not just
    // until CreateControls returns.
    const auto button = [](wxWindow* pParent, int nId, const char* pszText, std::function<void()> handler) {
        auto* pButton = new wxButton(pParent, nId, U(pszText));
        pButton->Bind(wxEVT_BUTTON, [handler](wxCommandEvent&) { handler(); });
        return pButton;
    };
    auto* pCall = new wxStaticBoxSizer(wxHORIZONTAL, this, U("銘柄の呼出"));
    wxWindow* pBox = pCall->GetStaticBox();
    pCall->Add(button(pBox, IDC_ALL, "全銘柄", [this] { OnListAll(); }), 0, wxALL, 2);
    pCall->Add(button(pBox, IDC_FROM_BORD, "ボード\nから", [this] { OnListBord(); }), 0, wxALL, 2);
    pCall->Add(button(pBox, IDC_FROM_COLLECT, "収集\nリスト\nから", [this] { OnListCollect(); }), 0, wxALL, 2);

    auto* pSites = new wxStaticBoxSizer(wxVERTICAL, this, U("収集サイト"));
    for (size_t n = 0; n < m_pSite.size(); ++n) {
        // wxRB_GROUP on the first button starts the group; the ones after it join, so choosing one
        // clears the others.
        m_pSite[n] = new wxRadioButton(pSites->GetStaticBox(), kSiteIds[n], U(kSiteTexts[n]), wxDefaultPosition,
                                       wxDefaultSize, n == 0 ? wxRB_GROUP : 0);
        // n is captured by value because the loop variable is gone when the click comes. m_pList
        // is created further down, which is fine as the handler runs only on a click.
        m_pSite[n]->Bind(wxEVT_RADIOBUTTON, [this, n](wxCommandEvent&) {
            m_nSite = static_cast<int>(n);
            m_pList->SetFocus();
        });
        pSites->Add(m_pSite[n], 0, wxALL, 1);
    }
    // SetValue sends no radio event, so the handler above does not run here, while m_pList is
    // still null.
    m_pSite[static_cast<size_t>(m_nSite)]->SetValue(true);

    auto* pAdd = new wxStaticBoxSizer(wxVERTICAL, this, U("リストの追加"));
    pBox = pAdd->GetStaticBox();
    pAdd->Add(button(pBox, IDC_ADD, "選択銘柄をリストへ追加", [this] { OnAdd(); }), 0, wxEXPAND | wxALL, 2);
    pAdd->Add(button(pBox, IDC_SET_SITE, "選択銘柄を上記サイトに設定", [this] { OnSetSite(); }), 0, wxEXPAND | wxALL, 2);
    auto* pRemove = new wxStaticBoxSizer(wxVERTICAL, this, U("リストの削除"));
    pBox = pRemove->GetStaticBox();
    pRemove->Add(button(pBox, IDC_REMOVE, "選択銘柄をリストから削除", [this] { OnRemove(); }), 0, wxEXPAND | wxALL, 2);
    m_pWithImages = new wxCheckBox(pBox, IDC_WITH_IMAGES, U("削除対象リストに画像がある場合、画像も削除する"));
    m_pWithImages->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) {
        m_bWithImages = e.IsChecked();
        m_pList->SetFocus();
    });
    pRemove->Add(m_pWithImages, 0, wxALL, 2);
    auto* pImages = new wxStaticBoxSizer(wxVERTICAL, this, U("指定日以前の画像整理"));
    pBox = pImages->GetStaticBox();
    m_pDate = new CDatePicker(pBox, IDC_DATE, wxDateTime::Now());
    m_pDate->Bind(wxEVT_DATE_CHANGED, [this](wxDateEvent&) { m_pList->SetFocus(); });
    pImages->Add(m_pDate, 0, wxALL, 2);
    pImages->Add(button(pBox, IDC_DEL_SELECTED_IMAGES, "選択画像の削除", [this] { OnDeleteSelectedImages(); }), 0,
                 wxEXPAND | wxALL, 2);
    pImages->Add(button(pBox, IDC_DEL_ALL_IMAGES, "全画像の削除", [this] { OnDeleteAllImages(); }), 0, wxEXPAND | wxALL, 2);

    m_pList = new CMyListCtrl(this, IDC_LIST);
    m_pList->SetColorMode(1);
    m_pList->SetMinSize(wxSize(260, 320));
    // Padding for the columns, the width of two digits; LoadList adds it again when it fits the
    // columns to the rows.
    m_nMargin = m_pList->GetTextExtent("00").GetWidth();
    const char* const kHeads[3] = {"ｺｰﾄﾞ", "銘柄名", "site"};
    const wxListColumnFormat kFormats[3] = {wxLIST_FORMAT_CENTRE, wxLIST_FORMAT_LEFT, wxLIST_FORMAT_CENTRE};
    for (int c = 0; c < 3; ++c)
        m_pList->AppendColumn(U(kHeads[c]), kFormats[c], m_pList->GetTextExtent(U(kHeads[c])).GetWidth() + m_nMargin);

    auto* pSelect = new wxBoxSizer(wxHORIZONTAL);
    pSelect->Add(button(this, IDC_SELECT_ALL, "全選択", [this] { SelectRows(1); }), 0, wxALL, 2);
    pSelect->Add(button(this, IDC_SELECT_NONE, "全解除", [this] { SelectRows(0); }), 0, wxALL, 2);
    pSelect->Add(button(this, IDC_SELECT_INVERT, "反転", [this] { SelectRows(-1); }), 0, wxALL, 2);
    pSelect->AddStretchSpacer();
    pSelect->Add(button(this, IDC_STOP, "中止", [this] { m_bStop = true; }), 0, wxALL, 2);
    // EndModal sends no close event, so OnClose does not run on this path and the list is cleared
    // here.
    pSelect->Add(button(this, wxID_CANCEL, "戻る", [this] { ClearList(); EndModal(wxID_CANCEL); }), 0, wxALL, 2);
    m_pStatus = new wxStaticText(this, IDC_STATUS, wxEmptyString, wxDefaultPosition, wxSize(-1, -1), wxST_NO_AUTORESIZE);

    auto* pLeft = new wxBoxSizer(wxVERTICAL);
    for (wxSizer* pPart : std::initializer_list<wxSizer*>{pCall, pSites, pAdd, pRemove, pImages})
        pLeft->Add(pPart, 0, wxEXPAND | wxBOTTOM, 4);
    auto* pRight = new wxBoxSizer(wxVERTICAL);
    pRight->Add(m_pList, 1, wxEXPAND);
    pRight->Add(pSelect, 0, wxEXPAND | wxTOP, 4);
    auto* pTop = new wxBoxSizer(wxHORIZONTAL);
    pTop->Add(pLeft, 0, wxEXPAND | wxRIGHT, 8);
    pTop->Add(pRight, 1, wxEXPAND);
    auto* pMain = new wxBoxSizer(wxVERTICAL);
    pMain->Add(pTop, 1, wxEXPAND | wxALL, 8);
    pMain->Add(m_pStatus, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    zbui::FitControlsToTexts(this);
    SetSizerAndFit(pMain);
    CentreOnParent();
}

// Sets everything to bOn first and then corrects the exceptions, so the order matters: the status
// line stays on, 中止 is the reverse of the rest, the board button also needs rows on the board, and
// sites that can't be chosen stay off. It also opens and closes the run scope, so each call with
// false needs a later one with true.
void CDlgChartList::EnableControls(bool bOn)
{
    for (wxWindow* pChild : GetChildren()) {
        // Buttons and the like sit inside the group boxes, which stay enabled themselves.
        if (dynamic_cast<wxStaticBox*>(pChild))
            continue;
        pChild->Enable(bOn);
    }
    // Controls in a group box are children of the box, not of the dialog, so the loop above does
    // not reach them.
    for (wxWindow* pBox : GetChildren()) {
        if (dynamic_cast<wxStaticBox*>(pBox)) {
            for (wxWindow* pChild : pBox->GetChildren())
                pChild->Enable(bOn);
        }
    }
    m_pStatus->Enable();
    FindWindow(IDC_FROM_BORD)->Enable(bOn && m_bBordHasRows);
    FindWindow(IDC_STOP)->Enable(!bOn);
    for (size_t n = 0; n < m_pSite.size(); ++n) {
        if (!SiteEnabled(n))
            m_pSite[n]->Disable();
    }
    // The scope lasts as long as the controls are off. A second call with false keeps the existing
    // scope instead of replacing it.
    if (bOn)
        m_run.reset();
    else if (!m_run)
        m_run.emplace(this, [this] { m_bStop = true; });
}

// Update repaints at once; the handlers stay busy in loops, and without it the text would not be
// drawn until they return to the event loop.
void CDlgChartList::SetStatus(const std::string& text)
{
    m_strStatus = text;
    m_pStatus->SetLabel(U(text));
    m_pStatus->Update();
}

// Deletes from the last row up, so the indexes of the remaining rows don't move. The status
// changes at every 200 rows and at the end: 450 rows show 200, 400 and 450.
void CDlgChartList::ClearList()
{
    CBusyScope busy;
    const long nRows = m_pList->GetItemCount();
    if (nRows > 0)
        m_pList->EnsureVisible(0);
    for (long n = nRows - 1; n >= 0; --n) {
        m_pList->DeleteItem(n);
        if ((nRows - n) % 200 == 0 || n == 0)
            SetStatus(zb::Sprintf("リスト削除中:[%ld/%ld]", nRows - n, nRows));
    }
}

// Replaces the rows of the list with the result of a query. The old rows go first, so a failed or
// empty query leaves an empty list. Both early returns come before Freeze, which keeps Freeze and
// Thaw paired.
void CDlgChartList::LoadList(const std::string& name, const std::string& sql)
{
    if (m_pList->GetItemCount() > 0)
        ClearList();
    std::vector<CChartListMaint::SRow> rows;
    if (!m_pMaint->LoadList(name, sql, rows))
        return;
    if (rows.empty()) {
        SetStatus("該当するデータはありません");
        return;
    }
    int nSiteWidth = m_pList->GetTextExtent("site").GetWidth();
    m_pList->Freeze();
    for (size_t i = 0; i < rows.size(); ++i) {
        // The cells are set by the index that InsertItem returns, which is where the row really
        // went.
        const long nRow = m_pList->InsertItem(static_cast<long>(i), U(rows[i].m_code));
        m_pList->SetItem(nRow, 1, U(rows[i].m_name));
        m_pList->SetItem(nRow, 2, U(rows[i].m_site));
        // The site column grows to its widest text and never gets narrower than its heading.
        nSiteWidth = std::max(nSiteWidth, m_pList->GetTextExtent(U(rows[i].m_site)).GetWidth());
        // 1200 rows report 500 and 1000 here; the total follows after the loop.
        if ((i + 1) % 500 == 0)
            SetStatus(zb::Sprintf("抽出中:%d件抽出しました。", static_cast<int>(i + 1)));
    }
    m_pList->Thaw();
    SetStatus(zb::Sprintf("終了:%d件抽出しました。", static_cast<int>(rows.size())));
    m_pList->SetColumnWidth(0, m_pList->GetTextExtent("00000").GetWidth() + m_nMargin);
    m_pList->SetColumnWidth(1, m_pList->GetTextExtent(U("廃止/不明銘柄")).GetWidth() + m_nMargin);
    m_pList->SetColumnWidth(2, nSiteWidth + m_nMargin);
}

void CDlgChartList::OnListAll() { LoadList("CollectList_FromAll", kFromAllSql); }
void CDlgChartList::OnListBord() { LoadList("CollectList_FromBord", kFromBordSql); }
void CDlgChartList::OnListCollect() { LoadList("CollectList_FromCChart", kFromCollectSql); }

// Searching from -1 finds the first selected row, and each later search starts after the last hit,
// so the indexes are ascending. They hold only until rows are added or deleted.
std::vector<long> CDlgChartList::SelectedRows() const
{
    std::vector<long> rows;
    for (long n = m_pList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); n != -1;
         n = m_pList->GetNextItem(n, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.push_back(n);
    return rows;
}

std::string CDlgChartList::SiteLetter() const { return kSiteLetters[m_nSite]; }

CDateTime CDlgChartList::ChosenDate() const
{
    return PickerDay(*m_pDate);
}

// Saves the selected rows to the collect list. A site already in the row wins and the radio button
// only fills an empty one: with Yahoo chosen, a row with "q" stays "q" and an empty one becomes
// "y". The first failure ends the loop, and the rows before it remain saved.
void CDlgChartList::OnAdd()
{
    const std::vector<long> rows = SelectedRows();
    if (rows.empty()) {
        SetStatus(kNoSelection);
        return;
    }
    for (long nRow : rows) {
        const std::string code = m_pList->GetItemText(nRow, 0).utf8_string();
        std::string site = m_pList->GetItemText(nRow, 2).utf8_string();
        if (site.empty())
            site = SiteLetter();
        const int nResult = m_pMaint->AddToCollect(code, site);
        if (nResult == CChartListMaint::kFailed) {
            SetStatus("データのUpdateに失敗しました。");
            return;
        }
        // Written after the save succeeded, so a row that failed keeps its old text.
        m_pList->SetItem(nRow, 2, U(site));
        SetStatus(code + (nResult == CChartListMaint::kUpdated ? "を更新しました。" : "を追加しました。"));
    }
    SetStatus("リストの追加は終了しました。");
    m_pList->SetFocus();
}

// Changes the site column of the list only; nothing is stored until OnAdd saves these rows. Unlike
// OnAdd it overwrites a site that is already there.
void CDlgChartList::OnSetSite()
{
    const std::vector<long> rows = SelectedRows();
    if (rows.empty()) {
        SetStatus(kNoSelection);
        return;
    }
    for (long nRow : rows)
        m_pList->SetItem(nRow, 2, U(SiteLetter()));
    SetStatus("収集サイトの設定をしました。");
    m_pList->SetFocus();
}

// Called for each image from the deletion callbacks. Events are pumped before the flag is tested,
// so a click on 中止 that is already waiting counts for this image and not the next.
bool CDlgChartList::ImageStep(const std::string& text)
{
    UserServices().PumpEvents();
    if (m_bStop)
        return false;
    SetStatus(text);
    return true;
}

// The text is chosen before m_bStop is cleared, or a stopped run would be reported as done. The
// controls come on before SetFocus because a disabled list can't take the focus.
void CDlgChartList::EndRun(const std::string& strDone)
{
    SetStatus(m_bStop ? kStopped : strDone);
    m_bStop = false;
    EnableControls(true);
    m_pList->SetFocus();
}

void CDlgChartList::OnRemove()
{
    const std::vector<long> rows = SelectedRows();
    if (rows.empty()) {
        SetStatus(kNoSelection);
        return;
    }
    if (UserServices().MessageBox("収集リストから削除します。", "", MB_YESNO) != IDYES)
        return;
    // The codes are copied out first, so the loop works without the list's row indexes.
    std::vector<std::string> codes;
    for (long nRow : rows)
        codes.push_back(m_pList->GetItemText(nRow, 0).utf8_string());
    m_bStop = false;
    EnableControls(false);
    for (const std::string& code : codes) {
        if (m_bStop)
            break;
        const int nResult = m_pMaint->RemoveFromCollect(code, m_bWithImages, [&](const CChartListMaint::SImage& image) {
            return ImageStep("[削除]" + code + ":" + image.m_date.Format("%y/%m/%d"));
        });
        if (nResult == CChartListMaint::kNone) {
            // Without images the callback may have had no turn to pump events, so it is done here
            // to let 中止 through before the next stock.
            UserServices().PumpEvents();
            SetStatus("[削除] " + code + " 該当なし");
        } else if (nResult == CChartListMaint::kDone) {
            SetStatus(code + " 削除しました");
        }
    }
    // The final text is to tell how the deletions ended. The flag is kept over the reload, so a
    // change to it during the reload has no effect on what EndRun reports.
    const bool bStopped = m_bStop;
    // The reload shows what is left in the collect list, whichever query filled the list before.
    OnListCollect();
    m_bStop = bStopped;
    EndRun("データを削除しました。");
}

// Works on images of all stocks up to the chosen day in one call, without regard to the selection.
void CDlgChartList::OnDeleteAllImages()
{
    if (UserServices().MessageBox("指定日以前の全銘柄の画像を削除します。", "", MB_YESNO) != IDYES)
        return;
    m_bStop = false;
    EnableControls(false);
    const CDateTime upTo = ChosenDate();
    const int nResult = m_pMaint->DeleteImages("", &upTo, false, [this](const CChartListMaint::SImage& image) {
        return ImageStep("[削除] " + image.m_filename);
    });
    // Nothing matched, so EndRun and its "deleted" message are skipped and the controls are
    // restored here. m_bStop is not cleared on this path; each run clears it at its start.
    if (nResult == CChartListMaint::kNone) {
        EnableControls(true);
        SetStatus("[削除] 指定日以前のリストはありません");
        return;
    }
    EndRun("画像を削除しました。");
}

// Makes one call per selected stock. The row indexes stay valid during the loop because images are
// deleted but no rows are. The day is read once, so the same limit applies to each stock.
void CDlgChartList::OnDeleteSelectedImages()
{
    const std::vector<long> rows = SelectedRows();
    if (rows.empty()) {
        SetStatus(kNoSelection);
        return;
    }
    if (UserServices().MessageBox("画像を削除します。", "", MB_YESNO) != IDYES)
        return;
    m_bStop = false;
    EnableControls(false);
    const CDateTime upTo = ChosenDate();
    for (long nRow : rows) {
        if (m_bStop)
            break;
        const std::string code = m_pList->GetItemText(nRow, 0).utf8_string();
        const int nResult = m_pMaint->DeleteImages(code, &upTo, false, [&](const CChartListMaint::SImage& image) {
            return ImageStep("[削除] " + code + ":" + image.m_date.Format("%y/%m/%d"));
        });
        if (nResult == CChartListMaint::kNone) {
            UserServices().PumpEvents();
            SetStatus("[削除] " + code + " 該当なし");
        }
    }
    EndRun("画像を削除しました。");
}

// 1 switches a row on whatever its state, -1 switches on just the rows that were off, and other
// values switch it off. With rows 0 and 2 of four selected, inverting leaves 1 and 3. The mask
// includes the focus state, so a row that is switched off loses the focus mark too.
void CDlgChartList::SelectRows(int nHow)
{
    CBusyScope busy;
    const long nRows = m_pList->GetItemCount();
    for (long n = 0; n < nRows; ++n) {
        const bool bSelected = m_pList->GetItemState(n, wxLIST_STATE_SELECTED) != 0;
        const bool bOn = nHow == 1 || (nHow == -1 && !bSelected);
        m_pList->SetItemState(n, bOn ? wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED : 0,
                              wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    }
    m_pList->SetFocus();
    SetStatus("");
}

void CDlgChartList::OnClose(wxCloseEvent& event)
{
    // Skip passes the event on to wxDialog, which closes the window by acting as the cancel
    // button. Its handler calls ClearList again, which then finds no rows.
    ClearList();
    event.Skip();
}
