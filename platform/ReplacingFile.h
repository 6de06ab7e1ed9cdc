// A file that replaces its target in one step. The bytes go to a new file beside the file the
// target finally names, created exclusively under an unpredictable but recognisable name
// ("<name>.<16 hex digits>.zbtmp") and never through a link, so a link planted in the folder
// cannot redirect the write. Commit renames it over the target; until then the target is
// untouched, and a file never committed is removed.
//
// A target that is a symbolic link stays a link and the file it names is replaced, but only
// where the kernel itself would follow the link: another user's link in a sticky,
// world-writable folder (such as /tmp) is refused (EACCES), as the kernel's protected_symlinks
// rule refuses it, so nobody can make the program replace a file of the user's by planting a
// link at a name it writes. That suits a file the user named (an export), which may be a link
// the user made. A file the program places in its own folders by itself (ELink::Replace) is
// never written through a link: in a folder that others may write (a group's data folder), a
// link at its name may be anyone's, so the link itself is replaced by the new file.
//
// A writer killed before its commit leaves its temporary behind. The writer holds an advisory
// lock on its temporary while it lives, so a temporary nobody holds is stale: each write
// removes the stale temporaries of its own target, and RemoveStale those of a whole folder.
// On a file system that keeps no locks the writer writes all the same, and no temporary is
// ever taken for stale there.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

class CReplacingFile {
public:
    static constexpr std::string_view kTempSuffix = ".zbtmp";
    // What a link at the target's name becomes: followed to the file it names, or replaced.
    enum class ELink { Follow, Replace };

    explicit CReplacingFile(const std::string& strTarget, ELink link = ELink::Follow);
    ~CReplacingFile();
    CReplacingFile(const CReplacingFile&) = delete;
    CReplacingFile& operator=(const CReplacingFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    bool Write(std::string_view bytes);
    // Flushes to the disk, keeps the old target's permissions (a link replaced has none to keep)
    // and renames over the target.
    bool Commit();
    // The errno of the first failure (0 when none); EACCES for a link that may not be followed.
    int Error() const { return m_nError; }
    // The file that is replaced: the target, or the file its links name.
    const std::string& Target() const { return m_strTarget; }

    // The whole replacement in one call; false (errno set) when any step failed.
    static bool WriteWhole(const std::string& strTarget, std::string_view bytes, ELink link = ELink::Follow);
    // The file a (chain of) symbolic link(s) finally names; the path itself when it is none.
    // False (strFile then the link that stopped the walk) at a link the kernel would not follow.
    static bool FollowLinks(const std::string& strPath, std::string& strFile);
    // Whether every link met on the way to strPath, in its folders too, may be followed by the
    // rule below; false with strLink the first one that may not. For files the program opens
    // in place (its databases), where no temporary stands between the path and the write.
    static bool MayFollowEveryLink(const std::string& strPath, std::string& strLink);
    // Why a link that may not be followed is refused, naming it.
    static std::string RefusedLinkText(const std::string& strLink);
    // The kernel's rule for following a link: always, unless the link's folder is sticky and
    // world-writable; then only the user's own links and links owned by the folder's owner.
    static bool MayFollowLink(uid_t linkOwner, uid_t folderOwner, mode_t folderMode, uid_t user);

    // Whether strName is the name of a temporary of the file named strTargetName (both without
    // folder); an empty strTargetName matches the temporary of any file.
    static bool IsTemporaryName(std::string_view strName, std::string_view strTargetName);
    // Removes the stale temporaries (nobody writing them) that this user left in strFolder;
    // the number removed.
    static int RemoveStale(const std::string& strFolder);

private:
    bool Fail();
    // The stale temporaries of m_strTarget.
    void RemoveStaleOfTarget() const;

    std::string m_strTarget;
    std::string m_strTemp;
    int m_fd = -1;
    int m_nError = 0;
    bool m_bCommitted = false;
};
