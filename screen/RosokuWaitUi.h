// The window of a normal script screening run: "ｽｸﾘﾌﾟﾄ実行中･･" with its 中断 button beside the
// screening dialog (which is disabled while it searches), and the question when an
// interrupted script does not end.
#pragma once

#include "screen/model/RosokuWatch.h"

class wxDialog;
class wxWindow;

class CRosokuWaitUi : public IRosokuWaitUi {
public:
    static constexpr int IDC_STOP = 2619;

    // Shows the window over pOwner for the life of the object.
    explicit CRosokuWaitUi(wxWindow* pOwner);
    ~CRosokuWaitUi() override;
    CRosokuWaitUi(const CRosokuWaitUi&) = delete;
    CRosokuWaitUi& operator=(const CRosokuWaitUi&) = delete;

    void Pump() override;
    bool StopRequested() const override { return m_bStop; }
    bool AskWaitMore() override;

    wxDialog* GetWindow() const { return m_pWindow; }
    // The width a window needs to show its whole title in its title bar.
    static int TitleWidth(wxWindow* pWindow);
    static constexpr int kTitleButtonsWidth = 80;   // the title bar's buttons and margins

private:
    wxDialog* m_pWindow;
    bool m_bStop = false;
};
