/*
 * Runs the question about an already stored bar as a modal dialog and hands the answer back in the
 * same record. Ask copies the record into m_data, showing the dialog fills the controls through
 * TransferDataToWindow, and a button press goes through OnChoice, which takes the edited values
 * and ends the dialog. One column index from 0 to 4 ties together headings, control ids, record
 * members and text boxes. Closing the dialog without a button bypasses OnChoice and so leaves the
 * choice that Ask set beforehand.
 */
#include "board/DlgAddWarning.h"
#include "platform/ui/DialogFit.h"

#include "db/hist/HistGuard.h"
#include "platform/UserServices.h"
#include "platform/ui/WxUserServices.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <utility>

namespace {

wxString U8(const char* text)
{
    return wxString::FromUTF8(text);
}

wxString U8(const std::string& text)
{
    return wxString::FromUTF8(text);
}

// The value columns in the order the dialog shows them: open, low, high, close, volume.
constexpr const char* kHeadings[5] = {"始値", "安値", "高値", "終値", "出来高"};
// Indexed by the same column number as kHeadings, NewMember and OldMember. A change of order must
// be made in all of them, and kVolumeColumn must keep pointing at the volume.
constexpr int kNewIds[5] = {CDlgAddWarning::IDC_NEW_OPEN, CDlgAddWarning::IDC_NEW_LOW,
                            CDlgAddWarning::IDC_NEW_HIGH, CDlgAddWarning::IDC_NEW_CLOSE,
                            CDlgAddWarning::IDC_NEW_VOLUME};
constexpr int kOldIds[5] = {CDlgAddWarning::IDC_OLD_OPEN, CDlgAddWarning::IDC_OLD_LOW,
                            CDlgAddWarning::IDC_OLD_HIGH, CDlgAddWarning::IDC_OLD_CLOSE,
                            CDlgAddWarning::IDC_OLD_VOLUME};

// Points into d itself, so that writing through the result changes the record. The column must be
// 0 to 4; it is not checked.
std::string* NewMember(CAddWarning& d, int column)
{
    std::string* members[5] = {&d.m_strNewOpen, &d.m_strNewLow, &d.m_strNewHigh, &d.m_strNewClose,
                               &d.m_strNewVolume};
    return members[column];
}

const std::string& OldMember(const CAddWarning& d, int column)
{
    const std::string* members[5] = {&d.m_strOldOpen, &d.m_strOldLow, &d.m_strOldHigh,
                                     &d.m_strOldClose, &d.m_strOldVolume};
    return *members[column];
}

} // namespace

CDlgAddWarning::CDlgAddWarning(wxWindow* pParent)
    : wxDialog(pParent, IDD, U8("警告"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE)
{
    CreateControls();
    Bind(wxEVT_CHAR_HOOK, &CDlgAddWarning::OnCharHook, this);
    // The window's close button ends the dialog without OnChoice, so the preset choice stands.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { EndModal(wxID_CANCEL); });
}

void CDlgAddWarning::Ask(CAddWarning& warning)
{
    CDlgAddWarning dlg(CWxUserServices::DialogOwner());
    dlg.m_data = warning;
    // Set before showing, because Esc and the close button store no choice of their own. This is
    // also why the result of ShowModal need not be looked at.
    dlg.m_data.m_nChoice = ADDWARN_ABORT;
    dlg.ShowModal();
    // Copied back after a cancel too: a changed reset flag reaches the caller even then, as do new
    // values taken by an overwrite that was refused before the cancel.
    warning = dlg.m_data;
}

wxTextCtrl* CDlgAddWarning::AddValueBox(int id, bool bEditable)
{
    long style = wxTE_RIGHT | (bEditable ? 0 : wxTE_READONLY);
    return new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, wxSize(96, -1), style);
}

void CDlgAddWarning::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, U8("＊データが既に存在します。処理を選択して下さい。")),
             0, wxALL, 8);

    // The stock and the day in question, each under its label.
    auto* ident = new wxFlexGridSizer(2, 2, 12);
    // Only the first entry names std::pair; the element type deduced from it serves the other two.
    for (const auto& [label, id] : {std::pair{"コード", IDC_CODE}, {"日付", IDC_DATE}, {"銘柄名", IDC_NAME}}) {
        ident->Add(new wxStaticText(this, wxID_ANY, U8(label)));
        ident->Add(new wxStaticText(this, id, wxEmptyString, wxDefaultPosition, wxSize(160, -1)));
    }
    top->Add(ident, 0, wxLEFT | wxRIGHT, 8);

    // Six columns: the row's caption and five values. The empty spacer takes the corner cell;
    // without it every heading would stand one column too far left.
    auto* grid = new wxFlexGridSizer(6, 4, 6);
    grid->AddSpacer(0);
    for (const char* heading : kHeadings)
        grid->Add(new wxStaticText(this, wxID_ANY, U8(heading)), 0, wxALIGN_CENTER_HORIZONTAL);
    grid->Add(new wxStaticText(this, wxID_ANY, U8("新")), 0, wxALIGN_CENTER_VERTICAL);
    for (int i = 0; i < 5; ++i) {
        m_pNew[i] = AddValueBox(kNewIds[i], true);
        grid->Add(m_pNew[i]);
    }
    grid->Add(new wxStaticText(this, wxID_ANY, U8("旧")), 0, wxALIGN_CENTER_VERTICAL);
    for (int i = 0; i < 5; ++i) {
        m_pOld[i] = AddValueBox(kOldIds[i], false);
        grid->Add(m_pOld[i]);
    }
    top->Add(grid, 0, wxALL, 8);

    m_pReset = new wxCheckBox(this, IDC_RESET, U8("銘柄毎にリセット"));
    m_pReset->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnResetClicked(); });
    top->Add(m_pReset, 0, wxLEFT | wxRIGHT, 8);

    struct SButton { int id; const char* label; int choice; };
    const SButton buttons[] = {
        {IDC_OVERWRITE_ALL, "以降全て上書き", ADDWARN_OVERWRITE_ALL},
        {IDC_OVERWRITE, "上書き", ADDWARN_OVERWRITE},
        {IDC_SKIP_ALL, "以降全てスキップ", ADDWARN_SKIP_ALL},
        {IDC_SKIP, "スキップ", ADDWARN_SKIP},
        {IDC_ABORT, "中止", ADDWARN_ABORT},
    };
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    for (const SButton& b : buttons) {
        auto* button = new wxButton(this, b.id, U8(b.label));
        // The handler runs long after this loop and its array are gone, so it captures a copy of
        // the number.
        int choice = b.choice;
        button->Bind(wxEVT_BUTTON, [this, choice](wxCommandEvent&) { OnChoice(choice); });
        row->Add(button, 0, wxRIGHT, 6);
    }
    top->Add(row, 0, wxALL, 8);
    zbui::FitControlsToTexts(this);
    SetSizerAndFit(top);
    Centre();
}

// wxWidgets calls this when the dialog is about to be shown, by which time Ask has filled m_data.
// The labels are found by the ids given in CreateControls, so those ids must exist there.
bool CDlgAddWarning::TransferDataToWindow()
{
    FindWindow(IDC_CODE)->SetLabel(U8(m_data.m_strCode));
    FindWindow(IDC_NAME)->SetLabel(U8(m_data.m_strName));
    FindWindow(IDC_DATE)->SetLabel(U8(m_data.m_strDate));
    for (int i = 0; i < 5; ++i) {
        // ChangeValue sets the text without sending a text event, unlike SetValue.
        m_pNew[i]->ChangeValue(U8(*NewMember(m_data, i)));
        m_pOld[i]->ChangeValue(U8(OldMember(m_data, i)));
    }
    for (int i = 0; i < 5; ++i) {
        const bool bDiffers = ValuesDiffer(i, *NewMember(m_data, i), OldMember(m_data, i));
        // The normal colour is set explicitly as well, so that a repeated call also takes the red
        // off values that now agree.
        const wxColour colour = bDiffers ? wxColour(255, 0, 0) : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
        m_pNew[i]->SetForegroundColour(colour);
        m_pOld[i]->SetForegroundColour(colour);
    }
    // Any flag other than 0 or 1 hides the box. A hidden box cannot be clicked, so such a value
    // goes back to the caller unchanged.
    const bool bShowReset = m_data.m_nReset == 0 || m_data.m_nReset == 1;
    m_pReset->Show(bShowReset);
    m_pReset->SetValue(m_data.m_nReset == 1);
    Layout();
    return true;
}

// Both conversions read the leading number and give 0 when there is none, so an empty text equals
// "0". For volumes reading stops at a decimal point: "100.9" and "100" count as equal. Prices are
// compared exactly, without a tolerance.
bool CDlgAddWarning::ValuesDiffer(int nColumn, const std::string& strNew, const std::string& strOld)
{
    // Prices compare as numbers (1234 equals 1234.0), volumes as whole numbers.
    if (nColumn == kVolumeColumn)
        return std::strtoll(strNew.c_str(), nullptr, 10) != std::strtoll(strOld.c_str(), nullptr, 10);
    return std::strtod(strNew.c_str(), nullptr) != std::strtod(strOld.c_str(), nullptr);
}

// Copies the texts as typed, without checking them. It has to run before CheckNewValues, which
// reads m_data and not the boxes.
void CDlgAddWarning::TakeNewValues()
{
    for (int i = 0; i < 5; ++i)
        *NewMember(m_data, i) = m_pNew[i]->GetValue().utf8_string();
}

// Stops at the first column that fails, in the order shown, so the user gets one message at a time
// with that box focused and its text selected.
bool CDlgAddWarning::CheckNewValues()
{
    for (int i = 0; i < 5; ++i) {
        double value = 0;
        // Parsing comes first: the range tests look at value only if the text was a number.
        const bool bFits = CHistGuard::ParseNumber(*NewMember(m_data, i), value) &&
                           (i == kVolumeColumn ? CHistGuard::VolumeFits(value) : CHistGuard::PriceFits(value));
        if (bFits)
            continue;
        // A price may be below zero (an index, a spread); a volume may not.
        const char* const pszAsk = i == kVolumeColumn ? "0以上の数値を入力して下さい。" : "保存できる範囲の数値を入力して下さい。";
        UserServices().MessageBox(std::string(kHeadings[i]) + "の値が正しくありません。\n" + pszAsk, "警告",
                                  MB_OK | MB_ICONWARNING);
        m_pNew[i]->SetFocus();
        m_pNew[i]->SelectAll();
        return false;
    }
    return true;
}

// A refused overwrite returns with the dialog still open and the choice still at abort. Skip and
// abort pass without a check, so the new values that come back with them may be any text.
void CDlgAddWarning::OnChoice(int nChoice)
{
    TakeNewValues();
    // Only an overwrite writes the new values: they must be numbers a history file can hold.
    if ((nChoice == ADDWARN_OVERWRITE || nChoice == ADDWARN_OVERWRITE_ALL) && !CheckNewValues())
        return;
    m_data.m_nChoice = nChoice;
    EndModal(wxID_OK);
}

void CDlgAddWarning::OnResetClicked()
{
    // The flag in m_data is what counts: it is flipped first and the box is then set from it, so
    // the two cannot drift apart.
    m_data.m_nReset = m_data.m_nReset == 1 ? 0 : 1;
    m_pReset->SetValue(m_data.m_nReset == 1);
}

// Esc closes as "中止"; Enter moves on like Tab and never presses a button.
void CDlgAddWarning::OnCharHook(wxKeyEvent& event)
{
    switch (event.GetKeyCode()) {
    case WXK_ESCAPE:
        EndModal(wxID_CANCEL);
        return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        // With no focused window Enter is simply swallowed. Shift reverses the direction, as it
        // does with Tab.
        if (wxWindow* focus = FindFocus())
            focus->Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward
                                              : wxNavigationKeyEvent::IsForward);
        return;
    default:
        // Passes every other key on; without it nothing could be typed into the boxes.
        event.Skip();
    }
}
