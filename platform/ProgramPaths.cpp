/*
 * Works out where the program keeps its data, report log and profile. ZEMBRAX_HOME, when not
 * empty, overrides every other choice; otherwise a marker file beside the executable keeps data
 * and log there, and per-user folders are the fallback. Paths are worked out anew on each call,
 * and the folder functions return them with a trailing slash so that callers can append a file
 * name directly.
 */
#include "platform/ProgramPaths.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string WithSlash(std::string dir)
{
    // An empty dir becomes "/", the root, not a relative path.
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir;
}

std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

// $XDG_<kind>_HOME, or ~/<fallback>, followed by "zembrax/"; created when missing.
std::string UserFolder(const char* xdgVar, const char* fallback)
{
    std::string base = Env(xdgVar);
    // With the variable unset and HOME=/home/u, ".config" gives "/home/u/.config/zembrax/".
    if (base.empty())
        base = WithSlash(Env("HOME").empty() ? "/tmp" : Env("HOME")) + fallback;
    std::string dir = WithSlash(base) + "zembrax/";
    std::error_code ec;
    // An error is dropped and the path still returned, so a failure shows only when a file there
    // is used.
    fs::create_directories(dir, ec);
    return dir;
}

} // namespace

bool IsWritableFolder(const std::string& strFolder)
{
    // mkstemp replaces the X's in this string, so unlink below removes the very file it created.
    std::string strProbe = WithSlash(strFolder) + ".zembrax-probe-XXXXXX";
    const int fd = mkstemp(strProbe.data());
    if (fd < 0)
        return false;
    close(fd);
    unlink(strProbe.c_str());
    return true;
}

std::string ExecutablePath()
{
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

std::string ProgramFolder()
{
    const std::string exe = ExecutablePath();
    return ProgramFolderBeside(exe.empty() ? std::string() : fs::path(exe).parent_path().string());
}

std::string ProgramFolderBeside(const std::string& strExeDir)
{
    const std::string home = Env("ZEMBRAX_HOME");
    if (!home.empty()) {
        std::error_code ec;
        fs::create_directories(home, ec);
        return WithSlash(home);
    }
    std::error_code ec;
    if (!strExeDir.empty() && fs::exists(fs::path(strExeDir) / kPortableMarker, ec))
        return WithSlash(strExeDir);
    return UserFolder("XDG_DATA_HOME", ".local/share");
}

std::string ReportLogPath()
{
    const std::string exe = ExecutablePath();
    const std::string exeDir = exe.empty() ? std::string() : fs::path(exe).parent_path().string();
    std::error_code ec;
    if (!Env("ZEMBRAX_HOME").empty() || (!exeDir.empty() && fs::exists(fs::path(exeDir) / kPortableMarker, ec)))
        return ProgramFolderBeside(exeDir) + "report.log";
    return UserFolder("XDG_STATE_HOME", ".local/state") + "report.log";
}

std::string ProfilePath()
{
    if (!Env("ZEMBRAX_HOME").empty())
        return ProgramFolder() + "Zembrax.ini";
    // The marker beside the executable is not consulted for the profile.
    return UserFolder("XDG_CONFIG_HOME", ".config") + "Zembrax.ini";
}
