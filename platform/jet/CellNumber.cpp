#include "platform/jet/CellNumber.h"

#include <sqlite3.h>

#include <string>

#include "platform/jet/JetError.h"

namespace zb::jet {
namespace {

// "SELECT ?1" on a private in-memory database of the thread: a text or blob bound to it comes
// back as a result cell, which SQLite's column readers convert exactly as a stored one.
class CEchoStatement {
public:
    CEchoStatement() {
        if (sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(m_db, "SELECT ?1", -1, &m_st, nullptr) != SQLITE_OK)
            m_st = nullptr;
    }
    ~CEchoStatement() {
        sqlite3_finalize(m_st);
        sqlite3_close_v2(m_db);
    }
    CEchoStatement(const CEchoStatement&) = delete;
    CEchoStatement& operator=(const CEchoStatement&) = delete;

    template <class Read>
    auto Echo(const CJetValue& cell, Read read) {
        if (!m_st) ThrowJetError(kErrReserved, "no memory to convert a cell");
        const std::string bytes = cell.AsString();
        const int rc = cell.GetKind() == CJetValue::Kind::Blob
                           ? sqlite3_bind_blob(m_st, 1, bytes.data(), int(bytes.size()), SQLITE_STATIC)
                           : sqlite3_bind_text(m_st, 1, bytes.data(), int(bytes.size()), SQLITE_STATIC);
        if (rc != SQLITE_OK || sqlite3_step(m_st) != SQLITE_ROW) {
            sqlite3_reset(m_st);
            ThrowJetError(kErrReserved, "no memory to convert a cell");
        }
        const auto value = read(m_st);
        sqlite3_reset(m_st);
        sqlite3_clear_bindings(m_st);
        return value;
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_st = nullptr;
};

CEchoStatement& Echo() {
    thread_local CEchoStatement echo;
    return echo;
}

}  // namespace

double CellDouble(const CJetValue& cell) {
    if (cell.IsNumber() || cell.IsNull()) return cell.AsDouble();
    return Echo().Echo(cell, [](sqlite3_stmt* st) { return sqlite3_column_double(st, 0); });
}

int64_t CellInt64(const CJetValue& cell) {
    switch (cell.GetKind()) {
    case CJetValue::Kind::Null:
    case CJetValue::Kind::Integer: return cell.AsInt64();
    case CJetValue::Kind::Real: {
        // As SQLite: beyond the range the nearest end of it, else truncated.
        const double real = cell.AsDouble();
        if (!(real > -9223372036854775808.0)) return INT64_MIN;
        if (real >= 9223372036854775807.0) return INT64_MAX;
        return int64_t(real);
    }
    default: return Echo().Echo(cell, [](sqlite3_stmt* st) { return sqlite3_column_int64(st, 0); });
    }
}

}  // namespace zb::jet
