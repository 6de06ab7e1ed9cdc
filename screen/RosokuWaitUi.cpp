#include "screen/RosokuWaitUi.h"

#include "platform/UserServices.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>

namespace {

wxString U(const char* psz) { return wxString::FromUTF8(psz); }

} // namespace

int CRosokuWaitUi::TitleWidth(wxWindow* pWindow)
{
    // Title bars draw their text in a bold face, at most a fifth larger than the window's.
    wxFont font = pWindow->GetFont().Bold();
    font.SetFractionalPointSize(font.GetFractionalPointSize() * 1.2);
    const wxString title = pWindow->GetLabel();
    int nWidth = 0;
    pWindow->GetTextExtent(title, &nWidth, nullptr, nullptr, nullptr, &font);
    return nWidth + pWindow->FromDIP(kTitleButtonsWidth);
}

CRosokuWaitUi::CRosokuWaitUi(wxWindow* pOwner)
    : m_pWindow(new wxDialog(pOwner, wxID_ANY, U("ｽｸﾘﾌﾟﾄ実行中･･"), wxDefaultPosition, wxDefaultSize,
                             wxCAPTION))
{
    auto* pStop = new wxButton(m_pWindow, IDC_STOP, U("中断"));
    pStop->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_bStop = true; });
    auto* pSizer = new wxBoxSizer(wxVERTICAL);
    pSizer->Add(pStop, 0, wxALL | wxALIGN_CENTER, 12);
    m_pWindow->SetSizerAndFit(pSizer);
    // The title bar holds the whole title beside the window manager's buttons.
    m_pWindow->SetMinClientSize(wxSize(TitleWidth(m_pWindow), -1));
    m_pWindow->Fit();
    m_pWindow->CentreOnParent();
    m_pWindow->Show();
}

CRosokuWaitUi::~CRosokuWaitUi() { m_pWindow->Destroy(); }

// The screening dialog is disabled and the other windows wait for it, so every event may run:
// the only thing a user can reach is the 中断 button.
void CRosokuWaitUi::Pump()
{
    if (wxTheApp)
        wxTheApp->Yield(true);
}

bool CRosokuWaitUi::AskWaitMore()
{
    return UserServices().MessageBox("スクリプトが終了していません。\n後10秒待機します[はい/いいえ(強制終了)]", "",
                                     MB_YESNO | MB_ICONQUESTION) == IDYES;
}
