// Keeps a second copy of the program from running on the same program folder at the same
// time: one lock per folder, named like the program's databases ("ZembraxJ").
#pragma once

#include <memory>
#include <string>

class wxSingleInstanceChecker;

class CInstanceLock {
public:
    CInstanceLock();
    ~CInstanceLock();

    // Takes the lock of strName in strFolder; false when another running process holds it.
    bool Acquire(const std::string& strName, const std::string& strFolder);
    bool IsHeld() const { return m_pChecker != nullptr; }
    void Release();

private:
    std::unique_ptr<wxSingleInstanceChecker> m_pChecker;
};
