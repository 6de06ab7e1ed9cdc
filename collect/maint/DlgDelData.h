// "データの削除": deletes the bars of all stocks, or of the board's stocks (table bord), in a
// period of whole days from the history files. Each end of the period is a day or open.
#pragma once

#include "collect/HistMaint.h"
#include "db/hist/StatusText.h"

#include <wx/dialog.h>

class CDatePicker;
class wxRadioButton;

class CDlgDelData : public wxDialog, public IStatusText {
public:
    explicit CDlgDelData(wxWindow* pParent);

    static constexpr int IDC_ALL = 2226;
    static constexpr int IDC_BORD = 2227;
    static constexpr int IDC_START_OPEN = 2267;
    static constexpr int IDC_START_GIVEN = 2268;
    static constexpr int IDC_END_OPEN = 2262;
    static constexpr int IDC_END_GIVEN = 2263;
    static constexpr int IDC_START_DATE = 1955;
    static constexpr int IDC_END_DATE = 1956;
    static constexpr int IDC_DELETE = 1639;

    // True when the statement ran to its end.
    bool OnDelete();
    // The caption shows the deletion's progress.
    void SetText(const std::string& text) override;

    int m_nTarget = 0;   // 0 all stocks, 1 the board's stocks
    SDelPeriod m_period;

private:
    void TakeControls();
    void EnableDates();

    wxRadioButton* m_pRadio[6] = {};
    CDatePicker* m_pStart = nullptr;
    CDatePicker* m_pEnd = nullptr;
};
