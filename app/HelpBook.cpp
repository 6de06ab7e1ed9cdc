#include "app/HelpBook.h"

#include "platform/ProgramPaths.h"
#include "platform/ui/ScreenMetrics.h"

#include <wx/filename.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>

#include <filesystem>

CHelpBook::CHelpBook(std::string strHelpDir) : m_strHelpDir(std::move(strHelpDir)) {}

std::string CHelpBook::FindHelpDir(const std::string& strAppDir)
{
    const std::string strBeside = std::filesystem::path(ExecutablePath()).parent_path() / "help";
    if (std::filesystem::exists(std::filesystem::path(strBeside) / kBookFile))
        return strBeside;
    return strAppDir + "help";
}

CHelpBook::~CHelpBook() = default;

bool CHelpBook::Open(bool bWorkArea)
{
    if (!m_pController) {
        auto pController = std::make_unique<wxHtmlHelpController>(wxHF_DEFAULT_STYLE | wxHF_FRAME);
        const wxFileName book(wxString::FromUTF8(m_strHelpDir), kBookFile);
        if (!pController->AddBook(book))
            return false;
        m_pController = std::move(pController);
    }
    if (!m_pController->Display(kStartPage))
        return false;
    if (bWorkArea) {
        if (wxHtmlHelpFrame* pFrame = m_pController->GetFrame()) {
            const wxRect work = CScreenMetrics::WorkArea();
            pFrame->SetSize(0, 0, work.GetWidth(), work.GetHeight());
        }
    }
    return true;
}

bool CHelpBook::IsShown() const
{
    return m_pController && m_pController->GetFrame() && m_pController->GetFrame()->IsShown();
}
