/*
 * The constructor forks a child that commits the optional write, steps the read to its first row
 * and reports through a pipe, then sleeps with the read open. The parent waits for that report,
 * and the destructor kills and reaps the child.
 */
#include "support/ReadingProcess.h"

#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace zbtest {

namespace {

// The child's part: true once the read is held.
bool HoldRead(const std::string& path, const std::string& sqlWrite, const std::string& sqlRead, sqlite3** db,
              sqlite3_stmt** reading)
{
    if (sqlite3_open_v2(path.c_str(), db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return false;
    sqlite3_busy_timeout(*db, 10000);
    if (!sqlWrite.empty() && sqlite3_exec(*db, sqlWrite.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    if (sqlite3_prepare_v2(*db, sqlRead.c_str(), -1, reading, nullptr) != SQLITE_OK)
        return false;
    // The statement is neither stepped to its end nor reset, which keeps its read transaction
    // open.
    const int rc = sqlite3_step(*reading);
    return rc == SQLITE_ROW;
}

} // namespace

CReadingProcess::CReadingProcess(const std::string& path, const std::string& sqlWrite, const std::string& sqlRead)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    std::fflush(nullptr);
    m_pid = ::fork();
    if (m_pid == 0) {
        ::close(fds[0]);
        sqlite3* db = nullptr;
        sqlite3_stmt* reading = nullptr;
        if (!HoldRead(path, sqlWrite, sqlRead, &db, &reading))
            _exit(1);
        const char ready = 'r';
        if (::write(fds[1], &ready, 1) != 1)
            _exit(1);
        for (;;)
            ::pause();
    }
    ::close(fds[1]);
    char answer = 0;
    // A child that fails exits without writing; with the parent's write end closed, read then
    // returns 0 instead of blocking.
    m_bReady = m_pid > 0 && ::read(fds[0], &answer, 1) == 1;
    ::close(fds[0]);
}

CReadingProcess::~CReadingProcess()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
}

} // namespace zbtest
