// Recordset over the twenty groups.
#pragma once

#include "db/MainDbRecordset.h"

#include <cstdint>
#include <string>

// Holds one row of [group]: the group's text and a 16-bit notice number that starts at 0.
class CDaoGroup : public CMainDbRecordset {
public:
    explicit CDaoGroup(CDaoDatabase* pDatabase = nullptr) : CMainDbRecordset(pDatabase) {}

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange* pFX) override;

    int16_t m_notice = 0;
    std::string m_group;
};
