#include "app/StartCheckWindow.h"

#include "platform/UserServices.h"
#include "platform/ui/MessageDlg.h"
#include "platform/ui/ScreenMetrics.h"

#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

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

int CStartCheckWindow::TextWidth() const
{
    // As a message box's: a line longer than five eighths of the screen is hard to follow, and
    // the window manager's frame takes a border on every side.
    const wxRect rcArea = CScreenMetrics::WorkArea();
    const int nFrame = m_pFrame->FromDIP(8);
    return std::max(std::min(rcArea.width * 5 / 8, rcArea.width - 2 * nFrame - 2 * kBorder), m_pFrame->FromDIP(100));
}

void CStartCheckWindow::ShowChecking(const std::string& strPath)
{
    m_pFrame = new wxFrame(nullptr, wxID_ANY, "Zembrax", wxDefaultPosition, wxDefaultSize,
                           wxCAPTION | wxMINIMIZE_BOX | wxCLOSE_BOX | wxSYSTEM_MENU, kWindowName);
    m_bStopAsked = false;
    m_run.emplace(m_pFrame, [this] { m_bStopAsked = true; });
    auto* pPanel = new wxPanel(m_pFrame);
    auto* pSizer = new wxBoxSizer(wxVERTICAL);
    auto* pText = new wxStaticText(pPanel, wxID_ANY, wxEmptyString);
    const int nWidth = TextWidth();
    pText->SetLabelText(CMessageDlg::WrapToWidth(pText, Text(strPath), nWidth));
    pSizer->Add(pText, 0, wxALL, kBorder);
    m_pGauge = new wxGauge(pPanel, wxID_ANY, 100, wxDefaultPosition, wxSize(std::min(kGaugeWidth, nWidth), -1));
    pSizer->Add(m_pGauge, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kBorder);
    pPanel->SetSizer(pSizer);
    m_pFrame->SetClientSize(pSizer->ComputeFittingClientSize(m_pFrame));
    m_pFrame->CentreOnScreen();
    m_pFrame->Show();
    m_pGauge->Pulse();
    UserServices().PumpEvents();
}

bool CStartCheckWindow::Pump()
{
    if (!m_pFrame)
        return true;
    m_pGauge->Pulse();
    UserServices().PumpEvents();
    return !m_bStopAsked;
}

void CStartCheckWindow::EndChecking()
{
    m_run.reset();
    // Gone at once, before any other window of the program exists: no later window finds it.
    delete m_pFrame;
    m_pFrame = nullptr;
    m_pGauge = nullptr;
}
