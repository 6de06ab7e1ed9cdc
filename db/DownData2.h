// One fundamentals row of the table of stocks, as scripts read it. A missing margin balance
// holds kMissingValue.
#pragma once

#include <cstdint>
#include <string>

class CDownData2 {
public:
    static constexpr double kMissingValue = 4294967295.0;

    CDownData2() = default;
    virtual ~CDownData2() = default;
    CDownData2(const CDownData2&) = default;
    CDownData2& operator=(const CDownData2&) = default;

    void Clear();

    double m_ratingL = 0;     // read by scripts as the second rating
    double m_ratingY = 0;     // read by scripts as the first rating
    int32_t m_unit = 0;       // trading unit
    double m_pbr = 0;
    double m_per = 0;
    double m_dividend = 0;
    double m_roe = 0;         // read by scripts as EPS
    double m_roa = 0;         // read by scripts as BPS
    std::string m_code;
    double m_valend = 0;
    int64_t m_sell = 0;       // volume, 64-bit
    double m_sell2 = 0;       // traded value
    double m_valstart = 0;
    double m_valhight = 0;
    double m_vallow = 0;
    std::string m_composition;
    std::string m_market;
    std::string m_name;
    std::string m_field;
    double m_diff = 0;
    double m_ratio = 0;
    double m_ser = 0;
    double m_jika = 0;        // market capitalisation
    double m_sss = kMissingValue;
    double m_sssd = kMissingValue;
    double m_sbm = kMissingValue;
    double m_sbmd = kMissingValue;
};
