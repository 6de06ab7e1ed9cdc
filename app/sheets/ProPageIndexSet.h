// An indicator page of the chart defaults sheet for one period ("指標設定(日足)", 週, 月): the
// terms of the eight indicators, which of their lines are shown, their pane scales (range
// checked when the page is left with OK) and the VR calculation. Taller than a laptop's screen:
// it scrolls where the sheet has less room.
#pragma once

#include "app/model/ChartDefaultsData.h"

#include <wx/scrolwin.h>

#include <string>
#include <vector>

class wxCheckBox;
class wxChoice;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;

class CProPageIndexSet : public wxScrolledWindow {
public:
    enum { IDC_VR_CALC = 1918, IDC_UNIT1 = 2456 };

    CProPageIndexSet(wxWindow* pParent, CChartDefaultsData& data);

    void SetPeriod(int nPeriod);
    const std::string& GetCaption() const { return m_strCaption; }

    bool TransferDataToWindow() override;
    // False, after telling the user, when a scale lies outside its range.
    bool TransferDataFromWindow() override;

private:
    struct STerm {
        int nId, nMin;
        int& (*pValue)(CZembraxSettings&, int);
        const char* pszLabel;
    };
    static const std::vector<STerm>& Terms();
    wxSizer* MakeTerms();
    wxSizer* MakeScales();
    bool ReadScales();

    CChartDefaultsData& m_data;
    int m_nPeriod = 0;
    std::string m_strWord, m_strCaption;
    std::vector<wxSpinCtrl*> m_terms;
    std::vector<wxStaticText*> m_units;
    std::vector<wxCheckBox*> m_checks;
    std::vector<wxTextCtrl*> m_scales;   // max, min, width of each group
    wxChoice* m_pVr = nullptr;
};
