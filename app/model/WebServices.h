// Lookups that connect a stock to the outside: the address of a user's favourite site for a
// stock, the client identification text sent to the maker's data service, whether a code names
// a market index, and the default browser program.
#pragma once

#include <string>

class CZembraxAppCore;

class CWebServices {
public:
    explicit CWebServices(CZembraxAppCore& core);

    // The address template of favourite nNo (table UserFavorite) with the code in place of every
    // "\"code\"" (percent-encoded); an index code is first replaced by the site's own code for it.
    // Without such a favourite, or when the table cannot be read, a message is shown and the code
    // itself is returned.
    std::string GetFavoriteURL(int nNo, const std::string& strCode);

    // "ZembraxJ " + version + " (" + browser version + "; " + system version + ")".
    std::string GetClientString();

    // True for the three index codes, codes beginning with "^" and the Shanghai indices.
    bool IsIndexCode(const std::string& strCode) const;

    // The program that opens web pages: the first entry of $BROWSER found on the PATH, else
    // xdg-open; empty when there is none.
    static std::string GetDefaultBrowser();

    // Percent-encodes every byte outside the unreserved set (letters, digits, "-._~").
    static std::string EncodeUrlValue(const std::string& strValue);

private:
    CZembraxAppCore& m_core;
};
