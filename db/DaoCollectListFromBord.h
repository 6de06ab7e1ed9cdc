// Recordset over one of the stored queries CollectList_FromBord, _FromCChart, _FromAll.
#pragma once

#include "db/MainDbRecordset.h"

#include <cstdint>
#include <string>

class CDaoCollectListFromBord : public CMainDbRecordset {
public:
    explicit CDaoCollectListFromBord(CDaoDatabase* pDatabase = nullptr) : CMainDbRecordset(pDatabase) {}

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange* pFX) override;

    // "CollectList_FromBord" (also while empty), "CollectList_FromCChart" or "CollectList_FromAll"
    std::string m_strQueryName;
    std::string m_code;
    std::string m_name;
    std::string m_site;
};
