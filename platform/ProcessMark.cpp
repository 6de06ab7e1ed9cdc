#include "platform/ProcessMark.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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

// The words of a mark: those of its first line (a file may hold more after it).
std::vector<std::string> MarkWords(const std::string& strMark)
{
    return Words(strMark.substr(0, strMark.find('\n')));
}

// A word of a mark, empty when the mark is shorter.
std::string MarkWord(const std::string& strMark, size_t n)
{
    const std::vector<std::string> words = MarkWords(strMark);
    return n < words.size() ? words[n] : std::string();
}

// The words of a mark: the process number, its start time, the host name, the boot id.
constexpr size_t kHostWord = 2, kBootWord = 3;
constexpr const char* kUnknown = "-";
constexpr const char* kDeleted = " (deleted)";
constexpr const char* kBootIdFile = "/proc/sys/kernel/random/boot_id";

} // namespace

std::string CProcessMark::Own()
{
    return std::to_string(getpid()) + " " + std::to_string(StartTime(getpid())) + " " + HostName() + " " + BootId() +
           "\n";
}

bool CProcessMark::IsOwn(const std::string& strMark)
{
    return MarkWords(strMark) == MarkWords(Own());
}

std::string CProcessMark::OtherMachineOf(const std::string& strMark)
{
    const std::string host = MarkWord(strMark, kHostWord);
    return host.empty() || host == HostName() ? std::string() : host;
}

bool CProcessMark::IsOfThisBoot(const std::string& strMark)
{
    if (!OtherMachineOf(strMark).empty())
        return false;
    const std::string boot = MarkWord(strMark, kBootWord);
    const std::string now = BootId();
    return boot.empty() || boot == kUnknown || now == kUnknown || boot == now;
}

bool CProcessMark::MayStillRun(const std::string& strMark)
{
    return !OtherMachineOf(strMark).empty() || IsOtherLiveCopy(strMark);
}

std::string CProcessMark::PidOf(const std::string& strMark)
{
    const std::vector<std::string> words = MarkWords(strMark);
    unsigned long long pid = 0;
    return !words.empty() && ParseNumber(words[0], pid) && pid > 0 && pid <= INT_MAX ? words[0] : std::string();
}

bool CProcessMark::IsOtherLiveCopy(const std::string& strMark)
{
    const std::string strPid = PidOf(strMark);
    if (strPid.empty() || !IsOfThisBoot(strMark))
        return false;
    const pid_t pid = static_cast<pid_t>(std::stol(strPid));
    if (pid == getpid())
        return false;
    const uint64_t nNow = StartTime(pid);
    if (nNow == 0)
        return false;
    const std::string strName = ExecutableName(strPid);
    const bool bSameName = !strName.empty() && strName == ExecutableName("self");
    const std::vector<std::string> words = MarkWords(strMark);
    unsigned long long nStart = 0;
    if (words.size() < 2 || !ParseNumber(words[1], nStart))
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

std::string CProcessMark::BootId()
{
    std::ifstream in(kBootIdFile);
    std::string id;
    return in >> id && id.find_first_not_of("0123456789abcdef-") == std::string::npos ? id : kUnknown;
}
