// What puts stocks on the board: a search of the table of stocks by code or name, the members
// of a group, a pasted or dropped code list (through table bord), an insertion of such a list
// before a board position, and the stocks with splits since a date. Each filler writes the
// document's entries from index 0 without gaps, never past the board's 5000 entries (the user
// is told how many were dropped), and sets the title and the group flags; the view then shows
// the page. Testable without a display: questions and messages go through UserServices().
#pragma once

#include "platform/DateTime.h"

#include <string>
#include <unordered_set>
#include <vector>

class CDaoRecordset;
class CDownData;
class CZembraxDocData;

class CBordFill {
public:
    // How a search ended: rows shown, nothing found (the board stays), or a failure (reported).
    enum class EResult { kShown, kNoHit, kFailed };

    explicit CBordFill(CZembraxDocData& doc) : m_doc(doc) {}

    // The date text of the newest collected data, "%Y/%m/%d"; empty when there is none.
    static std::string LastDayText();

    // The stock whose code is the text; an empty text does nothing (kNoHit without a message).
    EResult SearchCode(const std::string& strCode, bool bAppend);
    // The stocks whose name holds the text (taken literally); an empty text takes every stock.
    EResult SearchName(const std::string& strName, bool bAppend);
    // Rows of a recordset with the columns of table code onto the board: replacing it, or
    // appended with the codes already shown refused and listed. The number added, -1 when the
    // board is empty afterwards.
    int RecordsetToBord(CDaoRecordset& rs, bool bAppend, bool bSelect);
    // The same for rows already read.
    int RowsToBord(const std::vector<CDownData>& rows, bool bAppend, bool bSelect);

    // Group 0 to 19 onto the board; false when it has no member (the board is then empty and
    // the user told) or the group could not be read (reported).
    bool GroupExtra(int nGroup);

    // True when at least one line of the text is a known code; those codes are then in table
    // bord, in the text's order. Otherwise the user is told why.
    bool CheckPasteText(const std::string& strText);
    // Table bord's stocks onto the board, in its order.
    bool PasteToBord(bool bAppend, bool bSelect);
    // Table bord's stocks before board index nIndex (0 to m_NameCount); codes already anywhere
    // on the board are refused.
    bool InsertToBord(int nIndex, bool bSelect);
    // Replaces the board by table bord's stocks in the order they were written, silently; the
    // number shown, -1 (reported, board unchanged) when the table cannot be read.
    int ShowBordTable();

    // The stocks with a split on or after the date (every split when the date is invalid).
    EResult SearchBunkatu(const CDateTime& dtFrom);

private:
    EResult EasySearch(const std::string& strSql, const std::vector<std::string>& params, bool bAppend);
    // The rows whose codes are not yet shown, at most nRoom of them; the refused ones are
    // listed for the duplicate message or counted as dropped.
    std::vector<CDownData> PickNew(const std::vector<CDownData>& rows, std::unordered_set<std::string>& shown,
                                   int nRoom);
    void ClearBoard();
    // Replaces the board by the rows, as many as fit; returns the number placed.
    int ReplaceBy(const std::vector<CDownData>& rows, bool bSelect, const std::string& strDate);
    void TellDuplicates();
    void TellDropped(const std::string& strCaption);
    void SetAddedTitle(int nAdded, bool bSelect);

    CZembraxDocData& m_doc;
    std::vector<std::string> m_duplicates; // "code(name)" of the first ten refused rows
    int m_nDuplicates = 0;
    int m_nDropped = 0;                    // rows that found no room on the board
    int m_nPasteDropped = 0;               // pasted codes beyond the 5000th line
};
