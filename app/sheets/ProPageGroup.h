// The page "ｸﾞﾙｰﾌﾟ名の変更" of the general settings sheet: the twenty group names with the group
// loaded at start, the ten trade-history table names with the one trade management loads, the
// trade marks of daily charts and the confirmation option.
#pragma once

#include "app/model/AmbiSheetData.h"

#include <wx/panel.h>

class wxCheckBox;
class wxRadioButton;
class wxTextCtrl;

class CProPageGroup : public wxPanel {
public:
    static constexpr int kGroupEditIds[20] = {2027, 2028, 2039, 2040, 2041, 2042, 2043, 2044, 2045, 2046,
                                              2029, 2030, 2031, 2032, 2033, 2034, 2035, 2036, 2037, 2038};
    static constexpr int kFirstGIds[21] = {2282, 2293, 2296, 2297, 2298, 2299, 2300, 2301, 2302, 2283, 2284,
                                           2285, 2286, 2287, 2288, 2289, 2290, 2291, 2292, 2294, 2295};
    static constexpr int kFirstPIds[10] = {2318, 2320, 2321, 2322, 2323, 2324, 2325, 2326, 2327, 2319};
    enum { IDC_PORT_EDIT0 = 2017, IDC_PORT_DISP = 1800, IDC_BUY = 1731, IDC_SELL = 1732, IDC_NO_CONFIRM = 1877 };

    CProPageGroup(wxWindow* pParent, CAmbiSheetData& data);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    CAmbiSheetData& m_data;
    wxTextCtrl* m_pGroup[CAmbiSheetData::kGroups] = {};
    wxTextCtrl* m_pPort[CAmbiSheetData::kPorts] = {};
    wxRadioButton* m_pFirstG[CAmbiSheetData::kGroups + 1] = {};
    wxRadioButton* m_pFirstP[CAmbiSheetData::kPorts] = {};
    wxCheckBox* m_pPortDisp = nullptr;
    wxCheckBox* m_pNoConfirm = nullptr;
};
