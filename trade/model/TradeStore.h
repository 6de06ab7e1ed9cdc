// Trades of table history by their index: load, add, update, delete, and the bulk commands of
// the trade list (copy to, move to another table, delete many), each one transaction that
// changes everything or nothing. Indexes are always bound, never spliced into SQL text.
#pragma once

#include "platform/jet/JetStatement.h"
#include "trade/model/TradeRecord.h"

#include <optional>
#include <string>
#include <vector>

class CDaoDatabase;

class CTradeStore {
public:
    explicit CTradeStore(CDaoDatabase& db) : m_db(db) {}

    std::optional<STradeRecord> Load(int32_t index);
    // Stores a new trade (its index is made by the table); the new index.
    int64_t Add(const STradeRecord& r);
    // Stores the given columns (STradeRecord::EColumn bits) of r over the trade r.index; the
    // others keep what they hold. False when the trade has vanished.
    bool Update(const STradeRecord& r, unsigned columns = STradeRecord::COL_ALL);
    bool Delete(int32_t index);

    // What a bulk command did: the number of trades it changed, or the first index that has
    // vanished (then nothing at all was changed).
    struct SBulkResult {
        int nDone = 0;
        int32_t nMissing = 0;
        bool Ok() const { return nMissing == 0; }
    };
    SBulkResult CopyToTable(const std::vector<int32_t>& indexes, int nTable);
    SBulkResult MoveToTable(const std::vector<int32_t>& indexes, int nTable);
    SBulkResult DeleteMany(const std::vector<int32_t>& indexes);

    // The ten entries of the table choice: "%d:" and the table's name, or "(名称未定義)".
    std::vector<std::string> TableNames();
    bool HasTrades();

    // The status texts of the bulk commands.
    static std::string CopiedText(int n);
    static std::string MovedText(int n, int nTable);
    static std::string DeletedText(int n);
    static std::string MissingText(int32_t index);

private:
    // The values of the columns in table order (date, code, name, price, unit, kind,
    // coefficient1, coefficient2, tax, ctaxratio, group).
    static std::vector<CJetValue> Values(const STradeRecord& r);

    CDaoDatabase& m_db;
};
