// Recordset over daily bars of a history file (the caller gives the history connection; sell is 64-bit).
#pragma once

#include "db/MainDbRecordset.h"
#include "platform/DateTime.h"

#include <cstdint>
#include <string>

class CDaoData : public CMainDbRecordset {
public:
    explicit CDaoData(CDaoDatabase* pDatabase = nullptr) : CMainDbRecordset(pDatabase) {}

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange* pFX) override;

    std::string m_code;
    CDateTime m_date;
    double m_valend = 0;
    int64_t m_sell = 0;
    double m_valstart = 0;
    double m_valhight = 0;
    double m_vallow = 0;
    std::string m_codeParam;
    CDateTime m_dateParam;
};
