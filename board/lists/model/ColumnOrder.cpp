/*
 * Converts a list's column layout between the profile text and SColumn entries, and derives
 * display orders from it. Read and Write look up the value name of the kind, then go through Parse
 * and Format; DisplayMap turns the entries into the visible columns. The two IColumnSet functions
 * serve the dialog: InPositionOrder gives the order of its rows and ApplyRows writes the edited
 * rows back.
 */
#include "board/lists/model/ColumnOrder.h"

#include "platform/ProfileStore.h"
#include "platform/Text.h"

#include <cctype>

namespace {

constexpr const char* kSection = "Config";

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

} // namespace

bool CColumnOrder::ValueName(int nKind, std::string& strName)
{
    switch (nKind) {
    case 1: case 2: case 3: case 4: case 5: strName = "Search" + std::to_string(nKind); return true;
    case 6: strName = "SearchMemo"; return true;
    case 50: strName.clear(); return true;
    case 101: strName = "SearchU1"; return true;
    case 102: strName = "SearchU2"; return true;
    default: strName.clear(); return false;
    }
}

bool CColumnOrder::Parse(const std::string& strText, int n, std::vector<SColumn>& columns)
{
    if (n <= 0 || strText.size() != static_cast<size_t>(3 * n))
        return false;
    // Parsing goes into a local copy so that a refusal halfway leaves the caller's columns
    // unchanged. For n = 3, "100002101" reads as column 0 shown at 0, column 1 hidden at 2 and
    // column 2 shown at 1.
    std::vector<SColumn> parsed(n);
    std::vector<bool> taken(n, false);
    for (int i = 0; i < n; ++i) {
        const char* p = strText.data() + 3 * i;
        if (!IsDigit(p[1]) || !IsDigit(p[2]))
            return false;
        const int nPos = (p[1] - '0') * 10 + (p[2] - '0');
        // With n entries, each below n and none repeated, the positions must fill 0 to n-1 without
        // a gap.
        if (nPos >= n || taken[nPos])
            return false;
        taken[nPos] = true;
        parsed[i] = {p[0] == '1', nPos};
    }
    columns = std::move(parsed);
    return true;
}

std::string CColumnOrder::Format(const std::vector<SColumn>& columns)
{
    std::string text;
    for (const SColumn& c : columns)
        text += zb::Sprintf("%c%02d", c.bVisible ? '1' : '0', c.nPosition);
    return text;
}

bool CColumnOrder::Read(int nKind, int n, std::vector<SColumn>& columns)
{
    std::string strName;
    // Kind 50 passes ValueName with a cleared name, hence the second test.
    if (!ValueName(nKind, strName) || strName.empty())
        return false;
    const CProfileStore store;
    return Parse(store.GetString(kSection, strName, ""), n, columns);
}

bool CColumnOrder::Write(int nKind, const std::vector<SColumn>& columns)
{
    std::string strName;
    if (!ValueName(nKind, strName) || strName.empty())
        return false;
    CProfileStore store;
    return store.WriteString(kSection, strName, Format(columns));
}

bool CColumnOrder::DisplayMap(const std::vector<SColumn>& columns, std::vector<int>& map)
{
    const int n = static_cast<int>(columns.size());
    std::vector<int> holder(n, -1);
    for (int i = 0; i < n; ++i) {
        const int p = columns[i].nPosition;
        // The first column at a position wins. A duplicate or out-of-range position therefore
        // leaves another slot at -1, which the second loop reports.
        if (p >= 0 && p < n && holder[p] < 0)
            holder[p] = i;
    }
    map.clear();
    for (int p = 0; p < n; ++p) {
        if (holder[p] < 0)
            return false;
        if (columns[holder[p]].bVisible)
            map.push_back(holder[p]);
    }
    return true;
}

std::vector<int> CColumnOrder::InPositionOrder(const IColumnSet& set)
{
    std::vector<int> order;
    for (int p = 0; p < set.GetCount(); ++p) {
        for (int i = 0; i < set.GetCount(); ++i) {
            if (set.GetPosition(i) == p) {
                order.push_back(i);
                break;
            }
        }
    }
    return order;
}

void CColumnOrder::ApplyRows(IColumnSet& set, const std::vector<SRow>& rows)
{
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        for (int i = 0; i < set.GetCount(); ++i) {
            if (set.GetTitle(i) == rows[r].strTitle) {
                // The row index becomes the position, for hidden columns too. A column that no row
                // names keeps its old place.
                set.SetColumn(i, r, rows[r].bChecked || set.IsPinned(i));
                break;
            }
        }
    }
}
