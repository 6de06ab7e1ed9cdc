// The stock popup's document search: the progress window over the owner while the company's
// EDINET code is looked up, then the browser automation with that code.
#pragma once

#include <string>

class CZembraxAppCore;
class IEdinetLookup;
class wxWindow;

class CEdinetSearch {
public:
    static bool OpenEdinet(CZembraxAppCore& core, const std::string& strCode, int nCount, const short* pFlags,
                           wxWindow* pOwner);
    // The same with a lookup of the caller's.
    static bool OpenEdinet(CZembraxAppCore& core, const std::string& strCode, int nCount, const short* pFlags,
                           wxWindow* pOwner, IEdinetLookup& lookup);
};
