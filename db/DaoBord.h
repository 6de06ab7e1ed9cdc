// Recordset over bord table: the codes of the current board.
#pragma once

#include "db/MainDbRecordset.h"

#include <cstdint>
#include <string>

class CDaoBord : public CMainDbRecordset {
public:
    explicit CDaoBord(CDaoDatabase* pDatabase = nullptr) : CMainDbRecordset(pDatabase) {}

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange* pFX) override;

    std::string m_strSource = "[bord]";
    std::string m_code;
};
