/*
 * Runs a table name list or a SELECT statement, reads the whole result into memory and lets
 * callers move through it, edit it and seek in it. Each stored row begins with m_nHidden key
 * values, followed by the visible columns; the keys address the row in the database when it is
 * changed. Open binds members, builds the SQL and loads the rows. AddNew or Edit fills m_buffer,
 * and Update writes the changed columns to the database first, then to the rows in memory. Moves
 * copy the current row into the bound members.
 */
#include "platform/jet/DaoRecordset.h"

#include "platform/jet/JetCondition.h"
#include "platform/jet/JetError.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <numeric>
#include <ranges>
#include <strings.h>

using namespace zb::jet;

namespace {

// The sizes are compared first because a string_view need not end in a zero: strncasecmp then
// reads at most the length both share.
bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Trailing semicolons go as well as spaces, so "SELECT 1 ; " becomes "SELECT 1". BuildSql may put
// the text inside parentheses, where a semicolon would be a syntax error.
std::string Trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && (std::isspace(static_cast<unsigned char>(s.back())) || s.back() == ';'))
        s.remove_suffix(1);
    return std::string(s);
}

// "[a]", "a", "[a],[b]": a list of source names; anything with spaces or keywords is a statement.
bool IsNameList(const std::string& source, std::vector<std::string>& names)
{
    names.clear();
    std::string current;
    bool bracket = false;
    for (char c : source) {
        if (bracket) {
            if (c == ']')
                bracket = false;
            else
                current += c;
        } else if (c == '[') {
            bracket = true;
        } else if (c == ',') {
            // An empty item such as the middle one in "a,,b" refuses the whole list; the check
            // after the loop does the same for a trailing comma, an empty source and an unclosed
            // bracket.
            if (current.empty())
                return false;
            names.push_back(current);
            current.clear();
        } else if (c == ' ') {
            // Spaces outside brackets are dropped, so "[a], [b]" gives a and b, while a space
            // inside brackets stays part of the name.
            continue;
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80) {
            current += c;
        } else {
            return false;
        }
    }
    if (bracket || current.empty())
        return false;
    names.push_back(current);
    // "SELECT" alone would be a name; a statement always has a space, caught above only inside
    // brackets, so a bare word list with spaces is refused here.
    return source.find(' ') == std::string::npos || source.find('[') != std::string::npos;
}

// Order of values as Jet's text comparison sees it: Null first, numbers, then texts without case.
int CompareValues(const CJetValue& a, const CJetValue& b)
{
    // Two Nulls compare equal, which the sort needs for a consistent order and which lets Seek
    // find a Null key.
    if (a.IsNull() || b.IsNull())
        return a.IsNull() == b.IsNull() ? 0 : (a.IsNull() ? -1 : 1);
    if (a.IsNumber() && b.IsNumber()) {
        const double x = a.AsDouble(), y = b.AsDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.IsNumber() != b.IsNumber())
        return a.IsNumber() ? -1 : 1;
    const std::string x = a.AsString(), y = b.AsString();
    const int c = ::strcasecmp(x.c_str(), y.c_str());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

CDaoRecordset::CDaoRecordset(CDaoDatabase* pDatabase) : m_pDatabase(pDatabase) {}

CDaoRecordset::~CDaoRecordset() = default;

std::string CDaoRecordset::GetDefaultDBName() { return std::string(); }

std::string CDaoRecordset::GetDefaultSQL() { return std::string(); }

void CDaoRecordset::DoFieldExchange(CDaoFieldExchange*) {}

// Opens the default database only when none was given or is still held. m_pDatabase is set last,
// so a failed open leaves it null and the next Open tries again.
void CDaoRecordset::EnsureDatabase()
{
    if (m_pDatabase)
        return;
    const std::string path = GetDefaultDBName();
    if (path.empty())
        ThrowJetError(kErrFileNotFound, path);
    m_ownDatabase = std::make_unique<CDaoDatabase>();
    try {
        m_ownDatabase->Open(path);
    } catch (...) {
        m_ownDatabase.reset();
        throw;
    }
    m_pDatabase = m_ownDatabase.get();
}

// Starts from an empty exchange each time, because DoFieldExchange appends and a second run on the
// old one would double the bindings. A recordset that binds only parameters counts as unbound and
// selects all columns.
void CDaoRecordset::Bind()
{
    m_fx = CDaoFieldExchange();
    DoFieldExchange(&m_fx);
    m_bBound = !m_fx.m_columns.empty();
}

// Fills m_sources when the source reads as a list of names and leaves it empty for a statement.
// The database has to be open, since each name is looked up in sqlite_master and an unknown one
// throws.
void CDaoRecordset::ParseSource(const std::string& source)
{
    std::vector<std::string> names;
    m_bTableSource = IsNameList(source, names);
    m_sources.clear();
    if (!m_bTableSource)
        return;
    for (const std::string& name : names) {
        Source s;
        s.table = name;
        CJetStatement st = m_pDatabase->Prepare(
            "SELECT name, type, sql FROM sqlite_master WHERE name = ? COLLATE NOCASE AND type IN ('table', 'view')");
        st.Bind(1, name);
        if (!st.Step())
            ThrowJetError(kErrObjectNotFound, name);
        // The spelling stored in the schema replaces the caller's, because later code compares
        // table names exactly.
        s.table = st.GetText(0);
        // An ordinary table is addressed by its rowid, a WITHOUT ROWID table by its primary key
        // columns. A view gets no key columns, so AddNew, Edit's writes and Delete have nothing to
        // address its rows with.
        if (st.GetText(1) == "table") {
            if (st.GetText(2).find("WITHOUT ROWID") == std::string::npos) {
                s.keyColumns = {"rowid"};
            } else {
                for (const CDaoIndexInfo& i : m_pDatabase->GetIndexInfos(s.table)) {
                    if (i.m_bPrimary)
                        s.keyColumns = i.m_fields;
                }
            }
        }
        m_sources.push_back(std::move(s));
    }
    // The key values of all sources stand side by side at the front of a row. With one key column
    // in the first table and two in the second, the offsets are 0 and 1 and m_nHidden becomes 3.
    size_t offset = 0;
    for (Source& s : m_sources) {
        s.keyOffset = offset;
        offset += s.keyColumns.size();
    }
    m_nHidden = offset;
}

// Writes the hidden keys first, in the order that keyOffset assumes, then the bound columns in
// binding order or * when nothing is bound. One rowid table t with a bound column code gives,
// quoting aside, SELECT t.rowid AS __k0_0, code FROM t. The __k names keep the keys apart from the
// table's own columns.
std::string CDaoRecordset::SelectHead(bool withColumns) const
{
    std::string sql = "SELECT ";
    bool first = true;
    for (size_t t = 0; t < m_sources.size(); ++t) {
        for (size_t k = 0; k < m_sources[t].keyColumns.size(); ++k) {
            const std::string& key = m_sources[t].keyColumns[k];
            sql += (first ? "" : ", ") + QuoteName(m_sources[t].table) + "." +
                   (key == "rowid" ? std::string("rowid") : QuoteName(key)) + " AS " +
                   QuoteName("__k" + std::to_string(t) + "_" + std::to_string(k));
            first = false;
        }
    }
    if (withColumns) {
        if (m_bBound) {
            for (const auto& b : m_fx.m_columns) {
                sql += (first ? "" : ", ") + TranslateJetCondition(b.name);
                first = false;
            }
        } else {
            sql += first ? "*" : ", *";
        }
    }
    sql += " FROM ";
    for (size_t t = 0; t < m_sources.size(); ++t)
        sql += (t ? ", " : "") + QuoteName(m_sources[t].table);
    return sql;
}

// Builds the SQL and collects the parameter values in the order LoadRows binds them: first the
// bound parameter members, read at this moment, then for a statement the values passed to Open.
// Requery therefore picks up changed parameter members, filter and sort without a new Open.
std::string CDaoRecordset::BuildSql(const std::string& strSQL, std::vector<CJetValue>& params)
{
    std::vector<std::string> names;
    params.clear();
    for (const auto& p : m_fx.m_params) {
        names.push_back(p.name);
        params.push_back(p.get());
    }
    const std::string source = strSQL.empty() ? GetDefaultSQL() : Trim(strSQL);
    if (source.empty())
        ThrowJetError(kErrInvalidOperation);
    ParseSource(source);
    std::string sql;
    if (m_bTableSource) {
        sql = SelectHead(true);
    } else {
        // A statement starts without hidden keys; LoadRows may add one afterwards.
        m_nHidden = 0;
        sql = source;
        // The statement becomes a subquery so that the filter and sort apply to its result, even
        // when it has a WHERE or ORDER BY of its own.
        if (!m_strFilter.empty() || !m_strSort.empty())
            sql = "SELECT * FROM (" + source + ")";
        for (const auto& v : m_openParams)
            params.push_back(v);
    }
    if (!m_strFilter.empty())
        sql += " WHERE (" + TranslateJetCondition(m_strFilter, names) + ")";
    if (!m_strSort.empty()) {
        // Without a sort of its own, a table-type recordset over one table is read in primary key
        // order.
        sql += " ORDER BY " + TranslateJetCondition(m_strSort, names, ConditionUse::OrderBy);
    } else if (m_nOpenType == dbOpenTable && m_bTableSource && m_sources.size() == 1) {
        for (const CDaoIndexInfo& i : m_pDatabase->GetIndexInfos(m_sources[0].table)) {
            if (!i.m_bPrimary)
                continue;
            std::string order;
            for (const auto& f : i.m_fields)
                order += (order.empty() ? "" : ", ") + QuoteName(f);
            sql += " ORDER BY " + order;
        }
    }
    return sql;
}

void CDaoRecordset::Open(int nOpenType, const std::string& strSQL, int nOptions, const std::vector<CJetValue>& params)
{
    // Close comes first because it also drops a database this recordset opened itself;
    // EnsureDatabase then opens it anew. It leaves m_bOpen false, so an exception in the steps
    // below leaves the recordset closed.
    Close();
    EnsureDatabase();
    m_nOpenType = nOpenType == kUseDefaultType ? m_nDefaultType : nOpenType;
    m_nOptions = nOptions;
    m_strOpenSQL = strSQL;
    m_openParams = params;
    Bind();
    Load();
}

void CDaoRecordset::Load()
{
    // A kept statement sees a change of the schema only at its first step: the columns described
    // before it are then described again from the statement SQLite prepared anew.
    if (!LoadRows())
        LoadRows();
    // Set before SetCurrentIndex, which refuses a recordset that is not open.
    m_bOpen = true;
    m_nCur = m_rows.Empty() ? -1 : 0;
    m_bCurrentDeleted = false;
    m_indexColumns.clear();
    // Passing the table's own name selects its primary index, so Seek works right after opening a
    // table.
    if (m_nOpenType == dbOpenTable && m_bTableSource && m_sources.size() == 1)
        SetCurrentIndex(m_sources[0].table);
    LoadMembers();
}

// Returns false when SQLite prepared the statement again during the first step, which means the
// column description may be out of date. Load then calls it once more, and Fill discards the rows
// of the first pass.
bool CDaoRecordset::LoadRows()
{
    std::vector<CJetValue> params;
    const std::string sql = BuildSql(m_strOpenSQL, params);
    CJetStatement st = m_pDatabase->Prepare(sql, HidesStoredRows());
    if (!m_bTableSource && CanUpdate()) {
        // A statement over one table becomes updatable by selecting that table's row id in front.
        std::string table;
        // All result columns have to come from the same table. A column without a table name, such
        // as an expression, ends the attempt, and the recordset keeps no sources to write to.
        bool single = st.GetColumnCount() > 0;
        for (int c = 0; c < st.GetColumnCount() && single; ++c) {
            const std::string t = st.GetColumnTable(c);
            if (t.empty() || (!table.empty() && t != table))
                single = false;
            table = t;
        }
        const std::string head = Trim(sql).substr(0, 7);
        const std::string tail = Trim(sql).size() > 7 ? Trim(sql).substr(7) : std::string();
        // The row id goes in right after "SELECT ", which is 7 characters long. DISTINCT is left
        // alone because a row id in front would make every row different and so change the result.
        if (single && SameName(head, "SELECT ") && !SameName(tail.substr(0, 9), "DISTINCT ") &&
            m_pDatabase->TableExists(table) &&
            m_pDatabase->GetTableSql(table).find("WITHOUT ROWID") == std::string::npos) {
            // Two spellings are tried: the qualified one fails to prepare when the statement gives
            // the table an alias, and the bare one can still work there.
            for (const std::string& key : {QuoteName(table) + ".rowid", std::string("rowid")}) {
                try {
                    CJetStatement keyed = m_pDatabase->Prepare("SELECT " + key + " AS \"__k0_0\", " + tail);
                    // The new statement replaces the old one only after it prepared, and m_sources
                    // and m_nHidden change together with it, so a failed attempt leaves all three
                    // as they were.
                    st = std::move(keyed);
                    m_sources = {Source{table, {"rowid"}, 0}};
                    m_nHidden = 1;
                    break;
                } catch (const CDaoException&) {
                    // not expressible with a row id: the recordset stays read-only
                }
            }
        }
    }
    // Parameters the filter does not use stay unbound.
    const size_t used = std::min(params.size(), static_cast<size_t>(st.GetParameterCount()));
    for (size_t i = 0; i < used; ++i)
        st.Bind(static_cast<int>(i + 1), params[i]);
    Fill(st, true);
    return !st.Reprepared();
}

// Describes the visible columns if asked, then reads the remaining rows. The row width is the full
// column count, hidden keys included, while m_columns starts after them: visible column i is value
// m_nHidden + i of a row.
void CDaoRecordset::Fill(CJetStatement& st, bool describe)
{
    const int count = st.GetColumnCount();
    if (describe) {
        m_columns.clear();
        m_rows.Reset(static_cast<size_t>(count));
        for (int c = static_cast<int>(m_nHidden); c < count; ++c) {
            Column col;
            col.name = st.GetColumnName(c);
            col.type = JetTypeFromDeclared(st.GetColumnDeclType(c));
            const std::string table = st.GetColumnTable(c);
            // Only a column that belongs to a source with key columns gets a table and origin. The
            // others keep an empty table, by which WriteUpdate and WriteInsert recognise a column
            // they cannot write.
            for (const Source& s : m_sources) {
                if (!s.keyColumns.empty() && SameName(s.table, table)) {
                    col.table = s.table;
                    col.origin = st.GetColumnOrigin(c);
                }
            }
            m_columns.push_back(std::move(col));
        }
    }
    while (!HidesStoredRows() && st.Step()) {
        st.ReadRow(m_rows.Append(), count);
    }
}

// An append-only dynaset shows the rows it adds, none of those already stored (the option means
// nothing to the other kinds, as in Jet). Its statement never steps.
bool CDaoRecordset::HidesStoredRows() const { return (m_nOptions & dbAppendOnly) && m_nOpenType == dbOpenDynaset; }

// Drops an edit in progress without writing it. Resetting the rows to their present width lets the
// store keep its blocks for the next Open. A database passed in by the caller stays attached; one
// opened by EnsureDatabase is closed here, and the pointer to it is cleared with it.
void CDaoRecordset::Close()
{
    m_bOpen = false;
    m_editMode = dbEditNone;
    m_rows.Reset(m_rows.Width());
    m_columns.clear();
    m_sources.clear();
    m_buffer.clear();
    m_nCur = -1;
    if (m_ownDatabase) {
        m_ownDatabase.reset();
        m_pDatabase = nullptr;
    }
}

void CDaoRecordset::Requery()
{
    if (!m_bOpen)
        ThrowJetError(kErrInvalidOperation);
    m_editMode = dbEditNone;
    Bind();
    Load();
}

// m_nCur runs from -1, before the first row, to the row count, after the last. An empty recordset
// is at both ends at once.
bool CDaoRecordset::IsBOF() const { return m_rows.Empty() || m_nCur < 0; }

bool CDaoRecordset::IsEOF() const { return m_rows.Empty() || m_nCur >= static_cast<long>(m_rows.Size()); }

void CDaoRecordset::MoveFirst()
{
    m_bCurrentDeleted = false;
    m_nCur = m_rows.Empty() ? -1 : 0;
    LoadMembers();
}

void CDaoRecordset::MoveLast()
{
    m_bCurrentDeleted = false;
    m_nCur = m_rows.Empty() ? -1 : static_cast<long>(m_rows.Size()) - 1;
    LoadMembers();
}

// Stepping past the last row is allowed once and leads to EOF; a further call throws. At EOF the
// members keep the values of the last row loaded.
void CDaoRecordset::MoveNext()
{
    if (m_bCurrentDeleted) {
        m_bCurrentDeleted = false; // the rows after the deleted one moved up already
    } else {
        if (IsEOF())
            ThrowJetError(kErrNoCurrentRecord);
        ++m_nCur;
    }
    LoadMembers();
}

void CDaoRecordset::MovePrev()
{
    // After a delete, m_nCur already names the row that followed, so one step back reaches the row
    // before the deleted one. At position 0 this gives -1, which is BOF.
    if (!m_bCurrentDeleted && IsBOF())
        ThrowJetError(kErrNoCurrentRecord);
    m_bCurrentDeleted = false;
    --m_nCur;
    LoadMembers();
}

// Stops at BOF or EOF instead of throwing: with 10 rows and the current one at 7, Move(5) aims at
// 12 and ends at 10, which is EOF.
void CDaoRecordset::Move(long rows)
{
    if (rows == 0)
        return;
    const long target = m_nCur + rows;
    m_nCur = std::clamp(target, -1L, static_cast<long>(m_rows.Size()));
    m_bCurrentDeleted = false;
    LoadMembers();
}

long CDaoRecordset::GetRecordCount() const { return static_cast<long>(m_rows.Size()); }

long CDaoRecordset::GetAbsolutePosition() const { return IsBOF() || IsEOF() ? -1 : m_nCur; }

void CDaoRecordset::SetAbsolutePosition(long position)
{
    if (position < 0 || position >= static_cast<long>(m_rows.Size()))
        ThrowJetError(kErrNoCurrentRecord);
    m_nCur = position;
    m_bCurrentDeleted = false;
    LoadMembers();
}

// Copies the current row into the bound members and leaves them untouched when there is no current
// row. Members and columns are paired by position alone, so the columns of a statement have to
// come in binding order.
void CDaoRecordset::LoadMembers()
{
    if (!m_bBound || IsBOF() || IsEOF())
        return;
    const CJetValue* row = m_rows[static_cast<size_t>(m_nCur)];
    for (size_t i = 0; i < m_fx.m_columns.size() && i < m_columns.size(); ++i)
        m_fx.m_columns[i].set(row[m_nHidden + i]);
}

bool CDaoRecordset::CanUpdate() const
{
    if (m_nOptions & (dbReadOnly | dbAppendOnly))
        return false;
    return m_nOpenType == dbOpenTable || m_nOpenType == dbOpenDynaset;
}

// Differs from CanUpdate only for dbAppendOnly, which allows new rows but no change or removal of
// existing ones.
bool CDaoRecordset::CanAppend() const
{
    if (m_nOptions & dbReadOnly)
        return false;
    return m_nOpenType == dbOpenTable || m_nOpenType == dbOpenDynaset;
}

void CDaoRecordset::RequireCurrent() const
{
    if (!m_bOpen)
        ThrowJetError(kErrInvalidOperation);
    // Tested before the position: after the last row is deleted m_nCur equals the row count, and
    // the caller would otherwise get the error for a missing record instead of a deleted one.
    if (m_bCurrentDeleted)
        ThrowJetError(kErrRecordDeleted);
    if (IsBOF() || IsEOF())
        ThrowJetError(kErrNoCurrentRecord);
}

// Starts a new row in m_buffer, with empty values that carry their column's type. The first source
// needs key columns, because WriteInsert falls back to it when no column was set. The current
// position does not change until Update.
void CDaoRecordset::AddNew()
{
    if (!m_bOpen)
        ThrowJetError(kErrInvalidOperation);
    if (!CanAppend() || m_sources.empty() || m_sources[0].keyColumns.empty())
        ThrowJetError(kErrReadOnly);
    m_buffer.assign(m_nHidden + m_columns.size(), CJetValue());
    for (size_t i = 0; i < m_columns.size(); ++i)
        m_buffer[m_nHidden + i].SetType(m_columns[i].type);
    m_explicitDirty.assign(m_columns.size(), false);
    m_memberSnapshot.clear();
    for (auto& b : m_fx.m_columns) {
        b.set(b.pseudoNull);
        // The snapshot takes the pseudo-null itself, not what get() returns, so a member type that
        // cannot hold it, such as bool, counts as changed.
        m_memberSnapshot.push_back(b.pseudoNull);
    }
    m_editMode = dbEditAdd;
}

void CDaoRecordset::Edit()
{
    RequireCurrent();
    if (!CanUpdate() || m_sources.empty())
        ThrowJetError(kErrReadOnly);
    // The copy includes the hidden keys, since WriteUpdate puts the whole buffer back as the new
    // row.
    m_buffer = m_rows.Copy(static_cast<size_t>(m_nCur));
    m_explicitDirty.assign(m_columns.size(), false);
    m_memberSnapshot.clear();
    // Changes are measured against the members as they are now, not against the row: a member
    // altered before Edit is not seen as changed. Assign members after calling Edit.
    for (auto& b : m_fx.m_columns)
        m_memberSnapshot.push_back(b.get());
    m_editMode = dbEditInProgress;
}

void CDaoRecordset::CancelUpdate()
{
    m_editMode = dbEditNone;
    m_buffer.clear();
    LoadMembers();
}

// Joins the columns set through SetFieldValue with those whose member no longer equals its
// snapshot, and copies the changed members into m_buffer. It has to run before the write
// functions, which take their values from the buffer alone.
std::vector<bool> CDaoRecordset::DirtyColumns()
{
    std::vector<bool> dirty = m_explicitDirty;
    if (m_bBound) {
        for (size_t i = 0; i < m_fx.m_columns.size() && i < m_columns.size(); ++i) {
            const CJetValue now = m_fx.m_columns[i].get();
            // In an add, a switch between Null and a value counts by itself. An invalid date, for
            // instance, reads as Null while the snapshot holds the pseudo-null date, so Null is
            // written explicitly.
            if (now != m_memberSnapshot[i] || (m_editMode == dbEditAdd && now.IsNull() != m_memberSnapshot[i].IsNull())) {
                dirty[i] = true;
                m_buffer[m_nHidden + i] = CJetValue(now).SetType(m_columns[i].type);
            }
        }
    }
    return dirty;
}

// With ADO behaviour, an Update without an edit does nothing instead of throwing. The write
// functions clear m_editMode only after their statement succeeded, so when the database refuses it
// the edit stays open and can be corrected or cancelled.
void CDaoRecordset::Update()
{
    if (m_editMode == dbEditNone) {
        if (m_bAdoBehaviour)
            return;
        ThrowJetError(kErrUpdateWithoutEdit);
    }
    const std::vector<bool> dirty = DirtyColumns();
    if (m_editMode == dbEditAdd)
        WriteInsert(dirty);
    else
        WriteUpdate(dirty);
}

// Sends one UPDATE for each source that has changed columns, so a two-table recordset can write to
// both. Sources without a changed column are skipped.
void CDaoRecordset::WriteUpdate(const std::vector<bool>& dirty)
{
    // The WHERE values come from the stored row and not from the buffer: if the primary key itself
    // was edited, the database still knows the row by its old key.
    const CJetValue* row = m_rows[static_cast<size_t>(m_nCur)];
    for (const Source& s : m_sources) {
        if (s.keyColumns.empty())
            continue;
        std::string sets;
        std::vector<CJetValue> values;
        for (size_t i = 0; i < m_columns.size(); ++i) {
            if (!dirty[i] || m_columns[i].table != s.table)
                continue;
            sets += (sets.empty() ? "" : ", ") + QuoteName(m_columns[i].origin) + " = ?";
            values.push_back(m_buffer[m_nHidden + i]);
        }
        if (sets.empty())
            continue;
        std::string where;
        for (size_t k = 0; k < s.keyColumns.size(); ++k) {
            const std::string& key = s.keyColumns[k];
            where += (k ? " AND " : "") + (key == "rowid" ? std::string("rowid") : QuoteName(key)) + " = ?";
            // Key values follow the new values, matching the order of the question marks: SET a =
            // ?, b = ? WHERE rowid = ? takes a, b, rowid.
            values.push_back(row[s.keyOffset + k]);
        }
        m_pDatabase->Execute("UPDATE " + QuoteName(s.table) + " SET " + sets + " WHERE " + where, values);
        // A changed primary key of a table without row id moves the row's key too.
        for (size_t k = 0; k < s.keyColumns.size(); ++k) {
            for (size_t i = 0; i < m_columns.size(); ++i) {
                if (dirty[i] && m_columns[i].table == s.table && SameName(m_columns[i].origin, s.keyColumns[k]))
                    m_buffer[s.keyOffset + k] = m_buffer[m_nHidden + i];
            }
        }
    }
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (dirty[i] && m_columns[i].table.empty())
            ThrowJetError(kErrReadOnly, m_columns[i].name);
    }
    m_rows.Assign(static_cast<size_t>(m_nCur), m_buffer);
    m_editMode = dbEditNone;
    LoadMembers();
}

// Inserts the dirty columns into a single table, reads the stored row back and places it among the
// rows in memory. Changed columns from two sources are refused, since one INSERT cannot serve
// both.
void CDaoRecordset::WriteInsert(const std::vector<bool>& dirty)
{
    const Source* target = nullptr;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (!dirty[i])
            continue;
        if (m_columns[i].table.empty())
            ThrowJetError(kErrReadOnly, m_columns[i].name);
        for (const Source& s : m_sources) {
            if (s.table != m_columns[i].table)
                continue;
            if (target && target != &s)
                ThrowJetError(kErrNotSupported);
            target = &s;
        }
    }
    if (!target)
        target = &m_sources[0];
    std::string columns, marks;
    std::vector<CJetValue> values;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (!dirty[i])
            continue;
        columns += (columns.empty() ? "" : ", ") + QuoteName(m_columns[i].origin);
        marks += marks.empty() ? "?" : ", ?";
        values.push_back(m_buffer[m_nHidden + i]);
    }
    const std::string table = QuoteName(target->table);
    // With no changed column there is no column list to write, and DEFAULT VALUES lets the
    // database fill the whole row.
    m_pDatabase->Execute(columns.empty() ? "INSERT INTO " + table + " DEFAULT VALUES"
                                         : "INSERT INTO " + table + " (" + columns + ") VALUES (" + marks + ")",
                         values);
    // Read the stored row back: defaults and counters filled in by the database.
    std::string select = "SELECT ";
    std::vector<CJetValue> keyValues;
    std::string where;
    for (size_t k = 0; k < target->keyColumns.size(); ++k) {
        const std::string& key = target->keyColumns[k];
        const std::string keySql = key == "rowid" ? std::string("rowid") : QuoteName(key);
        select += (k ? ", " : "") + keySql;
        where += (k ? " AND " : "") + keySql + " = ?";
        // A rowid is known only after the INSERT, so it has to be fetched before another insert on
        // the same connection. Other keys are taken from the buffer, where the caller set them.
        if (key == "rowid") {
            keyValues.push_back(CJetValue(static_cast<long long>(m_pDatabase->GetLastInsertRowId())));
        } else {
            CJetValue v;
            for (size_t i = 0; i < m_columns.size(); ++i) {
                if (m_columns[i].table == target->table && SameName(m_columns[i].origin, key))
                    v = m_buffer[m_nHidden + i];
            }
            keyValues.push_back(v);
        }
    }
    // Remembers which visible columns belong to the target table, because the read-back returns
    // only those. Result column j after the keys goes to visible column owned[j]; columns of
    // another source stay empty with their type.
    std::vector<size_t> owned;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].table == target->table) {
            owned.push_back(i);
            select += ", " + QuoteName(m_columns[i].origin);
        }
    }
    CJetStatement st = m_pDatabase->Prepare(select + " FROM " + table + " WHERE " + where);
    for (size_t k = 0; k < keyValues.size(); ++k)
        st.Bind(static_cast<int>(k + 1), keyValues[k]);
    Row row(m_nHidden + m_columns.size());
    for (size_t i = 0; i < m_columns.size(); ++i)
        row[m_nHidden + i].SetType(m_columns[i].type);
    if (st.Step()) {
        for (size_t k = 0; k < target->keyColumns.size(); ++k)
            row[target->keyOffset + k] = st.GetValue(static_cast<int>(k));
        for (size_t j = 0; j < owned.size(); ++j)
            row[m_nHidden + owned[j]] = st.GetValue(static_cast<int>(target->keyColumns.size() + j));
    }
    m_editMode = dbEditNone;
    if (!m_indexColumns.empty()) {
        const bool current = !IsBOF() && !IsEOF();
        const size_t at = InsertSorted(std::move(row));
        // With the current row at 2, a new row placed at 1 or 2 pushes it to 3, and one placed at
        // 3 leaves it alone. Without this step the position would slide to a different record.
        if (current && static_cast<long>(at) <= m_nCur)
            ++m_nCur; // the current row moved down by one
    } else {
        m_rows.Insert(m_rows.Size(), std::move(row));
    }
    if (m_bAdoBehaviour || m_nCur < 0)
        m_nCur = m_bAdoBehaviour ? static_cast<long>(m_rows.Size()) - 1 : m_nCur;
    LoadMembers();
}

// Deletes the row of the first source only, also when two tables are joined. m_nCur stays where it
// is and now names the following row; m_bCurrentDeleted blocks access until a move, and the
// members keep the deleted row's values.
void CDaoRecordset::Delete()
{
    RequireCurrent();
    if (!CanUpdate() || m_sources.empty() || m_sources[0].keyColumns.empty())
        ThrowJetError(kErrReadOnly);
    const Source& s = m_sources[0];
    const CJetValue* row = m_rows[static_cast<size_t>(m_nCur)];
    std::string where;
    std::vector<CJetValue> values;
    for (size_t k = 0; k < s.keyColumns.size(); ++k) {
        const std::string& key = s.keyColumns[k];
        where += (k ? " AND " : "") + (key == "rowid" ? std::string("rowid") : QuoteName(key)) + " = ?";
        values.push_back(row[s.keyOffset + k]);
    }
    m_pDatabase->Execute("DELETE FROM " + QuoteName(s.table) + " WHERE " + where, values);
    m_rows.Erase(static_cast<size_t>(m_nCur));
    m_bCurrentDeleted = true;
}

// Brackets are removed first, so "[regist].[code]" is looked up as "regist.code". Result column
// names have priority, and of several equal names the first wins. An unknown name throws, so the
// returned index is always valid.
size_t CDaoRecordset::ColumnIndex(std::string_view name) const
{
    std::string bare(name);
    bare.erase(std::remove(bare.begin(), bare.end(), '['), bare.end());
    bare.erase(std::remove(bare.begin(), bare.end(), ']'), bare.end());
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (SameName(m_columns[i].name, bare))
            return i;
    }
    // "table.column" names a column of that table.
    const auto dot = bare.find('.');
    if (dot != std::string::npos) {
        const std::string table = bare.substr(0, dot), column = bare.substr(dot + 1);
        for (size_t i = 0; i < m_columns.size(); ++i) {
            if (SameName(m_columns[i].table, table) && SameName(m_columns[i].origin, column))
                return i;
        }
    }
    ThrowJetError(kErrItemNotFound, name);
}

int CDaoRecordset::GetFieldIndex(std::string_view name) const { return static_cast<int>(ColumnIndex(name)); }

std::string CDaoRecordset::GetFieldName(int index) const
{
    if (index < 0 || index >= GetFieldCount())
        ThrowJetError(kErrItemNotFound, std::to_string(index));
    return m_columns[static_cast<size_t>(index)].name;
}

JetType CDaoRecordset::GetFieldType(int index) const
{
    if (index < 0 || index >= GetFieldCount())
        ThrowJetError(kErrItemNotFound, std::to_string(index));
    return m_columns[static_cast<size_t>(index)].type;
}

CJetValue CDaoRecordset::GetFieldValue(std::string_view name) const
{
    return GetFieldValue(static_cast<int>(ColumnIndex(name)));
}

CJetValue CDaoRecordset::GetFieldValue(int index) const { return GetFieldRef(index); }

// Points past the hidden keys at visible column 0, in the buffer during an edit and in the row
// store otherwise. The memory belongs to the recordset, so do not keep the pointer across Update,
// Requery or Close.
const CJetValue* CDaoRecordset::GetRowRef() const
{
    if (m_editMode != dbEditNone)
        return m_buffer.data() + m_nHidden;
    RequireCurrent();
    return m_rows[static_cast<size_t>(m_nCur)] + m_nHidden;
}

const CJetValue& CDaoRecordset::CheckedFieldRef(int index) const
{
    if (index < 0 || index >= GetFieldCount())
        ThrowJetError(kErrItemNotFound, std::to_string(index));
    if (m_editMode != dbEditNone)
        return m_buffer[m_nHidden + static_cast<size_t>(index)];
    RequireCurrent();
    return m_rows[static_cast<size_t>(m_nCur)][m_nHidden + static_cast<size_t>(index)];
}

// The name is resolved to a column index, and the overload below does the work, including the
// start of an edit.
void CDaoRecordset::SetFieldValue(std::string_view name, const CJetValue& value)
{
    SetFieldValue(static_cast<int>(ColumnIndex(name)), value);
}

void CDaoRecordset::SetFieldValue(int index, const CJetValue& value)
{
    if (index < 0 || index >= GetFieldCount())
        ThrowJetError(kErrItemNotFound, std::to_string(index));
    if (m_editMode == dbEditNone) {
        if (!m_bAdoBehaviour)
            ThrowJetError(kErrUpdateWithoutEdit);
        // Under ADO behaviour, setting a field starts the edit by itself; Edit still throws if
        // there is no current row or the recordset is read-only.
        Edit();
    }
    const size_t i = static_cast<size_t>(index);
    m_buffer[m_nHidden + i] = CJetValue(value).SetType(m_columns[i].type);
    m_explicitDirty[i] = true;
    if (m_bBound && i < m_fx.m_columns.size()) {
        m_fx.m_columns[i].set(value);
        // Taking the snapshot again keeps DirtyColumns from replacing the buffer value with the
        // member's version. A Null set on a date column, for instance, reaches the member as date
        // 0 and would otherwise be stored as that date.
        m_memberSnapshot[i] = m_fx.m_columns[i].get(); // the buffer already holds the value
    }
}

// Selects the index that Seek uses, sorts the rows in memory by it and moves to the first one. The
// primary index answers to an empty name, the table name or "PrimaryKey"; other indexes need their
// exact name. Each index field has to be among the selected columns, or ColumnIndex throws.
void CDaoRecordset::SetCurrentIndex(std::string_view name)
{
    if (!m_bOpen || m_nOpenType != dbOpenTable || m_sources.size() != 1)
        ThrowJetError(kErrNotSupported);
    const std::string& table = m_sources[0].table;
    for (const CDaoIndexInfo& info : m_pDatabase->GetIndexInfos(table)) {
        const bool wanted = info.m_bPrimary ? (name.empty() || name == table || name == "PrimaryKey")
                                            : info.m_strName == name;
        if (!wanted)
            continue;
        m_indexColumns.clear();
        for (const auto& f : info.m_fields)
            m_indexColumns.push_back(ColumnIndex(f));
        SortByIndex();
        m_nCur = m_rows.Empty() ? -1 : 0;
        LoadMembers();
        return;
    }
    ThrowJetError(kErrItemNotFound, name);
}

// Compares only as many columns as there are keys, so a shorter key list matches on the leading
// index columns: the single key A equals both (A, 1) and (A, 2).
int CDaoRecordset::CompareKey(const CJetValue* row, const std::vector<CJetValue>& keys) const
{
    for (size_t k = 0; k < keys.size() && k < m_indexColumns.size(); ++k) {
        const int c = CompareValues(row[m_nHidden + m_indexColumns[k]], keys[k]);
        if (c != 0)
            return c;
    }
    return 0;
}

// Binary search for the first row at or after `from` where `past` holds, or the row count if there
// is none. `past` has to be false up to some row and true from there on, which holds only while
// the rows are sorted by m_indexColumns.
template <class Pred>
size_t CDaoRecordset::FirstRow(size_t from, Pred past) const
{
    const auto rows = std::views::iota(from, m_rows.Size());
    return from + static_cast<size_t>(std::ranges::partition_point(rows, [&](size_t r) { return !past(r); }) - rows.begin());
}

// Sorts row numbers first and moves the rows once at the end. The sort is stable, so rows with
// equal keys keep their previous order.
void CDaoRecordset::SortByIndex()
{
    std::vector<size_t> order(m_rows.Size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) {
        for (size_t c : m_indexColumns) {
            const int r = CompareValues(m_rows[a][m_nHidden + c], m_rows[b][m_nHidden + c]);
            if (r != 0)
                return r < 0;
        }
        return false;
    });
    m_rows.Reorder(order);
}

size_t CDaoRecordset::InsertSorted(Row row)
{
    std::vector<CJetValue> keys;
    for (size_t c : m_indexColumns)
        keys.push_back(row[m_nHidden + c]);
    // The search is for the first greater key, so the new row goes behind those with an equal one.
    const size_t at = FirstRow(0, [&](size_t r) { return CompareKey(m_rows[r], keys) > 0; });
    m_rows.Insert(at, std::move(row));
    return at;
}

// Finds the run of rows equal to the keys, from lower up to but not including upper, and takes a
// row at its edge. For keys 1, 3, 3, 5 and a search for 3 the bounds are 1 and 3: "=" and ">="
// give row 1, ">" row 3, "<=" row 2 and "<" row 0. A search for 4 makes both bounds 3, so "="
// finds nothing.
bool CDaoRecordset::Seek(std::string_view op, const std::vector<CJetValue>& keys)
{
    if (m_indexColumns.empty())
        ThrowJetError(kErrNotSupported);
    const size_t lower = FirstRow(0, [&](size_t r) { return CompareKey(m_rows[r], keys) >= 0; });
    const size_t upper = FirstRow(lower, [&](size_t r) { return CompareKey(m_rows[r], keys) > 0; });
    const long lo = static_cast<long>(lower);
    const long up = static_cast<long>(upper);
    long found = -1;
    if (op == "=")
        found = lo < up ? lo : -1;
    else if (op == ">=")
        found = lo;
    else if (op == ">")
        found = up;
    else if (op == "<=")
        found = up - 1;
    else if (op == "<")
        found = lo - 1;
    else
        ThrowJetError(kErrInvalidArgument, op);
    m_bCurrentDeleted = false;
    if (found < 0 || found >= static_cast<long>(m_rows.Size())) {
        // A failed search leaves the recordset at EOF, and the members keep their old values
        // because LoadMembers is not called.
        m_nCur = static_cast<long>(m_rows.Size());
        return false;
    }
    m_nCur = found;
    LoadMembers();
    return true;
}

namespace {

// Blocks of rows that a closed recordset gave up, kept for the thread's next recordset: a reader
// that opens a recordset per stock would otherwise build and destroy every value of its blocks
// each time. Null once the thread's spares are gone (a recordset destroyed while the thread ends).
class CSpareBlocks {
public:
    static constexpr size_t kMaxBlocks = 16;
    using Block = std::unique_ptr<CJetValue[]>;

    ~CSpareBlocks() { Gone() = true; }
    // Callers have to handle null. The spares are created on a thread's first call and destroyed
    // when it ends.
    static CSpareBlocks* OfThread()
    {
        if (Gone())
            return nullptr;
        thread_local CSpareBlocks spares;
        return &spares;
    }
    // A kept block of `values` values (holding old values to be overwritten), or a new one.
    Block Take(size_t values)
    {
        // Searches from the newest block back and accepts only an exact size match, since the row
        // store computes positions from the full block size.
        for (size_t i = m_blocks.size(); i-- > 0;) {
            if (m_blocks[i].first == values) {
                Block block = std::move(m_blocks[i].second);
                m_blocks.erase(m_blocks.begin() + static_cast<std::ptrdiff_t>(i));
                return block;
            }
        }
        return std::make_unique<CJetValue[]>(values);
    }
    // The block kept longest makes room: blocks of a width no longer read do not stay.
    void Keep(size_t values, Block block)
    {
        if (m_blocks.size() == kMaxBlocks)
            m_blocks.erase(m_blocks.begin());
        m_blocks.emplace_back(values, std::move(block));
    }

private:
    static bool& Gone()
    {
        // Kept outside the object because it is read after the spares are destroyed; a plain bool
        // has no destructor, so it remains readable while the thread ends.
        thread_local bool gone = false;
        return gone;
    }
    std::vector<std::pair<size_t, Block>> m_blocks;
};

} // namespace

CDaoRecordset::RowStore::~RowStore() { Release(0); }

// Hands the blocks from `keep` on to the thread's spares.
void CDaoRecordset::RowStore::Release(size_t keep)
{
    // Block sizes are computed from m_mask and m_width, so this has to run before either changes.
    // Without spares the loop does nothing, and the resize frees the blocks instead.
    CSpareBlocks* spares = CSpareBlocks::OfThread();
    for (size_t i = keep; spares && i < m_blocks.size(); ++i)
        spares->Keep((m_mask + 1) * m_width, std::move(m_blocks[i]));
    m_blocks.resize(std::min(keep, m_blocks.size()));
}

// Blocks stay below the size that the allocator serves by mapping fresh pages. A recordset
// that is opened again and again (a history file's shared one) keeps its blocks for the next
// rows, up to a few megabytes.
void CDaoRecordset::RowStore::Reset(size_t width)
{
    constexpr size_t kBlockBytes = 64 * 1024;
    constexpr size_t kKeptBlocks = 64;
    m_count = 0;
    // With an unchanged width the blocks stay, and only the count returns to 0. Their old values
    // remain in place until new rows overwrite them.
    if (width == m_width && !m_blocks.empty()) {
        Release(kKeptBlocks);
        return;
    }
    Release(0);
    m_width = width;
    m_shift = 0;
    // Finds the largest power of two of rows that fits in a block, with one row as the minimum. At
    // 1000 bytes a row, 64 rows take 64000 bytes and 128 would exceed 65536, so m_shift becomes 6
    // and m_mask 63. The max with 1 matters for width 0, where the product would otherwise stay 0
    // and under the limit.
    while ((size_t{2} << m_shift) * std::max<size_t>(width, 1) * sizeof(CJetValue) <= kBlockBytes)
        ++m_shift;
    m_mask = (size_t{1} << m_shift) - 1;
}

// Returns the slot for a new last row. It may still hold values from an earlier use, so the caller
// has to write all m_width of them.
CJetValue* CDaoRecordset::RowStore::Append()
{
    // A block is added only when the row number falls past the last one: with 64 rows a block and
    // two blocks, row 128 needs the third. Blocks kept by Reset are filled first.
    if ((m_count >> m_shift) == m_blocks.size())
        m_blocks.push_back(CSpareBlocks::OfThread() ? CSpareBlocks::OfThread()->Take((m_mask + 1) * m_width)
                                                    : std::make_unique<CJetValue[]>((m_mask + 1) * m_width));
    return (*this)[m_count++];
}

// Opens a slot at the end and shifts the rows down from the back, so none is overwritten before it
// has moved. Inserting at 1 among 4 rows moves row 3 to 4, 2 to 3 and 1 to 2. `values` has to hold
// exactly m_width values.
void CDaoRecordset::RowStore::Insert(size_t row, Row values)
{
    Append();
    for (size_t r = m_count - 1; r > row; --r)
        std::move((*this)[r - 1], (*this)[r - 1] + m_width, (*this)[r]);
    std::move(values.begin(), values.end(), (*this)[row]);
}

void CDaoRecordset::RowStore::Assign(size_t row, const Row& values)
{
    std::copy(values.begin(), values.end(), (*this)[row]);
}

CDaoRecordset::Row CDaoRecordset::RowStore::Copy(size_t row) const
{
    return Row((*this)[row], (*this)[row] + m_width);
}

// The following rows move up by one, so their numbers change, which MoveNext and MovePrev rely on
// after a delete. The freed slot stays in its block for the next Append.
void CDaoRecordset::RowStore::Erase(size_t row)
{
    for (size_t r = row; r + 1 < m_count; ++r)
        std::move((*this)[r + 1], (*this)[r + 1] + m_width, (*this)[r]);
    --m_count;
}

// order[i] names the old row that becomes row i, so {2, 0, 1} puts old row 2 first. Values are
// moved out, so each row number has to occur exactly once.
void CDaoRecordset::RowStore::Reorder(const std::vector<size_t>& order)
{
    RowStore sorted;
    sorted.Reset(m_width);
    for (size_t row : order)
        std::move((*this)[row], (*this)[row] + m_width, sorted.Append());
    *this = std::move(sorted);
}
