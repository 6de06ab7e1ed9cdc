// Recordset over stocks registered in the groups.
#pragma once

#include "db/MainDbRecordset.h"
#include "platform/DateTime.h"

#include <cstdint>
#include <string>

class CDaoRegist2 : public CMainDbRecordset {
public:
    explicit CDaoRegist2(CDaoDatabase* pDatabase = nullptr) : CMainDbRecordset(pDatabase) {}

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange* pFX) override;

    // The largest index of the group's stocks, -1 when it has none (the recordset closed).
    int32_t GetMaxIndex(int16_t notice);
    // Numbers the group's stocks 0, 1, 2, ... in their index order (the recordset closed).
    bool RenumberIndex(int16_t notice);

    std::string m_code;
    int16_t m_notice = 0;
    double m_val0 = 0;
    double m_val1 = 0;
    double m_val2 = 0;
    CDateTime m_date0;
    CDateTime m_date1;
    CDateTime m_date2;
    uint8_t m_auto = 0;
    double m_max = 0;
    double m_min = 0;
    double m_scale = 0;
    double m_maxW = 0;
    double m_minW = 0;
    double m_scaleW = 0;
    double m_maxM = 0;
    double m_minM = 0;
    double m_scaleM = 0;
    int32_t m_index = 0;
    std::string m_codeParam;
    int16_t m_noticeParam = -1;
};
