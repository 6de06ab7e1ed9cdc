/*
 * Each search tells an empty result apart from a failure. OldestSplitDate runs one query and
 * returns true with an invalid date when no row comes back. OldestQuoteDate takes the minimum of
 * one history file after another, keeps the smallest in a plain number, and returns an outcome
 * that OldestQuoteText turns into the message.
 */
#include "screen/model/SplitSearchQuery.h"

#include "core/ErrorReporter.h"
#include "db/hist/HistDB.h"
#include "platform/DbException.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/DaoRecordset.h"

bool CSplitSearchQuery::OldestSplitDate(const std::string& strMdbPath, CErrorReporter& reporter, CDateTime& date)
{
    date = CDateTime::Invalid();
    CDaoDatabase db;
    try {
        db.Open(strMdbPath, false, true);
        CJetStatement st = db.Prepare("SELECT date FROM bunkatu WHERE date IS NOT NULL ORDER BY date LIMIT 1;");
        // No row is no error: date keeps the invalid value set above and the result is true.
        if (st.Step())
            date = CDateTime(st.GetDouble(0));
        return true;
    } catch (const CDaoException& e) {
        reporter.ReportDaoException(&e, ZB_HERE, "CDlgSearchBunkatu::OnInitDialog", "");
        return false;
    }
}

CSplitSearchQuery::EOldest CSplitSearchQuery::OldestQuoteDate(CHistDB& hist, CDateTime& oldest,
                                                              const std::function<void(int)>& pump)
{
    if (!hist.CloseDB())
        return EOldest::kFailed;
    double dOldest = 0;
    for (int i = 0; i < CHistDB::GetHistDBCount(); ++i) {
        // One row per file: the aggregate reads the key instead of grouping every date.
        if (!hist.Open0(i, CDaoRecordset::dbOpenSnapshot, "SELECT min(date) AS date FROM data WHERE date > 0",
                        CDaoRecordset::dbReadOnly))
            return EOldest::kFailed;
        CDaoRecordset* rs = hist.GetRecordset(i);
        try {
            if (rs && !rs->IsEOF()) {
                const CJetValue v = rs->GetFieldValue(0);
                // An aggregate without GROUP BY returns one row even when nothing matches, with
                // NULL in it, so the IsEOF test alone does not catch that case.
                const double d = v.IsNull() ? 0 : v.AsDouble();
                // Zero in dOldest means nothing found yet: minima of NULL, 40000 and 39000 take it
                // from 0 to 40000 to 39000.
                if (d > 0 && (dOldest == 0 || d < dOldest))
                    dOldest = d;
            }
            if (rs)
                rs->Close();
        } catch (const CDaoException& e) {
            hist.ReportDaoException(&e, ZB_HERE, "CDlgSearchBunkatu::OnBnClickedBsearcholdest", "");
            return EOldest::kFailed;
        }
        if (pump)
            pump(i);
    }
    oldest = CDateTime(dOldest);
    return dOldest > 0 ? EOldest::kFound : EOldest::kNone;
}

std::string CSplitSearchQuery::OldestQuoteText(EOldest result, const CDateTime& oldest)
{
    switch (result) {
    case EOldest::kFound:
        return "取得している時系列データで\n一番古い日付は[" + oldest.Format("%Y/%m/%d") + "]です。";
    case EOldest::kNone: return "有効な時系列データがありません";
    case EOldest::kFailed: break;
    }
    return "データベースの検索に失敗しました";
}
