/*
 * Keeps trades in the SQL table history and builds the display texts that go with them. Loading
 * turns a row into a record; storing runs the record through one value list whose order must match
 * the INSERT text and the column table. The bulk commands loop over indexes inside one transaction
 * and leave before Commit at the first index that matches no row. The index is the only key, so a
 * changed-row count of 1 serves as the proof that a trade was there.
 */
#include "trade/model/TradeStore.h"

#include "platform/Text.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetTransaction.h"

namespace {

// The first eleven columns stand in the order STradeRecord::FromRow reads by position; "group"
// comes last, as column 11, and is read by Load itself.
const char* const kSelect = "SELECT \"index\", \"date\", code, name, price, unit, kind, coefficient1, coefficient2, tax, "
                            "ctaxratio, \"group\" FROM history WHERE \"index\" = ?";
const char* const kInsert = "INSERT INTO history (\"date\", code, name, price, unit, kind, coefficient1, coefficient2, "
                            "tax, ctaxratio, \"group\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// Empty name and tax texts are stored as Null, while code and kind go in as they are, even when
// empty.
CJetValue TextOrNull(const std::string& s) { return s.empty() ? CJetValue() : CJetValue(s); }

// The columns in the order of kInsert, with their bits.
struct SColumn {
    const char* name;
    unsigned bit;
};
// Must keep the order of Values as well as that of kInsert: Update takes the value for entry i
// from position i, so a swapped entry would write one field into another's column.
constexpr SColumn kColumns[] = {
    {"\"date\"", STradeRecord::COL_DATE},          {"code", STradeRecord::COL_CODE},
    {"name", STradeRecord::COL_NAME},              {"price", STradeRecord::COL_PRICE},
    {"unit", STradeRecord::COL_UNIT},              {"kind", STradeRecord::COL_KIND},
    {"coefficient1", STradeRecord::COL_COEF1},     {"coefficient2", STradeRecord::COL_COEF2},
    {"tax", STradeRecord::COL_TAX},                {"ctaxratio", STradeRecord::COL_CTAX},
    {"\"group\"", STradeRecord::COL_GROUP},
};

} // namespace

// r.index and r.flg are left out: the index is made by the table or bound separately, and flg is
// no column of these statements. An invalid date becomes Null, which FromRow turns back into an
// invalid date.
std::vector<CJetValue> CTradeStore::Values(const STradeRecord& r)
{
    return {r.date.IsValid() ? CJetValue::Date(r.date.GetDate()) : CJetValue(),
            CJetValue(r.code),
            TextOrNull(r.name),
            r.priceText ? CJetValue(*r.priceText) : CJetValue(r.price),   // a text price stays as it was
            CJetValue(static_cast<int64_t>(r.unit)),
            CJetValue(r.kind),
            CJetValue(r.coefficient1),
            CJetValue(r.coefficient2),
            TextOrNull(r.tax),
            CJetValue(r.ctaxratio),
            CJetValue(static_cast<int64_t>(r.group))};
}

std::optional<STradeRecord> CTradeStore::Load(int32_t index)
{
    CJetStatement st = m_db.Prepare(kSelect);
    st.Bind(1, static_cast<int64_t>(index));
    if (!st.Step())
        return std::nullopt;
    STradeRecord r = STradeRecord::FromRow(st);
    r.group = static_cast<int>(st.GetInt64(11));
    return r;
}

int64_t CTradeStore::Add(const STradeRecord& r)
{
    m_db.Execute(kInsert, Values(r));
    return m_db.GetLastInsertRowId();
}

bool CTradeStore::Update(const STradeRecord& r, unsigned columns)
{
    // Every value is built first, so that position i here matches kColumns[i]; only the chosen
    // ones are then bound.
    const std::vector<CJetValue> all = Values(r);
    std::vector<CJetValue> values;
    // With COL_PRICE | COL_UNIT the text grows by ", price = ?, unit = ?" and the bound values are
    // price, unit, index. With no bits the statement still matches the row, so the result tells
    // whether the trade exists.
    std::string sql = "UPDATE history SET \"index\" = \"index\"";   // no column: only whether it is there
    for (size_t i = 0; i < std::size(kColumns); ++i) {
        if (columns & kColumns[i].bit) {
            sql += std::string(", ") + kColumns[i].name + " = ?";
            values.push_back(all[i]);
        }
    }
    // The index must be added last, because its placeholder stands in the WHERE clause behind all
    // the SET columns.
    values.emplace_back(static_cast<int64_t>(r.index));
    return m_db.Execute(sql + " WHERE \"index\" = ?", values) == 1;
}

bool CTradeStore::Delete(int32_t index)
{
    return m_db.Execute("DELETE FROM history WHERE \"index\" = ?", {CJetValue(static_cast<int64_t>(index))}) == 1;
}

// Each copy is a full load and insert, so an unreadable price travels along as text and the copy
// gets a new index. An index listed twice is copied twice.
CTradeStore::SBulkResult CTradeStore::CopyToTable(const std::vector<int32_t>& indexes, int nTable)
{
    SBulkResult result;
    CJetTransaction tr(m_db);
    for (int32_t index : indexes) {
        std::optional<STradeRecord> r = Load(index);
        if (!r)
            return {0, index};
        r->group = nTable;
        Add(*r);
        ++result.nDone;
    }
    tr.Commit();
    return result;
}

// Changes only the group column and keeps the index. An index listed twice matches again and
// counts twice in nDone.
CTradeStore::SBulkResult CTradeStore::MoveToTable(const std::vector<int32_t>& indexes, int nTable)
{
    SBulkResult result;
    CJetTransaction tr(m_db);
    for (int32_t index : indexes) {
        if (m_db.Execute("UPDATE history SET \"group\" = ? WHERE \"index\" = ?",
                         {CJetValue(static_cast<int64_t>(nTable)), CJetValue(static_cast<int64_t>(index))}) != 1)
            return {0, index};
        ++result.nDone;
    }
    tr.Commit();
    return result;
}

// An index listed twice fails here: the second Delete finds no row, so the command ends as if that
// trade had vanished.
CTradeStore::SBulkResult CTradeStore::DeleteMany(const std::vector<int32_t>& indexes)
{
    SBulkResult result;
    CJetTransaction tr(m_db);
    for (int32_t index : indexes) {
        if (!Delete(index))
            return {0, index};
        ++result.nDone;
    }
    tr.Commit();
    return result;
}

std::vector<std::string> CTradeStore::TableNames()
{
    std::vector<std::string> names(10);
    CJetStatement st = m_db.Prepare("SELECT no, name FROM portname ORDER BY no");
    while (st.Step()) {
        const int64_t no = st.GetInt64(0);
        // Rows numbered outside 0 to 9 are passed over, since they would index past the ten
        // entries.
        if (no >= 0 && no < 10)
            names[static_cast<size_t>(no)] = st.GetText(1);
    }
    // Numbers are put in front after reading, so a table without a row still gets its entry: a
    // name "A" at 3 gives "3:A", a missing 4 gives "4:(名称未定義)".
    for (size_t i = 0; i < names.size(); ++i)
        names[i] = zb::Sprintf("%d:", static_cast<int>(i)) + (names[i].empty() ? "(名称未定義)" : names[i]);
    return names;
}

bool CTradeStore::HasTrades() { return !m_db.QueryValue("SELECT 1 FROM history LIMIT 1").IsNull(); }

std::string CTradeStore::CopiedText(int n) { return zb::Sprintf("コピー終了 (%d件)", n); }

std::string CTradeStore::MovedText(int n, int nTable) { return zb::Sprintf("移動終了 (%d件をテーブル%dへ)", n, nTable); }

std::string CTradeStore::DeletedText(int n) { return zb::Sprintf("削除終了 (%d件)", n); }

std::string CTradeStore::MissingText(int32_t index)
{
    return zb::Sprintf("INDEX %d の売買履歴が見つかりません。\n何も変更していません。", static_cast<int>(index));
}
