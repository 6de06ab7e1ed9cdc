/*
 * Builds one period's indicator page from tables and moves its values to and from the chart
 * settings. The constructor walks the tables of terms, check boxes and scale groups and keeps the
 * new controls in vectors in table order; the transfer methods walk the same tables again, so
 * control n belongs to row n. SetPeriod chooses the array index used for reading and writing, so
 * it has to run before the values are loaded. On the way back the scales are checked first, and
 * nothing is stored when one of them is refused.
 */
#include "app/sheets/ProPageIndexSet.h"

#include "platform/Text.h"
#include "platform/UserServices.h"
#include "platform/ui/DialogFit.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <charconv>

namespace {

using S = CZembraxSettings;
wxString U(const std::string& s) { return wxString::FromUTF8(s); }
constexpr int kTermMax = 500;

// A decimal text read in the C locale, whatever the program's locale; false when it is not a
// number.
bool ParseDouble(const std::string& text, double& value)
{
    // Blanks and tabs around the number are cut off here, as from_chars skips no leading blanks
    // and trailing ones would fail the end check below.
    const size_t first = text.find_first_not_of(" \t");
    const size_t last = text.find_last_not_of(" \t");
    if (first == std::string::npos)
        return false;
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    // from_chars takes a minus but no plus sign, so "+5" is read as "5".
    if (*begin == '+')
        ++begin;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // The whole text must be used up: "12abc" stops at the a and is refused, and so is a number
    // too large for a double.
    return ec == std::errc() && ptr == end;
}

} // namespace

const std::vector<CProPageIndexSet::STerm>& CProPageIndexSet::Terms()
{
    // The accessor returns a reference, so one function serves both loading and storing a term.
    // The row order fixes the place on the page and the index in m_terms.
    static const std::vector<STerm> terms{
        {2506, 2, [](S& s, int p) -> int& { return s.m_Kairi.m_nTerm[p][0]; }, "乖離率1"},
        {2507, 2, [](S& s, int p) -> int& { return s.m_Kairi.m_nTerm[p][1]; }, "乖離率2"},
        {2513, 2, [](S& s, int p) -> int& { return s.m_Phy.m_nTerm[p][0]; }, "サイコロジカル1"},
        {2514, 2, [](S& s, int p) -> int& { return s.m_Phy.m_nTerm[p][1]; }, "サイコロジカル2"},
        {2515, 2, [](S& s, int p) -> int& { return s.m_Rci.m_nTerm[p][0]; }, "RCI1"},
        {2516, 2, [](S& s, int p) -> int& { return s.m_Rci.m_nTerm[p][1]; }, "RCI2"},
        {2517, 2, [](S& s, int p) -> int& { return s.m_Rsi.m_nTerm[p][0]; }, "RSI1"},
        {2518, 2, [](S& s, int p) -> int& { return s.m_Rsi.m_nTerm[p][1]; }, "RSI2"},
        {2519, 2, [](S& s, int p) -> int& { return s.m_Stc.m_nDTerm[p]; }, "積算期間(%D)"},
        {2520, 2, [](S& s, int p) -> int& { return s.m_Stc.m_nKTerm[p]; }, "期間(%K)"},
        {2521, 2, [](S& s, int p) -> int& { return s.m_Stc.m_nSDTerm[p]; }, "平均期間(Slow-%D)"},
        {2522, 2, [](S& s, int p) -> int& { return s.m_Vr.m_nTerm[p][0]; }, "VR1"},
        {2523, 2, [](S& s, int p) -> int& { return s.m_Vr.m_nTerm[p][1]; }, "VR2"},
        {2493, 2, [](S& s, int p) -> int& { return s.m_Dmi.m_nDiTerm[p]; }, "DM"},
        {2492, 1, [](S& s, int p) -> int& { return s.m_Dmi.m_nAdxTerm[p]; }, "ADX"},
        {2508, 2, [](S& s, int p) -> int& { return s.m_Macd.m_nTerm[p]; }, "MACD"},
        {2509, 2, [](S& s, int p) -> int& { return s.m_Macd.m_nTermEma0[p]; }, "EMA1"},
        {2510, 2, [](S& s, int p) -> int& { return s.m_Macd.m_nTermEma1[p]; }, "EMA2"},
    };
    return terms;
}

CProPageIndexSet::CProPageIndexSet(wxWindow* pParent, CChartDefaultsData& data)
    : wxScrolledWindow(pParent), m_data(data)
{
    auto* pMain = new wxBoxSizer(wxHORIZONTAL);
    pMain->Add(MakeTerms(), 0, wxALL, 6);
    pMain->Add(MakeScales(), 0, wxALL, 6);
    SetSizer(pMain);
    zbui::ScrollWhenTooLarge(this);
    // Gives the page a valid index and caption until the sheet chooses the period.
    SetPeriod(0);
}

wxSizer* CProPageIndexSet::MakeTerms()
{
    auto* pGrid = new wxFlexGridSizer(3, 3, 4);
    int nUnit = 0;
    for (const STerm& t : Terms()) {
        pGrid->Add(new wxStaticText(this, wxID_ANY, U(t.pszLabel)), 0, wxALIGN_CENTER_VERTICAL);
        // The control itself holds the term between the row's minimum and kTermMax, so
        // TransferDataFromWindow stores it without a check.
        m_terms.push_back(new wxSpinCtrl(this, t.nId, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                         wxSP_ARROW_KEYS, t.nMin, kTermMax, t.nMin));
        pGrid->Add(m_terms.back());
        // The ids run on from IDC_UNIT1 in row order, 2456 to 2473 for the 18 rows.
        // TransferDataToWindow replaces the text with the period's word.
        m_units.push_back(new wxStaticText(this, IDC_UNIT1 + nUnit++, U("日")));
        pGrid->Add(m_units.back(), 0, wxALIGN_CENTER_VERTICAL);
    }
    return pGrid;
}

wxSizer* CProPageIndexSet::MakeScales()
{
    auto* pMain = new wxBoxSizer(wxVERTICAL);
    auto* pChecks = new wxFlexGridSizer(6, 2, 6);
    for (const CChartDefaultsData::SDispBox& box : CChartDefaultsData::IndexBoxes()) {
        m_checks.push_back(new wxCheckBox(this, box.nId, U(box.pszText)));
        pChecks->Add(m_checks.back());
    }
    pMain->Add(pChecks, 0, wxBOTTOM, 8);
    auto* pGrid = new wxFlexGridSizer(4, 4, 6);
    // An empty cell above the group names puts the three headings over their own columns.
    pGrid->AddSpacer(0);
    for (const char* psz : {"最大", "最小", "目盛幅"})
        pGrid->Add(new wxStaticText(this, wxID_ANY, U(psz)));
    for (const CChartDefaultsData::SScaleGroup& g : CChartDefaultsData::ScaleGroups()) {
        pGrid->Add(new wxStaticText(this, wxID_ANY, U(g.pszName)), 0, wxALIGN_CENTER_VERTICAL);
        // Room for the longest bound of the family's range, with a decimal.
        const wxString lo = wxString::Format("%.1f", g.lo), hi = wxString::Format("%.1f", g.hi);
        // The sign counts too: for a range of -100 to 100, "-100.0" with six characters wins over
        // "100.0" with five.
        const wxString bound = lo.length() >= hi.length() ? lo : hi;
        const wxString widest[] = {bound, bound, wxString::Format("%.1f", g.widthHi)};
        int n = 0;
        // Maximum, minimum, width: the widest texts above, TransferDataToWindow and ReadScales all
        // count on this order.
        for (int nId : {g.nMaxId, g.nMinId, g.nWidthId}) {
            m_scales.push_back(new wxTextCtrl(this, nId, wxEmptyString, wxDefaultPosition, wxSize(80, -1)));
            zbui::FitWidestValue(m_scales.back(), widest[n++]);
            pGrid->Add(m_scales.back());
        }
    }
    pMain->Add(pGrid);
    m_pVr = new wxChoice(this, IDC_VR_CALC);
    // An entry's position is the number stored in m_nVrCalOpt, so reordering the entries would
    // change the meaning of stored settings.
    for (const char* psz : {"(up+同/2)/計", "(up+同/2)/(down+同/2)", "(up-down-同)/計"})
        m_pVr->Append(U(psz));
    auto* pVr = new wxBoxSizer(wxHORIZONTAL);
    pVr->Add(new wxStaticText(this, wxID_ANY, U("VR計算式")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    pVr->Add(m_pVr);
    pMain->Add(pVr, 0, wxTOP, 8);
    return pMain;
}

void CProPageIndexSet::SetPeriod(int nPeriod)
{
    // Any number other than 1 or 2 becomes 0, the daily period, so -1 or 7 never reaches the
    // settings as an index.
    m_nPeriod = nPeriod == 1 || nPeriod == 2 ? nPeriod : 0;
    // Only the strings change here; the unit labels follow at the next TransferDataToWindow.
    m_strWord = m_nPeriod == 1 ? "週" : m_nPeriod == 2 ? "月" : "日";
    m_strCaption = "指標設定(" + m_strWord + "足)";
}

bool CProPageIndexSet::TransferDataToWindow()
{
    S& s = m_data.m_chart;
    for (wxStaticText* pUnit : m_units)
        pUnit->SetLabel(U(m_strWord));
    for (size_t n = 0; n < Terms().size(); ++n)
        m_terms[n]->SetValue(Terms()[n].pValue(s, m_nPeriod));
    const auto& boxes = CChartDefaultsData::IndexBoxes();
    for (size_t n = 0; n < boxes.size(); ++n)
        m_checks[n]->SetValue(m_data.IsChecked(boxes[n], m_nPeriod));
    // Runs on across the groups, three fields each: the minimum of the third group is field 2 * 3
    // + 1 = 7.
    size_t nEdit = 0;
    for (const CChartDefaultsData::SScaleGroup& g : CChartDefaultsData::ScaleGroups()) {
        const S::SScale& sc = g.pScale(s);
        // %g drops trailing zeros and gives at most six significant digits, so 25.0 appears as
        // "25" and 0.5 as "0.5".
        for (double v : {sc.m_dMax[m_nPeriod], sc.m_dMin[m_nPeriod], sc.m_dWidth[m_nPeriod]})
            m_scales[nEdit++]->SetValue(U(zb::Sprintf("%g", v)));
    }
    const int nVr = s.m_nVrCalOpt[m_nPeriod];
    // A stored option outside 0 to 2 is shown as the first formula, and storing the page then
    // writes 0.
    m_pVr->SetSelection(nVr >= 0 && nVr <= 2 ? nVr : 0);
    return true;
}

bool CProPageIndexSet::ReadScales()
{
    // The numbers wait here until every field has passed, so a bad one in the last group leaves
    // the scales of the earlier groups unchanged.
    std::vector<double> values;
    size_t nEdit = 0;
    for (const CChartDefaultsData::SScaleGroup& g : CChartDefaultsData::ScaleGroups()) {
        for (int n = 0; n < 3; ++n) {
            wxTextCtrl* pEdit = m_scales[nEdit++];
            double v = 0;
            // The third field of a group is the width, with its own range from 0 to widthHi; the
            // other two share the group's bounds.
            const double lo = n == 2 ? 0 : g.lo, hi = n == 2 ? g.widthHi : g.hi;
            // An empty error text means that the value is accepted.
            const std::string strError = ParseDouble(pEdit->GetValue().utf8_string(), v)
                                             ? CChartDefaultsData::CheckRange(v, lo, hi)
                                             : "数値を入力してください。";
            if (!strError.empty()) {
                UserServices().MessageBox(strError, "", MB_OK | MB_ICONEXCLAMATION);
                // Reading stops at the first bad field and selects its text, so that typing
                // replaces it.
                pEdit->SetFocus();
                pEdit->SelectAll();
                return false;
            }
            values.push_back(v);
        }
    }
    // The second pass takes the values in the order in which the first one pushed them.
    size_t nValue = 0;
    for (const CChartDefaultsData::SScaleGroup& g : CChartDefaultsData::ScaleGroups()) {
        S::SScale& sc = g.pScale(m_data.m_chart);
        sc.m_dMax[m_nPeriod] = values[nValue++];
        sc.m_dMin[m_nPeriod] = values[nValue++];
        sc.m_dWidth[m_nPeriod] = values[nValue++];
    }
    return true;
}

bool CProPageIndexSet::TransferDataFromWindow()
{
    // The scales come first because they are the only step that can refuse; terms, check boxes and
    // the VR option are then still untouched.
    if (!ReadScales())
        return false;
    S& s = m_data.m_chart;
    for (size_t n = 0; n < Terms().size(); ++n)
        Terms()[n].pValue(s, m_nPeriod) = m_terms[n]->GetValue();
    const auto& boxes = CChartDefaultsData::IndexBoxes();
    for (size_t n = 0; n < boxes.size(); ++n)
        m_data.SetChecked(boxes[n], m_nPeriod, m_checks[n]->GetValue());
    // Relies on TransferDataToWindow having selected an entry: a wxChoice without a selection
    // returns -1.
    s.m_nVrCalOpt[m_nPeriod] = m_pVr->GetSelection();
    return true;
}
