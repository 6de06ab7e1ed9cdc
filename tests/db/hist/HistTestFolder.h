// A program folder per test: a fresh temporary folder with its HistDBJ sub-folder, made the
// program folder through ZEMBRAX_HOME for the life of the object, and removed afterwards.
// It lives in memory (/dev/shm) where there is one: the files flush to the disk at every
// step, which tests need not wait for.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

class CHistTestFolder {
public:
    CHistTestFolder()
    {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "zbhistXXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
        std::filesystem::create_directory(m_path / "HistDBJ");
        if (const char* old = std::getenv("ZEMBRAX_HOME"))
            m_strOldHome = old, m_bHadHome = true;
        ::setenv("ZEMBRAX_HOME", m_path.c_str(), 1);
    }
    ~CHistTestFolder()
    {
        if (m_bHadHome)
            ::setenv("ZEMBRAX_HOME", m_strOldHome.c_str(), 1);
        else
            ::unsetenv("ZEMBRAX_HOME");
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::string File(const std::string& name) const { return (m_path / name).string(); }
    std::string Hist(int n) const
    {
        char name[16];
        std::snprintf(name, sizeof name, "HistDBJ/%02d.mdb", n);
        return File(name);
    }

private:
    std::filesystem::path m_path;
    std::string m_strOldHome;
    bool m_bHadHome = false;
};
