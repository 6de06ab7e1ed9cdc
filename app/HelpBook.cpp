/*
 * Shows the HTML help book in the wxWidgets help window. The controller is made at the first Open
 * and kept for later ones, so the book is loaded once. CHelpController hooks window creation to
 * add the line-break processor that each page passes through before display.
 */
#include "app/HelpBook.h"

#include "app/HelpLineBreaks.h"
#include "platform/ProgramPaths.h"
#include "platform/ui/ScreenMetrics.h"
#include "platform/ui/WmFrame.h"

#include <wx/filename.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>

#include <filesystem>

namespace {

// The help window with its pages' Japanese text wrapped inside it.
class CHelpController : public wxHtmlHelpController {
public:
    CHelpController() : wxHtmlHelpController(wxHF_DEFAULT_STYLE | wxHF_FRAME) {}

protected:
    wxWindow* CreateHelpWindow() override
    {
        // Checked before the base call, which may hand back a window that already exists; adding
        // the processor again would mark each page twice. The HTML window owns the processor and
        // deletes it.
        const bool bNew = !GetHelpWindow();
        wxWindow* pWindow = wxHtmlHelpController::CreateHelpWindow();
        if (bNew && GetHelpWindow())
            GetHelpWindow()->GetHtmlWindow()->AddProcessor(new CHelpLineBreaks);
        return pWindow;
    }
};

} // namespace

CHelpBook::CHelpBook(std::string strHelpDir) : m_strHelpDir(std::move(strHelpDir)) {}

std::string CHelpBook::FindHelpDir(const std::string& strAppDir)
{
    const std::string strBeside = std::filesystem::path(ExecutablePath()).parent_path() / "help";
    if (std::filesystem::exists(std::filesystem::path(strBeside) / kBookFile))
        return strBeside;
    // Joined without a separator, so strAppDir must end in '/'.
    return strAppDir + "help";
}

// Defined here, where wxHtmlHelpController is a complete type, as the unique_ptr's deleter
// requires.
CHelpBook::~CHelpBook() = default;

bool CHelpBook::Open(bool bWorkArea)
{
    if (!m_pController) {
        auto pController = std::make_unique<CHelpController>();
        const wxFileName book(wxString::FromUTF8(m_strHelpDir), kBookFile);
        if (!pController->AddBook(book))
            return false;
        // Stored only after the book has loaded, so a failed Open leaves no controller and the
        // next call tries again.
        m_pController = std::move(pController);
    }
    if (!m_pController->Display(kStartPage))
        return false;
    if (bWorkArea) {
        if (wxHtmlHelpFrame* pFrame = m_pController->GetFrame()) {
            // Its frame as the window manager draws it, not as the last window's was.
            CWmFrame::Learn(pFrame);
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
