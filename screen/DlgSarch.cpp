/*
 * Lets the user set the terms of a stock search in a dialog and runs that search into the frame's
 * result list. The constructor builds the controls, and the frame's ShowModal later fills the
 * industry, market and keyword choices and the button captions. GetTerms gathers the controls and
 * the chosen price pairs into one SSarchTerms, which serves both searching and saving; ShowCndRow
 * does the reverse. Search checks the terms, refills the work table from them and then queries it.
 * The fifteen ranges share one index across ids, labels, widths and edits, with bound 0 upper and
 * 1 lower.
 */
#include "screen/DlgSarch.h"

#include "board/MyEdit.h"
#include "board/lists/MyListCtrl3.h"
#include "db/ZembraxDB.h"
#include "platform/UserServices.h"
#include "platform/ui/DialogFit.h"
#include "screen/DlgTorakuCnd.h"
#include "screen/model/ScrCndSarch.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

// The position ties the tables together: entry 4 is {2420, 2422}, kRangeLabels[4] is its volume
// heading, kRangeWidest[4] its width and SSarchTerms::ranges[4] its text. An entry moved here must
// move in the others too.
const std::array<std::array<int, 2>, CSarchQuery::kRanges> CDlgSarch::kRangeIds = {{
    {2236, 2237}, {2232, 2233}, {2234, 2235}, {1983, 1984}, {2420, 2422}, {2421, 2423}, {2314, 2315}, {2316, 2317},
    {2200, 2201}, {2198, 2199}, {1985, 1986}, {2085, 2086}, {2593, 2594}, {2230, 2231}, {2228, 2229},
}};

const CDlgScreenFrame::SKind CDlgSarch::kKind = {1, "スクリーニング", "screen", "S1", 4, "検索1", "検索データ",
                                                   "CDlgSarch", CIconArt::ICON_SCREENING,
    {"ボード上の銘柄", IDC_BOARD_STOCKS, "全銘柄", IDC_ALL_STOCKS, false}};

namespace {

wxString U(const std::string& s) { return wxString::FromUTF8(s); }

// The labels above the edits, in the order of the ranges.
constexpr std::array<const char*, CSarchQuery::kRanges> kRangeLabels = {
    "騰落率1(%)\n[前日比]", "騰落率2(%)\n[当日比]", "騰落率3(%)",          "価格差(円)",
    "出来高",               "売買金額\n(千円)",     "1株利益\nEPS",         "1株株主資本\nBPS",
    "株価収益率\nPER(倍)",  "純資産倍率\nPBR(倍)",  "配当利回\n(％)",       "終値\n(円)",
    "単位株価格\n(円)",     "レーティング\n[IFIS]", "レーティング\n[楽天証券]",
};

// The widest bound of each range a user gives, in the order of the ranges: rates in percent, a
// price difference, a day's volume, a turnover in thousands of yen, the per-share and ratio
// figures, a price, a unit's price, the ratings.
constexpr std::array<const char*, CSarchQuery::kRanges> kRangeWidest = {
    "-999.99",    "-999.99",   "-999.99", "-999999.9", "9999999999", "999999999", "-99999.99", "999999.99",
    "-99999.99",  "9999.99",   "99.99",   "999999.9",  "999999999",  "9.99",      "9.99",
};

} // namespace

CDlgSarch::CDlgSarch(wxWindow* pParent) : CDlgScreenFrame(pParent, kKind)
{
    // The kind's controls must exist before FinishLayout, which attaches m_pCondSizer to the body
    // and measures the whole window. The list boxes are still empty at this point; InitKindLists
    // fills them when the dialog is run.
    BuildConditions();
    FinishLayout();
}

void CDlgSarch::BuildConditions()
{
    auto* pLeft = new wxBoxSizer(wxVERTICAL);
    pLeft->Add(CreateTargetBox(m_pCondBody), 0, wxEXPAND | wxBOTTOM, 4);
    pLeft->Add(new wxStaticText(m_pCondBody, wxID_ANY, U("事業構成")), 0);
    m_pKeyword = new wxComboBox(m_pCondBody, IDC_KEYWORD, wxEmptyString, wxDefaultPosition, wxSize(160, -1), 0, nullptr,
                                wxCB_DROPDOWN | wxCB_SORT);
    pLeft->Add(m_pKeyword, 0, wxEXPAND);
    m_pCondSizer->Add(pLeft, 0, wxRIGHT, 6);

    const auto listBox = [this](const char* pszLabel, int nId) {
        auto* pCol = new wxBoxSizer(wxVERTICAL);
        pCol->Add(new wxStaticText(m_pCondBody, wxID_ANY, U(pszLabel)), 0);
        auto* pBox = new wxListBox(m_pCondBody, nId, wxDefaultPosition, wxSize(130, 110), 0, nullptr,
                                   wxLB_EXTENDED | wxLB_SORT);
        pCol->Add(pBox, 1, wxEXPAND);
        m_pCondSizer->Add(pCol, 0, wxEXPAND | wxRIGHT, 6);
        return pBox;
    };
    m_pFields = listBox("業種", IDC_FIELDS);
    m_pMarkets = listBox("市場", IDC_MARKETS);

    auto* pRanges = new wxBoxSizer(wxVERTICAL);
    // Both ends are inclusive, so the upper block shows eight ranges (0 to 7) and the lower one
    // seven (8 to 14). Together they must cover every index below kRanges, because GetTerms and
    // ShowCndRow use each m_pRange entry without a null check.
    pRanges->Add(BuildRanges(0, 7), 0, wxBOTTOM, 4);
    pRanges->Add(BuildRanges(8, 14), 0);
    m_pCondSizer->Add(pRanges, 1, wxEXPAND);

    // Kept with the saved conditions, never searched.
    for (int nBound = 0; nBound < 2; ++nBound) {
        // These edits pass through GetTerms and ShowCndRow like the visible bounds, so they must
        // exist even though the user cannot reach them.
        auto* pEdit = new CMyEdit2;
        pEdit->Create(m_pCondBody, nBound == 0 ? IDC_SER_UPPER : IDC_SER_LOWER);
        pEdit->Hide();
        pEdit->Disable();
        m_pSer[nBound] = pEdit;
    }

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDiffPair(); }, IDC_DIFF_PAIR);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRatePair(); }, IDC_RATE_PAIR);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnVolUnit(); }, IDC_VOL_UNIT);
}

wxSizer* CDlgSarch::BuildRanges(int nFirst, int nLast)
{
    // The grid fills row by row: headings, upper edits, lower edits. The extra column holds the
    // row labels, so ranges 0 to 7 need 7 - 0 + 2 = 9 columns.
    auto* pGrid = new wxFlexGridSizer(3, nLast - nFirst + 2, 2, 4);
    // An empty cell fills the corner above the row labels; without it every heading would stand
    // one column too far left.
    pGrid->Add(0, 0);
    for (int i = nFirst; i <= nLast; ++i) {
        auto* pHead = new wxBoxSizer(wxVERTICAL);
        pHead->Add(new wxStaticText(m_pCondBody, wxID_ANY, U(kRangeLabels[i])), 0, wxALIGN_CENTER_HORIZONTAL);
        // Only ranges 2, 3 and 4 carry a button under their heading. Its label is empty here and
        // is set from the current pair or unit by SetKindCaptions.
        const int nButton = i == 2 ? IDC_RATE_PAIR : i == 3 ? IDC_DIFF_PAIR : i == 4 ? IDC_VOL_UNIT : 0;
        if (nButton)
            pHead->Add(new wxButton(m_pCondBody, nButton, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 0,
                       wxALIGN_CENTER_HORIZONTAL);
        pGrid->Add(pHead, 0, wxALIGN_BOTTOM | wxALIGN_CENTER_HORIZONTAL);
    }
    for (int nBound = 0; nBound < 2; ++nBound) {
        pGrid->Add(new wxStaticText(m_pCondBody, wxID_ANY, U(nBound == 0 ? "以下" : "以上")), 0, wxALIGN_CENTER_VERTICAL);
        for (int i = nFirst; i <= nLast; ++i) {
            auto* pEdit = new CMyEdit2;
            pEdit->Create(m_pCondBody, kRangeIds[i][nBound], wxEmptyString, wxDefaultPosition, wxSize(84, -1), wxTE_RIGHT);
            zbui::FitWidestValue(pEdit, kRangeWidest[i]);
            m_pRange[i][nBound] = pEdit;
            pGrid->Add(pEdit, 0);
        }
    }
    return pGrid;
}

// Appends the first column of the query's rows to the box, skipping null and empty values. False
// means the recordset could not be opened; a query without rows succeeds and leaves the box as it
// was.
bool CDlgSarch::FillList(wxItemContainer* pBox, const std::string& strSql)
{
    auto rs = DB().OpenRecordset(strSql, CAdoRecordset::adOpenForwardOnly, CZembraxDB::adModeRead);
    if (!rs)
        return false;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        const CJetValue v = rs->GetCollect(0);
        if (!v.IsNull() && !v.AsString().empty())
            pBox->Append(U(v.AsString()));
    }
    return true;
}

bool CDlgSarch::InitKindLists()
{
    // GROUP BY returns each industry and market once, so neither list shows duplicates. A failure
    // here makes the frame's set-up stop before the board check and the result list.
    if (!FillList(m_pFields, "SELECT code.field FROM code GROUP BY code.field;") ||
        !FillList(m_pMarkets, "SELECT code.market FROM code GROUP BY code.market;"))
        return false;
    // The data collection makes the keyword table; before the first collection there is none.
    const int nKeywords = DB().IsExistedTable("ComposeWord");
    // A missing keyword table, reported as -2, is no failure: the combo box stays empty but still
    // accepts typed text. Of the other results only 1 goes on to read the keywords, and the rest
    // fail the set-up.
    if (nKeywords == -2)
        return true;
    return nKeywords == 1 &&
           FillList(m_pKeyword, "SELECT ComposeWord.keyword FROM ComposeWord ORDER BY ComposeWord.keyword;");
}

void CDlgSarch::SetKindCaptions()
{
    SetRateButtonText();
    SetDiffButtonText();
    SetUnitButtonText();
}

// The difference is captioned target first, "当日終-前日終" with the defaults, because the base is
// subtracted from the target. The rate caption below puts the base first, "前日終|当日始".
void CDlgSarch::SetDiffButtonText() { FindWindow(IDC_DIFF_PAIR)->SetLabel(U(m_strDiffTarget + "-" + m_strDiffBase)); }
void CDlgSarch::SetRateButtonText() { FindWindow(IDC_RATE_PAIR)->SetLabel(U(m_strRateBase + "|" + m_strRateTarget)); }
void CDlgSarch::SetUnitButtonText() { FindWindow(IDC_VOL_UNIT)->SetLabel(U("[" + m_strVolUnit + "]")); }

void CDlgSarch::OnVolUnit()
{
    // Toggles between the default unit and shares. Only the member and the caption change, so the
    // rows on show stay as they are until the next search reads the unit through GetTerms.
    m_strVolUnit = m_strVolUnit == m_strVolUnitDef ? CSarchQuery::kVolUnitShares : m_strVolUnitDef;
    SetUnitButtonText();
}

bool CDlgSarch::EditPair(std::string& strBase, std::string& strTarget, const char* pszCaption, const char* pszFormula)
{
    CDlgTorakuCnd dlg(this);
    // The pair dialog works with positions in kPricePoints while this class keeps the names, so
    // they are converted on the way in and back again after OK. On any other result both strings
    // stay untouched and the caller leaves its caption alone.
    dlg.m_nBase = CSarchQuery::PricePointNo(strBase);
    dlg.m_nTarget = CSarchQuery::PricePointNo(strTarget);
    dlg.m_strCaption = pszCaption;
    dlg.m_strFormula = pszFormula;
    if (dlg.ShowModal() != wxID_OK)
        return false;
    strBase = CSarchQuery::kPricePoints[dlg.m_nBase];
    strTarget = CSarchQuery::kPricePoints[dlg.m_nTarget];
    return true;
}

void CDlgSarch::OnDiffPair()
{
    // In the formula shown, ① is the base and ② the target: 500 yen, then 520 yen, with a unit of
    // 100 shares gives (520 - 500) x 100 = 2000 yen.
    if (EditPair(m_strDiffBase, m_strDiffTarget, "価格差の設定", "価格差(円)=(②-①)x単位株数"))
        SetDiffButtonText();
}

void CDlgSarch::OnRatePair()
{
    // With 500 yen at ① and 520 yen at ② the formula shown gives 20 / 500 x 100 = 4 percent. Here
    // the base is also the divisor, so swapping the pair changes more than the sign.
    if (EditPair(m_strRateBase, m_strRateTarget, "騰落率の設定", "騰落率(%)=(②-①)/①x100"))
        SetRateButtonText();
}

SSarchTerms CDlgSarch::GetTerms() const
{
    SSarchTerms t;
    t.nSource = m_nSource;
    t.strVolUnit = m_strVolUnit;
    t.strDiffBase = m_strDiffBase;
    t.strDiffTarget = m_strDiffTarget;
    t.strRateBase = m_strRateBase;
    t.strRateTarget = m_strRateTarget;
    // Collects the texts of the selected rows rather than their positions. With nothing selected
    // the result is an empty vector.
    const auto selected = [](const wxListBox* pBox) {
        std::vector<std::string> items;
        for (unsigned i = 0; i < pBox->GetCount(); ++i) {
            if (pBox->IsSelected(static_cast<int>(i)))
                items.push_back(pBox->GetString(i).utf8_string());
        }
        return items;
    };
    t.fields = selected(m_pFields);
    t.markets = selected(m_pMarkets);
    // The bounds change order here: the edits are held upper first, the terms lower first. With 10
    // typed under "以下" and 5 under "以上", m_pRange[i] reads 10, 5 and t.ranges[i] becomes {"5",
    // "10"}.
    for (int i = 0; i < CSarchQuery::kRanges; ++i)
        t.ranges[i] = {m_pRange[i][1]->GetValue().utf8_string(), m_pRange[i][0]->GetValue().utf8_string()};
    t.ser = {m_pSer[1]->GetValue().utf8_string(), m_pSer[0]->GetValue().utf8_string()};
    // A picked keyword becomes the combo's text, so picked and typed ones read alike.
    t.strKeyword = m_pKeyword->GetValue().utf8_string();
    return t;
}

bool CDlgSarch::MakeCndRow(const std::string& strName, CScrCndRow& row)
{
    // The texts are stored as typed, without the check that Search makes, so this step has no
    // failure to report.
    row = CScrCndSarch::ToRow(GetTerms(), strName);
    return true;
}

void CDlgSarch::ShowCndRow(const CScrCndRow& row)
{
    // Starting from the present controls gives every term a value before FromRow writes the saved
    // ones over it.
    SSarchTerms t = GetTerms();
    CScrCndSarch::FromRow(row, IsBoardEnabled(), t);
    SetSource(t.nSource);
    const auto select = [](wxListBox* pBox, const std::vector<std::string>& pieces) {
        // The saved pieces are matched against the list as it is now, and the resulting positions
        // are selected. In a multiple-selection box SetSelection adds to what is selected, so the
        // old selection has to be cleared first.
        std::vector<std::string> items;
        for (unsigned i = 0; i < pBox->GetCount(); ++i)
            items.push_back(pBox->GetString(i).utf8_string());
        pBox->DeselectAll();
        for (int nItem : CScrCndSarch::MatchPrefix(items, pieces))
            pBox->SetSelection(nItem);
    };
    select(m_pFields, t.fields);
    select(m_pMarkets, t.markets);
    // ChangeValue sets the text without sending a text event, so loading a condition does not look
    // like typing.
    m_pKeyword->ChangeValue(U(t.strKeyword));
    for (int i = 0; i < CSarchQuery::kRanges; ++i) {
        m_pRange[i][0]->ChangeValue(U(t.ranges[i].strUpper));
        m_pRange[i][1]->ChangeValue(U(t.ranges[i].strLower));
    }
    m_pSer[0]->ChangeValue(U(t.ser.strUpper));
    m_pSer[1]->ChangeValue(U(t.ser.strLower));
    m_strRateBase = t.strRateBase;
    m_strRateTarget = t.strRateTarget;
    m_strDiffBase = t.strDiffBase;
    m_strDiffTarget = t.strDiffTarget;
    m_strVolUnit = t.strVolUnit;
    // The captions are built from the pair and unit members, so this must follow the assignments
    // above.
    SetKindCaptions();
}

bool CDlgSarch::Search()
{
    // One snapshot of the terms serves both the condition and the filling, so the two cannot
    // disagree.
    const SSarchTerms terms = GetTerms();
    CScreenCondition cond;
    // Checked before the work table is touched: a refused input shows its message and leaves the
    // earlier hits on display.
    if (!CSarchQuery::BuildCondition(terms, cond)) {
        UserServices().MessageBox(cond.Error(), "入力値の確認", MB_OK | MB_ICONWARNING);
        return false;
    }
    CMyListCtrl3* pList = GetList();
    // The table is filled on the list's own connection, the one DoQuery then reads from. If
    // filling fails, a condition that no row meets empties the list, so that no partial result is
    // taken for hits.
    if (!CSarchQuery::Fill(*pList->Model().m_pDB, m_strTable, terms)) {
        pList->DoQuery(" WHERE 0 = 1");
        return false;
    }
    return pList->DoQuery(cond.Text(), cond.Params());
}
