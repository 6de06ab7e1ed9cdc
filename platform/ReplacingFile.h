// A file that replaces its target in one step. The bytes go to a new file beside the file the
// target finally names (a target that is a symbolic link stays a link and the file it names is
// replaced), created exclusively under an unpredictable name and never through a link, so a
// link planted in the folder cannot redirect the write. Commit renames it over the target;
// until then the target is untouched, and a file never committed is removed.
#pragma once

#include <string>
#include <string_view>

class CReplacingFile {
public:
    explicit CReplacingFile(const std::string& strTarget);
    ~CReplacingFile();
    CReplacingFile(const CReplacingFile&) = delete;
    CReplacingFile& operator=(const CReplacingFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    bool Write(std::string_view bytes);
    // Flushes to the disk, keeps the old target's permissions and renames over the target.
    bool Commit();
    // The errno of the first failure (0 when none).
    int Error() const { return m_nError; }
    // The file that is replaced: the target, or the file its links name.
    const std::string& Target() const { return m_strTarget; }

    // The whole replacement in one call; false (errno set) when any step failed.
    static bool WriteWhole(const std::string& strTarget, std::string_view bytes);
    // The file a (chain of) symbolic link(s) finally names; the path itself when it is none.
    static std::string LinkTarget(const std::string& strPath);

private:
    bool Fail();

    std::string m_strTarget;
    std::string m_strTemp;
    int m_fd = -1;
    int m_nError = 0;
    bool m_bCommitted = false;
};
