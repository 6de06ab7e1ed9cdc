// Recordset over collected chart image files.
#pragma once

#include "db/MainDbRecordset.h"
#include "platform/DateTime.h"

#include <cstdint>
#include <string>

// Holds the current row of [ChartList], one member per column, filled and written through
// DoFieldExchange. Each member's type has to fit the DFX call that binds it, such as int16_t for
// DFX_Short.
class CDaoChartList : public CMainDbRecordset {
public:
    explicit CDaoChartList(CDaoDatabase* pDatabase = nullptr) : CMainDbRecordset(pDatabase) {}

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange* pFX) override;

    std::string m_filename;
    std::string m_code;
    CDateTime m_date;
    int16_t m_status = 0;
    std::string m_strstatus;
    std::string m_site;
    std::string m_type;
};
