#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>

#include "platform/DateTime.h"
#include "platform/jet/JetStatement.h"
#include "series/ReadConnection.h"

class CHistQuotes2;

// Reads the bars of many stocks in a row, as a screen does: each history file is opened once,
// read-only, and kept with its prepared statements until the reader goes away (one pass), so a
// stock costs one indexed seek instead of an open, a prepare and a recordset. The bars are
// exactly those of CHistDB::DBHistQuotesOpen followed by CHistQuotes2::ReadMdb: the same date
// bounds (week or month end upper bounds, whole days, the lower bound for daily reads only),
// the newest `limit` bars, split adjustment by the caller's flag and never for index codes.
class CHistBarStream {
public:
    CHistBarStream();
    ~CHistBarStream();
    CHistBarStream(const CHistBarStream&) = delete;
    CHistBarStream& operator=(const CHistBarStream&) = delete;

    // Empties `series`, gives it `code` and fills it with the stock's bars of `period` (0 daily,
    // 1 weekly, 2 monthly) up to `upper` and from `lower` (zero dates: no bound), the newest
    // `limit` of them (0 or less: all). Returns the bar count. Throws CDaoException when the
    // stock's history file cannot be opened or read.
    int Read(CHistQuotes2& series, const std::string& code, int period, const CDateTime& upper,
             const CDateTime& lower, bool adjust, int limit);

    // Files opened so far in this pass.
    size_t OpenFiles() const { return m_files.size(); }

private:
    struct SFile {
        explicit SFile(const std::string& path) : db(path) {}
        CReadConnection db;
        // By which of the two bounds are given, and whether the statement reads the bars or
        // the newest row's spelling of the code.
        std::array<CJetStatement, 8> rows;
    };
    SFile& File(const std::string& code);
    CJetStatement& Rows(SFile& file, bool hasUpper, bool hasLower, bool spelling);
    // Binds the code and the bounds given.
    static void Bind(CJetStatement& st, const std::string& code, double upper, double lower);

    std::map<std::string, std::unique_ptr<SFile>> m_files;  // by path
};
