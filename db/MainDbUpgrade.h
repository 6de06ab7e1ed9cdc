// The start-up upgrade of the main database: brings any earlier layout up to the current one.
// Every step tests before it acts, and every step (a table or column change together with the
// migration of its rows) is one transaction: a step that fails or is interrupted leaves the
// database as it was before that step, and the next start does it again.
#pragma once

#include <functional>
#include <string>

class CDaoDatabase;
class CDaoTableDef;
class CZembraxAppCore;

class CMainDbUpgrade {
public:
    explicit CMainDbUpgrade(CZembraxAppCore& app) : m_app(app) {}

    // True when every step succeeded; false after the failing step's report.
    bool Run(const std::string& path);
    // The same on an open database (the program's own layout made in a database in memory).
    bool Run(CDaoDatabase& db) { return RunSteps(db); }

    // Called inside each step's transaction right before it commits, with the step number
    // (0, the base tables, to 19); tests throw from it to interrupt a step.
    std::function<void(int step)> m_stepHook;

private:
    bool RunSteps(CDaoDatabase& db);
    template <class F>
    bool Step(CDaoDatabase& db, int number, F&& body);
    bool NumberedRows(CDaoDatabase& db, int number, const char* table, int target);
    bool ConvertPrice(CDaoDatabase& db, const char* table);

    CZembraxAppCore& m_app;
    std::string m_strNote; // the report note of the work in progress
};
