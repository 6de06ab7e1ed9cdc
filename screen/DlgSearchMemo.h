// "メモの検索": finds the user's stock memos by code, keyword and period. The stored view
// "searchmemo" joins the memos with the table of stocks; it is replaced at each search and
// dropped when the dialog closes. A click on a row shows that memo in full; the list's own menu
// opens charts that page through the listed stocks.
#pragma once

#include "platform/ui/OwnerModalDialog.h"

#include <wx/dialog.h>

#include <cstdint>
#include <memory>
#include <string>

class CInfoDao;
class CZembraxDocData;
class CZembraxList;
class CDatePicker;
class wxListEvent;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

class CDlgSearchMemo : public COwnerModalDialog {
public:
    enum {
        IDD = 212,
        IDC_CODE = 2010,
        IDC_KEYWORD = 2132,
        IDC_FROM_NONE = 2267,
        IDC_FROM = 2268,
        IDC_TO_NONE = 2262,
        IDC_TO = 2263,
        IDC_DATE_FROM = 1955,
        IDC_DATE_TO = 1956,
        IDC_SEARCH = 1784,
        IDC_LIST = 2170,
        IDC_MEMO = 2079,
        IDC_COUNT = 2482,
    };

    explicit CDlgSearchMemo(wxWindow* pParent);
    ~CDlgSearchMemo() override;
    int ShowModal() override;

    CZembraxDocData* m_pDoc = nullptr;  // set by the view
    std::string m_strBoardTitle;        // handed to the list for the chart list's title
    std::uint8_t m_bKeepTitle = 0;
    int m_nTitleMode = 0;

    void OnSearch();
    // Shows the memo of a row of the list in the memo box.
    void ShowMemo(long nRow);
    CZembraxList* GetList() const { return m_pList; }

private:
    void BuildControls();
    void OnInitDialog();

    std::unique_ptr<CInfoDao> m_pInfoDao;
    CZembraxList* m_pList = nullptr;
    wxTextCtrl* m_pCode = nullptr;
    wxTextCtrl* m_pKeyword = nullptr;
    wxRadioButton* m_pFrom = nullptr;
    wxRadioButton* m_pTo = nullptr;
    CDatePicker* m_pDateFrom = nullptr;
    CDatePicker* m_pDateTo = nullptr;
    wxTextCtrl* m_pMemo = nullptr;
    wxStaticText* m_pCount = nullptr;
};
