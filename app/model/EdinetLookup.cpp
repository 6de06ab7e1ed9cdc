/*
 * Asks the maker's data service for one code over HTTP and picks the result out of the reply by
 * its line position. Lookup builds the request from SearchKey, waits for the download, converts
 * the reply to text and passes it to LineOf.
 */
#include "app/model/EdinetLookup.h"

#include "app/model/WebServices.h"
#include "app/model/ZembraxAppCore.h"
#include "core/VornHttpSettings.h"
#include "web/ExtraWebData2.h"

namespace {

constexpr const char* kTrace = "CZembraxApp::OpenEdinet";
constexpr int kAnswerLine = 4;  // the code stands on the fifth line

std::string LineOf(const std::string& strText, int nLine)
{
    size_t nStart = 0;
    // Steps over nLine line ends. A text with fewer lines gives an empty result, which Lookup
    // passes on as "no code" with a return of true.
    for (int n = 0; n < nLine; ++n) {
        const size_t nEnd = strText.find('\n', nStart);
        if (nEnd == std::string::npos)
            return {};
        nStart = nEnd + 1;
    }
    // On a last line without '\n', find gives npos; the count is then huge and substr stops at the
    // end of the text.
    std::string strLine = strText.substr(nStart, strText.find('\n', nStart) - nStart);
    while (!strLine.empty() && (strLine.back() == '\r' || strLine.back() == ' '))
        strLine.pop_back();
    return strLine;
}

} // namespace

std::string CEdinetLookup::SearchKey(const std::string& strCode)
{
    // "72030" becomes "7203zzzzz"; "7203" stays as it is.
    return strCode.size() <= 4 ? strCode : strCode.substr(0, 4) + "zzzzz";
}

bool CEdinetLookup::Lookup(const std::string& strCode, std::string& strEdinetCode)
{
    CWebServices web(m_core);
    CParamHttp request;
    request.m_strUrl = CVornHttpSettings::Current().strMakerOrigin + kPath + "?kind=ZBEDINET&ver=" +
                       CWebServices::EncodeUrlValue(m_core.m_strVersion) + "&client=" +
                       CWebServices::EncodeUrlValue(web.GetClientString()) + "&key=" +
                       CWebServices::EncodeUrlValue(SearchKey(strCode));
    request.m_strFile = m_core.m_strAppDir + "ZBEdinet";
    request.m_nTimeOut = 30;
    request.workKind = 1;
    request.workNum = 0;

    CExtraWebData2 extractor(1, nullptr, &m_core.m_errReporter);
    CExtraWebData2::CRun run(extractor);
    CExtraWebData2::CDownload download(extractor, kTrace, 1);
    if (!download.Ok() || !download.Wait(download.Request(request)))
        return false;
    const CParamHttp& slot = download.Slot();
    if (slot.m_nStatusCode != 200)
        return false;
    std::string strText;
    if (!extractor.ToCharSet(slot, strText))
        return false;
    // The only assignment to strEdinetCode: after a failed request the caller's text is unchanged.
    strEdinetCode = LineOf(strText, kAnswerLine);
    return true;
}
