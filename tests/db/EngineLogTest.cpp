// SQLite's log can be taken only before SQLite starts. A process in which something else
// started it first (a library, a plugin) works on without the log, and the start's engine check
// leaves one line in the report log saying what that means.
#include "app/model/ZembraxAppCore.h"
#include "platform/ScriptedUserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

TEST(EngineLog, ALogThatCannotBeTakenIsReportedOnceAndTheDatabasesWorkOn)
{
    ASSERT_EQ(sqlite3_initialize(), SQLITE_OK); // before this process's first connection
    zbtest::CTempDir dir(true);
    CZembraxAppCore app;
    SetAppCore(&app);
    CScriptedUserServices ui;
    EXPECT_TRUE(app.CheckDao());
    EXPECT_TRUE(ui.Messages().empty());
    ASSERT_EQ(app.m_errReporter.m_arrReport.size(), 1u);
    EXPECT_NE(app.m_errReporter.m_arrReport[0].find("SQLite)のログを受け取れません"), std::string::npos)
        << app.m_errReporter.m_arrReport[0];
    ASSERT_TRUE(app.CheckDataBase());
    ASSERT_TRUE(app.AddMdbTable(app.m_strMdbPath));
    CDaoDatabase db;
    db.Open(app.m_strMdbPath);
    EXPECT_EQ(db.QueryValue("SELECT count(*) FROM \"group\"").AsInt64(), 20);
    SetAppCore(nullptr);
}
