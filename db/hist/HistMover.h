// One run of CHistDB::J2HistDBJ: copies the bars of the old table `data` of the main database
// into the history files, one stock code at a time, with the engine doing the copying.
// The move is idempotent: a bar that a history file already holds (from an interrupted earlier
// move, or collected since) is kept, so a move that failed once neither fails forever nor loses
// newer bars when it runs again.
#pragma once

#include <algorithm>
#include <string>

class CDaoDatabase;
class CHistDB;

class CHistMover {
public:
    explicit CHistMover(CHistDB& histDB);

    bool Run();

    // "59秒", "1分01秒", "3分", "2時間03分": the estimate shown while codes are copied.
    static std::string RemainingTimeText(long long seconds);
    // The progress text of one copied code (permille: the part still to do, in thousandths).
    static std::string ProgressText(const std::string& code, int done, int total, int permille,
                                    long long remainingSeconds);
    // The part still to do after `done` of `total` codes, in thousandths.
    static int PermilleLeft(int done, int total) { return std::max(0, 1000 - done * 1000 / total); }
    // The first text, by the number of rows of the old table.
    static std::string GroupingText(long long rows);

private:
    bool MoveCodes(CDaoDatabase& mdb);
    static void EnsureCodeIndex(CDaoDatabase& mdb);

    CHistDB& m_histDB;
};
