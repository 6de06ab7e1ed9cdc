#include "platform/ProcessMark.h"

#include "platform/BootRecord.h"
#include "platform/Text.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <vector>

namespace {

// A number of decimal digits that fits; false for anything else.
bool ParseNumber(const std::string& text, unsigned long long& value)
{
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::strtoull(text.c_str(), nullptr, 10);
    return true;
}

// The words of a text, split at blanks and line ends.
std::vector<std::string> Words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

constexpr const char* kUnknown = "-";
constexpr const char* kDeleted = " (deleted)";
constexpr const char* kBootIdFile = "/proc/sys/kernel/random/boot_id";
constexpr const char* kMachineIdFiles[] = {"/etc/machine-id", "/var/lib/dbus/machine-id"};
// The longest host name a machine has, and so the longest a mark holds: each byte as %XX.
constexpr size_t kMaxHostBytes = 64, kMaxHostWord = 3 * kMaxHostBytes;
// The longest line read for a mark: this build's (a process number, a start time, the host name,
// a boot id, a machine id: 10 + 19 + 192 + 36 + 32 characters and their blanks) with room for the
// words a later build adds.
constexpr size_t kMaxLine = 511;
constexpr const char* kHex = "0123456789ABCDEF";

// A number as the program writes one: digits without a leading zero, of at most `digits`.
bool IsNumberWord(const std::string& word, size_t digits)
{
    return !word.empty() && word.size() <= digits && word.find_first_not_of("0123456789") == std::string::npos &&
           (word[0] != '0' || word.size() == 1);
}

// Whether a word is `pattern` with each 'x' a lower-case hexadecimal digit.
bool IsHexWord(const std::string& word, const std::string& pattern)
{
    if (word.size() != pattern.size())
        return false;
    for (size_t n = 0; n < word.size(); ++n) {
        const bool bHex = (word[n] >= '0' && word[n] <= '9') || (word[n] >= 'a' && word[n] <= 'f');
        if (pattern[n] == 'x' ? !bHex : word[n] != pattern[n])
            return false;
    }
    return true;
}

// Whether a host name's byte is written as %XX in a mark.
bool IsEscaped(unsigned char c) { return c <= ' ' || c >= 0x7f || c == '%'; }

// The bytes of a host name as a mark holds it (printable, every other byte as %XX); false when
// the word is not written so.
bool DecodeHost(const std::string& word, std::string& host)
{
    host.clear();
    if (word.empty() || word.size() > kMaxHostWord)
        return false;
    for (size_t n = 0; n < word.size(); ++n) {
        const unsigned char c = static_cast<unsigned char>(word[n]);
        if (c != '%') {
            if (IsEscaped(c))
                return false;
            host += static_cast<char>(c);
            continue;
        }
        const char* hi = n + 2 < word.size() ? std::strchr(kHex, word[n + 1]) : nullptr;
        const char* lo = hi ? std::strchr(kHex, word[n + 2]) : nullptr;
        if (!hi || !lo || !*hi || !*lo)
            return false;
        const unsigned char byte = static_cast<unsigned char>((hi - kHex) * 16 + (lo - kHex));
        if (!IsEscaped(byte))
            return false;
        host += static_cast<char>(byte);
        n += 2;
    }
    return host.size() <= kMaxHostBytes;
}

bool IsHostWord(const std::string& word)
{
    std::string host;
    return word == kUnknown || DecodeHost(word, host);
}

bool IsBootWord(const std::string& word)
{
    return word == kUnknown || IsHexWord(word, "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx");
}

bool IsMachineWord(const std::string& word)
{
    return word == kUnknown || IsHexWord(word, std::string(32, 'x'));
}

// A word of a later build's mark after this build's: printable, no blank.
bool IsLaterWord(const std::string& word)
{
    for (const char c : word)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f)
            return false;
    return !word.empty();
}

// The words of a one-line text ending with a line feed, split at single blanks.
bool SplitLine(const std::string& text, std::vector<std::string>& words)
{
    if (text.empty() || text.size() > kMaxLine || text.find('\n') != text.size() - 1)
        return false;
    words.clear();
    for (size_t at = 0;;) {
        const size_t blank = text.find(' ', at);
        words.push_back(text.substr(at, (blank == std::string::npos ? text.size() - 1 : blank) - at));
        if (blank == std::string::npos)
            return true;
        at = blank + 1;
    }
}

// The boots of this machine's id whose copy the user said no longer runs, in this process.
std::mutex g_endedLock;
std::set<std::string> g_ended;

bool IsTakenAsEnded(const std::string& boot)
{
    const std::lock_guard<std::mutex> lock(g_endedLock);
    return g_ended.count(boot) > 0;
}

} // namespace

struct CProcessMark::SFields {
    std::string pid, start, host, boot, machine;   // the words a form leaves out are empty
};

bool CProcessMark::Parse(const std::string& strMark, SFields& fields)
{
    std::vector<std::string> words;
    if (!SplitLine(strMark, words))
        return false;
    // This build's form, and those of earlier builds: a number alone, a number and a start time,
    // the four words before the machine id. A later build's words follow this build's.
    const size_t n = words.size();
    if (n == 3 || (n > 5 && !std::all_of(words.begin() + 5, words.end(), IsLaterWord)))
        return false;
    words.resize(5);
    unsigned long long pid = 0;
    fields = SFields{words[0], words[1], words[2], words[3], words[4]};
    return IsNumberWord(words[0], 10) && ParseNumber(words[0], pid) && pid > 0 && pid <= INT_MAX &&
           (n < 2 || IsNumberWord(words[1], 19)) && (n < 4 || (IsHostWord(words[2]) && IsBootWord(words[3]))) &&
           (n < 5 || IsMachineWord(words[4]));
}

std::string CProcessMark::Own(const std::vector<std::string>& present)
{
    const std::string boot = BootId();
    std::vector<std::string> keep;
    for (const std::string& mark : present) {
        SFields fields;
        if (Parse(mark, fields) && !fields.boot.empty() && fields.boot != kUnknown)
            keep.push_back(fields.boot);
    }
    // A mark of this boot that outlives it (a kill, a crash) is this machine's own at the next
    // boot only when the record holds the boot.
    if (boot != kUnknown)
        CBootRecord::Note(boot, keep);
    return std::to_string(getpid()) + " " + std::to_string(StartTime(getpid())) + " " + HostName() + " " + boot + " " +
           MachineId() + "\n";
}

CProcessMark::EWhere CProcessMark::Where(const SFields& fields)
{
    const std::string machine = MachineId();
    const std::string now = BootId();
    const bool bOtherBoot = !fields.boot.empty() && fields.boot != kUnknown && now != kUnknown && fields.boot != now;
    if (fields.machine.empty() || fields.machine == kUnknown || machine == kUnknown) {
        // A machine without an id is told by its host name, when both names are known.
        const std::string host = HostName();
        if (!fields.host.empty() && fields.host != kUnknown && host != kUnknown && fields.host != host)
            return EWhere::OtherMachine;
        return bOtherBoot ? EWhere::EarlierBoot : EWhere::ThisBoot;
    }
    if (fields.machine != machine)
        return EWhere::OtherMachine;
    if (!bOtherBoot)
        return EWhere::ThisBoot;
    if (IsTakenAsEnded(fields.boot))
        return EWhere::EarlierBoot;
    switch (CBootRecord::Knows(fields.boot, now)) {
    case CBootRecord::EKnown::Yes: return EWhere::EarlierBoot;
    case CBootRecord::EKnown::No: return EWhere::Clone;
    case CBootRecord::EKnown::Unknown: break;
    }
    return EWhere::Unplaced;
}

std::string CProcessMark::OtherMachineOf(const std::string& strMark)
{
    SFields fields;
    if (!Parse(strMark, fields))
        return std::string();
    const EWhere where = Where(fields);
    if (where == EWhere::ThisBoot || where == EWhere::EarlierBoot)
        return std::string();
    if (fields.host == kUnknown)
        return "名前の分からないコンピュータ（ID " + fields.machine.substr(0, 8) + "）";
    // Many machines keep the name their system came with.
    const bool bSameName = fields.host == HostName();
    if (where == EWhere::Unplaced)
        return ShownName(fields.host) + "（このコンピュータの再起動前か、マシンIDが同じ別のコンピュータ）";
    if (where == EWhere::Clone)
        return ShownName(fields.host) +
               (bSameName ? "（同じ名前でマシンIDも同じ別のコンピュータ）" : "（マシンIDが同じ別のコンピュータ）");
    return ShownName(fields.host) + (bSameName ? "（同じ名前の別のコンピュータ）" : "");
}

bool CProcessMark::SharesMachineId(const std::string& strMark)
{
    SFields fields;
    return Parse(strMark, fields) && Where(fields) == EWhere::Clone;
}

bool CProcessMark::IsUnplaced(const std::string& strMark)
{
    SFields fields;
    return Parse(strMark, fields) && Where(fields) == EWhere::Unplaced;
}

void CProcessMark::TakeAsEnded(const std::string& strMark)
{
    SFields fields;
    if (!Parse(strMark, fields) || Where(fields) != EWhere::Unplaced)
        return;
    const std::lock_guard<std::mutex> lock(g_endedLock);
    g_ended.insert(fields.boot);
}

std::string CProcessMark::SharedIdText()
{
    // A line each, so that a box stays as narrow as its longest sentence.
    return "2台のコンピュータが同じマシンID（/etc/machine-id）を使っています。"
           "\nその起動は、このコンピュータの起動の記録にありません（記録: " +
           CBootRecord::Path() +
           "）。"
           "\nコンピュータの名前を変えたことや時計が進んでいたことで、複製とみなすことはありません。"
           "\n複製したコンピュータには、それぞれのマシンIDが必要です。複製した方のコンピュータで、"
           "\n/etc/machine-id を空にしてから systemd-machine-id-setup を実行し、再起動してください。";
}

std::string CProcessMark::UnplacedText()
{
    // Missing, unreadable, or begun in this boot: it holds none of the boots before this one.
    return "このコンピュータの起動の記録（" + CBootRecord::Path() +
           "）に前回までの起動が残っていないため、"
           "\nこのコンピュータの再起動前のZembraxか、マシンIDが同じ別のコンピュータのZembraxか分かりません。";
}

std::string CProcessMark::ShownName(const std::string& strHost)
{
    std::string bytes;
    DecodeHost(strHost, bytes);
    for (char& c : bytes)
        if (static_cast<unsigned char>(c) < ' ' || c == 0x7f)
            c = '?';
    const std::string text = zb::SanitizeUtf8(bytes);
    std::string shown;
    size_t chars = 0;
    for (size_t n = 0; n < text.size(); ++n) {
        const unsigned char c = static_cast<unsigned char>(text[n]);
        if ((c & 0xC0) != 0x80 && ++chars > kMaxNameChars)
            return shown + "…";
        // The control characters above U+007F (U+0080 to U+009F) are '?' as well.
        if (c == 0xC2 && n + 1 < text.size() && static_cast<unsigned char>(text[n + 1]) < 0xA0) {
            shown += '?';
            ++n;
        } else {
            shown += text[n];
        }
    }
    return shown;
}

bool CProcessMark::MayStillRun(const std::string& strMark)
{
    return !OtherMachineOf(strMark).empty() || IsOtherLiveCopy(strMark);
}

std::string CProcessMark::PidOf(const std::string& strMark)
{
    SFields fields;
    return Parse(strMark, fields) ? fields.pid : std::string();
}

bool CProcessMark::IsOtherLiveCopy(const std::string& strMark)
{
    SFields fields;
    // A mark of another machine, or of this one before a restart, names no process here.
    if (!Parse(strMark, fields) || Where(fields) != EWhere::ThisBoot)
        return false;
    const pid_t pid = static_cast<pid_t>(std::stol(fields.pid));
    if (pid == getpid())
        return false;
    const uint64_t nNow = StartTime(pid);
    if (nNow == 0)
        return false;
    const std::string strName = ExecutableName(fields.pid);
    const bool bSameName = !strName.empty() && strName == ExecutableName("self");
    unsigned long long nStart = 0;
    if (!ParseNumber(fields.start, nStart))
        return bSameName;
    // Another user's process hides its executable; its start time alone then tells it.
    return nNow == nStart && (bSameName || strName.empty());
}

std::string CProcessMark::ReadFrom(const std::string& strPath)
{
    const int fd = ::open(strPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::string();
    std::string mark = ReadFrom(fd);
    ::close(fd);
    return mark;
}

std::string CProcessMark::ReadFrom(int fd)
{
    // Room for the longest mark: a host name may have 64 bytes, each written as three.
    char text[512] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    return std::string(text, n > 0 ? static_cast<size_t>(n) : 0);
}

uint64_t CProcessMark::StartTime(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    // The name in brackets may hold blanks and brackets of its own: the fields after the last
    // bracket are the state (field 3) to the start time (field 22).
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return 0;
    const std::vector<std::string> fields = Words(stat.substr(close + 1));
    unsigned long long nStart = 0;
    if (fields.size() < 20 || fields[0] == "Z" || fields[0] == "X" || !ParseNumber(fields[19], nStart))
        return 0;
    return nStart;
}

std::string CProcessMark::ExecutableName(const std::string& strPid)
{
    char target[PATH_MAX] = {};
    const ssize_t n = ::readlink(("/proc/" + strPid + "/exe").c_str(), target, sizeof target - 1);
    if (n <= 0)
        return std::string();
    std::string path(target, static_cast<size_t>(n));
    const std::string deleted = kDeleted;
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    return path.substr(path.rfind('/') + 1);
}

std::string CProcessMark::HostName()
{
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == 0)
        return kUnknown;
    // A host name may hold any byte: a blank, a line end or a byte of no character set would
    // split or garble the mark, and are written as %XX (a % as well).
    std::string host;
    for (const unsigned char c : std::string(name)) {
        if (c <= ' ' || c >= 0x7f || c == '%') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            host += hex;
        } else {
            host += static_cast<char>(c);
        }
    }
    return host;
}

std::string CProcessMark::MachineId()
{
    for (const char* path : kMachineIdFiles) {
        std::ifstream in(path);
        std::string id;
        if (in >> id && IsHexWord(id, std::string(32, 'x')))
            return id;
    }
    return kUnknown;
}

std::string CProcessMark::BootId()
{
    std::ifstream in(kBootIdFile);
    std::string id;
    return in >> id && IsBootWord(id) ? id : kUnknown;
}
