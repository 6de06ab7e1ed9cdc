// The settings profile: sections of named values in a text file, with the rules of the
// registry profile it replaces. Section and value names compare without case; a value is
// either an integer or a text, and a read of the other kind gives the default. Every write
// reaches the file at once (written to a unique temporary beside it and renamed), except inside
// a write batch, which writes the file once when it ends. All stores opened on the same file in
// one process share one copy of it. The profile may lie in a folder others may write (a group's
// program folder): a symbolic link at its name is neither read nor written through, but
// reported like a file that cannot be read.
// The file is UTF-8 (a byte order mark is skipped); comments and lines nobody changed are
// written back as they stand, and a value written by hand is read exactly as it stands. A CP932
// profile brought from elsewhere is converted and rewritten once, its original kept beside it
// as "<file>.cp932.bak"; a file that is neither, or cannot be read, is reported once and never
// written over (writes then fail).
#pragma once

#include "platform/ProgramPaths.h"

#include <memory>
#include <string>

class CProfileStore {
public:
    enum class Kind { None, Int, String };

    // The file ProfilePath() names, or the one given.
    explicit CProfileStore(const std::string& path = ProfilePath());
    ~CProfileStore();
    CProfileStore(const CProfileStore&) = delete;
    CProfileStore& operator=(const CProfileStore&) = delete;

    int GetInt(const std::string& section, const std::string& name, int def) const;
    std::string GetString(const std::string& section, const std::string& name, const std::string& def) const;
    // False when the file cannot be written.
    bool WriteInt(const std::string& section, const std::string& name, int value);
    bool WriteString(const std::string& section, const std::string& name, const std::string& value);

    bool HasValue(const std::string& section, const std::string& name) const;
    Kind GetKind(const std::string& section, const std::string& name) const;
    // True when a value was there and is deleted.
    bool DeleteValue(const std::string& section, const std::string& name);
    // Writes the whole file again (every write already reaches it).
    bool Flush();

    // Many writes in a row (the first start writes every default): inside a batch, writes
    // change the shared copy only and the file is written once when the outermost batch ends.
    // EndBatch is false when that write fails.
    void BeginBatch();
    bool EndBatch();

    const std::string& Path() const { return m_strPath; }

private:
    class CShared;
    std::string m_strPath;
    std::shared_ptr<CShared> m_pShared;
};
