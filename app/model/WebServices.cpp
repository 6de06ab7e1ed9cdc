#include "app/model/WebServices.h"

#include "app/model/ZembraxAppCore.h"
#include "core/VornTool.h"
#include "platform/DbException.h"
#include "platform/UserServices.h"
#include "platform/jet/DaoDatabase.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

// The full path of a program found on the PATH (or given with a path); empty when absent.
std::string FindProgram(const std::string& strName)
{
    if (strName.empty())
        return {};
    if (strName.find('/') != std::string::npos)
        return access(strName.c_str(), X_OK) == 0 ? strName : std::string();
    const char* pPath = std::getenv("PATH");
    std::string strPath = pPath ? pPath : "/usr/local/bin:/usr/bin:/bin";
    size_t nStart = 0;
    while (nStart <= strPath.size()) {
        const size_t nEnd = std::min(strPath.find(':', nStart), strPath.size());
        const std::string strDir = strPath.substr(nStart, nEnd - nStart);
        if (!strDir.empty()) {
            const std::string strFull = strDir + "/" + strName;
            if (access(strFull.c_str(), X_OK) == 0 && !std::filesystem::is_directory(strFull))
                return strFull;
        }
        nStart = nEnd + 1;
    }
    return {};
}

void ReplaceAll(std::string& strText, const std::string& strFrom, const std::string& strTo)
{
    for (size_t n = strText.find(strFrom); n != std::string::npos; n = strText.find(strFrom, n + strTo.size()))
        strText.replace(n, strFrom.size(), strTo);
}

} // namespace

CWebServices::CWebServices(CZembraxAppCore& core) : m_core(core)
{
}

std::string CWebServices::GetFavoriteURL(int nNo, const std::string& strCode)
{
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
        if (strSiteCode == m_core.m_strIndexCode1)
            strSiteCode = st.GetText(1);
        if (strSiteCode == m_core.m_strIndexCode2)
            strSiteCode = st.GetText(2);
        if (strSiteCode == m_core.m_strIndexCode3)
            strSiteCode = st.GetText(3);
        ReplaceAll(strAddress, "\"code\"", EncodeUrlValue(strSiteCode));
        return strAddress;
    } catch (const CDaoException& e) {
        UserServices().MessageBox(std::string("File Open Error.\n") + e.what(), "", MB_OK);
        return strCode;
    }
}

std::string CWebServices::GetClientString()
{
    CVornTool tool(&m_core.m_errReporter);
    std::string strBrowser, strFull, strNt, strLong;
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
    return strCode == "000001.SS" || strCode == "000002.SS" || strCode == "000003.SS" || strCode == "000010.SS";
}

std::string CWebServices::GetDefaultBrowser()
{
    if (const char* pBrowser = std::getenv("BROWSER")) {
        const std::string strList = pBrowser;
        const std::string strFirst = strList.substr(0, strList.find(':'));
        // An entry may carry arguments ("firefox %s"): the program is its first word.
        const std::string strProgram = FindProgram(strFirst.substr(0, strFirst.find(' ')));
        if (!strProgram.empty())
            return strProgram;
    }
    return FindProgram("xdg-open");
}

std::string CWebServices::EncodeUrlValue(const std::string& strValue)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : strValue) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}
