// "比較チャート": up to three stocks drawn over the price pane of a chart. Each slot has a box
// that switches it on, a code chosen from the chart's list or typed, and the stock's name in the
// slot's compare colour. The dialog never closes or draws by itself: it asks its chart view.
#pragma once

#include <wx/dialog.h>

#include <functional>
#include <string>

class CChartDocData;
class CEntryCombo;
class wxCheckBox;
class wxStaticText;

class CDlgCmpChart : public wxDialog {
public:
    enum { IDC_CHECK1 = 1879, IDC_COMBO1 = 1898, IDC_NAME1 = 2385, IDC_DRAW = 1619 };
    static constexpr int kSlots = 3;

    // fnDraw runs after "描画" has stored the slots in the document; fnClosed on "閉じる".
    CDlgCmpChart(wxWindow* pParent, CChartDocData& doc, std::function<void()> fnDraw, std::function<void()> fnClosed);

    // Shows the name of the code in the slot's name field; false ("該当銘柄無し") when the
    // table of stocks has no such code.
    bool LookupName(const std::string& strCode, int nSlot);
    // A slot's code was left or chosen: a known code enables its box, an unknown one clears it.
    void OnCodeChanged(int nSlot);
    void OnDraw();

    wxCheckBox* m_pCheck[kSlots] = {};
    CEntryCombo* m_pCode[kSlots] = {};
    wxStaticText* m_pName[kSlots] = {};

private:
    CChartDocData& m_doc;
    std::function<void()> m_fnDraw, m_fnClosed;
};
