// Recordset over the stored query portfolio of trade management.
#pragma once

#include "db/MainDbRecordset.h"
#include "platform/DateTime.h"

#include <cstdint>
#include <string>

// Holds one portfolio record in plain members that DoFieldExchange ties to the query's columns.
// Numbers start at zero and the database pointer is optional, null being passed on to the base
// class.
class CDaoPortfolio : public CMainDbRecordset {
public:
    explicit CDaoPortfolio(CDaoDatabase* pDatabase = nullptr) : CMainDbRecordset(pDatabase) {}

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange* pFX) override;

    std::string m_name;
    double m_coefficient1 = 0;
    int32_t m_coefficient2 = 0;
    int32_t m_flg = 0;
    std::string m_kind;
    double m_price = 0;
    std::string m_tax;
    std::string m_code2;
    CDateTime m_date2;
    int32_t m_unit2 = 0;
    int32_t m_index = 0;
    double m_ctaxratio = 0;
};
