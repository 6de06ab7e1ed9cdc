/*
 * Edits the chart defaults of one period at a time, with m_nPeriod as the index into the
 * per-period settings. The term spins and check boxes are built from the tables Terms() and
 * ChartBoxes(), and the transfer methods pair controls with table rows by position. SetPeriod
 * changes only the index and the words, so TransferDataToWindow has to follow it before the
 * controls show the new period. TransferDataFromWindow must run under the period that was loaded,
 * or the values land in another one.
 */
#include "app/sheets/ProPageChartSet.h"

#include "app/sheets/DlgHelpers.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

namespace {

using S = CZembraxSettings;
wxString U(const std::string& s) { return wxString::FromUTF8(s); }
// The lower limit is also what the scale spin shows when the whole range is selected.
constexpr int kScaleMin = 30, kScaleMax = 9999;

} // namespace

// The accessor returns a reference, so one row serves both for loading and for storing. The list
// is built on the first call, and its order is the order of m_terms, so a new row needs no other
// change in the transfer loops.
const std::vector<CProPageChartSet::STerm>& CProPageChartSet::Terms()
{
    static const std::vector<STerm> terms{
        {2498, 2, 60, [](S& s, int p) -> int& { return s.m_Ichimoku.m_nTermTenkan[p]; }, "転換線"},
        {2495, 2, 60, [](S& s, int p) -> int& { return s.m_Ichimoku.m_nTermKijyun[p]; }, "基準線"},
        {2497, 2, 60, [](S& s, int p) -> int& { return s.m_Ichimoku.m_nTermSpan[p]; }, "ｽﾊﾟﾝ2"},
        {2499, 2, 60, [](S& s, int p) -> int& { return s.m_Ichimoku.m_nTermTiko[p]; }, "遅行線"},
        {2496, 2, 60, [](S& s, int p) -> int& { return s.m_Ichimoku.m_nTermSenko[p]; }, "先行日数"},
        {2500, 2, 500, [](S& s, int p) -> int& { return s.m_Idou.m_nTerm[p][0]; }, "移動平均1"},
        {2501, 2, 500, [](S& s, int p) -> int& { return s.m_Idou.m_nTerm[p][1]; }, "移動平均2"},
        {2502, 2, 500, [](S& s, int p) -> int& { return s.m_Idou.m_nTerm[p][2]; }, "移動平均3"},
        {2503, 2, 500, [](S& s, int p) -> int& { return s.m_IdouVol.m_nTerm[p][0]; }, "出来高平均1"},
        {2504, 2, 500, [](S& s, int p) -> int& { return s.m_IdouVol.m_nTerm[p][1]; }, "出来高平均2"},
        {2505, 2, 500, [](S& s, int p) -> int& { return s.m_IdouVol.m_nTerm[p][2]; }, "出来高平均3"},
        {2491, 2, 500, [](S& s, int p) -> int& { return s.m_Bolinger.m_nTerm[p]; }, "ﾎﾞﾘﾝｼﾞｬｰﾊﾞﾝﾄﾞ"},
    };
    return terms;
}

CProPageChartSet::CProPageChartSet(wxWindow* pParent, CChartDefaultsData& data) : wxPanel(pParent), m_data(data)
{
    auto* pMain = new wxBoxSizer(wxHORIZONTAL);
    // MakeTerms has to run before MakeScale: the last entry of m_units must be the unit label of
    // the date step, because TransferDataToWindow enables or disables it through m_units.back().
    pMain->Add(MakeTerms(), 0, wxALL, 6);
    auto* pRight = new wxBoxSizer(wxVERTICAL);
    pRight->Add(MakeChecks(), 0, wxALL, 6);
    pRight->Add(MakeScale(), 0, wxALL, 6);
    pMain->Add(pRight);
    SetSizer(pMain);
    SetPeriod(0);
}

wxSizer* CProPageChartSet::MakeTerms()
{
    auto* pGrid = new wxFlexGridSizer(3, 3, 4);
    int nUnit = 0;
    for (const STerm& t : Terms()) {
        pGrid->Add(new wxStaticText(this, wxID_ANY, U(t.pszLabel)), 0, wxALIGN_CENTER_VERTICAL);
        m_terms.push_back(new wxSpinCtrl(this, t.nId, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                         wxSP_ARROW_KEYS, t.nMin, t.nMax, t.nMin));
        pGrid->Add(m_terms.back());
        // Ids count up from IDC_UNIT1, so the twelve terms take 2443 to 2454.
        m_units.push_back(new wxStaticText(this, IDC_UNIT1 + nUnit++, U("日")));
        pGrid->Add(m_units.back(), 0, wxALIGN_CENTER_VERTICAL);
    }
    for (int n = 0; n < 4; ++n) {
        pGrid->Add(new wxStaticText(this, wxID_ANY, wxString::Format(U("ﾃﾞﾌｫﾙﾄ指標%d"), n + 1)), 0,
                   wxALIGN_CENTER_VERTICAL);
        m_pOpt[n] = new wxChoice(this, IDC_OPT1 + n);
        SetIndicatorCombo(m_pOpt[n]);
        pGrid->Add(m_pOpt[n]);
        // Fills the third column, which has no unit here, so that the next label starts a new row.
        pGrid->AddSpacer(0);
    }
    return pGrid;
}

wxSizer* CProPageChartSet::MakeChecks()
{
    auto* pGrid = new wxFlexGridSizer(8, 2, 6);
    for (const CChartDefaultsData::SDispBox& box : CChartDefaultsData::ChartBoxes()) {
        // Kept in table order, since both transfer methods match m_checks[n] with boxes[n].
        m_checks.push_back(new wxCheckBox(this, box.nId, U(box.pszText)));
        pGrid->Add(m_checks.back());
    }
    return pGrid;
}

wxSizer* CProPageChartSet::MakeScale()
{
    auto* pGrid = new wxFlexGridSizer(4, 4, 6);
    pGrid->Add(new wxStaticText(this, wxID_ANY, U("株価軸計算の期間")), 0, wxALIGN_CENTER_VERTICAL);
    m_pAll = new wxRadioButton(this, IDC_ALL, U("全期間"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_pRecent = new wxRadioButton(this, IDC_RECENT, U("直近から"));
    m_pScale = new wxSpinCtrl(this, IDC_SCALE, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                              kScaleMin, kScaleMax, kScaleMin);
    pGrid->Add(m_pAll, 0, wxALIGN_CENTER_VERTICAL);
    pGrid->Add(m_pRecent, 0, wxALIGN_CENTER_VERTICAL);
    pGrid->Add(m_pScale);
    m_pStepLabel = new wxStaticText(this, IDC_STEP_LABEL, U("日付目盛幅"));
    pGrid->Add(m_pStepLabel, 0, wxALIGN_CENTER_VERTICAL);
    m_pStep = new wxSpinCtrl(this, IDC_STEP, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 1, 12, 1);
    pGrid->Add(m_pStep);
    // The id continues the run of the term labels: with twelve entries already in m_units it is
    // 2443 + 12 = 2455.
    m_units.push_back(new wxStaticText(this, IDC_UNIT1 + static_cast<int>(m_units.size()), U("日")));
    pGrid->Add(m_units.back(), 0, wxALIGN_CENTER_VERTICAL);
    return pGrid;
}

// Any value other than 1 or 2 becomes 0, day, which keeps the index within the three periods.
// Controls are not touched here.
void CProPageChartSet::SetPeriod(int nPeriod)
{
    m_nPeriod = nPeriod == 1 || nPeriod == 2 ? nPeriod : 0;
    m_strWord = m_nPeriod == 1 ? "週" : m_nPeriod == 2 ? "月" : "日";
    m_strCaption = "チャート設定(" + m_strWord + "足)";
}

bool CProPageChartSet::TransferDataToWindow()
{
    S& s = m_data.m_chart;
    for (wxStaticText* pUnit : m_units)
        pUnit->SetLabel(U(m_strWord));
    for (size_t n = 0; n < Terms().size(); ++n)
        m_terms[n]->SetValue(Terms()[n].pValue(s, m_nPeriod));
    // A stored index outside the list shows the first entry instead. m_nOpt is indexed by pane and
    // then period, the reverse of the moving-average terms.
    for (int n = 0; n < 4; ++n)
        m_pOpt[n]->SetSelection(s.m_nOpt[n][m_nPeriod] >= 0 && s.m_nOpt[n][m_nPeriod] < static_cast<int>(m_pOpt[n]->GetCount())
                                    ? s.m_nOpt[n][m_nPeriod] : 0);
    // Zero or less stands for the whole range: 75 selects the recent button with 75 in the spin,
    // while 0 selects the other button and the spin shows 30.
    const int nScale = s.m_nScaleTerm[m_nPeriod];
    (nScale > 0 ? m_pRecent : m_pAll)->SetValue(true);
    m_pScale->SetValue(nScale > 0 ? nScale : kScaleMin);
    const bool bDay = m_nPeriod == CZembraxSettings::PERIOD_DAY;
    // The day period has no step setting, so the spin shows 1 and is disabled below with its label
    // and unit.
    m_pStep->SetValue(m_nPeriod == 1 ? s.m_nMHabaWeek : m_nPeriod == 2 ? s.m_nMHabaMonth : 1);
    for (wxWindow* p : {static_cast<wxWindow*>(m_pStepLabel), static_cast<wxWindow*>(m_pStep), static_cast<wxWindow*>(m_units.back())})
        p->Enable(!bDay);
    const auto& boxes = CChartDefaultsData::ChartBoxes();
    for (size_t n = 0; n < boxes.size(); ++n)
        m_checks[n]->SetValue(m_data.IsChecked(boxes[n], m_nPeriod));
    return true;
}

bool CProPageChartSet::TransferDataFromWindow()
{
    S& s = m_data.m_chart;
    for (size_t n = 0; n < Terms().size(); ++n)
        Terms()[n].pValue(s, m_nPeriod) = m_terms[n]->GetValue();
    for (int n = 0; n < 4; ++n)
        s.m_nOpt[n][m_nPeriod] = m_pOpt[n]->GetSelection();
    // With the whole range selected, 0 is stored and the number in the spin is dropped.
    s.m_nScaleTerm[m_nPeriod] = m_pRecent->GetValue() ? m_pScale->GetValue() : 0;
    // Nothing is stored for the day period; the 1 shown there is only a filler.
    if (m_nPeriod == 1)
        s.m_nMHabaWeek = m_pStep->GetValue();
    else if (m_nPeriod == 2)
        s.m_nMHabaMonth = m_pStep->GetValue();
    const auto& boxes = CChartDefaultsData::ChartBoxes();
    for (size_t n = 0; n < boxes.size(); ++n)
        m_data.SetChecked(boxes[n], m_nPeriod, m_checks[n]->GetValue());
    return true;
}
