/*
 * Serves the finished rows to the list writers as headings, cell texts and row colours, and starts
 * the HTML or CSV output. Write hands the object itself to CListExport, which reads the cells back
 * through these methods. The rows are held by reference, so they must outlive the object.
 */
#include "trade/model/TradeListText.h"

std::string CTradeListText::GetHeading(int nCol) const
{
    return nCol >= 0 && nCol < STradeListRow::kColumns ? CTradeListModel::Headers()[static_cast<size_t>(nCol)] : "";
}

std::string CTradeListText::GetItemText(int nRow, int nCol) const
{
    if (nRow < 0 || static_cast<size_t>(nRow) >= m_rows.size() || nCol < 0 || nCol >= STradeListRow::kColumns)
        return std::string();
    const std::string& text = m_rows[static_cast<size_t>(nRow)].cells[static_cast<size_t>(nCol)];
    // A number cell holds the number alone, for the spreadsheet that reads the file.
    const std::string_view mark = STradeListRow::kMark;
    // MakeRow marks numeric columns only, so no mark reaches the file. The mark is longer than one
    // byte, hence the cut by its size.
    if (CTradeListModel::ColumnKinds()[static_cast<size_t>(nCol)] != 0 && text.starts_with(mark))
        return text.substr(mark.size());
    return text;
}

CTotalsRowStyle::SRow CTradeListText::StyleRow(const STradeListRow& row)
{
    return {row.cells[0], row.cells[1], row.cells[5], row.cells[6]};
}

bool CTradeListText::GetCellTextColour(int nRow, int, const std::string&, std::uint32_t& cr) const
{
    if (nRow < 0 || static_cast<size_t>(nRow) >= m_rows.size())
        return false;
    // The column plays no part: every cell of a row gets one colour.
    cr = CTotalsRowStyle::TextColour(m_colours, StyleRow(m_rows[static_cast<size_t>(nRow)]));
    return true;
}

void CTradeListText::Write(const std::string& strPath, const CListExport::StatusFn& setStatus,
                           const std::string& strVersion) const
{
    const int nRows = static_cast<int>(m_rows.size());
    if (CListExport::IsHtmlPath(strPath))
        CListExport::OutputListHtml(strPath, *this, setStatus, kExportColumns, nRows, CTradeListModel::ColumnKinds(),
                                    strVersion);
    else
        CListExport::OutputListCsv(strPath, *this, setStatus, kExportColumns, nRows, CTradeListModel::ColumnKinds());
}
