/*
 * Lists memos together with their stock's data through a stored view that is filtered by the
 * user's terms. DefineView must have stored the join before the SELECT that Apply writes can run,
 * and DropView removes it again. The column descriptions and the field map refer to the view's
 * fields by position, so the SELECT order in ViewSql ties them all together. Apply only fills in
 * the list's query settings and runs nothing itself.
 */
#include "screen/model/MemoSearchQuery.h"

#include "app/model/ZembraxAppCore.h"
#include "board/lists/model/InfoDao.h"
#include "board/lists/model/RecordsetListModel.h"
#include "platform/DbException.h"
#include "platform/jet/DaoDatabase.h"

std::string CMemoSearchQuery::ViewSql()
{
    return "SELECT memo.code, code.name, code.field, code.market, memo.date, memo.memo, code.valend, code.valstart, "
           "code.vallow, code.valhight, code.sell, code.diff, code.ratio FROM code INNER JOIN [memo] ON code.code = "
           "memo.code;";
}

void CMemoSearchQuery::SetColumns(CInfoDao& info)
{
    struct SCol {
        const char* pszTitle;
        int nAlign;
        const char* pszFormat;
        int nSign;
        bool bVisible;
        const char* pszSample;
    };
    // Entry i describes field i of the view's SELECT, so a field added or moved there must be
    // added or moved here and in SetFieldMap. Field 10, code.sell, is shown as 出来高.
    static const SCol kCols[kColumns] = {
        {"ｺｰﾄﾞ", 1, "", 0, true, ""},
        {"銘柄", 0, "", 0, true, "あいうえおかきくけ"},
        {"業種", 0, "", 0, true, "あいうえお"},
        {"市場", 0, "", 0, true, "あいうえ"},
        {"日付", 1, "", 0, true, ""},
        {"メモ", 0, "", 0, true, "あいうえおかきくけこさしすせそたちつてとなにぬねの"},
        {"取引値", 1, "", 0, false, ""},
        {"開始値", 1, "%.8g", 0, false, ""},
        {"安値", 1, "%.8g", 0, false, ""},
        {"高値", 1, "%.8g", 0, false, ""},
        {"出来高", 1, "%.8g", 0, false, ""},
        {"前日比", 1, "%+.8g", 1, false, ""},
        {"騰落率", 1, "%+.2f", 1, false, ""},
    };
    for (int i = 0; i < kColumns; ++i) {
        const SCol& c = kCols[i];
        info.SetColumnInfo(i, c.pszTitle, c.nAlign, c.pszFormat, c.nSign, c.bVisible ? 1 : 0, i, c.pszSample);
    }
    info.m_nKind = kListKind;
}

void CMemoSearchQuery::SetFieldMap(int* pMap)
{
    using M = CRecordsetListModel;
    // Fields the view doesn't supply stay at -1, so no entry is left uninitialised.
    for (int i = 0; i < M::MAP_SIZE; ++i)
        pMap[i] = -1;
    pMap[M::MAP_CODE] = 0;
    pMap[M::MAP_DATE] = 4;
    pMap[M::MAP_CLOSE] = 6;
    pMap[M::MAP_VOLUME] = 10;
    pMap[M::MAP_OPEN] = 7;
    pMap[M::MAP_HIGH] = 9;
    pMap[M::MAP_LOW] = 8;
    pMap[M::MAP_MARKET] = 3;
    pMap[M::MAP_NAME] = 1;
    pMap[M::MAP_SECTOR] = 2;
    pMap[M::MAP_CHANGE] = 11;
    pMap[M::MAP_RATIO] = 12;
}

void CMemoSearchQuery::Apply(CInfoDao& info, const SMemoTerms& terms)
{
    std::string where;
    std::vector<CJetValue> params;
    // Adds a condition and its value together, because the placeholders are matched to the values
    // by order. A code and an end day alone give " WHERE (code = ?) AND (date < ?)" with two
    // values.
    const auto add = [&](const std::string& term, CJetValue value) {
        where += (where.empty() ? " WHERE " : " AND ") + term;
        params.push_back(std::move(value));
    };
    if (!terms.strCode.empty())
        add("(code = ?)", terms.strCode);
    // The stars let the keyword stand anywhere: 増配 is bound as *増配*.
    if (!terms.strKeyword.empty())
        add("(jet_like(memo, ?))", "*" + terms.strKeyword + "*");
    // The time is cut off, so memos from midnight of the first day on are included. For the end,
    // day 45000 becomes "before 45001", which still finds 45000.75.
    if (terms.bFrom)
        add("(date >= ?)", CJetValue::Date(terms.dateFrom.DatePart().GetDate()));
    // Up to the end of the last day, so that memos stored with a time that day are found too.
    if (terms.bTo)
        add("(date < ?)", CJetValue::Date(terms.dateTo.DatePart().GetDate() + 1.0));
    info.m_nSource = 1;
    info.m_strDefName = kViewName;
    info.m_strSQL = std::string("SELECT * FROM ") + kViewName + where;
    info.m_filterParams = std::move(params);
    // The terms are already in the SQL; a filter left from earlier would narrow the rows further.
    info.m_strFilter.clear();
    info.m_strSort = "code";
}

bool CMemoSearchQuery::DefineView(CZembraxAppCore& core) { return core.AppendQuery(kViewName, ViewSql()); }

bool CMemoSearchQuery::DropView(CZembraxAppCore& core)
{
    CDaoDatabase db;
    try {
        // Opening is inside the try as well, so a database that can't be opened is reported and
        // gives false like a failed delete.
        db.Open(core.m_strMdbPath);
        return core.DelMDBQueryDef(db, kViewName);
    } catch (const CDaoException& e) {
        core.m_errReporter.ReportDaoException(&e, ZB_HERE, "CDlgSearchMemo::DestroyWindow", "");
        return false;
    }
}
