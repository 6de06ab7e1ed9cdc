// Sets (or, with a null value, removes) an environment variable for one scope and puts the
// old value back at its end.
#pragma once

#include <cstdlib>
#include <string>

namespace zbtest {

class CEnvScope {
public:
    CEnvScope(const char* pszName, const char* pszValue) : m_name(pszName)
    {
        const char* pszOld = std::getenv(pszName);
        m_bHad = pszOld != nullptr;
        if (pszOld)
            m_old = pszOld;
        if (pszValue)
            setenv(pszName, pszValue, 1);
        else
            unsetenv(pszName);
    }
    ~CEnvScope()
    {
        if (m_bHad)
            setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    CEnvScope(const CEnvScope&) = delete;
    CEnvScope& operator=(const CEnvScope&) = delete;

private:
    std::string m_name;
    std::string m_old;
    bool m_bHad = false;
};

} // namespace zbtest
