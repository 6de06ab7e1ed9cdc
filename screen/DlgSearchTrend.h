// The trend screening "トレンドによる検索": a line fitted to a chosen daily price over a period,
// as percent of the period's first price per calendar day; the stocks whose slope lies within
// the bounds are listed. The computation runs again only when the period, the price or the
// target changed.
#pragma once

#include "screen/DlgScreenFrame.h"
#include "screen/model/TrendScreen.h"

#include <optional>

class wxChoice;
class CDatePicker;
class wxSpinCtrl;
class wxTextCtrl;

class CDlgSearchTrend : public CDlgScreenFrame {
public:
    enum {
        IDC_PRICE_KIND = 1869,
        IDC_START_DAYS = 2260,
        IDC_START_DATE = 2261,
        IDC_SPAN = 2530,
        IDC_START_PICKER = 1966,
        IDC_END_TODAY = 2258,
        IDC_END_DATE = 2259,
        IDC_END_PICKER = 1965,
        IDC_TREND_MAX = 2122,
        IDC_TREND_MIN = 2123,
    };
    static const SKind kKind;

    explicit CDlgSearchTrend(wxWindow* pParent);

    void SetStartDateMode(bool bDate);
    void SetEndDateMode(bool bDate);
    // What the controls say now, and the controls set to a setting.
    STrendSetting GetSetting() const;
    void ShowSetting(const STrendSetting& s);

    std::string m_strDataDate;  // the end of the last computation's period, "%Y/%m/%d"

protected:
    bool InitKindLists() override;
    std::vector<SInfoFields> Columns() const override { return CTrendScreen::Columns(); }
    bool Search() override;
    std::string BoardDateText() const override { return m_strDataDate; }
    bool MakeCndRow(const std::string& strName, CScrCndRow& row) override;
    void ShowCndRow(const CScrCndRow& row) override;

private:
    void BuildConditions();
    wxSizer* BuildPeriod();

    wxChoice* m_cmbPriceKind = nullptr;
    wxRadioButton* m_pStartDate = nullptr;
    wxRadioButton* m_pEndDate = nullptr;
    wxSpinCtrl* m_pSpan = nullptr;
    CDatePicker* m_pStart = nullptr;
    CDatePicker* m_pEnd = nullptr;
    wxTextCtrl* m_editTrendMax = nullptr;
    wxTextCtrl* m_editTrendMin = nullptr;
    std::optional<STrendSetting> m_lastCalc;  // set only by a computation that went through
};
