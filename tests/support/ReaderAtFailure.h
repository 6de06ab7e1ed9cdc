// Who reads a database file when a commit on it fails, while the file's log holds a commit of
// its own so that the log cannot be emptied: nobody, another connection of the failing program
// (a chart that reads its bars), or another program. Start it before the failing program is
// forked, Hold it inside that program, and Stop it once that program has ended.
#pragma once

#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetStatement.h"
#include "support/ReadingProcess.h"

#include <memory>
#include <string>
#include <utility>

namespace zbtest {

enum class EReader {
    None,        // nobody reads the file at the failure
    Here,        // another connection of the failing program is inside a read of the log
    Elsewhere,   // another program is inside a read of the log
};

class CReaderAtFailure {
public:
    // `change` is the commit the log holds; `read` the statement whose first row the reader holds.
    CReaderAtFailure(EReader who, std::string path, std::string change, std::string read)
        : m_who(who), m_strPath(std::move(path)), m_strChange(std::move(change)), m_strRead(std::move(read))
    {
    }

    // Before the failing program is forked: another program commits the change and holds its
    // read. False when it could not.
    bool Start()
    {
        if (m_who == EReader::Elsewhere)
            m_pElsewhere = std::make_unique<CReadingProcess>(m_strPath, m_strChange, m_strRead);
        return m_who != EReader::Elsewhere || m_pElsewhere->Ready();
    }
    // In the failing program: a connection of its own commits the change and holds its read.
    void Hold()
    {
        if (m_who != EReader::Here)
            return;
        m_here.Open(m_strPath);
        m_here.Execute(m_strChange);
        m_reading = m_here.Prepare(m_strRead, true);
        m_reading.Step();
    }
    // Once the failing program has ended: the other program is killed.
    void Stop() { m_pElsewhere.reset(); }

private:
    EReader m_who;
    std::string m_strPath, m_strChange, m_strRead;
    std::unique_ptr<CReadingProcess> m_pElsewhere;
    CDaoDatabase m_here;
    CJetStatement m_reading;
};

} // namespace zbtest
