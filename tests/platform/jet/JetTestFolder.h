// A temporary folder per test, removed afterwards.
#pragma once

#include <filesystem>
#include <string>

#include <unistd.h>

// Creates a uniquely named directory under the system's temporary path and deletes it with its
// contents on destruction, ignoring errors; File only builds a path inside it.
class CJetTestFolder {
public:
    CJetTestFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zbjetXXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~CJetTestFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};
