#include "series/SplitFactor.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <unordered_map>

#include "platform/jet/JetRetry.h"
#include "platform/jet/JetStatement.h"
#include "series/ReadConnection.h"

void CSplitFactor::Load(const std::string& mdbPath, const std::string& code,
                        const CDateTime& today) {
    m_splits.clear();
    Restart();
    const double upTo = today.GetDate() + kHalfSecond;
    if (!FromTable(mdbPath, code, upTo)) Query(mdbPath, code, upTo);
    Restart();
}

void CSplitFactor::Restart() {
    m_nPassed = 0;
    m_dFactor = 1.0;
    m_dNextDate = m_splits.empty() ? -HUGE_VAL : m_splits.front().date;
}

void CSplitFactor::Query(const std::string& mdbPath, const std::string& code, double upTo) {
    zb::jet::RetryOnLocked([&] {
        m_splits.clear();
        const CReadConnection db(mdbPath);
        CJetStatement st(db.Handle(),
            "SELECT \"date\", ratio1, ratio2 FROM bunkatu WHERE code = ? AND \"date\" <= ? "
            "ORDER BY \"date\" DESC");
        st.Bind(1, code);
        st.Bind(2, upTo);
        while (st.Step()) {
            const Split split{st.GetDouble(0), st.GetDouble(1), st.GetDouble(2)};
            // A ratio of 0 would wipe out or blow up every older price: such a row is no split.
            if (split.ratio1 > 0 && split.ratio2 > 0) m_splits.push_back(split);
        }
    });
}

namespace {

// What changes when a file is written or replaced.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileStamp& o) const {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

FileStamp StampOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

double Seconds(const timespec& t) { return double(t.tv_sec) + double(t.tv_nsec) / 1e9; }

// A thread's copy of the split table of one main database: every row with a numeric date,
// newest first, by code as the code column compares (case folded for NOCASE).
struct SplitTable {
    std::string path;
    FileStamp file, log;
    bool trusted = false;  // the stamps will change with any later write
    bool usable = false;   // the copy answers for the file
    bool foldCase = false;
    std::unordered_map<std::string, std::vector<CSplitFactor::Split>> byCode;

    std::string Key(std::string code) const {
        if (foldCase)
            for (char& c : code)
                if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        return code;
    }

    // Reads the table; false (and no copy) when the code column compares in a way not
    // followed here or the reading fails, which the direct query then reports.
    bool Read(const std::string& mdbPath) {
        byCode.clear();
        try {
            return zb::jet::RetryOnLocked([&] {
                byCode.clear();
                const CReadConnection db(mdbPath);
                const char* collation = nullptr;
                if (sqlite3_table_column_metadata(db.Handle(), "main", "bunkatu", "code", nullptr,
                                                  &collation, nullptr, nullptr, nullptr) != SQLITE_OK ||
                    !collation)
                    return false;
                foldCase = sqlite3_stricmp(collation, "NOCASE") == 0;
                if (!foldCase && sqlite3_stricmp(collation, "BINARY") != 0) return false;
                CJetStatement st(db.Handle(),
                    "SELECT code, \"date\", ratio1, ratio2 FROM bunkatu "
                    "WHERE typeof(\"date\") IN ('integer', 'real') AND typeof(code) = 'text' "
                    "ORDER BY \"date\" DESC");
                while (st.Step())
                    byCode[Key(st.GetText(0))].push_back(
                        {st.GetDouble(1), st.GetDouble(2), st.GetDouble(3)});
                return true;
            });
        } catch (const CDaoException&) {
            byCode.clear();
            return false;
        }
    }
};

}  // namespace

bool CSplitFactor::FromTable(const std::string& mdbPath, const std::string& code, double upTo) {
    thread_local SplitTable table;
    const std::string logPath = mdbPath + "-wal";
    const FileStamp file = StampOf(mdbPath), log = StampOf(logPath);
    if (!file.exists) return false;
    if (!table.trusted || table.path != mdbPath || !(table.file == file) || !(table.log == log)) {
        table.usable = table.Read(mdbPath);
        table.path = mdbPath;
        table.file = StampOf(mdbPath);
        table.log = StampOf(logPath);
        // A write in the same tick of the file clock as the last one may leave the stamps as they
        // were: the copy is kept for later reads only when nothing moved while reading and the
        // last change is well in the past.
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        const double newest = std::max(Seconds(table.file.modified), Seconds(table.log.modified));
        table.trusted = table.file == file && table.log == log && Seconds(now) - newest > 0.1;
    }
    if (!table.usable) return false;
    const auto found = table.byCode.find(table.Key(code));
    if (found == table.byCode.end()) return true;
    for (const Split& split : found->second)
        if (split.date <= upTo && split.ratio1 > 0 && split.ratio2 > 0) m_splits.push_back(split);
    return true;
}

double CSplitFactor::PassSplits(const CDateTime& barDate) {
    while (m_nPassed < m_splits.size() && Applies(m_splits[m_nPassed], barDate)) {
        const Split& split = m_splits[m_nPassed++];
        m_dFactor = split.ratio2 * m_dFactor / split.ratio1;
    }
    m_dNextDate = m_nPassed < m_splits.size() ? m_splits[m_nPassed].date : -HUGE_VAL;
    return m_dFactor;
}

double CSplitFactor::For(const CDateTime& barDate) const {
    double factor = 1.0;
    for (const Split& split : m_splits) {
        if (!Applies(split, barDate)) break;
        factor = split.ratio2 * factor / split.ratio1;
    }
    return factor;
}

