#include "board/model/ZembraxDocData.h"

#include "app/model/ZembraxAppCore.h"
#include "board/model/BordFill.h"
#include "db/DaoCode.h"
#include "platform/DbException.h"
#include "platform/UserServices.h"
#include "platform/jet/JetRetry.h"

CZembraxDocData::CZembraxDocData(std::string strAppDir)
    : m_strListDir(std::move(strAppDir)), m_ListData(kMaxEntries), m_BordData(kMaxEntries)
{
}

CZembraxDocData::~CZembraxDocData() = default;

void CZembraxDocData::ReseachNameCount()
{
    CZembraxAppCore* pCore = GetAppCore();
    const std::string strDate = CBordFill::LastDayText();

    CBusyScope busy;
    try {
        zb::jet::RetryOnLocked([&] {
            CDaoCode rs;
            rs.m_strSort = "code";
            rs.Open(CDaoRecordset::dbOpenSnapshot);
            if (rs.IsEOF())
                return;
            // The rows are read before the board changes, so that a failure while reading
            // leaves the board as it was.
            std::vector<CDownData> rows;
            for (; !rs.IsEOF() && static_cast<int>(rows.size()) < kMaxEntries; rs.MoveNext()) {
                CDownData& row = rows.emplace_back();
                row.SetFromCode(rs);
                row.m_strDateTime = strDate;
            }
            for (CDownData& entry : m_BordData)
                entry.Clear();
            std::copy(rows.begin(), rows.end(), m_BordData.begin());
            m_NameCount = static_cast<int>(rows.size());
        });
    } catch (const CDaoException& e) {
        pCore->m_errReporter.ReportDaoException(&e, ZB_HERE, "CZembraxDoc::ReseachNameCount", "");
    }
}
