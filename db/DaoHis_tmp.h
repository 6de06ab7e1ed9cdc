// Recordset over work table of trade management.
#pragma once

#include "db/MainDbRecordset.h"
#include "platform/DateTime.h"

#include <cstdint>
#include <string>

// Holds one work row with the trade's date, code, price, unit, kind, tax and two coefficients.
// Both coefficients are doubles, while index, flg and unit are 32-bit integers; DoFieldExchange
// must bind them with matching calls.
class CDaoHis_tmp : public CMainDbRecordset {
public:
    explicit CDaoHis_tmp(CDaoDatabase* pDatabase = nullptr) : CMainDbRecordset(pDatabase) {}

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange* pFX) override;

    int32_t m_index = 0;
    int32_t m_flg = 0;
    CDateTime m_date;
    std::string m_code;
    double m_price = 0;
    int32_t m_unit = 0;
    std::string m_kind;
    double m_coefficient1 = 0;
    double m_coefficient2 = 0;
    std::string m_tax;
    std::string m_name;
    double m_ctaxratio = 0;
};
