#include "db/hist/HistJournal.h"

#include "db/hist/SyncPath.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetTransaction.h"
#include "platform/jet/JetValue.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The file: the head, runs of steps, then the tail with the number of steps. A run is the file
// number, the code, the number of its steps, and each step: the date, whether the row was
// added, and for an overwritten row its old values. Numbers are in the machine's own byte
// order: the journal never leaves the machine that wrote it.
constexpr char kHead[8] = {'Z', 'B', 'H', 'J', '1', 0, 0, 0};
constexpr char kTail[8] = {'Z', 'B', 'H', 'J', 'E', 'N', 'D', 0};

template <class T>
bool Get(const std::string& in, size_t& at, size_t end, T& value)
{
    if (end - at < sizeof value)
        return false;
    std::memcpy(&value, in.data() + at, sizeof value);
    at += sizeof value;
    return true;
}

[[noreturn]] void ThrowErrno(const char* what, const std::string& path)
{
    throw fs::filesystem_error(what, path, std::error_code(errno, std::generic_category()));
}

// Writes a new file through a buffer and flushes it to the disk at the end.
class CJournalWriter {
public:
    explicit CJournalWriter(const std::string& path) : m_strPath(path)
    {
        m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0)
            ThrowErrno("open", path);
        m_buf.reserve(kBufSize);
    }
    ~CJournalWriter()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CJournalWriter(const CJournalWriter&) = delete;
    CJournalWriter& operator=(const CJournalWriter&) = delete;

    template <class T>
    void Put(const T& value)
    {
        Bytes(&value, sizeof value);
    }
    void Bytes(const void* data, size_t size)
    {
        if (m_buf.size() + size > kBufSize)
            Flush();
        m_buf.append(static_cast<const char*>(data), size);
    }
    void Finish()
    {
        Flush();
        if (::fsync(m_fd) != 0)
            ThrowErrno("fsync", m_strPath);
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0)
            ThrowErrno("close", m_strPath);
    }

private:
    static constexpr size_t kBufSize = 1 << 20;

    void Flush()
    {
        size_t done = 0;
        while (done < m_buf.size()) {
            const ssize_t k = ::write(m_fd, m_buf.data() + done, m_buf.size() - done);
            if (k < 0 && errno == EINTR)
                continue;
            if (k <= 0)
                ThrowErrno("write", m_strPath);
            done += size_t(k);
        }
        m_buf.clear();
    }

    std::string m_strPath;
    std::string m_buf;
    int m_fd = -1;
};

CJetValue PriceValue(double value)
{
    return std::isnan(value) ? CJetValue::Null(JetType::Double) : CJetValue(value);
}

} // namespace

CHistJournal::CHistJournal(const std::string& strDir, unsigned nFiles)
    : m_strDir(strDir), m_strPath(strDir + "/~commit.journal"), m_notes(nFiles)
{
}

uint32_t CHistJournal::CodeId(const std::string& code)
{
    if (m_nLastCode != kAdded && m_codes[m_nLastCode] == code)
        return m_nLastCode;
    const auto [it, added] = m_codeIds.emplace(code, uint32_t(m_codes.size()));
    if (added)
        m_codes.push_back(code);
    return m_nLastCode = it->second;
}

void CHistJournal::NoteInsert(unsigned n, const std::string& code, double date)
{
    m_notes[n].push_back(SNote{CodeId(code), kAdded, date});
}

void CHistJournal::NoteUpdate(unsigned n, const std::string& code, double date, const CHistBar& old)
{
    m_notes[n].push_back(SNote{CodeId(code), uint32_t(m_old.size()), date});
    m_old.push_back(old);
}

void CHistJournal::Forget(unsigned n)
{
    std::vector<SNote>().swap(m_notes[n]);
    for (const auto& notes : m_notes)
        if (!notes.empty())
            return;
    // Nothing is noted any more: the codes and old values go too.
    std::vector<CHistBar>().swap(m_old);
    std::vector<std::string>().swap(m_codes);
    m_codeIds.clear();
    m_nLastCode = kAdded;
}

void CHistJournal::ForgetAll()
{
    for (unsigned n = 0; n < m_notes.size(); ++n)
        Forget(n);
}

std::vector<CHistJournal::SStep> CHistJournal::Steps(unsigned n) const
{
    std::vector<SStep> steps;
    steps.reserve(m_notes[n].size());
    for (const SNote& note : m_notes[n])
        steps.push_back(SStep{m_codes[note.m_nCode], note.m_dDate, note.m_nOld == kAdded,
                              note.m_nOld == kAdded ? CHistBar() : m_old[note.m_nOld]});
    return steps;
}

void CHistJournal::Write(const std::vector<unsigned>& files) const
{
    const std::string tmp = m_strPath + ".new";
    CJournalWriter out(tmp);
    out.Bytes(kHead, sizeof kHead);
    uint64_t count = 0;
    for (unsigned n : files) {
        const std::vector<SNote>& notes = m_notes[n];
        for (size_t i = 0, j; i < notes.size(); i = j) {
            for (j = i + 1; j < notes.size() && notes[j].m_nCode == notes[i].m_nCode;)
                ++j;
            const std::string& code = m_codes[notes[i].m_nCode];
            out.Put(uint32_t(n));
            out.Put(uint32_t(code.size()));
            out.Bytes(code.data(), code.size());
            out.Put(uint32_t(j - i));
            for (size_t k = i; k < j; ++k) {
                const SNote& note = notes[k];
                out.Put(note.m_dDate);
                out.Put(uint8_t(note.m_nOld == kAdded));
                if (note.m_nOld != kAdded) {
                    const CHistBar& old = m_old[note.m_nOld];
                    out.Put(old.m_dOpen);
                    out.Put(old.m_dHigh);
                    out.Put(old.m_dLow);
                    out.Put(old.m_dClose);
                    out.Put(uint8_t(old.m_bNullVolume));
                    out.Put(old.m_nVolume);
                }
            }
            count += j - i;
        }
    }
    out.Bytes(kTail, sizeof kTail);
    out.Put(count);
    out.Finish();
    fs::rename(tmp, m_strPath);
    SyncPath(m_strDir, true);
}

bool CHistJournal::Exists() const
{
    std::error_code ec;
    return fs::exists(m_strPath, ec);
}

void CHistJournal::Remove() const
{
    fs::remove(m_strPath);
    fs::remove(m_strPath + ".new");
    SyncPath(m_strDir, true);
}

bool CHistJournal::Read(std::vector<std::vector<SStep>>& steps) const
{
    steps.assign(m_notes.size(), {});
    std::ifstream f(m_strPath, std::ios::binary);
    const std::string in((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    constexpr size_t kTailSize = sizeof kTail + sizeof(uint64_t);
    if (in.size() < sizeof kHead + kTailSize || in.compare(0, sizeof kHead, kHead, sizeof kHead) != 0)
        return false;
    const size_t end = in.size() - kTailSize;
    if (in.compare(end, sizeof kTail, kTail, sizeof kTail) != 0)
        return false;
    uint64_t count = 0;
    std::memcpy(&count, in.data() + end + sizeof kTail, sizeof count);
    size_t at = sizeof kHead;
    uint64_t read = 0;
    while (at < end) {
        uint32_t n = 0, len = 0, steps_in_run = 0;
        if (!Get(in, at, end, n) || n >= steps.size() || !Get(in, at, end, len) || end - at < len)
            return false;
        const std::string code(in, at, len);
        at += len;
        if (!Get(in, at, end, steps_in_run))
            return false;
        for (uint32_t k = 0; k < steps_in_run; ++k) {
            SStep s;
            s.m_strCode = code;
            uint8_t added = 0;
            if (!Get(in, at, end, s.m_dDate) || !Get(in, at, end, added))
                return false;
            s.m_bAdded = added != 0;
            if (!s.m_bAdded) {
                uint8_t nullVolume = 0;
                if (!Get(in, at, end, s.m_old.m_dOpen) || !Get(in, at, end, s.m_old.m_dHigh) ||
                    !Get(in, at, end, s.m_old.m_dLow) || !Get(in, at, end, s.m_old.m_dClose) ||
                    !Get(in, at, end, nullVolume) || !Get(in, at, end, s.m_old.m_nVolume))
                    return false;
                s.m_old.m_bNullVolume = nullVolume != 0;
            }
            steps[n].push_back(std::move(s));
            ++read;
        }
    }
    return read == count;
}

void CHistJournal::Undo(unsigned n, CDaoDatabase& db) const
{
    Apply(db, Steps(n));
}

void CHistJournal::Apply(CDaoDatabase& db, const std::vector<SStep>& steps)
{
    if (steps.empty())
        return;
    CJetTransaction tr(db);
    CJetStatement del = db.Prepare("DELETE FROM data WHERE code = ?1 AND \"date\" = ?2");
    CJetStatement put = db.Prepare("INSERT OR REPLACE INTO data (code, \"date\", valend, valstart, valhight, vallow,"
                                   " sell) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    // Backwards: a row added and then overwritten in the same run ends up taken out.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        CJetStatement& st = it->m_bAdded ? del : put;
        st.Reset();
        st.Bind(1, it->m_strCode);
        st.Bind(2, it->m_dDate);
        if (!it->m_bAdded) {
            st.Bind(3, PriceValue(it->m_old.m_dClose));
            st.Bind(4, PriceValue(it->m_old.m_dOpen));
            st.Bind(5, PriceValue(it->m_old.m_dHigh));
            st.Bind(6, PriceValue(it->m_old.m_dLow));
            st.Bind(7, it->m_old.m_bNullVolume ? CJetValue::Null(JetType::Long) : CJetValue(it->m_old.m_nVolume));
        }
        st.Execute();
    }
    tr.Commit();
}
