// Recordset over the table of stocks (sell is 64-bit).
#pragma once

#include "db/MainDbRecordset.h"

#include <cstdint>
#include <string>

// Holds one row of the [code] table together with the values for its query parameters. The numbers
// start at 0 and the texts empty, so a new object has defined values before any row is read.
class CDaoCode : public CMainDbRecordset {
public:
    explicit CDaoCode(CDaoDatabase* pDatabase = nullptr) : CMainDbRecordset(pDatabase) {}

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange* pFX) override;

    std::string m_code;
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
    double m_roa = 0;
    double m_roe = 0;
    double m_dividend = 0;
    double m_pbr = 0;
    double m_per = 0;
    std::string m_composition;
    double m_ratingL = 0;
    double m_ratingY = 0;
    int32_t m_unit = 0;
    double m_ser = 0;
    double m_jika = 0;
    double m_sss = 0;
    double m_sssd = 0;
    double m_sbm = 0;
    double m_sbmd = 0;
    // Inputs to a query rather than columns: the caller sets those its filter names before the
    // query runs. They are separate from m_code and the others, which receive the row.
    std::string m_codeParam;
    std::string m_nameParam;
    std::string m_marketParam;
    std::string m_fieldParam;
};
