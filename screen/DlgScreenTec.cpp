/*
 * Builds the condition panel of the technical screening and carries its contents to and from an
 * STecSetting. Tables indexed by indicator, period or line group hold control ids, labels and
 * member pointers, so the same loops serve creating, reading and showing the controls. The
 * constructor creates the controls and InitKindLists puts in the starting values. GetSetting and
 * ShowSetting are the two directions, and saved condition rows pass through them too. Search reads
 * the setting once, checks it, runs the pass if needed and hands the ranges to ShowHits.
 */
#include "screen/DlgScreenTec.h"

#include "app/model/ZembraxAppCore.h"
#include "board/MyEdit.h"
#include "platform/UserServices.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/DialogFit.h"
#include "screen/PickerDate.h"
#include "screen/model/ScreenCondition.h"

#include <algorithm>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

const CDlgScreenFrame::SKind CDlgScreenTec::kKind = {3,  "テクニカル指標による検索", "tec_scr2",
                                                     "S3", 0x10, "検索3", "テクニカル検索データ", "CDlgScreenTec",
                                                     CIconArt::ICON_SCREENING_TECHNICAL,
    {"ボードから", IDC_BOARD_STOCKS2, "全銘柄", IDC_ALL_STOCKS2, true}};

const std::array<std::array<int, 3>, kTecIndicators> CDlgScreenTec::kIndicatorIds = {{
    {1887, 2063, 2062}, {1863, 2012, 2011}, {1925, 2105, 2104}, {1926, 2111, 2110}, {1924, 2095, 2094},
    {1930, 2121, 2120}, {1849, 1999, 1998}, {1938, 2128, 2127}, {1872, 2050, 2049}, {1892, 2071, 2070},
}};

// The row number is also the period's index in kPeriodTable, m_pPeriod and m_pUnit, so a row moves
// only together with its partner there. Row 5, for instance, pairs control 2575 and unit label
// 2403 with the Slow-%D period.
const std::array<std::array<int, 2>, CDlgScreenTec::kPeriods> CDlgScreenTec::kPeriodIds = {{
    {2442, 2398}, {2546, 2399}, {2543, 2400}, {2377, 2401}, {2534, 2402}, {2575, 2403}, {2573, 2404}, {2574, 2405},
    {2416, 2406}, {2415, 2407}, {2424, 2408}, {2425, 2409}, {2476, 2410}, {2583, 2411}, {2395, 2412}, {2396, 2413},
}};

namespace {

// Labels here are UTF-8 literals. Building a wxString from them directly would decode them by the
// current locale and could garble the Japanese text.
wxString U(const std::string& s) { return wxString::FromUTF8(s); }

// Ties a period's spin control to the STecSetting member it fills and to the chart setting it
// starts from. The member pointer lets one loop read or write all sixteen periods; pSetting is a
// plain function pointer, so its lambdas must stay without captures.
struct SPeriod {
    int STecSetting::*pTerm;
    ETecIndicator indicator;
    const char* pszLabel;  // before the period; empty for the only period of an indicator
    int (*pSetting)(const CZembraxSettings&);
};

// In the order of kPeriodIds. The first periods are the chart's daily settings.
const std::array<SPeriod, CDlgScreenTec::kPeriods> kPeriodTable = {{
    {&STecSetting::nKairiTerm, kTecKairi, "", [](const CZembraxSettings& s) { return s.m_Kairi.m_nTerm[0][0]; }},
    {&STecSetting::nRsiTerm, kTecRsi, "", [](const CZembraxSettings& s) { return s.m_Rsi.m_nTerm[0][0]; }},
    {&STecSetting::nRciTerm, kTecRci, "", [](const CZembraxSettings& s) { return s.m_Rci.m_nTerm[0][0]; }},
    {&STecSetting::nBBTerm, kTecBB, "", [](const CZembraxSettings& s) { return s.m_Bolinger.m_nTerm[0]; }},
    {&STecSetting::nPsyTerm, kTecPsy, "", [](const CZembraxSettings& s) { return s.m_Phy.m_nTerm[0][0]; }},
    {&STecSetting::nStcSDTerm, kTecStc, "Slow-%D", [](const CZembraxSettings& s) { return s.m_Stc.m_nSDTerm[0]; }},
    {&STecSetting::nStcDTerm, kTecStc, "%D", [](const CZembraxSettings& s) { return s.m_Stc.m_nDTerm[0]; }},
    {&STecSetting::nStcKTerm, kTecStc, "%K", [](const CZembraxSettings& s) { return s.m_Stc.m_nKTerm[0]; }},
    {&STecSetting::nDiTerm, kTecDmi, "DI", [](const CZembraxSettings& s) { return s.m_Dmi.m_nDiTerm[0]; }},
    {&STecSetting::nAdxTerm, kTecDmi, "ADX", [](const CZembraxSettings& s) { return s.m_Dmi.m_nAdxTerm[0]; }},
    {&STecSetting::nMacdEma1, kTecMacd, "EMA1", [](const CZembraxSettings& s) { return s.m_Macd.m_nTermEma0[0]; }},
    {&STecSetting::nMacdEma2, kTecMacd, "EMA2", [](const CZembraxSettings& s) { return s.m_Macd.m_nTermEma1[0]; }},
    {&STecSetting::nMacdSignal, kTecMacd, "MACD", [](const CZembraxSettings& s) { return s.m_Macd.m_nTerm[0]; }},
    {&STecSetting::nVrTerm, kTecVr, "", [](const CZembraxSettings& s) { return s.m_Vr.m_nTerm[0][0]; }},
    {&STecSetting::nKairi2Term1, kTecKairi2, "1", [](const CZembraxSettings& s) { return s.m_Idou.m_nTerm[0][0]; }},
    {&STecSetting::nKairi2Term2, kTecKairi2, "2", [](const CZembraxSettings& s) { return s.m_Idou.m_nTerm[0][1]; }},
}};

constexpr std::array<const char*, kTecIndicators> kIndicatorLabels = {
    "移動平均と終値の乖離率(%)", "移動平均2本の乖離率2(%)[ｸﾛｽ]", "RCI(%)", "RSI(%)", "サイコロジカル(%)",
    "ｽﾄｷｬｽﾃｨｸｽ(%)", "ﾎﾞﾘﾝｼﾞｬｰﾊﾞﾝﾄﾞ(σ)", "VR(%)", "DMI(%)", "MACD(%)"};

// The indicators with a choice of line, their radios (in value order) and texts.
struct SLines {
    ETecIndicator indicator;
    int STecSetting::*pLine;
    std::array<int, 3> ids;
    std::array<const char*, 3> texts;
};
// The place of a radio within its row is the value stored in the setting, not its id: for the
// MACD, value 1 is SIGNAL with id 2313 and value 2 is OSCI with id 2312. Row l here is also row l
// of m_pLine.
const std::array<SLines, 3> kLines = {{
    {kTecStc, &STecSetting::nStcLine, {2361, 2359, 2360}, {"Slow-%D", "%D", "%K"}},
    {kTecDmi, &STecSetting::nDmiLine, {2272, 2273, 2274}, {"DM+", "DM-", "ADX"}},
    {kTecMacd, &STecSetting::nMacdLine, {2311, 2313, 2312}, {"MACD", "SIGNAL", "OSCI"}},
}};

} // namespace

CDlgScreenTec::CDlgScreenTec(wxWindow* pParent) : CDlgScreenFrame(pParent, kKind)
{
    BuildConditions();
    FinishLayout();
}

void CDlgScreenTec::BuildConditions()
{
    auto* pLeft = new wxBoxSizer(wxVERTICAL);
    pLeft->Add(CreateTargetBox(m_pCondBody), 0, wxEXPAND | wxBOTTOM, 4);
    // This kind starts on the stocks of the board.
    SetSource(0);
    pLeft->Add(BuildChoices(), 0, wxEXPAND);
    m_pCondSizer->Add(pLeft, 0, wxRIGHT, 6);
    m_pCondSizer->Add(BuildIndicators(), 1, wxEXPAND);
}

// Radio buttons group by creation order: one with wxRB_GROUP starts a group and the following ones
// join it. The date pair and the three bar kinds therefore each open with that flag; without it a
// click on a bar kind would clear the date choice.
wxSizer* CDlgScreenTec::BuildChoices()
{
    auto* pCol = new wxBoxSizer(wxVERTICAL);
    auto* pDateBox = new wxStaticBoxSizer(wxHORIZONTAL, m_pCondBody, U("日付"));
    auto* pNewest = new wxRadioButton(m_pCondBody, IDC_DATE_NEWEST, U("直近"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_pDateGiven = new wxRadioButton(m_pCondBody, IDC_DATE_GIVEN, U("指定"));
    m_pDate = new CDatePicker(m_pCondBody, IDC_DATE);
    m_pDate->Disable();
    for (wxWindow* pWindow : std::initializer_list<wxWindow*>{pNewest, m_pDateGiven, m_pDate})
        pDateBox->Add(pWindow, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2);
    pNewest->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetDateMode(false); });
    m_pDateGiven->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetDateMode(true); });
    pCol->Add(pDateBox, 0, wxEXPAND | wxBOTTOM, 4);

    auto* pBarBox = new wxStaticBoxSizer(wxHORIZONTAL, m_pCondBody, U("足"));
    const std::array<const char*, 3> kBarTexts = {"日", "週", "月"};
    for (int k = 0; k < 3; ++k) {
        // The ids are counted up from IDC_BAR_DAY, so the three bar ids must stay consecutive: k =
        // 2 gives 2266, IDC_BAR_MONTH.
        m_pBarKind[k] = new wxRadioButton(m_pCondBody, IDC_BAR_DAY + k, U(kBarTexts[k]), wxDefaultPosition, wxDefaultSize,
                                          k == 0 ? wxRB_GROUP : 0);
        m_pBarKind[k]->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetBarUnitLabels(); });
        pBarBox->Add(m_pBarKind[k], 0, wxRIGHT, 4);
    }
    pCol->Add(pBarBox, 0, wxEXPAND | wxBOTTOM, 4);

    pCol->Add(new wxStaticText(m_pCondBody, wxID_ANY, U("VRの計算式")), 0);
    m_pVrCalc = new wxChoice(m_pCondBody, IDC_VR_CALC);
    for (const char* pszItem : {"(up+同/2)/計", "(up+同/2)/(down+同/2)", "(up-down-同)/計"})
        m_pVrCalc->Append(U(pszItem));
    pCol->Add(m_pVrCalc, 0, wxEXPAND);
    return pCol;
}

// The grid fills row by row, so every indicator must add exactly five cells: check box, periods,
// lines, lower and upper bound. An indicator without a choice of line still adds its empty sizer;
// leaving it out would shift all later cells by one column.
wxSizer* CDlgScreenTec::BuildIndicators()
{
    auto* pGrid = new wxFlexGridSizer(5, 2, 4);
    for (const char* pszHead : {"", "期間", "", "以上", "以下"})
        pGrid->Add(new wxStaticText(m_pCondBody, wxID_ANY, U(pszHead)), 0, wxALIGN_CENTER_HORIZONTAL);
    for (int k = 0; k < kTecIndicators; ++k) {
        m_pCheck[k] = new wxCheckBox(m_pCondBody, kIndicatorIds[k][0], U(kIndicatorLabels[k]));
        m_pCheck[k]->SetValue(k != kTecMacd);  // MACD reads every bar: off until asked for
        pGrid->Add(m_pCheck[k], 0, wxALIGN_CENTER_VERTICAL);

        auto* pPeriods = new wxBoxSizer(wxHORIZONTAL);
        // Picks the periods that belong to this indicator. Stochastics matches rows 5, 6 and 7 and
        // gets three spin controls, stored under p and not under their place in the row.
        for (int p = 0; p < kPeriods; ++p) {
            if (kPeriodTable[p].indicator != k)
                continue;
            if (*kPeriodTable[p].pszLabel)
                pPeriods->Add(new wxStaticText(m_pCondBody, wxID_ANY, U(kPeriodTable[p].pszLabel)), 0,
                              wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
            m_pPeriod[p] = new wxSpinCtrl(m_pCondBody, kPeriodIds[p][0], wxEmptyString, wxDefaultPosition, wxSize(96, -1),
                                          wxSP_ARROW_KEYS, 1, 500, 1);
            m_pUnit[p] = new wxStaticText(m_pCondBody, kPeriodIds[p][1], U("日"));
            pPeriods->Add(m_pPeriod[p], 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
            pPeriods->Add(m_pUnit[p], 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
        }
        pGrid->Add(pPeriods, 0, wxALIGN_CENTER_VERTICAL);

        auto* pLines = new wxBoxSizer(wxHORIZONTAL);
        for (size_t l = 0; l < kLines.size(); ++l) {
            if (kLines[l].indicator != k)
                continue;
            for (int r = 0; r < 3; ++r) {
                m_pLine[l][r] = new wxRadioButton(m_pCondBody, kLines[l].ids[r], U(kLines[l].texts[r]), wxDefaultPosition,
                                                  wxDefaultSize, r == 0 ? wxRB_GROUP : 0);
                pLines->Add(m_pLine[l][r], 0, wxRIGHT, 2);
            }
        }
        pGrid->Add(pLines, 0, wxALIGN_CENTER_VERTICAL);

        for (int b = 0; b < 2; ++b) {
            m_pBound[k][b] = new CMyEdit2;
            m_pBound[k][b]->Create(m_pCondBody, kIndicatorIds[k][1 + b], wxEmptyString, wxDefaultPosition, wxSize(70, -1),
                                   wxTE_RIGHT);
            // Every indicator's bound is a signed value in percent (a band's in σ) with two decimals.
            zbui::FitWidestValue(m_pBound[k][b], zbui::kWidestPercent);
            pGrid->Add(m_pBound[k][b], 0);
        }
    }
    return pGrid;
}

// Gives the controls their starting values from the application's settings. Of each chart period
// only the low 16 bits count, then the range of the spin control: 0x10019 becomes 25, 0 becomes 1,
// and -1, read as 65535, becomes 500.
bool CDlgScreenTec::InitKindLists()
{
    CZembraxAppCore* pCore = GetAppCore();
    m_pDate->SetValue(ToPickerDate(pCore->GetLastAccessDay()));
    // The chart's daily settings, within the up-down range.
    for (int p = 0; p < kPeriods; ++p)
        m_pPeriod[p]->SetValue(std::clamp(kPeriodTable[p].pSetting(pCore->m_settings) & 0xFFFF, 1, 500));
    const int nVrCalc = pCore->m_settings.m_nVrCalOpt[0];
    m_pVrCalc->SetSelection(nVrCalc >= 0 && nVrCalc <= 2 ? nVrCalc : 0);
    m_pBarKind[0]->SetValue(true);
    for (auto& lines : m_pLine)
        lines[0]->SetValue(true);
    // Has to follow the choice of the day radio: SetValue on a radio button sends no event that
    // would update the labels.
    SetBarUnitLabels();
    return true;
}

int CDlgScreenTec::BarKind() const
{
    for (int k = 0; k < 3; ++k) {
        if (m_pBarKind[k]->GetValue())
            return k;
    }
    return 0;
}

void CDlgScreenTec::SetBarUnitLabels()
{
    const int nBarKind = BarKind();
    const wxString unit = U(nBarKind == 1 ? "週" : nBarKind == 2 ? "月" : "日");
    for (wxStaticText* pUnit : m_pUnit)
        pUnit->SetLabel(unit);
}

// Keeps the radios and the picker in step. Only the second radio is held as a member, so the one
// to set is looked up by id; setting it clears its partner in the group. The picker keeps its date
// while disabled.
void CDlgScreenTec::SetDateMode(bool bGiven)
{
    static_cast<wxRadioButton*>(FindWindow(bGiven ? IDC_DATE_GIVEN : IDC_DATE_NEWEST))->SetValue(true);
    m_pDate->Enable(bGiven);
}

STecSetting CDlgScreenTec::GetSetting() const
{
    STecSetting s;
    s.bBoard = Universe() == EScreenUniverse::Board;
    s.bGivenDate = m_pDateGiven->GetValue();
    s.date = FromPickerDate(m_pDate->GetValue());
    s.nBarKind = BarKind();
    for (int k = 0; k < kTecIndicators; ++k) {
        const STecIndicator& indicator = CTecScreen::kIndicators[k];
        // The dot binds tighter than .*, so this is s.*(indicator.pCheck). The pairing needs
        // CTecScreen::kIndicators in the same order as the controls, that of ETecIndicator.
        s.*indicator.pCheck = m_pCheck[k]->GetValue();
        s.*indicator.pBounds = {m_pBound[k][0]->GetValue().utf8_string(), m_pBound[k][1]->GetValue().utf8_string()};
    }
    for (int p = 0; p < kPeriods; ++p)
        s.*kPeriodTable[p].pTerm = m_pPeriod[p]->GetValue();
    for (size_t l = 0; l < kLines.size(); ++l) {
        s.*kLines[l].pLine = 0;
        for (int r = 0; r < 3; ++r) {
            if (m_pLine[l][r]->GetValue())
                s.*kLines[l].pLine = r;
        }
    }
    const int nVrCalc = m_pVrCalc->GetSelection();
    s.nVrCalc = nVrCalc == 1 || nVrCalc == 2 ? nVrCalc : 0;
    return s;
}

// The reverse of GetSetting. Values beyond what the controls can hold are brought into range here,
// so reading back may differ from s: a period of 900 returns as 500, a bar kind of 7 as 0.
void CDlgScreenTec::ShowSetting(const STecSetting& s)
{
    SetSource(s.bBoard ? 0 : 1);
    SetDateMode(s.bGivenDate);
    m_pDate->SetValue(ToPickerDate(s.date));
    m_pBarKind[s.nBarKind >= 0 && s.nBarKind <= 2 ? s.nBarKind : 0]->SetValue(true);
    for (int k = 0; k < kTecIndicators; ++k) {
        const STecIndicator& indicator = CTecScreen::kIndicators[k];
        m_pCheck[k]->SetValue(s.*indicator.pCheck);
        // ChangeValue, unlike SetValue, sends no text event. The parentheses are needed because
        // .strLower would otherwise bind to pBounds, the member pointer.
        m_pBound[k][0]->ChangeValue(U((s.*indicator.pBounds).strLower));
        m_pBound[k][1]->ChangeValue(U((s.*indicator.pBounds).strUpper));
    }
    for (int p = 0; p < kPeriods; ++p)
        m_pPeriod[p]->SetValue(std::clamp(s.*kPeriodTable[p].pTerm, 1, 500));
    for (size_t l = 0; l < kLines.size(); ++l) {
        const int nLine = s.*kLines[l].pLine;
        m_pLine[l][nLine >= 0 && nLine <= 2 ? nLine : 0]->SetValue(true);
    }
    m_pVrCalc->SetSelection(s.nVrCalc >= 0 && s.nVrCalc <= 2 ? s.nVrCalc : 0);
    SetBarUnitLabels();
}

bool CDlgScreenTec::MakeCndRow(const std::string& strName, CScrCndRow& row)
{
    row = CScrCndTec::ToRow(GetSetting(), strName);
    return true;
}

void CDlgScreenTec::ShowCndRow(const CScrCndRow& row)
{
    // Starts from what the controls show, so that a field FromRow does not set keeps its present
    // value.
    STecSetting s = GetSetting();
    CScrCndTec::FromRow(row, IsBoardEnabled(), s);
    ShowSetting(s);
}

// Returns false for a refused range or a failed pass, and otherwise what ShowHits returns. One
// setting is read at the start and used for the check, the pass and m_lastCalc, so all three
// describe the same input.
bool CDlgScreenTec::Search()
{
    const STecSetting calc = GetSetting();
    CScreenCondition cond;
    // The ranges are checked before the pass, so a refused bound is reported without waiting for a
    // computation.
    if (!CTecScreen::BuildCondition(calc, cond)) {
        UserServices().MessageBox(cond.Error(), "入力値の確認", MB_OK | MB_ICONWARNING);
        return false;
    }
    if (!m_lastCalc || !CTecScreen::SameCalc(*m_lastCalc, calc)) {
        // Forgotten first: a pass that fails leaves nothing to trust.
        m_lastCalc.reset();
        const CDateTime date = calc.bGivenDate ? calc.date : GetAppCore()->GetLastAccessDay();
        // The lambda refers to locals of this call, so it must not be kept beyond it.
        if (!RunPass([&](CDaoDatabase& db, const CScreenPass::Progress& progress, std::string& strError) {
                return CTecScreen::Pass(db, calc, date, progress, strError);
            }))
            return false;
        m_strDataDate = date.Format("%Y/%m/%d");
        m_lastCalc = calc;
    }
    // Reached with a fresh table or with the one left by an earlier pass; cond does the narrowing
    // either way.
    return ShowHits(cond);
}
