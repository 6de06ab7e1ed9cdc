/*
 * Copies stock names into the trade table and decides who does it. RunHistoryUpdate hands the
 * database to the installed runner or, with none installed, runs the fill itself and shows a
 * message on failure. Run walks the trades once, looks each code up through one prepared statement
 * and writes the name back trade by trade.
 */
#include "db/HistoryNameFill.h"

#include "platform/jet/DaoRecordset.h"

#include "platform/DbException.h"
#include "platform/UserServices.h"

#include <mutex>

bool CHistoryNameFill::Run(const std::function<void(const std::string&)>& progress, CDaoException& error)
{
    // Only the columns concerned: the trade table need not have reached its final layout yet.
    CDaoRecordset history(&m_db);
    try {
        // With no stocks, each lookup would miss and overwrite the names with Null, so the trades
        // are left alone.
        if (m_db.QueryValue("SELECT count(*) FROM code").AsInt64() == 0)
            return true;
        CJetStatement lookup = m_db.Prepare("SELECT name FROM code WHERE code = ?");
        history.Open(CDaoRecordset::dbOpenDynaset, "SELECT code, name FROM history");
        while (!history.IsEOF()) {
            const std::string tradeCode = history.GetFieldValue("code").AsString();
            lookup.Bind(1, tradeCode);
            // A trade whose stock is unknown keeps a Null name.
            const CJetValue name = lookup.Step() ? lookup.GetValue(0) : CJetValue();
            // Makes the statement ready for the next trade's code; the name has been fetched
            // before this.
            lookup.Reset();
            history.Edit();
            history.SetFieldValue("name", name);
            history.Update();
            if (progress)
                progress(tradeCode + ":" + name.AsString());
            history.MoveNext();
        }
        return true;
    } catch (const CDaoException& e) {
        error = e;
        return false;
    }
}

bool CHistoryNameFill::HasWork(CDaoDatabase& db)
{
    try {
        return db.QueryValue("SELECT count(*) FROM code").AsInt64() > 0;
    } catch (const CDaoException&) {
        return true;
    }
}

std::string CHistoryNameFill::ErrorText(const CDaoException& e)
{
    return "CZembraxApp::AddMdbTable\nerror code:" + std::to_string(e.m_nErrorCode) + "\nDescription:" +
           e.m_strDescription;
}

namespace {

std::mutex g_runnerMutex;
HistoryUpdateRunner g_runner;

} // namespace

void SetHistoryUpdateRunner(HistoryUpdateRunner runner)
{
    std::lock_guard lock(g_runnerMutex);
    g_runner = std::move(runner);
}

void RunHistoryUpdate(CDaoDatabase& db)
{
    HistoryUpdateRunner runner;
    {
        // The runner is copied under the lock and called after its release, because a runner that
        // itself calls SetHistoryUpdateRunner would otherwise deadlock on the non-recursive mutex.
        std::lock_guard lock(g_runnerMutex);
        runner = g_runner;
    }
    if (runner) {
        runner(db);
        return;
    }
    CDaoException error;
    if (!CHistoryNameFill(db).Run({}, error))
        UserServices().MessageBox(CHistoryNameFill::ErrorText(error), "", MB_OK);
}
