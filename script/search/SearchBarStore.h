// The bars of the stocks of one screening. The history files stay open with their prepared
// statements for the whole screening (one reader, on the thread that runs the scripts), and the
// bars last read of a few codes are kept, so that the functions of a stock's expressions read
// its history once for the deepest reach they need instead of once per call; a second code
// that every stock's expression names (an index for a beta) is read once per screening.
//
// The bars given out are exactly those of a read of the newest `need` bars: a read of more bars
// holds the same newest bars (weekly and monthly bars included), so a kept read serves every
// smaller request.
#pragma once

#include "platform/DateTime.h"
#include "series/QuoteBars.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CHistBarStream;
class CHistQuotes2;

class CSearchBarStore {
public:
    CSearchBarStore();
    ~CSearchBarStore();
    CSearchBarStore(const CSearchBarStore&) = delete;
    CSearchBarStore& operator=(const CSearchBarStore&) = delete;

    // Empties `series`, gives it the code and fills it with the newest `need` bars (0 or less:
    // all) of `code` in `period` up to `base` (a date of 0: no bound), oldest first,
    // split-adjusted when `adjust` is set. Returns the bar count. Throws CDaoException when the
    // stock's history file cannot be opened or read.
    int Read(CHistQuotes2& series, const std::string& code, int period, const CDateTime& base, bool adjust,
             int need);
    // As Read, but `series` gets every bar of the kept read that serves the request (at least
    // the newest `need` where the history has them, oldest first), and only when it does not
    // hold them yet: `held` names the read the series holds (0 none) and follows it. A series
    // filled so must change through this call only. Returns the bar count.
    int ReadWhole(CHistQuotes2& series, uint64_t& held, const std::string& code, int period, const CDateTime& base,
                  bool adjust, int need);
    // Forgets every kept read and closes the files (end of a screening).
    void Close();
    // Reads that went to a history file since the store was made or last closed.
    size_t FileReads() const { return m_nFileReads; }

    // Reads kept at once: the current stock, a few second codes.
    static constexpr size_t kKeptReads = 4;
    // The fewest bars a read that goes to the file takes: most functions of a stock then share
    // the first read.
    static constexpr int kMinRead = 100;

private:
    struct SRead {
        std::string code;           // as asked for
        std::string seriesCode;     // as the rows spell it
        int period = 0;
        double base = 0;
        bool adjust = false;
        int limit = 0;              // bars asked of the file, 0 all
        bool complete = false;      // every bar up to the base date is held
        CQuoteBars bars;
        size_t lastUse = 0;
        uint64_t id = 0;            // new with every read from the file
    };
    SRead* Find(const std::string& code, int period, double base, bool adjust);
    SRead& Fill(const std::string& code, int period, const CDateTime& base, bool adjust, int need);
    // The kept read that serves `need` bars, read from the file when none does.
    SRead& Serve(const std::string& code, int period, const CDateTime& base, bool adjust, int need);

    std::unique_ptr<CHistBarStream> m_stream;
    std::vector<std::unique_ptr<SRead>> m_reads;
    size_t m_nUse = 0;
    size_t m_nFileReads = 0;
    uint64_t m_nLastId = 0;
    std::unique_ptr<CHistQuotes2> m_read;   // the series a file read fills, kept for its memory
};
