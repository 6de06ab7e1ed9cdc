// The program's own application object, started as the user starts it, with the tests of the
// program run once the start is over (whether or not it succeeded); a timer plays the user who
// answers every message box with the chosen button and keeps its text. The program folder and
// the main are the test program's own.
#pragma once

#include "app/MainFrame.h"
#include "app/ZembraxApp.h"
#include "platform/ui/MessageDlg.h"

#include <gtest/gtest.h>
#include <wx/timer.h>
#include <wx/wx.h>

#include <functional>
#include <string>
#include <vector>

namespace zbtest {

inline std::vector<std::string> g_shownTexts;   // message boxes answered, in turn
inline bool g_bStarted = false;                 // the start succeeded
inline int g_nButton = 0;                       // the button that answers them
// A box is answered once this says it may be (none: at once); it is asked again at every tick
// until then, so a test can wait there for what the box shows.
inline std::function<bool(CMessageDlg&)> g_answerWhen;

// Answers every message box with the chosen button, remembering its text.
inline void AnswerBoxes()
{
    for (wxWindow* pWindow : wxTopLevelWindows) {
        auto* pDlg = dynamic_cast<CMessageDlg*>(pWindow);
        if (pDlg && pDlg->IsModal() && (!g_answerWhen || g_answerWhen(*pDlg))) {
            g_shownTexts.push_back(pDlg->GetText());
            pDlg->EndModal(g_nButton);
        }
    }
}

class CStartedTestApp : public CZembraxApp {
public:
    bool OnInit() override
    {
        wxTimer* pTimer = new wxTimer(this);
        Bind(wxEVT_TIMER, [](wxTimerEvent&) { AnswerBoxes(); });
        pTimer->Start(50);
        g_bStarted = CZembraxApp::OnInit();
        CallAfter([this, pTimer] {
            m_nResult = RUN_ALL_TESTS();
            pTimer->Stop();
            if (GetMainFrame())
                GetMainFrame()->Close(true);
            else
                ExitMainLoop();
        });
        return true;  // the tests run even when the start failed
    }
    int OnRun() override
    {
        wxApp::OnRun();
        return m_nResult;
    }

private:
    int m_nResult = 1;
};

} // namespace zbtest
