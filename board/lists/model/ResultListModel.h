// The result list over a work table without its window: the column descriptions, the work table
// (a temporary table on the list's own connection, which the owner fills through m_pDB), the
// query with its rows, the column order, cell texts and colours, sorting with the selection kept,
// the CSV and HTML export and the copy of the rows into quote rows. The list control shows it.
#pragma once

#include "app/model/ListExport.h"
#include "board/lists/model/InfoFields.h"
#include "board/lists/model/ListColours.h"
#include "board/lists/model/ListCopy.h"
#include "board/lists/model/ListRowOrder.h"
#include "core/ErrorReporter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAdoRecordset;
class CDownData;
class CZembraxDB;

class CResultListModel : public IListTextSource {
public:
    using Colour = std::uint32_t;
    enum { KIND_HISTORICAL = 50 };
    static constexpr int kMaxEntries = zb::lists::kMaxEntries; // quote rows of a copy

    // The list's own connection to the main database of the application core.
    CResultListModel();
    ~CResultListModel() override;
    CResultListModel(const CResultListModel&) = delete;
    CResultListModel& operator=(const CResultListModel&) = delete;

    // Reads the colours, copies the descriptions, creates the work table and the columns.
    // False (nothing created) for an unknown kind or a table or column name that is not a plain
    // identifier.
    bool Init(int count, const SInfoFields* fields, const std::string& strTable, int kind);
    // The columns from the descriptions and the stored order of the kind.
    bool CreateHeader();
    // "CREATE TEMP TABLE name( f0 type0, f1 type1, ..., selected BIT DEFAULT FALSE);"
    std::string CreateTableSql() const;
    void CreateTable();
    // Drops the work table when it exists; never a table of the main database.
    bool DropTable();

    // The rows of the work table that satisfy the condition (empty, or " WHERE ..." with ? for
    // each parameter), in the order of description 0.
    bool DoQuery(const std::string& strCondition, const std::vector<CJetValue>& params = {});

    int GetColumnCount() const { return static_cast<int>(m_FiledPos.size()); }
    // The description shown in a list column, -1 for none.
    int GetFieldNoFromColumn(int nColumn) const;
    // The list column showing a description, -1 when it is hidden.
    int GetColumnOfField(int f) const;
    int FindFieldByDataId(int nDataNo) const;
    std::string FormatCell(int f, const CJetValue& value) const;
    // The text of a cell; "N/A" for Null or a database value that cannot be read.
    std::string GetCellText(int nRow, int nColumn) const;
    // The text colour of a cell: the sign colours in sign-coloured DOUBLE and LONG columns.
    Colour GetCellColour(int nRow, int nColumn) const;
    Colour GetRowBackground(int nRow) const { return m_colours.RowBackground(nRow); }

    // Sorts by a description: ascending when its flag is nonzero, then the flag turns. The
    // selection stays with its rows.
    bool ColumnSort(int f);
    bool IsSelected(int nRow) const { return m_rows.IsSelected(nRow); }
    void SetSelected(int nRow, bool bSelected) { m_rows.SetSelected(nRow, bSelected); }

    // Stores the descriptions' order and visibility for the kind and rebuilds the columns.
    bool SaveColumnOrder();

    // Writes the rows as shown; false (reported) when the file cannot be written.
    bool ExportCsv(const std::string& strPath, const CListExport::StatusFn& setStatus);
    bool ExportHtm(const std::string& strPath, const CListExport::StatusFn& setStatus);

    // Fills an array of kMaxEntries quote rows from the query's rows in the list's order; kinds
    // 5 and 6 skip codes already copied. Rows past kMaxEntries are dropped and the user is told
    // how many. False when there is no query or it has no rows.
    bool CopyToDownData(CDownData* entries, const std::string& strDate);

    // IListTextSource
    std::string GetHeading(int nCol) const override;
    std::string GetItemText(int nRow, int nCol) const override { return GetCellText(nRow, nCol); }
    bool GetRowBackground(int nRow, Colour& cr) const override;
    bool GetCellTextColour(int nRow, int nCol, const std::string& strText, Colour& cr) const override;
    bool IsRightAligned(int nCol, int nKind) const override;

    CErrorReporter m_errReporter;
    SListColours m_colours;
    std::string m_strQuery;                 // "SELECT * FROM table" + condition
    std::vector<CJetValue> m_queryParams;
    int m_iFieldCount = 0;
    std::vector<SInfoFields> m_pSInfoFields;
    std::vector<int> m_FiledPos;            // list column -> description
    std::string m_strTable;
    int m_iKind = 0;
    std::string m_strValName;
    std::unique_ptr<CZembraxDB> m_pDB;
    std::shared_ptr<CAdoRecordset> m_pRS;
    int m_iRowCount = 0;

private:
    bool ValidNames() const;
    std::vector<int> ColumnKinds() const;
    int Sign(int nColumn, const std::string& strText, bool bHtml) const;
    void CloseRecordset();

    CListRowOrder m_rows;
};
