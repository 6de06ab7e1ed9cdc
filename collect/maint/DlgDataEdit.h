// "データの修正": looks up one stock's bar of one day in its history file and corrects its
// prices and volume. Volumes are 64-bit throughout; a stored volume beyond what the dialog
// accepts as a new value is kept as long as its text is left unchanged.
#pragma once

#include "db/hist/HistBar.h"
#include "platform/DateTime.h"

#include <wx/dialog.h>

#include <array>
#include <string>

class CDatePicker;
class wxStaticText;
class wxTextCtrl;

class CDlgDataEdit : public wxDialog {
public:
    explicit CDlgDataEdit(wxWindow* pParent);

    static constexpr int IDC_CODE = 1897;
    static constexpr int IDC_DATE = 1954;
    static constexpr int IDC_NAME = 2564;
    static constexpr int IDC_SEARCH = 2376;
    static constexpr int IDC_UPDATE = 2016;
    // Shown values and edit boxes in the order open, close, low, high, volume.
    static constexpr std::array<int, 5> kShownIds{2566, 2558, 2560, 2559, 2565};
    static constexpr std::array<int, 5> kEditIds{2557, 2084, 2169, 2149, 2419};

    static constexpr double kMaxPrice = 1e9;
    static constexpr int64_t kMaxVolume = 1000000000;

    void OnSearch();
    void OnEdit();

    std::string m_strCode;
    CDateTime m_date;

private:
    void EnableEdits(bool bEnable);
    bool TakeKey();
    bool TakeValues(CHistBar& bar);
    void ShowName(const std::string& text);

    wxTextCtrl* m_pCode = nullptr;
    CDatePicker* m_pDate = nullptr;
    wxStaticText* m_pName = nullptr;
    std::array<wxStaticText*, 5> m_pShown{};
    std::array<wxTextCtrl*, 5> m_pEdit{};
    CHistBar m_found;   // the bar as the last search read it
    bool m_bFound = false;
};
