// Another program that reads a database file: a process of its own commits a change of its own
// (so that the file's write-ahead log holds committed frames) and then stays inside a read of the
// file, its read lock held, until the test kills it. A log that such a reader keeps cannot be
// emptied by anyone.
#pragma once

#include <string>

#include <sys/types.h>

namespace zbtest {

class CReadingProcess {
public:
    // Runs `sqlWrite` (none when empty), then steps `sqlRead` once and holds it; returns when the
    // read is held (Ready) or the process has ended.
    CReadingProcess(const std::string& path, const std::string& sqlWrite, const std::string& sqlRead);
    // Kills the process: it ends as a killed program does, without closing the file.
    ~CReadingProcess();
    CReadingProcess(const CReadingProcess&) = delete;
    CReadingProcess& operator=(const CReadingProcess&) = delete;

    bool Ready() const { return m_bReady; }

private:
    pid_t m_pid = -1;
    bool m_bReady = false;
};

} // namespace zbtest
