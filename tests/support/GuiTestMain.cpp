// Window tests run inside a live wxApp so that frames and dialogs can be created,
// shown and driven, with the guards over the toolkit that the program sets at its start; the
// tests themselves run from the first idle event.
#include "platform/ui/DialogEscape.h"
#include "platform/ui/FrameExtentsGuard.h"
#include "platform/ui/ModalFront.h"

#include <gtest/gtest.h>
#include <wx/wx.h>

#include <clocale>

namespace {

class CGuiTestApp : public wxApp {
public:
    bool OnInit() override
    {
        CFrameExtentsGuard::Install();
        CDialogEscape::Install();
        CModalFront::Install();
        CallAfter([this] {
            m_result = RUN_ALL_TESTS();
            ExitMainLoop();
        });
        return true;
    }
    int OnRun() override
    {
        wxApp::OnRun();
        return m_result;
    }
private:
    int m_result = 1;
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(CGuiTestApp);

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C.UTF-8");
    ::testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new CGuiTestApp);
    wxDISABLE_DEBUG_SUPPORT();
    return wxEntry(argc, argv);
}
