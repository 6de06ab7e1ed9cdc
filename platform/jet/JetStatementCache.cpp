/*
 * Lends out prepared SELECT statements by exact SQL text; a lent one leaves the list, so no two
 * callers step the same handle.
 */
#include "platform/jet/JetStatementCache.h"

#include <sqlite3.h>

#include <strings.h>

bool CJetStatementCache::Keeps(std::string_view sql)
{
    // Leading blanks are skipped; a query opening with WITH or a comment is not kept.
    size_t pos = sql.find_first_not_of(" \t\r\n");
    return pos != std::string_view::npos && sql.size() - pos >= 6 && ::strncasecmp(sql.data() + pos, "SELECT", 6) == 0;
}

sqlite3_stmt* CJetStatementCache::Take(std::string_view sql)
{
    for (size_t i = m_entries.size(); i-- > 0;) {
        if (m_entries[i].sql == sql) {
            sqlite3_stmt* stmt = m_entries[i].stmt;
            m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
            return stmt;
        }
    }
    return nullptr;
}

void CJetStatementCache::Give(std::string sql, sqlite3_stmt* stmt)
{
    if (m_bClosed) {
        sqlite3_finalize(stmt);
        return;
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // At 32 entries the front one, given back longest ago, makes room.
    if (m_entries.size() >= kCapacity) {
        sqlite3_finalize(m_entries.front().stmt);
        m_entries.erase(m_entries.begin());
    }
    m_entries.push_back({std::move(sql), stmt});
}

void CJetStatementCache::Clear(bool closing)
{
    for (const Entry& e : m_entries)
        sqlite3_finalize(e.stmt);
    m_entries.clear();
    // Once closed, a later plain Clear() does not reopen the cache.
    m_bClosed = m_bClosed || closing;
}
