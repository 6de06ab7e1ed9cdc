/*
 * Edits the set prices, set dates and price-axis scales of one stock in a registration group, or
 * collects such values for many stocks. m_nMode decides in OnInitDialog what is loaded into
 * m_values and which of the add, change and delete buttons are on. On add or change the boxes go
 * back into m_values through TakeValues, CheckScale and ReadDates before CRegistEntry writes them.
 * Done or Failed then ends the dialog and leaves the outcome in m_nResult for the caller.
 */
#include "board/DlgRegist.h"

#include "app/model/ZembraxAppCore.h"
#include "board/ReturnToTab.h"
#include "platform/DbException.h"
#include "platform/Text.h"
#include "platform/UserServices.h"
#include "platform/ui/DialogFit.h"
#include "platform/ui/FontTable.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>
#include <cstdlib>

namespace {

// Texts are UTF-8 in the members and messages and become wxString only for the controls.
wxString U(const std::string& s) { return wxString::FromUTF8(s); }

// Control ids of the scale edits: daily, weekly, monthly maximum, minimum and width.
constexpr int kScaleIds[9] = {2172, 2178, 2378, 2174, 2180, 2382, 2173, 2179, 2379};
// Prices and dates share their index: entry i of both belongs to line i + 1 of the dialog.
constexpr int kPriceIds[3] = {2599, 2600, 2601};
constexpr int kDateIds[3] = {1955, 1956, 1957};
// The accepted ranges of maximum, minimum and width.
constexpr double kLow[3] = {10, 0, 0.1};
// One upper limit for all nine scale values; the lower one depends on the kind, see kLow.
constexpr double kHigh = 100000000;
// The widest value a scale's edit takes: up to the limit, in tenths.
constexpr const char* kWidestScale = "99999999.9";

// A value as its box shows it: every digit of a price or scale the boxes take (ten of them),
// never an exponent form that would be stored back rounded.
std::string Number(double d) { return zb::Sprintf("%.10g", d); }

// The whole text must be a number, apart from blanks at the end: "12 " is taken, "12a" is not. An
// empty box is refused explicitly, since strtod would give 0 for it. d is written even on failure,
// so callers should pass a copy.
bool ParseNumber(const wxString& text, double& d)
{
    const std::string s = text.utf8_string();
    char* pEnd = nullptr;
    d = std::strtod(s.c_str(), &pEnd);
    while (pEnd && *pEnd == ' ')
        ++pEnd;
    // "1e400" reads as infinity and "nan" as no number: neither is a price or a scale.
    return !s.empty() && pEnd && *pEnd == '\0' && std::isfinite(d);
}

// Gives the nine scales one numbering, period * 3 + row, shared with kScaleIds and m_pScale. Index
// 5 is period 1, row 2, the weekly width dScaleW; the index modulo 3 picks the lower limit in
// kLow. Reordering one of these means reordering all.
double* ScaleMember(SRegistValues& v, int i)
{
    double* const members[9] = {&v.dMax, &v.dMin, &v.dScale, &v.dMaxW, &v.dMinW, &v.dScaleW, &v.dMaxM, &v.dMinM, &v.dScaleM};
    return members[i];
}

} // namespace

CDlgRegist::CDlgRegist(wxWindow* pParent) : wxDialog(pParent, wxID_ANY, U("登録銘柄の編集"))
{
    SetFont(MakePointFont("ＭＳ Ｐゴシック", 9));
    CReturnToTab::Install(this);
}

// atoi gives 0 for a text that does not start with a number.
int CDlgRegist::GroupNo() const { return std::atoi(m_strGroupNo.c_str()); }

// Copies the group and stock texts into labels, so the caller must have set those members before
// ShowModal.
void CDlgRegist::BuildControls()
{
    auto* pHead = new wxFlexGridSizer(2, 4, 2, 8);
    for (const char* psz : {"No.", "グループ名", "コード", "銘柄名"})
        pHead->Add(new wxStaticText(this, wxID_STATIC, U(psz)));
    pHead->Add(new wxStaticText(this, IDC_GROUP_NO, U(m_strGroupNo)));
    pHead->Add(new wxStaticText(this, IDC_GROUP_NAME, U(m_strGroupName)));
    pHead->Add(new wxStaticText(this, IDC_CODE, U(m_strCode)));
    pHead->Add(new wxStaticText(this, IDC_NAME, U(m_strName)));

    auto* pSet = new wxFlexGridSizer(4, 3, 2, 6);
    pSet->Add(new wxStaticText(this, wxID_STATIC, ""));
    pSet->Add(new wxStaticText(this, wxID_STATIC, U("設定価格")));
    pSet->Add(new wxStaticText(this, wxID_STATIC, U("設定日付")));
    for (int i = 0; i < 3; ++i) {
        pSet->Add(new wxStaticText(this, wxID_STATIC, std::to_string(i + 1)), 0, wxALIGN_CENTER_VERTICAL);
        m_pPrice[i] = new wxTextCtrl(this, kPriceIds[i], "", wxDefaultPosition, wxDefaultSize, wxTE_RIGHT);
        m_pDate[i] = new wxTextCtrl(this, kDateIds[i], "", wxDefaultPosition, wxDefaultSize, wxTE_RIGHT);
        zbui::FitWidestValue(m_pPrice[i], zbui::kWidestPrice);
        zbui::FitWidestValue(m_pDate[i], zbui::kWidestDay);
        pSet->Add(m_pPrice[i]);
        pSet->Add(m_pDate[i]);
    }

    auto* pScaleBox = new wxStaticBoxSizer(wxVERTICAL, this, U("株価軸目盛の設定"));
    // The "自動" group sits inside the scale group: its box is a child of that group's box, or
    // the group would place it relative to the dialog's corner, over the header.
    auto* pAutoBox = new wxStaticBoxSizer(wxHORIZONTAL, pScaleBox->GetStaticBox(), U("自動"));
    // wxRB_GROUP on the first button starts the group, so the second belongs to it and choosing
    // one releases the other.
    m_pAutoOff = new wxRadioButton(pAutoBox->GetStaticBox(), IDC_AUTO_OFF, "off", wxDefaultPosition, wxDefaultSize,
                                   wxRB_GROUP);
    m_pAutoOn = new wxRadioButton(pAutoBox->GetStaticBox(), IDC_AUTO_ON, "on");
    pAutoBox->Add(m_pAutoOff, 0, wxALL, 3);
    pAutoBox->Add(m_pAutoOn, 0, wxALL, 3);
    // Both buttons are bound, because the event comes from the one being chosen.
    m_pAutoOff->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { EnableScaleEdits(); });
    m_pAutoOn->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { EnableScaleEdits(); });

    auto* pScale = new wxFlexGridSizer(4, 4, 2, 6);
    pScale->Add(new wxStaticText(pScaleBox->GetStaticBox(), wxID_STATIC, ""));
    for (const char* psz : {"日足", "週足", "月足"})
        pScale->Add(new wxStaticText(pScaleBox->GetStaticBox(), wxID_STATIC, U(psz)));
    const char* const rows[3] = {"最大値", "最小値", "幅"};
    for (int r = 0; r < 3; ++r) {
        pScale->Add(new wxStaticText(pScaleBox->GetStaticBox(), wxID_STATIC, U(rows[r])), 0, wxALIGN_CENTER_VERTICAL);
        for (int p = 0; p < 3; ++p) {
            // The grid fills row by row while the array runs period by period, hence the swapped
            // index: row 1 of column 2, the monthly minimum, is entry 7.
            m_pScale[p * 3 + r] = new wxTextCtrl(pScaleBox->GetStaticBox(), kScaleIds[p * 3 + r], "",
                                                 wxDefaultPosition, wxDefaultSize, wxTE_RIGHT);
            zbui::FitWidestValue(m_pScale[p * 3 + r], kWidestScale);
            pScale->Add(m_pScale[p * 3 + r]);
        }
    }
    pScaleBox->Add(pAutoBox, 0, wxALL, 3);
    pScaleBox->Add(pScale, 0, wxALL, 3);

    m_pAdd = new wxButton(this, IDC_ADD, U("追加"));
    m_pChange = new wxButton(this, IDC_CHANGE, U("更新"));
    m_pDelete = new wxButton(this, IDC_DELETE, U("削除"));
    // Needs no handler: wxDialog itself ends a modal dialog with wxID_CANCEL for this id.
    auto* pBack = new wxButton(this, wxID_CANCEL, U("戻る"));
    m_pAdd->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAdd(); });
    m_pChange->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnChange(); });
    m_pDelete->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDel(); });
    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    for (wxButton* p : {m_pAdd, m_pChange, m_pDelete, pBack})
        pButtons->Add(p, 0, wxALL, 3);

    auto* pMain = new wxBoxSizer(wxVERTICAL);
    pMain->Add(pHead, 0, wxALL, 8);
    pMain->Add(pSet, 0, wxLEFT | wxRIGHT, 8);
    pMain->Add(pScaleBox, 0, wxALL, 8);
    pMain->Add(pButtons, 0, wxALIGN_RIGHT | wxALL, 5);
    zbui::FitControlsToTexts(this);
    SetSizerAndFit(pMain);
}

int CDlgRegist::ShowModal()
{
    // Runs before the modal loop, so the dialog appears already filled.
    if (!OnInitDialog())
        return wxID_CANCEL;
    return wxDialog::ShowModal();
}

bool CDlgRegist::OnInitDialog()
{
    BuildControls();
    try {
        // Modes 0 and 3 edit an existing entry, 3 without deleting. Mode 1 edits the entry if
        // there is one and otherwise starts from fresh values. Any other mode loads nothing: it
        // keeps the caller's values, sets the usual dates and offers only add.
        switch (m_nMode) {
        case 0:
        case 3:
            if (!LoadEntry()) {
                // Nothing to edit: the stock can only be added.
                m_bCanAdd = true;
                m_bCanUpdate = m_bCanDelete = false;
            } else if (m_nMode == 3) {
                m_bCanDelete = false;
            }
            break;
        case 1:
            LoadEntryForRegist();
            break;
        default:
            for (CDateTime& d : m_values.date)
                d = CRegistEntry::DefaultSetDate();
            m_bCanAdd = true;
            m_bCanUpdate = m_bCanDelete = false;
            break;
        }
    } catch (const CDaoException& e) {
        GetAppCore()->m_errReporter.ReportDaoException(&e, ZB_HERE, "CDlgRegist::OnInitDialog", "");
        // After a database error the dialog still opens, but only "戻る" is left to use.
        m_bCanAdd = m_bCanUpdate = m_bCanDelete = false;
    }
    ShowValues();
    m_pDelete->Enable(m_bCanDelete);
    m_pAdd->Enable(m_bCanAdd);
    m_pChange->Enable(m_bCanUpdate);
    // Comes after ShowValues, because it reads the radio buttons set there.
    EnableScaleEdits();
    CentreOnParent();
    return true;
}

// Sets the button flags only when the entry was found; on false they are left to the caller.
bool CDlgRegist::LoadEntry()
{
    if (!CRegistEntry::Load(m_strCode, GroupNo(), m_values))
        return false;
    m_bCanUpdate = m_bCanDelete = true;
    m_bCanAdd = false;
    return true;
}

void CDlgRegist::LoadEntryForRegist()
{
    if (LoadEntry())
        return;
    // Starts from default values, so nothing the caller had put into m_values carries over to the
    // new entry.
    SRegistValues fresh;
    for (CDateTime& d : fresh.date)
        d = CRegistEntry::DefaultSetDate();
    m_values = fresh;
    m_bCanAdd = true;
    m_bCanUpdate = m_bCanDelete = false;
}

void CDlgRegist::ShowValues()
{
    for (int i = 0; i < 3; ++i) {
        m_pPrice[i]->ChangeValue(Number(m_values.dVal[i]));
        const CDateTime& d = m_values.date[i];
        // An invalid date is shown as the zero date, so the box always holds a formatted one.
        m_pDate[i]->ChangeValue((d.IsValid() ? d : CDateTime(0.0)).Format("%Y/%m/%d"));
    }
    for (int i = 0; i < 9; ++i)
        m_pScale[i]->ChangeValue(Number(*ScaleMember(m_values, i)));
    // Any value other than 1 counts as off, so exactly one of the two buttons is set.
    m_pAutoOn->SetValue(m_values.nAuto == 1);
    m_pAutoOff->SetValue(m_values.nAuto != 1);
}

bool CDlgRegist::TakeValues()
{
    // Works on a copy and stores it only when every box has passed, so a refused input leaves
    // m_values unchanged. The dates travel along untouched; ReadDates takes those.
    SRegistValues v = m_values;
    v.nAuto = m_pAutoOn->GetValue() ? 1 : 0;
    for (int i = 0; i < 3; ++i) {
        if (!ParseNumber(m_pPrice[i]->GetValue(), v.dVal[i])) {
            UserServices().MessageBox("数値を入力してください。", "", MB_OK);
            m_pPrice[i]->SetFocus();
            return false;
        }
    }
    for (int i = 0; i < 9; ++i) {
        double& d = *ScaleMember(v, i);
        // The lower limit repeats every three entries: a maximum of 5 is refused because it is
        // below 10, a minimum of 0 is accepted, and a width of 0.05 is below 0.1. Both ends of
        // each range are allowed.
        if (!ParseNumber(m_pScale[i]->GetValue(), d) || d < kLow[i % 3] || d > kHigh) {
            UserServices().MessageBox(zb::Sprintf("%g から %g までの数値を入力してください。", kLow[i % 3], kHigh), "",
                                      MB_OK);
            m_pScale[i]->SetFocus();
            return false;
        }
    }
    m_values = v;
    return true;
}

bool CDlgRegist::CheckScale()
{
    std::string strMessage;
    // Tests m_values and not the boxes, so TakeValues has to succeed first.
    if (CRegistEntry::CheckScale(m_values, strMessage))
        return true;
    UserServices().MessageBox(strMessage, "", MB_OK);
    return false;
}

// Writes straight into m_values, one date after another; on a bad date the earlier ones are
// already replaced. The callers then return without writing to the database.
bool CDlgRegist::ReadDates()
{
    for (int i = 0; i < 3; ++i) {
        const std::string strText = m_pDate[i]->GetValue().utf8_string();
        // The values for many stocks: a box left empty gives them the usual first date.
        if (m_nMode == 2 && strText.empty()) {
            m_values.date[i] = CRegistEntry::DefaultSetDate();
            continue;
        }
        if (!CRegistEntry::ParseSetDate(strText, m_values.date[i])) {
            UserServices().MessageBox(zb::Sprintf("設定日%dの表示形式が正しくありません:", i + 1) + strText, "", MB_OK);
            return false;
        }
    }
    return true;
}

void CDlgRegist::EnableScaleEdits()
{
    // The scales can be typed only while the automatic one is off.
    const bool bManual = m_pAutoOff->GetValue();
    for (wxTextCtrl* p : m_pScale)
        p->Enable(bManual);
}

bool CDlgRegist::Confirm(const std::string& strText, const std::string& strCaption)
{
    // With this setting on, questions are skipped and count as answered yes; Done skips its
    // message by the same setting.
    if (GetAppCore()->m_settings.m_nGroupCheckNoDisp != 0)
        return true;
    return UserServices().MessageBox(strText, strCaption, MB_YESNO) == IDYES;
}

// The callers pass 2 for added, 1 for changed and 0 for deleted. Since all three close with
// wxID_OK, m_nResult is what tells them apart.
void CDlgRegist::Done(const std::string& strStatus, const char* pszMessage, const char* pszCaption, int nResult)
{
    m_strStatus = strStatus;
    if (GetAppCore()->m_settings.m_nGroupCheckNoDisp == 0)
        UserServices().MessageBox(pszMessage, pszCaption, MB_OK);
    m_nResult = nResult;
    EndModal(wxID_OK);
}

void CDlgRegist::Failed(const CDaoException& e, const char* pszMethod, const char* pszText)
{
    // A failed write is not reported as done: the caller sees nothing changed.
    GetAppCore()->m_errReporter.ReportDaoException(&e, ZB_HERE, pszMethod, pszText);
    // -1 sets a failed write apart from a plain cancel, which ends with the same wxID_CANCEL.
    m_nResult = -1;
    EndModal(wxID_CANCEL);
}

void CDlgRegist::OnAdd()
{
    if (!TakeValues() || !CheckScale())
        return;
    // Mode 2 only collects: nothing is written and no question is asked. The caller finds the
    // checked values in m_values after wxID_OK.
    if (m_nMode == 2) {
        if (ReadDates())
            EndModal(wxID_OK);
        return;
    }
    // The dates are read only after the user agrees. A bad date then returns to the open dialog
    // with nothing written.
    if (!Confirm("「" + m_strCode + "：" + m_strName + "」\nを\n「ｸﾞﾙｰﾌﾟ：" + m_strGroupName + "」\nに追加します。",
                 "グループ銘柄の追加") ||
        !ReadDates())
        return;
    try {
        // Lives inside the try block, so the busy state ends before Failed or Done can show a
        // message.
        CBusyScope busy;
        CRegistEntry::Add(m_strCode, GroupNo(), m_values);
    } catch (const CDaoException& e) {
        Failed(e, "CDlgRegist::OnAdd", "追加に失敗しました");
        return;
    }
    Done(zb::Sprintf("ｸﾞﾙｰﾌﾟ[%s]に%s:%sを追加しました", m_strGroupNo.c_str(), m_strCode.c_str(), m_strName.c_str()),
         "追加しました。", "追加", 2);
}

void CDlgRegist::OnChange()
{
    if (!TakeValues() || !CheckScale())
        return;
    // Same order as for adding: question, dates, write. The entry is found by its code and group
    // number, neither of which can be edited here.
    if (!Confirm("「ｸﾞﾙｰﾌﾟ:" + m_strGroupName + "」\n「" + m_strCode + "：" + m_strName + "」\nの設定内容を変更します。",
                 "グループ登録銘柄の設定変更") ||
        !ReadDates())
        return;
    try {
        CBusyScope busy;
        CRegistEntry::Change(m_strCode, GroupNo(), m_values);
    } catch (const CDaoException& e) {
        Failed(e, "CDlgRegist::OnChange", "変更に失敗しました");
        return;
    }
    Done(zb::Sprintf("ｸﾞﾙｰﾌﾟ[%s]の%s:%sの設定を変更しました", m_strGroupNo.c_str(), m_strCode.c_str(),
                     m_strName.c_str()),
         "変更しました。", "変更", 1);
}

void CDlgRegist::OnDel()
{
    // Reads none of the boxes, so unfinished or invalid input does not stand in the way of
    // deleting.
    if (!Confirm("「ｸﾞﾙｰﾌﾟ：" + m_strGroupName + "」\nから\n「" + m_strCode + "：" + m_strName + "」\nを削除します。",
                 "グループ銘柄の削除"))
        return;
    try {
        CBusyScope busy;
        CRegistEntry::Delete(m_strCode, GroupNo());
    } catch (const CDaoException& e) {
        Failed(e, "CDlgRegist::OnDel", "削除に失敗しました");
        return;
    }
    Done(zb::Sprintf("ｸﾞﾙｰﾌﾟ[%s]から%s:%sを削除しました。", m_strGroupNo.c_str(), m_strCode.c_str(),
                     m_strName.c_str()),
         "削除しました。", "削除", 0);
}
