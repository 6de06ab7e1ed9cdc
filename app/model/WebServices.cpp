/*
 * Turns a stock code into something the outside can use: a favourite's address, a browser start or
 * a document search. Favourites come from the main database, while index codes, browser choice and
 * version come from the application object m_core. Database errors end here in a message or a
 * report, and the caller gets a fallback value instead of an exception. OpenLink passes every
 * address through IsWebAddress before it starts a program.
 */
#include "app/model/WebServices.h"

#include "app/model/EdinetLookup.h"
#include "app/model/ZembraxAppCore.h"
#include "core/VornTool.h"
#include "platform/DbException.h"
#include "platform/ProgramLaunch.h"
#include "platform/Text.h"
#include "platform/UrlValue.h"
#include "platform/UserServices.h"
#include "platform/jet/DaoDatabase.h"

#include <cctype>
#include <cstdlib>
#include <vector>

namespace {

// The search resumes behind the inserted text, so a replacement that itself contains strFrom
// cannot loop forever. strFrom must not be empty, because an empty text matches at every position.
void ReplaceAll(std::string& strText, const std::string& strFrom, const std::string& strTo)
{
    for (size_t n = strText.find(strFrom); n != std::string::npos; n = strText.find(strFrom, n + strTo.size()))
        strText.replace(n, strFrom.size(), strTo);
}

} // namespace

CWebServices::CWebServices(CZembraxAppCore& core) : m_core(core)
{
}

std::string CWebServices::GetFavoriteURL(int nNo, const std::string& strCode, bool* pFound)
{
    if (pFound)
        *pFound = false;
    try {
        CDaoDatabase db;
        db.Open(m_core.m_strMdbPath, false, true);
        CJetStatement st = db.Prepare(
            "SELECT address, nikkei, topix, jasdaq FROM UserFavorite WHERE \"no\" = ? ORDER BY rowid LIMIT 1");
        st.Bind(1, nNo);
        if (!st.Step()) {
            UserServices().MessageBox("データが空です。\n", "", MB_OK);
            return strCode;
        }
        std::string strAddress = st.GetText(0);
        std::string strSiteCode = strCode;
        // Each index code has its own column: the first takes nikkei, the second topix, the third
        // jasdaq. Any other code goes into the address as it is.
        if (strSiteCode == m_core.m_strIndexCode1)
            strSiteCode = st.GetText(1);
        if (strSiteCode == m_core.m_strIndexCode2)
            strSiteCode = st.GetText(2);
        if (strSiteCode == m_core.m_strIndexCode3)
            strSiteCode = st.GetText(3);
        // The quotation marks belong to the placeholder and vanish with it: s="code" becomes
        // s=7203 for code 7203. Encoding keeps characters such as "&" or "^" in a code from
        // changing the address; "^" becomes "%5E".
        ReplaceAll(strAddress, "\"code\"", EncodeUrlValue(strSiteCode));
        if (pFound)
            *pFound = true;
        return strAddress;
    } catch (const CDaoException& e) {
        UserServices().MessageBox(std::string("File Open Error.\n") + e.what(), "", MB_OK);
        return strCode;
    }
}

std::array<std::string, 3> CWebServices::GetFavoriteNames()
{
    std::array<std::string, 3> names;
    try {
        CDaoDatabase db;
        db.Open(m_core.m_strMdbPath, false, true);
        // The BETWEEN range also guards the array: "no" is used directly as an index into three
        // elements.
        CJetStatement st = db.Prepare("SELECT \"no\", name FROM UserFavorite WHERE \"no\" BETWEEN 0 AND 2 ORDER BY rowid");
        while (st.Step()) {
            std::string& strName = names[static_cast<size_t>(st.GetInt64(0))];
            // With several rows for one number, the first non-empty name in rowid order wins.
            if (strName.empty())
                strName = st.GetText(1);
        }
    } catch (const CDaoException& e) {
        m_core.m_errReporter.Report(ZB_HERE, "CWebServices::GetFavoriteNames", e.what(), false);
    }
    return names;
}

std::string CWebServices::GetClientString()
{
    CVornTool tool(&m_core.m_errReporter);
    std::string strBrowser, strFull, strNt, strLong;
    // The Internet Explorer version is asked for only when no Edge version is found. Of the texts
    // filled here, strFull and strLong are not used in the result.
    if (!tool.GetEdgeVersion(strBrowser))
        tool.GetIEVersion(strFull, strBrowser);
    tool.GetOSVersion(strNt, strLong);
    return "ZembraxJ " + m_core.m_strVersion + " (" + strBrowser + "; " + strNt + ")";
}

bool CWebServices::IsIndexCode(const std::string& strCode) const
{
    if (strCode == m_core.m_strIndexCode1 || strCode == m_core.m_strIndexCode2 || strCode == m_core.m_strIndexCode3)
        return true;
    if (!strCode.empty() && strCode[0] == '^')
        return true;
    // These are exact comparisons, so another code ending in ".SS", such as "600000.SS", is not an
    // index.
    return strCode == "000001.SS" || strCode == "000002.SS" || strCode == "000003.SS" || strCode == "000010.SS";
}

std::string CWebServices::GetDefaultBrowser()
{
    if (const char* pBrowser = std::getenv("BROWSER")) {
        const std::string strList = pBrowser;
        // Only the first entry of the colon-separated list is tried. "firefox %s:chromium" gives
        // "firefox %s" here and "firefox" below; if that is not found, xdg-open is next, not
        // chromium.
        const std::string strFirst = strList.substr(0, strList.find(':'));
        // An entry may carry arguments ("firefox %s"): the program is its first word.
        const std::string strProgram = zb::FindProgram(strFirst.substr(0, strFirst.find(' ')));
        if (!strProgram.empty())
            return strProgram;
    }
    return zb::FindProgram("xdg-open");
}

std::string CWebServices::EncodeUrlValue(const std::string& strValue)
{
    return zb::EncodeUrlValue(strValue);
}

bool CWebServices::IsWebAddress(const std::string& strAddress)
{
    size_t nHost = 0;
    for (const char* pszScheme : {"http://", "https://"}) {
        const std::string strScheme = pszScheme;
        if (strAddress.size() > strScheme.size()) {
            bool bSame = true;
            for (size_t i = 0; i < strScheme.size() && bSame; ++i)
                bSame = std::tolower(static_cast<unsigned char>(strAddress[i])) == strScheme[i];
            if (bSame)
                nHost = strScheme.size();
        }
    }
    if (nHost == 0 || strAddress[nHost] == '/')
        return false;
    // The unsigned type matters: as signed char, bytes from 0x80 up, as in UTF-8 text, would be
    // negative and be refused as control characters.
    for (unsigned char c : strAddress)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

bool CWebServices::OpenLink(const std::string& strAddress)
{
    if (!IsWebAddress(strAddress)) {
        UserServices().MessageBox("ブラウザで開けるのは http または https のアドレスだけです。\n" + strAddress, "", MB_OK);
        return false;
    }
    // Program, flag and address are separate arguments, so spaces or shell characters in the
    // address do not split it.
    std::vector<std::string> argv;
    if (m_core.m_bOldIE) {
        // A new browser window: Edge when it is installed, else the user's browser program.
        const std::string strEdge = zb::FindProgram(kEdgeProgram);
        if (!strEdge.empty())
            argv = {strEdge, "--new-window", strAddress};
        else
            argv = {m_core.m_strBrowser, strAddress};
    } else {
        argv = {zb::FindProgram(kSystemOpener), strAddress};
    }
    // Nothing tells the user of a browser that did not start: the page simply does not open.
    return zb::LaunchDetached(argv);
}

bool CWebServices::OpenEdinet(const std::string& strCode, int nCount, const short* pFlags, IEdinetLookup& lookup,
                              const std::function<bool(const std::string& strEdinetCode)>& fnGo)
{
    // The flags are only checked for presence. fnGo receives the EDINET code alone, so a caller
    // that needs the flags there must capture them itself.
    if (nCount != 3 || !pFlags) {
        m_core.m_errReporter.Report(ZB_HERE, "CZembraxApp::OpenEdinet", zb::Sprintf("size:%d, MAX_OPT:%d", nCount, 3),
                                    true);
        return false;
    }
    std::string strEdinet;
    if (!lookup.Lookup(strCode, strEdinet))
        return false;
    // A lookup that succeeds with an empty code means the stock has none, which the user is told;
    // a failed lookup has already returned above.
    if (strEdinet.empty()) {
        UserServices().MessageBox(strCode + "のEDINETコードは見つかりませんでした", "", MB_OK);
        return false;
    }
    return fnGo(strEdinet);
}
