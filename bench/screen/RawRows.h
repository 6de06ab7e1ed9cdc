// Raw SQLite reads of history rows, the anchor of the screening benchmarks.
#pragma once

#include "bench/series/HistFixture.h"
#include "db/hist/HistDB.h"
#include "series/HistRows.h"

#include <sqlite3.h>

#include <map>
#include <string>
#include <vector>

// Raw SQLite over the same rows: per file one connection and, per set of date bounds, one
// statement, prepared once: the columns of a bar (no code), newest first, each row's numbers
// stepped into a vector.
class RawRows {
public:
    explicit RawRows(CHistDB& hist) : m_hist(hist) {}
    ~RawRows()
    {
        for (auto& [path, file] : m_files) {
            for (sqlite3_stmt* st : file.st)
                sqlite3_finalize(st);
            sqlite3_close_v2(file.db);
        }
    }
    // Rows of the first `stocks` codes of the market between the two dates (days; 0: no bound),
    // at most `limit` of each (0: all); returns the count.
    __attribute__((noinline)) size_t ReadAll(int stocks, double upper, double lower, int limit)
    {
        size_t rows = 0;
        for (int i = 0; i < stocks; ++i)
            rows += Read(MarketCode(i), upper, lower, limit);
        return rows;
    }
    // Rows of `code` between the two dates (days; 0: no bound), at most `limit` (0: all);
    // returns the count.
    size_t Read(const std::string& code, double upper, double lower, int limit)
    {
        sqlite3_stmt* st = Statement(m_hist.GetHistDBPath(code), upper > 0, lower > 0);
        int index = 1;
        sqlite3_bind_text(st, index++, code.data(), int(code.size()), SQLITE_STATIC);
        if (upper > 0)
            sqlite3_bind_double(st, index++, upper);
        if (lower > 0)
            sqlite3_bind_double(st, index++, lower);
        m_rows.clear();
        while (sqlite3_step(st) == SQLITE_ROW) {
            m_rows.push_back({sqlite3_column_double(st, 0), sqlite3_column_double(st, 1),
                              sqlite3_column_double(st, 2), sqlite3_column_double(st, 3),
                              sqlite3_column_double(st, 4), sqlite3_column_int64(st, 5)});
            if (limit > 0 && int(m_rows.size()) == limit)
                break;
        }
        sqlite3_reset(st);
        return m_rows.size();
    }

    struct Row {
        double date, close, open, high, low;
        long long volume;
    };
    // The rows of the last Read, newest first.
    const std::vector<Row>& Rows() const { return m_rows; }

private:
    struct File {
        sqlite3* db = nullptr;
        sqlite3_stmt* st[4] = {};
    };
    sqlite3_stmt* Statement(const std::string& path, bool hasUpper, bool hasLower)
    {
        File& f = m_files[path];
        if (!f.db)
            sqlite3_open_v2(path.c_str(), &f.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_stmt*& st = f.st[(hasUpper ? 2 : 0) + (hasLower ? 1 : 0)];
        if (!st) {
            std::string sql = std::string(zb::series::HIST_BAR_COLUMNS) + " WHERE code = ?";
            if (hasUpper)
                sql += " AND \"date\" <= ?";
            if (hasLower)
                sql += " AND \"date\" >= ?";
            sqlite3_prepare_v2(f.db, (sql + " ORDER BY \"date\" DESC").c_str(), -1, &st, nullptr);
        }
        return st;
    }

    CHistDB& m_hist;
    std::map<std::string, File> m_files;
    std::vector<Row> m_rows;
};

