// Recordset over a group's registered stocks with their rows of table code; the caller joins them in the filter (sell is 64-bit).
#pragma once

#include "db/MainDbRecordset.h"
#include "platform/DateTime.h"

#include <cstdint>
#include <string>

class CDaoRegist : public CMainDbRecordset {
public:
    explicit CDaoRegist(CDaoDatabase* pDatabase = nullptr) : CMainDbRecordset(pDatabase) {}

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange* pFX) override;

    int16_t m_notice = 0;
    double m_val0 = 0;
    double m_val1 = 0;
    double m_val2 = 0;
    CDateTime m_date0;
    CDateTime m_date1;
    CDateTime m_date2;
    std::string m_code;
    uint8_t m_auto = 0;
    double m_max = 0;
    double m_min = 0;
    double m_scale = 0;
    std::string m_code2;
    std::string m_name;
    std::string m_field;
    std::string m_market;
    double m_ratio = 0;
    double m_diff = 0;
    double m_valend = 0;
    int64_t m_sell = 0;
    double m_valstart = 0;
    double m_valhight = 0;
    double m_vallow = 0;
    double m_sell2 = 0;
    std::string m_composition;
    double m_dividend = 0;
    double m_roe = 0;
    double m_pbr = 0;
    double m_per = 0;
    double m_roa = 0;
};
