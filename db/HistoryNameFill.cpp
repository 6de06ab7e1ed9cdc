#include "db/HistoryNameFill.h"

#include "db/DaoCode.h"
#include "db/DaoHistory.h"

#include "platform/DbException.h"
#include "platform/UserServices.h"

#include <mutex>

bool CHistoryNameFill::Run(const std::function<void(const std::string&)>& progress, CDaoException& error)
{
    CDaoCode code(&m_db);
    CDaoHistory history(&m_db);
    try {
        code.m_strFilter = "code = codeParam";
        code.m_codeParam.clear();
        code.Open();
        if (m_db.QueryValue("SELECT count(*) FROM code").AsInt64() == 0)
            return true;
        history.Open();
        while (!history.IsEOF()) {
            code.m_codeParam = history.m_code;
            code.Requery();
            const bool found = !code.IsEOF();
            history.Edit();
            history.m_name = found ? code.m_name : std::string(); // an unknown code keeps a Null name
            if (!found)
                history.SetFieldValueNull("name");
            history.Update();
            if (progress)
                progress(history.m_code + ":" + (found ? code.m_name : std::string()));
            history.MoveNext();
        }
        return true;
    } catch (const CDaoException& e) {
        error = e;
        return false;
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
