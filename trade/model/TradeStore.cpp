#include "trade/model/TradeStore.h"

#include "platform/Text.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetTransaction.h"

namespace {

const char* const kSelect = "SELECT \"index\", \"date\", code, name, price, unit, kind, coefficient1, coefficient2, tax, "
                            "ctaxratio, \"group\" FROM history WHERE \"index\" = ?";
const char* const kInsert = "INSERT INTO history (\"date\", code, name, price, unit, kind, coefficient1, coefficient2, "
                            "tax, ctaxratio, \"group\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

CJetValue TextOrNull(const std::string& s) { return s.empty() ? CJetValue() : CJetValue(s); }

} // namespace

void CTradeStore::Bind(CJetStatement& st, const STradeRecord& r)
{
    st.Bind(1, r.date.IsValid() ? CJetValue::Date(r.date.GetDate()) : CJetValue());
    st.Bind(2, r.code);
    st.Bind(3, TextOrNull(r.name));
    st.Bind(4, r.price);
    st.Bind(5, static_cast<int64_t>(r.unit));
    st.Bind(6, r.kind);
    st.Bind(7, r.coefficient1);
    st.Bind(8, r.coefficient2);
    st.Bind(9, TextOrNull(r.tax));
    st.Bind(10, r.ctaxratio);
    st.Bind(11, static_cast<int64_t>(r.group));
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
    CJetStatement st = m_db.Prepare(kInsert);
    Bind(st, r);
    st.Execute();
    return m_db.GetLastInsertRowId();
}

bool CTradeStore::Update(const STradeRecord& r)
{
    CJetStatement st = m_db.Prepare("UPDATE history SET \"date\" = ?, code = ?, name = ?, price = ?, unit = ?, kind = ?, "
                                    "coefficient1 = ?, coefficient2 = ?, tax = ?, ctaxratio = ?, \"group\" = ? "
                                    "WHERE \"index\" = ?");
    Bind(st, r);
    st.Bind(12, static_cast<int64_t>(r.index));
    return st.Execute() == 1;
}

bool CTradeStore::Delete(int32_t index)
{
    return m_db.Execute("DELETE FROM history WHERE \"index\" = ?", {CJetValue(static_cast<int64_t>(index))}) == 1;
}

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
        if (no >= 0 && no < 10)
            names[static_cast<size_t>(no)] = st.GetText(1);
    }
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
