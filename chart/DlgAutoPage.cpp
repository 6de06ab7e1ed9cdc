/*
 * Drives a chart or board through its entries with a one-shot timer: Start arms it, OnTick makes
 * one step through CAutoPageStepper and arms it again, and Stop ends the run. m_nTimer holds the
 * direction of the run and is 0 when idle, which is how OnTick drops a late tick and notices that
 * the run changed during a step. OnClose stores the seconds and the rectangle before it ends or
 * destroys the dialog.
 */
#include "chart/DlgAutoPage.h"
#include "platform/ui/DialogFit.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <algorithm>

namespace {
wxString U(const char* psz) { return wxString::FromUTF8(psz); }
} // namespace

// The seconds are clamped to 1..60 before the spin control takes them, so 0 opens as 1 and 90 as
// 60.
CDlgAutoPage::CDlgAutoPage(wxWindow* pParent, CAutoPageStepper::ITarget& target, int nSeconds, bool bFirst,
                           const wxRect& rc)
    : wxDialog(pParent, wxID_ANY, U("スライドショー")), m_nSeconds(std::clamp(nSeconds, kMinSeconds, kMaxSeconds)),
      m_rcLast(rc), m_target(target), m_timer(this)
{
    m_pOk = new wxButton(this, wxID_OK, U("戻る"));
    m_pBack = new wxButton(this, IDC_BACK, U("<<逆送り"));
    m_pStop = new wxButton(this, IDC_STOP, U("停止"));
    m_pForward = new wxButton(this, IDC_FORWARD, U("順送り>>"));
    m_pSpin = new wxSpinCtrl(this, IDC_SPIN, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                             kMinSeconds, kMaxSeconds, m_nSeconds);
    m_pLoop = new wxCheckBox(this, IDC_LOOP, "Loop");
    m_pLoop->SetValue(true);
    m_pStop->Disable();

    auto* pRow = new wxBoxSizer(wxHORIZONTAL);
    for (wxWindow* p : {static_cast<wxWindow*>(m_pOk), static_cast<wxWindow*>(m_pBack),
                        static_cast<wxWindow*>(m_pStop), static_cast<wxWindow*>(m_pForward)})
        pRow->Add(p, 0, wxALL, 3);
    pRow->Add(new wxStaticText(this, IDC_SECONDS, U("表示時間(秒)")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    pRow->Add(m_pSpin, 0, wxALL, 3);
    pRow->Add(m_pLoop, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    zbui::FitControlsToTexts(this);
    SetSizerAndFit(pRow);
    if (!bFirst && !rc.IsEmpty())
        SetSize(rc);
    else
        CentreOnParent();

    m_pBack->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Start(TIMER_BACKWARD); });
    m_pForward->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Start(TIMER_FORWARD); });
    m_pStop->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Stop(); });
    m_pOk->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnClose(); });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnClose(); });
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTick(); });
}

CDlgAutoPage::~CDlgAutoPage()
{
    m_timer.Stop();
}

void CDlgAutoPage::Start(int nTimer)
{
    m_pOk->Disable();
    m_pBack->Disable();
    m_pForward->Disable();
    m_pStop->Enable();
    m_nTimer = nTimer;
    // The spin control is read at each arming, so seconds changed during a run count from the next
    // wait.
    m_timer.Start(m_pSpin->GetValue() * 1000, wxTIMER_ONE_SHOT);
}

void CDlgAutoPage::Stop()
{
    m_timer.Stop();
    m_nTimer = 0;
    m_pOk->Enable();
    m_pBack->Enable();
    m_pForward->Enable();
    m_pStop->Disable();
}

void CDlgAutoPage::OnTick()
{
    if (m_nTimer == 0)
        return;
    // Kept aside because the step can change m_nTimer, for instance through Stop; the next wait
    // starts only if the direction is still this one.
    const int nTimer = m_nTimer;
    m_timer.Stop();
    if (CAutoPageStepper::Step(m_target, nTimer == TIMER_FORWARD, m_pLoop->GetValue()) && m_nTimer == nTimer)
        m_timer.Start(m_pSpin->GetValue() * 1000, wxTIMER_ONE_SHOT);
    else
        Stop();
}

void CDlgAutoPage::Remember()
{
    m_nSeconds = m_pSpin->GetValue();
    m_rcLast = GetRect();
}

void CDlgAutoPage::OnClose()
{
    m_timer.Stop();
    m_nTimer = 0;
    Remember();
    // A modal bar only ends its loop and leaves destruction to the caller. A modeless one calls
    // m_fnClosed while its fields can still be read, and destroys itself afterwards.
    if (IsModal()) {
        EndModal(wxID_OK);
        return;
    }
    if (m_fnClosed)
        m_fnClosed(*this);
    Destroy();
}
