// The start-up conversion of the old single-file layout: a main database that still holds the
// table `data` of every stock's bars has them moved into the history files (after the user
// agreed and the disk has room), then the old table dropped and the main database compacted.
// The application's IsDataTableinZembraxJ runs it; start-up goes on only on true.
#pragma once

#include <cstdint>
#include <string>

class CErrorReporter;
class CHistDB;

class CDataTableConversion {
public:
    // `reporter` is the application's; `histDB` the application's history database object.
    CDataTableConversion(CHistDB& histDB, CErrorReporter& reporter);

    // True when there was nothing to convert or the bars were moved and the old table dropped;
    // false when the user declined, the disk is short or a step up to the drop failed.
    bool IsDataTableinZembraxJ();

    // "数十秒" ... "数時間": how long a move of that many rows may take.
    static std::string DurationText(long long rows);
    // The space the conversion needs for a main database of that size.
    static uint64_t RequiredSpace(uint64_t mdbSize) { return mdbSize + mdbSize / 10; }

private:
    bool Convert();
    bool DropOldTable();
    void AskToDeleteForSpace(uint64_t freeSpace, uint64_t required);
    bool EndWithoutConversion();
    bool RemoveTree(const std::string& path, const std::string& note);

    CHistDB& m_histDB;
    CErrorReporter& m_reporter;
    std::string m_strFolder;
    std::string m_strMdbPath;
};
