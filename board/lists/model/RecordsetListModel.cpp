/*
 * Runs a list over a recordset: MakeList_Dao reads the field definition and the column order,
 * opens the recordset and takes its rows; the cell, sort and copy methods then work on that
 * result. Three numberings meet here. A list column leads through m_columns to a description index
 * f, and m_fieldIndex leads from f to a recordset field k, with -1 for no match at both steps.
 * List rows pass through m_rows, so cells, copies and sorts agree on the row order.
 */
#include "board/lists/model/RecordsetListModel.h"

#include "board/lists/model/ColumnOrder.h"
#include "board/lists/model/ListCellFormat.h"
#include "board/lists/model/ListCopy.h"
#include "db/DownData.h"
#include "platform/DbException.h"
#include "platform/UserServices.h"

#include <cmath>
#include <set>

namespace {

const CJetValue kNull;

} // namespace

CRecordsetListModel::CRecordsetListModel(CInfoDao* pInfo) : m_pInfo(pInfo)
{
    // -1 marks an entry without a field; MappedValue then answers with kNull.
    for (int& n : m_nFieldMap)
        n = -1;
    m_colours.Read();
}

bool CRecordsetListModel::ReadColumnOrder()
{
    if (!m_pInfo)
        return false;
    const int n = m_pInfo->GetCount();
    std::vector<CColumnOrder::SColumn> stored;
    // When nothing valid is stored, the positions and visibility already in the description stay
    // in force.
    if (CColumnOrder::Read(m_pInfo->m_nKind, n, stored)) {
        for (int i = 0; i < n; ++i) {
            m_pInfo->m_bVisible[i] = stored[i].bVisible ? 1 : 0;
            m_pInfo->m_nPosition[i] = stored[i].nPosition;
        }
    }
    m_columns.clear();
    // Collects the visible columns by position; a hidden column uses up its position without
    // entering the list. Positions {2, 0, 1} with column 0 hidden give m_columns {1, 2}.
    for (int p = 0; p < n; ++p) {
        for (int i = 0; i < n; ++i) {
            if (m_pInfo->m_nPosition[i] == p) {
                if (m_pInfo->m_bVisible[i])
                    m_columns.push_back(i);
                break;
            }
        }
    }
    return true;
}

bool CRecordsetListModel::MakeList_Dao()
{
    if (!m_pInfo)
        return false;
    if (m_pInfo->m_nSource == 0)
        m_pInfo->ReadTableFields();
    else if (m_pInfo->m_nSource == 1)
        m_pInfo->ReadQueryFields();
    else
        return false;
    if (!ReadColumnOrder())
        return false;
    CDaoRecordset& rs = *m_pInfo->m_pRecordset;
    // The rows are dropped before the recordset closes, so a failure below leaves an empty list
    // instead of row numbers into a closed recordset.
    m_rows.Reset(nullptr);
    m_nCount = 0;
    try {
        if (rs.IsOpen())
            rs.Close();
        rs.m_strFilter = m_pInfo->m_strFilter;
        rs.m_strSort = m_pInfo->m_strSort;
        rs.Open(CDaoRecordset::dbOpenDynaset, m_pInfo->m_strSQL, 0, m_pInfo->m_filterParams);
        // Fields are matched by exact name because the recordset's source may deliver them in
        // another order than the definition. A description without a match keeps -1 and its cells
        // stay empty.
        m_fieldIndex.assign(m_pInfo->GetCount(), -1);
        for (int i = 0; i < m_pInfo->GetCount(); ++i) {
            for (int k = 0; k < rs.GetFieldCount(); ++k) {
                if (rs.GetFieldName(k) == m_pInfo->m_strFieldName[i]) {
                    m_fieldIndex[i] = k;
                    break;
                }
            }
        }
        m_rows.Reset(&rs);
        m_nCount = m_rows.GetCount();
    } catch (const CDaoException& e) {
        m_errReporter.ReportDaoException(&e, __FILE__, __LINE__, "CMyListCtrl2::MakeList_Dao", "");
        return false;
    }
    return true;
}

int CRecordsetListModel::GetFieldNoFromColumn(int nColumn) const
{
    return nColumn >= 0 && nColumn < GetColumnCount() ? m_columns[nColumn] : -1;
}

int CRecordsetListModel::FindColumnByTitle(const std::string& strTitle) const
{
    for (int c = 0; c < GetColumnCount(); ++c) {
        if (m_pInfo->m_strCaption[m_columns[c]] == strTitle)
            return c;
    }
    return -1;
}

std::string CRecordsetListModel::GetHeading(int nColumn) const
{
    const int f = GetFieldNoFromColumn(nColumn);
    return f < 0 ? std::string() : m_pInfo->m_strCaption[f];
}

std::string CRecordsetListModel::FormatCell(int f, const CJetValue& value) const
{
    return CListCellFormat::FormatCell(m_pInfo->m_strFormat[f], value);
}

int CRecordsetListModel::FieldIndex(int f) const
{
    return f >= 0 && f < static_cast<int>(m_fieldIndex.size()) ? m_fieldIndex[f] : -1;
}

std::string CRecordsetListModel::GetCellText(int nRow, int nColumn) const
{
    const int f = GetFieldNoFromColumn(nColumn);
    const int k = FieldIndex(f);
    // A valid k also proves that f is valid, since FieldIndex gives -1 for a negative f; the
    // format lookup below relies on this.
    if (k < 0 || nRow < 0 || nRow >= m_rows.GetCount())
        return {};
    return CListCellFormat::CellText(m_pInfo->m_strFormat[f], m_rows.Value(nRow, k));
}

CRecordsetListModel::Colour CRecordsetListModel::GetCellColour(int nRow, int nColumn) const
{
    const int f = GetFieldNoFromColumn(nColumn);
    if (f < 0 || !m_pInfo->m_nSignColor[f])
        return m_colours.m_colTextD;
    const JetType type = m_pInfo->m_nFieldType[f];
    // The definition's type decides: columns other than these two integer and two floating types
    // keep the default colour even when sign colouring is on.
    const bool bInteger = type == JetType::Integer || type == JetType::Long;
    if (!bInteger && type != JetType::Single && type != JetType::Double)
        return m_colours.m_colTextD;
    // The sign comes from the shown text, not the stored value: with "%.2f", -0.001 shows as
    // "-0.00" and gets the default colour.
    return m_colours.SignColour(CListCellFormat::CellSign(GetCellText(nRow, nColumn), bInteger));
}

CRecordsetListModel::SortResult CRecordsetListModel::OnColumnclick(int nColumn)
{
    const int f = GetFieldNoFromColumn(nColumn);
    if (f < 0)
        return SortResult::Failed;
    if (m_pInfo->m_nFieldType[f] == JetType::Memo) {
        UserServices().MessageBox("memoでの並び替えは出来ません", "", MB_OK);
        return SortResult::Memo;
    }
    const int k = FieldIndex(f);
    if (k < 0 || !m_pInfo->m_pRecordset->IsOpen())
        return SortResult::Failed;
    // m_bDescending holds the direction of the coming sort, not of the last one. It starts at 1,
    // so the first click sorts descending, and the flip below makes the second ascending.
    m_rows.Sort(k, !m_pInfo->m_bDescending[f]);
    m_pInfo->m_bDescending[f] = m_pInfo->m_bDescending[f] ? 0 : 1;
    return SortResult::Sorted;
}

bool CRecordsetListModel::SaveColumnOrder()
{
    std::vector<CColumnOrder::SColumn> columns;
    // Entries go out in description order, hidden ones included, which is the order
    // ReadColumnOrder assigns them in when reading back.
    for (int i = 0; i < m_pInfo->GetCount(); ++i)
        columns.push_back({m_pInfo->m_bVisible[i] != 0, m_pInfo->m_nPosition[i]});
    return CColumnOrder::Write(m_pInfo->m_nKind, columns);
}

const CJetValue& CRecordsetListModel::GetFieldValue(int nRow, int f) const
{
    // The answer is a reference, so the fallback has to be the file-level kNull, which outlives
    // the call.
    const int k = f >= 0 && f < m_pInfo->GetCount() ? FieldIndex(f) : -1;
    return k >= 0 && nRow >= 0 && nRow < m_nCount ? m_rows.Value(nRow, k) : kNull;
}

const CJetValue& CRecordsetListModel::MappedValue(int nRow, int nEntry) const
{
    // m_nFieldMap holds recordset field numbers directly, so hiding or moving list columns does
    // not change what is copied.
    const int k = m_nFieldMap[nEntry];
    return k >= 0 && k < m_pInfo->m_pRecordset->GetFieldCount() ? m_rows.Value(nRow, k) : kNull;
}

bool CRecordsetListModel::CopyToDownData(CDownData* entries, const std::string& strDate)
{
    // The target is cleared before the checks, so a false result leaves it empty rather than with
    // its former rows.
    zb::lists::ClearEntries(entries);
    if (m_nCount == 0 || m_nFieldMap[MAP_CODE] < 0)
        return false;
    std::set<std::string> copied;
    int n = 0;
    int nDropped = 0;
    for (int r = 0; r < m_nCount; ++r) {
        std::string code = MappedValue(r, MAP_CODE).AsString();
        // For kind 5 the first row of a code in the present list order wins. Repeats are skipped
        // before the capacity test and so are not counted as dropped.
        if (m_pInfo->m_nKind == 5 && !copied.insert(code).second)
            continue;
        // The loop runs on after the target is full to count the rest: 5003 rows to copy give 5000
        // entries and nDropped 3.
        if (n == zb::lists::kMaxEntries) {
            ++nDropped;
            continue;
        }
        CDownData& e = entries[n++];
        e.m_bStatus = true;
        e.m_code = std::move(code);
        const CJetValue& date = MappedValue(r, MAP_DATE);
        // A date may be stored as text, which is parsed, or as a number, which CDateTime takes as
        // it is. Null leaves the date as ClearEntries set it.
        if (!date.IsNull())
            e.m_date = date.IsText() ? CDateTime::Parse(date.AsString()) : CDateTime(date.AsDouble());
        e.m_valend = MappedValue(r, MAP_CLOSE).AsDouble();
        const CJetValue& volume = MappedValue(r, MAP_VOLUME);
        // A volume stored as a real is cut toward zero, 1234.9 to 1234; other kinds are read as
        // 64-bit integers directly.
        e.m_sell = volume.GetKind() == CJetValue::Kind::Real ? static_cast<int64_t>(std::trunc(volume.AsDouble()))
                                                             : volume.AsInt64();
        e.m_valstart = MappedValue(r, MAP_OPEN).AsDouble();
        e.m_valhight = MappedValue(r, MAP_HIGH).AsDouble();
        e.m_vallow = MappedValue(r, MAP_LOW).AsDouble();
        e.m_market = MappedValue(r, MAP_MARKET).AsString();
        e.m_name = MappedValue(r, MAP_NAME).AsString();
        e.m_field = MappedValue(r, MAP_SECTOR).AsString();
        e.m_diff = MappedValue(r, MAP_CHANGE).AsDouble();
        e.m_ratio = MappedValue(r, MAP_RATIO).AsDouble();
        e.m_strDateTime = strDate;
    }
    zb::lists::ReportDropped(nDropped);
    return true;
}
