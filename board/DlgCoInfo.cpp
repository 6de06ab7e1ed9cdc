/*
 * Runs a modeless window about one stock: facts, dated memos, collected chart pictures and a
 * composition pie. The owner sets the source and code, then calls Create, which builds the
 * controls, fills the stock list and passes the selection to DispInfo. DispInfo cuts the code out
 * of the list entry, reads the facts and reopens m_memos and m_images, whose current positions
 * decide what the Show methods display and which buttons are on. The button handlers move or
 * change those two stores and then call a Show method again, while the pictures are drawn at paint
 * time by PaintImages. Closing goes through EndWindow, which reports to the owner later, outside
 * the event.
 */
#include "board/DlgCoInfo.h"

#include "app/WindowPlacer.h"
#include "app/model/ZembraxAppCore.h"
#include "board/CompositionPie.h"
#include "board/DlgYes.h"
#include "board/DlgYesNo.h"
#include "board/ReturnToTab.h"
#include "board/model/ZembraxDocData.h"
#include "chart/model/ChartDocData.h"
#include "platform/DbException.h"
#include "platform/Text.h"
#include "platform/UserServices.h"
#include "platform/ui/DialogFit.h"
#include "platform/ui/EntryCombo.h"
#include "platform/ui/FontTable.h"
#include "platform/ui/IconArt.h"

#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

namespace {

// The models hold UTF-8 in std::string, so text passes through here on its way to wx, and
// utf8_string() takes it back.
wxString U(const std::string& s) { return wxString::FromUTF8(s); }

constexpr const char* kDispInfo = "CDlgCoInfo::DispInfo";
constexpr const char* kNoImage = "収集チャートはありません";
constexpr unsigned kWPosMask = 128;

// Dereferences without a test, so the application core has to exist before this window is used.
CZembraxAppCore& Core() { return *GetAppCore(); }

// An image file drawn stretched over a rectangle; a file that cannot be read draws nothing.
void DrawImageFile(wxDC& dc, const std::string& strPath, const wxRect& rc)
{
    // wxImage::Scale needs a positive width and height, and an area squeezed to nothing can still
    // be asked to paint.
    if (strPath.empty() || rc.width <= 0 || rc.height <= 0)
        return;
    // Until the function returns this mutes wx's own error messages, which a missing or damaged
    // file would otherwise raise on every repaint.
    wxLogNull noLog;
    wxImage image;
    if (!image.LoadFile(wxString::FromUTF8(strPath)) || !image.IsOk())
        return;
    // The picture takes the exact size of the rectangle, so its proportions are not kept: an
    // 800x400 file in a 200x200 area comes out square.
    dc.DrawBitmap(wxBitmap(image.Scale(rc.width, rc.height, wxIMAGE_QUALITY_HIGH)), rc.x, rc.y, true);
}

} // namespace

// Two-step creation: the constructor makes no native window, so the owner can still set the public
// fields. The image store receives the application directory here, which means the core must
// already be there.
CDlgCoInfo::CDlgCoInfo(wxWindow* pOwner) : m_pOwner(pOwner), m_images(GetAppCore()->m_strAppDir)
{
}

bool CDlgCoInfo::Create()
{
    // Checked before wxDialog::Create, so a refused kind leaves no native window behind.
    if (m_nSourceKind != 0 && m_nSourceKind != 1)
        return false;
    if (!wxDialog::Create(nullptr, wxID_ANY, U("企業情報"), wxDefaultPosition, wxDefaultSize,
                          wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER))
        return false;
    CIconArt::SetSmallIcon(*this, CIconArt::ICON_CHART_MEMO);
    SetFont(MakePointFont("ＭＳ Ｐゴシック", 9));
    // Image handlers are registered for the whole process. The PNG handler serves as the sign that
    // this has been done, so opening the window again does not repeat it.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxInitAllImageHandlers();   // the collected charts are PNG, JPEG or GIF files
    BuildControls();
    // The order matters: the list must be filled before a code can be looked up in it, and
    // DispInfo shows whatever entry is selected by then. Its result is ignored, so the window
    // opens even for a stock without facts.
    FillStockList();
    SelectStock(m_strCode);
    // Agrees with the layout button, which BuildControls has just labelled "4画面", the layout a
    // click would switch to.
    m_bFourImages = false;
    DispInfo(m_cmbStock->GetSelection());
    CWindowPlacer::Attach(this, "Info", kWPosMask);
    return true;
}

// Called once, from Create. Only controls needed directly are kept in members; the others are
// reached by id through SetText and Enable, so their ids must stay unique in the window.
void CDlgCoInfo::BuildControls()
{
    auto button = [this](int nId, const char* pszText, int nWidth = -1) {
        auto* p = new wxButton(this, nId, U(pszText), wxDefaultPosition, wxSize(nWidth, -1), wxBU_EXACTFIT);
        return p;
    };
    auto text = [this](int nId, const char* pszText) { return new wxStaticText(this, nId, U(pszText)); };

    auto* pTop = new wxBoxSizer(wxHORIZONTAL);
    m_cmbStock = new CEntryCombo(this, IDC_STOCK, wxSize(260, -1), wxCB_READONLY);
    pTop->Add(m_cmbStock, 0, wxALL, 3);
    pTop->Add(button(IDC_PREV_STOCK, "←"), 0, wxALL, 3);
    pTop->Add(button(IDC_NEXT_STOCK, "→"), 0, wxALL, 3);
    pTop->AddStretchSpacer();
    pTop->Add(button(wxID_OK, "戻る"), 0, wxALL, 3);

    // Left: the fundamentals and the composition.
    auto* pLeft = new wxBoxSizer(wxVERTICAL);
    m_lstInfo = new wxListCtrl(this, IDC_INFO_LIST, wxDefaultPosition, wxSize(250, 200),
                               wxLC_REPORT | wxLC_HRULES | wxLC_VRULES | wxLC_SINGLE_SEL);
    // The sample text fixes the label column. The data column gets 250 less the width of the
    // sample with two more zeros, plus the label width, which comes to 250 less about two digits.
    // If the sample measures 130 and the longer one 142, the columns are 130 and 238 wide.
    const wxString strSample = U("レーティング(Infoseek)00");
    const int nLabelWidth = m_lstInfo->GetTextExtent(strSample).x;
    m_lstInfo->AppendColumn(U("項目"), wxLIST_FORMAT_RIGHT, nLabelWidth);
    m_lstInfo->AppendColumn(U("データ"), wxLIST_FORMAT_LEFT,
                            250 - m_lstInfo->GetTextExtent(strSample + "00").x + nLabelWidth);
    pLeft->Add(m_lstInfo, 1, wxEXPAND | wxALL, 3);
    pLeft->Add(text(wxID_ANY, "事業構成の円グラフ"), 0, wxLEFT | wxTOP, 3);
    m_pPie = new wxPanel(this, IDC_PIE, wxDefaultPosition, wxSize(160, 160));
    // wxAutoBufferedPaintDC requires this background style; wx then erases nothing itself and the
    // paint handler has to cover the whole panel.
    m_pPie->SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_pPie->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxAutoBufferedPaintDC dc(m_pPie);
        CCompositionPie::Draw(dc, wxRect(m_pPie->GetClientSize()), m_strComposition);
    });
    pLeft->Add(m_pPie, 0, wxALL, 3);
    pLeft->Add(text(wxID_ANY, "事業構成"), 0, wxLEFT, 3);
    // The four numbered lines are a placeholder until ShowFacts sets the text. wxST_NO_AUTORESIZE
    // keeps the 250x48 box from changing size with each new composition.
    pLeft->Add(new wxStaticText(this, IDC_COMPOSITION, "1\n2\n3\n4", wxDefaultPosition, wxSize(250, 48),
                                wxST_NO_AUTORESIZE),
               0, wxALL, 3);

    // Right: the memos above the images.
    auto* pMemoBox = new wxStaticBoxSizer(wxVERTICAL, this, U("メモ"));
    auto* pMemoRow = new wxBoxSizer(wxHORIZONTAL);
    m_edtMemoDate = new wxTextCtrl(this, IDC_MEMO_DATE, "", wxDefaultPosition, wxSize(80, -1));
    zbui::FitWidestValue(m_edtMemoDate, zbui::kWidestDay);
    pMemoRow->Add(m_edtMemoDate, 0, wxALL, 2);
    pMemoRow->Add(new wxStaticText(this, IDC_MEMO_WEEKDAY, "", wxDefaultPosition, wxSize(30, -1)), 0,
                  wxALIGN_CENTER_VERTICAL | wxALL, 2);
    // The element type of the braced list is deduced from its first entry, so only that one spells
    // out std::pair; without it the loop does not compile.
    for (auto [nId, pszText] : {std::pair{IDC_MEMO_OLDEST, "|←"}, {IDC_MEMO_OLDER, "←"}, {IDC_MEMO_NEWER, "→"},
                                {IDC_MEMO_NEWEST, "→|"}})
        pMemoRow->Add(button(nId, pszText), 0, wxALL, 1);
    pMemoRow->Add(new wxStaticText(this, IDC_MEMO_PAGE, "000/000", wxDefaultPosition, wxSize(60, -1)), 0,
                  wxALIGN_CENTER_VERTICAL | wxALL, 2);
    pMemoRow->AddStretchSpacer();
    for (auto [nId, pszText] : {std::pair{IDC_MEMO_CLEAR, "画面消去"}, {IDC_MEMO_OVERWRITE, "上書"},
                                {IDC_MEMO_ADD, "追加"}, {IDC_MEMO_DELETE, "削除"}})
        pMemoRow->Add(button(nId, pszText), 0, wxALL, 1);
    pMemoBox->Add(pMemoRow, 0, wxEXPAND);
    m_edtMemo = new wxTextCtrl(this, IDC_MEMO, "", wxDefaultPosition, wxSize(420, 110), wxTE_MULTILINE);
    pMemoBox->Add(m_edtMemo, 0, wxEXPAND | wxALL, 2);

    auto* pImageRow = new wxBoxSizer(wxHORIZONTAL);
    // Read-only, since the date belongs to the picture being shown; the memo date above is typed
    // by the user.
    pImageRow->Add(new wxTextCtrl(this, IDC_IMAGE_DATE, "", wxDefaultPosition, wxSize(80, -1), wxTE_READONLY), 0,
                   wxALL, 2);
    pImageRow->Add(new wxStaticText(this, IDC_IMAGE_WEEKDAY, "", wxDefaultPosition, wxSize(30, -1)), 0,
                   wxALIGN_CENTER_VERTICAL | wxALL, 2);
    for (auto [nId, pszText] : {std::pair{IDC_IMAGE_OLDEST, "|←"}, {IDC_IMAGE_OLDER, "←"}, {IDC_IMAGE_NEWER, "→"},
                                {IDC_IMAGE_NEWEST, "→|"}})
        pImageRow->Add(button(nId, pszText), 0, wxALL, 1);
    pImageRow->Add(new wxStaticText(this, IDC_IMAGE_PAGE, "000/000", wxDefaultPosition, wxSize(60, -1)), 0,
                   wxALIGN_CENTER_VERTICAL | wxALL, 2);
    pImageRow->AddStretchSpacer();
    pImageRow->Add(button(IDC_IMAGE_LAYOUT, "4画面"), 0, wxALL, 1);
    pImageRow->Add(button(IDC_IMAGE_DELETE, "画像削除"), 0, wxALL, 1);
    m_pImageArea = new wxPanel(this, IDC_IMAGE_AREA, wxDefaultPosition, wxSize(420, 240), wxBORDER_SUNKEN);
    m_pImageArea->SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Paints from the state of m_images and m_bFourImages at that moment, so a handler only has to
    // change that state and refresh the panel.
    m_pImageArea->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxAutoBufferedPaintDC dc(m_pImageArea);
        PaintImages(dc, wxRect(m_pImageArea->GetClientSize()));
    });

    auto* pRight = new wxBoxSizer(wxVERTICAL);
    pRight->Add(pMemoBox, 0, wxEXPAND | wxALL, 3);
    pRight->Add(pImageRow, 0, wxEXPAND | wxLEFT | wxRIGHT, 3);
    pRight->Add(m_pImageArea, 1, wxEXPAND | wxALL, 3);

    auto* pMain = new wxBoxSizer(wxHORIZONTAL);
    pMain->Add(pLeft, 0, wxEXPAND);
    pMain->Add(pRight, 1, wxEXPAND);
    auto* pAll = new wxBoxSizer(wxVERTICAL);
    pAll->Add(pTop, 0, wxEXPAND);
    pAll->Add(pMain, 1, wxEXPAND);
    // Has to come before SetSizerAndFit, which takes the smallest window size from the controls as
    // they are then.
    zbui::FitControlsToTexts(this);
    SetSizerAndFit(pAll);

    // Button events travel up from the button to the dialog, so binding here by id needs no
    // pointer to the button. The callback is copied into the handler and lives as long as the
    // binding.
    auto on = [this](int nId, std::function<void()> fn) {
        Bind(wxEVT_BUTTON, [fn](wxCommandEvent&) { fn(); }, nId);
    };
    // The event is not skipped, so wxDialog's own handling of wxID_OK does not run and closing is
    // left to EndWindow.
    on(wxID_OK, [this] { EndWindow(1); });
    on(IDC_PREV_STOCK, [this] { OnStockStep(-1); });
    on(IDC_NEXT_STOCK, [this] { OnStockStep(1); });
    on(IDC_MEMO_OLDEST, [this] { OnMemoMove(CCoInfoMemos::kOldest); });
    on(IDC_MEMO_OLDER, [this] { OnMemoMove(CCoInfoMemos::kOlder); });
    on(IDC_MEMO_NEWER, [this] { OnMemoMove(CCoInfoMemos::kNewer); });
    on(IDC_MEMO_NEWEST, [this] { OnMemoMove(CCoInfoMemos::kNewest); });
    // Empties the edit box only; the stored memo stays as it is until overwrite or delete.
    on(IDC_MEMO_CLEAR, [this] {
        m_edtMemo->Clear();
        m_edtMemo->SetFocus();
    });
    on(IDC_MEMO_ADD, [this] { OnMemoAdd(); });
    on(IDC_MEMO_DELETE, [this] { OnMemoDelete(); });
    on(IDC_MEMO_OVERWRITE, [this] { OnMemoOverwrite(); });
    on(IDC_IMAGE_OLDEST, [this] { OnImageMove(CCoInfoImages::kOldest); });
    on(IDC_IMAGE_OLDER, [this] { OnImageMove(CCoInfoImages::kOlder); });
    on(IDC_IMAGE_NEWER, [this] { OnImageMove(CCoInfoImages::kNewer); });
    on(IDC_IMAGE_NEWEST, [this] { OnImageMove(CCoInfoImages::kNewest); });
    on(IDC_IMAGE_LAYOUT, [this] { OnImageLayout(); });
    on(IDC_IMAGE_DELETE, [this] { OnImageDelete(); });
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { DispInfo(m_cmbStock->GetSelection()); }, IDC_STOCK);
    // Skip lets the native control finish its own handling of the lost focus, which wx requires of
    // kill-focus handlers.
    m_edtMemoDate->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        event.Skip();
        OnMemoDateLeft();
    });
    // The close event is taken over without destroying anything: the owner does that after
    // m_fnClosed.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { EndWindow(2); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndWindow(2); }, wxID_CANCEL);
    // By default wx sends Esc to the affirmative button when a dialog has no cancel button. That
    // would be "戻る" here, which reports 1 instead of 2.
    SetEscapeId(wxID_CANCEL);
    CReturnToTab::Install(this);
}

// Entries read "code:name", for example "1234:ABC", and DispInfo depends on that form. Items
// without a code are left out, so an index in the combo is not an index in the source. A missing
// source gives an empty list.
void CDlgCoInfo::FillStockList()
{
    std::vector<std::string> entries;
    if (m_nSourceKind == 0 && m_pBoardDoc) {
        entries.reserve(m_pBoardDoc->m_BordData.size());
        for (const CDownData& entry : m_pBoardDoc->m_BordData)
            if (!entry.m_code.empty())
                entries.push_back(entry.m_code + ":" + entry.m_name);
    } else if (m_nSourceKind == 1 && m_pChartDoc) {
        for (int n = 0; n < m_pChartDoc->GetListCount(); ++n)
            if (!m_pChartDoc->GetListCode(n).empty())
                entries.push_back(m_pChartDoc->GetListCode(n) + ":" + m_pChartDoc->GetListName(n));
    }
    m_cmbStock->SetEntries(std::move(entries));
}

void CDlgCoInfo::SelectStock(const std::string& strCode)
{
    // A code that is not found leaves the selection as it was.
    const int nAt = m_cmbStock->Entries().FindPrefix(strCode);
    if (nAt >= 0)
        m_cmbStock->SetSelection(nAt);
}

// Central step for every change of stock, whether it comes from Create, the combo or the arrow
// buttons. The facts are read first and decide whether the memos and images are opened at all.
bool CDlgCoInfo::DispInfo(int nIndex)
{
    // An index outside the list, such as -1 for no selection, gives an empty entry and with it an
    // empty title and code.
    const std::string strEntry = nIndex >= 0 && nIndex < static_cast<int>(m_cmbStock->GetCount())
                                     ? m_cmbStock->GetString(static_cast<unsigned>(nIndex)).utf8_string()
                                     : std::string();
    SetTitle(U(strEntry));
    // The first colon ends the code, so a name may contain colons itself: "1234:A:B" gives "1234".
    // An entry without a colon gives an empty code.
    const size_t nColon = strEntry.find(':');
    m_strCode = nColon == std::string::npos ? std::string() : strEntry.substr(0, nColon);
    try {
        SCoInfoFacts facts;
        if (!CCoInfoFacts::Read(m_strCode, facts))
            return false;
        ShowFacts(facts);
        // Opened anew for each stock. This is also what brings the memo buttons back after
        // MemoFailed has closed the memos.
        m_memos.Open(m_strCode);
        if (m_memos.GetCount() == 0)
            ShowNoMemo();
        else
            ShowMemo();
        m_images.Open(m_strCode);
        if (m_images.GetCount() == 0)
            ShowNoChartImage();
        else
            ShowChartImage();
    } catch (const CDaoException& e) {
        Core().m_errReporter.ReportDaoException(&e, ZB_HERE, kDispInfo, "");
        return false;
    }
    Refresh(false);
    return true;
}

void CDlgCoInfo::ShowFacts(const SCoInfoFacts& facts)
{
    // The pie's paint handler reads this member, so it is set before the pie is refreshed below.
    m_strComposition = facts.strComposition;
    SetText(IDC_COMPOSITION, m_strComposition);
    m_lstInfo->DeleteAllItems();
    for (const auto& [strLabel, strValue] : facts.rows) {
        // Inserting at the current item count appends, which keeps the rows in the order of
        // facts.rows; the returned row number then takes the value for the second column.
        const long nRow = m_lstInfo->InsertItem(m_lstInfo->GetItemCount(), U(strLabel));
        m_lstInfo->SetItem(nRow, 1, U(strValue));
    }
    m_pPie->Refresh(false);
}

// ---- memos

void CDlgCoInfo::ShowMemo()
{
    // Needs at least one memo, because Current is read without a test; the callers check the count
    // or have just added or overwritten one.
    const CDaoMemo& memo = m_memos.Current();
    m_dtMemo = memo.m_date;
    // ChangeValue, unlike SetValue, sends no text event, so filling the box is not taken for
    // typing.
    m_edtMemoDate->ChangeValue(U(m_dtMemo.Format("%y/%m/%d")));
    SetText(IDC_MEMO_WEEKDAY, CCoInfoMemos::WeekdayText(m_dtMemo));
    m_edtMemo->ChangeValue(U(memo.m_memo));
    SetText(IDC_MEMO_PAGE, CCoInfoMemos::PageLabel(m_memos.GetCount(), m_memos.GetPosition()));
    EnableMemoButtons(true, true);
    // Narrows the paging that the line above switched on: both backward buttons go off at the
    // oldest memo and both forward ones at the newest. A memo that is both leaves all four off.
    Enable(IDC_MEMO_OLDEST, !m_memos.IsOldest());
    Enable(IDC_MEMO_OLDER, !m_memos.IsOldest());
    Enable(IDC_MEMO_NEWER, !m_memos.IsNewest());
    Enable(IDC_MEMO_NEWEST, !m_memos.IsNewest());
}

void CDlgCoInfo::ShowNoMemo()
{
    // With nothing stored the date starts at today, ready for a first memo.
    m_dtMemo = CDateTime::Today();
    m_edtMemoDate->ChangeValue(U(m_dtMemo.Format("%y/%m/%d")));
    SetText(IDC_MEMO_WEEKDAY, CCoInfoMemos::WeekdayText(m_dtMemo));
    SetText(IDC_MEMO_PAGE, "000/000");
    m_edtMemo->ChangeValue(U("メモはありません"));
    EnableMemoButtons(false, false);
    // EnableMemoButtons leaves the add button on only while the memos are open; here it is
    // switched on in any case. OnMemoAdd tests IsOpen again itself.
    Enable(IDC_MEMO_ADD, true);
}

void CDlgCoInfo::EnableMemoButtons(bool bPaging, bool bEdit)
{
    for (int nId : {IDC_MEMO_OLDEST, IDC_MEMO_OLDER, IDC_MEMO_NEWER, IDC_MEMO_NEWEST})
        Enable(nId, bPaging);
    Enable(IDC_MEMO_OVERWRITE, bEdit);
    Enable(IDC_MEMO_DELETE, bEdit);
    // Adding needs no existing memo, only open memos, so the button can stay on when overwrite and
    // delete are off.
    Enable(IDC_MEMO_ADD, bEdit || m_memos.IsOpen());
}

void CDlgCoInfo::OnMemoMove(CCoInfoMemos::EMove move)
{
    // A move needs a current memo to start from, so closed or empty memos ignore the command.
    if (!m_memos.IsOpen() || m_memos.GetCount() == 0)
        return;
    m_memos.Move(move);
    ShowMemo();
}

void CDlgCoInfo::OnMemoDateLeft()
{
    // Brings the weekday in line with the typed date. An invalid date raises no message here, so
    // the user can leave the box freely; TakeMemoInput refuses it on saving.
    m_dtMemo = CCoInfoMemos::ParseDate(m_edtMemoDate->GetValue().utf8_string());
    SetText(IDC_MEMO_WEEKDAY, CCoInfoMemos::WeekdayText(m_dtMemo));
}

bool CDlgCoInfo::TakeMemoInput(CDateTime& date, std::string& strText)
{
    // Parsed from the box again instead of taken from m_dtMemo, so the result does not depend on
    // the box having lost the focus.
    date = CCoInfoMemos::ParseDate(m_edtMemoDate->GetValue().utf8_string());
    if (!date.IsValid()) {
        Tell("日付が正しくありません");
        return false;
    }
    strText = m_edtMemo->GetValue().utf8_string();
    // The limit applies to what MemoBytes counts, not to the length of the UTF-8 string. A memo of
    // exactly kMaxMemoBytes is accepted.
    if (CCoInfoMemos::MemoBytes(strText) > CCoInfoMemos::kMaxMemoBytes) {
        Tell("メモが長すぎます");
        return false;
    }
    return true;
}

void CDlgCoInfo::OnMemoAdd()
{
    CDateTime date;
    std::string strText;
    // The tests run left to right: with closed memos no question appears, and the input is read
    // only after the user agrees. Bad input therefore gets its message after the question, and
    // nothing is stored.
    if (!m_memos.IsOpen() || !Ask("このメモを追加します") || !TakeMemoInput(date, strText))
        return;
    try {
        m_memos.Add(date, strText);
    } catch (const CDaoException& e) {
        MemoFailed("メモの追加に失敗しました。\n", e);
        return;
    }
    // Shows the memo that Add left as the current one, with the new page count.
    ShowMemo();
    Tell("追加しました");
}

void CDlgCoInfo::OnMemoDelete()
{
    if (!m_memos.IsOpen() || m_memos.GetCount() == 0 || !Ask("このメモを削除します"))
        return;
    try {
        m_memos.Delete();
    } catch (const CDaoException& e) {
        MemoFailed("メモの削除に失敗しました。\n", e);
        return;
    }
    // Deleting the last memo leaves nothing current, and ShowMemo must not be called then.
    if (m_memos.GetCount() == 0)
        ShowNoMemo();
    else
        ShowMemo();
    Tell("削除しました");
}

void CDlgCoInfo::OnMemoOverwrite()
{
    CDateTime date;
    std::string strText;
    // Same order of tests as for adding, but there must also be a memo to replace.
    if (!m_memos.IsOpen() || m_memos.GetCount() == 0 || !Ask("このメモを上書きします") ||
        !TakeMemoInput(date, strText))
        return;
    try {
        m_memos.Overwrite(date, strText);
    } catch (const CDaoException& e) {
        MemoFailed("データのUpdateに失敗しました。\n", e);
        return;
    }
    ShowMemo();
    Tell("上書きしました");
}

// Shared end of a failed add, delete or overwrite. pszWhat carries its own line break, and the
// database's description and error code follow it.
void CDlgCoInfo::MemoFailed(const char* pszWhat, const CDaoException& e)
{
    UserServices().MessageBox(std::string(pszWhat) + e.m_strDescription + zb::Sprintf("\nERROR CODE:%ld", e.m_nErrorCode),
                              "", MB_OK);
    // The memos stay closed, and their buttons off, until the stock is shown again.
    m_memos.Close();
    // Must follow Close: the add button depends on IsOpen, so it would stay on if the memos were
    // still open.
    EnableMemoButtons(false, false);
}

// ---- images

void CDlgCoInfo::ShowChartImage()
{
    // Needs at least one image, as Current is read without a test; the callers check the count
    // first.
    const SChartImage& image = m_images.Current();
    m_dtImage = image.date;
    SetText(IDC_IMAGE_DATE, m_dtImage.Format("%y/%m/%d"));
    SetText(IDC_IMAGE_WEEKDAY, CCoInfoMemos::WeekdayText(m_dtImage));
    SetText(IDC_IMAGE_PAGE, CCoInfoMemos::PageLabel(m_images.GetCount(), m_images.GetPosition()));
    for (int nId : {IDC_IMAGE_OLDEST, IDC_IMAGE_OLDER, IDC_IMAGE_NEWER, IDC_IMAGE_NEWEST, IDC_IMAGE_LAYOUT})
        Enable(nId, true);
    // Delete acts on the current image alone, so it is offered only while that image is the one on
    // screen.
    Enable(IDC_IMAGE_DELETE, !m_bFourImages);
    Enable(IDC_IMAGE_OLDEST, !m_images.IsOldest());
    Enable(IDC_IMAGE_OLDER, !m_images.IsOldest());
    Enable(IDC_IMAGE_NEWER, !m_images.IsNewest());
    Enable(IDC_IMAGE_NEWEST, !m_images.IsNewest());
    // No picture is loaded here; the repaint does that through PaintImages.
    m_pImageArea->Refresh();
}

void CDlgCoInfo::ShowNoChartImage()
{
    m_dtImage = CDateTime::Today();
    SetText(IDC_IMAGE_DATE, m_dtImage.Format("%y/%m/%d"));
    SetText(IDC_IMAGE_WEEKDAY, CCoInfoMemos::WeekdayText(m_dtImage));
    SetText(IDC_IMAGE_PAGE, "000/000");
    // The layout button goes off as well, but m_bFourImages is kept, so the next stock with images
    // appears in the layout chosen before.
    for (int nId : {IDC_IMAGE_OLDEST, IDC_IMAGE_OLDER, IDC_IMAGE_NEWER, IDC_IMAGE_NEWEST, IDC_IMAGE_LAYOUT,
                    IDC_IMAGE_DELETE})
        Enable(nId, false);
    m_pImageArea->Refresh();
}

void CDlgCoInfo::OnImageMove(CCoInfoImages::EMove move)
{
    if (m_images.GetCount() == 0)
        return;
    m_images.Move(move);
    ShowChartImage();
}

void CDlgCoInfo::OnImageLayout()
{
    m_bFourImages = !m_bFourImages;
    // The button names the layout the next click leads to, not the present one.
    SetText(IDC_IMAGE_LAYOUT, m_bFourImages ? "1画面" : "4画面");
    // Goes through ShowChartImage rather than a bare refresh because the delete button depends on
    // the layout too.
    if (m_images.GetCount() > 0)
        ShowChartImage();
}

void CDlgCoInfo::OnImageDelete()
{
    if (m_images.GetCount() == 0 || !Ask("画像を削除します。"))
        return;
    try {
        m_images.DeleteCurrent(Core().m_errReporter);
    } catch (const CDaoException& e) {
        // On a database error the display stays as it was and no success message follows.
        Core().m_errReporter.ReportDaoException(&e, ZB_HERE, "CDlgCoInfo::OnImageDelete", "");
        return;
    }
    if (m_images.GetCount() == 0)
        ShowNoChartImage();
    else
        ShowChartImage();
    Tell("削除しました。");
}

// Only draws and changes no state of the window, so it can run at any time and on any device. The
// picture files are read again on each call.
void CDlgCoInfo::PaintImages(wxDC& dc, const wxRect& rc)
{
    // With wxBG_STYLE_PAINT nothing has been erased beforehand, so the old picture would show
    // wherever nothing new is drawn.
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    dc.SetFont(MakePointFont("ＭＳ Ｐゴシック", 10));
    if (m_images.GetCount() == 0) {
        dc.DrawText(U(kNoImage), rc.x + 4, rc.y + 4);
        return;
    }
    if (!m_bFourImages) {
        const SChartImage& image = m_images.Current();
        // A status other than 0 means there is a text to show instead of a picture, and the file
        // is not opened.
        if (image.nStatus != 0)
            dc.DrawText(U(image.strStatus), rc.x + 4, rc.y + 4);
        else
            DrawImageFile(dc, m_images.ResolvePath(image.strFilename), rc);
        return;
    }
    const int nMidX = rc.x + rc.width / 2;
    const int nMidY = rc.y + rc.height / 2;
    // wxRect built from two points includes both, hence the +1 that keeps neighbours from
    // overlapping. For a 400x200 area at 0,0 the middle is 200,100: the top right runs from 201,0
    // to 399,100, the top left from 0,0 to 200,100, and the lower two start at y 101.
    const wxRect quads[4] = {wxRect(wxPoint(nMidX + 1, rc.y), wxPoint(rc.GetRight(), nMidY)),
                             wxRect(wxPoint(rc.x, rc.y), wxPoint(nMidX, nMidY)),
                             wxRect(wxPoint(nMidX + 1, nMidY + 1), wxPoint(rc.GetRight(), rc.GetBottom())),
                             wxRect(wxPoint(rc.x, nMidY + 1), wxPoint(nMidX, rc.GetBottom()))};
    const wxPoint captions[4] = {{nMidX, rc.y}, {rc.x, rc.y}, {nMidX, nMidY}, {rc.x, nMidY}};
    // quads and captions have four entries each, so the number asked for must not exceed that.
    // With fewer images the loops stop early and the remaining quadrants stay blank.
    const std::vector<SChartImage> images = m_images.FromCurrent(4);
    for (size_t n = 0; n < images.size(); ++n)
        if (images[n].nStatus == 0)
            DrawImageFile(dc, m_images.ResolvePath(images[n].strFilename), quads[n]);
    // White on a solid black ground keeps the captions readable over any picture. They are drawn
    // in a second pass so that no picture covers them.
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    dc.SetTextBackground(*wxBLACK);
    dc.SetTextForeground(*wxWHITE);
    for (size_t n = 0; n < images.size(); ++n) {
        std::string strCaption = images[n].date.Format("%y/%m/%d");
        if (images[n].nStatus != 0)
            strCaption += " " + images[n].strStatus;
        dc.DrawText(U(strCaption), captions[n]);
    }
    // The device belongs to the caller, so transparent background and black text are put back.
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(*wxBLACK);
}

// ---- the stock list and closing

void CDlgCoInfo::OnStockStep(int nStep)
{
    const int nCount = static_cast<int>(m_cmbStock->GetCount());
    if (nCount == 0)
        return;
    // Wraps at both ends. The remainder in C++ keeps the sign, so the count is added before the
    // second one: with 5 entries, stepping back from 0 gives -1, then 4, the last entry; stepping
    // on from 4 gives 0.
    const int nIndex = ((m_cmbStock->GetSelection() + nStep) % nCount + nCount) % nCount;
    // SetSelection sends no combo event, so DispInfo has to be called by hand.
    m_cmbStock->SetSelection(nIndex);
    DispInfo(nIndex);
}

void CDlgCoInfo::EndWindow(int nResult)
{
    // The button and the close box can both arrive before the owner destroys the window; the flag
    // makes sure that the owner is told once.
    if (m_bClosing)
        return;
    m_bClosing = true;
    m_memos.Close();
    Hide();   // its place is kept now
    // The owner destroys the window once this event has been handled.
    CallAfter([this, nResult] {
        // The callback may destroy this window, so nothing may touch a member after it.
        if (m_fnClosed)
            m_fnClosed(nResult);
    });
}

bool CDlgCoInfo::Ask(const std::string& strText)
{
    CDlgYesNo dlg(this);
    dlg.m_strText = strText;
    // Any other way out of the question, such as closing it, counts as no.
    return dlg.ShowModal() == wxID_OK;
}

void CDlgCoInfo::Tell(const std::string& strText)
{
    CDlgYes dlg(this);
    dlg.m_strText = strText;
    dlg.ShowModal();
}

void CDlgCoInfo::SetText(int nId, const std::string& strText)
{
    if (wxWindow* pWindow = FindWindow(nId)) {
        // A text control's content is its value, not its label, so it needs ChangeValue; static
        // texts take SetLabel. An id that is not in the window is ignored.
        if (auto* pEdit = dynamic_cast<wxTextCtrl*>(pWindow))
            pEdit->ChangeValue(U(strText));
        else
            pWindow->SetLabel(U(strText));
    }
}

// Within this class the name hides wxWindow::Enable(bool). The call below reaches that one because
// it goes through a wxWindow pointer.
void CDlgCoInfo::Enable(int nId, bool bEnable)
{
    if (wxWindow* pWindow = FindWindow(nId))
        pWindow->Enable(bEnable);
}
