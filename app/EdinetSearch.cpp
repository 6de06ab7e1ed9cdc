/*
 * Opens a company's EDINET documents from its stock code. The caller's lookup, or a CEdinetLookup
 * made here, is wrapped so that a progress window stands while it runs; CWebServices gets the
 * wrapper and a callback that passes the EDINET code to CVornIE.
 */
#include "app/EdinetSearch.h"

#include "app/VornIE.h"
#include "app/model/EdinetLookup.h"
#include "app/model/WebServices.h"
#include "app/model/ZembraxAppCore.h"
#include "platform/ui/InDirectDlgProgress.h"

namespace {

// Shows the progress window for the time of the lookup.
class CLookupWithProgress : public IEdinetLookup {
public:
    CLookupWithProgress(IEdinetLookup& lookup, wxWindow* pOwner) : m_lookup(lookup), m_pOwner(pOwner) {}
    bool Lookup(const std::string& strCode, std::string& strEdinetCode) override
    {
        auto* pProgress = new CInDirectDlgProgress;
        const bool bShown = pProgress->Create(m_pOwner);
        if (bShown) {
            pProgress->SetCaption(strCode + "のEDINETコードを取得中...");
            pProgress->Show();
            // Paints at once, because the lookup below blocks this thread and no paint event would
            // be handled until it returns.
            pProgress->Update();
        }
        const bool bOk = m_lookup.Lookup(strCode, strEdinetCode);
        // A created window goes through Destroy, wxWidgets' way to delete a top-level window; one
        // whose Create failed is deleted directly.
        if (bShown)
            pProgress->Destroy();
        else
            delete pProgress;
        return bOk;
    }

private:
    // Borrowed, so the wrapped lookup must outlive this object.
    IEdinetLookup& m_lookup;
    wxWindow* m_pOwner;
};

} // namespace

bool CEdinetSearch::OpenEdinet(CZembraxAppCore& core, const std::string& strCode, int nCount, const short* pFlags,
                               wxWindow* pOwner)
{
    CEdinetLookup lookup(core);
    return OpenEdinet(core, strCode, nCount, pFlags, pOwner, lookup);
}

bool CEdinetSearch::OpenEdinet(CZembraxAppCore& core, const std::string& strCode, int nCount, const short* pFlags,
                               wxWindow* pOwner, IEdinetLookup& lookup)
{
    CLookupWithProgress withProgress(lookup, pOwner);
    return CWebServices(core).OpenEdinet(strCode, nCount, pFlags, withProgress, [&](const std::string& strEdinet) {
        return CVornIE::GoEdinet(strEdinet, 3, pFlags, pOwner, &core.m_errReporter);
    });
}
