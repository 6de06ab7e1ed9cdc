/*
 * Opens a transaction, or a savepoint when one is already open, and ends it once: m_bActive turns
 * later calls into no-ops.
 */
#include "platform/jet/JetTransaction.h"

#include "platform/jet/DaoDatabase.h"

#include <atomic>

CJetTransaction::CJetTransaction(CDaoDatabase& db) : m_db(db)
{
    if (m_db.InTransaction()) {
        static std::atomic<unsigned long> counter{0};
        m_strSavepoint = "zb_sp" + std::to_string(++counter);
        m_db.Execute("SAVEPOINT " + m_strSavepoint);
    } else {
        m_db.Execute("BEGIN IMMEDIATE");
    }
    m_bActive = true;
}

CJetTransaction::~CJetTransaction()
{
    if (!m_bActive)
        return;
    try {
        Rollback();
    } catch (...) {
        // the connection is gone or broken; SQLite rolls back on close
    }
}

void CJetTransaction::Commit()
{
    if (!m_bActive)
        return;
    m_db.Execute(m_strSavepoint.empty() ? std::string("COMMIT") : "RELEASE " + m_strSavepoint);
    // Cleared only after success: if COMMIT throws, the destructor still rolls back.
    m_bActive = false;
}

void CJetTransaction::Rollback()
{
    if (!m_bActive)
        return;
    m_bActive = false;
    if (m_strSavepoint.empty()) {
        // SQLite may already have rolled back by itself after an error, and ROLLBACK would then
        // fail.
        if (m_db.InTransaction())
            m_db.Execute("ROLLBACK");
    } else {
        m_db.Execute("ROLLBACK TO " + m_strSavepoint);
        // ROLLBACK TO leaves the savepoint open; RELEASE removes it.
        m_db.Execute("RELEASE " + m_strSavepoint);
    }
}
