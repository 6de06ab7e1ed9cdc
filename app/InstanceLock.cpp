#include "app/InstanceLock.h"

#include <wx/log.h>
#include <wx/snglinst.h>

CInstanceLock::CInstanceLock() = default;

CInstanceLock::~CInstanceLock() = default;

bool CInstanceLock::Acquire(const std::string& strName, const std::string& strFolder)
{
    // A stale lock of a crashed run is removed quietly; a lock that cannot be made at all
    // (a read-only folder) does not keep the program from starting.
    wxLogNull noLog;
    auto pChecker = std::make_unique<wxSingleInstanceChecker>();
    if (!pChecker->Create(wxString::FromUTF8(strName + ".lock"), wxString::FromUTF8(strFolder)))
        return true;
    if (pChecker->IsAnotherRunning())
        return false;
    m_pChecker = std::move(pChecker);
    return true;
}

void CInstanceLock::Release()
{
    m_pChecker.reset();
}
