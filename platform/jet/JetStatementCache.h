// The SELECT statements of one connection, kept prepared for their next use: a reader that
// opens the same query for stock after stock prepares it once (preparing costs far more than
// reading a few hundred rows).
//
// A kept statement is lent to one CJetStatement at a time and comes back, reset and with its
// bindings cleared, when that statement ends. Statements of other kinds are never kept: some
// (PRAGMA) act when they are prepared. The connection starts a new cache when it changes the
// authorizer, so that every statement it lends was prepared under the rules in force.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

class CJetStatementCache {
public:
    static constexpr size_t kCapacity = 32;

    CJetStatementCache() = default;
    ~CJetStatementCache() { Clear(); }
    CJetStatementCache(const CJetStatementCache&) = delete;
    CJetStatementCache& operator=(const CJetStatementCache&) = delete;

    static bool Keeps(std::string_view sql);
    // The kept statement of `sql`, now lent to the caller, or nullptr.
    sqlite3_stmt* Take(std::string_view sql);
    // A lent or new statement of `sql` comes back; once the connection closed it is finalized.
    void Give(std::string sql, sqlite3_stmt* stmt);
    // Finalizes every kept statement; with `closing`, also those still lent when they come back.
    void Clear(bool closing = false);
    size_t Size() const { return m_entries.size(); }

private:
    struct Entry {
        std::string sql;
        sqlite3_stmt* stmt;
    };
    std::vector<Entry> m_entries;   // the one given back last is last
    bool m_bClosed = false;
};
