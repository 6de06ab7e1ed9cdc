// Another program that holds a history file's write lock until the test lets it go: a process
// of its own, named kHolderName, as the program's texts name the holder of a lock.
#pragma once

#include <sqlite3.h>

#include <cstdio>
#include <string>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

inline constexpr const char* kHolderName = "zb-lockholder";

class CWriteLockHolder {
public:
    explicit CWriteLockHolder(const std::string& path)
    {
        int ready[2], letGo[2];
        if (::pipe(ready) != 0 || ::pipe(letGo) != 0)
            return;
        std::fflush(nullptr);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_NAME, kHolderName);
            sqlite3* db = nullptr;
            const bool bHeld = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                               sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
            const char answer = bHeld ? 'h' : 'n';
            (void)!::write(ready[1], &answer, 1);
            char byte = 0;
            ::close(letGo[1]);
            (void)!::read(letGo[0], &byte, 1);   // returns when the test closes its end
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(letGo[0]);
        m_nLetGo = letGo[1];
        char answer = 0;
        m_bHeld = m_pid > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'h';
        ::close(ready[0]);
    }
    ~CWriteLockHolder() { LetGo(); }
    CWriteLockHolder(const CWriteLockHolder&) = delete;
    CWriteLockHolder& operator=(const CWriteLockHolder&) = delete;

    bool Held() const { return m_bHeld; }
    // Lets the lock go and returns once the program has ended.
    void LetGo()
    {
        if (m_nLetGo >= 0)
            ::close(m_nLetGo);
        m_nLetGo = -1;
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_nLetGo = -1;
    bool m_bHeld = false;
};
