// The split list: fetched from the maker's data service, stored into table bunkatu.
#include "app/model/BunkatuStore.h"
#include "app/model/WebServices.h"
#include "app/model/ZembraxAppCore.h"
#include "web/ExtraDataBuf.h"
#include "web/ExtraWebData2.h"

bool CZembraxAppCore::DwownLoadBunkatuCsv(const std::string& url, IHttpStatusWindow* progress, bool bQuiet)
{
    // The download object takes an array of status windows; without a window it gets a null array
    // rather than an array holding null.
    IHttpStatusWindow* const status[] = {progress};
    CExtraWebData2 extra(1, progress ? status : nullptr, &m_errReporter);
    return DownloadBunkatu(*this, extra, url, progress, bQuiet, nullptr, nullptr);
}

bool DownloadBunkatu(CZembraxAppCore& core, CExtraWebData2& extra, const std::string& url,
                     IHttpStatusWindow* progress, bool bQuiet, std::string* pRefusal, std::string* pCause)
{
    const std::string agent = CWebServices(core).GetClientString();
    // Four columns, as StoreBunkatu reads them: code, date and the two ratios.
    CExtraDataBuf buf(4, 6000, 100, &core.m_errReporter);
    if (!extra.BrowseZBBunkatu(&buf, url, core.m_settings.m_Import.m_nWait, core.m_settings.m_Import.m_nBuff,
                               agent)) {
        // Only pCause is written here and only pRefusal after a failed store, so the caller's
        // strings should start out empty.
        if (pCause) *pCause = extra.GetCause();
        return false;
    }
    CBunkatuStore store(core.m_strMdbPath, core.m_errReporter);
    const bool stored = store.StoreBunkatu(buf, [progress](const std::string& text) {
        if (progress) progress->SetWindowText(text);
    }, bQuiet);
    // Empty after a database failure, which the store has already reported itself.
    if (!stored && pRefusal) *pRefusal = store.Refusal();
    return stored;
}
