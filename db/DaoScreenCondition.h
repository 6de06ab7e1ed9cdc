// Recordset over saved screening conditions.
#pragma once

#include "db/MainDbRecordset.h"

#include <cstdint>
#include <string>

// Holds one saved screening condition: the members are the buffers that the field exchange fills
// from the current record and stores from after an edit. The condition texts are kept as plain
// strings and are not interpreted here.
class CDaoScreenCondition : public CMainDbRecordset {
public:
    explicit CDaoScreenCondition(CDaoDatabase* pDatabase = nullptr) : CMainDbRecordset(pDatabase) {}

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange* pFX) override;

    // 16 bits wide because DFX_Short exchanges it; the same holds for m_sorce below.
    int16_t m_type = 0;
    std::string m_name;
    std::string m_cnd1;
    std::string m_cnd2;
    std::string m_cnd3;
    std::string m_cnd4;
    std::string m_cnd5;
    std::string m_cnd6;
    // Declared in the order of the exchange list, which puts 10 to 27 before 7 to 9; keeping both
    // lists alike makes a missing member easy to spot.
    std::string m_cnd10;
    std::string m_cnd11;
    std::string m_cnd12;
    std::string m_cnd13;
    std::string m_cnd14;
    std::string m_cnd15;
    std::string m_cnd16;
    std::string m_cnd17;
    std::string m_cnd18;
    std::string m_cnd19;
    std::string m_cnd20;
    std::string m_cnd21;
    std::string m_cnd22;
    std::string m_cnd23;
    std::string m_cnd24;
    std::string m_cnd25;
    std::string m_cnd26;
    std::string m_cnd27;
    std::string m_cnd7;
    std::string m_cnd8;
    std::string m_cnd9;
    int16_t m_sorce = 0;
    std::string m_cnd28;
    std::string m_cnd29;
    std::string m_cnd30;
    std::string m_cnd31;
    std::string m_cnd32;
    std::string m_cnd33;
    std::string m_cnd34;
    std::string m_cnd35;
    std::string m_cnd36;
    std::string m_cnd37;
    std::string m_cnd38;
    std::string m_cnd39;
    std::string m_cnd40;
    std::string m_cnd41;
    std::string m_cnd42;
    std::string m_cnd43;
    std::string m_cnd44;
    std::string m_cnd45;
};
