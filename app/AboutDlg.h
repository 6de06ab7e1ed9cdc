// The about box: the program's name and version and a block of facts about the program
// folder, the main database, the disk, the system, the screens and the latest data, which a
// user can copy to the clipboard when asking for support.
#pragma once

#include "platform/DateTime.h"

#include <wx/dialog.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CZembraxAppCore;

class CAboutDlg : public wxDialog {
public:
    // What the information text tells; absent facts are left out of the text.
    struct SFacts {
        std::string strAppDir;
        std::optional<std::string> strDbVersion;
        uint64_t nDbFileSize = 0;
        std::optional<uint64_t> nDiskTotal;
        std::optional<uint64_t> nDiskFree;
        std::string strBrowserLabel = "WebView";
        std::string strBrowserVersion;
        std::string strOsName;
        std::string strOsVersion;
        std::vector<std::string> cpus;
        std::optional<uint64_t> nMemory;
        std::string strDataAccessVersion;
        wxSize szPrimary;
        wxSize szVirtual;
        CDateTime dtLastAccess{0.0};
        CDateTime dtLastUpdate{0.0};
        CDateTime dtNow{0.0};
    };

    explicit CAboutDlg(wxWindow* pParent);

    int ShowModal() override;

    // The facts of this machine and program folder; a main database that cannot be read is
    // reported through the core's error reporter.
    static SFacts GatherFacts(CZembraxAppCore& core);
    // The information text, lines separated by "\r\n".
    static std::string BuildInfo(const SFacts& facts);
    // The SQLite version that last wrote a database file, from its header; nullopt when the
    // file is no SQLite database.
    static std::optional<std::string> ReadDbVersion(const std::string& strPath);

    std::string m_strInfo;
    std::string m_strTitle;

    // Button 1617: copies the name, the version and the information text.
    void OnCopyInfo();
    std::string CopyText() const;

private:
    bool OnInitDialog();
};
