// Recordset over favourite web sites.
#pragma once

#include "db/MainDbRecordset.h"

#include <cstdint>
#include <string>

// Buffers one record of the favourites: a number, zero until a record is read, and five texts that
// start empty, exchanged with the table by DoFieldExchange.
class CDaoUserFavorite : public CMainDbRecordset {
public:
    explicit CDaoUserFavorite(CDaoDatabase* pDatabase = nullptr) : CMainDbRecordset(pDatabase) {}

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange* pFX) override;

    int32_t m_no = 0;
    std::string m_name;
    std::string m_address;
    std::string m_nikkei;
    std::string m_topix;
    std::string m_jasdaq;
};
