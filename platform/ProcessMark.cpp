#include "platform/ProcessMark.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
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

constexpr const char* kDeleted = " (deleted)";

} // namespace

std::string CProcessMark::Own()
{
    return std::to_string(getpid()) + " " + std::to_string(StartTime(getpid())) + "\n";
}

std::string CProcessMark::PidOf(const std::string& strMark)
{
    const std::vector<std::string> words = Words(strMark);
    unsigned long long pid = 0;
    return !words.empty() && ParseNumber(words[0], pid) && pid > 0 && pid <= INT_MAX ? words[0] : std::string();
}

bool CProcessMark::IsOtherLiveCopy(const std::string& strMark)
{
    const std::string strPid = PidOf(strMark);
    if (strPid.empty())
        return false;
    const pid_t pid = static_cast<pid_t>(std::stol(strPid));
    if (pid == getpid())
        return false;
    const uint64_t nNow = StartTime(pid);
    if (nNow == 0)
        return false;
    const std::string strName = ExecutableName(strPid);
    const bool bSameName = !strName.empty() && strName == ExecutableName("self");
    const std::vector<std::string> words = Words(strMark);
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
    char text[64] = {};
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
