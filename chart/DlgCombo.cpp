/*
 * Builds the controls of a chart's bar in parts and turns the user's choices into changes of the
 * document. The handlers of the stock combo and the lists act on m_pDoc and do nothing to the
 * chart while it is null; after a change they have the frame update its views and give the keys
 * back to the chart. The sizes the first bar measured are shared by later ones through Measured.
 * SaveControlOffsets must run after the controls are placed and before ShiftControls can scroll
 * them.
 */
#include "chart/DlgCombo.h"

#include "chart/ChartFrame2.h"
#include "chart/model/ChartDocData.h"
#include "platform/UserServices.h"
#include "platform/ui/EntryCombo.h"
#include "platform/ui/FontTable.h"
#include "platform/ui/GtkInput.h"

#include <wx/choice.h>
#include <wx/stattext.h>

#include <algorithm>

namespace {

wxString U(const char* text)
{
    return wxString::FromUTF8(text);
}

constexpr int kGap = 4;

}  // namespace

CDlgCombo::CDlgCombo(wxWindow* pParent, CChartFrame2* pFrame) : wxPanel(pParent, 171), m_pFrame(pFrame)
{
    SetFont(MakePointFont("ＭＳ Ｐゴシック", 9));
}

// The pointers alone record the progress: a null m_pCode, the first null in m_pArea or a null
// m_pWidth tells which part is next. On a new bar the first three calls return true (stock combo,
// areas 0 and 1, areas 2 and 3), and the fourth makes the width list and returns false. Later
// calls change nothing and return false.
bool CDlgCombo::MakeNextPart()
{
    // Every bar but the first of the process is built at the sizes the first one measured.
    const SMeasured* pKnown = Measured() ? &*Measured() : nullptr;
    if (!m_pCode) {
        m_pCode = new CEntryCombo(this, IDC_CODE_COMBO, pKnown ? pKnown->code : wxSize(180, -1), wxTE_PROCESS_ENTER);
        m_pCode->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnCodeSelected(); });
        m_pCode->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { LookupCode(); });
        return true;
    }
    // Areas are made in pairs, so the first null is at 0 or 2 and the pair ends at 3 at the
    // latest.
    const auto next = std::find(m_pArea.begin(), m_pArea.end(), nullptr);
    if (next != m_pArea.end()) {
        // Two indicator areas a part.
        for (int area = int(next - m_pArea.begin()), last = area + 1; area <= last; ++area)
            AddArea(area, pKnown);
        return true;
    }
    if (m_pWidth)
        return false;
    // The labels' texts never change: they keep the size they were made with.
    m_pWidthLabel = new wxStaticText(this, IDC_WIDTH_LABEL, U("足幅"), wxDefaultPosition,
                                     pKnown ? pKnown->widthLabel : wxDefaultSize, wxST_NO_AUTORESIZE);
    m_pWidth = new wxChoice(this, IDC_WIDTH_COMBO, wxDefaultPosition, pKnown ? pKnown->width : wxSize(60, -1));
    m_pWidth->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnWidthSelected(); });
    for (wxChoice* pList : {m_pArea[0], m_pArea[1], m_pArea[2], m_pArea[3], m_pWidth})
        CGtkInput::OnPopupClosed(pList, [this, pList] { OnListClosed(pList); });
    // Bound only with the last part, since OnCharHook walks all six controls without testing them
    // for null.
    Bind(wxEVT_CHAR_HOOK, &CDlgCombo::OnCharHook, this);
    // The first bar stores its measures here, so the height read below is there in either case.
    if (!pKnown)
        Measured() = Measure();
    PlaceControls(Measured()->height);
    return false;
}

void CDlgCombo::AddArea(int area, const SMeasured* pKnown)
{
    static const char* const kLabels[4] = {"指標1", "指標2", "指標3", "指標4"};
    m_pAreaLabel[size_t(area)] = new wxStaticText(this, IDC_AREA_LABEL0 + area, U(kLabels[area]), wxDefaultPosition,
                                                  pKnown ? pKnown->areaLabel[size_t(area)] : wxDefaultSize,
                                                  wxST_NO_AUTORESIZE);
    m_pArea[size_t(area)] = new wxChoice(this, IDC_AREA_COMBO0 + area, wxDefaultPosition,
                                         pKnown ? pKnown->area : wxSize(110, -1));
    m_pArea[size_t(area)]->Bind(wxEVT_CHOICE, [this, area](wxCommandEvent&) { OnAreaSelected(area); });
}

std::optional<CDlgCombo::SMeasured>& CDlgCombo::Measured()
{
    static std::optional<SMeasured> s_measured;
    return s_measured;
}

// Needs every control to exist. The first area's list stands for all four, which are created with
// the same width, while the labels are measured one by one because their texts differ.
CDlgCombo::SMeasured CDlgCombo::Measure() const
{
    SMeasured measured;
    measured.code = m_pCode->GetSize();
    for (size_t area = 0; area < 4; ++area)
        measured.areaLabel[area] = m_pAreaLabel[area]->GetSize();
    measured.area = m_pArea[0]->GetSize();
    measured.widthLabel = m_pWidthLabel->GetSize();
    measured.width = m_pWidth->GetSize();
    measured.height = m_pCode->GetBestSize().y;
    return measured;
}

void CDlgCombo::PlaceControls(int height)
{
    int x = 0;
    auto place = [&](wxWindow* pWindow) {
        const wxSize best = pWindow->GetSize();
        // Centres the control in the bar's height: 30 with a control of 24 gives y = 3. A control
        // of 34 gives -2, which is raised to 0 so that its top stays visible.
        const int y = (height - best.y) / 2;
        pWindow->SetPosition(wxPoint(x, std::max(y, 0)));
        x += best.x + kGap;
    };
    place(m_pCode);
    for (int area = 0; area < 4; ++area) {
        place(m_pAreaLabel[size_t(area)]);
        place(m_pArea[size_t(area)]);
    }
    place(m_pWidthLabel);
    place(m_pWidth);
    SetSize(wxSize(x, height));
}

// Offsets are differences from the stock combo, and ShiftControls moves all children by the same
// distance, so a bar that is already scrolled gives the same values.
void CDlgCombo::SaveControlOffsets()
{
    const int base = m_pCode->GetPosition().x;
    m_nShiftOffset[0] = 0;
    for (int area = 0; area < 4; ++area)
        m_nShiftOffset[size_t(area) + 1] = m_pAreaLabel[size_t(area)]->GetPosition().x - base;
    m_nShiftOffset[5] = m_pWidthLabel->GetPosition().x - base;
    m_bOffsets = true;
}

void CDlgCombo::ShiftControls(bool bRight)
{
    const int step = std::clamp(m_nShiftStep + (bRight ? 1 : -1), 0, kSteps - 1);
    if (step == m_nShiftStep)
        return;
    // Only the difference between the two steps is moved. With offsets 184 for step 1 and 350 for
    // step 2, going right moves the children 166 to the left, and going back moves them 166 to the
    // right.
    const int dx = m_nShiftOffset[size_t(step)] - m_nShiftOffset[size_t(m_nShiftStep)];
    m_nShiftStep = step;
    for (wxWindow* pChild : GetChildren())
        pChild->Move(pChild->GetPosition().x - dx, pChild->GetPosition().y);
    Refresh();
}

void CDlgCombo::SetFocusToView()
{
    if (m_pFrame)
        m_pFrame->FocusView();
}

void CDlgCombo::ShowEntry(int index)
{
    if (m_pDoc->LoadListEntry(index)) {
        // An index past the combo's entries means the document's list holds more than the combo
        // does, so the combo is filled again before the entry is selected.
        if (index >= static_cast<int>(m_pCode->GetCount()))
            m_pFrame->FillCodeCombo(*m_pDoc);
        m_pCode->SetSelection(index);
        m_pFrame->UpdateViews(1);
        SetFocusToView();
    } else {
        // The chart on screen stays, and so does its entry.
        m_pCode->SetSelection(m_pDoc->m_nListIndex);
    }
}

void CDlgCombo::OnCodeSelected()
{
    if (!m_pDoc)
        return;
    // The question comes before the load, while the document is still at the old entry. On cancel
    // the combo already shows the new choice and has to be set back.
    if (m_pDoc->QuerySaveDrawData() == IDCANCEL) {
        m_pCode->SetSelection(m_pDoc->m_nListIndex);
        return;
    }
    ShowEntry(m_pCode->GetSelection());
}

void CDlgCombo::LookupCode()
{
    if (!m_pDoc)
        return;
    if (m_pDoc->QuerySaveDrawData() == IDCANCEL) {
        m_pCode->SetSelection(m_pDoc->m_nListIndex);
        SetFocusToView();
        return;
    }
    const int index = m_pDoc->LookupCode(m_pCode->GetValue().utf8_string());
    // A negative index means the text led to no entry: the combo returns to the entry on screen
    // and nothing is loaded.
    if (index < 0) {
        m_pCode->SetSelection(m_pDoc->m_nListIndex);
        SetFocusToView();
        return;
    }
    ShowEntry(index);
}

// A list the user opened with a click and closed without a choice (Escape, a click elsewhere)
// has the keys from then on, as the list the user turned to; a choice hands them back to the
// chart (the handlers of the choices), and comes before this call runs.
void CDlgCombo::OnListClosed(wxChoice* pList)
{
    // The count is taken now and compared in the deferred call. If it is 3 and the user pressed
    // Escape, it is still 3 and the list gets the focus; a choice has made it 4, and the focus
    // stays with the chart.
    const unsigned nChoices = m_nChoices;
    CallAfter([this, pList, nChoices] {
        if (m_nChoices == nChoices && pList->IsShownOnScreen())
            pList->SetFocus();
    });
}

void CDlgCombo::OnAreaSelected(int area)
{
    ++m_nChoices;
    if (!m_pDoc)
        return;
    CChartParam& param = m_pDoc->m_param;
    // Read before SetAreaKind overwrites it, since the layout test below needs both the old and
    // the new kind.
    const int before = param.GetAreaKind(area);
    const int kind = m_pArea[size_t(area)]->GetSelection();
    // No selection is -1 and is stored as 0.
    param.SetAreaKind(area, static_cast<unsigned>(std::max(kind, 0)));
    // An area that comes from or goes to KIND_NONE needs update 2, as the width does. Otherwise
    // the update names the one area: 5 for area 0, up to 8 for area 3.
    const bool layoutChanges = before == CChartParam::KIND_NONE || param.GetAreaKind(area) == CChartParam::KIND_NONE;
    // Another indicator's labels ("-100") may be wider than the column the layout gave.
    m_pFrame->UpdateViews(layoutChanges || !m_pFrame->LabelsFit() ? 2 : 5 + area);
    SetFocusToView();
}

void CDlgCombo::OnWidthSelected()
{
    ++m_nChoices;
    if (!m_pDoc)
        return;
    long width = 0;
    // A text that is not wholly a number fails here and leaves the candle width as it was.
    if (m_pWidth->GetStringSelection().ToLong(&width))
        m_pDoc->m_param.m_nCandleWidth = static_cast<int>(width);
    m_pFrame->UpdateViews(2);
    SetFocusToView();
}

bool CDlgCombo::UsesKey(const wxWindow* pFocus, int nKey) const
{
    if (!pFocus)
        return false;
    // The stock combo's open list has every key.
    if (pFocus == m_pCode || pFocus->GetParent() == m_pCode || m_pCode->IsPopupShown())
        return true;
    const bool list = pFocus == m_pWidth || std::find(m_pArea.begin(), m_pArea.end(), pFocus) != m_pArea.end();
    // Keys not listed, such as letters or Left, give false even while a list has the focus.
    static const int kListKeys[] = {WXK_UP,       WXK_DOWN,        WXK_PAGEUP,         WXK_PAGEDOWN,
                                    WXK_HOME,     WXK_END,         WXK_SPACE,          WXK_RETURN,
                                    WXK_NUMPAD_UP, WXK_NUMPAD_DOWN, WXK_NUMPAD_PAGEUP, WXK_NUMPAD_PAGEDOWN,
                                    WXK_NUMPAD_HOME, WXK_NUMPAD_END, WXK_NUMPAD_ENTER};
    return list && std::find(std::begin(kListKeys), std::end(kListKeys), nKey) != std::end(kListKeys);
}

wxWindow* CDlgCombo::KeyWindow(const wxKeyEvent& event)
{
    auto* pWindow = dynamic_cast<wxWindow*>(event.GetEventObject());
    return pWindow ? pWindow : FindFocus();
}

// Tab and Shift+Tab move through the bar's controls here, so that the control with the keys is
// the one the program knows as focused (the toolkit's own move into a list goes untold). Tab
// leaves the last control for the chart, Shift+Tab the stock combo.
void CDlgCombo::OnCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() != WXK_TAB || event.ControlDown() || event.AltDown()) {
        event.Skip();
        return;
    }
    const std::array<wxWindow*, 6> order = {m_pCode, m_pArea[0], m_pArea[1], m_pArea[2], m_pArea[3], m_pWidth};
    wxWindow* pFrom = KeyWindow(event);
    // The parent is compared too, because the keys of the stock combo may arrive at a window
    // inside it.
    const auto at = std::find_if(order.begin(), order.end(),
                                 [pFrom](wxWindow* p) { return pFrom && (pFrom == p || pFrom->GetParent() == p); });
    if (at == order.end()) {
        event.Skip();
        return;
    }
    const int step = event.ShiftDown() ? -1 : 1;
    // Hidden or disabled controls are passed over: Tab from area 1 with area 2 disabled lands on
    // area 3. Running past either end leaves the loop and hands the keys to the chart.
    for (int n = static_cast<int>(at - order.begin()) + step; n >= 0 && n < static_cast<int>(order.size()); n += step) {
        if (order[size_t(n)]->IsShown() && order[size_t(n)]->IsEnabled()) {
            order[size_t(n)]->SetFocus();
            return;
        }
    }
    if (event.ShiftDown())
        m_pFrame->FocusViewFromCombo();
    else
        SetFocusToView();
}
