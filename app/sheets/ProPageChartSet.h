// A chart page of the chart defaults sheet for one period ("チャート設定(日足)", 週, 月): which
// chart elements are shown, the terms of the averages, Ichimoku, Bollinger bands, the default
// indicators of the four option panes, the scale period and the date-axis step.
#pragma once

#include "app/model/ChartDefaultsData.h"

#include <wx/panel.h>

#include <string>
#include <vector>

class wxCheckBox;
class wxChoice;
class wxRadioButton;
class wxSpinCtrl;
class wxStaticText;

class CProPageChartSet : public wxPanel {
public:
    enum { IDC_RECENT = 2350, IDC_ALL = 2349, IDC_SCALE = 2533, IDC_STEP_LABEL = 2484, IDC_STEP_VALUE = 2485,
           IDC_STEP = 2511, IDC_OPT1 = 1919, IDC_UNIT1 = 2443 };

    CProPageChartSet(wxWindow* pParent, CChartDefaultsData& data);

    // The period (0 day, 1 week, 2 month), its word and the page's caption.
    void SetPeriod(int nPeriod);
    const std::string& GetCaption() const { return m_strCaption; }
    const std::string& GetPeriodWord() const { return m_strWord; }

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    // A term spin: its control, range and the setting it edits in a period.
    struct STerm {
        int nId, nMin, nMax;
        int& (*pValue)(CZembraxSettings&, int);
        const char* pszLabel;
    };
    static const std::vector<STerm>& Terms();
    wxSizer* MakeTerms();
    wxSizer* MakeChecks();
    wxSizer* MakeScale();

    CChartDefaultsData& m_data;
    int m_nPeriod = 0;
    std::string m_strWord, m_strCaption;
    std::vector<wxSpinCtrl*> m_terms;
    std::vector<wxStaticText*> m_units;
    std::vector<wxCheckBox*> m_checks;
    wxChoice* m_pOpt[4] = {};
    wxRadioButton* m_pRecent = nullptr;
    wxRadioButton* m_pAll = nullptr;
    wxSpinCtrl* m_pScale = nullptr;
    wxStaticText* m_pStepLabel = nullptr;
    wxSpinCtrl* m_pStep = nullptr;
};
