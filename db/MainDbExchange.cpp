/*
 * Replaces the main database file with the fresh file beside it and keeps the old one under an
 * aside name. Swap flushes the fresh file, gives the old file its aside name and lets Finish move
 * the logs and rename the fresh file into place; if Finish fails, Undo takes the steps back. Both
 * Swap and Finish return an empty string on success and the reason otherwise. The remaining
 * methods tell what is on disk: which asides exist, whether one is still the main file itself, and
 * whether the fresh file is usable.
 */
#include "db/MainDbExchange.h"

#include "platform/DbException.h"
#include "platform/FolderFlush.h"
#include "platform/jet/DaoDatabase.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kAsideTag = ".damaged-";
// The logs that hold part of a database's content; its shared-memory index holds none.
constexpr const char* kContentLogs[] = {"-wal", "-journal"};

// lstat does not follow symbolic links, so a dangling link also counts as existing and its name is
// not taken as free.
bool Exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool NonEmpty(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// The same device and inode mean two hard links to one file; a symbolic link does not qualify, as
// lstat sees the link itself.
bool SameFile(const std::string& a, const std::string& b)
{
    struct stat sa {}, sb {};
    return ::lstat(a.c_str(), &sa) == 0 && ::lstat(b.c_str(), &sb) == 0 && S_ISREG(sa.st_mode) &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool FlushFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool flushed = ::fsync(fd) == 0;
    ::close(fd);
    return flushed;
}

// A file system that makes no hard links (FAT, some network and FUSE mounts).
bool RefusesLinks(int error) { return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK; }

std::string Folder(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

std::string Why() { return std::strerror(errno); }

} // namespace

CMainDbExchange::CMainDbExchange(std::string path) : m_strPath(std::move(path))
{
    const size_t slash = m_strPath.rfind('/');
    // /data/main.mdb gives /data/~main.mdb.salvage. Being in the same folder, the file can be
    // renamed over the main one without copying its content.
    m_strFresh = m_strPath.substr(0, slash + 1) + "~" + m_strPath.substr(slash + 1) + ".salvage";
}

std::string CMainDbExchange::Swap(const std::string& aside)
{
    // The rename below would silently replace an existing file, so a taken name is refused up
    // front.
    if (Exists(aside))
        return "同じ名前のファイルがあります";
    // The fresh content must be on disk before its name can replace the old file, or a power loss
    // could leave a main file without its data.
    if (!FlushFile(m_strFresh) || !CFolderFlush::FlushFolderOf(m_strFresh))
        return Why();
    // With a hard link the main path does not vanish: it names the old file until Finish renames
    // over it. Where links are refused, the old file is renamed and the path stays vacant until
    // then.
    bool linked = ::link(m_strPath.c_str(), aside.c_str()) == 0;
    if (!linked && (!RefusesLinks(errno) || std::rename(m_strPath.c_str(), aside.c_str()) != 0))
        return Why();
    CFolderFlush::FlushFolderOf(m_strPath);
    const std::string why = Finish(aside);
    if (!why.empty())
        Undo(aside, linked);
    return why;
}

std::string CMainDbExchange::Finish(const std::string& aside)
{
    // A log left beside the main path would be taken as belonging to the fresh database, so one
    // with content moves along with the old file and an empty one is deleted.
    for (const char* suffix : kContentLogs) {
        const std::string log = m_strPath + suffix;
        if (NonEmpty(log) && !Exists(aside + suffix))
            std::rename(log.c_str(), (aside + suffix).c_str());
        else
            ::unlink(log.c_str());
    }
    ::unlink((m_strPath + "-shm").c_str());
    if (std::rename(m_strFresh.c_str(), m_strPath.c_str()) != 0)
        return Why();
    RemoveFresh();
    CFolderFlush::FlushFolderOf(m_strPath);
    return {};
}

void CMainDbExchange::Undo(const std::string& aside, bool linked)
{
    // The old database is incomplete without its logs, so they return to the main path with it.
    for (const char* suffix : kContentLogs)
        if (Exists(aside + suffix))
            std::rename((aside + suffix).c_str(), (m_strPath + suffix).c_str());
    // The aside is removed only while the main path still names the same file; otherwise it may be
    // the last name of the old content.
    if (linked && SameFile(aside, m_strPath))
        ::unlink(aside.c_str());
    else if (!linked && !Exists(m_strPath))
        std::rename(aside.c_str(), m_strPath.c_str());
    CFolderFlush::FlushFolderOf(m_strPath);
}

std::vector<std::string> CMainDbExchange::Asides() const
{
    const std::string folder = Folder(m_strPath);
    const std::string prefix = m_strPath.substr(folder.size()) + kAsideTag;
    std::vector<std::string> asides;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return asides;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        // Companion files share the prefix, as in main.mdb.damaged-1-wal, and are not databases of
        // their own.
        const bool log = name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal");
        if (name.rfind(prefix, 0) == 0 && !log)
            asides.push_back(folder + name);
    }
    ::closedir(dir);
    return asides;
}

std::string CMainDbExchange::LinkedAside() const
{
    // A match is what a swap leaves when it stops after making the link and before renaming the
    // fresh file over the main path.
    for (const std::string& aside : Asides())
        if (SameFile(aside, m_strPath))
            return aside;
    return {};
}

std::string CMainDbExchange::NewestAside() const
{
    // Dated names sort by their time.
    const std::vector<std::string> asides = Asides();
    return asides.empty() ? std::string() : *std::max_element(asides.begin(), asides.end());
}

bool CMainDbExchange::FreshIsWhole() const
{
    try {
        CDaoDatabase db;
        db.Open(m_strFresh, false, true);
        // An empty file passes quick_check as a valid database, so at least one table is asked for
        // as well.
        const bool whole = !db.GetTableNames().empty() && db.QueryValue("PRAGMA quick_check").AsString() == "ok";
        db.Close();
        return whole;
    } catch (const CDaoException&) {
        return false;
    }
}

// Covers 8 names, 2 files with 4 suffixes each; unlink on a missing one fails and is ignored. When
// Finish calls this, the fresh file already has the main name, so just its leftovers go.
void CMainDbExchange::RemoveFresh() const
{
    // ".pages": the scratch copy that earlier builds made of a damaged file, left by a kill.
    for (const std::string& file : {m_strFresh, m_strFresh + ".pages"})
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            ::unlink((file + suffix).c_str());
}
