// The marks of collections that are storing their day. A run writes its day's mark into the
// main database before the first of the day's data is stored and takes it away only when the
// whole day is in; a mark that is still there at the next start or collection means the run
// ended in the middle (killed, the machine off, a cancel or an error while storing). The day's
// files are committed so that the program's newest day (the index bars of file 00) moves on
// last: until then the program still works on the previous day.
//
// Later runs keep an earlier mark beside their own: the maker's service serves only the current
// day, so a day left incomplete is made whole by the historical download of the stocks that
// lack it. Each survey lists those stocks (table CollectMarkLack); a stock leaves a day's list
// when the day is stored for it, or when its download ran over the day and the source had no
// bar on it; the user may also give the day up for stocks the download cannot bring. The mark
// goes when none is left.
#pragma once

#include "platform/DateTime.h"

#include <map>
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
    // The days of the bars a download brought, per code.
    using DownloadedDays = std::map<std::string, std::set<double>>;
    // A downloaded stock leaves a day's list when the day is stored in its history file (read
    // for good: the files are closed first), or when its bars run from before the day to after
    // it without one on it. A day whose list is then empty loses its mark. Throws CDaoException.
    static void ClearStored(const std::string& mdbPath, CHistDB& hist, const DownloadedDays& downloaded);
    // The stocks of `codes` still on a day's list, by day (oldest first, codes in order).
    struct SLacking {
        CDateTime m_day;
        std::vector<std::string> m_codes;
    };
    static std::vector<SLacking> StillLacking(const std::string& mdbPath, const std::set<std::string>& codes);
    // The user gives the marked days up for these stocks: they leave every list; a day whose
    // list is then empty loses its mark. Throws CDaoException.
    static void GiveUp(const std::string& mdbPath, const std::set<std::string>& codes);
    // The stocks of table code on some list, for the historical download (code, name, field,
    // market, newest code first).
    static const char* const kLackingStocks;
    // What the user is told of a marked day, and what is offered.
    static std::string InterruptedText(const SDay& day);
    static constexpr const char* kOffer = "足りない銘柄のヒストリカルデータをダウンロードしますか?";
    // Codes as a message names them: the first ten, then how many more.
    static std::string CodeList(const std::vector<std::string>& codes);
    // Asked after a download that left stocks without their day.
    static std::string GiveUpText(const std::vector<SLacking>& lacking, const std::vector<std::string>& failed);
    static constexpr const char* kGiveUp =
        "これらの銘柄のこの日のデータをあきらめますか?（あきらめた日は次回から案内しません）";
};
