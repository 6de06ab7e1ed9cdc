// What the user does with the selected tiles: select all, none or the opposite, the drag rules
// of the mouse, copying the selected codes, taking them off the board, and moving them to
// another board position, which on a group's board can save the new order into the group.
// Testable without a display: questions go through UserServices().
#pragma once

#include <string>
#include <vector>

class CDownData;
class CZembraxDocData;

class CBordSelection {
public:
    explicit CBordSelection(CZembraxDocData& doc) : m_doc(doc) {}

    void SelectAll();
    void SelectNone();
    void SelectInvert();

    // Drag modes: 0 no button down, 1 plain press (flip, then go on as 2 or 3), 2 select
    // (Shift), 3 deselect (Ctrl), 4 flip (Shift and Ctrl).
    static int DragModeOf(bool bShift, bool bCtrl);
    // Applies the mode to an entry in use; a plain press becomes 2 or 3 by what it made of the
    // first entry. Returns whether the entry changed.
    static bool ApplyDrag(CDownData& entry, int& nDragMode);

    // The selected codes, each followed by "\r\n", in board order; the count in *pCount.
    std::string SelectedCodes(int* pCount) const;
    // Copies the selected codes to the clipboard; -1 when the clipboard failed, else the count.
    int SelCopy() const;
    // Takes the selected entries off the board (their codes go to the clipboard); the board
    // keeps the others in their order and shows "削除後のリスト".
    void SelBordDel();

    // The board positions in their new order when the selected of `selected` move to nTarget
    // (at or after the last entry: to the end). *pInsert: where the moved block starts.
    static std::vector<int> MoveOrder(const std::vector<bool>& selected, int nTarget, int* pInsert);

    enum class EMove { kNone, kMoved, kFailed };
    // Moves the selected entries before board position nTarget, keeping their order and
    // their selection; a target outside the board (negative) or no selection changes nothing.
    // On a group's board the new order may be saved into the group (asked once per group
    // load); a failed save is reported and leaves board and group as they were.
    EMove SelBordMove(int nTarget);

private:
    int EntriesInUse() const;
    // Rewrites the group's order to follow the codes; rows whose stocks are not on the board
    // keep their order after them. One transaction; false after a reported failure.
    bool SaveGroupOrder(const std::vector<std::string>& codes);

    CZembraxDocData& m_doc;
};
