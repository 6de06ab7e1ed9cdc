// The page "ボード・その他の設定" of the general settings sheet: the change-rate thresholds and
// the board's colours, the tile lines, paste and group options, the windows that keep their
// place, the download buffer, cookies, split adjustment and the list text colours.
#pragma once

#include "app/model/AmbiSheetData.h"

#include <wx/panel.h>

class wxCheckBox;
class wxChoice;
class wxStaticText;
class wxTextCtrl;

class CProPageBord : public wxPanel {
public:
    enum { IDC_THRESHOLD0 = 2154, IDC_UPPER0 = 2434, IDC_BACK_BUTTON = 1704, IDC_ROW_BUTTON0 = 1705,
           IDC_BACK_SAMPLE = 1670, IDC_SAMPLE0 = 1671, IDC_ITEM2 = 1850, IDC_ADD_PASTE = 1845,
           IDC_CODE_SORT = 1882, IDC_BUFF = 2109, IDC_COOKIE = 1884, IDC_LIST_TEXT_P = 1627,
           IDC_LIST_TEXT_N = 1626, IDC_BUNKATU = 1853, IDC_BUNKATU2 = 1854 };
    // The window-position check boxes, bit 0 first; the last one is bit 31.
    static constexpr int kWPosIds[12] = {1940, 1941, 1946, 1947, 1948, 1949, 1945, 1944, 1943, 1942, 1950, 2616};

    CProPageBord(wxWindow* pParent, CAmbiSheetData& data);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    // Leaving threshold edit k: accepts its value when it lies between its neighbours.
    bool CheckThreshold(int k);
    // Leaving the buffer edit: false (after the message) when it is not an integer of 512 to 10240.
    bool CheckBuff();

private:
    wxWindow* MakeBandGrid();
    wxWindow* MakeOptions();
    void RepaintSamples();

    CAmbiSheetData& m_data;
    wxTextCtrl* m_pThreshold[CAmbiSheetData::kThresholds] = {};
    wxStaticText* m_pUpper[CAmbiSheetData::kThresholds] = {};
    wxStaticText* m_pSample[CAmbiSheetData::kRows] = {};
    wxWindow* m_pBackSample = nullptr;
    wxChoice* m_pItem[3] = {};
    wxCheckBox* m_pWPos[12] = {};
    wxCheckBox* m_pAddPaste = nullptr;
    wxCheckBox* m_pCodeSort = nullptr;
    wxCheckBox* m_pCookie = nullptr;
    wxCheckBox* m_pBunkatu = nullptr;
    wxCheckBox* m_pBunkatu2 = nullptr;
    wxTextCtrl* m_pBuff = nullptr;
};
