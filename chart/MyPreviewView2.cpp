/*
 * Shows a print preview whose print and settings buttons close the window and leave the next step
 * to the caller. Each sets its flag before Close, and OnClose hands both flags to the end
 * callback, so a plain close reports false for both.
 */
#include "chart/MyPreviewView2.h"

#include "chart/ChartPreview.h"

#include <wx/button.h>
#include <wx/sizer.h>

CMyPreviewView2::CMyPreviewView2(CChartPreview* pPreview, wxWindow* pParent, SettingsFn fnSettings, EndFn fnEnd)
    : wxPreviewFrame(pPreview, pParent, wxString::FromUTF8("印刷プレビュー"), wxDefaultPosition, wxSize(900, 700)),
      m_pPreview(pPreview), m_fnSettings(std::move(fnSettings)), m_fnEnd(std::move(fnEnd))
{
    Bind(wxEVT_CLOSE_WINDOW, &CMyPreviewView2::OnClose, this);
}

void CMyPreviewView2::CreateControlBar()
{
    const long buttons = wxPREVIEW_PRINT | wxPREVIEW_PREVIOUS | wxPREVIEW_NEXT | wxPREVIEW_ZOOM | wxPREVIEW_FIRST |
                         wxPREVIEW_LAST | wxPREVIEW_GOTO;
    m_controlBar = new wxPreviewControlBar(m_printPreview, buttons, this);
    m_controlBar->CreateButtons();
    auto* pNumPage = new wxButton(m_controlBar, ID_NUMPAGE, wxString::FromUTF8("2ページ(&T)"));
    auto* pSettings = new wxButton(m_controlBar, ID_SETTINGS, wxString::FromUTF8("設定(&S)"));
    for (wxButton* pButton : {pNumPage, pSettings})
        m_controlBar->GetSizer()->Add(pButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_controlBar->GetSizer()->Layout();
    // Bound here, these come before the bar's own handling of its print button.
    m_controlBar->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // The event is not skipped, so the bar's own print handler does not run as well.
        m_bPrintRequested = true;
        Close();
    }, wxID_PREVIEW_PRINT);
    pNumPage->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_pPreview->SetTwoPages(!m_pPreview->IsTwoPages()); });
    // The button names what it will show; a zoom may have gone back to one page meanwhile.
    pNumPage->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
        event.SetText(wxString::FromUTF8(m_pPreview->IsTwoPages() ? "1ページ(&O)" : "2ページ(&T)"));
        event.Enable(m_pPreview->CanShowTwoPages());
    });
    pSettings->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // The settings run while the preview is still open to serve as their parent. Their outcome
        // is not looked at, so a rebuild is reported even when nothing was changed.
        m_fnSettings(this);
        m_bRebuild = true;
        Close();
    });
}

void CMyPreviewView2::OnClose(wxCloseEvent& event)
{
    if (m_fnEnd)
        m_fnEnd(m_bPrintRequested, m_bRebuild);
    // Cleared so that a second close event cannot report the end twice.
    m_fnEnd = nullptr;
    event.Skip();
}
