#include "db/StartCheck.h"

#include "app/model/StartCheckView.h"
#include "app/model/ZembraxAppCore.h"
#include "db/StartCheckMark.h"
#include "db/hist/HistStep.h"

#include <chrono>
#include <future>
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

std::string CStartCheck::Run(const std::function<std::string()>& check) const
{
    const auto checkHere = [&check] {
        HistStep(kStep);
        return check();
    };
    if (!m_pView)
        return checkHere();
    std::future<std::string> result = std::async(std::launch::async, checkHere);
    if (result.wait_for(std::chrono::milliseconds(m_nShowAfterMs)) == std::future_status::ready)
        return result.get();
    const CStartCheckMark mark(m_strFolder, m_strLockName, m_strDbPath);
    m_pView->ShowChecking(m_strDbPath);
    while (result.wait_for(std::chrono::milliseconds(kPumpMs)) != std::future_status::ready)
        m_pView->Pump();
    m_pView->EndChecking();
    return result.get();
}
