// The anchor of the benchmarks that add bars: raw SQLite writing into the history files with the
// connection settings the program uses for them (platform/jet/DaoDatabase.cpp, db/hist/HistFile.cpp):
// opened without SQLite's mutex, WAL, synchronous=FULL, a 64-page cache, one transaction per
// file begun by its first bar, one prepared insert per file that leaves a stored key alone.
// Memory statistics are off as in the program: the process's first connection (CDaoDatabase)
// switched them off before SQLite started.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zbbench {

class CRawHistFiles {
public:
    explicit CRawHistFiles(std::vector<std::string> paths) : m_paths(std::move(paths)), m_files(m_paths.size()) {}
    ~CRawHistFiles() { Close(); }
    CRawHistFiles(const CRawHistFiles&) = delete;
    CRawHistFiles& operator=(const CRawHistFiles&) = delete;

    // The file of a code's number, as the program spreads codes over the files.
    static unsigned FileOf(long number)
    {
        const long k = number < 1000 ? 0 : (number - 1000) / 500 + 1;
        return k <= 18 ? static_cast<unsigned>(k) : 0;
    }

    // Inserts one bar into file n; true when it was added.
    bool Insert(unsigned n, const char* code, int codeLen, double date, double open, double high, double low,
                double close, int64_t volume)
    {
        SFile& f = m_files[n];
        if (!f.m_db)
            Open(n);
        sqlite3_bind_text(f.m_insert, 1, code, codeLen, SQLITE_STATIC);
        sqlite3_bind_double(f.m_insert, 2, date);
        sqlite3_bind_double(f.m_insert, 3, close);
        sqlite3_bind_double(f.m_insert, 4, open);
        sqlite3_bind_double(f.m_insert, 5, high);
        sqlite3_bind_double(f.m_insert, 6, low);
        sqlite3_bind_int64(f.m_insert, 7, volume);
        const bool added = sqlite3_step(f.m_insert) == SQLITE_DONE && sqlite3_changes(f.m_db) == 1;
        sqlite3_reset(f.m_insert);
        return added;
    }

    // Commits every open file, then closes them (the last close folds each log into its file).
    void Close()
    {
        for (SFile& f : m_files) {
            if (!f.m_db)
                continue;
            sqlite3_exec(f.m_db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_finalize(f.m_insert);
            sqlite3_close_v2(f.m_db);
            f = SFile();
        }
    }

private:
    struct SFile {
        sqlite3* m_db = nullptr;
        sqlite3_stmt* m_insert = nullptr;
    };

    void Open(unsigned n)
    {
        SFile& f = m_files[n];
        sqlite3_open_v2(m_paths[n].c_str(), &f.m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_extended_result_codes(f.m_db, 1);
        sqlite3_busy_timeout(f.m_db, 5000);
        sqlite3_exec(f.m_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA cache_size=64;"
                             " BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(f.m_db,
                           "INSERT INTO data(code, \"date\", valend, valstart, valhight, vallow, sell)"
                           " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT(code, \"date\") DO NOTHING",
                           -1, &f.m_insert, nullptr);
    }

    std::vector<std::string> m_paths;
    std::vector<SFile> m_files;
};

} // namespace zbbench
