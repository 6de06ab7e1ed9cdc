/*
 * Lets the user choose a period, a daily price and bounds for the slope of a trend line, and lists
 * the stocks that fit. The constructor builds the controls, and GetSetting and ShowSetting move
 * their state to and from an STrendSetting, which is also the form in which conditions are saved,
 * loaded and searched. Search checks the bounds first, runs the database pass only if
 * CTrendScreen::SameCalc finds a difference from the last successful setting, and then lists the
 * hits within the bounds. The start and the end of the period each have two modes, and switching a
 * mode enables the control that belongs to it.
 */
#include "screen/DlgSearchTrend.h"

#include "app/model/ZembraxAppCore.h"
#include "platform/UserServices.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/DialogFit.h"
#include "screen/PickerDate.h"
#include "screen/model/ScreenCondition.h"

#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

const CDlgScreenFrame::SKind CDlgSearchTrend::kKind = {4,  "トレンドによる検索", "trend_scr2",
                                                       "S4", 32, "検索4", "トレンド検索データ", "CDlgSearchTrend",
                                                       CIconArt::ICON_SCREENING_TREND,
    {"ボードから", IDC_BOARD_STOCKS2, "全銘柄", IDC_ALL_STOCKS2, false}};

namespace {

wxString U(const std::string& s) { return wxString::FromUTF8(s); }

} // namespace

CDlgSearchTrend::CDlgSearchTrend(wxWindow* pParent) : CDlgScreenFrame(pParent, kKind)
{
    BuildConditions();
    FinishLayout();
}

void CDlgSearchTrend::BuildConditions()
{
    auto* pLeft = new wxBoxSizer(wxVERTICAL);
    pLeft->Add(CreateTargetBox(m_pCondBody), 0, wxEXPAND | wxBOTTOM, 4);
    SetSource(0);
    auto* pKind = new wxStaticBoxSizer(wxVERTICAL, m_pCondBody, U("計算データの種類"));
    m_cmbPriceKind = new wxChoice(m_pCondBody, IDC_PRICE_KIND);
    // The blank entries count too: the list has nine items, so ShowSetting accepts the indexes 0
    // to 8.
    for (const char* pszItem : {"終値", "始値", "安値", "高値", "(高値+安値)/2", "(始値+終値)/2", "", "", ""})
        m_cmbPriceKind->Append(U(pszItem));
    pKind->Add(m_cmbPriceKind, 0, wxEXPAND);
    pLeft->Add(pKind, 0, wxEXPAND);
    m_pCondSizer->Add(pLeft, 0, wxRIGHT, 6);
    m_pCondSizer->Add(BuildPeriod(), 0, wxRIGHT, 6);

    auto* pTrend = new wxStaticBoxSizer(wxVERTICAL, m_pCondBody, U("トレンド"));
    // Each tuple carries the address of a member pointer, and the loop stores the new edit through
    // it. The upper bound is created first and so stands above the lower one.
    for (const auto& [pEdit, nId, pszLabel] :
         {std::tuple{&m_editTrendMax, int(IDC_TREND_MAX), "以下"}, std::tuple{&m_editTrendMin, int(IDC_TREND_MIN), "以上"}}) {
        auto* pRow = new wxBoxSizer(wxHORIZONTAL);
        *pEdit = new wxTextCtrl(m_pCondBody, nId, wxEmptyString, wxDefaultPosition, wxSize(80, -1), wxTE_RIGHT);
        zbui::FitWidestValue(*pEdit, zbui::kWidestPercent);
        pRow->Add(*pEdit, 0);
        pRow->Add(new wxStaticText(m_pCondBody, wxID_ANY, U(pszLabel)), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
        pTrend->Add(pRow, 0, wxBOTTOM, 2);
    }
    m_pCondSizer->Add(pTrend, 0);
}

// Builds the start and end boxes side by side. Only the two date radios are kept as members; the
// mode setters find the radios by id, and GetSetting needs just the date ones, since a group has
// two choices.
wxSizer* CDlgSearchTrend::BuildPeriod()
{
    auto* pRow = new wxBoxSizer(wxHORIZONTAL);
    auto* pStart = new wxStaticBoxSizer(wxVERTICAL, m_pCondBody, U("期間開始日"));
    auto* pDays = new wxBoxSizer(wxHORIZONTAL);
    auto* pStartDays = new wxRadioButton(m_pCondBody, IDC_START_DAYS, U("日数指定"), wxDefaultPosition, wxDefaultSize,
                                         wxRB_GROUP);
    pDays->Add(pStartDays, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    pDays->Add(new wxStaticText(m_pCondBody, wxID_ANY, U("終了日より")), 0, wxALIGN_CENTER_VERTICAL);
    m_pSpan = new wxSpinCtrl(m_pCondBody, IDC_SPAN, wxEmptyString, wxDefaultPosition, wxSize(96, -1), wxSP_ARROW_KEYS, 0,
                             99, 20);
    pDays->Add(m_pSpan, 0, wxLEFT | wxRIGHT, 2);
    pDays->Add(new wxStaticText(m_pCondBody, wxID_ANY, U("日前")), 0, wxALIGN_CENTER_VERTICAL);
    pStart->Add(pDays, 0);
    auto* pDate = new wxBoxSizer(wxHORIZONTAL);
    m_pStartDate = new wxRadioButton(m_pCondBody, IDC_START_DATE, U("日付指定"));
    m_pStart = new CDatePicker(m_pCondBody, IDC_START_PICKER);
    pDate->Add(m_pStartDate, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    pDate->Add(m_pStart, 0);
    pStart->Add(pDate, 0, wxTOP, 2);
    pRow->Add(pStart, 0);
    pRow->Add(new wxStaticText(m_pCondBody, wxID_ANY, U("～")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);

    auto* pEnd = new wxStaticBoxSizer(wxVERTICAL, m_pCondBody, U("期間終了日"));
    // Starts a second radio group. Without wxRB_GROUP the end radios would join the start radios,
    // and choosing an end would clear the chosen start.
    auto* pToday = new wxRadioButton(m_pCondBody, IDC_END_TODAY, U("本日"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    pEnd->Add(pToday, 0);
    auto* pEndRow = new wxBoxSizer(wxHORIZONTAL);
    m_pEndDate = new wxRadioButton(m_pCondBody, IDC_END_DATE, U("指定"));
    m_pEnd = new CDatePicker(m_pCondBody, IDC_END_PICKER);
    pEndRow->Add(m_pEndDate, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    pEndRow->Add(m_pEnd, 0);
    pEnd->Add(pEndRow, 0, wxTOP, 2);
    pRow->Add(pEnd, 0);

    // Bound last, when the spin and both pickers that the mode setters enable or disable exist.
    pStartDays->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetStartDateMode(false); });
    m_pStartDate->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetStartDateMode(true); });
    pToday->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetEndDateMode(false); });
    m_pEndDate->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetEndDateMode(true); });
    return pRow;
}

bool CDlgSearchTrend::InitKindLists()
{
    const CDateTime newest = GetAppCore()->GetLastAccessDay();
    m_cmbPriceKind->SetSelection(0);
    m_pSpan->SetValue(20);
    m_pEnd->SetValue(ToPickerDate(newest));
    // Read back from the spin, so the span must be set first. With 20 days and a newest day of 30
    // June, the start picker shows 10 June.
    m_pStart->SetValue(ToPickerDate(newest - double(m_pSpan->GetValue())));
    // The form opens with a day count for the start and today for the end, so both pickers begin
    // disabled.
    SetStartDateMode(false);
    SetEndDateMode(false);
    return true;
}

void CDlgSearchTrend::SetStartDateMode(bool bDate)
{
    // The cast is unchecked: both ids must belong to radio buttons inside this window. Setting one
    // radio clears its partner through the group.
    static_cast<wxRadioButton*>(FindWindow(bDate ? IDC_START_DATE : IDC_START_DAYS))->SetValue(true);
    m_pSpan->Enable(!bDate);
    m_pStart->Enable(bDate);
}

void CDlgSearchTrend::SetEndDateMode(bool bDate)
{
    static_cast<wxRadioButton*>(FindWindow(bDate ? IDC_END_DATE : IDC_END_TODAY))->SetValue(true);
    m_pEnd->Enable(bDate);
}

// Takes the spin and both pickers even when they are disabled, so the setting holds the values of
// the modes not chosen as well.
STrendSetting CDlgSearchTrend::GetSetting() const
{
    STrendSetting s;
    s.bBoard = Universe() == EScreenUniverse::Board;
    s.nStartMode = m_pStartDate->GetValue() ? 1 : 0;
    s.nStartDays = m_pSpan->GetValue();
    s.dateStart = FromPickerDate(m_pStart->GetValue());
    s.nEndMode = m_pEndDate->GetValue() ? 1 : 0;
    s.dateEnd = FromPickerDate(m_pEnd->GetValue());
    s.nPriceKind = m_cmbPriceKind->GetSelection();
    // Lower bound first, the reverse of the order on screen.
    s.trend = {m_editTrendMin->GetValue().utf8_string(), m_editTrendMax->GetValue().utf8_string()};
    return s;
}

void CDlgSearchTrend::ShowSetting(const STrendSetting& s)
{
    SetSource(s.bBoard ? 0 : 1);
    // Only 1 means a date; any other stored mode falls back to the day count, and likewise to
    // today for the end.
    SetStartDateMode(s.nStartMode == 1);
    m_pSpan->SetValue(s.nStartDays);
    m_pStart->SetValue(ToPickerDate(s.dateStart));
    SetEndDateMode(s.nEndMode == 1);
    m_pEnd->SetValue(ToPickerDate(s.dateEnd));
    // A price kind outside the list clears the selection rather than keeping the old one, and
    // GetSetting then returns wxNOT_FOUND, which is -1.
    const bool bKnown = s.nPriceKind >= 0 && s.nPriceKind < static_cast<int>(m_cmbPriceKind->GetCount());
    m_cmbPriceKind->SetSelection(bKnown ? s.nPriceKind : wxNOT_FOUND);
    m_editTrendMin->ChangeValue(U(s.trend.strLower));
    m_editTrendMax->ChangeValue(U(s.trend.strUpper));
}

bool CDlgSearchTrend::MakeCndRow(const std::string& strName, CScrCndRow& row)
{
    row = CScrCndTrend::ToRow(GetSetting(), strName);
    return true;
}

void CDlgSearchTrend::ShowCndRow(const CScrCndRow& row)
{
    // Filled from the controls first, so that what FromRow leaves untouched stays as shown.
    STrendSetting s = GetSetting();
    CScrCndTrend::FromRow(row, IsBoardEnabled(), s);
    ShowSetting(s);
}

bool CDlgSearchTrend::Search()
{
    const STrendSetting calc = GetSetting();
    CScreenCondition cond;
    // The bounds are checked before any database work; a refused text leaves m_lastCalc and the
    // earlier results as they were.
    if (!cond.AddRange(kRangeDecimal, CTrendScreen::kTrendColumn, calc.trend.strLower, calc.trend.strUpper,
                       "トレンド")) {
        UserServices().MessageBox(cond.Error(), "入力値の確認", MB_OK | MB_ICONWARNING);
        return false;
    }
    // m_lastCalc holds a whole setting, bounds included, so SameCalc and not a plain comparison
    // decides whether the pass can be skipped.
    if (!m_lastCalc || !CTrendScreen::SameCalc(*m_lastCalc, calc)) {
        // Cleared first, so that a pass that fails or is stopped cannot be mistaken for a finished
        // one at the next search.
        m_lastCalc.reset();
        if (!RunPass([&](CDaoDatabase& db, const CScreenPass::Progress& progress, std::string& strError) {
                return CTrendScreen::Pass(db, calc, progress, strError);
            }))
            return false;
        // With today as the end, the date shown is the last access day, not the calendar date.
        const CDateTime end = calc.nEndMode == 1 ? calc.dateEnd : GetAppCore()->GetLastAccessDay();
        m_strDataDate = end.Format("%Y/%m/%d");
        m_lastCalc = calc;
    }
    return ShowHits(cond);
}
