// The program's help: HTML pages in a "help" folder beside the executable (or in the program
// folder), shown in the toolkit's HTML help window (there is no compiled help viewer here).
#pragma once

#include <memory>
#include <string>

class wxHtmlHelpController;

class CHelpBook {
public:
    explicit CHelpBook(std::string strHelpDir);
    ~CHelpBook();

    // Opens the start page; with bWorkArea the window covers the desktop's work area from
    // its top-left corner. False (after the help window's own message) when the pages are
    // missing.
    bool Open(bool bWorkArea);
    bool IsShown() const;

    // The folder of the pages: "help" beside the executable, where the build puts them; else
    // "help" in the program folder (a program folder of its own, ZEMBRAX_HOME).
    static std::string FindHelpDir(const std::string& strAppDir);

    static constexpr const char* kBookFile = "zembrax.hhp";
    static constexpr const char* kStartPage = "index.html";

private:
    std::string m_strHelpDir;
    std::unique_ptr<wxHtmlHelpController> m_pController;
};
