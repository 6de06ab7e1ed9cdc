// The drop-downs of our combos (the date picker's calendar, an entry combo's list) on a screen
// whose bottom a panel of another program takes: opened from a combo just above the panel, the
// drop-down stands above the combo, wholly inside the work area, as the X server shows it through
// a connection of its own. The toolkit's own placement counted the screen under the panel as
// room.
#include "board/XDisplay.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/EntryCombo.h"
#include "platform/ui/ScreenMetrics.h"
#include "support/BottomPanel.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/utils.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kLongMs = 180000;   // far above what a loaded machine takes
constexpr int kPanelHeight = 300;
const wxPoint kControlPlace(10, 120);   // in the frame, near its bottom

template <class Pred>
bool WaitFor(Pred pred)
{
    for (int n = 0; n < kLongMs / 10 && !pred(); ++n) {
        wxYield();
        wxMilliSleep(10);
    }
    return pred();
}

struct SDropDown {
    const char* what;
    // Makes the control on the frame's panel and hands back its combo.
    std::function<wxComboCtrl*(wxWindow*)> make;
};

wxComboCtrl* PickerCombo(wxWindow* pPanel)
{
    auto* pPicker = new CDatePicker(pPanel, wxID_ANY, wxDateTime(13, wxDateTime::Dec, 2024));
    pPicker->Move(kControlPlace);
    for (wxWindow* pChild : pPicker->GetChildren())
        if (auto* pCombo = dynamic_cast<wxComboCtrl*>(pChild))
            return pCombo;
    return nullptr;
}

wxComboCtrl* EntryCombo(wxWindow* pPanel)
{
    auto* pCombo = new CEntryCombo(pPanel, wxID_ANY, wxSize(160, -1), wxCB_READONLY);
    std::vector<std::string> entries;
    for (int n = 0; n < 8; ++n)   // a list shorter than the room the panel covers
        entries.push_back(std::to_string(1300 + n) + ":銘柄");
    pCombo->SetEntries(entries);
    pCombo->Move(kControlPlace);
    return pCombo;
}

}  // namespace

TEST(DropDownComboTest, ADropDownOpenedAboveAPanelStaysInTheWorkArea)
{
    const wxSize screen = ServerScreenSize();
    zbtest::CBottomPanel panel(kPanelHeight);
    const int nWorkBottom = screen.y - kPanelHeight;
    ASSERT_TRUE(WaitFor([&] { return CScreenMetrics::WorkAreaAt(wxPoint(10, 10)).GetBottom() + 1 == nWorkBottom; }))
        << "the window manager kept no room for the panel";
    const SDropDown kDropDowns[] = {
        {"the date picker's calendar", PickerCombo},
        {"an entry combo's list", EntryCombo},
    };
    for (const SDropDown& d : kDropDowns) {
        SCOPED_TRACE(d.what);
        auto* pFrame = new wxFrame(nullptr, wxID_ANY, "drop-down", wxDefaultPosition, wxSize(300, 200));
        wxComboCtrl* pCombo = d.make(new wxPanel(pFrame));   // the panel fills the frame
        ASSERT_NE(pCombo, nullptr);
        pFrame->Show();
        // The window manager places a new window where it likes: it is moved once it shows.
        ASSERT_TRUE(WaitFor([&] { return IsMappedOnScreen(pFrame); })) << "the frame did not show";
        pFrame->Move(200, nWorkBottom - 220);
        // The combo just above the panel, with the screen under the panel as room below it.
        ASSERT_TRUE(WaitFor([&] {
            const wxRect rc = ServerRect(pCombo);
            return IsMappedForOthers(pCombo) && rc == pCombo->GetScreenRect() && rc.GetBottom() < nWorkBottom &&
                   rc.GetBottom() > nWorkBottom - 80;
        })) << "the combo is not just above the panel: at " << pCombo->GetScreenRect().y << ", height "
             << pCombo->GetScreenRect().height << ", the work area's bottom " << nWorkBottom;
        const wxRect rcCombo = pCombo->GetScreenRect();
        GiveXFocus(pFrame);
        pCombo->Popup();   // as a click on its button does
        ASSERT_TRUE(WaitFor([&] {
            wxWindow* pPopup = pCombo->GetPopupWindow();
            return pPopup && IsMappedForOthers(pPopup) && ServerRect(pPopup) == pPopup->GetScreenRect();
        })) << "no drop-down";
        const wxRect rcDrop = ServerRect(pCombo->GetPopupWindow());
        EXPECT_TRUE(wxRect(0, 0, screen.x, nWorkBottom).Contains(rcDrop))
            << "the drop-down at (" << rcDrop.x << ", " << rcDrop.y << ") " << rcDrop.width << "x" << rcDrop.height
            << " leaves the work area";
        EXPECT_FALSE(rcDrop.Intersects(rcCombo)) << "the drop-down covers its combo";
        pCombo->HidePopup();
        pFrame->Destroy();
        ASSERT_TRUE(WaitFor([&] { return !wxTopLevelWindows.Find(pFrame); }));
    }
}
