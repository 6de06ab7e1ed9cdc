// A prepared SQLite statement with bound parameters (values are never spliced into SQL text).
//
//   CJetStatement st = db.Prepare("SELECT valend FROM data WHERE code = ? AND date >= ?");
//   st.Bind(1, code);
//   st.Bind(2, CJetValue::Date(from));
//   while (st.Step()) { double close = st.GetDouble(0); ... }
//   st.Reset();                    // ready for the next binding; bindings stay until ClearBindings
//
// Parameters are numbered from 1 (`?`, `?NNN`) or named (`:name`, `@name`, `$name`; Bind by name
// accepts the name with or without its prefix). Columns are numbered from 0.
// Every failure throws CDaoException with a Jet number (3050 when the file is locked).
// A statement belongs to the connection (and thread) that prepared it; it is move-only.
#pragma once

#include "platform/jet/JetValue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CJetStatementCache;
struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

class CJetStatement {
public:
    CJetStatement() = default;
    CJetStatement(sqlite3* db, std::string_view sql);
    // A SELECT is lent from `cache` when it holds one (else prepared) and given back to it at the end.
    CJetStatement(sqlite3* db, std::string_view sql, std::shared_ptr<CJetStatementCache> cache);
    ~CJetStatement();
    CJetStatement(CJetStatement&& other) noexcept;
    CJetStatement& operator=(CJetStatement&& other) noexcept;
    CJetStatement(const CJetStatement&) = delete;
    CJetStatement& operator=(const CJetStatement&) = delete;

    bool IsValid() const { return m_stmt != nullptr; }
    const std::string& GetSql() const { return m_sql; }

    void Bind(int index, const CJetValue& value);
    void Bind(int index, int64_t value);
    void Bind(int index, int value) { Bind(index, static_cast<int64_t>(value)); }
    void Bind(int index, double value);
    void Bind(int index, std::string_view value);
    void Bind(int index, const char* value) { Bind(index, std::string_view(value)); }
    void Bind(int index, const std::string& value) { Bind(index, std::string_view(value)); }
    void BindNull(int index);
    template <class T>
    void Bind(std::string_view name, const T& value)
    {
        Bind(ParameterIndex(name), value);
    }
    int ParameterIndex(std::string_view name) const; // 3265 when the statement has no such parameter
    int GetParameterCount() const;

    // Runs one step: true when a row is ready, false when the statement is done.
    bool Step();
    // What Step answers for a step's result code other than SQLITE_ROW, for a reader that calls
    // sqlite3_step itself: false when the statement is done; throws for a failure.
    bool Stepped(int rc);
    // Steps to the end (a statement without rows) and resets; answers the number of changed rows.
    int64_t Execute();
    void Reset();
    void ClearBindings();

    int GetColumnCount() const;
    std::string GetColumnName(int col) const;
    std::string GetColumnDeclType(int col) const;   // "" for computed columns
    std::string GetColumnTable(int col) const;      // origin table, "" for computed columns
    std::string GetColumnOrigin(int col) const;     // origin column, "" for computed columns
    bool IsNull(int col) const;
    int64_t GetInt64(int col) const;
    double GetDouble(int col) const;
    std::string GetText(int col) const;
    CJetValue GetValue(int col) const;              // typed by the column's declared type
    // As GetValue, into `out` (its text buffer reused): the way to read many rows cheaply.
    void ReadValue(int col, CJetValue& out) const;
    // Columns 0 to count - 1 of the current row into out[0] to out[count - 1].
    void ReadRow(CJetValue* out, int count) const;

    sqlite3_stmt* Handle() const { return m_stmt; }
    // True when SQLite prepared the statement again (the schema changed) since it was made or
    // lent: what was read of its columns before its first step may be out of date.
    bool Reprepared() const;

private:
    void Check(int rc) const;
    void Finalize();

    JetType ColumnType(int col) const;
    void LoadColumnTypes() const;
    static void ReadCell(sqlite3_value* cell, int stored, JetType type, CJetValue& out); // `stored`: SQLite's type

    sqlite3_stmt* m_stmt = nullptr;
    std::string m_sql;
    std::shared_ptr<CJetStatementCache> m_home; // where the statement goes back at its end
    int m_nPrepared = 0;                        // SQLite's count of new preparations when lent
    mutable std::vector<JetType> m_columnTypes; // declared types, worked out once per statement
};
