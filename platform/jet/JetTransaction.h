// A unit of work on one connection: everything done between construction and Commit() is kept
// together, and a transaction that is destroyed without Commit() (an exception, an early return,
// a cancel) is rolled back, leaving the database as it was.
//
//   CJetTransaction tr(db);      // BEGIN IMMEDIATE: takes the write lock now (3050 when locked)
//   db.Execute(...);             // ...
//   tr.Commit();
//
// Inside an open transaction a new CJetTransaction becomes a savepoint, so helpers that guard
// their own work can be called from a caller's larger unit of work.
#pragma once

#include <string>

class CDaoDatabase;

class CJetTransaction {
public:
    explicit CJetTransaction(CDaoDatabase& db);
    ~CJetTransaction();
    CJetTransaction(const CJetTransaction&) = delete;
    CJetTransaction& operator=(const CJetTransaction&) = delete;

    void Commit();
    void Rollback();
    bool IsActive() const { return m_bActive; }

private:
    CDaoDatabase& m_db;
    std::string m_strSavepoint; // empty for the outermost transaction
    bool m_bActive = false;
};
