/*
 * Shows the conversion's progress in a modal dialog while the caller waits. The runner that
 * Install registers checks for work, hands the database over through m_pDatabase and runs the
 * dialog. ShowModal queues Convert, which does the whole job and then ends the modal loop itself.
 */
#include "trade/DlgHistoryUpdate.h"

#include "db/HistoryNameFill.h"
#include "platform/DbException.h"
#include "platform/UserServices.h"
#include "platform/ui/DialogFit.h"
#include "platform/ui/WxUserServices.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

CDlgHistoryUpdate::CDlgHistoryUpdate(wxWindow* pParent) : wxDialog(pParent, IDD, "Zembrax")
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_pMessage = new wxStaticText(this, IDC_MESSAGE, wxEmptyString, wxDefaultPosition, wxSize(360, -1));
    m_pProgress = new wxStaticText(this, IDC_PROGRESS, wxEmptyString, wxDefaultPosition, wxSize(360, -1));
    top->Add(m_pMessage, 0, wxALL, 12);
    top->Add(m_pProgress, 0, wxLEFT | wxRIGHT | wxBOTTOM, 12);
    zbui::FitControlsToTexts(this);
    SetSizerAndFit(top);
}

int CDlgHistoryUpdate::ShowModal()
{
    if (!m_pDatabase)
        return wxID_CANCEL;
    CentreOnScreen();
    m_pMessage->SetLabel(wxString::FromUTF8("売買管理のデータをver 1.60以降用に変換しています。"));
    // Queued, not called: Convert finishes with EndModal, which needs the modal loop that the next
    // statement starts.
    CallAfter(&CDlgHistoryUpdate::Convert);
    return wxDialog::ShowModal();
}

void CDlgHistoryUpdate::Convert()
{
    CDaoException error;
    const bool ok = CHistoryNameFill(*m_pDatabase).Run(
        [this](const std::string& progress) {
            m_pProgress->SetLabel(wxString::FromUTF8(progress));
            // Repaints at once, because Convert keeps the event loop busy and an ordinary paint
            // would wait until it returns.
            m_pProgress->Update();
        },
        error);
    if (!ok)
        UserServices().MessageBox(CHistoryNameFill::ErrorText(error), "", MB_OK);
    // Reached after a failure too, so wxID_OK does not mean that the conversion succeeded.
    EndModal(wxID_OK);
}

void CDlgHistoryUpdate::Install()
{
    SetHistoryUpdateRunner([](CDaoDatabase& db) {
        // Nothing to fill (a new database): no window flashes up.
        if (!CHistoryNameFill::HasWork(db))
            return;
        CDlgHistoryUpdate dlg(CWxUserServices::DialogOwner());
        dlg.m_pDatabase = &db;
        dlg.ShowModal();
    });
}
