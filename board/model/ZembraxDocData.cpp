/*
 * Keeps the board's entries and changes them from two sources: the code table, which replaces the
 * whole board, and live quotes, which update one entry at a time. Quote values are looked up in
 * the feed client by conversation and kind, and a price is derived from them. The board vector
 * keeps its full size throughout, and m_NameCount tells how many entries the last table load
 * filled.
 */
#include "board/model/ZembraxDocData.h"

#include "app/model/DecimalText.h"
#include "app/model/ZembraxAppCore.h"
#include "board/model/BordFill.h"
#include "core/ReportLog.h"
#include "db/DaoCode.h"
#include "platform/DbException.h"
#include "platform/UserServices.h"
#include "platform/jet/JetRetry.h"
#include "platform/Text.h"

// Both vectors get all their entries here; ReseachNameCount copies into existing elements and
// relies on that size.
CZembraxDocData::CZembraxDocData(std::string strAppDir)
    : m_strListDir(std::move(strAppDir)), m_ListData(kMaxEntries), m_BordData(kMaxEntries)
{
}

CZembraxDocData::~CZembraxDocData() = default;

int CZembraxDocData::OpenChart(int, int, const std::string&, int) { return -1; }

// The result points into the feed client's own item, so use it before m_vecItem changes or m_pRSS
// is reset.
const std::string* CZembraxDocData::FindRssItem(HCONV hConv, int nKind) const
{
    if (m_pRSS)
        for (const SRSSItem& item : m_pRSS->m_vecItem)
            if (item.hConv == hConv && item.nUser2 == nKind)
                return &item.strValue;
    return nullptr;
}

std::string CZembraxDocData::RSSGetItemStr(HCONV hConv, int nKind) const
{
    if (const std::string* pValue = FindRssItem(hConv, nKind))
        return *pValue;
    if (CZembraxAppCore* pCore = GetAppCore())
    {
        const std::string text = zb::Sprintf("%s(%d) : %s not find item:%d", CErrorReporter::StripDrive(__FILE__).c_str(),
                                             __LINE__, "CZembraxDoc::RSSGetItemStr", nKind);
        pCore->m_errReporter.m_arrReport.push_back(text);
        CReportLog::Append(text);
    }
    return {};
}

bool CZembraxDocData::RSSSetPrice(HCONV hConv, int nEntry)
{
    // Best quotes: kinds 10/11 ask price and quantity, 12/13 bid price and quantity, 14 the
    // previous close. A missing kind counts as 0.
    auto number = [&](int nKind) {
        // Looking items up directly, not through RSSGetItemStr, keeps missing kinds out of the
        // report list.
        const std::string* p = FindRssItem(hConv, nKind);
        return p ? zb::AtofClassic(*p) : 0.0;
    };
    auto quantity = [&](int nKind) {
        const std::string* p = FindRssItem(hConv, nKind);
        return p ? zb::Atoi64Classic(*p) : int64_t{0};
    };
    const double dAsk = number(10);
    const int64_t nAskQty = quantity(11);
    const double dBid = number(12);
    const int64_t nBidQty = quantity(13);
    const double dPrevClose = number(14);

    // nEntry must be a valid index of m_BordData; it isn't checked here.
    CDownData& entry = m_BordData[static_cast<size_t>(nEntry)];
    // Cleared first, so a return of false leaves the entry without a tick but with its old price.
    entry.m_nTick = 0;
    double dPrice = 0;
    if (dAsk != 0 && dAsk == dBid) {
        dPrice = dAsk;
        entry.m_nTick = entry.m_valend <= dPrice ? 1 : -1;   // an unchanged price still counts
    } else {
        if (nAskQty == nBidQty)
            return false;
        // The side with the smaller quantity gives the price. Ask 101 for 300 against bid 100 for
        // 500 gives 101; after a last price of 100 the tick is 1, and with a previous close of 100
        // the change is 1 and the rate 1 percent.
        dPrice = nAskQty < nBidQty ? dAsk : dBid;
        if (dPrice == 0 || dPrice == entry.m_valend)
            return false;
        entry.m_nTick = entry.m_valend < dPrice ? 1 : -1;
    }
    // Stored only after the tick was worked out, as that compares against the old price. Without a
    // positive previous close, the change and rate keep their earlier values.
    entry.m_valend = dPrice;
    if (dPrevClose > 0) {
        entry.m_diff = dPrice - dPrevClose;
        entry.m_ratio = (dPrice - dPrevClose) / dPrevClose * 100;
    }
    return true;
}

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
            // Leaves only the lambda, before the board or m_NameCount is touched.
            if (rs.IsEOF())
                return;
            // The rows are read before the board changes, so that a failure while reading
            // leaves the board as it was.
            std::vector<CDownData> rows;
            // Rows beyond kMaxEntries are dropped, so the copy below always fits the board.
            for (; !rs.IsEOF() && static_cast<int>(rows.size()) < kMaxEntries; rs.MoveNext()) {
                CDownData& row = rows.emplace_back();
                row.SetFromCode(rs);
                row.m_strDateTime = strDate;
            }
            // Every entry is cleared, not just those overwritten, so a shorter table leaves no old
            // stocks behind its last row.
            for (CDownData& entry : m_BordData)
                entry.Clear();
            std::copy(rows.begin(), rows.end(), m_BordData.begin());
            m_NameCount = static_cast<int>(rows.size());
        });
    } catch (const CDaoException& e) {
        pCore->m_errReporter.ReportDaoException(&e, ZB_HERE, "CZembraxDoc::ReseachNameCount", "");
    }
}
