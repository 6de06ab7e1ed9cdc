// A temporary folder for one test, removed with everything in it afterwards; optionally
// made the program folder (ZEMBRAX_HOME) for the test's life.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace zbtest {

class CTempDir {
public:
    explicit CTempDir(bool asProgramFolder = false)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zbtest-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
        if (asProgramFolder) {
            const char* old = std::getenv("ZEMBRAX_HOME");
            m_hadHome = old != nullptr;
            if (old)
                m_oldHome = old;
            setenv("ZEMBRAX_HOME", m_path.c_str(), 1);
            m_setHome = true;
        }
    }
    ~CTempDir()
    {
        if (m_setHome) {
            if (m_hadHome)
                setenv("ZEMBRAX_HOME", m_oldHome.c_str(), 1);
            else
                unsetenv("ZEMBRAX_HOME");
        }
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    // The folder, ending with '/'.
    std::string Path() const { return m_path + "/"; }
    std::string File(const std::string& name) const { return Path() + name; }

private:
    std::string m_path;
    std::string m_oldHome;
    bool m_hadHome = false;
    bool m_setHome = false;
};

} // namespace zbtest
