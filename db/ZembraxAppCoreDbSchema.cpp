// Schema helpers of the application core and the tables it creates on demand.
#include "app/model/ZembraxAppCore.h"
#include "db/MainDbSchema.h"
#include "db/MainDbUpgrade.h"

#include "platform/DbException.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/DaoTableDef.h"
#include "platform/jet/JetTransaction.h"

// Answers 1 for present, 0 for absent and -1 when the lookup threw and was reported. A caller has
// to test for 1 or 0 explicitly, because -1 counts as true in a bare condition.
int CZembraxAppCore::IsExistTableDef(CDaoDatabase& db, const std::string& name)
{
    try {
        return db.TableExists(name) ? 1 : 0;
    } catch (const CDaoException& e) {
        m_errReporter.ReportDaoException(&e, ZB_HERE, "CZembraxApp::IsExistTableDef", "");
        return -1;
    }
}

int CZembraxAppCore::IsExistQueryDef(CDaoDatabase& db, const std::string& name)
{
    try {
        return db.ViewExists(name) ? 1 : 0;
    } catch (const CDaoException& e) {
        m_errReporter.ReportDaoException(&e, ZB_HERE, "CZembraxApp::IsExistQueryDef", "");
        return -1;
    }
}

// Uses the same 1, 0 and -1 answers as the table and query checks. A closed definition is tested
// for up front: the exception is built here only to give the reporter its number and text and is
// not thrown.
int CZembraxAppCore::IsExistTableField(CDaoTableDef& td, const std::string& name)
{
    if (!td.IsOpen()) {
        const CDaoException e(3219, "Invalid operation.");
        m_errReporter.ReportDaoException(&e, ZB_HERE, "CZembraxApp::IsExistTableField", "");
        return -1;
    }
    return td.HasField(name) ? 1 : 0;
}

// A table that is already absent counts as deleted. A lookup that gave -1 ends in false without a
// second report, since IsExistTableDef has made one.
bool CZembraxAppCore::DelMDBTableDef(CDaoDatabase& db, const std::string& name)
{
    const int exists = IsExistTableDef(db, name);
    if (exists == 0)
        return true;
    if (exists != 1)
        return false;
    try {
        db.DropTable(name);
        return true;
    } catch (const CDaoException& e) {
        m_errReporter.ReportDaoException(&e, ZB_HERE, "CZembraxApp::DelMDBTableDef", "");
        return false;
    }
}

bool CZembraxAppCore::DelMDBQueryDef(CDaoDatabase& db, const std::string& name)
{
    const int exists = IsExistQueryDef(db, name);
    if (exists == 0)
        return true;
    if (exists != 1)
        return false;
    try {
        db.DropView(name);
        return true;
    } catch (const CDaoException& e) {
        m_errReporter.ReportDaoException(&e, ZB_HERE, "CZembraxApp::DelMDBQueryDef", "");
        return false;
    }
}

// Dropping the old query and storing the new one is one unit of work: when the new text is
// refused, the old query stays.
bool CZembraxAppCore::AppendQuery(const std::string& name, const std::string& sql)
{
    CDaoDatabase db;
    try {
        db.Open(m_strMdbPath);
        CJetTransaction tr(db);
        // DelMDBQueryDef catches its own CDaoException, so a failed drop shows up only as false
        // and has to be tested here; returning leaves the transaction uncommitted.
        if (!DelMDBQueryDef(db, name))
            return false;
        db.CreateView(name, sql);
        // Has to run before Commit: an exception here jumps past it, which is what keeps the old
        // query.
        db.Prepare("SELECT * FROM " + zb::jet::QuoteName(name)); // a view over missing names is refused now
        tr.Commit();
        return true;
    } catch (const CDaoException& e) {
        m_errReporter.ReportDaoException(&e, ZB_HERE, "CZembraxApp::AppendQuery", "");
        return false;
    }
}

namespace {

// Creates a table when it is missing (or drops and recreates it when asked); false after a report.
bool EnsureTable(CZembraxAppCore& app, CDaoDatabase& db, CDaoTableDef& td, const CMainTableLayout& layout,
                 bool recreate, const char* trace)
{
    int exists = app.IsExistTableDef(db, layout.name);
    if (exists != 0 && exists != 1)
        return false;
    try {
        CJetTransaction tr(db);
        if (exists == 1 && recreate) {
            if (!app.DelMDBTableDef(db, layout.name))
                return false;
            // The drop makes this the same case as a missing table, so one creation step serves
            // both. With exists 1 and recreate true the table is dropped and built anew; with
            // recreate false nothing is changed and the result is still true.
            exists = 0;
        }
        if (exists == 0)
            zb::mdb::CreateTable(td, layout);
        tr.Commit();
        return true;
    } catch (const CDaoException& e) {
        // The trace text names the calling AddMdbTable method, so the report tells which table
        // failed.
        app.m_errReporter.ReportDaoException(&e, ZB_HERE, trace, "");
        return false;
    }
}

} // namespace

bool CZembraxAppCore::AddMdbTableDrawdata(CDaoDatabase& db, CDaoTableDef& td)
{
    return EnsureTable(*this, db, td, zb::mdb::DrawDataTable(*this), false, "CZembraxApp::AddMdbTableDrawdata");
}

bool CZembraxAppCore::AddMdbTableBunkatu(CDaoDatabase& db, CDaoTableDef& td)
{
    return EnsureTable(*this, db, td, zb::mdb::BunkatuTable(*this), false, "CZembraxApp::AddMdbTableBunkatu");
}

// With recreate true the rows of an existing table go with it; with false an existing table keeps
// its rows, and its layout is not compared.
bool CZembraxAppCore::AddMdbTableBord(CDaoDatabase& db, CDaoTableDef& td, bool recreate)
{
    return EnsureTable(*this, db, td, zb::mdb::BordTable(*this), recreate, "CZembraxApp::AddMdbTableBord");
}

bool CZembraxAppCore::AddMdbTableComposeWord(CDaoDatabase& db, CDaoTableDef& td, bool recreate)
{
    return EnsureTable(*this, db, td, zb::mdb::ComposeWordTable(*this), recreate,
                       "CZembraxApp::AddMdbTableComposeWord");
}

bool CZembraxAppCore::AddMdbTable(const std::string& path) { return CMainDbUpgrade(*this).Run(path); }
