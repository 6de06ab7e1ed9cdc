#include "platform/jet/CellNumber.h"

#include "platform/jet/JetError.h"
#include "platform/jet/JetStatement.h"

#include <sqlite3.h>

#include <memory>

namespace zb::jet {
namespace {

// "SELECT ?1" on a private in-memory database of the thread: a text or blob bound to it comes
// back as a result cell, which SQLite's column readers convert exactly as a stored one.
class CEchoStatement {
public:
    CEchoStatement()
    {
        sqlite3* db = nullptr;
        const int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        m_db.reset(db);
        if (rc != SQLITE_OK)
            ThrowJetError(kErrReserved, "no memory to convert a cell");
        m_st = CJetStatement(m_db.get(), "SELECT ?1");
    }

    // The statement on the row that holds `cell`.
    const CJetStatement& Echo(const CJetValue& cell)
    {
        m_st.Reset();
        m_st.Bind(1, cell);
        m_st.Step();
        return m_st;
    }

private:
    struct SClose {
        void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    };
    std::unique_ptr<sqlite3, SClose> m_db;
    CJetStatement m_st;   // finalized before its connection closes
};

CEchoStatement& Echo()
{
    thread_local CEchoStatement echo;
    return echo;
}

} // namespace

double CellDouble(const CJetValue& cell)
{
    if (cell.IsNumber() || cell.IsNull())
        return cell.AsDouble();
    return Echo().Echo(cell).GetDouble(0);
}

int64_t CellInt64(const CJetValue& cell)
{
    switch (cell.GetKind()) {
    case CJetValue::Kind::Null:
    case CJetValue::Kind::Integer:
        return cell.AsInt64();
    case CJetValue::Kind::Real: {
        // As SQLite: beyond the range the nearest end of it, else truncated.
        const double real = cell.AsDouble();
        if (!(real > -9223372036854775808.0))
            return INT64_MIN;
        if (real >= 9223372036854775807.0)
            return INT64_MAX;
        return int64_t(real);
    }
    default:
        return Echo().Echo(cell).GetInt64(0);
    }
}

} // namespace zb::jet
