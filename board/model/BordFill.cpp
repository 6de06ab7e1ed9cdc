/*
 * Fills the board's entry array from database rows and tells the user about rows that did not get
 * onto it. Rows are read completely into a vector before any is placed; RowsToBord then serves
 * both searches and pastes, ending in ReplaceBy or in PickNew, which refuses codes already shown.
 * A paste takes two calls: CheckPasteText has the codes put into table bord, then PasteToBord or
 * InsertToBord reads them back joined with table code. m_nPasteDropped carries the number of
 * surplus pasted lines from the first call to the second.
 */
#include "board/model/BordFill.h"

#include "app/model/ZembraxAppCore.h"
#include "board/model/ZembraxDocData.h"
#include "db/DownData.h"
#include "platform/DbException.h"
#include "platform/Text.h"
#include "platform/UserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/DaoRecordset.h"
#include "platform/jet/JetRetry.h"

#include <algorithm>
#include <unordered_set>

using zb::jet::RetryOnLocked;

namespace {

constexpr int kMaxEntries = CZembraxDocData::kMaxEntries;
// Refused rows beyond this number are counted in the duplicate message but not named.
constexpr int kListedDuplicates = 10;
// Measured in CP932 bytes, where a kanji takes two, so about 50 kanji of a pasted text are quoted.
constexpr size_t kExcerptBytes = 100;
const char* const kPasteCaption = "貼付";

// The bord join in the order the codes were written into table bord.
const char* const kPasteSql = "SELECT code.* FROM bord INNER JOIN code ON bord.code = code.code ORDER BY bord.rowid";

std::vector<CDownData> ReadRows(CDaoRecordset& rs)
{
    std::vector<CDownData> rows;
    if (rs.IsBOF() && rs.IsEOF())
        return rows;
    // The count only sizes the allocation. The loop runs to EOF, so a count that is too low costs
    // a reallocation and loses no row.
    rows.reserve(static_cast<size_t>(rs.GetRecordCount()));
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
        rows.emplace_back().SetFromRecordset(rs);
    return rows;
}

// The rows of a plain statement on the main database, read before the board changes, so that
// a failure while reading leaves the board as it was.
std::vector<CDownData> QueryRows(const std::string& strSql, const std::vector<CJetValue>& params)
{
    // Opening, querying and reading all stand inside the retried lambda, and ReadRows starts a new
    // vector, so a repeated attempt cannot leave rows twice.
    return RetryOnLocked([&] {
        CDaoDatabase db;
        db.Open(GetAppCore()->m_strMdbPath);
        CDaoRecordset rs(&db);
        rs.Open(CDaoRecordset::dbOpenSnapshot, strSql, 0, params);
        return ReadRows(rs);
    });
}

// The name search takes the user's text literally: LIKE's own wildcards are escaped.
std::string LikeContains(const std::string& strText)
{
    std::string pattern = "%";
    for (char c : strText) {
        // The backslash is escaped too, because the query names it as its ESCAPE character. The
        // text 5%_a becomes the pattern %5\%\_a%.
        if (c == '%' || c == '_' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    return pattern + "%";
}

void ReportDao(const CDaoException& e, const char* pszMethod)
{
    GetAppCore()->m_errReporter.ReportDaoException(&e, ZB_HERE, pszMethod, "");
}

// Takes an iterator so that both the document's array and InsertToBord's copy can be passed;
// nCount entries must exist from first on. Entries without a code are left out of the set.
template <class It>
std::unordered_set<std::string> ShownCodes(It first, int nCount)
{
    std::unordered_set<std::string> shown;
    for (int n = 0; n < nCount; ++n, ++first) {
        if (!first->m_code.empty())
            shown.insert(first->m_code);
    }
    return shown;
}

// Counts from the array itself, not from m_NameCount, and stops at the first empty code. An entry
// behind a gap would not be counted, hence the rule that the board is filled without gaps.
int EntriesInUse(const CZembraxDocData& doc)
{
    int n = 0;
    while (n < kMaxEntries && !doc.m_BordData[n].m_code.empty())
        ++n;
    return n;
}

} // namespace

std::string CBordFill::LastDayText()
{
    const CDateTime dtLast = GetAppCore()->GetLastAccessDay();
    // A valid date whose day number is zero or below counts as no date.
    return dtLast.IsValid() && dtLast.GetDate() > 0 ? dtLast.Format("%Y/%m/%d") : std::string();
}

void CBordFill::ClearBoard()
{
    // Every entry is reset, not just the first m_NameCount, since EntriesInUse would otherwise go
    // on counting old codes. Title and group flags are left to the caller.
    for (CDownData& entry : m_doc.m_BordData)
        entry = CDownData();
    m_doc.m_NameCount = 0;
}

CBordFill::EResult CBordFill::SearchCode(const std::string& strCode, bool bAppend)
{
    if (strCode.empty())
        return EResult::kNoHit;
    return EasySearch("SELECT * FROM code WHERE code = ? ORDER BY code", {strCode}, bAppend);
}

CBordFill::EResult CBordFill::SearchName(const std::string& strName, bool bAppend)
{
    // An empty text gets its own statement because the pattern %% would still leave out stocks
    // whose name is NULL.
    if (strName.empty())
        return EasySearch("SELECT * FROM code ORDER BY code", {}, bAppend);
    return EasySearch("SELECT * FROM code WHERE name LIKE ? ESCAPE '\\' ORDER BY code", {LikeContains(strName)},
                      bAppend);
}

CBordFill::EResult CBordFill::EasySearch(const std::string& strSql, const std::vector<std::string>& params,
                                         bool bAppend)
{
    std::vector<CDownData> rows;
    try {
        rows = QueryRows(strSql, std::vector<CJetValue>(params.begin(), params.end()));
    } catch (const CDaoException& e) {
        ReportDao(e, "CZembraxView::EasySearch");
        return EResult::kFailed;
    }
    // Returning before RowsToBord keeps the board, its title and the counters as they were.
    if (rows.empty())
        return EResult::kNoHit;
    const int n = RowsToBord(rows, bAppend, false);
    if (n < 0)
        return EResult::kFailed;
    m_doc.m_bGroupBord = false;
    // The number is what was placed, not what was found: appending 3 rows of which 1 is already
    // shown gives 2. If all are refused on a filled board it is 0, and the search still ends as
    // kShown.
    m_doc.m_strBordTitle = zb::Sprintf(bAppend ? "%d件追加しました" : "%d件:検索しました", n);
    return EResult::kShown;
}

// The caller owns the recordset and handles its database errors: nothing is caught or retried
// here. A failed read leaves the board unchanged, as ReadRows finishes first.
int CBordFill::RecordsetToBord(CDaoRecordset& rs, bool bAppend, bool bSelect)
{
    return RowsToBord(ReadRows(rs), bAppend, bSelect);
}

int CBordFill::RowsToBord(const std::vector<CDownData>& rows, bool bAppend, bool bSelect)
{
    const std::string strDate = LastDayText();
    m_duplicates.clear();
    m_nDuplicates = 0;
    // Pasted lines already cut by CheckPasteText start the dropped count. The exchange zeroes the
    // source, so they are reported once.
    m_nDropped = std::exchange(m_nPasteDropped, 0);
    CBusyScope busy;
    int nAdded = 0;
    if (bAppend) {
        // The count is taken anew from the array because it is the next write index below.
        m_doc.m_NameCount = EntriesInUse(m_doc);
        std::unordered_set<std::string> shown = ShownCodes(m_doc.m_BordData.begin(), m_doc.m_NameCount);
        // PickNew never returns more than the room given, which keeps the write index inside the
        // array. With 4998 entries in use and 5 new rows, 2 are placed and 3 are counted as
        // dropped.
        for (CDownData& row : PickNew(rows, shown, kMaxEntries - m_doc.m_NameCount)) {
            row.m_bSelected = bSelect;
            row.m_strDateTime = strDate;
            m_doc.m_BordData[m_doc.m_NameCount++] = std::move(row);
            ++nAdded;
        }
    } else {
        // Only appending goes through the duplicate test; ReplaceBy places the rows as they come.
        nAdded = ReplaceBy(rows, bSelect, strDate);
    }
    TellDuplicates();
    TellDropped("コード検索");
    // An append in which every row was refused returns 0, because the board still has entries; -1
    // is kept for an empty board.
    return m_doc.m_NameCount < 1 ? -1 : nAdded;
}

int CBordFill::ReplaceBy(const std::vector<CDownData>& rows, bool bSelect, const std::string& strDate)
{
    ClearBoard();
    for (const CDownData& row : rows) {
        if (m_doc.m_NameCount >= kMaxEntries) {
            // Added to the count the caller has set, not started from zero, so that surplus pasted
            // lines and rows without room end up in one message.
            ++m_nDropped;
            continue;
        }
        CDownData& entry = m_doc.m_BordData[m_doc.m_NameCount++];
        entry = row;
        entry.m_bSelected = bSelect;
        entry.m_strDateTime = strDate;
    }
    return m_doc.m_NameCount;
}

std::vector<CDownData> CBordFill::PickNew(const std::vector<CDownData>& rows, std::unordered_set<std::string>& shown,
                                          int nRoom)
{
    std::vector<CDownData> picked;
    for (const CDownData& row : rows) {
        // Tested before the room, so a stock already shown is reported as a duplicate even when
        // the board is full.
        if (shown.count(row.m_code)) {
            // The increment happens for each refused row, while the text is kept for counts 0 to 9
            // only.
            if (m_nDuplicates++ < kListedDuplicates)
                m_duplicates.push_back(row.m_code + "(" + row.m_name + ")\n");
            continue;
        }
        if (static_cast<int>(picked.size()) >= nRoom) {
            ++m_nDropped;
            continue;
        }
        picked.push_back(row);
        // A second row with the same code later in rows is then refused as well.
        shown.insert(row.m_code);
    }
    return picked;
}

void CBordFill::TellDuplicates()
{
    if (m_nDuplicates == 0)
        return;
    std::string strList;
    for (const std::string& s : m_duplicates)
        strList += s;
    // With 12 refused rows the message lists ten and gives 12 as the total, not the 2 remaining.
    // With exactly 10 the list is complete and no total is shown.
    const std::string strText = m_nDuplicates > kListedDuplicates
                                    ? zb::Sprintf("%s他、計%d件は既にボード上に表示されています。", strList.c_str(),
                                                  m_nDuplicates)
                                    : strList + "は既にボード上に表示されています。";
    UserServices().MessageBox(strText, "コード検索", MB_OK);
}

void CBordFill::TellDropped(const std::string& strCaption)
{
    if (m_nDropped == 0)
        return;
    UserServices().MessageBox(
        zb::Sprintf("ボードに表示できるのは%d件までです。\n%d件は表示しませんでした。", kMaxEntries, m_nDropped),
        strCaption, MB_OK);
    // Zeroed once told, so a later call does not repeat the message.
    m_nDropped = 0;
}

bool CBordFill::GroupExtra(int nGroup)
{
    CZembraxAppCore* pCore = GetAppCore();
    const std::string strDate = LastDayText();
    // Group state and title are set and the board cleared before the query, so a group that is
    // empty or unreadable leaves an empty board under its own title.
    m_doc.m_nBordGroup = nGroup;
    m_doc.m_bGroupBord = true;
    // Marks the order as just loaded; CBordSelection::SelBordMove asks before saving a changed
    // order while this is set.
    m_doc.m_bGroupOrder = true;
    // The clamp only protects the index into the 20 names; the query below takes nGroup as given.
    const std::string& strName = pCore->m_strGroupName[std::clamp(nGroup, 0, 19)];
    m_doc.m_strBordTitle = zb::Sprintf("[ｸﾞﾙｰﾌﾟ:%d] %s", nGroup, strName.c_str());
    ClearBoard();

    // The setting chooses between code order and the group's own order. The column name index is
    // quoted because INDEX is an SQL keyword.
    const std::string strSql = std::string("SELECT code.* FROM regist INNER JOIN code ON code.code = regist.code "
                                           "WHERE regist.notice = ? ORDER BY ") +
                               (pCore->m_settings.m_nCodeSortFromGroup != 0 ? "regist.code" : "regist.\"index\"");
    std::vector<CDownData> rows;
    try {
        rows = QueryRows(strSql, {nGroup});
    } catch (const CDaoException& e) {
        ReportDao(e, "CZembraxView::GroupExtra");
        return false;
    }
    if (rows.empty()) {
        UserServices().MessageBox(zb::Sprintf("ｸﾞﾙｰﾌﾟNo.%d\n%s\nには登録銘柄は在りません", nGroup, strName.c_str()),
                                  "グループ呼出", MB_OK);
        return false;
    }
    m_nDropped = 0;
    ReplaceBy(rows, false, strDate);
    TellDropped("グループ呼出");
    return true;
}

bool CBordFill::CheckPasteText(const std::string& strText)
{
    std::string strPlain;
    strPlain.reserve(strText.size());
    // Dropping each carriage return lets CRLF and LF texts be split alike on the line feed.
    for (char c : strText) {
        if (c != '\r')
            strPlain += c;
    }
    // ListupDaoBord gets the pointer without a count; the entries after the last code keep their
    // default, empty code.
    std::vector<CDownData> codes(kMaxEntries);
    int nCodes = 0;
    m_nPasteDropped = 0;
    size_t nStart = 0;
    // Equality is allowed so that the step past the end finishes the loop. For "1111\n\n2222", 10
    // characters long, nStart runs 0, 5, 6 and 11: two codes, with the blank line skipped and not
    // counted as dropped.
    while (nStart <= strPlain.size()) {
        size_t nEnd = strPlain.find('\n', nStart);
        if (nEnd == std::string::npos)
            nEnd = strPlain.size();
        if (nEnd > nStart) {
            if (nCodes < kMaxEntries) {
                codes[nCodes].m_code = strPlain.substr(nStart, nEnd - nStart);
                codes[nCodes].m_bStatus = true;
                ++nCodes;
            } else {
                ++m_nPasteDropped;
            }
        }
        nStart = nEnd + 1;
    }
    if (nCodes == 0) {
        UserServices().MessageBox("貼付可能な銘柄データがありません。(1)", kPasteCaption, MB_OK);
        return false;
    }
    if (GetAppCore()->ListupDaoBord(codes.data()) > 0)
        return true;
    // No paste follows a refusal, so the count must not reach the message of the next fill.
    m_nPasteDropped = 0;
    const bool bLong = zb::Cp932Length(strPlain) > kExcerptBytes;
    UserServices().MessageBox("貼付可能な銘柄データがありません。\n\n----------------------------------\n" +
                                  zb::CutCp932(strPlain, kExcerptBytes) + (bLong ? "...(以下略)" : "") +
                                  "\n----------------------------------",
                              kPasteCaption, MB_OK);
    return false;
}

// Shared by paste and insert. The board no longer shows just a group, so the group flag goes off;
// bSelect chooses the wording "moved" over "added".
void CBordFill::SetAddedTitle(int nAdded, bool bSelect)
{
    m_doc.m_bGroupBord = false;
    m_doc.m_strBordTitle = zb::Sprintf(bSelect ? "%d件移動しました" : "%d件追加しました", nAdded);
}

bool CBordFill::PasteToBord(bool bAppend, bool bSelect)
{
    std::vector<CDownData> rows;
    try {
        rows = QueryRows(kPasteSql, {});
    } catch (const CDaoException& e) {
        ReportDao(e, "CZembraxView::PasteToBord");
        return false;
    }
    if (rows.empty()) {
        UserServices().MessageBox("貼付可能な銘柄データがありません。(2)", kPasteCaption, MB_OK);
        return false;
    }
    const int n = RowsToBord(rows, bAppend, bSelect);
    if (n < 0)
        return false;
    SetAddedTitle(n, bSelect);
    return true;
}

int CBordFill::ShowBordTable()
{
    std::vector<CDownData> rows;
    try {
        rows = QueryRows(kPasteSql, {});
    } catch (const CDaoException& e) {
        ReportDao(e, "CChartDoc2::CopyToBord");
        return -1;
    }
    // Title and flags stay as they are, and an empty table clears the board and returns 0. Rows
    // without room are counted in m_nDropped but not told; the other fillers set that counter
    // before they use it.
    return ReplaceBy(rows, false, LastDayText());
}

bool CBordFill::InsertToBord(int nIndex, bool bSelect)
{
    std::vector<CDownData> rows;
    try {
        rows = QueryRows(kPasteSql, {});
    } catch (const CDaoException& e) {
        ReportDao(e, "CZembraxView::InsertToBord");
        return false;
    }
    if (rows.empty()) {
        UserServices().MessageBox("貼付可能な銘柄データがありません。(3)", kPasteCaption, MB_OK);
        return false;
    }
    const std::string strDate = LastDayText();
    const int nKept = std::clamp(m_doc.m_NameCount, 0, kMaxEntries);
    nIndex = std::clamp(nIndex, 0, nKept);
    // The entries are copied out because ClearBoard below wipes the array they come from.
    const std::vector<CDownData> scratch(m_doc.m_BordData.begin(), m_doc.m_BordData.begin() + nKept);

    m_duplicates.clear();
    m_nDuplicates = 0;
    m_nDropped = std::exchange(m_nPasteDropped, 0);
    CBusyScope busy;
    // The whole board takes part in the duplicate test: the entries after the insertion point
    // come back below, and a stock must not stand on the board twice.
    std::unordered_set<std::string> shown = ShownCodes(scratch.begin(), nKept);
    // Limited to the free room, so kept and added entries together never exceed the array.
    std::vector<CDownData> added = PickNew(rows, shown, kMaxEntries - nKept);
    for (CDownData& row : added) {
        row.m_bSelected = bSelect;
        row.m_strDateTime = strDate;
    }
    ClearBoard();
    std::copy(scratch.begin(), scratch.begin() + nIndex, m_doc.m_BordData.begin());
    std::copy(added.begin(), added.end(), m_doc.m_BordData.begin() + nIndex);
    // With 5 kept entries, nIndex 2 and 3 added ones, old 0 and 1 stay, the new ones take 2 to 4,
    // old 2 to 4 move to 5 to 7, and the count becomes 8.
    std::copy(scratch.begin() + nIndex, scratch.end(), m_doc.m_BordData.begin() + nIndex + added.size());
    m_doc.m_NameCount = nKept + static_cast<int>(added.size());

    TellDuplicates();
    TellDropped(kPasteCaption);
    if (m_doc.m_NameCount <= 0)
        return false;
    SetAddedTitle(static_cast<int>(added.size()), bSelect);
    return true;
}

CBordFill::EResult CBordFill::SearchBunkatu(const CDateTime& dtFrom)
{
    std::string strSql =
        "SELECT bunkatu.code, code.name, code.ratio, code.diff, code.valend, code.valstart, code.valhight, "
        "code.vallow, code.sell, code.sell2 FROM code INNER JOIN bunkatu ON code.code = bunkatu.code ";
    std::vector<CJetValue> params;
    if (dtFrom.IsValid()) {
        strSql += "WHERE bunkatu.date >= ? ";
        // The time of day is cut off so that splits dated on that very day are included.
        params.push_back(CJetValue::Date(dtFrom.DatePart().GetDate()));
    }
    // Grouping by all selected columns folds several splits of one stock into a single row.
    strSql += "GROUP BY bunkatu.code, code.name, code.ratio, code.diff, code.valend, code.valstart, code.valhight, "
              "code.vallow, code.sell, code.sell2 ORDER BY bunkatu.code";
    std::vector<CDownData> rows;
    try {
        RetryOnLocked([&] {
            CDaoDatabase db;
            db.Open(GetAppCore()->m_strMdbPath, false, true);
            CJetStatement st = db.Prepare(strSql);
            // Parameters are numbered from 1, the result columns read below from 0.
            for (size_t i = 0; i < params.size(); ++i)
                st.Bind(static_cast<int>(i + 1), params[i]);
            // The vector lives outside the lambda, so a repeated attempt must first discard the
            // rows of the one before.
            rows.clear();
            while (st.Step()) {
                CDownData& row = rows.emplace_back();
                row.m_bStatus = true;
                row.m_code = st.GetText(0);
                row.m_name = st.GetText(1);
                row.m_ratio = st.GetDouble(2);
                row.m_diff = st.GetDouble(3);
                row.m_valend = st.GetDouble(4);
                row.m_valstart = st.GetDouble(5);
                row.m_valhight = st.GetDouble(6);
                row.m_vallow = st.GetDouble(7);
                row.m_sell = st.GetInt64(8);
            }
        });
    } catch (const CDaoException& e) {
        ReportDao(e, "CZembraxView::OnDispBunkatu");
        return EResult::kFailed;
    }
    if (rows.empty())
        return EResult::kNoHit;
    m_nDropped = 0;
    // These entries carry no date text, unlike those of the other fillers.
    ReplaceBy(rows, false, std::string());
    m_doc.m_bGroupBord = false;
    m_doc.m_strBordTitle = zb::Sprintf("分割銘柄を%d件検索しました。", m_doc.m_NameCount);
    TellDropped("分割銘柄の検索");
    return EResult::kShown;
}
