/*
 * Runs the check as a packaged task on a second thread while the calling thread waits on its
 * future, first for the show delay and then in short slices between calls to the view's Pump.
 * Without a view the same lambda runs inline. The future carries back the findings or the
 * exception.
 */
#include "db/StartCheck.h"

#include "app/model/StartCheckView.h"
#include "app/model/ZembraxAppCore.h"
#include "db/StartCheckMark.h"
#include "db/hist/HistStep.h"

#include <chrono>
#include <future>
#include <thread>
#include <utility>

CStartCheck::CStartCheck(const CZembraxAppCore& core)
    : CStartCheck(core.m_strMdbPath, core.m_strAppDir, "Zembrax" + core.m_strMarket, core.m_pStartCheckView)
{
}

CStartCheck::CStartCheck(std::string strDbPath, std::string strFolder, std::string strLockName,
                         IStartCheckView* pView, int nShowAfterMs)
    : m_strDbPath(std::move(strDbPath)), m_strFolder(std::move(strFolder)), m_strLockName(std::move(strLockName)),
      m_pView(pView), m_nShowAfterMs(nShowAfterMs)
{
}

std::optional<std::string> CStartCheck::Run(const std::function<std::string()>& check) const
{
    // Captures check by copy and nothing of this object, because a detached thread may still run
    // it after Run has returned.
    const auto checkHere = [check] {
        HistStep(kStep);
        return check();
    };
    if (!m_pView)
        return checkHere();
    std::packaged_task<std::string()> task(checkHere);
    std::future<std::string> result = task.get_future();
    std::thread checker(std::move(task));
    bool bGoOn = true;
    if (result.wait_for(std::chrono::milliseconds(m_nShowAfterMs)) != std::future_status::ready) {
        const CStartCheckMark mark(m_strFolder, m_strLockName, m_strDbPath);
        m_pView->ShowChecking(m_strDbPath);
        while (bGoOn && result.wait_for(std::chrono::milliseconds(kPumpMs)) != std::future_status::ready)
            bGoOn = m_pView->Pump();
        m_pView->EndChecking();
    }
    // A stop wins even if the check finishes during that last Pump; its findings are dropped.
    if (!bGoOn) {
        checker.detach();
        return std::nullopt;
    }
    checker.join();
    return result.get();
}
