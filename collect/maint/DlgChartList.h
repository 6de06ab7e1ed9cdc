// "収集リスト・画像の保守": lists stocks (all, the board's, or the collect list), adds the
// selected ones to the collect list of chart images or sets their site, removes them from it,
// and deletes collected images up to a chosen day. While a long run has switched the other
// controls off, "中止", Escape and the close box stop it after the current row (a window closed
// so closes once the run has stopped).
#pragma once

#include "collect/ChartListMaint.h"
#include "platform/ui/WxUserServices.h"

#include <wx/dialog.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CMyListCtrl;
class CZembraxAppCore;
class wxCheckBox;
class CDatePicker;
class wxRadioButton;
class wxStaticText;

class CDlgChartList : public wxDialog {
public:
    CDlgChartList(wxWindow* pParent, CZembraxAppCore& core);
    ~CDlgChartList() override;

    static constexpr int IDC_ALL = 1652;
    static constexpr int IDC_FROM_BORD = 1653;
    static constexpr int IDC_FROM_COLLECT = 1654;
    static constexpr int IDC_ADD = 1605;
    static constexpr int IDC_SET_SITE = 1692;
    static constexpr int IDC_REMOVE = 1639;
    static constexpr int IDC_WITH_IMAGES = 1861;
    static constexpr int IDC_DATE = 1982;
    static constexpr int IDC_DEL_SELECTED_IMAGES = 1640;
    static constexpr int IDC_DEL_ALL_IMAGES = 1641;
    static constexpr int IDC_LIST = 2162;
    static constexpr int IDC_SELECT_ALL = 1606;
    static constexpr int IDC_SELECT_NONE = 1665;
    static constexpr int IDC_SELECT_INVERT = 1682;
    static constexpr int IDC_STATUS = 2176;
    static constexpr int IDC_STOP = 1604;
    // Site radios in tab order: Infoseek, Quick, Yahoo, ﾒﾘﾙﾘﾝﾁ, ﾃｸﾉﾊﾞｰﾝ, PAXNet.
    static constexpr std::array<int, 6> kSiteIds{2351, 2353, 2356, 2352, 2354, 2355};

    void LoadList(const std::string& name, const std::string& sql);
    void OnListAll();
    void OnListBord();
    void OnListCollect();
    void OnAdd();
    void OnSetSite();
    void OnRemove();
    void OnDeleteAllImages();
    void OnDeleteSelectedImages();
    void SelectRows(int nHow);   // 1 all, 0 none, -1 invert
    void ClearList();
    void EnableControls(bool bOn);

    int m_nSite = 2;
    bool m_bWithImages = false;
    bool m_bStop = false;
    std::string m_strStatus;

private:
    void CreateControls();
    void SetStatus(const std::string& text);
    std::vector<long> SelectedRows() const;
    std::string SiteLetter() const;
    CDateTime ChosenDate() const;
    // Shows the row's progress and lets a click on "中止" arrive; false once stopped.
    bool ImageStep(const std::string& text);
    void EndRun(const std::string& strDone);
    void OnClose(wxCloseEvent& event);

    std::unique_ptr<CChartListMaint> m_pMaint;
    std::optional<CWxUserServices::CRunScope> m_run;   // while the controls are off for a run
    CMyListCtrl* m_pList = nullptr;
    wxStaticText* m_pStatus = nullptr;
    wxCheckBox* m_pWithImages = nullptr;
    CDatePicker* m_pDate = nullptr;
    std::array<wxRadioButton*, 6> m_pSite{};
    bool m_bBordHasRows = false;
    int m_nMargin = 0;
};
