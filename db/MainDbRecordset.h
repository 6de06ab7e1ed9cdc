// The base of the recordset classes of the main database: its default database is the main
// database file of the application (CZembraxAppCore::m_strMdbPath).
#pragma once

#include "platform/jet/DaoFieldExchange.h"
#include "platform/jet/DaoRecordset.h"

#include <string>

class CMainDbRecordset : public CDaoRecordset {
public:
    explicit CMainDbRecordset(CDaoDatabase* pDatabase) : CDaoRecordset(pDatabase) {}
    std::string GetDefaultDBName() override;
};
