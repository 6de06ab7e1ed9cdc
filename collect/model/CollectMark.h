// The mark of a collection that is storing its day. A run writes it into the main database
// before the first of the day's data is stored and takes it away only when the whole day is
// in; a mark that is still there at the next start or collection means the earlier run ended
// in the middle (killed, the machine off, a cancel or an error while storing). The day's files
// are committed so that the program's newest day (the index bars of file 00) moves on last:
// until then the program still works on the previous day, and the next collection of the
// marked day adds what is missing.
#pragma once

#include "platform/DateTime.h"

#include <optional>
#include <string>

class CDaoDatabase;

class CCollectMark {
public:
    // Writes the mark of `day` (committed at once). Throws CDaoException.
    static void Begin(CDaoDatabase& db, const CDateTime& day);
    // Removes the mark. Throws CDaoException.
    static void End(CDaoDatabase& db);
    // The marked day, if a run left its mark. Throws CDaoException.
    static std::optional<CDateTime> Pending(CDaoDatabase& db);
    // The same on the main database at `mdbPath`; nothing when it cannot be read.
    static std::optional<CDateTime> Pending(const std::string& mdbPath);
    // What the user is told of a marked day.
    static std::string InterruptedText(const CDateTime& day);
};
