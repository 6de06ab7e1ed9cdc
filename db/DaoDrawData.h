// Recordset over the user's drawings on charts.
#pragma once

#include "db/MainDbRecordset.h"

#include <cstdint>
#include <string>

// Holds one drawing row and the parameters to look it up. The type and its parameter both start at
// 1, the day mode and its parameter at 0.
class CDaoDrawData : public CMainDbRecordset {
public:
    explicit CDaoDrawData(CDaoDatabase* pDatabase = nullptr) : CMainDbRecordset(pDatabase) {}

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange* pFX) override;

    std::string m_symbol;
    int32_t m_daymode = 0;
    int32_t m_type = 1;
    std::string m_data;
    std::string m_SymbolParam;
    int32_t m_DayModeParam = 0;
    int32_t m_TypeParam = 1;
};
