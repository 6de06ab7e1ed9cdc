/*
 * Polls a completion callback from a timer while a modal box is open, and ends the box once the
 * callback returns true.
 */
#include "chart/DlgScriptRun.h"
#include "platform/ui/DialogFit.h"

#include <wx/button.h>
#include <wx/sizer.h>

CDlgScriptRun::CDlgScriptRun(wxWindow* pParent, std::function<bool()> done)
    : COwnerModalDialog(pParent, wxID_ANY, wxString::FromUTF8("ｽｸﾘﾌﾟﾄ実行中･･")), m_fnDone(std::move(done)), m_timer(this)
{
    auto* pSizer = new wxBoxSizer(wxVERTICAL);
    pSizer->Add(new wxButton(this, wxID_CANCEL, wxString::FromUTF8("強制中断")), 0, wxALL, 10);
    zbui::FitControlsToTexts(this);
    SetSizerAndFit(pSizer);
    SetEscapeId(wxID_CANCEL);
    Bind(wxEVT_TIMER, &CDlgScriptRun::OnTimer, this);
}

void CDlgScriptRun::Run()
{
    if (m_fnDone())
        return;
    m_timer.Start(kPollMs);
    ShowModal();
    m_timer.Stop();
}

void CDlgScriptRun::OnTimer(wxTimerEvent&)
{
    // A tick can still arrive after the button has ended the modal loop, and EndModal is valid
    // only while the dialog is modal.
    if (IsModal() && m_fnDone())
        EndModal(wxID_OK);
}
