#include "db/hist/HistJournal.h"

#include "db/hist/SyncPath.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetTransaction.h"
#include "platform/jet/JetValue.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The file: the head with the run's number and the number of files, runs of steps, then the
// tail with the number of steps and a checksum of everything before it. A run is the file
// number, the code, the number of its steps, and each step: the date, its kind, the fingerprint
// of what the run wrote (not for a deleted row) and the old values (not for an added row).
// Numbers are in the machine's own byte order: the journal never leaves the machine that wrote
// it.
constexpr char kHead[8] = {'Z', 'B', 'H', 'J', '2', 0, 0, 0};
constexpr char kTail[8] = {'Z', 'B', 'H', 'J', 'E', 'N', 'D', 0};
constexpr uint64_t kFnvBasis = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

uint64_t Fnv(uint64_t hash, const void* data, size_t size)
{
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ p[i]) * kFnvPrime;
    return hash;
}

bool HasNew(CHistJournal::EKind kind)
{
    return kind != CHistJournal::EKind::Deleted;
}

bool HasOld(CHistJournal::EKind kind)
{
    return kind != CHistJournal::EKind::Added;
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

[[noreturn]] void ThrowErrno(const char* what, const std::string& path, int err = errno)
{
    throw fs::filesystem_error(what, path, std::error_code(err, std::generic_category()));
}

// Writes a new file through a buffer, with a running checksum, and flushes it to the disk at
// the end. The descriptor stays with the caller.
class CJournalWriter {
public:
    CJournalWriter(int fd, const std::string& path) : m_fd(fd), m_strPath(path) { m_buf.reserve(kBufSize); }

    template <class T>
    void Put(const T& value)
    {
        Bytes(&value, sizeof value);
    }
    void Bytes(const void* data, size_t size)
    {
        m_nSum = Fnv(m_nSum, data, size);
        if (m_buf.size() + size > kBufSize)
            Flush();
        m_buf.append(static_cast<const char*>(data), size);
    }
    void Finish()
    {
        const uint64_t sum = m_nSum;
        Put(sum);
        Flush();
        if (::fsync(m_fd) != 0)
            ThrowErrno("fsync", m_strPath);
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
                ThrowErrno("write", m_strPath, k < 0 ? errno : ENOSPC);
            done += size_t(k);
        }
        m_buf.clear();
    }

    int m_fd;
    std::string m_strPath;
    std::string m_buf;
    uint64_t m_nSum = kFnvBasis;
};

// The object at a path, never followed.
const char* OddKind(const struct stat& st)
{
    if (S_ISDIR(st.st_mode))
        return "フォルダ";
    if (S_ISFIFO(st.st_mode))
        return "FIFO";
    if (S_ISLNK(st.st_mode))
        return "シンボリックリンク";
    if (!S_ISREG(st.st_mode))
        return "特殊ファイル";
    if (st.st_nlink > 1)
        return "ハードリンク";
    return nullptr;
}

// Takes the journal's lock without waiting. A file system without locks (a network home without
// its lock service) lets a commit and a recovery go on unlocked, as before locks were taken.
bool Lock(int fd, int& err)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return true;
    err = errno;
    return err == ENOLCK || err == EOPNOTSUPP || err == ENOSYS;
}

// Opens a path for reading without following a link or waiting on a FIFO.
int OpenNoFollow(const std::string& path)
{
    return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

bool ReadAll(int fd, std::string& out)
{
    char buf[1 << 16];
    for (;;) {
        const ssize_t k = ::read(fd, buf, sizeof buf);
        if (k < 0 && errno == EINTR)
            continue;
        if (k < 0)
            return false;
        if (k == 0)
            return true;
        out.append(buf, size_t(k));
    }
}

// The journal's text: what is wrong with it, or empty when it was read whole.
std::string Parse(const std::string& in, CHistJournal::SContent& content)
{
    constexpr size_t kHeadSize = sizeof kHead + sizeof(int32_t) + sizeof(uint32_t);
    constexpr size_t kTailSize = sizeof kTail + 2 * sizeof(uint64_t);
    if (in.size() < sizeof kHead)
        return "途中で切れています";
    if (in.compare(0, sizeof kHead, kHead, sizeof kHead) != 0)
        return "このプログラムの記録ではありません";
    if (in.size() < kHeadSize + kTailSize)
        return "途中で切れています";
    const size_t end = in.size() - kTailSize;
    if (in.compare(end, sizeof kTail, kTail, sizeof kTail) != 0)
        return "途中で切れています";
    uint64_t count = 0, sum = 0;
    std::memcpy(&count, in.data() + end + sizeof kTail, sizeof count);
    std::memcpy(&sum, in.data() + end + sizeof kTail + sizeof count, sizeof sum);
    if (Fnv(kFnvBasis, in.data(), in.size() - sizeof sum) != sum)
        return "中身が書き換わっています";
    size_t at = sizeof kHead;
    uint32_t files = 0;
    Get(in, at, end, content.m_nRun);
    Get(in, at, end, files);
    uint32_t written = 0;
    if (files != content.m_steps.size() || content.m_nRun <= 0 || !Get(in, at, end, written) || written > files)
        return "別の構成の記録です";
    content.m_before.assign(files, 0);
    for (uint32_t k = 0; k < written; ++k) {
        uint32_t n = 0;
        if (!Get(in, at, end, n) || n >= files || !Get(in, at, end, content.m_before[n]))
            return "中身が壊れています";
    }
    uint64_t read = 0;
    while (at < end) {
        uint32_t n = 0, len = 0, inRun = 0;
        if (!Get(in, at, end, n) || n >= files || !Get(in, at, end, len) || end - at < len)
            return "中身が壊れています";
        const std::string code(in, at, len);
        at += len;
        if (!Get(in, at, end, inRun))
            return "中身が壊れています";
        for (uint32_t k = 0; k < inRun; ++k) {
            CHistJournal::SStep s;
            s.m_strCode = code;
            uint8_t kind = 0;
            if (!Get(in, at, end, s.m_dDate) || !Get(in, at, end, kind) ||
                kind > uint8_t(CHistJournal::EKind::Deleted))
                return "中身が壊れています";
            s.m_kind = CHistJournal::EKind(kind);
            if (HasNew(s.m_kind) && !Get(in, at, end, s.m_nNew))
                return "中身が壊れています";
            if (HasOld(s.m_kind)) {
                uint8_t nullVolume = 0;
                if (!Get(in, at, end, s.m_old.m_dOpen) || !Get(in, at, end, s.m_old.m_dHigh) ||
                    !Get(in, at, end, s.m_old.m_dLow) || !Get(in, at, end, s.m_old.m_dClose) ||
                    !Get(in, at, end, nullVolume) || !Get(in, at, end, s.m_old.m_nVolume))
                    return "中身が壊れています";
                s.m_old.m_bNullVolume = nullVolume != 0;
            }
            content.m_steps[n].push_back(std::move(s));
            ++read;
        }
    }
    return read == count ? std::string() : "中身が壊れています";
}

// The run's number from the head of a journal that cannot be read whole (0: not even that):
// the files holding it are the ones its run wrote.
int32_t RunInHead(const std::string& in)
{
    int32_t run = 0;
    if (in.size() < sizeof kHead + sizeof run || in.compare(0, 4, kHead, 4) != 0)
        return 0;
    std::memcpy(&run, in.data() + sizeof kHead, sizeof run);
    return run > 0 ? run : 0;
}

CJetValue PriceValue(double value)
{
    return std::isnan(value) ? CJetValue::Null(JetType::Double) : CJetValue(value);
}

// A price as the file gives it back: Null as NaN, no negative zero.
uint64_t PricePrint(uint64_t hash, double value)
{
    if (std::isnan(value)) {
        const char null = 'N';
        return Fnv(hash, &null, 1);
    }
    const double v = value == 0.0 ? 0.0 : value;
    return Fnv(hash, &v, sizeof v);
}

} // namespace

CHistJournal::CHistJournal(const std::string& strDir, unsigned nFiles)
    : m_strDir(strDir), m_strPath(strDir + "/~commit.journal"), m_notes(nFiles)
{
}

CHistJournal::~CHistJournal()
{
    Unlock();
}

void CHistJournal::Unlock()
{
    if (m_nLockFd >= 0)
        ::close(m_nLockFd);
    m_nLockFd = -1;
}

uint64_t CHistJournal::RowPrint(const CHistBar& bar)
{
    uint64_t hash = kFnvBasis;
    for (double price : {bar.m_dOpen, bar.m_dHigh, bar.m_dLow, bar.m_dClose})
        hash = PricePrint(hash, price);
    const int64_t volume = bar.m_bNullVolume ? 0 : bar.m_nVolume;
    const char nullVolume = bar.m_bNullVolume ? 'N' : 'V';
    hash = Fnv(hash, &nullVolume, 1);
    return Fnv(hash, &volume, sizeof volume);
}

uint32_t CHistJournal::CodeId(const std::string& code)
{
    if (m_nLastCode != UINT32_MAX && m_codes[m_nLastCode] == code)
        return m_nLastCode;
    const auto [it, added] = m_codeIds.emplace(code, uint32_t(m_codes.size()));
    if (added)
        m_codes.push_back(code);
    return m_nLastCode = it->second;
}

void CHistJournal::Note(unsigned n, const std::string& code, double date, EKind kind, const CHistBar* old,
                        uint64_t print)
{
    uint32_t nOld = 0;
    if (old) {
        nOld = uint32_t(m_old.size());
        m_old.push_back(*old);
    }
    m_notes[n].push_back(SNote{CodeId(code), nOld, date, print, kind});
}

void CHistJournal::NoteInsert(unsigned n, const std::string& code, double date, const CHistBar& bar)
{
    Note(n, code, date, EKind::Added, nullptr, RowPrint(bar));
}

void CHistJournal::NoteUpdate(unsigned n, const std::string& code, double date, const CHistBar& old,
                              const CHistBar& bar)
{
    Note(n, code, date, EKind::Overwritten, &old, RowPrint(bar));
}

void CHistJournal::NoteDelete(unsigned n, const std::string& code, double date, const CHistBar& old)
{
    Note(n, code, date, EKind::Deleted, &old, 0);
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
    m_nLastCode = UINT32_MAX;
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
        steps.push_back(SStep{m_codes[note.m_nCode], note.m_dDate, note.m_kind,
                              HasOld(note.m_kind) ? m_old[note.m_nOld] : CHistBar(), note.m_nNew});
    return steps;
}

// A journal at the path is either another program's live commit or one left over that the
// start (or this run's first bar) could not take back: a new run does not write over either.
void CHistJournal::CheckNoLiveJournal() const
{
    struct stat st{};
    if (::lstat(m_strPath.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return;
        ThrowErrno("lstat", m_strPath);
    }
    ThrowErrno(OddKind(st) ? "not a journal file" : "journal of another commit", m_strPath, EEXIST);
}

int CHistJournal::OpenNew(const std::string& tmp) const
{
    struct stat st{};
    if (::lstat(tmp.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            ThrowErrno("not a journal file", tmp, EISDIR);
        // A regular file there is a journal being written by another program while it holds
        // it, or one left half-written: only the latter goes.
        if (S_ISREG(st.st_mode) && st.st_nlink == 1) {
            const int fd = OpenNoFollow(tmp);
            if (fd >= 0) {
                const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
                ::close(fd);
                if (busy)
                    ThrowErrno("journal of another commit", tmp, EBUSY);
            }
        }
        // Only the name goes: a link or FIFO is never followed or written through.
        if (::unlink(tmp.c_str()) != 0 && errno != ENOENT)
            ThrowErrno("unlink", tmp);
    }
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        ThrowErrno("open", tmp);
    int err = 0;
    if (!Lock(fd, err)) {
        ::close(fd);
        ThrowErrno("flock", tmp, err);
    }
    return fd;
}

void CHistJournal::Write(const std::vector<unsigned>& files, const std::vector<int32_t>& before)
{
    Unlock();
    CheckNoLiveJournal();
    std::random_device random;
    do
        m_nRun = int32_t(std::uniform_int_distribution<int32_t>(1, INT32_MAX)(random));
    while (std::find(before.begin(), before.end(), m_nRun) != before.end());
    m_before = before;
    const std::string tmp = m_strPath + ".new";
    const int fd = OpenNew(tmp);
    try {
        CJournalWriter out(fd, tmp);
        out.Bytes(kHead, sizeof kHead);
        out.Put(m_nRun);
        out.Put(uint32_t(m_notes.size()));
        out.Put(uint32_t(files.size()));
        for (unsigned n : files) {
            out.Put(uint32_t(n));
            out.Put(before[n]);
        }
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
                    out.Put(uint8_t(note.m_kind));
                    if (HasNew(note.m_kind))
                        out.Put(note.m_nNew);
                    if (HasOld(note.m_kind)) {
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
        // The lock goes with the file to its published name.
        if (::rename(tmp.c_str(), m_strPath.c_str()) != 0)
            ThrowErrno("rename", m_strPath);
    } catch (...) {
        ::unlink(tmp.c_str());
        ::close(fd);
        throw;
    }
    m_nLockFd = fd;
    try {
        SyncPath(m_strDir, true);
    } catch (...) {
        // Not known to be published, the journal goes: no file has committed, so it has
        // nothing to take back, and left there it would stand in the way of every later commit.
        ::unlink(m_strPath.c_str());
        Unlock();
        throw;
    }
}

void CHistJournal::Stamp(CDaoDatabase& db, int32_t run)
{
    db.Execute("PRAGMA user_version = " + std::to_string(run));
}

int32_t CHistJournal::StampOf(CDaoDatabase& db)
{
    return int32_t(db.QueryValue("PRAGMA user_version").AsInt64());
}

bool CHistJournal::Exists() const
{
    struct stat st{};
    return ::lstat(m_strPath.c_str(), &st) == 0;
}

void CHistJournal::Remove()
{
    // The name goes while the lock is held: a program waiting for the lock then finds the
    // file unlinked and leaves it.
    if (::unlink(m_strPath.c_str()) != 0 && errno != ENOENT)
        ThrowErrno("unlink", m_strPath);
    Unlock();
    SyncPath(m_strDir, true);
}

CHistJournal::EFound CHistJournal::Find(SContent& content, std::string& why)
{
    Unlock();
    content = SContent{0, std::vector<std::vector<SStep>>(m_notes.size()), {}};
    struct stat st{};
    if (::lstat(m_strPath.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return EFound::None;
        why = std::strerror(errno);
        return EFound::Odd;
    }
    if (const char* kind = OddKind(st)) {
        why = kind;
        return EFound::Odd;
    }
    const int fd = OpenNoFollow(m_strPath);
    if (fd < 0) {
        if (errno == ENOENT)
            return EFound::None;
        why = std::strerror(errno);
        return EFound::Odd;
    }
    int err = 0;
    if (!Lock(fd, err)) {
        ::close(fd);
        if (err == EWOULDBLOCK)
            return EFound::Busy;
        why = std::strerror(err);
        return EFound::Odd;
    }
    // Between the look and the lock the journal may have gone (its commit ended) or another
    // object may have taken its name.
    struct stat held{};
    if (::fstat(fd, &held) != 0 || held.st_nlink == 0 || held.st_ino != st.st_ino || held.st_dev != st.st_dev) {
        ::close(fd);
        return Find(content, why);
    }
    m_nLockFd = fd;
    std::string in;
    if (!ReadAll(fd, in)) {
        why = std::strerror(errno);
        return EFound::Damaged;
    }
    why = Parse(in, content);
    if (why.empty())
        return EFound::Read;
    content.m_nRun = RunInHead(in);
    return EFound::Damaged;
}

std::string CHistJournal::KeepAside(const char* suffix)
{
    for (int k = 1; k < 1000; ++k) {
        const std::string target = m_strPath + suffix + (k > 1 ? "." + std::to_string(k) : std::string());
        // Never over an earlier one: a link under the new name, then the old name goes (a
        // rename that replaces nothing where the file system has no links).
        int rc = ::link(m_strPath.c_str(), target.c_str());
        if (rc != 0 && (errno == EPERM || errno == EOPNOTSUPP))
            rc = ::renameat2(AT_FDCWD, m_strPath.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
        if (rc == 0) {
            if (::unlink(m_strPath.c_str()) != 0 && errno != ENOENT)
                ThrowErrno("unlink", m_strPath);
            SyncPath(m_strDir, true);
            Unlock();
            return target;
        }
        if (errno != EEXIST)
            ThrowErrno("link", target);
    }
    ThrowErrno("link", m_strPath + suffix, EEXIST);
}

void CHistJournal::Undo(unsigned n, CDaoDatabase& db) const
{
    Apply(db, m_nRun, m_before[n], Steps(n));
}

size_t CHistJournal::Apply(CDaoDatabase& db, int32_t run, int32_t before, const std::vector<SStep>& steps,
                           EFile* file)
{
    CJetTransaction tr(db);
    const int32_t stamp = StampOf(db);
    const EFile found = stamp == run ? EFile::Committed : stamp == before ? EFile::Untouched : EFile::Foreign;
    if (file)
        *file = found;
    if (found != EFile::Committed)
        return 0;
    CJetStatement find = db.Prepare("SELECT valstart, valhight, vallow, valend, sell FROM data"
                                    " WHERE code = ?1 AND \"date\" = ?2");
    CJetStatement del = db.Prepare("DELETE FROM data WHERE code = ?1 AND \"date\" = ?2");
    CJetStatement put = db.Prepare("INSERT OR REPLACE INTO data (code, \"date\", valend, valstart, valhight, vallow,"
                                   " sell) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    size_t mismatched = 0;
    // Backwards: a row added and then overwritten in the same run ends up taken out.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        find.Reset();
        find.Bind(1, it->m_strCode);
        find.Bind(2, it->m_dDate);
        std::optional<uint64_t> now;
        if (find.Step()) {
            CHistBar bar;
            double* prices[] = {&bar.m_dOpen, &bar.m_dHigh, &bar.m_dLow, &bar.m_dClose};
            for (int col = 0; col < 4; ++col)
                *prices[col] = find.IsNull(col) ? std::nan("") : find.GetDouble(col);
            bar.m_bNullVolume = find.IsNull(4);
            bar.m_nVolume = bar.m_bNullVolume ? 0 : find.GetInt64(4);
            now = RowPrint(bar);
        }
        const bool bMatches = it->m_kind == EKind::Deleted ? !now : now && *now == it->m_nNew;
        if (!bMatches) {
            ++mismatched;
            continue;
        }
        CJetStatement& st = it->m_kind == EKind::Added ? del : put;
        st.Reset();
        st.Bind(1, it->m_strCode);
        st.Bind(2, it->m_dDate);
        if (it->m_kind != EKind::Added) {
            st.Bind(3, PriceValue(it->m_old.m_dClose));
            st.Bind(4, PriceValue(it->m_old.m_dOpen));
            st.Bind(5, PriceValue(it->m_old.m_dHigh));
            st.Bind(6, PriceValue(it->m_old.m_dLow));
            st.Bind(7, it->m_old.m_bNullVolume ? CJetValue::Null(JetType::Long) : CJetValue(it->m_old.m_nVolume));
        }
        st.Execute();
    }
    Stamp(db, before);
    tr.Commit();
    return mismatched;
}
