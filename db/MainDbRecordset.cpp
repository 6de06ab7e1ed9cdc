/*
 * Takes the default database path from the application core, empty without one.
 */
#include "db/MainDbRecordset.h"

#include "app/model/ZembraxAppCore.h"

std::string CMainDbRecordset::GetDefaultDBName()
{
    const CZembraxAppCore* core = GetAppCore();
    return core ? core->m_strMdbPath : std::string();
}
