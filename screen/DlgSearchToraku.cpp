#include "screen/DlgSearchToraku.h"

#include "app/model/ZembraxAppCore.h"
#include "platform/UserServices.h"
#include "screen/PickerDate.h"
#include "screen/model/ScreenCondition.h"

#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

const CDlgScreenFrame::SKind CDlgSearchToraku::kKind = {2,  "期間指定による騰落率からの検索", "gap_scr",
                                                        "S2", 8, "検索2", "騰落率検索データ"};

const std::array<CDlgSearchToraku::SBoundaryIds, CDlgSearchToraku::kBoundaries> CDlgSearchToraku::kBoundaryIds = {{
    {2252, 2253, 2527, 99, 1959},
    {2250, 2251, 2528, 9999, 1958},
    {2256, 2257, 2529, 99, 1961},
    {2254, 2255, 0, 0, 1960},
}};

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
};
const std::array<SLimitText, 4> kLimitTexts = {{
    {"騰落率[(②-①)/①x100](%)の指定", "%以上", "%以下"},
    {"騰落率(出来高)の指定", "%以上", "%以下"},
    {"対象データの1日の平均出来高金額③", "万円以上", "万円以下"},
    {"価格差[(②-①)x単位株数]", "円以上", "円以下"},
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
    pLeft->Add(CreateTargetBox(this), 0, wxEXPAND | wxBOTTOM, 4);
    static_cast<wxRadioButton*>(FindWindow(IDC_BOARD_STOCKS))->SetValue(true);
    m_nSource = 0;
    m_pCondSizer->Add(pLeft, 0, wxRIGHT, 6);
    m_pCondSizer->Add(BuildPeriod(0), 0, wxRIGHT, 6);
    m_pCondSizer->Add(BuildPeriod(1), 0, wxRIGHT, 6);
    m_pCondSizer->Add(BuildLimits(), 0);
}

wxSizer* CDlgSearchToraku::BuildPeriod(int nPeriod)
{
    auto* pBox = new wxStaticBoxSizer(wxVERTICAL, this, U(nPeriod == 0 ? "基準データの期間 ①" : "対象データの期間 ②"));
    auto* pRow = new wxBoxSizer(wxHORIZONTAL);
    pRow->Add(new wxStaticText(this, wxID_ANY, U("種類")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2);
    m_pKind[nPeriod] = new wxChoice(this, nPeriod == 0 ? IDC_KIND1 : IDC_KIND2);
    for (const char* pszKind : {"終値", "始値", "安値", "高値"})
        m_pKind[nPeriod]->Append(U(pszKind));
    pRow->Add(m_pKind[nPeriod], 0, wxRIGHT, 6);
    pRow->Add(new wxStaticText(this, wxID_ANY, U("計算方法")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2);
    m_pMethod[nPeriod] = new wxChoice(this, nPeriod == 0 ? IDC_METHOD1 : IDC_METHOD2);
    for (const char* pszMethod : {"平均", "最大", "最小"})
        m_pMethod[nPeriod]->Append(U(pszMethod));
    pRow->Add(m_pMethod[nPeriod], 0);
    pBox->Add(pRow, 0, wxBOTTOM, 4);

    for (int b = nPeriod * 2; b < nPeriod * 2 + 2; ++b) {
        const SBoundaryIds& ids = kBoundaryIds[b];
        const SBoundaryText& text = kBoundaryTexts[b];
        auto* pGroup = new wxStaticBoxSizer(wxVERTICAL, this, U(text.pszGroup));
        auto* pDays = new wxBoxSizer(wxHORIZONTAL);
        m_pMode[b][0] = new wxRadioButton(this, ids.nDays, U(text.pszDays), wxDefaultPosition, wxDefaultSize,
                                          wxRB_GROUP);
        pDays->Add(m_pMode[b][0], 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        if (ids.nSpin) {
            pDays->Add(new wxStaticText(this, wxID_ANY, U(text.pszBefore)), 0, wxALIGN_CENTER_VERTICAL);
            m_pSpin[b] = new wxSpinCtrl(this, ids.nSpin, wxEmptyString, wxDefaultPosition, wxSize(72, -1),
                                        wxSP_ARROW_KEYS, 0, ids.nSpinMax, 0);
            pDays->Add(m_pSpin[b], 0, wxLEFT | wxRIGHT, 2);
            pDays->Add(new wxStaticText(this, wxID_ANY, U(text.pszAfter)), 0, wxALIGN_CENTER_VERTICAL);
        }
        pGroup->Add(pDays, 0);
        auto* pDate = new wxBoxSizer(wxHORIZONTAL);
        m_pMode[b][1] = new wxRadioButton(this, ids.nDate, U("日付"));
        m_pPicker[b] = new wxDatePickerCtrl(this, ids.nPicker, wxDefaultDateTime, wxDefaultPosition, wxDefaultSize,
                                            wxDP_DROPDOWN | wxDP_SHOWCENTURY);
        pDate->Add(m_pMode[b][1], 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        pDate->Add(m_pPicker[b], 0);
        pGroup->Add(pDate, 0, wxTOP, 2);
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
        auto* pGroup = new wxStaticBoxSizer(wxHORIZONTAL, this, U(kLimitTexts[k].pszGroup));
        for (int b = 0; b < 2; ++b) {
            m_pLimit[k][b] = new wxTextCtrl(this, kLimitIds[k][b], wxEmptyString, wxDefaultPosition, wxSize(80, -1),
                                            wxTE_RIGHT);
            pGroup->Add(m_pLimit[k][b], 0, wxALIGN_CENTER_VERTICAL);
            pGroup->Add(new wxStaticText(this, wxID_ANY, U(b == 0 ? kLimitTexts[k].pszLower : kLimitTexts[k].pszUpper)),
                        0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 2);
        }
        pCol->Add(pGroup, 0, wxEXPAND | wxBOTTOM, 2);
    }
    return pCol;
}

bool CDlgSearchToraku::InitKindLists()
{
    const wxDateTime newest = ToPickerDate(GetAppCore()->GetLastAccessDay());
    for (wxDatePickerCtrl* pPicker : m_pPicker)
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
    nMode = nMode ? 1 : 0;
    m_pMode[boundary][nMode]->SetValue(true);
    if (m_pSpin[boundary])
        m_pSpin[boundary]->Enable(nMode == 0);
    m_pPicker[boundary]->Enable(nMode == 1);
}

STorakuPeriodInput CDlgSearchToraku::GetPeriods() const
{
    STorakuPeriodInput in;
    const auto mode = [this](int b) { return m_pMode[b][1]->GetValue() ? 1 : 0; };
    const auto date = [this](int b) { return FromPickerDate(m_pPicker[b]->GetValue()); };
    in.nStart1Mode = mode(kStart1), in.nEnd1Mode = mode(kEnd1);
    in.nStart2Mode = mode(kStart2), in.nEnd2Mode = mode(kEnd2);
    in.dtStart1 = date(kStart1), in.dtEnd1 = date(kEnd1), in.dtStart2 = date(kStart2), in.dtEnd2 = date(kEnd2);
    in.nStart1Days = m_pSpin[kStart1]->GetValue();
    in.nEnd1Days = m_pSpin[kEnd1]->GetValue();
    in.nStart2Days = m_pSpin[kStart2]->GetValue();
    return in;
}

STorakuBounds CDlgSearchToraku::GetBounds() const
{
    const auto text = [this](int k, int b) { return m_pLimit[k][b]->GetValue().utf8_string(); };
    STorakuBounds bounds;
    bounds.rateLower = text(0, 0), bounds.rateUpper = text(0, 1);
    bounds.volRateLower = text(1, 0), bounds.volRateUpper = text(1, 1);
    bounds.turnoverLower = text(2, 0), bounds.turnoverUpper = text(2, 1);
    bounds.diffLower = text(3, 0), bounds.diffUpper = text(3, 1);
    return bounds;
}

bool CDlgSearchToraku::Search()
{
    const STorakuBounds bounds = GetBounds();
    if (const std::string strRefusal = CTorakuScreen::CheckTurnover(bounds); !strRefusal.empty()) {
        UserServices().MessageBox(strRefusal, kKind.pszCaption, MB_OK | MB_ICONWARNING);
        return false;
    }
    CScreenCondition cond;
    if (!CTorakuScreen::BuildCondition(bounds, cond)) {
        UserServices().MessageBox(cond.Error(), "入力値の確認", MB_OK | MB_ICONWARNING);
        return false;
    }
    STorakuCalc calc;
    CTorakuScreen::Boundaries(GetPeriods(), CDateTime::Now(), calc);
    calc.universe = Universe();
    calc.nKind1 = m_pKind[0]->GetSelection(), calc.nMethod1 = m_pMethod[0]->GetSelection();
    calc.nKind2 = m_pKind[1]->GetSelection(), calc.nMethod2 = m_pMethod[1]->GetSelection();
    if (calc.AllEqual()) {
        UserServices().MessageBox("日付・設定値が全て同じです", kKind.pszCaption, MB_OK | MB_ICONWARNING);
        return false;
    }
    if (!m_lastCalc || !(*m_lastCalc == calc)) {
        m_lastCalc.reset();
        SetCountText("検索中です。しばらくお待ちください。");
        if (!RunPass([&](CDaoDatabase& db, const CScreenPass::Progress& progress, std::string& strError) {
                return CTorakuScreen::Pass(db, calc, progress, strError);
            }))
            return false;
        m_strDataDate = calc.b1.Format("%Y/%m/%d");
        m_lastCalc = calc;
    }
    return ShowHits(cond);
}
