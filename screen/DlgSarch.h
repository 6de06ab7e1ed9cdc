// The snapshot screening "スクリーニング": screens the stored latest quote and fundamentals of
// every stock, or of the stocks on the board, by industry, market, a business-description
// keyword and fifteen ranges, with the price pairs of two derived columns and the volume unit
// chosen by buttons. Its statements are CSarchQuery's.
#pragma once

#include "screen/DlgScreenFrame.h"
#include "screen/model/SarchQuery.h"

#include <array>

class CMyEdit2;
class wxItemContainer;
class wxListBox;

class CDlgSarch : public CDlgScreenFrame {
public:
    enum {
        IDC_FIELDS = 2166,
        IDC_MARKETS = 2167,
        IDC_KEYWORD = 1908,
        IDC_DIFF_PAIR = 1641,
        IDC_RATE_PAIR = 1695,
        IDC_VOL_UNIT = 1688,
        IDC_SER_UPPER = 2427,
        IDC_SER_LOWER = 2428,
    };
    // The upper ("以下") and lower ("以上") edit of each range, in the order of the search.
    static const std::array<std::array<int, 2>, CSarchQuery::kRanges> kRangeIds;
    static const SKind kKind;

    explicit CDlgSarch(wxWindow* pParent);

    std::string m_strVolUnitDef = CSarchQuery::kVolUnitDef;
    std::string m_strVolUnit = CSarchQuery::kVolUnitDef;
    std::string m_strDiffBaseDef = "前日終", m_strDiffTargetDef = "当日終";
    std::string m_strDiffBase = "前日終", m_strDiffTarget = "当日終";
    std::string m_strRateBaseDef = "前日終", m_strRateTargetDef = "当日始";
    std::string m_strRateBase = "前日終", m_strRateTarget = "当日始";

    void OnDiffPair();
    void OnRatePair();
    void OnVolUnit();
    void SetDiffButtonText();
    void SetRateButtonText();
    void SetUnitButtonText();

    // What the controls say now.
    SSarchTerms GetTerms() const;

protected:
    bool InitKindLists() override;
    void SetKindCaptions() override;
    std::vector<SInfoFields> Columns() const override { return CSarchQuery::Columns(); }
    bool Search() override;
    bool MakeCndRow(const std::string& strName, CScrCndRow& row) override;
    void ShowCndRow(const CScrCndRow& row) override;

private:
    void BuildConditions();
    wxSizer* BuildRanges(int nFirst, int nLast);
    // Runs the pair dialog over one pair; true when the user chose with OK.
    bool EditPair(std::string& strBase, std::string& strTarget, const char* pszCaption, const char* pszFormula);
    bool FillList(wxItemContainer* pBox, const std::string& strSql);

    wxListBox* m_pFields = nullptr;
    wxListBox* m_pMarkets = nullptr;
    wxComboBox* m_pKeyword = nullptr;
    std::array<std::array<CMyEdit2*, 2>, CSarchQuery::kRanges> m_pRange{};
    std::array<CMyEdit2*, 2> m_pSer{};  // upper, lower
};
