/*
 * Edits one wizard area's indicator, parameters and buy and sell signals in a modal dialog. The
 * constructor builds the controls, loads the record into them and only then binds the events. The
 * chosen technique governs the rest: OnSelchangeTechnique refills the kind and calculation lists
 * and the parameter fields, both on loading and on a user's change. The user routine goes straight
 * into m_cnd, while the other choices stay in the controls until OnOK gathers them into a second
 * copy, checks it and stores it through m_pCnd.
 */
#include "script/wizard/DlgScriptSetCnd.h"

#include "platform/UserServices.h"
#include "platform/ui/DialogFit.h"
#include "script/ui/DlgVBSEditCut.h"
#include "script/wizard/model/ScriptWzData.h"
#include "script/wizard/model/ScriptWzSignal.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>


namespace {

wxString U(const std::string& s) { return wxString::FromUTF8(s); }

void Fill(wxChoice* p, const std::vector<const char*>& texts)
{
    p->Clear();
    for (const char* t : texts)
        p->Append(U(t));
    p->SetSelection(0);
}

std::string Text(const wxTextCtrl* p) { return p->GetValue().utf8_string(); }

} // namespace

CDlgScriptSetCnd::CDlgScriptSetCnd(wxWindow* pParent, SScriptWzCnd* pCnd)
    : wxDialog(pParent, IDD, U("テクニカル・シグナル設定")), m_pCnd(pCnd), m_cnd(*pCnd)
{
    CreateControls();
    LoadRecord();
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnSelchangeTechnique(); }, IDC_TECHNIQUE);
    // The handler does not skip the event, so wxDialog's own OK handling does not run and the
    // dialog stays open when OnOK returns early.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
}

void CDlgScriptSetCnd::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* tech = new wxStaticBoxSizer(wxVERTICAL, this, U("テクニカルの設定"));
    wxWindow* box = tech->GetStaticBox();
    auto* grid = new wxFlexGridSizer(2, wxSize(8, 4));
    const auto choice = [&](int id, const char* label) {
        grid->Add(new wxStaticText(box, wxID_ANY, U(label)), 0, wxALIGN_CENTER_VERTICAL);
        auto* p = new wxChoice(box, id, wxDefaultPosition, wxSize(240, -1));
        grid->Add(p);
        return p;
    };
    m_cbTechnique = choice(IDC_TECHNIQUE, "手法：");
    for (int n = 0; n < CScriptWzSignal::kTechniques; ++n)
        m_cbTechnique->Append(U(CScriptWzSignal::Technique(n).text));
    // Both lists stay empty here; their texts depend on the technique and come from
    // OnSelchangeTechnique.
    m_cbCalc = choice(IDC_CALC, "計算方法：");
    m_cbKind = choice(IDC_KIND, "種類：");
    tech->Add(grid, 0, wxALL, 4);
    tech->Add(new wxStaticText(box, wxID_ANY, U("ﾊﾟﾗﾒｰﾀ：")), 0, wxLEFT, 4);
    auto* params = new wxFlexGridSizer(3, wxSize(8, 2));
    // Three labels fill the grid's first row and three edits the second, so each label stands
    // above its field.
    for (int p = 0; p < 3; ++p)
        params->Add(m_labels[size_t(p)] = new wxStaticText(box, IDC_LABEL1 + p, "-", wxDefaultPosition, wxSize(80, -1)));
    // A parameter is a period in days or a factor with decimals.
    for (int p = 0; p < 3; ++p) {
        params->Add(m_params[size_t(p)] = new wxTextCtrl(box, IDC_PARAM1 + p, "", wxDefaultPosition, wxSize(80, -1)));
        zbui::FitWidestValue(m_params[size_t(p)], "9999.99");
    }
    tech->Add(params, 0, wxALL, 4);
    top->Add(tech, 0, wxALL | wxEXPAND, 8);

    auto* sig = new wxStaticBoxSizer(wxVERTICAL, this, U("売買シグナルの設定"));
    // signalRow holds box by reference, so its controls become children of this second static box.
    box = sig->GetStaticBox();
    const auto signalRow = [&](int check, const char* label, int edit, int op, wxCheckBox*& pCheck, wxTextCtrl*& pEdit,
                               wxChoice*& pOp) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(pCheck = new wxCheckBox(box, check, U(label)), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
        row->Add(pEdit = new wxTextCtrl(box, edit, "0", wxDefaultPosition, wxSize(90, -1)), 0, wxRIGHT, 8);
        // A signal's threshold is a value of the indicator: a price at most, of either sign.
        zbui::FitWidestValue(pEdit, "-999999.9");
        row->Add(pOp = new wxChoice(box, op, wxDefaultPosition, wxSize(140, -1)));
        for (int n = 0; n < CScriptWzSignal::kOperators; ++n)
            pOp->Append(U(CScriptWzSignal::OperatorText(n)));
        pOp->SetSelection(0);
        sig->Add(row, 0, wxALL, 4);
    };
    signalRow(IDC_BUY, "買シグナル", IDC_BUY_VALUE, IDC_BUY_OP, m_pBuy, m_pBuyValue, m_cbBuyOp);
    signalRow(IDC_SELL, "売シグナル", IDC_SELL_VALUE, IDC_SELL_OP, m_pSell, m_pSellValue, m_cbSellOp);
    top->Add(sig, 0, wxLEFT | wxRIGHT | wxEXPAND, 8);

    auto* buttons = new wxStdDialogButtonSizer();
    buttons->AddButton(new wxButton(this, wxID_OK, "OK"));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, U("ｷｬﾝｾﾙ")));
    buttons->Realize();
    top->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 8);
    zbui::FitControlsToTexts(this);
    SetSizerAndFit(top);
}

void CDlgScriptSetCnd::LoadRecord()
{
    const SScriptWzCnd& c = m_cnd;
    // An out-of-range technique shows the first one with its defaults; the record's signals are
    // not loaded and the boxes stay unticked.
    if (c.nTechnique < 0 || c.nTechnique >= CScriptWzSignal::kTechniques) {   // a cleared area
        m_cbTechnique->SetSelection(0);
        OnSelchangeTechnique();
        return;
    }
    m_cbTechnique->SetSelection(c.nTechnique);
    // SetSelection sends no event, hence the direct call. It has to come before the lines below:
    // it resets kind and calculation to their first texts and the parameters to the technique's
    // defaults, which would overwrite the record's values. For the user-defined technique it also
    // opens the editor, before the dialog itself is shown.
    OnSelchangeTechnique();
    if (c.nKind >= 0 && c.nKind < int(m_cbKind->GetCount()))
        m_cbKind->SetSelection(c.nKind);
    if (c.nCalcMode >= 0 && c.nCalcMode < int(m_cbCalc->GetCount()))
        m_cbCalc->SetSelection(c.nCalcMode);
    m_cbBuyOp->SetSelection(c.nBuyOp >= 0 && c.nBuyOp < CScriptWzSignal::kOperators ? c.nBuyOp : 0);
    m_cbSellOp->SetSelection(c.nSellOp >= 0 && c.nSellOp < CScriptWzSignal::kOperators ? c.nSellOp : 0);
    for (size_t p = 0; p < 3; ++p)
        m_params[p]->ChangeValue(U(c.strParam[p]));
    m_pBuy->SetValue(c.bBuy);
    m_pSell->SetValue(c.bSell);
    m_pBuyValue->ChangeValue(U(CScriptWzData::NumberText(c.dBuy)));
    m_pSellValue->ChangeValue(U(CScriptWzData::NumberText(c.dSell)));
}

void CDlgScriptSetCnd::OnSelchangeTechnique()
{
    const int index = m_cbTechnique->GetSelection();
    const CScriptWzSignal::STechnique& t = CScriptWzSignal::Technique(index);
    Fill(m_cbKind, t.kinds);
    Fill(m_cbCalc, t.methods);
    for (size_t p = 0; p < 3; ++p) {
        m_labels[p]->SetLabel(U(t.labels[p]));
        m_params[p]->ChangeValue(U(t.params[p]));
        // A label of "-" marks a parameter the technique does not use; its field is disabled, and
        // OnOK passes over it when looking for the bad one.
        m_params[p]->Enable(std::string(t.labels[p]) != "-");
    }
    if (index == CScriptWzSignal::kUserDefined)
        EditUserRoutine();
    else
        m_cnd.bUserDef = false;
}

void CDlgScriptSetCnd::EditUserRoutine()
{
    // Area 2 gives the name UserDef2, so the editor's head reads "Sub UserDef2(hC, aRet)".
    const std::string name = "UserDef" + std::to_string(m_cnd.nArea);
    CDlgVBSEditCut editor(this);
    editor.m_strBody = m_cnd.strUserSub;
    editor.m_strHead = "\nSub " + name + "(hC, aRet)";
    editor.m_strFoot = "End Sub";
    // A cancelled editor leaves the former routine and bUserDef as they were.
    if (editor.ShowModal() != wxID_OK)
        return;
    m_cnd.strUserSub = editor.m_strBody;
    m_cnd.bUserDef = true;
}

bool CDlgScriptSetCnd::TakeThreshold(wxTextCtrl* pEdit, double& value)
{
    if (CScriptWzData::ParseNumber(Text(pEdit), value))
        return true;
    UserServices().MessageBox("数値を入力してください。", "", MB_OK | MB_ICONEXCLAMATION);
    pEdit->SetFocus();
    return false;
}

void CDlgScriptSetCnd::OnOK()
{
    // A copy of m_cnd carries the area and the user routine along; a refusal below leaves both
    // m_cnd and the caller's record unchanged.
    SScriptWzCnd c = m_cnd;
    c.nTechnique = m_cbTechnique->GetSelection();
    c.nKind = m_cbKind->GetSelection();
    c.nCalcMode = m_cbCalc->GetSelection();
    c.nBuyOp = m_cbBuyOp->GetSelection();
    c.nSellOp = m_cbSellOp->GetSelection();
    c.bBuy = m_pBuy->GetValue();
    c.bSell = m_pSell->GetValue();
    for (size_t p = 0; p < 3; ++p)
        c.strParam[p] = Text(m_params[p]);
    // Both thresholds must be numbers even when their signal is unticked; the buy value is tested
    // first, so one message appears at a time.
    if (!TakeThreshold(m_pBuyValue, c.dBuy) || !TakeThreshold(m_pSellValue, c.dSell))
        return;
    const std::string refusal = CScriptWzSignal::MakeFragments(c);
    if (!refusal.empty()) {
        UserServices().MessageBox(refusal, "", MB_OK | MB_ICONEXCLAMATION);
        // Only this refusal is traced to a field: the first enabled one that fails IsParameter
        // takes the focus.
        if (refusal == CScriptWzSignal::kBadParameter)
            for (size_t p = 0; p < 3; ++p)
                if (m_params[p]->IsEnabled() && !CScriptWzSignal::IsParameter(Text(m_params[p]))) {
                    m_params[p]->SetFocus();
                    break;
                }
        return;
    }
    *m_pCnd = c;
    EndModal(wxID_OK);
}
