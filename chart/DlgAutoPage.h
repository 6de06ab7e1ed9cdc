// The slide-show bar: steps a chart through its list or the board through its pages every few
// seconds, backwards or forwards, until "停止" or, without "Loop", the first or last entry. The
// owner keeps the seconds and the bar's place between shows.
#pragma once

#include "chart/model/AutoPageStepper.h"

#include <wx/dialog.h>
#include <wx/timer.h>

#include <functional>

class wxButton;
class wxCheckBox;
class wxSpinCtrl;

class CDlgAutoPage : public wxDialog {
public:
    enum { IDC_BACK = 1696, IDC_STOP = 1775, IDC_FORWARD = 1753, IDC_SECONDS = 2576, IDC_SPIN = 2524,
           IDC_LOOP = 1891 };
    enum { TIMER_BACKWARD = 1, TIMER_FORWARD = 2 };
    static constexpr int kMinSeconds = 1, kMaxSeconds = 60;

    // bFirst: the bar opens at its default place, else at rc.
    CDlgAutoPage(wxWindow* pParent, CAutoPageStepper::ITarget& target, int nSeconds, bool bFirst, const wxRect& rc);
    ~CDlgAutoPage() override;

    // One tick of the running timer (the timer is stopped while the step runs, so a question
    // the step asks never meets the next tick).
    void OnTick();
    int GetRunningTimer() const { return m_nTimer; }
    void Start(int nTimer);
    void Stop();
    // What the owner keeps once the bar has gone.
    int m_nSeconds;
    wxRect m_rcLast;
    // Runs when a modeless bar has gone, with its seconds and rectangle stored.
    std::function<void(CDlgAutoPage&)> m_fnClosed;

private:
    void OnClose();
    void Remember();

    CAutoPageStepper::ITarget& m_target;
    wxTimer m_timer;
    int m_nTimer = 0;
    wxButton* m_pOk = nullptr;
    wxButton* m_pBack = nullptr;
    wxButton* m_pStop = nullptr;
    wxButton* m_pForward = nullptr;
    wxSpinCtrl* m_pSpin = nullptr;
    wxCheckBox* m_pLoop = nullptr;
};
