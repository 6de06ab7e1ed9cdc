#include "collect/model/CollectMark.h"

#include "platform/DbException.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetValue.h"

namespace {

// One row at most: the day whose storing has begun.
const char* const kCreate = "CREATE TABLE IF NOT EXISTS CollectMark (\"day\" DATETIME NOT NULL)";

} // namespace

void CCollectMark::Begin(CDaoDatabase& db, const CDateTime& day)
{
    db.Execute(kCreate);
    db.Execute("DELETE FROM CollectMark");
    db.Execute("INSERT INTO CollectMark (\"day\") VALUES (?)", {CJetValue::Date(day.DatePart().GetDate())});
}

void CCollectMark::End(CDaoDatabase& db)
{
    if (db.TableExists("CollectMark"))
        db.Execute("DELETE FROM CollectMark");
}

std::optional<CDateTime> CCollectMark::Pending(CDaoDatabase& db)
{
    if (!db.TableExists("CollectMark"))
        return std::nullopt;
    const CJetValue day = db.QueryValue("SELECT \"day\" FROM CollectMark");
    if (day.IsNull())
        return std::nullopt;
    return CDateTime(day.AsDouble());
}

std::optional<CDateTime> CCollectMark::Pending(const std::string& mdbPath)
{
    try {
        CDaoDatabase db;
        db.Open(mdbPath, false, true);
        return Pending(db);
    } catch (const CDaoException&) {
        return std::nullopt;
    }
}

std::string CCollectMark::InterruptedText(const CDateTime& day)
{
    return "前回のデータ収集は途中で終了しました（" + day.Format("%Y/%m/%d") +
           "のデータ）。同じ日のデータ収集をもう一度行うと、足りないデータが追加されます。";
}
