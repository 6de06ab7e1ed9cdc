// "バージョンアップのご案内": the notice that the maker's service publishes a newer version,
// with buttons that open the maker's pages in the user's browser.
#pragma once

#include <wx/dialog.h>

#include <string>

class CDlgUpDateInfo : public wxDialog {
public:
    explicit CDlgUpDateInfo(wxWindow* pParent);
    int ShowModal() override;

    std::string m_strUsed;        // "使用バージョン：" + the program's version
    std::string m_strPublished;   // "公開バージョン：" + the published version

    static constexpr int IDC_USED = 2581, IDC_PUBLISHED = 2582;
    static constexpr int IDC_TOP_PAGE = 1666, IDC_HISTORY_PAGE = 1667, IDC_DOWNLOAD_PAGE = 1668;
};

// Opens the maker's page at `path` (on the maker's origin) in the user's browser: the program
// that CWebServices::GetDefaultBrowser names, started without a shell, the address its one
// argument. A browser that cannot be started is reported; false then.
bool OpenMakerPage(const std::string& path);
