// Recordset over names of the ten trade tables.
#pragma once

#include "db/MainDbRecordset.h"

#include <cstdint>
#include <string>

class CDaoPortName : public CMainDbRecordset {
public:
    explicit CDaoPortName(CDaoDatabase* pDatabase = nullptr) : CMainDbRecordset(pDatabase) {}

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange* pFX) override;

    int16_t m_no = 0;
    std::string m_name;
};
