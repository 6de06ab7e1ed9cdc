#include "screen/RosokuDebugUi.h"

#include "chart/DlgScriptDebug.h"
#include "platform/UserServices.h"

#include <wx/app.h>
#include <wx/toplevel.h>

#include <chrono>
#include <thread>

CRosokuDebugUi::~CRosokuDebugUi() { CloseDebugger(); }

// The screening dialog is disabled and the other windows wait for it, so every event may run:
// the debugger window is where the user works meanwhile, and the program's own pump would keep
// its clicks from it.
void CRosokuDebugUi::Pump()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (wxTheApp)
        wxTheApp->Yield(true);
}

IScriptDebugView* CRosokuDebugUi::OpenDebugger(CVornScript& host, const std::string& strScript)
{
    CloseDebugger();
    m_pDebugger = new CDlgScriptDebug(m_pOwner, host, strScript);
    m_pDebugger->Show();
    return m_pDebugger;
}

bool CRosokuDebugUi::IsDebuggerOpen() const { return m_pDebugger && m_pDebugger->IsShown(); }

void CRosokuDebugUi::CloseDebugger()
{
    if (m_pDebugger)
        m_pDebugger->Destroy();
    m_pDebugger = nullptr;
}

bool CRosokuDebugUi::AskWaitMore()
{
    return UserServices().MessageBox("デバッガーが終了していません。デバッガーを終了させてください。\n"
                                     "後10秒待機します[はい/いいえ(強制終了)]",
                                     "", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void CRosokuDebugUi::MarkCaption(bool bOn)
{
    if (bOn) {
        m_strCaption = m_pOwner->GetTitle();
        m_pOwner->SetTitle(m_strCaption + wxString::FromUTF8("[デバッグモード]"));
    } else if (!m_strCaption.empty()) {
        m_pOwner->SetTitle(m_strCaption);
    }
}
