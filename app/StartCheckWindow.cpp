#include "app/StartCheckWindow.h"

#include "platform/UserServices.h"

#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

constexpr int kBorder = 16;
constexpr int kGaugeWidth = 360;

} // namespace

CStartCheckWindow::~CStartCheckWindow()
{
    EndChecking();
}

std::string CStartCheckWindow::Text(const std::string& strPath)
{
    return "Zembraxを起動しています。\nデータベース " + strPath + " を検査しています…";
}

void CStartCheckWindow::ShowChecking(const std::string& strPath)
{
    // No close box: the start goes on once the check has ended, and a close request meanwhile
    // is refused.
    m_pFrame = new wxFrame(nullptr, wxID_ANY, "Zembrax", wxDefaultPosition, wxDefaultSize,
                           wxCAPTION | wxMINIMIZE_BOX, kWindowName);
    m_pFrame->Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& event) {
        if (event.CanVeto())
            event.Veto();
        else
            event.Skip();
    });
    auto* pPanel = new wxPanel(m_pFrame);
    auto* pSizer = new wxBoxSizer(wxVERTICAL);
    pSizer->Add(new wxStaticText(pPanel, wxID_ANY, wxString::FromUTF8(Text(strPath))), 0, wxALL, kBorder);
    m_pGauge = new wxGauge(pPanel, wxID_ANY, 100, wxDefaultPosition, wxSize(kGaugeWidth, -1));
    pSizer->Add(m_pGauge, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kBorder);
    pPanel->SetSizer(pSizer);
    m_pFrame->SetClientSize(pSizer->ComputeFittingClientSize(m_pFrame));
    m_pFrame->CentreOnScreen();
    m_pFrame->Show();
    m_pGauge->Pulse();
    UserServices().PumpEvents();
}

void CStartCheckWindow::Pump()
{
    if (!m_pFrame)
        return;
    m_pGauge->Pulse();
    UserServices().PumpEvents();
}

void CStartCheckWindow::EndChecking()
{
    // Gone at once, before any other window of the program exists: no later window finds it.
    delete m_pFrame;
    m_pFrame = nullptr;
    m_pGauge = nullptr;
}
