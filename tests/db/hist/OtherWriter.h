// Another program that writes a database file while the test works on it: a child process that
// opens the file, adds a row and closes it again, over and over, until it is told to stop, has
// tried kMaxRows rows, or a minute has gone by. It counts the rows whose commit went through.
// Fork it while this process has no database open.
#pragma once

#include "platform/DbException.h"
#include "platform/jet/DaoDatabase.h"

#include <chrono>
#include <string>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

class COtherWriter {
public:
    static constexpr long kMaxRows = 20000;

    // `insert` adds one row with the key given as its parameter; the keys are firstKey onwards.
    // Returns once the first row is committed (or the writer gave up).
    COtherWriter(const std::string& path, const std::string& insert, long firstKey)
    {
        if (::pipe(m_ready) != 0 || ::pipe(m_stop) != 0 || ::pipe(m_count) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(m_ready[0]);
            ::close(m_stop[1]);
            ::close(m_count[0]);
            Write(path, insert, firstKey);
        }
        ::close(m_ready[1]);
        ::close(m_stop[0]);
        ::close(m_count[1]);
        char byte = 0;
        (void)!::read(m_ready[0], &byte, 1);
    }
    ~COtherWriter() { Stop(); }
    COtherWriter(const COtherWriter&) = delete;
    COtherWriter& operator=(const COtherWriter&) = delete;

    // Stops the writer: the number of its rows that were committed, -1 when it did not say.
    long Stop()
    {
        if (m_pid <= 0)
            return m_nCommitted;
        ::close(m_stop[1]);
        long count = -1;
        if (::read(m_count[0], &count, sizeof count) == sizeof count)
            m_nCommitted = count;
        ::close(m_count[0]);
        ::close(m_ready[0]);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = 0;
        return m_nCommitted;
    }

private:
    [[noreturn]] void Write(const std::string& path, const std::string& insert, long firstKey)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        long committed = 0;
        for (long n = 0; n < kMaxRows && std::chrono::steady_clock::now() < end && !StopAsked(); ++n) {
            try {
                CDaoDatabase db;
                db.Open(path);
                db.Execute(insert, {CJetValue(firstKey + n)});
            } catch (const CDaoException&) {
                continue;   // busy while another connection holds the file: the next row tries again
            }
            if (++committed == 1)
                Ready();
        }
        Ready();
        (void)!::write(m_count[1], &committed, sizeof committed);
        ::_exit(0);
    }
    void Ready()
    {
        if (m_ready[1] < 0)
            return;
        const char byte = 1;
        (void)!::write(m_ready[1], &byte, 1);
        ::close(m_ready[1]);
        m_ready[1] = -1;
    }
    bool StopAsked() const
    {
        pollfd fd{m_stop[0], POLLIN, 0};
        return ::poll(&fd, 1, 0) > 0;
    }

    pid_t m_pid = -1;
    long m_nCommitted = -1;
    int m_ready[2] = {-1, -1};
    int m_stop[2] = {-1, -1};
    int m_count[2] = {-1, -1};
};
