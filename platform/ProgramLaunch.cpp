#include "platform/ProgramLaunch.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace zb {

std::string FindProgram(const std::string& strName)
{
    if (strName.empty())
        return {};
    if (strName.find('/') != std::string::npos)
        return access(strName.c_str(), X_OK) == 0 ? strName : std::string();
    const char* pPath = std::getenv("PATH");
    std::string strPath = pPath ? pPath : "/usr/local/bin:/usr/bin:/bin";
    size_t nStart = 0;
    while (nStart <= strPath.size()) {
        const size_t nEnd = std::min(strPath.find(':', nStart), strPath.size());
        const std::string strDir = strPath.substr(nStart, nEnd - nStart);
        if (!strDir.empty()) {
            const std::string strFull = strDir + "/" + strName;
            if (access(strFull.c_str(), X_OK) == 0 && !std::filesystem::is_directory(strFull))
                return strFull;
        }
        nStart = nEnd + 1;
    }
    return {};
}

bool LaunchDetached(const std::vector<std::string>& argv)
{
    if (argv.empty() || access(argv[0].c_str(), X_OK) != 0)
        return false;
    // Everything the children use is prepared before fork: after it only exec and _exit run.
    std::vector<char*> args;
    for (const std::string& s : argv)
        args.push_back(const_cast<char*>(s.c_str()));
    args.push_back(nullptr);
    // The middle child starts the program and ends at once, so the program is adopted by init
    // and never becomes a zombie of ours.
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        setsid();
        const pid_t grandchild = fork();
        if (grandchild == 0) {
            execv(args[0], args.data());
            _exit(127);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace zb
