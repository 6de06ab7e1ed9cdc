#include "app/DialogLayout.h"

#include "board/XDisplay.h"
#include "platform/ui/DialogFit.h"
#include "platform/ui/WmFrame.h"
#include "support/StateWait.h"

#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/propdlg.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace zbtest {

void Pump(int nMs)
{
    for (int n = 0; n < nMs / 10; ++n) {
        wxYield();
        wxMilliSleep(10);
    }
}

namespace {

std::string Describe(wxWindow* pWindow)
{
    std::ostringstream text;
    text << wxString(pWindow->GetClassInfo()->GetClassName()).utf8_string() << " " << pWindow->GetId();
    const wxString label = pWindow->GetLabel();
    if (!label.empty())
        text << " \"" << label.utf8_string() << "\"";
    if (auto* pText = dynamic_cast<wxTextCtrl*>(pWindow))
        text << " [" << pText->GetValue().utf8_string() << "]";
    const wxRect rc = pWindow->GetRect();
    text << " at " << rc.x << "," << rc.y << " " << rc.width << "x" << rc.height;
    return text.str();
}

// The size a control needs for its text; a group box needs the width of its title. A
// single-line edit needs the height of its text's row and frame too: a lower one hides its text.
wxSize NeededSize(wxWindow* pWindow)
{
    if (dynamic_cast<wxStaticBox*>(pWindow))
        return wxSize(pWindow->GetBestSize().x, 0);
    wxSize need = zbui::TextFitSize(pWindow);
    if (auto* pText = dynamic_cast<wxTextCtrl*>(pWindow); pText && !pText->IsMultiLine())
        need.y = pText->GetBestSize().y;
    return need;
}

// The GTK label that shows a window's text: a static text's own widget, a group box's title.
GtkWidget* LabelWidget(wxWindow* pWindow)
{
    if (dynamic_cast<wxStaticText*>(pWindow))
        return pWindow->GetHandle();
    if (dynamic_cast<wxStaticBox*>(pWindow))
        return pWindow->GetHandle() ? gtk_frame_get_label_widget(GTK_FRAME(pWindow->GetHandle())) : nullptr;
    return nullptr;
}

// A text cut short where it is shown: the width the toolkit gave its label is less than its
// whole text needs (an ellipsis or a clipped end). Empty when the text shows in full.
std::string CutText(wxWindow* pWindow)
{
    GtkWidget* pLabel = LabelWidget(pWindow);
    if (!pLabel || !gtk_widget_get_visible(pLabel))
        return {};
    int nMin = 0, nNatural = 0;
    gtk_widget_get_preferred_width(pLabel, &nMin, &nNatural);
    const int nShown = gtk_widget_get_allocated_width(pLabel);
    if (nShown >= nNatural)
        return {};
    return "text cut (" + std::to_string(nShown) + " of " + std::to_string(nNatural) + " pixels shown)";
}

// Containers whose children are the dialog's own controls.
bool HoldsControls(wxWindow* pWindow)
{
    return dynamic_cast<wxStaticBox*>(pWindow) || dynamic_cast<wxBookCtrlBase*>(pWindow) ||
           (!dynamic_cast<wxControl*>(pWindow) && pWindow->GetChildren().GetCount() > 0 &&
            !pWindow->IsTopLevel());
}

bool Overlap(const wxRect& a, const wxRect& b)
{
    return std::min(a.GetRight(), b.GetRight()) >= std::max(a.x, b.x) &&
           std::min(a.GetBottom(), b.GetBottom()) >= std::max(a.y, b.y);
}

// The entry a user types a value into: a single-line edit's, a spin control's, an editable
// combo box's. Null for every other window.
GtkEntry* InputEntry(wxWindow* pWindow)
{
    GtkWidget* pWidget = pWindow->GetHandle();
    if (!pWidget)
        return nullptr;
    if (auto* pText = dynamic_cast<wxTextCtrl*>(pWindow)) {
        if (pText->IsMultiLine() || !pText->IsEditable())
            return nullptr;
    } else if (auto* pCombo = dynamic_cast<wxComboBox*>(pWindow)) {
        if (pCombo->HasFlag(wxCB_READONLY) || !GTK_IS_BIN(pWidget))
            return nullptr;
        pWidget = gtk_bin_get_child(GTK_BIN(pWidget));
    } else if (!dynamic_cast<wxSpinCtrl*>(pWindow) && !dynamic_cast<wxSpinCtrlDouble*>(pWindow)) {
        return nullptr;
    }
    return pWidget && GTK_IS_ENTRY(pWidget) ? GTK_ENTRY(pWidget) : nullptr;
}

// The texts a box takes that need the most room: the bounds of its range, its choices, as many
// of the widest code characters as it takes, the widest value its dialog says it takes (a box
// that nothing on itself bounds: a price, a day); its own value.
std::vector<wxString> AcceptedValues(wxWindow* pBox, GtkEntry* pEntry)
{
    std::vector<wxString> values = {wxString::FromUTF8(gtk_entry_get_text(pEntry))};
    if (auto* pSpin = dynamic_cast<wxSpinCtrl*>(pBox)) {
        values.push_back(wxString::Format("%d", pSpin->GetMin()));
        values.push_back(wxString::Format("%d", pSpin->GetMax()));
    } else if (auto* pDouble = dynamic_cast<wxSpinCtrlDouble*>(pBox)) {
        values.push_back(wxString::Format("%.*f", int(pDouble->GetDigits()), pDouble->GetMin()));
        values.push_back(wxString::Format("%.*f", int(pDouble->GetDigits()), pDouble->GetMax()));
    } else if (auto* pCombo = dynamic_cast<wxComboBox*>(pBox)) {
        for (const wxString& item : pCombo->GetStrings())
            values.push_back(item);
    }
    if (const int nLength = gtk_entry_get_max_length(pEntry); nLength > 0)
        for (const char c : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
            values.push_back(wxString(c, nLength));
    if (const wxString declared = zbui::WidestValueOf(pBox); !declared.empty())
        values.push_back(declared);
    return values;
}

// The pixels a text takes in an entry, in the entry's own font.
int EntryTextWidth(GtkEntry* pEntry, const wxString& text)
{
    PangoLayout* pLayout = gtk_widget_create_pango_layout(GTK_WIDGET(pEntry), text.utf8_str());
    int nWidth = 0, nHeight = 0;
    pango_layout_get_pixel_size(pLayout, &nWidth, &nHeight);
    g_object_unref(pLayout);
    return nWidth;
}

// An input box whose room for text cannot show the widest value it takes whole (the entry
// scrolls it, so that only its end shows). Empty when every value shows.
std::string NarrowInput(wxWindow* pBox)
{
    GtkEntry* pEntry = InputEntry(pBox);
    if (!pEntry || !gtk_widget_get_mapped(GTK_WIDGET(pEntry)))
        return {};
    GdkRectangle area;
    gtk_entry_get_text_area(pEntry, &area);
    wxString widest;
    int nWidest = 0;
    for (const wxString& value : AcceptedValues(pBox, pEntry)) {
        if (const int nWidth = EntryTextWidth(pEntry, value); nWidth > nWidest) {
            nWidest = nWidth;
            widest = value;
        }
    }
    if (nWidest <= area.width)
        return {};
    return "shows " + std::to_string(area.width) + " pixels of \"" + widest.utf8_string() + "\" (" +
           std::to_string(nWidest) + " pixels)";
}

// The place of a window as the toolkit laid it out, in its parent's coordinates: where it is
// drawn. A widget the toolkit gave more room than the layout asked for draws over its
// neighbours.
wxRect DrawnRect(wxWindow* pWindow)
{
    wxRect rc = pWindow->GetRect();
    if (GtkWidget* pWidget = pWindow->GetHandle(); pWidget && gtk_widget_get_mapped(pWidget)) {
        GtkAllocation alloc;
        gtk_widget_get_allocation(pWidget, &alloc);
        rc.width = std::max(rc.width, alloc.width);
        rc.height = std::max(rc.height, alloc.height);
    }
    return rc;
}

// The room inside a group box's frame: below its title, whose middle the frame's top line
// runs through, and inside its other lines, as the toolkit draws them.
wxRect BoxInside(wxStaticBox* pBox)
{
    // The frame's lines are a pixel wide; a control that touches one hides it.
    const int nLine = 1;
    const wxRect rc = DrawnRect(pBox);
    int nTop = nLine;
    if (GtkWidget* pLabel = LabelWidget(pBox); pLabel && gtk_widget_get_visible(pLabel)) {
        GtkAllocation frame, label;
        gtk_widget_get_allocation(pBox->GetHandle(), &frame);
        gtk_widget_get_allocation(pLabel, &label);
        nTop = std::max(nTop, label.y - frame.y + label.height);
    }
    return wxRect(rc.x + nLine, rc.y + nTop, rc.width - 2 * nLine, rc.height - nTop - nLine);
}

// A sibling drawn inside a group box's frame, below its title, is the box's contents.
bool InsideBox(wxWindow* pBox, const wxRect& rc)
{
    auto* pStaticBox = dynamic_cast<wxStaticBox*>(pBox);
    return pStaticBox && BoxInside(pStaticBox).Contains(rc);
}

// A group box's own controls lie in the room the toolkit gives inside its frame, below its
// title: a control beyond that room is cut off where the room ends.
std::string BeyondBoxRoom(wxWindow* pParent, wxWindow* pChild)
{
    auto* pBox = dynamic_cast<wxStaticBox*>(pParent);
    GtkWidget* pFrame = pBox ? pBox->GetHandle() : nullptr;
    GtkWidget* pRoom = pFrame && GTK_IS_BIN(pFrame) ? gtk_bin_get_child(GTK_BIN(pFrame)) : nullptr;
    if (!pRoom || !gtk_widget_get_mapped(pRoom))
        return {};
    GtkAllocation room;
    gtk_widget_get_allocation(pRoom, &room);
    if (wxRect(0, 0, room.width, room.height).Contains(DrawnRect(pChild)))
        return {};
    return "cut off by the room inside its group box's frame (" + std::to_string(room.width) + "x" +
           std::to_string(room.height) + ")";
}

// A panel whose contents scroll: a dialog's body laid out on a scrolled window, which shows a
// part of it at a time. Null for every other window (a list scrolls its own rows).
wxScrollHelper* ScrollingPanel(wxWindow* pWindow)
{
    return dynamic_cast<wxControl*>(pWindow) ? nullptr : dynamic_cast<wxScrollHelper*>(pWindow);
}

// Where a child lies past its parent's room: the parent's client area, or for a scrolling panel
// its whole scrolled area, into which the panel scrolls. Empty when it lies inside.
std::string OutsideParent(wxWindow* pParent, wxWindow* pChild)
{
    if (dynamic_cast<wxBookCtrlBase*>(pParent))
        return {};
    const wxRect rc = pChild->GetRect();
    wxScrollHelper* pScroll = ScrollingPanel(pParent);
    const wxPoint at = pScroll ? pScroll->CalcUnscrolledPosition(rc.GetPosition()) : rc.GetPosition();
    const wxSize room = pScroll ? pParent->GetVirtualSize() : pParent->GetClientSize();
    if (wxRect(room).Contains(wxRect(at, rc.GetSize())))
        return {};
    return std::string(pScroll ? "outside the scrolled area of its panel (" : "outside its parent (") +
           std::to_string(room.x) + "x" + std::to_string(room.y) + "): ";
}

// The screen's work area where the window shows.
wxRect WorkArea(wxWindow* pWindow)
{
    const int nDisplay = wxDisplay::GetFromWindow(pWindow);
    return wxDisplay(nDisplay == wxNOT_FOUND ? 0u : static_cast<unsigned>(nDisplay)).GetClientArea();
}

// A panel that holds more than it shows one way says so with a scroll bar that stands beside its
// contents, drawn whether the pointer is over it or not: not the toolkit's overlay bar, which
// shows only under the pointer. Empty when it does, or when it shows all that way.
std::string HiddenScrollBar(wxWindow* pPanel, wxOrientation orient, bool bScrolls)
{
    GtkWidget* pWidget = pPanel->GetHandle();
    if (!bScrolls || !pWidget || !GTK_IS_SCROLLED_WINDOW(pWidget))
        return {};
    const char* pszWay = orient == wxVERTICAL ? "down" : "across";
    auto* pScrolled = GTK_SCROLLED_WINDOW(pWidget);
    if (gtk_scrolled_window_get_overlay_scrolling(pScrolled))
        return std::string("scrolls ") + pszWay + " with a scroll bar that shows only under the pointer";
    GtkWidget* pBar = orient == wxVERTICAL ? gtk_scrolled_window_get_vscrollbar(pScrolled)
                                           : gtk_scrolled_window_get_hscrollbar(pScrolled);
    const int nThick = pBar ? (orient == wxVERTICAL ? gtk_widget_get_allocated_width(pBar)
                                                     : gtk_widget_get_allocated_height(pBar))
                            : 0;
    if (!pBar || !gtk_widget_get_mapped(pBar) || nThick <= 1)
        return std::string("scrolls ") + pszWay + " without a scroll bar in sight";
    return {};
}

// A scrolling panel holds all that it lays out, and scrolls in each direction in which that is
// larger than the part it shows. Empty when it does.
std::string UnreachableInPanel(wxWindow* pPanel)
{
    wxScrollHelper* pScroll = ScrollingPanel(pPanel);
    if (!pScroll || !pPanel->GetSizer())
        return {};
    const wxSize content = pPanel->GetSizer()->GetMinSize();
    const wxSize area = pPanel->GetVirtualSize();
    const wxSize shown = pPanel->GetClientSize();
    int nUnitX = 0, nUnitY = 0;
    pScroll->GetScrollPixelsPerUnit(&nUnitX, &nUnitY);
    if (area.x < content.x || area.y < content.y)
        return "scrolled area " + std::to_string(area.x) + "x" + std::to_string(area.y) + " smaller than its content " +
               std::to_string(content.x) + "x" + std::to_string(content.y);
    if ((area.x > shown.x && nUnitX <= 0) || (area.y > shown.y && nUnitY <= 0))
        return "shows " + std::to_string(shown.x) + "x" + std::to_string(shown.y) + " of its content " +
               std::to_string(area.x) + "x" + std::to_string(area.y) + " and does not scroll";
    if (const std::string across = HiddenScrollBar(pPanel, wxHORIZONTAL, area.x > shown.x); !across.empty())
        return across;
    return HiddenScrollBar(pPanel, wxVERTICAL, area.y > shown.y);
}

// A window whose parts lie off the screen's work area, where no user reaches them: the window
// with the window manager's frame, and every control of it that is not inside a scrolling
// panel (such a panel is checked itself, and scrolls to the rest).
void CheckOnScreen(wxWindow* pParent, const wxRect& area, std::vector<std::string>& faults)
{
    for (wxWindow* pChild : pParent->GetChildren()) {
        if (pChild->IsTopLevel() || !pChild->IsShown())
            continue;
        const wxRect rc = pChild->GetScreenRect();
        if (!area.Contains(rc))
            faults.push_back("off the screen's work area (" + std::to_string(area.width) + "x" +
                             std::to_string(area.height) + " at " + std::to_string(area.x) + "," +
                             std::to_string(area.y) + "), at " + std::to_string(rc.x) + "," + std::to_string(rc.y) +
                             " on the screen: " + Describe(pChild));
        if (const std::string unreachable = UnreachableInPanel(pChild); !unreachable.empty())
            faults.push_back(unreachable + ": " + Describe(pChild));
        if (HoldsControls(pChild) && !ScrollingPanel(pChild))
            CheckOnScreen(pChild, area, faults);
    }
}

std::vector<std::string> ScreenFaults(wxDialog& dlg)
{
    std::vector<std::string> faults;
    const wxRect area = WorkArea(&dlg);
    wxRect outer;
    if (CWmFrame::Rect(&dlg, outer) && !area.Contains(outer))
        faults.push_back("the window (" + std::to_string(outer.width) + "x" + std::to_string(outer.height) + " at " +
                         std::to_string(outer.x) + "," + std::to_string(outer.y) +
                         ") does not fit the screen's work area (" + std::to_string(area.width) + "x" +
                         std::to_string(area.height) + ")");
    CheckOnScreen(&dlg, area, faults);
    return faults;
}

void CheckChildren(wxWindow* pParent, std::vector<std::string>& faults)
{
    std::vector<wxWindow*> shown;
    for (wxWindow* pChild : pParent->GetChildren()) {
        if (!pChild->IsTopLevel() && pChild->IsShown())
            shown.push_back(pChild);
    }
    for (size_t i = 0; i < shown.size(); ++i) {
        wxWindow* pChild = shown[i];
        const wxRect rc = pChild->GetRect();
        const wxSize need = NeededSize(pChild);
        if (rc.width < need.x || rc.height < need.y)
            faults.push_back("smaller than its text needs (" + std::to_string(need.x) + "x" + std::to_string(need.y) +
                             "): " + Describe(pChild));
        if (const std::string cut = CutText(pChild); !cut.empty())
            faults.push_back(cut + ": " + Describe(pChild));
        if (const std::string narrow = NarrowInput(pChild); !narrow.empty())
            faults.push_back(narrow + ": " + Describe(pChild));
        if (rc.width <= 0 || rc.height <= 0)
            faults.push_back("shown without room: " + Describe(pChild));
        if (const std::string outside = OutsideParent(pParent, pChild); !outside.empty())
            faults.push_back(outside + Describe(pChild));
        if (const std::string beyond = BeyondBoxRoom(pParent, pChild); !beyond.empty())
            faults.push_back(beyond + ": " + Describe(pChild));
        const wxRect drawn = DrawnRect(pChild);
        for (size_t j = i + 1; j < shown.size(); ++j) {
            wxWindow* pOther = shown[j];
            const wxRect other = DrawnRect(pOther);
            if (Overlap(drawn, other) && !InsideBox(pChild, other) && !InsideBox(pOther, drawn))
                faults.push_back("overlaps " + Describe(pOther) + ": " + Describe(pChild));
        }
        if (HoldsControls(pChild))
            CheckChildren(pChild, faults);
    }
}

// The rows of the window manager's title bar over a top-level window, as the screen shows them.
wxImage TitleBar(wxTopLevelWindow& top)
{
    const wxRect outer = top.GetScreenRect();
    const int nTop = top.ClientToScreen(wxPoint(0, 0)).y;
    return ServerImage(wxRect(outer.x, outer.y, outer.width, std::max(1, nTop - outer.y)));
}

bool SameColumn(const wxImage& a, int xa, const wxImage& b, int xb)
{
    for (int y = 0; y < std::min(a.GetHeight(), b.GetHeight()); ++y)
        if (a.GetRed(xa, y) != b.GetRed(xb, y) || a.GetGreen(xa, y) != b.GetGreen(xb, y) ||
            a.GetBlue(xa, y) != b.GetBlue(xb, y))
            return false;
    return true;
}

bool SameImage(const wxImage& a, const wxImage& b)
{
    return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + 3 * a.GetWidth() * a.GetHeight(), b.GetData());
}

bool HasColumn(const wxImage& img, const wxImage& column)
{
    for (int x = 0; x < img.GetWidth(); ++x)
        if (SameColumn(img, x, column, 0))
            return true;
    return false;
}

// The title bar as the window manager draws it for the active window: read once the window is
// the active one and two reads in a row agree (a slow window manager draws the new state after
// it has announced it) and, when `bare` is given (a column of an active bar where no text is),
// once the bar shows that background somewhere. A window the window manager leaves inactive
// for long is activated.
wxImage ActiveTitleBar(wxTopLevelWindow& top, const wxImage& bare = wxImage())
{
    wxImage last;
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; zbtest::WithinStateWait(start); ++n) {
        if (n == 100 && !IsActiveWindow(&top))
            GiveXFocus(&top);
        Pump(20);
        if (!IsActiveWindow(&top))
            continue;
        const wxImage now = TitleBar(top);
        if (SameImage(last, now) && (!bare.IsOk() || HasColumn(now, bare)))
            return now;
        last = now;
    }
    return last.IsOk() ? last : TitleBar(top);
}

// Whether the window manager shows the dialog's title whole: its title bar shows the title's
// text as the bar of a dialog with the same title and icon and room to spare does, wherever the
// bar places it, both drawn as the active window. Empty when it does.
std::string TitleFault(wxDialog& dlg)
{
    if (dlg.GetTitle().empty())
        return "no title";
    auto* pWide = new wxDialog(dlg.GetParent(), wxID_ANY, dlg.GetTitle(), wxDefaultPosition,
                               wxSize(dlg.GetSize().x + 800, 120), dlg.GetWindowStyle() | wxRESIZE_BORDER);
    pWide->SetIcons(dlg.GetIcons());
    pWide->Show();
    const wxImage wide = ActiveTitleBar(*pWide);
    pWide->Destroy();
    // The columns of the wide bar between the window's icon and the title's text are bare.
    const int nBare = 80;
    const wxImage bare = wide.IsOk() && wide.GetWidth() > nBare ? wide.GetSubImage(wxRect(nBare, 0, 1, wide.GetHeight()))
                                                                 : wxImage();
    const wxImage shown = ActiveTitleBar(dlg, bare);
    if (!shown.IsOk() || !wide.IsOk() || shown.GetHeight() != wide.GetHeight() || shown.GetHeight() < 8)
        return "no title bar to compare";
    // The title's text in the wide bar: the columns that differ from the bare bar between the
    // window's icon and its buttons.
    int nStart = nBare, nEnd = wide.GetWidth() - 150;
    while (nStart < nEnd && SameColumn(wide, nStart, wide, nBare))
        ++nStart;
    while (nEnd > nStart && SameColumn(wide, nEnd, wide, nBare))
        --nEnd;
    if (nStart >= nEnd)
        return "no title text in the bar";
    for (int nOffset = -nStart; nStart + nOffset <= shown.GetWidth() - 1 - (nEnd - nStart); ++nOffset) {
        int x = nStart;
        while (x <= nEnd && SameColumn(shown, x + nOffset, wide, x))
            ++x;
        if (x > nEnd)
            return "";
    }
    return "title cut short (" + std::to_string(nEnd - nStart + 1) + " pixels of text in a bar " +
           std::to_string(shown.GetWidth()) + " wide)";
}

std::set<wxWindow*> ShownDialogs()
{
    std::set<wxWindow*> dialogs;
    for (wxWindow* pWindow : wxTopLevelWindows) {
        if (dynamic_cast<wxDialog*>(pWindow) && pWindow->IsShown())
            dialogs.insert(pWindow);
    }
    return dialogs;
}

void CloseDialog(wxDialog* pDlg, int nResult)
{
    if (pDlg->IsModal())
        pDlg->EndModal(nResult);
    else
        pDlg->Close(true);
}

// Under a window manager a dialog is mapped, and its controls given their sizes, only once the
// manager has framed it: until then every label holds the 1 pixel GTK starts it with.
void WaitUntilLaidOut(wxDialog& dlg)
{
    for (const auto tWait = std::chrono::steady_clock::now(); dlg.GetHandle() && zbtest::WithinStateWait(tWait);) {
        if (gtk_widget_get_mapped(dlg.GetHandle()) && gtk_widget_get_allocated_width(dlg.GetHandle()) > 1)
            break;
        Pump(10);
    }
    Pump(30);
}

// The faults of a dialog as it is laid out now; a property sheet's every page in turn.
std::vector<std::string> FaultsNow(wxDialog& dlg)
{
    std::vector<std::string> faults;
    auto* pSheet = dynamic_cast<wxPropertySheetDialog*>(&dlg);
    wxBookCtrlBase* pBook = pSheet ? pSheet->GetBookCtrl() : nullptr;
    const size_t nPages = pBook ? pBook->GetPageCount() : 1;
    for (size_t n = 0; n < nPages; ++n) {
        if (pBook) {
            pBook->ChangeSelection(n);
            Pump(30);
        }
        std::vector<std::string> page;
        CheckChildren(&dlg, page);
        for (const std::string& fault : ScreenFaults(dlg))
            page.push_back(fault);
        for (const std::string& fault : page)
            faults.push_back((pBook ? "page " + std::to_string(n) + ": " : std::string()) + fault);
    }
    return faults;
}

// The input boxes and labels under pParent that their dialog gave a widest value, on every page
// of a book (the layout check goes through the pages).
void ControlsWithWidestValues(wxWindow* pParent, std::vector<wxControl*>& controls)
{
    for (wxWindow* pChild : pParent->GetChildren()) {
        // A book hides the pages it does not show.
        if (pChild->IsTopLevel() || (!pChild->IsShown() && !dynamic_cast<wxBookCtrlBase*>(pParent)))
            continue;
        auto* pBox = dynamic_cast<wxTextCtrl*>(pChild);
        auto* pLabel = dynamic_cast<wxStaticText*>(pChild);
        if (((pBox && pBox->IsEditable()) || pLabel) && !zbui::WidestValueOf(pChild).empty())
            controls.push_back(static_cast<wxControl*>(pChild));
        ControlsWithWidestValues(pChild, controls);
    }
}

// A box's value, a label's text.
wxString TextOf(wxControl* pControl)
{
    auto* pBox = dynamic_cast<wxTextCtrl*>(pControl);
    return pBox ? pBox->GetValue() : pControl->GetLabel();
}

void SetTextOf(wxControl* pControl, const wxString& text)
{
    if (auto* pBox = dynamic_cast<wxTextCtrl*>(pControl))
        pBox->SetValue(text);
    else
        pControl->SetLabel(text);
}

} // namespace

std::vector<std::string> WidestValueFaults(wxDialog& dlg)
{
    std::vector<wxControl*> controls;
    ControlsWithWidestValues(&dlg, controls);
    if (controls.empty())
        return {};
    std::vector<wxString> kept;
    for (wxControl* pControl : controls) {
        kept.push_back(TextOf(pControl));
        SetTextOf(pControl, zbui::WidestValueOf(pControl));
    }
    Pump(60);
    std::vector<std::string> faults = LayoutFaults(dlg);
    for (size_t n = 0; n < controls.size(); ++n)
        SetTextOf(controls[n], kept[n]);
    Pump(60);
    return faults;
}

// The faults of a dialog. On a loaded machine the toolkit may still be giving a just mapped
// dialog's controls their final sizes: a fault is one that stays while the toolkit settles.
std::vector<std::string> LayoutFaults(wxDialog& dlg)
{
    WaitUntilLaidOut(dlg);
    std::vector<std::string> faults = FaultsNow(dlg);
    for (const auto start = std::chrono::steady_clock::now(); !faults.empty() && zbtest::WithinStateWait(start);) {
        Pump(100);
        faults = FaultsNow(dlg);
    }
    return faults;
}

void CheckTextsAfter(wxDialog& dlg, const std::string& strStep, const std::function<void()>& act)
{
    act();
    Pump(60);
    for (const std::string& fault : LayoutFaults(dlg))
        ADD_FAILURE() << "after " << strStep << " \"" << dlg.GetTitle().utf8_string() << "\": " << fault;
}

namespace {

// The scrolling panel under pParent that shows; null when none does.
wxWindow* ShownScrollingPanel(wxWindow* pParent)
{
    for (wxWindow* pChild : pParent->GetChildren()) {
        if (pChild->IsTopLevel() || !pChild->IsShown())
            continue;
        if (ScrollingPanel(pChild))
            return pChild;
        if (wxWindow* pPanel = ShownScrollingPanel(pChild))
            return pPanel;
    }
    return nullptr;
}

} // namespace

void CheckBodyFollowsResize(wxDialog& dlg)
{
    WaitUntilLaidOut(dlg);
    wxWindow* pBody = ShownScrollingPanel(&dlg);
    ASSERT_NE(pBody, nullptr) << "no scrolling body in \"" << dlg.GetTitle().utf8_string() << "\"";
    const wxRect area = WorkArea(&dlg);
    wxRect outer;
    ASSERT_TRUE(CWmFrame::Rect(&dlg, outer));
    // Taller where the work area has room for it, else wider.
    const int nAdd = 40;
    const wxSize add = area.height - outer.height >= nAdd ? wxSize(0, nAdd) : wxSize(nAdd, 0);
    ASSERT_GE(area.width - outer.width, add.x) << "no room to make the dialog larger";
    // The body's own size: a scroll bar that comes or goes with the room takes from its inside.
    const wxSize body = pBody->GetSize();
    const auto grown = [&] {
        const wxSize now = pBody->GetSize();
        return now.x >= body.x + add.x && now.y >= body.y + add.y;
    };
    CheckTextsAfter(dlg, "a resize", [&] {
        const wxSize size = dlg.GetSize() + add;
        ResizeThroughServer(&dlg, size.x, size.y);
        for (const auto tWait = std::chrono::steady_clock::now(); !grown() && zbtest::WithinStateWait(tWait);)
            Pump(10);
    });
    EXPECT_TRUE(grown()) << "the body stayed " << body.x << "x" << body.y << " where the dialog grew by " << add.x
                         << "x" << add.y << ": " << pBody->GetSize().x << "x" << pBody->GetSize().y;
}

void CheckDialogsOf(const std::vector<SDialog>& chain, const std::function<void()>& open)
{
    SCOPED_TRACE(chain.front().strName);
    // The dialogs seen, until they are destroyed: the next one of a chain may be made where the
    // last one lay (on the stack).
    auto seen = std::make_shared<std::set<wxWindow*>>();
    const auto see = [seen](wxWindow* pDlg) {
        if (seen->insert(pDlg).second)
            pDlg->Bind(wxEVT_DESTROY, [seen, pDlg](wxWindowDestroyEvent& event) {
                if (event.GetEventObject() == pDlg)
                    seen->erase(pDlg);
                event.Skip();
            });
    };
    for (wxWindow* pDlg : ShownDialogs())
        see(pDlg);
    size_t nDone = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* pWindow : ShownDialogs()) {
            if (nDone == chain.size() || seen->count(pWindow))
                continue;
            auto* pDlg = static_cast<wxDialog*>(pWindow);
            if (chain[nDone].is && !chain[nDone].is(*pDlg))
                continue;
            see(pWindow);
            // Ending a dialog may run the next one's modal loop: no tick meanwhile.
            timer.Stop();
            const SDialog& step = chain[nDone++];
            for (const std::string& fault : LayoutFaults(*pDlg))
                ADD_FAILURE() << step.strName << " \"" << pDlg->GetTitle().utf8_string() << "\": " << fault;
            for (const std::string& fault : WidestValueFaults(*pDlg))
                ADD_FAILURE() << step.strName << " \"" << pDlg->GetTitle().utf8_string()
                              << "\" with the widest values in its boxes: " << fault;
            if (const std::string fault = TitleFault(*pDlg); !fault.empty())
                ADD_FAILURE() << step.strName << " \"" << pDlg->GetTitle().utf8_string() << "\": " << fault;
            if (step.inside)
                step.inside(*pDlg);
            if (nDone < chain.size())
                timer.Start(100);
            CloseDialog(pDlg, step.nEnd);
            return;
        }
    });
    timer.Start(100);
    open();
    for (const auto tWait = std::chrono::steady_clock::now(); nDone < chain.size() && zbtest::WithinStateWait(tWait);)
        Pump(10);
    timer.Stop();
    EXPECT_EQ(nDone, chain.size()) << chain[std::min(nDone, chain.size() - 1)].strName << ": no dialog came up";
    Pump(60);
}

void CheckDialogOf(const std::string& strName, const std::function<void()>& open,
                   const std::function<void(wxDialog&)>& inside)
{
    CheckDialogsOf({{strName, inside}}, open);
}

} // namespace zbtest
