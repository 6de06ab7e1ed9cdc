// Lookups that connect a stock to the outside: the address of a user's favourite site for a
// stock, the client identification text sent to the maker's data service, whether a code names
// a market index, and the default browser program.
#pragma once

#include <array>
#include <functional>
#include <string>

class CZembraxAppCore;
class IEdinetLookup;

class CWebServices {
public:
    explicit CWebServices(CZembraxAppCore& core);

    // The address template of favourite nNo (table UserFavorite) with the code in place of every
    // "\"code\"" (percent-encoded); an index code is first replaced by the site's own code for it.
    // Without such a favourite, or when the table cannot be read, a message is shown and the code
    // itself is returned (*pFound, when given, tells the two apart).
    std::string GetFavoriteURL(int nNo, const std::string& strCode, bool* pFound = nullptr);

    // The names of favourites 0 to 2 (empty for a missing row or an unreadable table).
    std::array<std::string, 3> GetFavoriteNames();

    // "ZembraxJ " + version + " (" + browser version + "; " + system version + ")".
    std::string GetClientString();

    // True for the three index codes, codes beginning with "^" and the Shanghai indices.
    bool IsIndexCode(const std::string& strCode) const;

    // The program that opens web pages: the first entry of $BROWSER found on the PATH, else
    // xdg-open; empty when there is none.
    static std::string GetDefaultBrowser();

    // True for an http or https address with a host and no control characters.
    static bool IsWebAddress(const std::string& strAddress);
    // Opens a web address in a browser, without a shell: with the new-window flag
    // (m_bOldIE) in a new Edge window when Edge is installed, else in the browser program
    // m_strBrowser; without it through the desktop's opener (xdg-open). Any other address is
    // refused with a message. False when it was refused or no program could be started.
    bool OpenLink(const std::string& strAddress);
    static constexpr const char* kEdgeProgram = "microsoft-edge";
    static constexpr const char* kSystemOpener = "xdg-open";

    // The statutory document search of a stock: looks up its EDINET code and hands it with the
    // document-kind flags (exactly three) to `fnGo`. A failed lookup returns false silently;
    // a stock without a code is told with a message.
    bool OpenEdinet(const std::string& strCode, int nCount, const short* pFlags, IEdinetLookup& lookup,
                    const std::function<bool(const std::string& strEdinetCode)>& fnGo);

    // Percent-encodes every byte outside the unreserved set (letters, digits, "-._~").
    static std::string EncodeUrlValue(const std::string& strValue);

private:
    CZembraxAppCore& m_core;
};
