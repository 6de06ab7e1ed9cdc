/*
 * Keeps a list's rows in a temporary table and serves them as cells, colours, exports and quote
 * rows. Init checks the names, builds the table and maps list columns to descriptions; the owner
 * then fills the table through m_pDB, and DoQuery opens the recordset that m_rows puts in order. A
 * description's index in m_pSInfoFields is also its field number in the recordset, while
 * m_FiledPos translates a displayed column into that index. Cells, exports and copies go through
 * m_rows, so they follow the current sort order.
 */
#include "board/lists/model/ResultListModel.h"

#include "app/model/ZembraxAppCore.h"
#include "board/lists/model/ColumnOrder.h"
#include "board/lists/model/ListCellFormat.h"
#include "board/lists/model/ListCopy.h"
#include "db/DownData.h"
#include "db/ZembraxDB.h"
#include "platform/Text.h"

#include <cctype>
#include <cmath>
#include <set>

namespace {

// Table and column names go into SQL text: only plain identifiers are taken.
bool IsIdentifier(const std::string& name)
{
    // A leading digit would need quoting in SQL, and CreateTableSql quotes nothing. The cast keeps
    // bytes above 0x7F from reaching isdigit as negative values, which is undefined.
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])))
        return false;
    for (unsigned char c : name) {
        if (!(std::isalnum(c) || c == '_' || c >= 0x80))
            return false;
    }
    return true;
}

// Lets through types with a size, such as VARCHAR(20) or DECIMAL(10, 2), but no quote or semicolon
// that could end the column definition early.
bool IsTypeText(const std::string& type)
{
    if (type.empty())
        return false;
    for (unsigned char c : type) {
        if (!(std::isalnum(c) || c == '(' || c == ')' || c == ' ' || c == ','))
            return false;
    }
    return true;
}

std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool IsNumberType(const std::string& type)
{
    const std::string t = Upper(type);
    return t == "DOUBLE" || t == "LONG" || t == "INTEGRA" || t == "INTEGER" || t == "INT" || t == "SHORT";
}

void FillEntry(CDownData& e, int nDataNo, const CJetValue& v)
{
    switch (nDataNo) {
    case 1:
        // Text is parsed and a number is taken as a date value; Null leaves the entry's date as it
        // was.
        if (v.IsText())
            e.m_date = CDateTime::Parse(v.AsString());
        else if (!v.IsNull())
            e.m_date = CDateTime(v.AsDouble());
        break;
    case 2: e.m_market = v.AsString(); break;
    case 3: e.m_name = v.AsString(); break;
    case 4: e.m_field = v.AsString(); break;
    case 5: e.m_valend = v.AsDouble(); break;
    case 6: e.m_valstart = v.AsDouble(); break;
    case 7: e.m_valhight = v.AsDouble(); break;
    case 8: e.m_vallow = v.AsDouble(); break;
    case 9:
        // A Real loses its fraction towards zero, 1234.9 giving 1234; other kinds are read as
        // 64-bit integers directly, since a detour through double would lose exactness above 2^53.
        e.m_sell = v.GetKind() == CJetValue::Kind::Real ? static_cast<int64_t>(std::trunc(v.AsDouble())) : v.AsInt64();
        break;
    case 10: e.m_diff = v.AsDouble(); break;
    case 11: e.m_ratio = v.AsDouble(); break;
    default: break;
    }
}

} // namespace

CResultListModel::CResultListModel()
    : m_pDB(std::make_unique<CZembraxDB>(GetAppCore()->m_strProvider, GetAppCore()->m_strMdbPath))
{
}

CResultListModel::~CResultListModel()
{
    CloseRecordset();
    if (!m_strTable.empty())
        DropTable();
}

void CResultListModel::CloseRecordset()
{
    // m_rows works on the raw recordset pointer from DoQuery, so it lets go before the recordset
    // is released.
    m_rows.Reset(nullptr);
    m_pRS.reset();
}

bool CResultListModel::ValidNames() const
{
    if (!IsIdentifier(m_strTable))
        return false;
    for (const SInfoFields& f : m_pSInfoFields) {
        if (!IsIdentifier(f.strField) || !IsTypeText(f.strType))
            return false;
    }
    return !m_pSInfoFields.empty();
}

bool CResultListModel::Init(int count, const SInfoFields* fields, const std::string& strTable, int kind)
{
    m_colours.Read();
    m_iKind = kind;
    m_iFieldCount = count;
    m_pSInfoFields.assign(fields, fields + count);
    m_FiledPos.clear();
    if (!CColumnOrder::ValueName(kind, m_strValName)) {
        m_errReporter.Report(__FILE__, __LINE__, "CMyListCtrl3::Init", "ValName が見つかりませんでした。", true);
        return false;
    }
    m_strTable = strTable;
    if (!ValidNames()) {
        m_errReporter.Report(__FILE__, __LINE__, "CMyListCtrl3::Init", "table:" + strTable, true);
        // The emptied name makes DoQuery fail and keeps the destructor from dropping under a
        // refused name.
        m_strTable.clear();
        return false;
    }
    CreateTable();
    CreateHeader();
    return true;
}

bool CResultListModel::CreateHeader()
{
    std::vector<CColumnOrder::SColumn> columns;
    if (CColumnOrder::Read(m_iKind, m_iFieldCount, columns)) {
        for (int i = 0; i < m_iFieldCount; ++i) {
            m_pSInfoFields[i].bVisible = columns[i].bVisible;
            m_pSInfoFields[i].iColumnPos = columns[i].nPosition;
        }
    }
    columns.clear();
    for (int i = 0; i < m_iFieldCount; ++i) {
        // Positions must lie within the field count: with 3 fields, 3 or -1 is refused and the
        // list has no columns.
        const int q = m_pSInfoFields[i].iColumnPos;
        if (q < 0 || q >= m_iFieldCount) {
            m_errReporter.Report(__FILE__, __LINE__, "CMyListCtrl3::CreateHeader",
                                 zb::Sprintf("m_pSInfoFields[%d].iColumnPos = %d", i, q), true);
            m_FiledPos.clear();
            return false;
        }
        columns.push_back({m_pSInfoFields[i].bVisible, q});
    }
    // The range check lets duplicates through: positions 0, 2, 2 are all in range, yet nothing
    // holds 1, which DisplayMap refuses.
    if (!CColumnOrder::DisplayMap(columns, m_FiledPos)) {
        m_errReporter.Report(__FILE__, __LINE__, "CMyListCtrl3::CreateHeader", "iColumnPos: not every position is held",
                             true);
        return false;
    }
    return true;
}

// The columns are created in description order and selected comes last, so with SELECT * field f
// of a row is description f. Putting a column in front would shift the lookups through m_rows.
std::string CResultListModel::CreateTableSql() const
{
    std::string sql = "CREATE TEMP TABLE " + m_strTable + "( ";
    for (size_t i = 0; i < m_pSInfoFields.size(); ++i)
        sql += (i ? ", " : "") + m_pSInfoFields[i].strField + " " + m_pSInfoFields[i].strType;
    return sql + ", selected BIT DEFAULT FALSE);";
}

void CResultListModel::CreateTable()
{
    if (DropTable())
        m_pDB->ZBDBExecute(CreateTableSql());
}

bool CResultListModel::DropTable()
{
    // Looks in the catalogue of temporary tables alone, so a table of the same name in the main
    // database isn't counted; the temp. prefix below limits the drop in the same way.
    auto rs = m_pDB->OpenRecordset("SELECT count(*) FROM sqlite_temp_master WHERE type = 'table' AND name = ?;",
                                   CAdoRecordset::adOpenForwardOnly, CZembraxDB::adModeReadWrite, {m_strTable});
    if (!rs)
        return false;
    if (rs->GetCollect(0).AsInt64() == 0)
        return true;
    // SQLite refuses to drop a table while a statement is still reading, so both this count and
    // the list's own recordset are closed first.
    rs.reset();
    CloseRecordset();
    return m_pDB->ZBDBExecute("DROP TABLE temp." + m_strTable + ";");
}

// strCondition is appended to the SQL as it stands, so it needs its leading space, and values
// belong in params. On failure the previous recordset is already gone and the row count is 0.
bool CResultListModel::DoQuery(const std::string& strCondition, const std::vector<CJetValue>& params)
{
    CloseRecordset();
    m_iRowCount = 0;
    if (m_pSInfoFields.empty() || m_strTable.empty())
        return false;
    const std::string strQuery = "SELECT * FROM " + m_strTable + strCondition;
    // The list reads its rows only (the selection stays in memory); the connection stays the one
    // that holds the work table.
    m_pRS = m_pDB->Open(strQuery + " ORDER BY " + m_pSInfoFields[0].strField + " ASC;", CZembraxDB::adModeReadWrite,
                        CAdoRecordset::adOpenStatic, CAdoRecordset::adLockReadOnly, CZembraxDB::adCmdText, params);
    if (!m_pRS)
        return false;
    // When the code is description 0, the rows arrive ascending by it; the cleared flag makes the
    // next ColumnSort on it descending.
    const int nCode = FindFieldByDataId(0);
    if (nCode >= 0)
        m_pSInfoFields[nCode].iSortAsc = 0;
    m_strQuery = strQuery;
    m_queryParams = params;
    m_rows.Reset(m_pRS.get());
    m_iRowCount = m_rows.GetCount();
    return true;
}

int CResultListModel::GetFieldNoFromColumn(int nColumn) const
{
    return nColumn >= 0 && nColumn < GetColumnCount() ? m_FiledPos[nColumn] : -1;
}

int CResultListModel::GetColumnOfField(int f) const
{
    for (int c = 0; c < GetColumnCount(); ++c) {
        if (m_FiledPos[c] == f)
            return c;
    }
    return -1;
}

int CResultListModel::FindFieldByDataId(int nDataNo) const
{
    for (int i = 0; i < m_iFieldCount; ++i) {
        if (m_pSInfoFields[i].iDataNo == nDataNo)
            return i;
    }
    return -1;
}

std::string CResultListModel::FormatCell(int f, const CJetValue& value) const
{
    return CListCellFormat::FormatCell(m_pSInfoFields[f].strFormat, value);
}

std::string CResultListModel::GetCellText(int nRow, int nColumn) const
{
    const int f = GetFieldNoFromColumn(nColumn);
    if (f < 0 || !m_pRS || nRow < 0 || nRow >= m_rows.GetCount())
        return {};
    return CListCellFormat::CellText(m_pSInfoFields[f].strFormat, m_rows.Value(nRow, f));
}

// With bHtml the bSignColor flag alone decides; on screen the type must also be DOUBLE or LONG,
// and a LONG is announced to CellSign. A 0 means no sign colour.
int CResultListModel::Sign(int nColumn, const std::string& strText, bool bHtml) const
{
    const int f = GetFieldNoFromColumn(nColumn);
    if (f < 0 || !m_pSInfoFields[f].bSignColor)
        return 0;
    const std::string type = Upper(m_pSInfoFields[f].strType);
    if (!bHtml && type != "DOUBLE" && type != "LONG")
        return 0;
    return CListCellFormat::CellSign(strText, !bHtml && type == "LONG");
}

CResultListModel::Colour CResultListModel::GetCellColour(int nRow, int nColumn) const
{
    const int f = GetFieldNoFromColumn(nColumn);
    const int nSign = f >= 0 && m_pSInfoFields[f].bSignColor ? Sign(nColumn, GetCellText(nRow, nColumn), false) : 0;
    return m_colours.SignColour(nSign);
}

bool CResultListModel::ColumnSort(int f)
{
    if (!m_pRS || f < 0 || f >= m_iFieldCount) {
        m_errReporter.Report(__FILE__, __LINE__, "CMyListCtrl3::ColumnSort", "no query to sort", true);
        return false;
    }
    // A flag of 0 sorts descending and becomes 1, so the next call sorts ascending and sets it
    // back to 0.
    const bool bAscending = m_pSInfoFields[f].iSortAsc != 0;
    m_rows.Sort(f, bAscending);
    m_pSInfoFields[f].iSortAsc = bAscending ? 0 : 1;
    return true;
}

bool CResultListModel::SaveColumnOrder()
{
    std::vector<CColumnOrder::SColumn> columns;
    for (const SInfoFields& f : m_pSInfoFields)
        columns.push_back({f.bVisible, f.iColumnPos});
    // A kind without a value name has nothing to write to but still gets its columns rebuilt. A
    // failed write leaves the displayed columns as they were.
    if (!m_strValName.empty() && !CColumnOrder::Write(m_iKind, columns)) {
        m_errReporter.Report(__FILE__, __LINE__, "CMyListCtrl3::OnArrayhead", "CRegKey::SetStringValue", true);
        return false;
    }
    // CreateHeader reads the stored order back into the descriptions, so the write has to come
    // first.
    return CreateHeader();
}

std::vector<int> CResultListModel::ColumnKinds() const
{
    std::vector<int> kinds;
    for (int c = 0; c < GetColumnCount(); ++c)
        kinds.push_back(IsNumberType(m_pSInfoFields[m_FiledPos[c]].strType) ? 1 : 0);
    return kinds;
}

bool CResultListModel::ExportCsv(const std::string& strPath, const CListExport::StatusFn& setStatus)
{
    try {
        // The exporter pulls headings and cells back through this object's IListTextSource
        // methods; a failure arrives as an exception and becomes a reported false.
        CListExport::OutputListCsv(strPath, *this, setStatus, GetColumnCount(), m_iRowCount, ColumnKinds());
        return true;
    } catch (const std::exception& e) {
        m_errReporter.Report(__FILE__, __LINE__, "CMyListCtrl3::ExportCsv", strPath + "\n" + e.what(), true);
        return false;
    }
}

bool CResultListModel::ExportHtm(const std::string& strPath, const CListExport::StatusFn& setStatus)
{
    try {
        CListExport::OutputListHtml(strPath, *this, setStatus, GetColumnCount(), m_iRowCount, ColumnKinds(),
                                    GetAppCore()->m_strVersion, CListExport::kResultTags);
        return true;
    } catch (const std::exception& e) {
        m_errReporter.Report(__FILE__, __LINE__, "CMyListCtrl3::ExportHtm", strPath + "\n" + e.what(), true);
        return false;
    }
}

std::string CResultListModel::GetHeading(int nCol) const
{
    const int f = GetFieldNoFromColumn(nCol);
    return f < 0 ? std::string() : m_pSInfoFields[f].strTitle;
}

bool CResultListModel::GetRowBackground(int nRow, Colour& cr) const
{
    cr = GetRowBackground(nRow);
    return true;
}

bool CResultListModel::GetCellTextColour(int, int nCol, const std::string& strText, Colour& cr) const
{
    const int nSign = Sign(nCol, strText, true);
    cr = m_colours.SignColour(nSign);
    return nSign != 0;
}

bool CResultListModel::IsRightAligned(int nCol, int) const
{
    const int f = GetFieldNoFromColumn(nCol);
    return f >= 0 && m_pSInfoFields[f].iAlign == 1;
}

bool CResultListModel::CopyToDownData(CDownData* entries, const std::string& strDate)
{
    // Cleared before any check, so a false return leaves no old quotes behind.
    zb::lists::ClearEntries(entries);
    if (!m_pRS) {
        m_errReporter.Report(__FILE__, __LINE__, "CMyListCtrl3::CopyToDownData", "no query", true);
        return false;
    }
    const int nCode = FindFieldByDataId(0);
    if (m_iRowCount == 0 || nCode < 0)
        return false;
    int nFields[12];
    for (int d = 1; d < 12; ++d)
        nFields[d] = FindFieldByDataId(d);
    const bool bUnique = m_iKind == 5 || m_iKind == 6;
    std::set<std::string> copied;
    int n = 0;
    int nDropped = 0;
    for (int r = 0; r < m_iRowCount; ++r) {
        std::string code = m_rows.Value(r, nCode).AsString();
        // Runs before the limit test, so a repeated code is never counted as dropped: A, A, B
        // takes two entries and drops none. The first row of a code in the list's current order
        // wins.
        if (bUnique && !copied.insert(code).second)
            continue;
        if (n == kMaxEntries) {
            ++nDropped;
            continue;
        }
        CDownData& e = entries[n++];
        e.m_bStatus = true;
        e.m_code = std::move(code);
        for (int d = 1; d < 12; ++d) {
            if (nFields[d] >= 0)
                FillEntry(e, d, m_rows.Value(r, nFields[d]));
        }
        e.m_strDateTime = strDate;
    }
    zb::lists::ReportDropped(nDropped);
    return true;
}
