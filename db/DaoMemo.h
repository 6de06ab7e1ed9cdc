// Recordset over the user's memos.
#pragma once

#include "db/MainDbRecordset.h"
#include "platform/DateTime.h"

#include <cstdint>
#include <string>

// Holds one memo row: its text, the stock code and date it belongs to, and a 32-bit index that
// starts at 0.
class CDaoMemo : public CMainDbRecordset {
public:
    explicit CDaoMemo(CDaoDatabase* pDatabase = nullptr) : CMainDbRecordset(pDatabase) {}

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange* pFX) override;

    std::string m_code;
    CDateTime m_date;
    std::string m_memo;
    int32_t m_index = 0;
};
