// Small helpers callers make on the stack: stock codes as each finance site writes them,
// the index codes, the browser-like User-Agent text, time measurement and the probes of the
// operating system, browser engine and data-access versions.
#pragma once

#include "platform/DateTime.h"

#include <cstdint>
#include <memory>
#include <string>

class CErrorReporter;

class CVornTool {
public:
    // Without a reporter the object reports through a private one.
    explicit CVornTool(CErrorReporter* pErr = nullptr);
    virtual ~CVornTool();
    CVornTool(const CVornTool&) = delete;
    CVornTool& operator=(const CVornTool&) = delete;

    void InitIndexNames();
    // True when the code is one of the four index codes (exact comparison).
    bool IsIndex(const std::string& code) const;
    // The code as the given site addresses the stock (site numbers without rules of their
    // own use the rules of the finance portal, site 0).
    std::string ChangeSiteCode(const std::string& code, const std::string& market, int site);

    // The User-Agent that requests without their own send: the user's setting when there is
    // one, else a browser-like text worked out once per process from the machine, else (no
    // browser engine installed) kFallbackAgent: finance sites refuse requests without one.
    std::string MakeFakeAgent();
    static const char* const kFallbackAgent;
    // The user's User-Agent setting; empty for the worked-out default.
    static void SetUserAgentSetting(const std::string& agent);
    static std::string GetUserAgentSetting();
    // The browser-like text worked out from the machine now (MakeFakeAgent keeps the first).
    std::string MakeDefaultAgent();

    void TimeMeasureStart();
    // Reports start, end and elapsed time of the caller's work.
    void TimeMeasureEnd(const std::string& file, int line, const std::string& func, bool showBox);

    // "Edg/" + the version of an installed Microsoft Edge.
    bool GetEdgeVersion(std::string& strVersion);
    // The browser engine's version (WebKitGTK, which shows the program's web pages) and its
    // short form "MSIE " + major.minor. A failure leaves both as they were.
    bool GetIEVersion(std::string& strFull, std::string& strShort);
    // The data-access engine's version (SQLite) and its first two parts; always true.
    bool GetMDACVersion(std::string& strFull, std::string& strShort);
    // "Linux " + major.minor of the kernel, and "Linux " + its whole release.
    bool GetOSVersion(std::string& strNt, std::string& strLong);
    // The system's name with its architecture ("Debian GNU/Linux 12 (bookworm) 64-bit") and
    // the kernel release.
    bool GetOSVersion2(std::string& strName, std::string& strVersion);

    bool m_fOwnErr = false;
    CErrorReporter* m_pErr = nullptr;
    std::string m_strIdxNikkei;
    std::string m_strIdxTopix;
    std::string m_strIdxJasdaq;
    std::string m_strIdxJpx400;
    CDateTime m_dtStart;
    uint32_t m_dwStartTick = 0;

private:
    // False, told once a run per file, when the list of installed packages cannot be read.
    bool PackageListReadable(const char* pszFunc);
    std::unique_ptr<CErrorReporter> m_pOwnErr;
};
