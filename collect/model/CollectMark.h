// The marks of collections that are storing their day. A run writes its day's mark into the
// main database before the first of the day's data is stored and takes it away only when the
// whole day is in; a mark that is still there at the next start or collection means the run
// ended in the middle (killed, the machine off, a cancel or an error while storing). The day's
// files are committed so that the program's newest day (the index bars of file 00) moves on
// last: until then the program still works on the previous day.
//
// Later runs keep an earlier mark beside their own: the maker's service serves only the current
// day, so a day left incomplete is made whole by the historical download of the stocks that
// lack it. Each survey lists those stocks (table CollectMarkLack); the mark goes when none is
// left: when the day's collection is run again, or when their downloaded histories are stored.
#pragma once

#include "platform/DateTime.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

class CDaoDatabase;
class CHistDB;

class CCollectMark {
public:
    // A marked day and the number of stocks of table code that lack its bar.
    struct SDay {
        CDateTime m_day;
        size_t m_nLacking = 0;
    };

    // Writes the mark of `day` (committed at once); marks of other days stay. Throws
    // CDaoException.
    static void Begin(CDaoDatabase& db, const CDateTime& day);
    // Removes the mark of `day`. Throws CDaoException.
    static void End(CDaoDatabase& db, const CDateTime& day);
    // The oldest marked day, if any. Throws CDaoException.
    static std::optional<CDateTime> Pending(CDaoDatabase& db);
    // The same on the main database at `mdbPath`; nothing when it cannot be read.
    static std::optional<CDateTime> Pending(const std::string& mdbPath);
    // Every marked day with the stocks that lack it, oldest first; the lists are stored in
    // table CollectMarkLack, and a day that no stock lacks loses its mark. Throws CDaoException.
    static std::vector<SDay> Survey(const std::string& mdbPath, CHistDB& hist);
    // The stocks whose histories were stored leave the lists; a day whose list is then empty
    // loses its mark. Throws CDaoException.
    static void ClearStored(const std::string& mdbPath, const std::set<std::string>& codes);
    // The stocks of table code on some list, for the historical download (code, name, field,
    // market, newest code first).
    static const char* const kLackingStocks;
    // What the user is told of a marked day, and what is offered.
    static std::string InterruptedText(const SDay& day);
    static constexpr const char* kOffer = "足りない銘柄のヒストリカルデータをダウンロードしますか?";
};
