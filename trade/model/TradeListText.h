// The trade list's rows as the file writers read them: the headings, the cell texts, and in
// HTML each row's text colour by the totals list's rules. The INDEX column is never written.
#pragma once

#include "app/model/ListExport.h"
#include "board/lists/model/TotalsRowStyle.h"
#include "trade/model/TradeListModel.h"

#include <vector>

class CTradeListText : public IListTextSource {
public:
    static constexpr int kExportColumns = STradeListRow::kColumns - 1;

    CTradeListText(const std::vector<STradeListRow>& rows, const STotalsColours& colours)
        : m_rows(rows), m_colours(colours)
    {
    }

    std::string GetHeading(int nCol) const override;
    std::string GetItemText(int nRow, int nCol) const override;
    bool GetCellTextColour(int nRow, int nCol, const std::string& strText, std::uint32_t& cr) const override;

    // Writes the rows to strPath: HTML for ".html"/".htm", else CSV. Throws std::system_error
    // when the file cannot be written (no partial file is left).
    void Write(const std::string& strPath, const CListExport::StatusFn& setStatus, const std::string& strVersion) const;

    static CTotalsRowStyle::SRow StyleRow(const STradeListRow& row);

private:
    const std::vector<STradeListRow>& m_rows;
    STotalsColours m_colours;
};
