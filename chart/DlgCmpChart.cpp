/*
 * Edits the compare slots of a chart document. The constructor fills the rows from the document,
 * OnCodeChanged checks a row's code when it is left or chosen, and OnDraw copies the rows back
 * before it calls m_fnDraw. Until OnDraw runs, edits live in the controls alone, so closing
 * without drawing leaves the document's slots as they were.
 */
#include "chart/DlgCmpChart.h"

#include "chart/model/ChartDocData.h"
#include "platform/ui/DialogFit.h"
#include "platform/ui/EntryCombo.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <string>
#include <vector>

namespace {
wxString U(const char* psz) { return wxString::FromUTF8(psz); }
// Red is in the low byte, then green, then blue: 0x0000FF gives pure red.
wxColour FromColorRef(std::uint32_t cr) { return wxColour(cr & 0xFF, (cr >> 8) & 0xFF, (cr >> 16) & 0xFF); }
} // namespace

CDlgCmpChart::CDlgCmpChart(wxWindow* pParent, CChartDocData& doc, std::function<void()> fnDraw,
                           std::function<void()> fnClosed)
    : wxDialog(pParent, wxID_ANY, U("比較チャート")), m_doc(doc), m_fnDraw(std::move(fnDraw)),
      m_fnClosed(std::move(fnClosed))
{
    std::vector<std::string> codes;
    codes.reserve(static_cast<size_t>(doc.GetListCount()));
    for (int n = 0; n < doc.GetListCount(); ++n)
        codes.push_back(doc.GetListCode(n));
    auto* pGrid = new wxFlexGridSizer(3, 6, 6);
    const CChartParam& param = doc.m_param;
    for (int n = 0; n < kSlots; ++n) {
        m_pCheck[n] = new wxCheckBox(this, IDC_CHECK1 + n, wxString::Format("%d", n + 1));
        m_pCode[n] = new CEntryCombo(this, IDC_COMBO1 + n, wxSize(90, -1));
        m_pCode[n]->SetEntries(codes);
        // The field keeps its 200 pixels whatever its label, so a name set later by LookupName
        // does not change its size.
        m_pName[n] = new wxStaticText(this, IDC_NAME1 + n, wxEmptyString, wxDefaultPosition, wxSize(200, -1),
                                      wxST_NO_AUTORESIZE);
        m_pName[n]->SetForegroundColour(FromColorRef(param.m_crCmp[n]));
        m_pName[n]->SetBackgroundColour(FromColorRef(param.m_crBackVal));
        pGrid->Add(m_pCheck[n], 0, wxALIGN_CENTER_VERTICAL);
        pGrid->Add(m_pCode[n]);
        pGrid->Add(m_pName[n], 0, wxALIGN_CENTER_VERTICAL);
        const std::string& code = doc.m_strCmpCode[n];
        if (!code.empty())
            m_pCode[n]->SetValue(wxString::FromUTF8(code));
        else if (!codes.empty())
            m_pCode[n]->SetSelection(0);
        // The box is set before OnCodeChanged, which may clear it again: a slot stored as on opens
        // switched off if its code is no longer found.
        m_pCheck[n]->SetValue(doc.m_bCmp[n] != 0);
        OnCodeChanged(n);
        m_pCode[n]->Bind(wxEVT_KILL_FOCUS, [this, n](wxFocusEvent& e) {
            OnCodeChanged(n);
            e.Skip();
        });
        m_pCode[n]->Bind(wxEVT_COMBOBOX, [this, n](wxCommandEvent&) { OnCodeChanged(n); });
    }
    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    auto* pDraw = new wxButton(this, IDC_DRAW, U("描画"));
    pButtons->Add(pDraw, 0, wxALL, 3);
    pButtons->Add(new wxButton(this, wxID_CANCEL, U("閉じる")), 0, wxALL, 3);
    auto* pMain = new wxBoxSizer(wxVERTICAL);
    pMain->Add(pGrid, 0, wxALL, 8);
    pMain->Add(pButtons, 0, wxALIGN_RIGHT | wxALL, 4);
    zbui::FitControlsToTexts(this);
    SetSizerAndFit(pMain);
    pDraw->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDraw(); });
    // Neither closing handler skips its event, so the toolkit's own closing does not run and
    // m_fnClosed decides what becomes of the dialog.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_fnClosed(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { m_fnClosed(); });
}

bool CDlgCmpChart::LookupName(const std::string& strCode, int nSlot)
{
    std::string name;
    const bool bFound = m_doc.LookupStockName(strCode, name);
    m_pName[nSlot]->SetLabel(bFound ? wxString::FromUTF8(name) : U("該当銘柄無し"));
    return bFound;
}

void CDlgCmpChart::OnCodeChanged(int nSlot)
{
    // An entry can be selected while the text still reads empty; its text then comes from the
    // list. Otherwise the field's own text counts, typed or chosen.
    const wxString text =
        m_pCode[nSlot]->GetSelection() != wxNOT_FOUND && m_pCode[nSlot]->GetValue().empty()
            ? m_pCode[nSlot]->GetString(static_cast<unsigned>(m_pCode[nSlot]->GetSelection()))
            : m_pCode[nSlot]->GetValue();
    const bool bFound = LookupName(text.utf8_string(), nSlot);
    if (!bFound)
        m_pCheck[nSlot]->SetValue(false);
    m_pCheck[nSlot]->Enable(bFound);
}

void CDlgCmpChart::OnDraw()
{
    // Codes of slots that are off are stored too, so they show again when a dialog is next built
    // from the document. The drawing call comes last because it needs the new slots in place.
    for (int n = 0; n < kSlots; ++n) {
        m_doc.m_bCmp[n] = m_pCheck[n]->GetValue() ? 1 : 0;
        m_doc.m_strCmpCode[n] = m_pCode[n]->GetValue().utf8_string();
    }
    m_fnDraw();
}
