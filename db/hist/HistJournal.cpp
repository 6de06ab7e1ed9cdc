#include "db/hist/HistJournal.h"

#include "db/hist/NoReplaceMove.h"
#include "platform/FolderFlush.h"
#include "platform/ProcessMark.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetError.h"
#include "platform/jet/JetTransaction.h"
#include "platform/jet/JetValue.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <tuple>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The file: a tag, the run's number as drawn when the file was begun, the writer's process mark
// (its length, then its text: which program on which machine writes the journal), runs of steps,
// the head, then the tail. A run is the file number, the code, the number of its steps, and each step: the
// date, its kind, the fingerprint of what the run wrote (not for a deleted row) and the old
// values (not for an added row). The head is the run's number, the number of files and each
// written file's number with its run number before. The tail is a tag, where the head starts,
// the number of steps and a checksum of everything before it. The runs come before the head so
// that a deletion writes them as it goes, before the files' run numbers before it are known; the
// number at the start still names the run's files when a damaged journal's head is lost.
// The checksum and the fingerprints take eight bytes at a time. After the checksum, outside it,
// comes the record of failed commits: its tag, then a mask of the files whose commit may have
// failed and stayed in its log (bit n for file n), then the mask's complement. It is written
// with every file of the run, none of whose commits is known to be whole yet, and narrowed in
// place once the commits have ended; a mask and complement that disagree (a change cut short)
// count every file. Journals of the earlier layouts are read too: the one before (tag ZBHJ6) is
// laid out as this one, but its record was written as naming no file and changed only when a
// commit failed, so a kill between a failed commit and that change left it naming none: its
// record counts every file it names as failed. ZBHJ5 had no record of failed commits, which
// counts every file as well; ZBHJ4 also named no writer, ZBHJ3 also summed and fingerprinted a
// byte at a time, and ZBHJ2 also had its head right after the tag and no head position in the
// tail. (A build before this one finds no layout it knows in this one's journal: it keeps the
// journal aside as damaged, never removes it, and this build takes it back when it starts again.)
// Numbers are in the machine's own byte order: the journal never leaves the machine that wrote it.
constexpr char kTag[8] = {'Z', 'B', 'H', 'J', '7', 0, 0, 0};
constexpr char kUnsureFailuresTag[8] = {'Z', 'B', 'H', 'J', '6', 0, 0, 0};
constexpr char kNoFailuresTag[8] = {'Z', 'B', 'H', 'J', '5', 0, 0, 0};
constexpr char kNoWriterTag[8] = {'Z', 'B', 'H', 'J', '4', 0, 0, 0};
constexpr char kByteSumTag[8] = {'Z', 'B', 'H', 'J', '3', 0, 0, 0};
constexpr char kHeadFirstTag[8] = {'Z', 'B', 'H', 'J', '2', 0, 0, 0};
constexpr char kTail[8] = {'Z', 'B', 'H', 'J', 'E', 'N', 'D', 0};
constexpr char kFailures[8] = {'Z', 'B', 'H', 'J', 'F', 'A', 'I', 'L'};
constexpr uint64_t kFailuresSize = sizeof kFailures + 2 * sizeof(uint64_t);
// The longest writer's mark read: a mark is a few hundred bytes.
constexpr uint32_t kMaxWriter = 1024;
// A deletion's run is cut after this many steps: a run is read whole when it is taken back.
constexpr uint32_t kMaxRunSteps = 4096;

bool HasNew(CHistJournal::EKind kind)
{
    return kind != CHistJournal::EKind::Deleted;
}

bool HasOld(CHistJournal::EKind kind)
{
    return kind != CHistJournal::EKind::Added;
}

[[noreturn]] void ThrowErrno(const char* what, const std::string& path, int err = errno)
{
    throw fs::filesystem_error(what, path, std::error_code(err, std::generic_category()));
}

template <class T>
char* Store(char* p, const T& value)
{
    std::memcpy(p, &value, sizeof value);
    return p + sizeof value;
}

// The bytes of a step of this kind, and of the largest.
constexpr size_t kOldSize = 4 * sizeof(double) + sizeof(uint8_t) + sizeof(int64_t);
constexpr size_t kMaxStepSize = sizeof(double) + sizeof(uint8_t) + sizeof(uint64_t) + kOldSize;

size_t StepSize(CHistJournal::EKind kind)
{
    return sizeof(double) + sizeof(uint8_t) + (HasNew(kind) ? sizeof(uint64_t) : 0) + (HasOld(kind) ? kOldSize : 0);
}

// `size` more bytes at the end of `bytes`, for the caller to store.
char* Grow(std::string& bytes, size_t size)
{
    const size_t at = bytes.size();
    bytes.resize(at + size);
    return bytes.data() + at;
}
// A run's head: the file number, the code's length, the code, the number of steps.
constexpr size_t kHeadBeforeCode = 2 * sizeof(uint32_t);

// Whether the run whose head is at `at` is the code's. Most new changes are of another code of
// the same length: its last character tells them apart before the whole is compared.
bool IsRunOf(const std::string& bytes, uint64_t at, const std::string& code)
{
    uint32_t size = 0;
    std::memcpy(&size, bytes.data() + at + sizeof(uint32_t), sizeof size);
    const char* stored = bytes.data() + at + kHeadBeforeCode;
    return size == code.size() && (size == 0 || stored[size - 1] == code.back()) &&
           std::memcmp(stored, code.data(), size) == 0;
}

// Stores a step at p (kMaxStepSize bytes at most) and answers where it ends.
char* StoreStep(char* p, double date, CHistJournal::EKind kind, uint64_t print, const CHistBar* old)
{
    p = Store(p, date);
    p = Store(p, uint8_t(kind));
    if (HasNew(kind))
        p = Store(p, print);
    if (HasOld(kind)) {
        p = Store(p, old->m_dOpen);
        p = Store(p, old->m_dHigh);
        p = Store(p, old->m_dLow);
        p = Store(p, old->m_dClose);
        p = Store(p, uint8_t(old->m_bNullVolume));
        p = Store(p, old->m_nVolume);
    }
    return p;
}

// One change of a row as read back. `m_nNew` fingerprints the values the run wrote (RowPrint).
struct SStep {
    double m_dDate = 0.0;
    CHistJournal::EKind m_kind = CHistJournal::EKind::Added;
    CHistBar m_old;
    uint64_t m_nNew = 0;
};

// Reads a journal file through its descriptor in blocks, from a position up to an end.
class CJournalReader {
public:
    CJournalReader(int fd, uint64_t at, uint64_t end) : m_fd(fd), m_nAt(at), m_nEnd(end) {}

    uint64_t Tell() const { return m_nAt; }
    bool AtEnd() const { return m_nAt >= m_nEnd; }
    template <class T>
    bool Get(T& value)
    {
        return Read(&value, sizeof value);
    }
    // False past the end or when the file cannot be read.
    bool Read(void* out, size_t size)
    {
        if (m_nAt > m_nEnd || m_nEnd - m_nAt < size)
            return false;
        auto* p = static_cast<char*>(out);
        while (size > 0) {
            if (m_nAt < m_nBufAt || m_nAt >= m_nBufAt + m_buf.size())
                if (!Fill())
                    return false;
            const size_t off = size_t(m_nAt - m_nBufAt);
            const size_t k = std::min(size, m_buf.size() - off);
            std::memcpy(p, m_buf.data() + off, k);
            p += k;
            size -= k;
            m_nAt += k;
        }
        return true;
    }

private:
    static constexpr size_t kBlock = 1 << 16;

    bool Fill()
    {
        m_buf.resize(size_t(std::min<uint64_t>(kBlock, m_nEnd - m_nAt)));
        m_nBufAt = m_nAt;
        for (;;) {
            const ssize_t k = ::pread(m_fd, m_buf.data(), m_buf.size(), off_t(m_nAt));
            if (k < 0 && errno == EINTR)
                continue;
            m_buf.resize(k > 0 ? size_t(k) : 0);
            return k > 0;
        }
    }

    int m_fd;
    uint64_t m_nAt;
    uint64_t m_nEnd;
    uint64_t m_nBufAt = 0;
    std::vector<char> m_buf;
};

bool ReadRunHead(CJournalReader& in, size_t files, unsigned& n, std::string& code, uint32_t& steps)
{
    uint32_t file = 0, len = 0;
    if (!in.Get(file) || file >= files || !in.Get(len) || len > 4096)
        return false;
    n = file;
    code.resize(len);
    return in.Read(code.data(), len) && in.Get(steps);
}

bool ReadStep(CJournalReader& in, SStep& s)
{
    uint8_t kind = 0;
    if (!in.Get(s.m_dDate) || !in.Get(kind) || kind > uint8_t(CHistJournal::EKind::Deleted))
        return false;
    s.m_kind = CHistJournal::EKind(kind);
    if (HasNew(s.m_kind) && !in.Get(s.m_nNew))
        return false;
    if (HasOld(s.m_kind)) {
        uint8_t nullVolume = 0;
        if (!in.Get(s.m_old.m_dOpen) || !in.Get(s.m_old.m_dHigh) || !in.Get(s.m_old.m_dLow) ||
            !in.Get(s.m_old.m_dClose) || !in.Get(nullVolume) || !in.Get(s.m_old.m_nVolume))
            return false;
        s.m_old.m_bNullVolume = nullVolume != 0;
    }
    return true;
}

// Whether the checksum of the file's first `size` bytes is `sum` (summed a byte at a time in
// the earlier layouts).
bool SumMatches(int fd, uint64_t size, uint64_t sum, bool bBytewise)
{
    CJournalReader in(fd, 0, size);
    uint64_t hash = CHistJournalWriter::kSumBasis;
    // Whole words in every block but the last.
    char buf[1 << 16];
    while (!in.AtEnd()) {
        const size_t k = size_t(std::min<uint64_t>(sizeof buf, size - in.Tell()));
        if (!in.Read(buf, k))
            return false;
        hash = bBytewise ? CHistJournalWriter::ByteSum(hash, buf, k) : CHistJournalWriter::Sum(hash, buf, k);
    }
    return hash == sum;
}

// The writer's mark of a journal of today's layout (up to `end`), and where its runs start.
bool ReadWriter(int fd, uint64_t end, std::string& writer, uint64_t& bodyAt)
{
    CJournalReader in(fd, sizeof kTag + sizeof(int32_t), end);
    uint32_t size = 0;
    if (!in.Get(size) || size > kMaxWriter)
        return false;
    writer.resize(size);
    if (!in.Read(writer.data(), size))
        return false;
    bodyAt = in.Tell();
    return true;
}

// The writer's mark of a journal of `size` bytes; empty when its layout names none or it cannot
// be read.
std::string WriterOf(int fd, uint64_t size)
{
    char tag[sizeof kTag] = {};
    std::string writer;
    uint64_t bodyAt = 0;
    if (!CJournalReader(fd, 0, size).Read(tag, sizeof tag) ||
        (std::memcmp(tag, kTag, sizeof tag) != 0 && std::memcmp(tag, kUnsureFailuresTag, sizeof tag) != 0 &&
         std::memcmp(tag, kNoFailuresTag, sizeof tag) != 0) ||
        !ReadWriter(fd, size, writer, bodyAt))
        return std::string();
    return writer;
}

// The mask of the record of failed commits at the end of a journal of today's layout of `size`
// bytes; false when the record is not there.
bool ReadFailures(int fd, uint64_t size, uint64_t& mask)
{
    if (size < kFailuresSize)
        return false;
    CJournalReader in(fd, size - kFailuresSize, size);
    char tag[sizeof kFailures] = {};
    uint64_t bits = 0, complement = 0;
    if (!in.Read(tag, sizeof tag) || std::memcmp(tag, kFailures, sizeof tag) != 0 || !in.Get(bits) ||
        !in.Get(complement))
        return false;
    mask = bits == ~complement ? bits : ~uint64_t(0);
    return true;
}

// Checks the journal of `size` bytes at the descriptor and finds where its runs start: what is
// wrong with it, or empty when it was read whole.
std::string Index(int fd, uint64_t size, CHistJournal::SContent& content)
{
    char tag[sizeof kTag] = {};
    CJournalReader whole(fd, 0, size);
    if (!whole.Read(tag, sizeof tag))
        return "途中で切れています";
    const bool bSureFailures = std::memcmp(tag, kTag, sizeof tag) == 0;
    const bool bFailures = bSureFailures || std::memcmp(tag, kUnsureFailuresTag, sizeof tag) == 0;
    const bool bWriter = bFailures || std::memcmp(tag, kNoFailuresTag, sizeof tag) == 0;
    const bool bWordSum = bWriter || std::memcmp(tag, kNoWriterTag, sizeof tag) == 0;
    const bool bHeadLast = bWordSum || std::memcmp(tag, kByteSumTag, sizeof tag) == 0;
    if (!bHeadLast && std::memcmp(tag, kHeadFirstTag, sizeof tag) != 0)
        return "このプログラムの記録ではありません";
    content.m_bBytewise = !bWordSum;
    uint64_t failed = ~uint64_t(0);
    if (bFailures && !ReadFailures(fd, size, failed))
        return "途中で切れています";
    if (!bSureFailures)
        failed = ~uint64_t(0);
    size -= bFailures ? kFailuresSize : 0;
    const uint64_t tailSize = sizeof kTail + (bHeadLast ? 3 : 2) * sizeof(uint64_t);
    const uint64_t headSize = sizeof(int32_t) + 2 * sizeof(uint32_t);
    if (size < sizeof kTag + (bHeadLast ? sizeof(int32_t) : 0) + headSize + tailSize)
        return "途中で切れています";
    const uint64_t tailAt = size - tailSize;
    CJournalReader tail(fd, tailAt, size);
    char tailTag[sizeof kTail] = {};
    uint64_t headAt = sizeof kTag, count = 0, sum = 0;
    if (!tail.Read(tailTag, sizeof tailTag) || std::memcmp(tailTag, kTail, sizeof kTail) != 0 ||
        (bHeadLast && !tail.Get(headAt)) || !tail.Get(count) || !tail.Get(sum))
        return "途中で切れています";
    if (!SumMatches(fd, size - sizeof sum, sum, content.m_bBytewise))
        return "中身が書き換わっています";
    if (headAt < sizeof kTag || headAt > tailAt)
        return "中身が壊れています";
    CJournalReader head(fd, headAt, tailAt);
    uint32_t files = 0, written = 0;
    head.Get(content.m_nRun);
    head.Get(files);
    if (files != content.m_runs.size() || content.m_nRun <= 0 || !head.Get(written) || written > files)
        return "別の構成の記録です";
    content.m_before.assign(files, 0);
    content.m_failed.assign(files, false);
    for (uint32_t n = 0; n < files; ++n)
        content.m_failed[n] = n >= 64 || (failed >> n & 1) != 0;
    for (uint32_t k = 0; k < written; ++k) {
        uint32_t n = 0;
        if (!head.Get(n) || n >= files || !head.Get(content.m_before[n]))
            return "中身が壊れています";
    }
    if (bHeadLast && !head.AtEnd())
        return "中身が壊れています";
    content.m_nBodyEnd = bHeadLast ? headAt : tailAt;
    uint64_t bodyAt = bHeadLast ? sizeof kTag + sizeof(int32_t) : head.Tell();
    if (bWriter) {
        std::string writer;
        if (!ReadWriter(fd, content.m_nBodyEnd, writer, bodyAt))
            return "中身が壊れています";
    }
    CJournalReader body(fd, bodyAt, content.m_nBodyEnd);
    uint64_t read = 0, deleted = 0;
    std::string code;
    SStep step;
    while (!body.AtEnd()) {
        const uint64_t at = body.Tell();
        unsigned n = 0;
        uint32_t steps = 0;
        if (!ReadRunHead(body, files, n, code, steps))
            return "中身が壊れています";
        for (uint32_t k = 0; k < steps; ++k) {
            if (!ReadStep(body, step))
                return "中身が壊れています";
            deleted += step.m_kind == CHistJournal::EKind::Deleted;
        }
        content.m_runs[n].push_back(at);
        read += steps;
    }
    content.m_bDeletion = deleted > 0 && deleted == read;
    return read == count ? std::string() : "中身が壊れています";
}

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
// its lock service) lets a commit and a recovery go on unlocked, as before locks were taken:
// true, with the error that says so in `err` (0 when the lock is held).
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

// The run's number of a journal that cannot be read whole (0: not even that): the files
// holding it are the ones its run wrote. The head tells it where it can still be found; else
// the number the journal was begun with, which is the run's unless a clash with a file's earlier
// number made the run draw again.
int32_t RunInHead(int fd, uint64_t size)
{
    char tag[sizeof kTag] = {};
    int32_t run = 0;
    CJournalReader start(fd, 0, size);
    // Every layout, an unknown one of this program's too, begins with the run's number.
    if (!start.Read(tag, sizeof tag) || std::memcmp(tag, kTag, 4) != 0 || !start.Get(run) || run <= 0)
        return 0;
    const bool bFailures = std::memcmp(tag, kTag, sizeof tag) == 0 || std::memcmp(tag, kUnsureFailuresTag, sizeof tag) == 0;
    if (!bFailures && std::memcmp(tag, kNoFailuresTag, sizeof tag) != 0 &&
        std::memcmp(tag, kNoWriterTag, sizeof tag) != 0 && std::memcmp(tag, kByteSumTag, sizeof tag) != 0)
        return run;
    if (bFailures && size < kFailuresSize)
        return run;
    size -= bFailures ? kFailuresSize : 0;
    constexpr uint64_t tailSize = sizeof kTail + 3 * sizeof(uint64_t);
    char tailTag[sizeof kTail] = {};
    uint64_t headAt = 0;
    int32_t headRun = 0;
    if (size < tailSize)
        return run;
    CJournalReader tail(fd, size - tailSize, size);
    if (!tail.Read(tailTag, sizeof tailTag) || std::memcmp(tailTag, kTail, sizeof kTail) != 0 ||
        !tail.Get(headAt))
        return run;
    CJournalReader head(fd, headAt, size);
    return head.Get(headRun) && headRun > 0 ? headRun : run;
}

// The mask of the record of failed commits that names these files (every file from bit 63 on).
uint64_t FailuresMask(const std::vector<unsigned>& files)
{
    uint64_t mask = 0;
    for (unsigned n : files)
        mask |= n < 64 ? uint64_t(1) << n : ~uint64_t(0);
    return mask;
}

// The record of failed commits with `mask` as its bits.
std::string FailuresRecord(uint64_t mask)
{
    const uint64_t complement = ~mask;
    std::string record(kFailures, sizeof kFailures);
    record.append(reinterpret_cast<const char*>(&mask), sizeof mask);
    record.append(reinterpret_cast<const char*>(&complement), sizeof complement);
    return record;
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
        return CHistJournalWriter::ByteSum(hash, &null, 1);
    }
    const double v = value == 0.0 ? 0.0 : value;
    return CHistJournalWriter::ByteSum(hash, &v, sizeof v);
}

} // namespace

CHistJournal::CHistJournal(const std::string& strDir, unsigned nFiles, std::string strInstanceLock)
    : m_strDir(strDir), m_strPath(strDir + "/~commit.journal"), m_strInstanceLock(std::move(strInstanceLock)),
      m_noted(nFiles)
{
}

CHistJournal::~CHistJournal()
{
    DropSpool();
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
    uint64_t hash = CHistJournalWriter::kSumBasis;
    // Which prices are Null (their word 0), and whether the volume is.
    uint64_t nulls = bar.m_bNullVolume ? 16 : 0;
    int k = 0;
    for (double price : {bar.m_dOpen, bar.m_dHigh, bar.m_dLow, bar.m_dClose}) {
        uint64_t word = 0;
        if (std::isnan(price))
            nulls |= uint64_t(1) << k;
        else if (price != 0.0) // a negative zero is stored as zero
            std::memcpy(&word, &price, sizeof word);
        hash = CHistJournalWriter::Mix(hash, word);
        ++k;
    }
    hash = CHistJournalWriter::Mix(hash, nulls);
    return CHistJournalWriter::Mix(hash, bar.m_bNullVolume ? 0 : uint64_t(bar.m_nVolume));
}

uint64_t CHistJournal::BytewiseRowPrint(const CHistBar& bar)
{
    uint64_t hash = CHistJournalWriter::kSumBasis;
    for (double price : {bar.m_dOpen, bar.m_dHigh, bar.m_dLow, bar.m_dClose})
        hash = PricePrint(hash, price);
    const int64_t volume = bar.m_bNullVolume ? 0 : bar.m_nVolume;
    const char nullVolume = bar.m_bNullVolume ? 'N' : 'V';
    hash = CHistJournalWriter::ByteSum(hash, &nullVolume, 1);
    return CHistJournalWriter::ByteSum(hash, &volume, sizeof volume);
}

void CHistJournal::Note(unsigned n, const std::string& code, double date, EKind kind, const CHistBar* old,
                        uint64_t print)
{
    SNoted& noted = m_noted[n];
    ++noted.m_nSteps;
    // The file's last run goes on while its changes keep to one code.
    if (!noted.m_runs.empty() && IsRunOf(noted.m_bytes, noted.m_runs.back(), code)) {
        char* steps = noted.m_bytes.data() + noted.m_runs.back() + kHeadBeforeCode + code.size();
        uint32_t count = 0;
        std::memcpy(&count, steps, sizeof count);
        Store(steps, count + 1);
        StoreStep(Grow(noted.m_bytes, StepSize(kind)), date, kind, print, old);
        return;
    }
    noted.m_runs.push_back(noted.m_bytes.size());
    char* p = Grow(noted.m_bytes, kHeadBeforeCode + code.size() + sizeof(uint32_t) + StepSize(kind));
    p = Store(Store(p, uint32_t(n)), uint32_t(code.size()));
    std::memcpy(p, code.data(), code.size());
    StoreStep(Store(p + code.size(), uint32_t(1)), date, kind, print, old);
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
    Spool();
    if (m_nSpoolSteps > 0 && (n != m_nSpoolFile || code != m_strSpoolCode || m_nSpoolSteps == kMaxRunSteps))
        EndSpoolRun();
    if (m_nSpoolSteps == 0) {
        m_nSpoolFile = n;
        m_strSpoolCode = code;
    }
    char step[kMaxStepSize];
    m_spoolSteps.append(step, size_t(StoreStep(step, date, EKind::Deleted, 0, &old) - step));
    ++m_nSpoolSteps;
}

void CHistJournal::ForgetAll()
{
    DropSpool();
    for (SNoted& noted : m_noted)
        noted = SNoted();
}

CHistJournalWriter& CHistJournal::Spool()
{
    if (!m_pSpool) {
        CheckNoLiveJournal();
        const std::string tmp = m_strPath + ".new";
        m_pSpool = std::make_unique<CHistJournalWriter>(OpenNew(tmp), tmp);
        m_written = SContent();
        m_written.m_runs.resize(m_noted.size());
        m_nSpooled = 0;
        m_pSpool->Bytes(kTag, sizeof kTag);
        m_nSpoolRun = DrawRun();
        m_pSpool->Put(m_nSpoolRun);
        const std::string writer = CProcessMark::Own();
        m_pSpool->Put(uint32_t(writer.size()));
        m_pSpool->Bytes(writer.data(), writer.size());
    }
    return *m_pSpool;
}

int32_t CHistJournal::DrawRun()
{
    std::random_device random;
    return int32_t(std::uniform_int_distribution<int32_t>(1, INT32_MAX)(random));
}

void CHistJournal::EndSpoolRun()
{
    if (m_nSpoolSteps == 0)
        return;
    PutRunHead(m_nSpoolFile, m_strSpoolCode, m_nSpoolSteps);
    m_pSpool->Bytes(m_spoolSteps.data(), m_spoolSteps.size());
    m_nSpooled += m_nSpoolSteps;
    m_nSpoolSteps = 0;
    m_spoolSteps.clear();
}

void CHistJournal::PutRunHead(unsigned n, std::string_view code, uint32_t steps)
{
    CHistJournalWriter& out = *m_pSpool;
    m_written.m_runs[n].push_back(out.Tell());
    char* p = out.Room(3 * sizeof(uint32_t) + code.size());
    p = Store(p, uint32_t(n));
    p = Store(p, uint32_t(code.size()));
    std::memcpy(p, code.data(), code.size());
    Store(p + code.size(), steps);
}

// An unwritten journal goes with its temporary file.
void CHistJournal::DropSpool()
{
    if (m_pSpool) {
        ::unlink(m_pSpool->GetPath().c_str());
        ::close(m_pSpool->GetFd());
        m_pSpool.reset();
    }
    m_nSpoolSteps = 0;
    std::string().swap(m_spoolSteps);
    m_nSpooled = 0;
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
    // Read back too: a commit that fails on one file takes the others back from the journal.
    const int fd = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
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
    int32_t run = 0;
    try {
        CheckNoLiveJournal();
        CHistJournalWriter& out = Spool();
        // A run's number differs from every file's number before it, or its files would not
        // tell whether they committed.
        for (run = m_nSpoolRun; std::find(before.begin(), before.end(), run) != before.end();)
            run = DrawRun();
        EndSpoolRun();
        uint64_t count = m_nSpooled;
        for (unsigned n : files) {
            const SNoted& noted = m_noted[n];
            const uint64_t at = out.Tell();
            for (uint64_t start : noted.m_runs)
                m_written.m_runs[n].push_back(at + start);
            out.Bytes(noted.m_bytes.data(), noted.m_bytes.size());
            count += noted.m_nSteps;
        }
        const uint64_t headAt = out.Tell();
        out.Put(run);
        out.Put(uint32_t(m_noted.size()));
        out.Put(uint32_t(files.size()));
        for (unsigned n : files) {
            out.Put(uint32_t(n));
            out.Put(before[n]);
        }
        out.Bytes(kTail, sizeof kTail);
        out.Put(headAt);
        out.Put(count);
        // Until the commits have ended, any of them may fail and stay in its file's log: a kill
        // before the record is narrowed leaves recovery clearing every file's log.
        out.Finish(FailuresRecord(FailuresMask(files)));
        // The lock goes with the file to its published name.
        if (::rename(out.GetPath().c_str(), m_strPath.c_str()) != 0)
            ThrowErrno("rename", m_strPath);
        m_written.m_nBodyEnd = headAt;
    } catch (...) {
        DropSpool();
        throw;
    }
    m_written.m_nRun = run;
    m_written.m_before = before;
    m_nLockFd = m_pSpool->GetFd();
    m_pSpool.reset();
    try {
        CFolderFlush::FlushOrThrow(m_strDir);
    } catch (...) {
        // Not known to be published, the journal goes: no file has committed, so it has
        // nothing to take back, and left there it would stand in the way of every later commit.
        ::unlink(m_strPath.c_str());
        Unlock();
        throw;
    }
}

void CHistJournal::NoteFailedCommits(const std::vector<unsigned>& files)
{
    // Only the mask and its complement change: the record's tag stays as written.
    const std::string record = FailuresRecord(FailuresMask(files));
    const uint64_t bits = record.size() - sizeof kFailures;
    struct stat st{};
    if (m_nLockFd < 0)
        ThrowErrno("journal not held", m_strPath, EBADF);
    if (::fstat(m_nLockFd, &st) != 0)
        ThrowErrno("fstat", m_strPath);
    if (uint64_t(st.st_size) < kFailuresSize)
        ThrowErrno("journal too short", m_strPath, EINVAL);
    const ssize_t written = ::pwrite(m_nLockFd, record.data() + sizeof kFailures, bits, off_t(st.st_size - bits));
    if (written != ssize_t(bits))
        ThrowErrno("pwrite", m_strPath, written < 0 ? errno : ENOSPC);
    if (::fdatasync(m_nLockFd) != 0)
        ThrowErrno("fdatasync", m_strPath);
}

void CHistJournal::Stamp(CDaoDatabase& db, int32_t run)
{
    db.Execute("PRAGMA user_version = " + std::to_string(run));
}

int32_t CHistJournal::StampOf(CDaoDatabase& db)
{
    return int32_t(db.QueryValue("PRAGMA user_version").AsInt64());
}

void CHistJournal::RemoveLeftOver() const
{
    const std::string tmp = m_strPath + ".new";
    struct stat st{};
    if (::lstat(tmp.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1)
        return;
    const int fd = OpenNoFollow(tmp);
    if (fd < 0)
        return;
    // Held, or on a file system without locks where nobody can tell: left to the next commit.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        ::unlink(tmp.c_str());
    ::close(fd);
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
    CFolderFlush::FlushOrThrow(m_strDir);
}

CHistJournal::EFound CHistJournal::WhoseUnheld(int fd, uint64_t size, std::string& writer) const
{
    // The copy of the program that the instance lock file names (here or on another machine)
    // may be the journal's writer, between its files' commits: the journal is its own.
    if (CProcessMark::MayStillRun(CProcessMark::ReadFrom(m_strInstanceLock)))
        return EFound::Busy;
    writer = WriterOf(fd, size);
    if (CProcessMark::IsOtherLiveCopy(writer))
        return EFound::Busy;
    // This machine cannot see whether a writer on another machine has ended (or whether an
    // unplaced one is this machine's from before a restart): only the user can.
    return CProcessMark::OtherMachineOf(writer).empty() ? EFound::None : EFound::OtherMachine;
}

std::string CHistJournal::OtherMachineImport(const std::string& strWriter, int64_t nWritten)
{
    const std::string machine = CProcessMark::OtherMachineOf(strWriter);
    if (machine.empty())
        return std::string();
    // An unplaced writer may be this machine's own from before a restart.
    const std::string which = (CProcessMark::IsUnplaced(strWriter) ? "コンピュータ " : "別のコンピュータ ") + machine;
    const time_t when = time_t(nWritten);
    struct tm local{};
    char shown[32] = {};
    if (nWritten <= 0 || !::localtime_r(&when, &local) || std::strftime(shown, sizeof shown, "%Y/%m/%d %H:%M", &local) == 0)
        return which + " のZembraxが始めた取込";
    return which + " のZembraxが " + shown + " に始めた取込";
}

std::string CHistJournal::TakeBackQuestion(const std::string& strWriter, int64_t nWritten) const
{
    // A line each, so that the box stays as narrow as its longest sentence.
    return "取込の取り消しの記録 " + m_strPath + " が残っています。\n" + OtherMachineImport(strWriter, nWritten) +
           "が、終わっていません。"
           "\nそのコンピュータでZembraxがもう動いていないときだけ、［はい］を押してください。"
           "\n途中で終わった取込を、このコンピュータで取り消します。"
           "\nそのコンピュータでZembraxが動いているときは、［いいえ］を押してください。記録も履歴もそのままにします。"
           "\nその間、このコンピュータでは複数の履歴ファイルにわたる取込と削除はできません。"
           "\n次回の起動時に、もう一度確かめます。" +
           (CProcessMark::IsUnplaced(strWriter) ? "\n" + CProcessMark::UnplacedText() : std::string()) +
           (CProcessMark::SharesMachineId(strWriter) ? "\n" + CProcessMark::SharedIdText() : std::string()) +
           "\n\nその取込を、このコンピュータで取り消しますか？";
}

std::string CHistJournal::OtherMachineWaitText(const std::string& strWriter, int64_t nWritten) const
{
    return OtherMachineImport(strWriter, nWritten) +
           "が終わっていないため、\n複数の履歴ファイルにわたる取込と削除はできません。履歴はそのままです。"
           "\nそのコンピュータでZembraxが動いていないときは、このコンピュータのZembraxを終了して、もう一度起動して"
           "ください。\n起動時に、その取込を取り消すかどうかを確かめます。\n（取り消しの記録: " +
           m_strPath + "）";
}

std::string CHistJournal::InTheWayText() const
{
    const int fd = OpenNoFollow(m_strPath);
    if (fd < 0)
        return std::string();
    struct stat st{}, own{};
    std::string text;
    // The journal this object holds is this program's own.
    const bool bOwn = m_nLockFd >= 0 && ::fstat(m_nLockFd, &own) == 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && !(bOwn && own.st_ino == st.st_ino && own.st_dev == st.st_dev)) {
        int err = 0;
        std::string writer;
        const bool bLocked = Lock(fd, err);
        const EFound whose = !bLocked ? (err == EWOULDBLOCK ? EFound::Busy : EFound::None)
                             : err != 0 ? WhoseUnheld(fd, uint64_t(st.st_size), writer)
                                        : EFound::None;
        if (whose == EFound::OtherMachine)
            text = OtherMachineWaitText(writer, int64_t(st.st_mtime));
        else if (whose == EFound::Busy)
            text = "ほかのZembraxが、複数の履歴ファイルに書き込んでいる途中です。履歴はそのままです。"
                   "\nその書き込みが終わってから、もう一度実行してください。\n（取り消しの記録: " +
                   m_strPath + "）";
    }
    ::close(fd);   // a lock taken here goes with it
    return text;
}

CHistJournal::EFound CHistJournal::Find(SContent& content, std::string& why, bool bOtherMachineEnded)
{
    Unlock();
    content = SContent();
    content.m_runs.resize(m_noted.size());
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
    if (err != 0) {
        std::string writer;
        const EFound whose = WhoseUnheld(fd, uint64_t(st.st_size), writer);
        if (whose == EFound::Busy || (whose == EFound::OtherMachine && !bOtherMachineEnded)) {
            if (whose == EFound::OtherMachine)
                why = TakeBackQuestion(writer, int64_t(st.st_mtime));
            ::close(fd);
            return whose;
        }
    }
    // Between the look and the lock the journal may have gone (its commit ended) or another
    // object may have taken its name.
    struct stat held{};
    if (::fstat(fd, &held) != 0 || held.st_nlink == 0 || held.st_ino != st.st_ino || held.st_dev != st.st_dev) {
        ::close(fd);
        return Find(content, why, bOtherMachineEnded);
    }
    m_nLockFd = fd;
    why = Index(fd, uint64_t(held.st_size), content);
    if (why.empty())
        return EFound::Read;
    content.m_nRun = RunInHead(fd, uint64_t(held.st_size));
    return EFound::Damaged;
}

std::string CHistJournal::KeepAside(const char* suffix)
{
    for (int k = 1; k < 1000; ++k) {
        // Never over an earlier one.
        const std::string target = m_strPath + suffix + (k > 1 ? "." + std::to_string(k) : std::string());
        if (MoveWithoutReplacing(m_strPath, target)) {
            CFolderFlush::FlushOrThrow(m_strDir);
            Unlock();
            return target;
        }
    }
    ThrowErrno("rename", m_strPath + suffix, EEXIST);
}

std::vector<std::string> CHistJournal::KeptAsDamaged() const
{
    const std::string name = fs::path(m_strPath).filename().string() + ".damaged";
    std::vector<std::string> kept;
    std::error_code ec;
    for (fs::directory_iterator it(m_strDir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        struct stat st{};
        if ((entry == name || entry.rfind(name + ".", 0) == 0) && ::lstat(it->path().c_str(), &st) == 0 &&
            !OddKind(st))
            kept.push_back(it->path().string());
    }
    return kept;
}

namespace {

// The number KeepAside gave a name: ".damaged" 1, ".damaged.k" k.
unsigned long KeptNumber(const std::string& path)
{
    const size_t dot = path.rfind('.');
    return path.compare(dot, std::string::npos, ".damaged") == 0 ? 1
                                                                  : std::strtoul(path.c_str() + dot + 1, nullptr, 10);
}

} // namespace

std::vector<CHistJournal::SKept> CHistJournal::KeptWhole() const
{
    // When it was written (a name keeps its file's time), then the name's number.
    using SOrder = std::tuple<time_t, long, unsigned long>;
    std::vector<std::pair<SOrder, SKept>> found;
    for (const std::string& path : KeptAsDamaged()) {
        const int fd = OpenNoFollow(path);
        struct stat st{};
        SContent content;
        content.m_runs.resize(m_noted.size());
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && Index(fd, uint64_t(st.st_size), content).empty())
            found.push_back({{st.st_mtim.tv_sec, st.st_mtim.tv_nsec, KeptNumber(path)},
                             {path, content.m_nRun, content.m_bDeletion}});
        if (fd >= 0)
            ::close(fd);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<SKept> kept;
    for (const auto& f : found)
        kept.push_back(f.second);
    return kept;
}

void CHistJournal::PutBack(const std::string& strKept)
{
    // Never over another journal. A rename that replaces nothing leaves no moment with two names
    // (which Find would take for a hard link); where the file system has none, a link or a copy.
    if (!MoveWithoutReplacing(strKept, m_strPath))
        ThrowErrno("rename", m_strPath, EEXIST);
    CFolderFlush::FlushOrThrow(m_strDir);
}

std::vector<std::string> CHistJournal::Writers() const
{
    std::vector<std::string> paths = KeptAsDamaged();
    paths.push_back(m_strPath);
    std::vector<std::string> writers;
    for (const std::string& path : paths) {
        const int fd = OpenNoFollow(path);
        struct stat st{};
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
            writers.push_back(WriterOf(fd, uint64_t(st.st_size)));
        if (fd >= 0)
            ::close(fd);
    }
    return writers;
}

namespace {

// Takes back the steps of one run (one file, one code) in reverse order where each row still
// holds what the run wrote: the rows that do not match.
size_t ApplyRun(const std::string& code, const std::vector<SStep>& steps, CJetStatement& find, CJetStatement& del,
                CJetStatement& put, uint64_t (*print)(const CHistBar&))
{
    size_t mismatched = 0;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        find.Reset();
        find.Bind(1, code);
        find.Bind(2, it->m_dDate);
        std::optional<uint64_t> now;
        if (find.Step()) {
            CHistBar bar;
            double* prices[] = {&bar.m_dOpen, &bar.m_dHigh, &bar.m_dLow, &bar.m_dClose};
            for (int col = 0; col < 4; ++col)
                *prices[col] = find.IsNull(col) ? std::nan("") : find.GetDouble(col);
            bar.m_bNullVolume = find.IsNull(4);
            bar.m_nVolume = bar.m_bNullVolume ? 0 : find.GetInt64(4);
            now = print(bar);
        }
        const bool bMatches = it->m_kind == CHistJournal::EKind::Deleted ? !now : now && *now == it->m_nNew;
        if (!bMatches) {
            ++mismatched;
            continue;
        }
        CJetStatement& st = it->m_kind == CHistJournal::EKind::Added ? del : put;
        st.Reset();
        st.Bind(1, code);
        st.Bind(2, it->m_dDate);
        if (it->m_kind != CHistJournal::EKind::Added) {
            st.Bind(3, PriceValue(it->m_old.m_dClose));
            st.Bind(4, PriceValue(it->m_old.m_dOpen));
            st.Bind(5, PriceValue(it->m_old.m_dHigh));
            st.Bind(6, PriceValue(it->m_old.m_dLow));
            st.Bind(7, it->m_old.m_bNullVolume ? CJetValue::Null(JetType::Long) : CJetValue(it->m_old.m_nVolume));
        }
        st.Execute();
    }
    return mismatched;
}

} // namespace

void CHistJournal::Undo(unsigned n, CDaoDatabase& db) const
{
    Apply(db, m_written, n);
}

size_t CHistJournal::Apply(CDaoDatabase& db, const SContent& content, unsigned n, EFile* file) const
{
    CJetTransaction tr(db);
    const int32_t stamp = StampOf(db);
    const int32_t before = content.m_before[n];
    const EFile found =
        stamp == content.m_nRun ? EFile::Committed : stamp == before ? EFile::Untouched : EFile::Foreign;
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
    std::string code;
    std::vector<SStep> steps;
    // Backwards, run by run: a row added and then overwritten in the same run ends up taken out.
    for (auto run = content.m_runs[n].rbegin(); run != content.m_runs[n].rend(); ++run) {
        CJournalReader in(m_nLockFd, *run, content.m_nBodyEnd);
        unsigned inFile = 0;
        uint32_t count = 0;
        bool bRead = ReadRunHead(in, content.m_runs.size(), inFile, code, count);
        steps.resize(bRead ? count : 0);
        for (uint32_t k = 0; bRead && k < count; ++k)
            bRead = ReadStep(in, steps[k]);
        if (!bRead)
            throw CDaoException(zb::jet::kErrReserved, "取り消しの記録が読めません：" + m_strPath);
        mismatched += ApplyRun(code, steps, find, del, put,
                               content.m_bBytewise ? CHistJournal::BytewiseRowPrint : CHistJournal::RowPrint);
    }
    Stamp(db, before);
    tr.Commit();
    return mismatched;
}
