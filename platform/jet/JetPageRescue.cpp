#include "platform/jet/JetPageRescue.h"

#include "platform/jet/DaoDatabase.h"

#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

using zb::jet::QuoteName;

namespace {

constexpr unsigned char kTableLeaf = 0x0D;
constexpr size_t kFileHeader = 100;

uint32_t Big16(const unsigned char* p) { return (static_cast<uint32_t>(p[0]) << 8) | p[1]; }
uint32_t Big32(const unsigned char* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// SQLite's variable-length integer at `at` (at most 9 bytes); false past `end`.
bool ReadVarint(const unsigned char*& at, const unsigned char* end, uint64_t& value)
{
    value = 0;
    for (int i = 0; i < 9; ++i) {
        if (at >= end)
            return false;
        const unsigned char b = *at++;
        if (i == 8) {
            value = (value << 8) | b;
            return true;
        }
        value = (value << 7) | (b & 0x7F);
        if (!(b & 0x80))
            return true;
    }
    return true;
}

std::string PageTable(uint32_t page) { return "zb_page_" + std::to_string(page); }

// A raw connection that is closed on every path.
class CConnection {
public:
    CConnection(const std::string& path, int flags)
    {
        if (sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(m_db);
            m_db = nullptr;
        }
        // Entries that the engine would refuse are skipped instead of failing the whole schema.
        if (m_db && sqlite3_exec(m_db, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(m_db);
            m_db = nullptr;
        }
    }
    ~CConnection() { sqlite3_close_v2(m_db); }
    CConnection(const CConnection&) = delete;
    CConnection& operator=(const CConnection&) = delete;
    sqlite3* Get() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

bool NonEmpty(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

} // namespace

CJetPageRescue::CJetPageRescue(std::string source, std::string scratch)
    : m_strSource(std::move(source)), m_strScratch(std::move(scratch))
{
}

CJetPageRescue::~CJetPageRescue()
{
    if (!m_bScratchMade && !m_bScratchFailed)
        return;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        ::unlink((m_strScratch + suffix).c_str());
}

bool CJetPageRescue::ReadFile()
{
    // Pages that a log still holds are newer than the file's: the file's own would be stale.
    if (NonEmpty(m_strSource + "-wal"))
        return false;
    std::ifstream in(m_strSource, std::ios::binary);
    m_arrFile.assign(std::istreambuf_iterator<char>(in), {});
    if (m_arrFile.size() < kFileHeader)
        return false;
    const uint32_t size = Big16(&m_arrFile[16]);
    m_nPageSize = size == 1 ? 65536 : size;
    return m_nPageSize >= 512 && (m_nPageSize & (m_nPageSize - 1)) == 0 && m_arrFile.size() >= m_nPageSize;
}

std::set<uint32_t> CJetPageRescue::ClaimedPages(sqlite3* src, const std::vector<std::string>& whole) const
{
    std::set<uint32_t> pages = {1};
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(src, "SELECT pageno FROM dbstat WHERE name = ?", -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return {};
    }
    std::vector<std::string> names = whole;
    names.push_back("sqlite_schema");
    for (const std::string& name : names) {
        sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW)
            pages.insert(static_cast<uint32_t>(sqlite3_column_int64(st, 0)));
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    return pages;
}

std::set<uint32_t> CJetPageRescue::FreePages() const
{
    std::set<uint32_t> pages;
    const uint32_t count = static_cast<uint32_t>(m_arrFile.size() / m_nPageSize);
    // Each trunk page: the next trunk, the number of leaves, the leaves. A loop or a page past
    // the end ends the walk.
    for (uint32_t trunk = Big32(&m_arrFile[32]); trunk >= 2 && trunk <= count && !pages.count(trunk);) {
        pages.insert(trunk);
        const unsigned char* at = &m_arrFile[static_cast<size_t>(trunk - 1) * m_nPageSize];
        const uint32_t leaves = std::min<uint32_t>(Big32(at + 4), m_nPageSize / 4 - 2);
        for (uint32_t i = 0; i < leaves; ++i)
            pages.insert(Big32(at + 8 + 4 * i));
        trunk = Big32(at);
    }
    return pages;
}

int CJetPageRescue::FirstRowColumns(uint32_t page) const
{
    const size_t base = static_cast<size_t>(page - 1) * m_nPageSize;
    const unsigned char* start = &m_arrFile[base];
    const unsigned char* end = start + m_nPageSize;
    if (start[0] != kTableLeaf || Big16(start + 3) == 0)
        return -1;
    const uint32_t cell = Big16(start + 8);
    if (cell < 8 || cell >= m_nPageSize)
        return -1;
    const unsigned char* at = start + cell;
    uint64_t payload = 0, rowid = 0, header = 0;
    if (!ReadVarint(at, end, payload) || !ReadVarint(at, end, rowid))
        return -1;
    const unsigned char* record = at;
    if (!ReadVarint(at, end, header) || header > m_nPageSize || record + header > end)
        return -1;
    int columns = 0;
    for (uint64_t type = 0; at < record + header; ++columns)
        if (!ReadVarint(at, record + header, type))
            return -1;
    return columns;
}

bool CJetPageRescue::Find(sqlite3* src, const std::vector<SLostTable>& lost, const std::vector<std::string>& whole)
{
    m_arrLost = lost;
    m_arrLeaves.clear();
    if (lost.empty() || !ReadFile())
        return false;
    const std::set<uint32_t> claimed = ClaimedPages(src, whole);
    if (claimed.empty())
        return false;
    const std::set<uint32_t> free = FreePages();
    const uint32_t count = static_cast<uint32_t>(m_arrFile.size() / m_nPageSize);
    for (uint32_t page = 2; page <= count; ++page) {
        if (claimed.count(page) || free.count(page))
            continue;
        const int columns = FirstRowColumns(page);
        if (columns < 1)
            continue;
        // Rows written before a column was added have fewer: any lost table at least as wide
        // may own the page, and it is used only when one does.
        size_t owner = lost.size();
        for (size_t t = 0; t < lost.size(); ++t) {
            if (lost[t].m_arrColumns.size() < static_cast<size_t>(columns))
                continue;
            owner = owner == lost.size() ? t : lost.size() + 1;
        }
        if (owner < lost.size())
            m_arrLeaves.push_back({page, owner});
    }
    return !m_arrLeaves.empty();
}

bool CJetPageRescue::MakeScratch()
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        ::unlink((m_strScratch + suffix).c_str());
    m_bScratchFailed = true; // whatever was begun is removed again
    {
        std::ofstream out(m_strScratch, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(m_arrFile.data()), static_cast<std::streamsize>(m_arrFile.size()));
        if (!out.flush())
            return false;
    }
    CConnection db(m_strScratch, SQLITE_OPEN_READWRITE);
    if (!db.Get() || sqlite3_exec(db.Get(), "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    for (const SLeaf& leaf : m_arrLeaves) {
        std::string sql = "CREATE TABLE " + QuoteName(PageTable(leaf.m_nPage)) + " (";
        const std::vector<std::string>& columns = m_arrLost[leaf.m_nTable].m_arrColumns;
        for (size_t i = 0; i < columns.size(); ++i)
            sql += (i ? ", " : "") + QuoteName(columns[i]);
        sql += ")";
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db.Get(),
                           "INSERT INTO sqlite_master (type, name, tbl_name, rootpage, sql) VALUES ('table', ?1, ?1, ?2, ?3)",
                           -1, &st, nullptr);
        sqlite3_bind_text(st, 1, PageTable(leaf.m_nPage).c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 2, leaf.m_nPage);
        sqlite3_bind_text(st, 3, sql.c_str(), -1, SQLITE_TRANSIENT);
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            return false;
    }
    if (sqlite3_exec(db.Get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    m_bScratchFailed = false;
    m_bScratchMade = true;
    return true;
}

bool CJetPageRescue::Read(size_t table, const std::string& columns, const std::function<void(sqlite3_stmt* row)>& row)
{
    if (!m_bScratchMade && (m_bScratchFailed || !MakeScratch()))
        return false;
    CConnection db(m_strScratch, SQLITE_OPEN_READONLY);
    if (!db.Get())
        return false;
    for (const SLeaf& leaf : m_arrLeaves) {
        if (leaf.m_nTable != table)
            continue;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db.Get(), ("SELECT " + columns + " FROM " + QuoteName(PageTable(leaf.m_nPage))).c_str(), -1,
                               &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                row(st);
        sqlite3_finalize(st);
    }
    return true;
}
