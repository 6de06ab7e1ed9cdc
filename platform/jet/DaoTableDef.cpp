/*
 * Turns field and index descriptions into SQLite DDL and keeps the member lists in step with the
 * database. After Create, fields and indexes only collect in memory until Append writes the table
 * and its indexes in one transaction. After Open, each change goes to the database at once and
 * Refresh then reads the definition back. Changes that SQLite's ALTER TABLE cannot make go through
 * Rebuild, which copies the rows into a new table and gives it the old name.
 */
#include "platform/jet/DaoTableDef.h"

#include "platform/jet/JetError.h"
#include "platform/jet/JetFunctions.h"
#include "platform/jet/JetTransaction.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace zb::jet;

// The size is used twice by ColumnSql: in the declared type and in a CHECK, because SQLite itself
// does not enforce the length in VARCHAR(n).
CDaoFieldInfo TextField(std::string name, long size, bool required, bool allowZeroLength)
{
    CDaoFieldInfo f;
    f.m_strName = std::move(name);
    f.m_nType = JetType::Text;
    f.m_lSize = size;
    f.m_lAttributes = dbVariableField;
    f.m_bRequired = required;
    f.m_bAllowZeroLength = allowZeroLength;
    return f;
}

// Size 0 is never written out: the type becomes Memo here, and ColumnSql adds a length and a size
// check for Text alone.
CDaoFieldInfo MemoField(std::string name, bool required, bool allowZeroLength)
{
    CDaoFieldInfo f = TextField(std::move(name), 0, required, allowZeroLength);
    f.m_nType = JetType::Memo;
    return f;
}

// The default is SQL text that goes into the DEFAULT clause unquoted, so a string default must
// bring its own quotes. Empty means no default.
CDaoFieldInfo NumberField(std::string name, JetType type, bool required, std::string defaultValue)
{
    CDaoFieldInfo f;
    f.m_strName = std::move(name);
    f.m_nType = type;
    f.m_lAttributes = dbFixedField;
    f.m_bRequired = required;
    f.m_bAllowZeroLength = false;
    f.m_strDefaultValue = std::move(defaultValue);
    return f;
}

// The auto-increment attribute changes the declared type to INTEGER and lets CreateSql put a
// single-column primary key on the column itself.
CDaoFieldInfo CounterField(std::string name)
{
    CDaoFieldInfo f = NumberField(std::move(name), JetType::Long, true);
    f.m_lAttributes = dbFixedField | dbAutoIncrField;
    return f;
}

CDaoIndexInfo PrimaryIndex(std::string name, std::vector<std::string> fields)
{
    CDaoIndexInfo i;
    i.m_strName = std::move(name);
    i.m_fields = std::move(fields);
    i.m_bPrimary = i.m_bUnique = true;
    return i;
}

CDaoIndexInfo PlainIndex(std::string name, std::vector<std::string> fields, bool unique)
{
    CDaoIndexInfo i;
    i.m_strName = std::move(name);
    i.m_fields = std::move(fields);
    i.m_bUnique = unique;
    return i;
}

namespace zb::jet {

namespace {

// SQLite accepts AUTOINCREMENT only on a column declared exactly INTEGER, so a counter must not
// become INT like other Long fields.
const char* DeclaredType(const CDaoFieldInfo& f)
{
    switch (f.m_nType) {
    case JetType::Boolean: return "BIT";
    case JetType::Byte: return "TINYINT";
    case JetType::Integer: return "SMALLINT";
    case JetType::Long: return (f.m_lAttributes & dbAutoIncrField) ? "INTEGER" : "INT";
    case JetType::Currency: return "CURRENCY";
    case JetType::Single: return "FLOAT";
    case JetType::Double: return "DOUBLE";
    case JetType::Date: return "DATETIME";
    case JetType::Memo: return "LONGTEXT";
    case JetType::BigInt: return "BIGINT";
    case JetType::Binary:
    case JetType::LongBinary: return "BLOB";
    default: return "VARCHAR";
    }
}

std::string NameList(const std::vector<std::string>& names)
{
    std::string out;
    for (const auto& n : names)
        out += (out.empty() ? "" : ", ") + QuoteName(n);
    return out;
}

} // namespace

// With quoting left out, TextField("code", 10, true, false) gives: code VARCHAR(10) NOT NULL
// COLLATE NOCASE CONSTRAINT code:size CHECK(length(code) <= 10) CONSTRAINT code:zero CHECK(code <>
// ''). A non-empty inlinePrimaryKey is the name of the key constraint to write on this column.
std::string ColumnSql(const CDaoFieldInfo& f, std::string_view inlinePrimaryKey)
{
    const std::string name = QuoteName(f.m_strName);
    std::string sql = name + " " + DeclaredType(f);
    if (f.m_nType == JetType::Text)
        sql += "(" + std::to_string(f.m_lSize) + ")";
    if (f.m_bRequired)
        sql += " NOT NULL";
    if (!inlinePrimaryKey.empty())
        sql += " CONSTRAINT " + QuoteName(inlinePrimaryKey) + " PRIMARY KEY AUTOINCREMENT";
    // SQLite needs the parentheses for any default that is more than a plain literal.
    if (!f.m_strDefaultValue.empty())
        sql += " DEFAULT (" + f.m_strDefaultValue + ")";
    if (f.m_nType == JetType::Text || f.m_nType == JetType::Memo) {
        sql += " COLLATE NOCASE";
        // A CHECK fails only when it is false, so NULL passes both of these; whether NULL is
        // allowed rests on NOT NULL alone.
        if (f.m_nType == JetType::Text)
            sql += " CONSTRAINT " + QuoteName(f.m_strName + ":size") + " CHECK(length(" + name +
                   ") <= " + std::to_string(f.m_lSize) + ")";
        if (!f.m_bAllowZeroLength)
            sql += " CONSTRAINT " + QuoteName(f.m_strName + ":zero") + " CHECK(" + name + " <> '')";
    }
    return sql;
}

} // namespace zb::jet

// The database is not touched yet; a name already in use is reported by Append.
void CDaoTableDef::Create(std::string_view name)
{
    m_strName = std::string(name);
    m_bOpen = true;
    m_bNew = true;
    m_bWithoutRowid = false;
    m_fields.clear();
    m_indexes.clear();
}

void CDaoTableDef::RequireOpen() const
{
    if (!m_bOpen)
        ThrowJetError(kErrInvalidOperation);
}

// The table name is a parameter because Rebuild creates the same design under a temporary name. Of
// the indexes, only the primary one is written here; the others need the finished table and go
// through CreateIndexNow.
std::string CDaoTableDef::CreateSql(std::string_view table, const std::vector<CDaoFieldInfo>& fields,
                                    const std::vector<CDaoIndexInfo>& indexes) const
{
    const CDaoIndexInfo* primary = nullptr;
    for (const auto& i : indexes) {
        if (i.m_bPrimary)
            primary = &i;
    }
    std::string inlineName;
    // The time of this design change travels in the definition (Jet's LastUpdated).
    char stamp[48];
    // SQLite keeps the text of CREATE TABLE, comment included, so GetDateLastUpdated can find the
    // stamp again. The value counts days, so eight decimals resolve about a millisecond.
    std::snprintf(stamp, sizeof stamp, "/*updated:%.8f*/ ", NowAutomationDate());
    std::string sql = "CREATE TABLE " + QuoteName(table) + " (" + stamp;
    for (size_t i = 0; i < fields.size(); ++i) {
        const CDaoFieldInfo& f = fields[i];
        // AUTOINCREMENT is valid only in a column's own PRIMARY KEY clause, so a counter that is
        // the whole key gets it inline; any other key becomes a table constraint below.
        const bool inlinePk = primary && primary->m_fields.size() == 1 && primary->m_fields[0] == f.m_strName &&
                              (f.m_lAttributes & dbAutoIncrField);
        if (inlinePk)
            inlineName = primary->m_strName;
        sql += (i ? ", " : "") + ColumnSql(f, inlinePk ? std::string_view(primary->m_strName) : std::string_view());
    }
    // An empty inlineName means the key has not been written yet; a second PRIMARY KEY clause
    // would be rejected.
    if (primary && inlineName.empty())
        sql += ", CONSTRAINT " + QuoteName(primary->m_strName) + " PRIMARY KEY (" + NameList(primary->m_fields) + ")";
    sql += ")";
    if (m_bWithoutRowid)
        sql += " WITHOUT ROWID";
    return sql;
}

void CDaoTableDef::CreateField(const CDaoFieldInfo& field)
{
    RequireOpen();
    if (HasField(field.m_strName))
        ThrowJetError(kErrFieldExists, field.m_strName);
    if (m_bNew) {
        m_fields.push_back(field);
        return;
    }
    // ADD COLUMN cannot add an auto-increment key, nor a NOT NULL column without a default, since
    // existing rows would have no value for it. Those cases rebuild the table.
    const bool inPlace = !(field.m_lAttributes & dbAutoIncrField) &&
                         !(field.m_bRequired && field.m_strDefaultValue.empty());
    if (inPlace) {
        m_pDatabase->Execute("ALTER TABLE " + QuoteName(m_strName) + " ADD COLUMN " + ColumnSql(field));
        Refresh();
        return;
    }
    std::vector<CDaoFieldInfo> fields = m_fields;
    fields.push_back(field);
    // Existing columns keep an empty source, which makes Rebuild copy them by name; only the new
    // last column gets an expression. The text value is not empty because a field without zero
    // length would reject ''.
    std::vector<std::string> sources(fields.size());
    // A required column without default starts from a neutral value the caller then overwrites.
    sources.back() = (field.m_nType == JetType::Text || field.m_nType == JetType::Memo) ? "'?'" : "0";
    Rebuild(fields, sources);
}

void CDaoTableDef::CreateIndex(const CDaoIndexInfo& index)
{
    RequireOpen();
    if (m_bNew) {
        m_indexes.push_back(index);
        return;
    }
    // SQLite cannot add a primary key to an existing table. The new key replaces the old one in
    // m_indexes first, because Rebuild takes its indexes from there.
    if (index.m_bPrimary) {
        std::vector<CDaoIndexInfo> keep;
        for (const auto& i : m_indexes) {
            if (!i.m_bPrimary)
                keep.push_back(i);
        }
        m_indexes = keep;
        m_indexes.push_back(index);
        Rebuild(m_fields, std::vector<std::string>(m_fields.size()));
        return;
    }
    CreateIndexNow(index);
    Refresh();
}

// Index names share one namespace across a SQLite database, so the table name goes in front: index
// "main" on "regist" becomes "regist.main". The table must already exist under m_strName.
void CDaoTableDef::CreateIndexNow(const CDaoIndexInfo& index)
{
    m_pDatabase->Execute(std::string(index.m_bUnique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
                         QuoteName(m_strName + "." + index.m_strName) + " ON " + QuoteName(m_strName) + " (" +
                         NameList(index.m_fields) + ")");
}

void CDaoTableDef::Append()
{
    RequireOpen();
    if (!m_bNew)
        ThrowJetError(kErrInvalidOperation);
    // Tables and views share one namespace in SQLite, so a view of that name also blocks the
    // table.
    if (m_pDatabase->TableExists(m_strName) || m_pDatabase->ViewExists(m_strName))
        ThrowJetError(kErrTableExists, m_strName);
    CJetTransaction tr(*m_pDatabase);
    m_pDatabase->Execute(CreateSql(m_strName, m_fields, m_indexes));
    for (const auto& i : m_indexes) {
        if (!i.m_bPrimary)
            CreateIndexNow(i);
    }
    tr.Commit();
    // Cleared only after the commit, so a failed Append leaves the definition new and its lists
    // intact.
    m_bNew = false;
    Refresh();
}

void CDaoTableDef::Open(std::string_view name)
{
    if (!m_pDatabase->TableExists(name))
        ThrowJetError(kErrObjectNotFound, name);
    m_strName = std::string(name);
    m_bOpen = true;
    m_bNew = false;
    Refresh();
}

// WITHOUT ROWID is recognised in the stored SQL and remembered, as CreateSql would otherwise turn
// such a table into a rowid table during a rebuild.
void CDaoTableDef::Refresh()
{
    m_fields = m_pDatabase->GetFieldInfos(m_strName);
    m_indexes = m_pDatabase->GetIndexInfos(m_strName);
    m_bWithoutRowid = m_pDatabase->GetTableSql(m_strName).find("WITHOUT ROWID") != std::string::npos;
}

void CDaoTableDef::Close()
{
    m_bOpen = false;
    m_bNew = false;
    m_fields.clear();
    m_indexes.clear();
}

double CDaoTableDef::GetDateLastUpdated() const
{
    RequireOpen();
    const std::string sql = m_pDatabase->GetTableSql(m_strName);
    const auto pos = sql.find("/*updated:");
    return pos == std::string::npos ? 0.0 : std::strtod(sql.c_str() + pos + 10, nullptr);
}

// The reference points into m_fields, so it lasts only until the definition is changed, refreshed
// or closed.
const CDaoFieldInfo& CDaoTableDef::GetFieldInfo(int index) const
{
    if (index < 0 || index >= GetFieldCount())
        ThrowJetError(kErrItemNotFound, std::to_string(index));
    return m_fields[static_cast<size_t>(index)];
}

const CDaoFieldInfo& CDaoTableDef::GetFieldInfo(std::string_view name) const
{
    for (const auto& f : m_fields) {
        if (f.m_strName == name)
            return f;
    }
    ThrowJetError(kErrItemNotFound, name);
}

bool CDaoTableDef::HasField(std::string_view name) const
{
    return std::any_of(m_fields.begin(), m_fields.end(), [&](const CDaoFieldInfo& f) { return f.m_strName == name; });
}

void CDaoTableDef::DeleteField(std::string_view name)
{
    RequireOpen();
    if (!HasField(name))
        ThrowJetError(kErrItemNotFound, name);
    if (m_bNew) {
        m_fields.erase(std::remove_if(m_fields.begin(), m_fields.end(),
                                      [&](const CDaoFieldInfo& f) { return f.m_strName == name; }),
                       m_fields.end());
        return;
    }
    // SQLite refuses to drop a column that an index or the primary key uses, so such a column is
    // removed by a rebuild instead.
    const bool indexed = std::any_of(m_indexes.begin(), m_indexes.end(), [&](const CDaoIndexInfo& i) {
        return std::find(i.m_fields.begin(), i.m_fields.end(), name) != i.m_fields.end();
    });
    if (!indexed) {
        m_pDatabase->Execute("ALTER TABLE " + QuoteName(m_strName) + " DROP COLUMN " + QuoteName(name));
        Refresh();
        return;
    }
    std::vector<CDaoFieldInfo> fields;
    for (const auto& f : m_fields) {
        if (f.m_strName != name)
            fields.push_back(f);
    }
    Rebuild(fields, std::vector<std::string>(fields.size()));
}

// sources[i] is the SQL expression that fills fields[i]; an empty or absent entry copies the old
// column of the same name, or leaves a new column to its default.
void CDaoTableDef::Rebuild(const std::vector<CDaoFieldInfo>& fields, const std::vector<std::string>& sources)
{
    RequireOpen();
    const std::vector<CDaoFieldInfo> oldFields = m_pDatabase->GetFieldInfos(m_strName);
    auto oldHas = [&](const std::string& n) {
        return std::any_of(oldFields.begin(), oldFields.end(), [&](const CDaoFieldInfo& f) { return f.m_strName == n; });
    };
    auto newHas = [&](const std::string& n) {
        return std::any_of(fields.begin(), fields.end(), [&](const CDaoFieldInfo& f) { return f.m_strName == n; });
    };
    // An index survives only if all its columns do: without "code", an index over "regist" and
    // "code" goes entirely, and so would a primary key.
    std::vector<CDaoIndexInfo> indexes;
    for (const auto& i : m_indexes) {
        if (std::all_of(i.m_fields.begin(), i.m_fields.end(), newHas))
            indexes.push_back(i);
    }
    std::string columns, values;
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string& n = fields[i].m_strName;
        std::string source = i < sources.size() ? sources[i] : std::string();
        if (source.empty()) {
            if (!oldHas(n))
                continue; // the default fills it
            source = QuoteName(n);
        }
        // Adding a required number "count" to a table holding "code" gives the columns code, count
        // and the values code, 0.
        columns += (columns.empty() ? "" : ", ") + QuoteName(n);
        values += (values.empty() ? "" : ", ") + source;
    }
    const std::string temp = "_zb_rebuild_" + m_strName;
    const std::string table = QuoteName(m_strName);
    // In this mode the rename leaves views and triggers that name the table as they are; otherwise
    // SQLite would check and rewrite them while the original table is gone.
    m_pDatabase->Execute("PRAGMA legacy_alter_table=ON");
    try {
        CJetTransaction tr(*m_pDatabase);
        m_pDatabase->Execute(CreateSql(temp, fields, std::vector<CDaoIndexInfo>(indexes)));
        if (!columns.empty())
            m_pDatabase->Execute("INSERT INTO " + QuoteName(temp) + " (" + columns + ") SELECT " + values +
                                 " FROM " + table);
        // Dropping the table also drops its indexes, which frees their names. They can therefore
        // be created again only after this, and after the rename, since CreateIndexNow uses the
        // final table name.
        m_pDatabase->Execute("DROP TABLE " + table);
        m_pDatabase->Execute("ALTER TABLE " + QuoteName(temp) + " RENAME TO " + table);
        for (const auto& i : indexes) {
            if (!i.m_bPrimary)
                CreateIndexNow(i);
        }
        tr.Commit();
    } catch (...) {
        m_pDatabase->Execute("PRAGMA legacy_alter_table=OFF");
        throw;
    }
    m_pDatabase->Execute("PRAGMA legacy_alter_table=OFF");
    Refresh();
}
