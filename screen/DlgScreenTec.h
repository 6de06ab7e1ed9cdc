// The technical screening "テクニカル指標による検索": up to ten indicators on daily, weekly or
// monthly bars at the newest bar or at a chosen date, each with its periods, a line where it
// has several and a range. The computation runs again only when a setting that feeds it
// changed since the last successful one; a new range only filters the table again.
#pragma once

#include "screen/DlgScreenFrame.h"
#include "screen/model/TecScreen.h"

#include <array>
#include <optional>

class CMyEdit2;
class wxCheckBox;
class wxChoice;
class CDatePicker;
class wxSpinCtrl;

class CDlgScreenTec : public CDlgScreenFrame {
public:
    enum {
        IDC_DATE_NEWEST = 2248,
        IDC_DATE_GIVEN = 2249,
        IDC_DATE = 1964,
        IDC_BAR_DAY = 2264,
        IDC_BAR_WEEK = 2265,
        IDC_BAR_MONTH = 2266,
        IDC_VR_CALC = 1939,
    };
    static constexpr int kPeriods = 16;
    // Check box, lower and upper edit of each indicator, in ETecIndicator order.
    static const std::array<std::array<int, 3>, kTecIndicators> kIndicatorIds;
    // Up-down control and unit label of each period.
    static const std::array<std::array<int, 2>, kPeriods> kPeriodIds;
    static const SKind kKind;

    explicit CDlgScreenTec(wxWindow* pParent);

    // What the controls say now, and the controls set to a setting.
    STecSetting GetSetting() const;
    void ShowSetting(const STecSetting& s);
    // The sixteen unit labels for the bar kind: "日", "週" or "月".
    void SetBarUnitLabels();

    std::string m_strDataDate;  // the date of the last computation, "%Y/%m/%d"

protected:
    bool InitKindLists() override;
    std::vector<SInfoFields> Columns() const override { return CTecScreen::Columns(); }
    bool Search() override;
    std::string BoardDateText() const override { return m_strDataDate; }
    bool MakeCndRow(const std::string& strName, CScrCndRow& row) override;
    void ShowCndRow(const CScrCndRow& row) override;

private:
    void BuildConditions();
    wxSizer* BuildIndicators();
    wxSizer* BuildChoices();
    int BarKind() const;
    void SetDateMode(bool bGiven);

    std::array<wxCheckBox*, kTecIndicators> m_pCheck{};
    std::array<std::array<CMyEdit2*, 2>, kTecIndicators> m_pBound{};
    std::array<wxSpinCtrl*, kPeriods> m_pPeriod{};
    std::array<wxStaticText*, kPeriods> m_pUnit{};
    std::array<std::array<wxRadioButton*, 3>, 3> m_pLine{};  // stochastics, DMI, MACD
    std::array<wxRadioButton*, 3> m_pBarKind{};
    wxRadioButton* m_pDateGiven = nullptr;
    CDatePicker* m_pDate = nullptr;
    wxChoice* m_pVrCalc = nullptr;
    std::optional<STecSetting> m_lastCalc;  // set only by a computation that went through
};
