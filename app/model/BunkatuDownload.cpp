// The split list: fetched from the maker's data service, stored into table bunkatu.
#include "app/model/BunkatuStore.h"
#include "app/model/WebServices.h"
#include "app/model/ZembraxAppCore.h"
#include "web/ExtraDataBuf.h"
#include "web/ExtraWebData2.h"

bool CZembraxAppCore::DwownLoadBunkatuCsv(const std::string& url, IHttpStatusWindow* progress, bool bQuiet)
{
    const std::string agent = CWebServices(*this).GetClientString();
    CExtraDataBuf buf(4, 6000, 100, &m_errReporter);
    {
        IHttpStatusWindow* const status[] = {progress};
        CExtraWebData2 extra(1, progress ? status : nullptr, &m_errReporter);
        if (!extra.BrowseZBBunkatu(&buf, url, m_settings.m_Import.m_nWait, m_settings.m_Import.m_nBuff, agent))
            return false;
    }
    CBunkatuStore store(m_strMdbPath, m_errReporter);
    return store.StoreBunkatu(buf, [progress](const std::string& text) {
        if (progress) progress->SetWindowText(text);
    }, bQuiet);
}
