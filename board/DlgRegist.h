// "登録銘柄の編集": adds one stock to one registration group, changes its stored set prices,
// set dates and chart scales, or deletes it from the group; in mode 2 it only collects one set
// of values for a bulk registration. The database work is CRegistEntry's.
#pragma once

#include "board/model/RegistEntry.h"

#include <wx/dialog.h>

#include <string>

class wxButton;
class wxRadioButton;
class wxTextCtrl;

class CDlgRegist : public wxDialog {
public:
    explicit CDlgRegist(wxWindow* pParent);
    int ShowModal() override;

    // Set by the caller: 0 edit or delete, 1 register (or edit or delete when registered),
    // 2 collect common values, 3 edit only.
    int m_nMode = 0;
    // What was done, after OK: -1 nothing, 0 deleted, 1 changed, 2 added.
    int m_nResult = -1;
    std::string m_strStatus;
    bool m_bCanUpdate = false;
    bool m_bCanAdd = false;
    bool m_bCanDelete = false;
    std::string m_strCode;
    std::string m_strGroupNo;
    std::string m_strGroupName;
    std::string m_strName;
    SRegistValues m_values; // the set prices and dates, the automatic flag and the scales

    static constexpr int IDC_GROUP_NO = 2141;
    static constexpr int IDC_GROUP_NAME = 2140;
    static constexpr int IDC_CODE = 1897;
    static constexpr int IDC_NAME = 2185;
    static constexpr int IDC_PRICE1 = 2599;
    static constexpr int IDC_DATE1 = 1955;
    static constexpr int IDC_AUTO_OFF = 2381;
    static constexpr int IDC_AUTO_ON = 2380;
    static constexpr int IDC_ADD = 1601;
    static constexpr int IDC_CHANGE = 1878;
    static constexpr int IDC_DELETE = 1981;

    void OnAdd();
    void OnChange();
    void OnDel();

private:
    void BuildControls();
    bool OnInitDialog();
    bool LoadEntry();
    void LoadEntryForRegist();
    void ShowValues();
    // The edits into m_values; false (after a message) when a number is missing or out of range.
    bool TakeValues();
    bool CheckScale();
    bool ReadDates();
    void EnableScaleEdits();
    bool Confirm(const std::string& strText, const std::string& strCaption);
    void Done(const std::string& strStatus, const char* pszMessage, const char* pszCaption, int nResult);
    void Failed(const class CDaoException& e, const char* pszMethod, const char* pszText);
    int GroupNo() const;

    wxTextCtrl* m_pPrice[3] = {};
    wxTextCtrl* m_pDate[3] = {};
    wxTextCtrl* m_pScale[9] = {}; // max, min, width of daily, weekly, monthly
    wxRadioButton* m_pAutoOff = nullptr;
    wxRadioButton* m_pAutoOn = nullptr;
    wxButton* m_pAdd = nullptr;
    wxButton* m_pChange = nullptr;
    wxButton* m_pDelete = nullptr;
};
