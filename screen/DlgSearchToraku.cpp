/*
 * Lays out a form for comparing two periods of daily bars and runs the stock search on it. The
 * constructor builds the controls from tables indexed by boundary or by limit, and those tables
 * share one order. GetSetting and ShowSetting carry the whole form to and from one STorakuSetting;
 * saving, loading and searching a condition all go through them. Search checks the input, derives
 * an STorakuCalc, runs the database pass only if that differs from the last one that succeeded,
 * and then lists the hits through the limits. m_lastCalc is the memory that lets a second search
 * skip the pass.
 */
#include "screen/DlgSearchToraku.h"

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

const CDlgScreenFrame::SKind CDlgSearchToraku::kKind = {2,  "期間指定による騰落率からの検索", "gap_scr",
                                                        "S2", 8, "検索2", "騰落率検索データ", "CDlgSearchToraku",
                                                        CIconArt::ICON_SCREENING_RATE,
    {"ボード上の銘柄から", IDC_BOARD_STOCKS, "全銘柄から", IDC_ALL_STOCKS, false}};

// Rows stand in EBoundary order, the index used by BuildPeriod, SetBoundaryMode and the member
// tables further down. The first row reads as radios 2252 and 2253, spin 2527 running from 0 to
// 99, and picker 1959. The spin id 0 in the last row makes BuildPeriod create no spin for kEnd2.
const std::array<CDlgSearchToraku::SBoundaryIds, CDlgSearchToraku::kBoundaries> CDlgSearchToraku::kBoundaryIds = {{
    {2252, 2253, 2527, 99, 1959},
    {2250, 2251, 2528, 9999, 1958},
    {2256, 2257, 2529, 99, 1961},
    {2254, 2255, 0, 0, 1960},
}};

// The lower edit's id comes first in each pair. The order of the pairs must match kLimitTexts and
// kLimits, because one index k walks all three.
const std::array<std::array<int, 2>, 4> CDlgSearchToraku::kLimitIds = {{
    {2069, 2057}, {2126, 2125}, {2116, 2115}, {2068, 2067}}};

namespace {

wxString U(const std::string& s) { return wxString::FromUTF8(s); }

struct SBoundaryText {
    const char* pszGroup;
    const char* pszDays;
    const char* pszBefore;  // around the day count
    const char* pszAfter;
};
// Same order as kBoundaryIds. In the last row the first radio itself says today, and the two empty
// texts are not used because that boundary has no spin.
const std::array<SBoundaryText, 4> kBoundaryTexts = {{
    {"期間開始日の指定", "日数", "終了日より", "日前"},
    {"期間終了日の指定", "日数", "②の終了日より", "日前"},
    {"期間開始日の指定", "日数", "終了日より", "日前"},
    {"期間終了日の指定", "本日", "", ""},
}};

struct SLimitText {
    const char* pszGroup;
    const char* pszLower;
    const char* pszUpper;
    // The widest bound a user gives: a rate in percent (a volume may grow a hundredfold), a
    // day's turnover in units of 10,000 yen, a difference in yen.
    const char* pszWidest;
};
const std::array<SLimitText, 4> kLimitTexts = {{
    {"騰落率[(②-①)/①x100](%)の指定", "%以上", "%以下", zbui::kWidestPercent},
    {"騰落率(出来高)の指定", "%以上", "%以下", "-9999.99"},
    {"対象データの1日の平均出来高金額③", "万円以上", "万円以下", "99999999"},
    {"価格差[(②-①)x単位株数]", "円以上", "円以下", "-999999999"},
}};

} // namespace

CDlgSearchToraku::CDlgSearchToraku(wxWindow* pParent) : CDlgScreenFrame(pParent, kKind)
{
    BuildConditions();
    FinishLayout();
}

void CDlgSearchToraku::BuildConditions()
{
    auto* pLeft = new wxBoxSizer(wxVERTICAL);
    pLeft->Add(CreateTargetBox(m_pCondBody), 0, wxEXPAND | wxBOTTOM, 4);
    // 0 selects the board and 1 all stocks, as in ShowSetting.
    SetSource(0);
    m_pCondSizer->Add(pLeft, 0, wxRIGHT, 6);
    m_pCondSizer->Add(BuildPeriod(0), 0, wxRIGHT, 6);
    m_pCondSizer->Add(BuildPeriod(1), 0, wxRIGHT, 6);
    m_pCondSizer->Add(BuildLimits(), 0);
}

// Period n owns the boundaries 2n and 2n+1: period 0 builds kStart1 and kEnd1, period 1 builds
// kStart2 and kEnd2. The controls are stored under the boundary index, the two lists under the
// period index.
wxSizer* CDlgSearchToraku::BuildPeriod(int nPeriod)
{
    auto* pBox = new wxStaticBoxSizer(wxVERTICAL, m_pCondBody, U(nPeriod == 0 ? "基準データの期間 ①" : "対象データの期間 ②"));
    auto* pRow = new wxBoxSizer(wxHORIZONTAL);
    pRow->Add(new wxStaticText(m_pCondBody, wxID_ANY, U("種類")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2);
    m_pKind[nPeriod] = new wxChoice(m_pCondBody, nPeriod == 0 ? IDC_KIND1 : IDC_KIND2);
    for (const char* pszKind : {"終値", "始値", "安値", "高値"})
        m_pKind[nPeriod]->Append(U(pszKind));
    pRow->Add(m_pKind[nPeriod], 0, wxRIGHT, 6);
    pRow->Add(new wxStaticText(m_pCondBody, wxID_ANY, U("計算方法")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2);
    m_pMethod[nPeriod] = new wxChoice(m_pCondBody, nPeriod == 0 ? IDC_METHOD1 : IDC_METHOD2);
    for (const char* pszMethod : {"平均", "最大", "最小"})
        m_pMethod[nPeriod]->Append(U(pszMethod));
    pRow->Add(m_pMethod[nPeriod], 0);
    pBox->Add(pRow, 0, wxBOTTOM, 4);

    for (int b = nPeriod * 2; b < nPeriod * 2 + 2; ++b) {
        const SBoundaryIds& ids = kBoundaryIds[b];
        const SBoundaryText& text = kBoundaryTexts[b];
        auto* pGroup = new wxStaticBoxSizer(wxVERTICAL, m_pCondBody, U(text.pszGroup));
        auto* pDays = new wxBoxSizer(wxHORIZONTAL);
        // wxRB_GROUP starts a new radio group, which the date radio created further down joins.
        // Without it the radios of all boundaries would form one group, and choosing a mode for
        // one boundary would clear another's. No other radio may be created between the two.
        m_pMode[b][0] = new wxRadioButton(m_pCondBody, ids.nDays, U(text.pszDays), wxDefaultPosition, wxDefaultSize,
                                          wxRB_GROUP);
        pDays->Add(m_pMode[b][0], 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        // For kEnd2 this is skipped and m_pSpin[kEnd2] stays null, so code that touches a spin by
        // boundary must test for it.
        if (ids.nSpin) {
            pDays->Add(new wxStaticText(m_pCondBody, wxID_ANY, U(text.pszBefore)), 0, wxALIGN_CENTER_VERTICAL);
            m_pSpin[b] = new wxSpinCtrl(m_pCondBody, ids.nSpin, wxEmptyString, wxDefaultPosition, wxSize(96, -1),
                                        wxSP_ARROW_KEYS, 0, ids.nSpinMax, 0);
            pDays->Add(m_pSpin[b], 0, wxLEFT | wxRIGHT, 2);
            pDays->Add(new wxStaticText(m_pCondBody, wxID_ANY, U(text.pszAfter)), 0, wxALIGN_CENTER_VERTICAL);
        }
        pGroup->Add(pDays, 0);
        auto* pDate = new wxBoxSizer(wxHORIZONTAL);
        m_pMode[b][1] = new wxRadioButton(m_pCondBody, ids.nDate, U("日付"));
        m_pPicker[b] = new CDatePicker(m_pCondBody, ids.nPicker);
        pDate->Add(m_pMode[b][1], 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        pDate->Add(m_pPicker[b], 0);
        pGroup->Add(pDate, 0, wxTOP, 2);
        // b and m are captured by value, since both loops are over when a handler runs.
        // wxRadioButton::SetValue sends no event, so SetBoundaryMode can set the radio again
        // without calling itself.
        for (int m = 0; m < 2; ++m)
            m_pMode[b][m]->Bind(wxEVT_RADIOBUTTON,
                                [this, b, m](wxCommandEvent&) { SetBoundaryMode(static_cast<EBoundary>(b), m); });
        pBox->Add(pGroup, 0, wxEXPAND | wxBOTTOM, 2);
    }
    return pBox;
}

wxSizer* CDlgSearchToraku::BuildLimits()
{
    auto* pCol = new wxBoxSizer(wxVERTICAL);
    for (size_t k = 0; k < kLimitIds.size(); ++k) {
        auto* pGroup = new wxStaticBoxSizer(wxHORIZONTAL, m_pCondBody, U(kLimitTexts[k].pszGroup));
        for (int b = 0; b < 2; ++b) {
            m_pLimit[k][b] = new wxTextCtrl(m_pCondBody, kLimitIds[k][b], wxEmptyString, wxDefaultPosition, wxSize(80, -1),
                                            wxTE_RIGHT);
            zbui::FitWidestValue(m_pLimit[k][b], kLimitTexts[k].pszWidest);
            pGroup->Add(m_pLimit[k][b], 0, wxALIGN_CENTER_VERTICAL);
            pGroup->Add(new wxStaticText(m_pCondBody, wxID_ANY, U(b == 0 ? kLimitTexts[k].pszLower : kLimitTexts[k].pszUpper)),
                        0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 2);
        }
        pCol->Add(pGroup, 0, wxEXPAND | wxBOTTOM, 2);
    }
    return pCol;
}

// Puts the form into its starting state: all four pickers on the last access day, the first entry
// in each list, and a mode for each boundary, which also enables the matching control.
bool CDlgSearchToraku::InitKindLists()
{
    const wxDateTime newest = ToPickerDate(GetAppCore()->GetLastAccessDay());
    for (CDatePicker* pPicker : m_pPicker)
        pPicker->SetValue(newest);
    for (wxChoice* pChoice : {m_pKind[0], m_pKind[1], m_pMethod[0], m_pMethod[1]})
        pChoice->SetSelection(0);
    // Period 1 from a date to a date, period 2 from a date to today.
    for (int b = 0; b < kBoundaries; ++b)
        SetBoundaryMode(static_cast<EBoundary>(b), b == kEnd2 ? 0 : 1);
    return true;
}

void CDlgSearchToraku::SetBoundaryMode(EBoundary boundary, int nMode)
{
    // The mode becomes an array index below, so any nonzero value, for instance from a loaded
    // setting, is brought to 1.
    nMode = nMode ? 1 : 0;
    m_pMode[boundary][nMode]->SetValue(true);
    if (m_pSpin[boundary])
        m_pSpin[boundary]->Enable(nMode == 0);
    m_pPicker[boundary]->Enable(nMode == 1);
}

namespace {

// The limits in the order of kLimitIds.
constexpr std::array<SBoundTexts STorakuSetting::*, 4> kLimits = {&STorakuSetting::rate, &STorakuSetting::volRate,
                                                                  &STorakuSetting::turnover, &STorakuSetting::diff};
constexpr std::array<int STorakuSetting::*, CDlgSearchToraku::kBoundaries> kModes = {
    &STorakuSetting::nStart1Mode, &STorakuSetting::nEnd1Mode, &STorakuSetting::nStart2Mode, &STorakuSetting::nEnd2Mode};
constexpr std::array<CDateTime STorakuSetting::*, CDlgSearchToraku::kBoundaries> kDates = {
    &STorakuSetting::dtStart1, &STorakuSetting::dtEnd1, &STorakuSetting::dtStart2, &STorakuSetting::dtEnd2};
// Only three entries, because kEnd2 has no day count. As kEnd2 is the last boundary, loops up to
// kDays.size() never reach its null spin.
constexpr std::array<int STorakuSetting::*, 3> kDays = {&STorakuSetting::nStart1Days, &STorakuSetting::nEnd1Days,
                                                        &STorakuSetting::nStart2Days};

} // namespace

// Reads both the day count and the date of a boundary, whatever its mode, so the setting also
// carries the value of the disabled control. The limits are taken as typed text; BuildCondition
// judges them later.
STorakuSetting CDlgSearchToraku::GetSetting() const
{
    STorakuSetting s;
    s.bBoard = Universe() == EScreenUniverse::Board;
    for (int b = 0; b < kBoundaries; ++b) {
        s.*kModes[b] = m_pMode[b][1]->GetValue() ? 1 : 0;
        s.*kDates[b] = FromPickerDate(m_pPicker[b]->GetValue());
    }
    for (size_t b = 0; b < kDays.size(); ++b)
        s.*kDays[b] = m_pSpin[b]->GetValue();
    s.nKind1 = m_pKind[0]->GetSelection(), s.nKind2 = m_pKind[1]->GetSelection();
    s.nMethod1 = m_pMethod[0]->GetSelection(), s.nMethod2 = m_pMethod[1]->GetSelection();
    for (size_t k = 0; k < kLimits.size(); ++k)
        s.*kLimits[k] = {m_pLimit[k][0]->GetValue().utf8_string(), m_pLimit[k][1]->GetValue().utf8_string()};
    return s;
}

void CDlgSearchToraku::ShowSetting(const STorakuSetting& s)
{
    SetSource(s.bBoard ? 0 : 1);
    for (int b = 0; b < kBoundaries; ++b) {
        // Sets the radio and the enabled state by hand, because setting controls from code does
        // not fire the radio handlers.
        SetBoundaryMode(static_cast<EBoundary>(b), s.*kModes[b]);
        m_pPicker[b]->SetValue(ToPickerDate(s.*kDates[b]));
    }
    for (size_t b = 0; b < kDays.size(); ++b)
        m_pSpin[b]->SetValue(s.*kDays[b]);
    // An index outside the list leaves the current selection alone: with the four price entries, 0
    // to 3 are taken while -1 and 4 are ignored.
    const auto select = [](wxChoice* pChoice, int n) {
        if (n >= 0 && n < static_cast<int>(pChoice->GetCount()))
            pChoice->SetSelection(n);
    };
    select(m_pKind[0], s.nKind1), select(m_pKind[1], s.nKind2);
    select(m_pMethod[0], s.nMethod1), select(m_pMethod[1], s.nMethod2);
    for (size_t k = 0; k < kLimits.size(); ++k) {
        // ChangeValue, unlike SetValue, sends no text event.
        m_pLimit[k][0]->ChangeValue(U((s.*kLimits[k]).strLower));
        m_pLimit[k][1]->ChangeValue(U((s.*kLimits[k]).strUpper));
    }
}

bool CDlgSearchToraku::MakeCndRow(const std::string& strName, CScrCndRow& row)
{
    row = CScrCndToraku::ToRow(GetSetting(), strName);
    return true;
}

void CDlgSearchToraku::ShowCndRow(const CScrCndRow& row)
{
    // Starts from the form's present state, so whatever FromRow does not fill in keeps the value
    // on screen.
    STorakuSetting s = GetSetting();
    CScrCndToraku::FromRow(row, IsBoardEnabled(), s);
    ShowSetting(s);
}

bool CDlgSearchToraku::Search()
{
    const STorakuSetting setting = GetSetting();
    // The returned text is the message to show; an empty one means the turnover limits passed.
    if (const std::string strRefusal = CTorakuScreen::CheckTurnover(setting); !strRefusal.empty()) {
        UserServices().MessageBox(strRefusal, kKind.pszCaption, MB_OK | MB_ICONWARNING);
        return false;
    }
    CScreenCondition cond;
    if (!CTorakuScreen::BuildCondition(setting, cond)) {
        UserServices().MessageBox(cond.Error(), "入力値の確認", MB_OK | MB_ICONWARNING);
        return false;
    }
    // Periods are resolved against the current time, and it is this result, not the raw setting,
    // that is compared with the last pass.
    const STorakuCalc calc = CTorakuScreen::CalcOf(setting, CDateTime::Now());
    if (calc.AllEqual()) {
        UserServices().MessageBox("日付・設定値が全て同じです", kKind.pszCaption, MB_OK | MB_ICONWARNING);
        return false;
    }
    // The first test also guards the dereference, as m_lastCalc is empty until a pass has
    // succeeded.
    if (!m_lastCalc || !(*m_lastCalc == calc)) {
        // Forgotten before the pass starts: if it fails or is stopped, the next search must not
        // take its results for those of the earlier calculation.
        m_lastCalc.reset();
        SetCountText("検索中です。しばらくお待ちください。");
        if (!RunPass([&](CDaoDatabase& db, const CScreenPass::Progress& progress, std::string& strError) {
                return CTorakuScreen::Pass(db, calc, progress, strError);
            }))
            return false;
        // Set together with m_lastCalc and only after success, so the date shown belongs to the
        // pass whose results are kept.
        m_strDataDate = calc.b1.Format("%Y/%m/%d");
        m_lastCalc = calc;
    }
    // Also reached when the pass was skipped; the new limits then apply to the results already
    // there.
    return ShowHits(cond);
}
