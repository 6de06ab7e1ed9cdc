#include "platform/jet/JetPageRescue.h"

#include "platform/Text.h"

#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr unsigned char kTableLeaf = 0x0D;
constexpr size_t kFileHeader = 100;
const char kMagic[] = "SQLite format 3";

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

bool ValidPageSize(uint32_t size) { return size >= 512 && size <= 65536 && (size & (size - 1)) == 0; }

// The bytes a value of serial type `type` takes in a record's body; -1 for the reserved types.
int64_t SerialSize(uint64_t type)
{
    static const int64_t fixed[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0, -1, -1};
    return type < 12 ? fixed[type] : static_cast<int64_t>((type - 12) / 2);
}

// The value of serial type `type` from its `size` bytes at `at`.
CJetPageRescue::SValue Decode(uint64_t type, const unsigned char* at, int64_t size)
{
    CJetPageRescue::SValue v;
    if (type == 0)
        return v;
    if (type == 8 || type == 9) {
        v.m_eType = CJetPageRescue::SValue::Integer;
        v.m_nInt = type == 9;
        return v;
    }
    if (type <= 7) {
        uint64_t bits = (at[0] & 0x80) && type != 7 ? ~uint64_t(0) : 0; // sign-extended
        for (int64_t i = 0; i < size; ++i)
            bits = (bits << 8) | at[i];
        if (type == 7) {
            v.m_eType = CJetPageRescue::SValue::Real;
            std::memcpy(&v.m_dReal, &bits, sizeof bits);
        } else {
            v.m_eType = CJetPageRescue::SValue::Integer;
            v.m_nInt = static_cast<int64_t>(bits);
        }
        return v;
    }
    v.m_eType = type % 2 ? CJetPageRescue::SValue::Text : CJetPageRescue::SValue::Blob;
    v.m_strBytes.assign(reinterpret_cast<const char*>(at), static_cast<size_t>(size));
    return v;
}

// Reads the record `payload` (all of it, or its local part alone when `whole` is false) into
// row's values; false when not even its header can be read.
bool DecodeRecord(const std::string& payload, bool whole, CJetPageRescue::SRow& row)
{
    const auto* start = reinterpret_cast<const unsigned char*>(payload.data());
    const auto* end = start + payload.size();
    const unsigned char* at = start;
    uint64_t headerSize = 0;
    if (!ReadVarint(at, end, headerSize) || headerSize < 1 || headerSize > payload.size())
        return false;
    std::vector<uint64_t> types;
    int64_t body = 0;
    while (at < start + headerSize) {
        uint64_t type = 0;
        if (!ReadVarint(at, start + headerSize, type) || SerialSize(type) < 0)
            return false;
        types.push_back(type);
        body += SerialSize(type);
    }
    if (types.empty())
        return false;
    if (!whole || static_cast<uint64_t>(body) + headerSize != payload.size())
        row.m_bBroken = true;
    const unsigned char* value = start + headerSize;
    for (const uint64_t type : types) {
        const int64_t size = SerialSize(type);
        const bool readable = !row.m_bBroken && value + size <= end;
        CJetPageRescue::SValue v = readable ? Decode(type, value, size) : CJetPageRescue::SValue();
        if (!readable && type != 0) // the kind of the value is known, its bytes are not
            v.m_eType = type <= 9 ? (type == 7 ? CJetPageRescue::SValue::Real : CJetPageRescue::SValue::Integer)
                                  : (type % 2 ? CJetPageRescue::SValue::Text : CJetPageRescue::SValue::Blob);
        if (readable && v.m_eType == CJetPageRescue::SValue::Text && !zb::IsValidUtf8(v.m_strBytes))
            row.m_bBroken = true;
        row.m_arrValues.push_back(std::move(v));
        value += size;
    }
    return true;
}

// A row of SQLite's own tables, met where the schema no longer reads: of the schema table
// (type, name, tbl_name, rootpage, sql) or of the counters (a table's name, its last number).
bool IsEngineRow(const CJetPageRescue::SRow& row, const std::vector<CJetPageRescue::SLayout>& layouts)
{
    const std::vector<CJetPageRescue::SValue>& v = row.m_arrValues;
    if (v.empty() || v[0].m_eType != CJetPageRescue::SValue::Text)
        return false;
    const std::string& first = v[0].m_strBytes;
    if (v.size() == 5)
        return first == "table" || first == "index" || first == "view" || first == "trigger";
    if (v.size() != 2 || v[1].m_eType != CJetPageRescue::SValue::Integer)
        return false;
    for (const CJetPageRescue::SLayout& l : layouts)
        if (l.m_strName == first)
            return true;
    return false;
}

} // namespace

CJetPageRescue::CJetPageRescue(std::string path) : m_strPath(std::move(path)) {}

CJetPageRescue::~CJetPageRescue()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CJetPageRescue::Open()
{
    struct stat st {};
    // Pages that a log still holds are newer than the file's: the file's own would be stale.
    if (::stat((m_strPath + "-wal").c_str(), &st) == 0 && st.st_size > 0)
        return false;
    m_fd = ::open(m_strPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return false;
    unsigned char header[kFileHeader] = {};
    if (::pread(m_fd, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header))
        return false;
    // A header that is still there tells the reserved bytes and the free list even where its
    // page size makes no sense; then the size is the one at which the pages read as pages.
    const bool headerThere = std::memcmp(header, kMagic, sizeof kMagic) == 0;
    const uint32_t field = Big16(header + 16) == 1 ? 65536 : Big16(header + 16);
    m_nPageSize = headerThere && ValidPageSize(field) ? field : GuessPageSize();
    if (!m_nPageSize)
        return false;
    // SQLite leaves at least 480 bytes of a page usable.
    m_nUsable = m_nPageSize - (headerThere && m_nPageSize - header[20] >= 480 ? header[20] : 0);
    m_nPageCount = static_cast<uint32_t>(std::min<off_t>(st.st_size / m_nPageSize, std::numeric_limits<uint32_t>::max() - 1));
    m_arrClaimed.assign(static_cast<size_t>(m_nPageCount) + 1, false);
    Claim(1); // the schema's root, which holds no row of a table
    if (headerThere)
        ClaimFreeList(Big32(header + 32));
    return m_nPageCount >= 1;
}

void CJetPageRescue::Claim(uint32_t page)
{
    if (page < m_arrClaimed.size())
        m_arrClaimed[page] = true;
}

bool CJetPageRescue::ReadPage(uint32_t page, std::vector<unsigned char>& into) const
{
    into.resize(m_nPageSize);
    const off_t at = static_cast<off_t>(page - 1) * m_nPageSize;
    return ::pread(m_fd, into.data(), m_nPageSize, at) == static_cast<ssize_t>(m_nPageSize);
}

uint32_t CJetPageRescue::GuessPageSize() const
{
    // The size at which the most of the first pages begin like b-tree pages.
    constexpr uint32_t kSample = 256;
    uint32_t best = 0, bestScore = 0;
    std::vector<unsigned char> head(12);
    for (uint32_t size = 512; size <= 65536; size *= 2) {
        uint32_t score = 0;
        for (uint32_t page = 2; page <= kSample; ++page) {
            const off_t at = static_cast<off_t>(page - 1) * size;
            if (::pread(m_fd, head.data(), head.size(), at) != static_cast<ssize_t>(head.size()))
                break;
            const unsigned char type = head[0];
            const uint32_t cells = Big16(&head[3]);
            const uint32_t content = Big16(&head[5]) ? Big16(&head[5]) : 65536;
            const uint32_t pointers = (type == 2 || type == 5 ? 12 : 8) + 2 * cells;
            if ((type == 2 || type == 5 || type == 10 || type == kTableLeaf) && pointers <= content && content <= size)
                ++score;
        }
        if (score > bestScore)
            best = size, bestScore = score;
    }
    return best;
}

void CJetPageRescue::ClaimFreeList(uint32_t trunk)
{
    // Each trunk page: the next trunk, the number of leaves, the leaves. A loop or a page past
    // the end ends the walk.
    std::vector<unsigned char> page;
    while (trunk >= 2 && trunk <= m_nPageCount && !m_arrClaimed[trunk] && ReadPage(trunk, page)) {
        Claim(trunk);
        const uint32_t leaves = std::min<uint32_t>(Big32(&page[4]), m_nUsable / 4 - 2);
        for (uint32_t i = 0; i < leaves; ++i)
            Claim(Big32(&page[8 + 4 * i]));
        trunk = Big32(&page[0]);
    }
}

bool CJetPageRescue::ReadOverflow(uint32_t first, size_t bytes, std::string& payload) const
{
    // The chain's pages are of this file, met once, and it ends (a next page 0) right where
    // the payload does.
    std::vector<bool> met;
    std::vector<unsigned char> page;
    const size_t perPage = m_nUsable - 4;
    if (bytes > static_cast<size_t>(m_nPageCount) * perPage)
        return false;
    std::vector<uint32_t> chain;
    for (uint32_t at = first; bytes > 0;) {
        if (at < 2 || at > m_nPageCount || m_arrClaimed[at])
            return false;
        for (const uint32_t p : chain)
            if (p == at)
                return false;
        chain.push_back(at);
        if (!ReadPage(at, page))
            return false;
        const size_t take = std::min(bytes, perPage);
        payload.append(reinterpret_cast<const char*>(&page[4]), take);
        bytes -= take;
        at = Big32(&page[0]);
        if ((bytes == 0) != (at == 0))
            return false;
    }
    return true;
}

bool CJetPageRescue::ReadCell(const std::vector<unsigned char>& page, uint32_t offset, SRow& row) const
{
    const unsigned char* at = page.data() + offset;
    const unsigned char* end = page.data() + m_nUsable;
    uint64_t payloadSize = 0, rowid = 0;
    if (!ReadVarint(at, end, payloadSize) || !ReadVarint(at, end, rowid))
        return false;
    row.m_nRowid = static_cast<int64_t>(rowid);
    // How much of the payload the page holds itself, after the file format.
    const uint64_t maxLocal = m_nUsable - 35;
    const uint64_t minLocal = ((m_nUsable - 12) * 32 / 255) - 23;
    uint64_t local = payloadSize;
    if (payloadSize > maxLocal) {
        const uint64_t k = minLocal + (payloadSize - minLocal) % (m_nUsable - 4);
        local = k <= maxLocal ? k : minLocal;
    }
    const bool overflows = local < payloadSize;
    if (at + local + (overflows ? 4 : 0) > end)
        return false;
    std::string payload(reinterpret_cast<const char*>(at), static_cast<size_t>(local));
    const bool whole = !overflows || ReadOverflow(Big32(at + local), static_cast<size_t>(payloadSize - local), payload);
    if (!whole)
        payload.resize(static_cast<size_t>(local));
    return DecodeRecord(payload, whole, row);
}

bool CJetPageRescue::Fits(const SLayout& layout, const SRow& row)
{
    if (row.m_arrValues.empty() || row.m_arrValues.size() > layout.m_arrColumns.size())
        return false;
    for (size_t i = 0; i < row.m_arrValues.size(); ++i) {
        const SColumn& c = layout.m_arrColumns[i];
        const SValue::EType type = row.m_arrValues[i].m_eType;
        if (c.m_bRowid ? type != SValue::Null : (type == SValue::Null && c.m_bNotNull))
            return false;
        const bool number = type == SValue::Integer || type == SValue::Real;
        // A text column turns every number into text; a numeric one keeps text only when it
        // is no number, which this program never writes there.
        if ((number && c.m_cAffinity == 'T') || (type == SValue::Text && c.m_cAffinity != 'T' && c.m_cAffinity != 'B'))
            return false;
    }
    return true;
}

size_t CJetPageRescue::Owner(const std::vector<SRow>& rows, const std::vector<SLayout>& layouts, const SSink& sink) const
{
    std::vector<size_t> fit;
    size_t widest = 0;
    for (const SRow& r : rows)
        widest = std::max(widest, r.m_arrValues.size());
    for (size_t t = 0; t < layouts.size(); ++t) {
        bool all = true;
        for (size_t i = 0; i < rows.size() && all; ++i)
            all = Fits(layouts[t], rows[i]);
        if (all)
            fit.push_back(t);
    }
    // Several fit: the one as wide as the widest row (a narrower row was written before the
    // table got more columns), then the one whose tree already gave rows of this page.
    const auto narrow = [&fit](const std::function<bool(size_t)>& keep) {
        std::vector<size_t> kept;
        for (const size_t t : fit)
            if (keep(t))
                kept.push_back(t);
        if (!kept.empty())
            fit = kept;
    };
    if (fit.size() > 1)
        narrow([&](size_t t) { return layouts[t].m_arrColumns.size() == widest; });
    if (fit.size() > 1)
        narrow([&](size_t t) { return sink.holds(t, rows.front().m_nRowid) || sink.holds(t, rows.back().m_nRowid); });
    return fit.size() == 1 ? fit[0] : layouts.size();
}

void CJetPageRescue::ScanPage(const std::vector<unsigned char>& bytes, const std::vector<SLayout>& layouts, const SSink& sink)
{
    const uint32_t cells = Big16(&bytes[3]);
    if (8 + 2 * cells > m_nUsable)
        return;
    std::vector<SRow> rows;
    int64_t unreadable = 0;
    for (uint32_t i = 0; i < cells; ++i) {
        const uint32_t offset = Big16(&bytes[8 + 2 * i]);
        SRow row;
        if (offset < 8 + 2 * cells || offset >= m_nUsable || !ReadCell(bytes, offset, row))
            ++unreadable;
        else if (!IsEngineRow(row, layouts))
            rows.push_back(std::move(row));
    }
    if (rows.empty())
        return;
    const size_t owner = Owner(rows, layouts, sink);
    if (owner == layouts.size()) {
        sink.unplaced(static_cast<int64_t>(rows.size()) + unreadable);
        return;
    }
    int64_t first = rows.front().m_nRowid, last = first;
    for (const SRow& r : rows)
        first = std::min(first, r.m_nRowid), last = std::max(last, r.m_nRowid);
    if (!unreadable && sink.present(owner, first, last, static_cast<int64_t>(rows.size())))
        return;
    for (const SRow& r : rows) {
        if (!r.m_bBroken)
            sink.row(owner, r);
        else if (!sink.holds(owner, r.m_nRowid))
            sink.broken(owner, r.m_nRowid);
    }
    for (int64_t i = 0; i < unreadable; ++i)
        sink.broken(owner, std::numeric_limits<int64_t>::min());
}

void CJetPageRescue::Scan(const std::vector<SLayout>& layouts, const SSink& sink)
{
    std::vector<unsigned char> bytes;
    for (uint32_t page = 2; page <= m_nPageCount; ++page) {
        if (m_arrClaimed[page] || !ReadPage(page, bytes) || bytes[0] != kTableLeaf)
            continue;
        ScanPage(bytes, layouts, sink);
    }
}
