// Dialog 171, the chart controls inside a chart frame's dialog bar: the stock combo (chart
// list entries "code:name"; a code can be typed), the indicator of each option area and the
// candle width. A narrow frame scrolls these controls sideways in six steps.
#pragma once

#include <wx/panel.h>
#include <wx/gdicmn.h>

#include <array>
#include <optional>
#include <string>

class CChartDocData;
class CChartFrame2;
class CEntryCombo;
class wxChoice;
class wxKeyEvent;
class wxStaticText;

class CDlgCombo : public wxPanel {
public:
    enum {
        IDC_CODE_COMBO = 1909, IDC_AREA_COMBO0 = 1911, IDC_WIDTH_COMBO = 1916,
        IDC_AREA_LABEL0 = 2547, IDC_WIDTH_LABEL = 2535,
    };
    static constexpr int kSteps = 6;

    // An empty bar: MakeNextPart makes its controls a few at a time, left to right, so that a
    // window made while the program is idle never holds it up for long.
    CDlgCombo(wxWindow* pParent, CChartFrame2* pFrame);
    // Makes the next controls; false once every control is there, measured and placed.
    bool MakeNextPart();

    // Records the six step offsets: 0, then the x of the four area labels and of the width
    // label, each measured from the stock combo's left edge.
    void SaveControlOffsets();
    // One step right (showing the controls further right) or back, within 0..5.
    void ShiftControls(bool bRight);
    void SetFocusToView();
    // Enter in the stock combo.
    void LookupCode();
    // The focused window is one of the bar's controls and acts on the key itself: the stock
    // combo and its open list on every key (it takes typed codes), a drop-down list on the keys
    // that move or open its choice.
    bool UsesKey(const wxWindow* pFocus, int nKey) const;
    // The window a key came to: the control that has the keys, which the toolkit may have
    // focused without telling (a list opened by a click and closed again).
    static wxWindow* KeyWindow(const wxKeyEvent& event);

    CEntryCombo* CodeCombo() const { return m_pCode; }
    wxChoice* AreaCombo(int area) const { return m_pArea[static_cast<size_t>(area)]; }
    wxChoice* WidthCombo() const { return m_pWidth; }
    bool HasOffsets() const { return m_bOffsets; }

    int m_nShiftStep = 0;
    std::array<int, kSteps> m_nShiftOffset{};
    CChartDocData* m_pDoc = nullptr;

private:
    void OnCodeSelected();
    void OnAreaSelected(int area);
    void OnWidthSelected();
    void OnListClosed(wxChoice* pList);
    void OnCharHook(wxKeyEvent& event);
    // Loads list entry `index`; a failed load shows the entry of the chart on screen again.
    void ShowEntry(int index);
    // What the toolkit measured of the controls: their sizes and the bar's height. The font and
    // the texts never change, so the first bar's measures hold for every later one.
    struct SMeasured {
        wxSize code, area, widthLabel, width;
        std::array<wxSize, 4> areaLabel;
        int height = 0;
    };
    static std::optional<SMeasured>& Measured();
    // The label and the list of an indicator area, at the sizes known (none: the toolkit's).
    void AddArea(int area, const SMeasured* pKnown);
    SMeasured Measure() const;
    void PlaceControls(int height);

    CChartFrame2* m_pFrame;
    CEntryCombo* m_pCode = nullptr;
    std::array<wxStaticText*, 4> m_pAreaLabel{};
    std::array<wxChoice*, 4> m_pArea{};
    wxStaticText* m_pWidthLabel = nullptr;
    wxChoice* m_pWidth = nullptr;
    bool m_bOffsets = false;
    unsigned m_nChoices = 0;   // choices made in the lists so far
};
