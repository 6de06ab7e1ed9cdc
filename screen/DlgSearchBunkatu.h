// "分割銘柄の検索": asks whether the board is to show every stock with a recorded split or only
// those split on or after a chosen date. It shows the oldest split on record and, on request,
// finds the oldest quote date held in the history files. The view searches after OK.
#pragma once

#include "platform/DateTime.h"

#include <wx/dialog.h>

class wxButton;
class CDatePicker;
class wxRadioButton;
class wxStaticText;

class CDlgSearchBunkatu : public wxDialog {
public:
    enum {
        IDD = 211,
        IDC_DATE = 1968,
        IDC_ALL = 2224,
        IDC_SINCE = 2225,
        IDC_SPLIT_OLDEST = 2374,
        IDC_SEARCH_OLDEST = 1687,
        IDC_QUOTE_OLDEST = 2375,
    };

    explicit CDlgSearchBunkatu(wxWindow* pParent);
    int ShowModal() override;

    CDateTime m_date{0.0};  // the picker's date, taken by OK
    int m_nRange = 0;       // 0 every split, 1 splits on or after m_date

    void OnBnClickedBsearcholdest();
    void OnBnClickedOk();

private:
    void OnInitDialog();

    CDatePicker* m_pDateCtrl = nullptr;
    wxRadioButton* m_pSince = nullptr;
    wxStaticText* m_pSplitOldest = nullptr;
    wxStaticText* m_pQuoteOldest = nullptr;
    wxButton* m_pSearchOldest = nullptr;
};
