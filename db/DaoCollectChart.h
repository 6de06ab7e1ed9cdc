// Recordset over stocks whose chart images are collected.
#pragma once

#include "db/MainDbRecordset.h"

#include <cstdint>
#include <string>

// Holds one row of [CollectChart]: a stock code with a site and a type, all three kept as text,
// even where they hold numbers.
class CDaoCollectChart : public CMainDbRecordset {
public:
    explicit CDaoCollectChart(CDaoDatabase* pDatabase = nullptr) : CMainDbRecordset(pDatabase) {}

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange* pFX) override;

    std::string m_code;
    std::string m_site;
    std::string m_type;
};
