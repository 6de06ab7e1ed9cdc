/*
 * Lets the user write up to one expression per row, with a name, bounds and decimals, and searches
 * the stocks by running them as scripts. TakeSetting and ShowSetting move the form to and from an
 * SRosokuSetting, which saving, loading and searching share. The row names double as the titles of
 * the calculated list columns, so editing a name or its decimals changes the list model at once,
 * and the column title serves as the last accepted name. Search checks the names, the bounds and
 * the function file, prepares the script host, and runs the pass either in debug steps or under a
 * watch with a time limit.
 */
#include "screen/DlgSerchRosoku.h"

#include "app/model/ZembraxAppCore.h"
#include "board/MyEdit.h"
#include "board/lists/MyListCtrl3.h"
#include "platform/Text.h"
#include "platform/UserServices.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/DialogFit.h"
#include "screen/PickerDate.h"
#include "screen/RosokuDebugUi.h"
#include "screen/RosokuWaitUi.h"
#include "screen/model/RosokuDebugRun.h"
#include "screen/model/RosokuWatch.h"
#include "screen/model/RosokuScreen.h"
#include "screen/model/RosokuScript.h"
#include "screen/model/RosokuSearchHost.h"
#include "screen/model/ScreenCondition.h"
#include "platform/ui/FileChooser.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

const CDlgScreenFrame::SKind CDlgSerchRosoku::kKind = {5,    "スクリプト検索", "rosoku2", "S5", 1024,
                                                       "検索5", "スクリプト検索データ", "CDlgSerchRosoku",
                                                       CIconArt::ICON_SCREENING,
    {"ボード上の銘柄から", IDC_BOARD_STOCKS, "全銘柄から", IDC_ALL_STOCKS, false}};

// Each row lists the ids of the check box, the name, the expression, the lower bound, the upper
// bound and the decimals. BuildRows picks them by position, so the order matters.
const std::array<std::array<int, 6>, CDlgSerchRosoku::kRows> CDlgSerchRosoku::kRowIds = {{
    {1857, 2058, 2000, 2096, 2097, 1902},
    {1858, 2059, 2001, 2098, 2099, 1903},
    {1859, 2060, 2002, 2100, 2101, 1904},
    {1860, 2061, 2003, 2102, 2103, 1905},
}};

namespace {

wxString U(const std::string& s) { return wxString::FromUTF8(s); }
std::string S(const wxString& s) { return s.utf8_string(); }

} // namespace

CDlgSerchRosoku::CDlgSerchRosoku(wxWindow* pParent) : CDlgScreenFrame(pParent, kKind)
{
    BuildConditions();
    FinishLayout();
}

CDlgSerchRosoku::~CDlgSerchRosoku() = default;

void CDlgSerchRosoku::BuildConditions()
{
    auto* pLeft = new wxBoxSizer(wxVERTICAL);
    auto* pTop = new wxBoxSizer(wxHORIZONTAL);
    pTop->Add(CreateTargetBox(m_pCondBody), 0, wxRIGHT, 4);
    SetSource(0);
    pTop->Add(BuildOptions(), 0);
    pLeft->Add(pTop, 0, wxBOTTOM, 4);
    pLeft->Add(BuildRows(), 0, wxEXPAND);
    m_pCondSizer->Add(pLeft, 1, wxEXPAND);
}

wxSizer* CDlgSerchRosoku::BuildOptions()
{
    auto* pRow = new wxBoxSizer(wxHORIZONTAL);
    auto* pBars = new wxStaticBoxSizer(wxHORIZONTAL, m_pCondBody, U("足"));
    // Only the first radio carries wxRB_GROUP, so the three exclude one another. ShowSetting
    // reaches them by adding 0, 1 or 2 to IDC_BAR_DAY, so the ids must stay consecutive in this
    // order.
    for (const auto& [nId, pszLabel] : {std::pair{int(IDC_BAR_DAY), "日"}, std::pair{int(IDC_BAR_WEEK), "週"},
                                        std::pair{int(IDC_BAR_MONTH), "月"}})
        pBars->Add(new wxRadioButton(m_pCondBody, nId, U(pszLabel), wxDefaultPosition, wxDefaultSize,
                                     nId == IDC_BAR_DAY ? wxRB_GROUP : 0),
                   0, wxRIGHT, 4);
    pRow->Add(pBars, 0, wxRIGHT, 4);

    auto* pDate = new wxStaticBoxSizer(wxHORIZONTAL, m_pCondBody, U("対象日"));
    // Opens a group of its own; otherwise the date radios would join the bar radios and clear the
    // chosen bar.
    auto* pLatest = new wxRadioButton(m_pCondBody, IDC_DATE_LATEST, U("直近"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    auto* pGiven = new wxRadioButton(m_pCondBody, IDC_DATE_GIVEN, U("日付"));
    m_pDate = new CDatePicker(m_pCondBody, IDC_DATE);
    pDate->Add(pLatest, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    pDate->Add(pGiven, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    pDate->Add(m_pDate, 0);
    pRow->Add(pDate, 0, wxRIGHT, 4);
    // UpdateCalRows also enables or disables the date picker, which is why the date radios call
    // it.
    pLatest->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { UpdateCalRows(); });
    pGiven->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { UpdateCalRows(); });

    auto* pFile = new wxStaticBoxSizer(wxHORIZONTAL, m_pCondBody, wxEmptyString);
    m_pUseFuncFile = new wxCheckBox(m_pCondBody, IDC_USE_FUNC_FILE, U("関数定義ファイル"));
    m_pFuncFile = new wxButton(m_pCondBody, IDC_FUNC_FILE, U("参照"), wxDefaultPosition, wxSize(160, -1));
    pFile->Add(m_pUseFuncFile, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    pFile->Add(m_pFuncFile, 1);
    pRow->Add(pFile, 1, wxRIGHT, 4);
    m_pFuncFile->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSelectFuncFile(); });

    m_pDebug = new wxCheckBox(m_pCondBody, IDC_DEBUG, U("デバッグモード"));
    pRow->Add(m_pDebug, 0, wxALIGN_CENTER_VERTICAL);
    return pRow;
}

wxSizer* CDlgSerchRosoku::BuildRows()
{
    // The grid fills row by row with eight cells, so each pass of the loop must add exactly eight
    // items, the empty spacer included. One too many or too few would shift all later rows. Column
    // 3, the expression, takes the spare width.
    auto* pGrid = new wxFlexGridSizer(8, 2, 4);
    pGrid->AddGrowableCol(3, 1);
    for (const char* pszHead : {"", "", "", "", "以上", "～", "以下", "小数点"})
        pGrid->Add(new wxStaticText(m_pCondBody, wxID_ANY, U(pszHead)), 0, wxALIGN_CENTER_HORIZONTAL);
    for (int i = 0; i < kRows; ++i) {
        const auto& ids = kRowIds[static_cast<size_t>(i)];
        m_pCalc[i] = new wxCheckBox(m_pCondBody, ids[0], wxEmptyString);
        m_pName[i] = new CMyEdit1;
        m_pName[i]->Create(m_pCondBody, ids[1], wxEmptyString, wxDefaultPosition, wxSize(80, -1));
        m_pExpr[i] = new CMyEdit1;
        m_pExpr[i]->Create(m_pCondBody, ids[2], wxEmptyString, wxDefaultPosition, wxSize(320, -1));
        for (int b = 0; b < 2; ++b) {
            m_pBound[i][b] = new CMyEdit2;
            m_pBound[i][b]->Create(m_pCondBody, ids[3 + b], wxEmptyString, wxDefaultPosition, wxSize(70, -1), wxTE_RIGHT);
            // A bound of an expression's value: a price at most, of either sign.
            zbui::FitWidestValue(m_pBound[i][b], "-999999.9");
        }
        m_pDecimals[i] = new wxChoice(m_pCondBody, ids[5]);
        for (const char* pszItem : {"なし", "1桁", "2桁", "3桁"})
            m_pDecimals[i]->Append(U(pszItem));
        pGrid->Add(m_pCalc[i], 0, wxALIGN_CENTER_VERTICAL);
        auto* pName = new wxBoxSizer(wxHORIZONTAL);
        pName->Add(m_pName[i], 0);
        pName->Add(new wxStaticText(m_pCondBody, wxID_ANY, U("=")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
        pGrid->Add(pName, 0);
        pGrid->AddSpacer(0);
        pGrid->Add(m_pExpr[i], 1, wxEXPAND);
        pGrid->Add(m_pBound[i][0], 0);
        pGrid->Add(new wxStaticText(m_pCondBody, wxID_ANY, U("～")), 0, wxALIGN_CENTER_VERTICAL);
        pGrid->Add(m_pBound[i][1], 0);
        pGrid->Add(m_pDecimals[i], 0);
        m_pCalc[i]->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateCalRows(); });
        // Skip lets the control finish its own focus handling. The check is put off with CallAfter
        // because it may open a message box or move the focus, which must not happen in the middle
        // of a focus change.
        m_pName[i]->Bind(wxEVT_KILL_FOCUS, [this, i](wxFocusEvent& e) {
            e.Skip();
            CallAfter([this, i] { OnKillfocusCalName(i); });
        });
        m_pDecimals[i]->Bind(wxEVT_CHOICE, [this, i](wxCommandEvent&) { OnSelchangeDecimals(i); });
    }
    return pGrid;
}

bool CDlgSerchRosoku::InitKindLists()
{
    m_pDate->SetValue(ToPickerDate(GetAppCore()->GetLastAccessDay()));
    ShowSetting(SRosokuSetting());
    // ShowSetting has just set the source from the default setting; this makes it the board in any
    // case.
    SetSource(0);
    return true;
}

std::vector<SInfoFields> CDlgSerchRosoku::Columns() const
{
    // The titles and formats follow the rows as they stand when the list is set up.
    std::vector<SInfoFields> fields = CRosokuScreen::Columns();
    for (int i = 0; i < kRows; ++i) {
        // Relies on CRosokuScreen::Columns returning at least kFirstCal + kRows fields, as the
        // index is not checked.
        SInfoFields& f = fields[static_cast<size_t>(CRosokuScreen::kFirstCal + i)];
        f.strTitle = S(m_pName[i]->GetValue());
        // GetSelection gives -1 when nothing is selected; that counts as no decimals.
        f.strFormat = CRosokuScreen::CalFormat(std::max(0, m_pDecimals[i]->GetSelection()));
    }
    return fields;
}

// 0 is day, 1 week and 2 month, the same numbers ShowSetting adds to the day radio's id. Day is
// the answer when neither of the other two is set.
int CDlgSerchRosoku::BarKind() const
{
    if (static_cast<wxRadioButton*>(FindWindow(IDC_BAR_WEEK))->GetValue())
        return 1;
    return static_cast<wxRadioButton*>(FindWindow(IDC_BAR_MONTH))->GetValue() ? 2 : 0;
}

// Fills s from the controls. When it returns false the user has been told and the focus is on the
// bad name, but s is only partly filled: the names from that row on are missing, so the caller
// must drop it.
bool CDlgSerchRosoku::TakeSetting(SRosokuSetting& s, bool bCheckNames)
{
    s.bBoard = Universe() == EScreenUniverse::Board;
    s.nBarKind = BarKind();
    s.nDateMode = static_cast<wxRadioButton*>(FindWindow(IDC_DATE_GIVEN))->GetValue() ? 1 : 0;
    s.date = FromPickerDate(m_pDate->GetValue());
    s.bUseFuncFile = m_pUseFuncFile->GetValue();
    s.strFuncFile = m_strFuncFile;
    for (int i = 0; i < kRows; ++i) {
        SRosokuCalc& c = s.calc[static_cast<size_t>(i)];
        c.bCalc = m_pCalc[i]->GetValue();
        c.strCalExpr = S(m_pExpr[i]->GetValue());
        c.bounds = {S(m_pBound[i][0]->GetValue()), S(m_pBound[i][1]->GetValue())};
        c.nDecimals = std::max(0, m_pDecimals[i]->GetSelection());
    }
    // The names are taken last and the first bad one stops the taking, as the user reads them.
    for (int i = 0; i < kRows; ++i) {
        const std::string strName = S(m_pName[i]->GetValue());
        // Names are checked in every row, ticked or not. The length is measured in code page 932
        // bytes, where a kanji takes two: 騰落率 measures 6.
        if (bCheckNames && (zb::Cp932Length(strName) > SRosokuSetting::kMaxNameBytes || strName.empty())) {
            UserServices().MessageBox(strName.empty() ? "式名は必ず設定して下さい。" : "8 文字以内で入力してください。", "",
                                      MB_OK | MB_ICONWARNING);
            m_pName[i]->SetFocus();
            return false;
        }
        s.calc[static_cast<size_t>(i)].strCalName = strName;
    }
    return true;
}

void CDlgSerchRosoku::ShowSetting(const SRosokuSetting& s)
{
    SetSource(s.bBoard ? 0 : 1);
    // Clamped so that an odd stored value still lands on one of the three radios: 7 selects month,
    // -1 day.
    static_cast<wxRadioButton*>(FindWindow(IDC_BAR_DAY + std::clamp(s.nBarKind, 0, 2)))->SetValue(true);
    static_cast<wxRadioButton*>(FindWindow(s.nDateMode == 1 ? IDC_DATE_GIVEN : IDC_DATE_LATEST))->SetValue(true);
    m_pDate->SetValue(ToPickerDate(s.date));
    m_pUseFuncFile->SetValue(s.bUseFuncFile);
    SetFuncFile(s.strFuncFile);
    for (int i = 0; i < kRows; ++i) {
        const SRosokuCalc& c = s.calc[static_cast<size_t>(i)];
        m_pCalc[i]->SetValue(c.bCalc);
        m_pName[i]->ChangeValue(U(c.strCalName));
        m_pExpr[i]->ChangeValue(U(c.strCalExpr));
        m_pBound[i][0]->ChangeValue(U(c.bounds.strLower));
        m_pBound[i][1]->ChangeValue(U(c.bounds.strUpper));
        m_pDecimals[i]->SetSelection(std::clamp(c.nDecimals, 0, 3));
        // The list's columns must follow by hand, since they take the rows' titles and formats
        // only when the list is set up.
        SetCalColumnTitle(CRosokuScreen::kFirstCal + i, c.strCalName);
        SetCalColumnFormat(CRosokuScreen::kFirstCal + i, c.nDecimals);
    }
    // Needed at the end, because setting check boxes and radios from code sends no events that
    // would update the enabled state.
    UpdateCalRows();
}

// Brings the enabled state in line with the date radio and the row check boxes. An unticked row is
// only disabled; its texts stay and TakeSetting still reads them.
void CDlgSerchRosoku::UpdateCalRows()
{
    m_pDate->Enable(static_cast<wxRadioButton*>(FindWindow(IDC_DATE_GIVEN))->GetValue());
    for (int i = 0; i < kRows; ++i) {
        const bool bOn = m_pCalc[i]->GetValue();
        for (wxWindow* pWindow : std::initializer_list<wxWindow*>{m_pName[i], m_pExpr[i], m_pBound[i][0],
                                                                  m_pBound[i][1], m_pDecimals[i]})
            pWindow->Enable(bOn);
    }
}

// The one place that changes the path, so that the button's label always shows it; an empty path
// brings back the browse label.
void CDlgSerchRosoku::SetFuncFile(const std::string& strPath)
{
    m_strFuncFile = strPath;
    UpdateFuncFileButton();
}

void CDlgSerchRosoku::UpdateFuncFileButton() { m_pFuncFile->SetLabel(U(m_strFuncFile.empty() ? "参照" : m_strFuncFile)); }

void CDlgSerchRosoku::OnSelectFuncFile()
{
    std::string strDir = GetAppCore()->m_strAppDir;
    wxFileDialog dlg(this, zbui::FileChooserTitle(false), U(strDir), wxEmptyString, U("スクリプト検索用関数定義 files (*.zbf)|*.zbf"),
                     wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    // Cancelling keeps the earlier file. Only the path is stored here; the content is read at each
    // search.
    if (dlg.ShowModal() == wxID_OK)
        SetFuncFile(S(dlg.GetPath()));
}

// k is a field index, not a row number. The name is compared with the titles of the other
// calculated columns, that is, with accepted names and not with text still being edited. For row
// 1, k is kFirstCal + 1 and that column is skipped, so a name never clashes with itself.
bool CDlgSerchRosoku::CheckCalName(int k, const std::string& strName)
{
    const char* pszWhy = nullptr;
    if (strName.empty())
        pszWhy = "式名は必ず設定して下さい。";
    const auto& fields = GetList()->Model().m_pSInfoFields;
    for (int j = CRosokuScreen::kFirstCal; j < CRosokuScreen::kFirstCal + kRows && !pszWhy; ++j)
        if (j != k && j < static_cast<int>(fields.size()) && fields[static_cast<size_t>(j)].strTitle == strName)
            pszWhy = "式名が他と重なっています。";
    if (!pszWhy)
        return true;
    UserServices().MessageBox(pszWhy, "", MB_OK | MB_ICONWARNING);
    return false;
}

// Either accepts the edited name as the column's title or puts the old one back and returns the
// focus, so the list never shows a refused name.
void CDlgSerchRosoku::OnKillfocusCalName(int i)
{
    const int k = CRosokuScreen::kFirstCal + i;
    const std::string strName = S(m_pName[i]->GetValue());
    SRosokuSetting s;
    // TakeSetting is called for its checks of the names alone; the setting it fills is thrown
    // away. The duplicate test runs first, against the titles as they were before this edit.
    if (CheckCalName(k, strName) && TakeSetting(s)) {
        SetCalColumnTitle(k, strName);
        return;
    }
    // The column's title is the row's last accepted name.
    const auto& fields = GetList()->Model().m_pSInfoFields;
    if (k < static_cast<int>(fields.size()))
        m_pName[i]->ChangeValue(U(fields[static_cast<size_t>(k)].strTitle));
    m_pName[i]->SetFocus();
}

// Changes the model's title first and then the visible header. Indexes outside the calculated
// columns are ignored, so it may be called while the list has no fields yet, and an unchanged
// title costs nothing.
void CDlgSerchRosoku::SetCalColumnTitle(int k, const std::string& strText)
{
    auto& fields = GetList()->Model().m_pSInfoFields;
    if (k < CRosokuScreen::kFirstCal || k >= CRosokuScreen::kFirstCal + kRows ||
        k >= static_cast<int>(fields.size()) || fields[static_cast<size_t>(k)].strTitle == strText)
        return;
    fields[static_cast<size_t>(k)].strTitle = strText;
    // Position on screen and field index can differ. A negative result means there is no column to
    // update, and the model alone keeps the title.
    const int nColumn = GetList()->Model().GetColumnOfField(k);
    if (nColumn < 0)
        return;
    wxListItem item;
    // With only the text in the mask, SetColumn leaves the header's other attributes as they are.
    item.SetMask(wxLIST_MASK_TEXT);
    item.SetText(U(strText));
    GetList()->SetColumn(nColumn, item);
}

// Changes how the numbers are written, not the numbers: the list is refreshed and no search runs
// again. Unlike SetCalColumnTitle it checks only the upper end of k, so callers must pass a
// calculated column.
void CDlgSerchRosoku::SetCalColumnFormat(int k, int nDecimals)
{
    auto& fields = GetList()->Model().m_pSInfoFields;
    if (k >= static_cast<int>(fields.size()))
        return;
    fields[static_cast<size_t>(k)].strFormat = CRosokuScreen::CalFormat(nDecimals);
    GetList()->OptiColWidth();
    GetList()->Refresh();
}

void CDlgSerchRosoku::OnSelchangeDecimals(int i)
{
    SetCalColumnFormat(CRosokuScreen::kFirstCal + i, std::max(0, m_pDecimals[i]->GetSelection()));
}

// Can fail in two ways, each reported before returning false: TakeSetting shows its own message
// for a bad name, while an error from ToRow is shown here.
bool CDlgSerchRosoku::MakeCndRow(const std::string& strName, CScrCndRow& row)
{
    SRosokuSetting s;
    std::string strError;
    if (!TakeSetting(s))
        return false;
    if (CScrCndRosoku::ToRow(s, strName, row, strError))
        return true;
    UserServices().MessageBox(strError, "", MB_OK | MB_ICONWARNING);
    return false;
}

void CDlgSerchRosoku::ShowCndRow(const CScrCndRow& row)
{
    // A loaded row replaces the names: the ones being edited are not checked (a loaded
    // expression that the row lacks keeps the control's text).
    SRosokuSetting s;
    // The result can be ignored, because without the name check TakeSetting always returns true.
    TakeSetting(s, false);
    CScrCndRosoku::FromRow(row, IsBoardEnabled(), s);
    ShowSetting(s);
}

// Keeps no record of the last calculation, so each search that passes the checks runs the whole
// pass again.
bool CDlgSerchRosoku::Search()
{
    SRosokuSetting s;
    if (!TakeSetting(s))
        return false;
    CScreenCondition cond;
    if (!CRosokuScreen::BuildCondition(s, cond)) {
        UserServices().MessageBox(cond.Error(), "入力値の確認", MB_OK | MB_ICONWARNING);
        return false;
    }
    std::string strFuncText, strMessage;
    // Read before the pass so that an unreadable file ends the search early, and read anew each
    // time so that edits to the file take effect.
    if (s.bUseFuncFile && !CRosokuScript::ReadFuncFile(s.strFuncFile, strFuncText, strMessage)) {
        UserServices().MessageBox(strMessage, "", MB_OK | MB_ICONWARNING);
        return false;
    }
    // Made at the first search and then reused, so later searches run on the same host object.
    if (!m_pSearch)
        m_pSearch = CRosokuSearchHost::Make();
    CVornScript& host = m_pSearch->Host();
    host.m_pOuterReporter = GetAppCore() ? &GetAppCore()->m_errReporter : nullptr;
    CRosokuScreen screen(host, m_pSearch->Object());
    CRosokuDebugUi ui(this);
    CRosokuDebugRun debug(&CRosokuSearchHost::Make, ui);
    // The watch holds a reference to the wait window, so it is declared after it: locals are
    // destroyed in reverse order and the watch goes first. Both must outlive RunPass, as must ui
    // and debug, which the debug step uses by reference.
    std::unique_ptr<CRosokuWaitUi> pWaitUi;
    std::unique_ptr<CRosokuWatch> pWatch;
    // Debug mode sets no watch, so the time limit does not apply while the user steps through a
    // script.
    if (m_pDebug->GetValue()) {
        screen.SetDebugStep([&](const std::string& strScript, int n, const SRosokuStock& stock, SRosokuOutcome& out) {
            return debug.Run(strScript, n, stock, out);
        });
    } else {
        // The expressions run on a script thread of their own, so that the window answers and
        // an endless expression can be stopped.
        pWaitUi = std::make_unique<CRosokuWaitUi>(this);
        // The stored limit is multiplied by 1000 for the watch: a setting of 30 is passed as
        // 30000.
        pWatch = std::make_unique<CRosokuWatch>(*pWaitUi, GetAppCore()->m_settings.m_nScrRosokuLimit * 1000);
        screen.SetWatch(pWatch.get());
    }
    const bool ran = RunPass([&](CDaoDatabase& db, const CScreenPass::Progress& progress, std::string& strError) {
        // A null pointer means that no function file is used, which keeps that case apart from a
        // file that is empty.
        return screen.Pass(db, s, s.bUseFuncFile ? &strFuncText : nullptr, progress, strError);
    });
    // Called before the result is looked at, so what the host has to report goes out after a
    // failed pass as well.
    host.PassReports();
    // ShowHits runs only after a completed pass.
    return ran && ShowHits(cond);
}
