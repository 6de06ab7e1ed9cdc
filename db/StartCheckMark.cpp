#include "db/StartCheckMark.h"

#include "platform/ProcessMark.h"
#include "platform/ReplacingFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace {

std::string LockPathOf(const std::string& strFolder, const std::string& strName)
{
    return strFolder + strName + ".lock";
}

// Whether a mark names this very process: the pid of this machine.
bool IsOwnMark(const std::string& strMark)
{
    return CProcessMark::PidOf(strMark) == std::to_string(::getpid()) && CProcessMark::OtherMachineOf(strMark).empty();
}

// The first bytes of a file, read without following a link; empty when it cannot be read.
std::string ReadShort(const std::string& strPath)
{
    const int fd = ::open(strPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    char text[8192];
    const ssize_t n = ::read(fd, text, sizeof text);
    ::close(fd);
    return n > 0 ? std::string(text, static_cast<size_t>(n)) : std::string();
}

} // namespace

std::string CStartCheckMark::PathOf(const std::string& strFolder, const std::string& strName)
{
    return strFolder + strName + ".checking";
}

CStartCheckMark::CStartCheckMark(const std::string& strFolder, const std::string& strName,
                                 const std::string& strDbPath)
{
    const std::string mark = CProcessMark::ReadFrom(LockPathOf(strFolder, strName));
    if (!IsOwnMark(mark))
        return;
    const std::string path = PathOf(strFolder, strName);
    // The folder may be a group's: a link at the name is anyone's and is replaced, not followed.
    if (CReplacingFile::WriteWhole(path, mark + strDbPath + "\n", CReplacingFile::ELink::Replace))
        m_strPath = path;
}

CStartCheckMark::~CStartCheckMark()
{
    if (!m_strPath.empty())
        ::unlink(m_strPath.c_str());
}

std::string CStartCheckMark::CheckedBy(const std::string& strFolder, const std::string& strName)
{
    const std::string mark = CProcessMark::ReadFrom(LockPathOf(strFolder, strName));
    const std::string text = ReadShort(PathOf(strFolder, strName));
    // The mark ends with its line feed; the path fills the line after it.
    if (CProcessMark::PidOf(mark).empty() || text.size() <= mark.size() || text.compare(0, mark.size(), mark) != 0 ||
        text.back() != '\n')
        return {};
    return text.substr(mark.size(), text.size() - mark.size() - 1);
}
