// The user's column order of a list: which columns are shown and where. It is kept per list kind
// in the profile section Config as three characters per column, in column description order:
// "1" shown (anything else hidden), then the display position in two digits.
#pragma once

#include <string>
#include <vector>

// The columns whose order the column order dialog edits, whatever list they belong to.
class IColumnSet {
public:
    virtual ~IColumnSet() = default;
    virtual int GetCount() const = 0;
    virtual std::string GetTitle(int i) const = 0;
    virtual bool IsVisible(int i) const = 0;
    virtual int GetPosition(int i) const = 0;
    virtual void SetColumn(int i, int nPosition, bool bVisible) = 0;
    // A column that always stays shown (the stock code).
    virtual bool IsPinned(int i) const = 0;
};

class CColumnOrder {
public:
    struct SColumn {
        bool bVisible = true;
        int nPosition = 0;
    };
    // One row of the column order dialog, top to bottom.
    struct SRow {
        std::string strTitle;
        bool bChecked = false;
    };

    // The profile value that keeps a list kind's order: 1 "Search1" ... 5 "Search5", 6
    // "SearchMemo", 101 "SearchU1", 102 "SearchU2", 50 "" (the historical list keeps none).
    // False for a kind without a list.
    static bool ValueName(int nKind, std::string& strName);

    // The stored text for n columns, or false when it is not exactly 3n characters with two
    // digits each and positions that are a permutation of 0 .. n-1 (then it is ignored in full).
    static bool Parse(const std::string& strText, int n, std::vector<SColumn>& columns);
    static std::string Format(const std::vector<SColumn>& columns);

    // Reads and writes the value of a kind in the profile (nothing for a kind without a name).
    static bool Read(int nKind, int n, std::vector<SColumn>& columns);
    static bool Write(int nKind, const std::vector<SColumn>& columns);

    // The description shown in each list column: visible columns in position order. False when
    // the positions are not a permutation of 0 .. n-1 (the map then holds the columns before the
    // first gap).
    static bool DisplayMap(const std::vector<SColumn>& columns, std::vector<int>& map);

    // The columns in position order, for the dialog's rows (a position no column holds is skipped).
    static std::vector<int> InPositionOrder(const IColumnSet& set);
    // The dialog's OK: each row gives the first column of its title its position and visibility;
    // a pinned column stays visible.
    static void ApplyRows(IColumnSet& set, const std::vector<SRow>& rows);
};
