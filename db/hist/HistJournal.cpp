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

// The file: the head, the steps, then the tail with the number of steps. Numbers are in the
// machine's own byte order: the journal never leaves the machine that wrote it.
constexpr char kHead[8] = {'Z', 'B', 'H', 'J', '1', 0, 0, 0};
constexpr char kTail[8] = {'Z', 'B', 'H', 'J', 'E', 'N', 'D', 0};

template <class T>
void Put(std::string& out, const T& value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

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

void WriteAll(const std::string& path, const std::string& data)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        ThrowErrno("open", path);
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t k = ::write(fd, data.data() + done, data.size() - done);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0) {
            const int err = errno;
            ::close(fd);
            errno = err;
            ThrowErrno("write", path);
        }
        done += size_t(k);
    }
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        ThrowErrno("fsync", path);
    }
    ::close(fd);
}

CJetValue PriceValue(double value)
{
    return std::isnan(value) ? CJetValue::Null(JetType::Double) : CJetValue(value);
}

} // namespace

CHistJournal::CHistJournal(const std::string& strDir, unsigned nFiles)
    : m_strDir(strDir), m_strPath(strDir + "/~commit.journal"), m_steps(nFiles)
{
}

void CHistJournal::NoteInsert(unsigned n, const std::string& code, double date)
{
    m_steps[n].push_back(SStep{code, date, true, CHistBar()});
}

void CHistJournal::NoteUpdate(unsigned n, const std::string& code, double date, const CHistBar& old)
{
    m_steps[n].push_back(SStep{code, date, false, old});
}

void CHistJournal::Forget(unsigned n)
{
    std::vector<SStep>().swap(m_steps[n]);
}

void CHistJournal::ForgetAll()
{
    for (unsigned n = 0; n < m_steps.size(); ++n)
        Forget(n);
}

void CHistJournal::Write(const std::vector<unsigned>& files) const
{
    std::string out(kHead, sizeof kHead);
    uint64_t count = 0;
    for (unsigned n : files) {
        for (const SStep& s : m_steps[n]) {
            Put(out, uint32_t(n));
            Put(out, uint32_t(s.m_strCode.size()));
            out += s.m_strCode;
            Put(out, s.m_dDate);
            Put(out, uint8_t(s.m_bAdded));
            if (!s.m_bAdded) {
                Put(out, s.m_old.m_dOpen);
                Put(out, s.m_old.m_dHigh);
                Put(out, s.m_old.m_dLow);
                Put(out, s.m_old.m_dClose);
                Put(out, uint8_t(s.m_old.m_bNullVolume));
                Put(out, s.m_old.m_nVolume);
            }
            ++count;
        }
    }
    out.append(kTail, sizeof kTail);
    Put(out, count);
    const std::string tmp = m_strPath + ".new";
    WriteAll(tmp, out);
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
    steps.assign(m_steps.size(), {});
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
        uint32_t n = 0, len = 0;
        SStep s;
        uint8_t added = 0;
        if (!Get(in, at, end, n) || n >= steps.size() || !Get(in, at, end, len) || end - at < len)
            return false;
        s.m_strCode.assign(in, at, len);
        at += len;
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
    return read == count;
}

void CHistJournal::Undo(unsigned n, CDaoDatabase& db) const
{
    Apply(db, m_steps[n]);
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
