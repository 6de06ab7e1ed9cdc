// Table definitions: create tables with Jet-typed columns and indexes, add and drop columns.
//
//   CDaoTableDef td(&db);
//   td.Create("bord");
//   td.CreateField(TextField("code", 32, /*required*/ true, /*allowZeroLength*/ false));
//   td.CreateIndex(PrimaryIndex("bord", {"code"}));
//   td.Append();                       // CREATE TABLE and its indexes, in one transaction
//
//   td.Open("regist");                 // an existing table
//   if (!td.HasField("index")) td.CreateField(LongField("index", true, "0"));
//   td.Close();
//
// Column mapping: Text(n) is VARCHAR(n) with CHECK(length <= n) (characters, as Jet counts),
// Memo LONGTEXT, Byte TINYINT, Integer SMALLINT, Long INT, a counter INTEGER PRIMARY KEY
// AUTOINCREMENT, BigInt BIGINT, Double DOUBLE, Single FLOAT, Date DATETIME (automation date),
// Boolean BIT. Texts compare without case (COLLATE NOCASE); Required is NOT NULL; a text that
// refuses "" carries CHECK(col <> ''). Violations raise 3314 (required), 3315 (zero length),
// 3163 (too long), 3022 (duplicate key).
// The primary index takes its logical name as constraint name; other indexes are stored as
// "<table>.<name>" because SQLite forbids an index named like a table.
// Adding a column that SQLite cannot add in place (required without default, counter) and
// dropping an indexed column rebuild the table in one transaction, keeping rows and indexes.
#pragma once

#include "platform/jet/DaoDatabase.h"

#include <string>
#include <string_view>
#include <vector>

CDaoFieldInfo TextField(std::string name, long size, bool required = false, bool allowZeroLength = true);
CDaoFieldInfo MemoField(std::string name, bool required = false, bool allowZeroLength = true);
CDaoFieldInfo NumberField(std::string name, JetType type, bool required = false, std::string defaultValue = {});
CDaoFieldInfo CounterField(std::string name);
CDaoIndexInfo PrimaryIndex(std::string name, std::vector<std::string> fields);
CDaoIndexInfo PlainIndex(std::string name, std::vector<std::string> fields, bool unique = false);

class CDaoTableDef {
public:
    explicit CDaoTableDef(CDaoDatabase* pDatabase) : m_pDatabase(pDatabase) {}

    // A new definition, written to the file by Append.
    void Create(std::string_view name);
    void SetWithoutRowid(bool bWithoutRowid) { m_bWithoutRowid = bWithoutRowid; }
    // New definition: the field is kept for Append. Open definition: the column is added now.
    void CreateField(const CDaoFieldInfo& field);
    // New definition: kept for Append. Open definition: the index is created now.
    void CreateIndex(const CDaoIndexInfo& index);
    void Append();

    void Open(std::string_view name);   // 3011 when the table does not exist
    void Close();
    bool IsOpen() const { return m_bOpen; }
    const std::string& GetName() const { return m_strName; }

    // The automation date of the last design change made through this layer (0 when unknown).
    double GetDateLastUpdated() const;

    int GetFieldCount() const { return static_cast<int>(m_fields.size()); }
    const CDaoFieldInfo& GetFieldInfo(int index) const;
    const CDaoFieldInfo& GetFieldInfo(std::string_view name) const; // 3265 when missing
    bool HasField(std::string_view name) const;                     // exact name
    void DeleteField(std::string_view name);

    // Rebuilds the open table with `fields` in this order. `sources` holds, per new field, the SQL
    // expression over the old table that fills it ("" = the old column of the same name, or the
    // default when the old table has none).
    void Rebuild(const std::vector<CDaoFieldInfo>& fields, const std::vector<std::string>& sources);

private:
    void RequireOpen() const;
    void Refresh();
    std::string CreateSql(std::string_view table, const std::vector<CDaoFieldInfo>& fields,
                          const std::vector<CDaoIndexInfo>& indexes) const;
    void CreateIndexNow(const CDaoIndexInfo& index);

    CDaoDatabase* m_pDatabase;
    std::string m_strName;
    bool m_bOpen = false;
    bool m_bNew = false;
    bool m_bWithoutRowid = false;
    std::vector<CDaoFieldInfo> m_fields;
    std::vector<CDaoIndexInfo> m_indexes;
};

namespace zb::jet {
// The column definition text of a field (used by CREATE TABLE and ADD COLUMN).
std::string ColumnSql(const CDaoFieldInfo& field, std::string_view inlinePrimaryKey = {});
} // namespace zb::jet
