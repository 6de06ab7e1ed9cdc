// A recordset over a table, a two-table source, a view or a query, in the roles of the DAO
// recordset kinds (table with current index and Seek, dynaset, snapshot; read-only, append-only)
// and, through CAdoRecordset, of the ADO kinds.
//
// Every recordset is materialised when it opens: all rows are read at once, so moves, BOF/EOF,
// the record count, the absolute position and reading backwards from the last row are cheap and
// safe. Edits go straight to the database (each Update is one statement) and into the rows held.
//
// Two ways of use:
// 1. A class with bound members (the program's recordset classes): override GetDefaultDBName,
//    GetDefaultSQL ("[code]", "[regist],[code]", "[CollectList_FromBord]") and DoFieldExchange;
//    set m_strFilter / m_strSort (Jet syntax; parameter names such as codeParam are bound, never
//    spliced) and the parameter members, then Open(). Moves load the members; AddNew/Edit, then
//    Update writes the members that changed.
// 2. A plain recordset: CDaoRecordset rs(&db); rs.Open(dbOpenSnapshot, "SELECT ... WHERE x = ?",
//    0, {value}); read with GetFieldValue(name or position). A bare table name opens that table.
//
// Open types and options have DAO's numbers. A recordset constructed without a database opens
// its own connection to GetDefaultDBName(). Editing through a two-table source writes each
// column to the table that owns it. Errors: 3021 no current record, 3020 Update without
// AddNew/Edit, 3027 read-only, 3265 unknown field, and the database's own numbers.
#pragma once

#include "platform/jet/DaoDatabase.h"
#include "platform/jet/DaoFieldExchange.h"
#include "platform/jet/JetValue.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CDaoRecordset {
public:
    enum OpenType { kUseDefaultType = -1, dbOpenTable = 1, dbOpenDynaset = 2, dbOpenSnapshot = 4, dbOpenForwardOnly = 8 };
    enum Option { dbReadOnly = 4, dbAppendOnly = 8 };
    enum EditMode { dbEditNone = 0, dbEditInProgress = 1, dbEditAdd = 2 };

    explicit CDaoRecordset(CDaoDatabase* pDatabase = nullptr);
    virtual ~CDaoRecordset();
    CDaoRecordset(const CDaoRecordset&) = delete;
    CDaoRecordset& operator=(const CDaoRecordset&) = delete;

    virtual std::string GetDefaultDBName();
    virtual std::string GetDefaultSQL();
    virtual void DoFieldExchange(CDaoFieldExchange* pFX);

    // `strSQL` empty: the source of GetDefaultSQL. Parameters: the bound parameter members, or
    // `params` for the ? of a plain statement.
    virtual void Open(int nOpenType = kUseDefaultType, const std::string& strSQL = {}, int nOptions = 0,
                      const std::vector<CJetValue>& params = {});
    void Close();
    bool IsOpen() const { return m_bOpen; }
    void Requery();
    CDaoDatabase* GetDatabase() { return m_pDatabase; }

    bool IsBOF() const;
    bool IsEOF() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrev();
    void Move(long rows);
    long GetRecordCount() const;
    long GetAbsolutePosition() const;   // 0-based; -1 when there is no current record
    void SetAbsolutePosition(long position);

    bool CanUpdate() const;
    bool CanAppend() const;
    void AddNew();
    void Edit();
    void Update();
    void CancelUpdate();
    void Delete();
    int GetEditMode() const { return m_editMode; }

    int GetFieldCount() const { return static_cast<int>(m_columns.size()); }
    std::string GetFieldName(int index) const;
    JetType GetFieldType(int index) const;
    int GetFieldIndex(std::string_view name) const; // 3265 when missing
    CJetValue GetFieldValue(std::string_view name) const;
    CJetValue GetFieldValue(int index) const;
    // The value itself, for readers that only look at it: valid until the recordset moves,
    // changes, requeries or closes. Same errors as GetFieldValue.
    const CJetValue& GetFieldRef(int index) const;
    // The values of the current row (or of the edit buffer) by position, checked once for a
    // reader that takes several fields of each row: valid as GetFieldRef's value is.
    const CJetValue* GetRowRef() const;
    void SetFieldValue(std::string_view name, const CJetValue& value);
    void SetFieldValue(int index, const CJetValue& value);
    void SetFieldValueNull(std::string_view name) { SetFieldValue(name, CJetValue()); }
    bool IsFieldNull(std::string_view name) const { return GetFieldValue(name).IsNull(); }

    // Table-type recordsets: the index by its logical name ("" or the table name = primary).
    void SetCurrentIndex(std::string_view name);
    // Seek with "=", "<", "<=", ">", ">=" over the current index; true when a record was found
    // (it becomes current), false otherwise (no current record).
    bool Seek(std::string_view op, const std::vector<CJetValue>& keys);

    std::string m_strFilter;
    std::string m_strSort;
    int m_nDefaultType = dbOpenDynaset;

protected:
    // ADO behaviour: setting a field starts an edit, and an added row becomes current.
    bool m_bAdoBehaviour = false;

private:
    struct Column {
        std::string name;      // result name
        std::string table;     // owning source table, "" when not updatable
        std::string origin;    // column name in that table
        JetType type = JetType::Unknown;
    };
    struct Source {
        std::string table;
        std::vector<std::string> keyColumns; // "rowid" or the primary key of a WITHOUT ROWID table
        size_t keyOffset = 0;                // first hidden value of this table in a row
    };
    using Row = std::vector<CJetValue>;

    // The rows held: blocks of rows, a fixed number of values per row, so that reading a row
    // costs no allocation of its own and a growing recordset never copies the rows it holds.
    class RowStore {
    public:
        RowStore() = default;
        RowStore(RowStore&&) = default;
        RowStore& operator=(RowStore&&) = default;
        ~RowStore();
        void Reset(size_t width);                         // no rows, `width` values a row
        size_t Width() const { return m_width; }
        size_t Size() const { return m_count; }
        bool Empty() const { return m_count == 0; }
        CJetValue* operator[](size_t row) { return m_blocks[row >> m_shift].get() + (row & m_mask) * m_width; }
        const CJetValue* operator[](size_t row) const
        {
            return m_blocks[row >> m_shift].get() + (row & m_mask) * m_width;
        }
        CJetValue* Append();                              // a row at the end, every value to be set
        void Insert(size_t row, Row values);              // `values` holds one row
        void Assign(size_t row, const Row& values);
        Row Copy(size_t row) const;
        void Erase(size_t row);
        void Reorder(const std::vector<size_t>& order);   // row i becomes the old row order[i]

    private:
        void Release(size_t keep);                        // gives up the blocks from `keep` on
        std::vector<std::unique_ptr<CJetValue[]>> m_blocks;
        size_t m_width = 0;
        size_t m_count = 0;
        unsigned m_shift = 0;   // rows per block = 1 << m_shift
        size_t m_mask = 0;
    };

    void EnsureDatabase();
    void Bind();
    void Load();
    bool LoadRows();   // false when the statement's columns changed while it ran
    bool HidesStoredRows() const;
    void ParseSource(const std::string& source);
    std::string SelectHead(bool withColumns) const;
    std::string BuildSql(const std::string& strSQL, std::vector<CJetValue>& params);
    void Fill(CJetStatement& st, bool describe);
    void LoadMembers();
    void RequireCurrent() const;
    const CJetValue& CheckedFieldRef(int index) const;
    size_t ColumnIndex(std::string_view name) const;
    CJetValue& BufferValue(size_t index);
    std::vector<bool> DirtyColumns();
    void WriteUpdate(const std::vector<bool>& dirty);
    void WriteInsert(const std::vector<bool>& dirty);
    void SortByIndex();
    int CompareKey(const CJetValue* row, const std::vector<CJetValue>& keys) const;
    size_t InsertSorted(Row row);
    // The first row from `from` on for which `past` holds; rows are ordered so that it holds
    // for every row after such a row too.
    template <class Pred>
    size_t FirstRow(size_t from, Pred past) const;

    CDaoDatabase* m_pDatabase;
    std::unique_ptr<CDaoDatabase> m_ownDatabase;
    bool m_bOpen = false;
    int m_nOpenType = dbOpenDynaset;
    int m_nOptions = 0;
    std::string m_strOpenSQL;
    std::vector<CJetValue> m_openParams;

    CDaoFieldExchange m_fx;
    bool m_bBound = false;
    std::vector<Source> m_sources;
    bool m_bTableSource = false;      // the source is a table list, not a statement
    size_t m_nHidden = 0;             // key values in front of the visible values of each row
    std::vector<Column> m_columns;
    RowStore m_rows;
    long m_nCur = -1;                 // -1 BOF, size() EOF
    bool m_bCurrentDeleted = false;

    int m_editMode = dbEditNone;
    Row m_buffer;
    std::vector<bool> m_explicitDirty;
    std::vector<CJetValue> m_memberSnapshot;

    std::vector<size_t> m_indexColumns; // visible columns of the current index (table-type)
};

// Readers walk thousands of rows: a current row without an edit is answered without a call.
inline const CJetValue& CDaoRecordset::GetFieldRef(int index) const
{
    const size_t i = static_cast<size_t>(index);
    if (m_bOpen && m_editMode == dbEditNone && !m_bCurrentDeleted && i < m_columns.size() && m_nCur >= 0 &&
        static_cast<size_t>(m_nCur) < m_rows.Size())
        return m_rows[static_cast<size_t>(m_nCur)][m_nHidden + i];
    return CheckedFieldRef(index);
}
