/*
 * Runs one SQL statement on an SQLite connection, from preparing and binding it to stepping
 * through its rows and reading their cells. A statement comes from a fresh prepare or from a
 * shared cache, and ends in that cache or in sqlite3_finalize, whichever it belongs to. Binding
 * must come before the first step, and cells may be read only while Step has returned true. Column
 * types are looked up once per statement and combined with each cell's stored type to make the
 * value. SQLite failures while preparing, binding or stepping become exceptions.
 */
#include "platform/jet/JetStatement.h"

#include "platform/jet/DaoDatabase.h"
#include "platform/jet/FailedFrames.h"
#include "platform/jet/JetError.h"
#include "platform/jet/JetFunctions.h"
#include "platform/jet/JetStatementCache.h"

#include <sqlite3.h>

#include <algorithm>
#include <utility>

using namespace zb::jet;

namespace {

// Whether a statement was refused for naming one of the program's own functions: a connection
// is given them when its first statement asks for one, most connections never do.
bool MissesJetFunction(sqlite3* db)
{
    constexpr std::string_view kMissing = "no such function: jet_";
    const char* message = sqlite3_errmsg(db);
    // The length limits the comparison to the 22 characters of the prefix, so whatever follows
    // "jet_" is accepted. Case is ignored because SQLite repeats the function name as the SQL
    // spelled it.
    return sqlite3_strnicmp(message, kMissing.data(), static_cast<int>(kMissing.size())) == 0;
}

} // namespace

CJetStatement::CJetStatement(sqlite3* db, std::string_view sql) : m_sql(sql)
{
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db, m_sql.data(), static_cast<int>(m_sql.size()), &m_stmt, &tail);
    // One retry only: a jet_ name that is still unknown after registration fails the second
    // prepare and is thrown below like other errors.
    if (rc == SQLITE_ERROR && MissesJetFunction(db)) {
        RegisterJetFunctions(db);
        rc = sqlite3_prepare_v2(db, m_sql.data(), static_cast<int>(m_sql.size()), &m_stmt, &tail);
    }
    if (rc != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        ThrowSqliteError(db, rc, m_sql);
    }
    // SQLite reports success with a null statement for text that holds only blanks or comments, so
    // rc alone does not catch it.
    if (!m_stmt)
        ThrowJetError(kErrSyntax, m_sql); // an empty statement
    // Exactly one statement: anything but blanks and semicolons after it is refused.
    for (; tail && *tail; ++tail) {
        // tail points into m_sql, whose terminating zero ends the loop. "SELECT 1; " passes, while
        // "SELECT 1; SELECT 2" is refused, and so is a comment after the semicolon.
        if (*tail != ' ' && *tail != ';' && *tail != '\t' && *tail != '\r' && *tail != '\n') {
            // A constructor that throws does not get its destructor run, so the prepared statement
            // must be released here.
            Finalize();
            ThrowJetError(kErrSyntax, m_sql);
        }
    }
}

CJetStatement::CJetStatement(sqlite3* db, std::string_view sql, std::shared_ptr<CJetStatementCache> cache)
{
    if (!cache || !CJetStatementCache::Keeps(sql)) {
        *this = CJetStatement(db, sql);
        return;
    }
    if (sqlite3_stmt* kept = cache->Take(sql)) {
        m_stmt = kept;
        m_sql = sql;
    } else {
        *this = CJetStatement(db, sql);
    }
    // Set only after the assignment above, which would replace it with the temporary's empty
    // m_home. From here on Finalize hands the statement to the cache, a newly prepared one
    // included.
    m_home = std::move(cache);
    // SQLite counts re-prepares over the whole life of a statement, so a kept one may start above
    // zero. With a start of 2, Reprepared turns true once the count reaches 3.
    m_nPrepared = sqlite3_stmt_status(m_stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
}

CJetStatement::~CJetStatement() { Finalize(); }

CJetStatement::CJetStatement(CJetStatement&& other) noexcept
    : m_stmt(std::exchange(other.m_stmt, nullptr)), m_sql(std::move(other.m_sql)),
      m_home(std::move(other.m_home)), m_nPrepared(other.m_nPrepared), m_columnTypes(std::move(other.m_columnTypes))
{
}

CJetStatement& CJetStatement::operator=(CJetStatement&& other) noexcept
{
    // Without this test a self-assignment would give away its own statement in Finalize and be
    // left with none.
    if (this != &other) {
        Finalize();
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_sql = std::move(other.m_sql);
        m_home = std::move(other.m_home);
        m_nPrepared = other.m_nPrepared;
        m_columnTypes = std::move(other.m_columnTypes);
    }
    return *this;
}

// May be called repeatedly: a null m_stmt, as after a move, releases nothing. When the statement
// goes to the cache its SQL text is moved along with it, so m_sql is not to be relied on
// afterwards.
void CJetStatement::Finalize()
{
    if (m_stmt && m_home)
        m_home->Give(std::move(m_sql), m_stmt);
    else if (m_stmt)
        sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_home.reset();
}

bool CJetStatement::Reprepared() const
{
    return sqlite3_stmt_status(m_stmt, SQLITE_STMTSTATUS_REPREPARE, 0) != m_nPrepared;
}

void CJetStatement::Check(int rc) const
{
    // Meant for calls whose only success is SQLITE_OK; the results of sqlite3_step go through
    // Stepped, since ROW and DONE would count as failures here.
    if (rc != SQLITE_OK)
        ThrowSqliteError(m_stmt ? sqlite3_db_handle(m_stmt) : nullptr, rc, m_sql);
}

void CJetStatement::Bind(int index, const CJetValue& value)
{
    switch (value.GetKind()) {
    case CJetValue::Kind::Null: BindNull(index); break;
    case CJetValue::Kind::Integer: Bind(index, value.AsInt64()); break;
    case CJetValue::Kind::Real: Bind(index, value.AsDouble()); break;
    case CJetValue::Kind::Text: Bind(index, std::string_view(value.AsString())); break;
    case CJetValue::Kind::Blob: {
        const std::string bytes = value.AsString();
        // SQLITE_TRANSIENT makes SQLite copy the content during the call, which is needed because
        // bytes ends with this block. An empty blob still has a non-null pointer and so is bound
        // as an empty blob, not as NULL.
        Check(sqlite3_bind_blob64(m_stmt, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
        break;
    }
    }
}

void CJetStatement::Bind(int index, int64_t value) { Check(sqlite3_bind_int64(m_stmt, index, value)); }

void CJetStatement::Bind(int index, double value) { Check(sqlite3_bind_double(m_stmt, index, value)); }

void CJetStatement::Bind(int index, std::string_view value)
{
    Check(sqlite3_bind_text64(m_stmt, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

void CJetStatement::BindNull(int index) { Check(sqlite3_bind_null(m_stmt, index)); }

// Finds a parameter whatever prefix the SQL gave it. "@Id" is tried as written, then as ":Id",
// "@Id" and "$Id"; a bare "Id" goes straight to those three, and the first match wins. SQLite
// numbers parameters from 1, so 0 means not found.
int CJetStatement::ParameterIndex(std::string_view name) const
{
    if (!name.empty() && (name[0] == ':' || name[0] == '@' || name[0] == '$')) {
        int idx = sqlite3_bind_parameter_index(m_stmt, std::string(name).c_str());
        if (idx > 0)
            return idx;
        name.remove_prefix(1);
    }
    for (const char* prefix : {":", "@", "$"}) {
        const int idx = sqlite3_bind_parameter_index(m_stmt, (prefix + std::string(name)).c_str());
        if (idx > 0)
            return idx;
    }
    ThrowJetError(kErrItemNotFound, name);
}

int CJetStatement::GetParameterCount() const { return sqlite3_bind_parameter_count(m_stmt); }

bool CJetStatement::Step()
{
    const int rc = sqlite3_step(m_stmt);
    return rc == SQLITE_ROW || Stepped(rc);
}

bool CJetStatement::Stepped(int rc)
{
    if (rc == SQLITE_ROW)
        return true;
    // The commit mark is taken before the test for SQLITE_DONE, thus also when a statement ends
    // well.
    sqlite3* db = sqlite3_db_handle(m_stmt);
    // Only a commit can leave frames of its own in the log; a read that failed left nothing.
    const bool bCommit = zb::jet::TakeCommitBegun(db);
    if (rc == SQLITE_DONE)
        return false;
    sqlite3_reset(m_stmt); // clears the failure so that the statement can run again
    CDaoException e = SqliteException(db, rc, m_sql);
    // DropUnflushedCommit is called only if a commit had begun; the note is added to the
    // description when it returns false.
    if (bCommit && !zb::jet::DropUnflushedCommit(db, rc))
        e.m_strDescription += zb::jet::kFailedFramesLeft;
    throw e;
}

// Runs the statement to its end and discards any rows. SQLite's change count belongs to the
// connection and is set only by INSERT, UPDATE and DELETE, so after a SELECT the result is still
// that of an earlier statement.
int64_t CJetStatement::Execute()
{
    while (Step()) {
    }
    const int64_t changes = sqlite3_changes64(sqlite3_db_handle(m_stmt));
    Reset();
    return changes;
}

// The result of sqlite3_reset is ignored because it only repeats the failure of the last step,
// which Stepped has already thrown. Bindings survive a reset; ClearBindings sets them to NULL.
void CJetStatement::Reset() { sqlite3_reset(m_stmt); }

void CJetStatement::ClearBindings() { sqlite3_clear_bindings(m_stmt); }

int CJetStatement::GetColumnCount() const { return sqlite3_column_count(m_stmt); }

// SQLite gives a null pointer where a column has no such name, for example the table or declared
// type of an expression; that becomes an empty string.
static std::string Str(const char* s) { return s ? std::string(s) : std::string(); }

std::string CJetStatement::GetColumnName(int col) const { return Str(sqlite3_column_name(m_stmt, col)); }
std::string CJetStatement::GetColumnDeclType(int col) const { return Str(sqlite3_column_decltype(m_stmt, col)); }
std::string CJetStatement::GetColumnTable(int col) const { return Str(sqlite3_column_table_name(m_stmt, col)); }
std::string CJetStatement::GetColumnOrigin(int col) const { return Str(sqlite3_column_origin_name(m_stmt, col)); }

// Ask this before a getter that converts the cell, since SQLite leaves the type undefined after a
// conversion. GetInt64 and GetDouble give 0 for NULL, so they cannot tell the two apart.
bool CJetStatement::IsNull(int col) const { return sqlite3_column_type(m_stmt, col) == SQLITE_NULL; }
int64_t CJetStatement::GetInt64(int col) const { return sqlite3_column_int64(m_stmt, col); }
double CJetStatement::GetDouble(int col) const { return sqlite3_column_double(m_stmt, col); }

std::string CJetStatement::GetText(int col) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
    // The length is asked after the text, so it counts the bytes of the UTF-8 form, and text with
    // embedded zeros is kept whole.
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(m_stmt, col))) : std::string();
}

// Appends to m_columnTypes, so it may be called only while that is empty, which both callers test
// first.
void CJetStatement::LoadColumnTypes() const
{
    const int count = sqlite3_column_count(m_stmt);
    m_columnTypes.reserve(static_cast<size_t>(count));
    for (int c = 0; c < count; ++c)
        m_columnTypes.push_back(JetTypeFromDeclared(Str(sqlite3_column_decltype(m_stmt, c))));
}

JetType CJetStatement::ColumnType(int col) const
{
    if (m_columnTypes.empty())
        LoadColumnTypes();
    return col >= 0 && col < static_cast<int>(m_columnTypes.size()) ? m_columnTypes[static_cast<size_t>(col)]
                                                                    : JetType::Unknown;
}

CJetValue CJetStatement::GetValue(int col) const
{
    CJetValue value;
    ReadValue(col, value);
    return value;
}

// One call fetches the cell; its type and content are then read from that value. Every
// connection of the layer serves one thread at a time and runs without SQLite's per-call lock,
// so the value of a column needs no protection of its own.
void CJetStatement::ReadValue(int col, CJetValue& out) const
{
    sqlite3_value* cell = sqlite3_column_value(m_stmt, col);
    ReadCell(cell, sqlite3_value_type(cell), ColumnType(col), out);
}

// out must have room for count values. If count exceeds the result's columns, SQLite yields NULL
// for the extra ones: with 3 columns and a count of 5, out[3] and out[4] become Null of type
// Unknown.
void CJetStatement::ReadRow(CJetValue* out, int count) const
{
    if (m_columnTypes.empty())
        LoadColumnTypes();
    const int typed = std::min(count, static_cast<int>(m_columnTypes.size()));
    for (int c = 0; c < count; ++c) {
        sqlite3_value* cell = sqlite3_column_value(m_stmt, c);
        const JetType type = c < typed ? m_columnTypes[static_cast<size_t>(c)] : JetType::Unknown;
        const int stored = sqlite3_value_type(cell);
        // Most cells of a history row hold a double: read here, without a call per cell.
        if (stored == SQLITE_FLOAT) {
            // Must set the same fields as the SQLITE_FLOAT case of ReadCell, or a row and a single
            // cell would read differently.
            out[c].m_type = type;
            out[c].m_kind = CJetValue::Kind::Real;
            out[c].m_real = sqlite3_value_double(cell);
            out[c].m_text.clear();
        } else {
            ReadCell(cell, stored, type, out[c]);
        }
    }
}

// The declared type goes to m_type, while m_kind follows what is stored. Text left from an earlier
// use of out is cleared or replaced in every case.
void CJetStatement::ReadCell(sqlite3_value* cell, int stored, JetType type, CJetValue& out)
{
    out.m_type = type;
    switch (stored) {
    case SQLITE_NULL:
        out.m_kind = CJetValue::Kind::Null;
        out.m_int = 0;
        out.m_text.clear();
        return;
    case SQLITE_INTEGER: {
        const int64_t number = sqlite3_value_int64(cell);
        out.m_text.clear();
        // A date or double column may hold an integral REAL stored as INTEGER: keep the column's kind.
        if (type == JetType::Double || type == JetType::Date || type == JetType::Single) {
            // A stored 3 in a Double column becomes Real 3.0; in a column of another type, such as
            // Unknown, it stays Integer 3.
            out.m_kind = CJetValue::Kind::Real;
            out.m_real = static_cast<double>(number);
        } else {
            out.m_kind = CJetValue::Kind::Integer;
            out.m_int = number;
        }
        return;
    }
    case SQLITE_FLOAT:
        out.m_kind = CJetValue::Kind::Real;
        out.m_real = sqlite3_value_double(cell);
        out.m_text.clear();
        return;
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const char*>(sqlite3_value_blob(cell));
        out.m_kind = CJetValue::Kind::Blob;
        out.m_int = 0;
        // SQLite returns a null pointer for a blob of length zero; the value then holds empty
        // content but remains a Blob, distinct from Null.
        out.m_text.assign(bytes ? bytes : "", static_cast<size_t>(sqlite3_value_bytes(cell)));
        return;
    }
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(cell));
        out.m_kind = CJetValue::Kind::Text;
        out.m_int = 0;
        out.m_text.assign(text ? text : "", static_cast<size_t>(sqlite3_value_bytes(cell)));
        return;
    }
    }
}
