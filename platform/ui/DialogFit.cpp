#include "platform/ui/DialogFit.h"

#include "platform/ui/GtkStyle.h"
#include "platform/ui/ScreenMetrics.h"
#include "platform/ui/WmFrame.h"

#include <wx/anybutton.h>
#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/dcclient.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace zbui {

namespace {

// The width a group box needs to show its whole title, as GTK measures its frame: the title's
// text with the frame's borders and paddings. 0 when GTK cannot be asked.
int BoxTitleWidth(wxStaticBox* pBox)
{
    if (!pBox->GetHandle() || pBox->GetLabel().empty())
        return 0;
    int nMin = 0, nNatural = 0;
    gtk_widget_get_preferred_width(pBox->GetHandle(), &nMin, &nNatural);
    return nNatural;
}

// The title widths measured, by group box, with the title each was measured for.
std::map<const wxWindow*, std::pair<wxString, int>>& TitleWidths()
{
    static auto& widths = *new std::map<const wxWindow*, std::pair<wxString, int>>;
    return widths;
}

// The width the box's title needs, measured once for each title, before the box is first laid
// out: GTK's frame counts its contents as wide as they are laid out too, and a box once made
// wider (its dialog by the user, its scrolling body by the room beside a scroll bar) would keep
// that width as its least at the next fit, and grow again from there.
int KeptTitleWidth(wxStaticBox* pBox)
{
    const auto kept = TitleWidths().find(pBox);
    if (kept != TitleWidths().end() && kept->second.first == pBox->GetLabel())
        return kept->second.second;
    if (kept == TitleWidths().end())
        pBox->Bind(wxEVT_DESTROY, [pBox](wxWindowDestroyEvent& event) {
            if (event.GetEventObject() == pBox)
                TitleWidths().erase(pBox);
            event.Skip();
        });
    const int nWidth = BoxTitleWidth(pBox);
    TitleWidths()[pBox] = {pBox->GetLabel(), nWidth};
    return nWidth;
}

// A group box's sizer asks the box for its best width only, which leaves the title out: the
// sizer is given the title's width as its minimum. True when that grew.
bool FitBoxTitle(wxStaticBox* pBox)
{
    wxSizer* pSizer = pBox->GetContainingSizer();
    const int nNeed = KeptTitleWidth(pBox);
    if (!pSizer || nNeed <= pSizer->GetMinSize().x)
        return false;
    pSizer->SetMinSize(wxSize(nNeed, -1));
    return true;
}

// GTK 3 tells a group box's sizer no border beside the box's title, so the sizer puts the box's
// contents right on its frame's lines (and the room GTK gives inside the frame cuts the last of
// them short): the items next to a line keep a gap from it. True when one of them moved.
bool FitBoxMargins(wxStaticBox* pBox)
{
    auto* pSizer = dynamic_cast<wxStaticBoxSizer*>(pBox->GetContainingSizer());
    if (!pSizer)
        return false;
    const int nGap = pBox->FromDIP(3);
    const bool bVertical = pSizer->GetOrientation() == wxVERTICAL;
    // Below a title the contents lie clear of the top line already.
    const int nTop = pBox->GetLabel().empty() ? wxTOP : 0;
    const wxSizerItemList& items = pSizer->GetChildren();
    bool bMoved = false;
    size_t n = 0;
    for (wxSizerItem* pItem : items) {
        const bool bFirst = n == 0;
        const bool bLast = ++n == items.size();
        if (pItem->IsSpacer())
            continue;
        int nSides = bVertical ? wxLEFT | wxRIGHT | (bFirst ? nTop : 0) | (bLast ? wxBOTTOM : 0)
                               : wxBOTTOM | nTop | (bFirst ? wxLEFT : 0) | (bLast ? wxRIGHT : 0);
        if ((pItem->GetFlag() & nSides) == nSides && pItem->GetBorder() >= nGap)
            continue;
        pItem->SetFlag(pItem->GetFlag() | nSides);
        pItem->SetBorder(std::max(pItem->GetBorder(), nGap));
        bMoved = true;
    }
    return bMoved;
}

// The widest values of the input boxes that were given one.
std::map<const wxWindow*, wxString>& WidestValues()
{
    static auto& widest = *new std::map<const wxWindow*, wxString>;
    return widest;
}

// Kept until the window is destroyed.
void KeepWidestValue(wxWindow* pWindow, const wxString& strWidest)
{
    if (WidestValues().emplace(pWindow, strWidest).second)
        pWindow->Bind(wxEVT_DESTROY, [pWindow](wxWindowDestroyEvent& event) {
            if (event.GetEventObject() == pWindow)
                WidestValues().erase(pWindow);
            event.Skip();
        });
    WidestValues()[pWindow] = strWidest;
}

} // namespace

void FitWidestValue(wxTextCtrl* pBox, const wxString& strWidest)
{
    KeepWidestValue(pBox, strWidest);
}

void FitWidestValue(wxStaticText* pLabel, const wxString& strWidest)
{
    KeepWidestValue(pLabel, strWidest);
}

wxString WidestValueOf(const wxWindow* pBox)
{
    const auto widest = WidestValues().find(pBox);
    return widest == WidestValues().end() ? wxString() : widest->second;
}

wxSize TextFitSize(wxWindow* pControl)
{
    if (auto* pText = dynamic_cast<wxTextCtrl*>(pControl)) {
        if (pText->IsMultiLine())
            return wxSize();
        int nText = pText->GetTextExtent(pText->GetValue()).x;
        if (const auto widest = WidestValues().find(pText); widest != WidestValues().end())
            nText = std::max(nText, pText->GetTextExtent(widest->second).x);
        // The text plus the edit's frame and inner margins (GTK's entries take about 20 pixels).
        // Not its best size: an edit answers the size it was given plus its margins, so a
        // minimum set from it would grow it each time.
        return wxSize(nText + pText->FromDIP(24), 0);
    }
    if (auto* pStatic = dynamic_cast<wxStaticText*>(pControl)) {
        // An ellipsized text shortens itself to the room it gets.
        if (pStatic->HasFlag(wxST_ELLIPSIZE_START | wxST_ELLIPSIZE_MIDDLE | wxST_ELLIPSIZE_END))
            return wxSize();
        // At least its widest value's text, with the pixel or two the toolkit adds beside a
        // label's text.
        wxSize size = pStatic->GetBestSize();
        if (const auto widest = WidestValues().find(pStatic); widest != WidestValues().end())
            size.IncTo(wxSize(pStatic->GetTextExtent(widest->second).x + pStatic->FromDIP(2), 0));
        return size;
    }
    if (dynamic_cast<wxAnyButton*>(pControl) || dynamic_cast<wxCheckBox*>(pControl) ||
        dynamic_cast<wxRadioButton*>(pControl) || dynamic_cast<wxSpinCtrl*>(pControl) ||
        dynamic_cast<wxSpinCtrlDouble*>(pControl) || dynamic_cast<wxChoice*>(pControl) ||
        dynamic_cast<wxComboBox*>(pControl) || dynamic_cast<wxDatePickerCtrlBase*>(pControl))
        return pControl->GetBestSize();
    return wxSize();
}

namespace {

// Raises the minimum sizes under pParent; true when one of them grew.
bool RaiseMinSizes(wxWindow* pParent)
{
    bool bGrew = false;
    for (wxWindow* pChild : pParent->GetChildren()) {
        if (pChild->IsTopLevel())
            continue;
        // A part of the minimum size that is not set (-1) stays so where the text needs nothing.
        const wxSize need = TextFitSize(pChild);
        wxSize min = pChild->GetMinSize();
        if ((need.x > 0 && need.x > min.x) || (need.y > 0 && need.y > min.y)) {
            if (need.x > 0)
                min.x = std::max(min.x, need.x);
            if (need.y > 0)
                min.y = std::max(min.y, need.y);
            pChild->SetMinSize(min);
            bGrew = true;
        }
        if (auto* pBox = dynamic_cast<wxStaticBox*>(pChild)) {
            // Both, whatever the first answers.
            const bool bTitle = FitBoxTitle(pBox);
            const bool bMargins = FitBoxMargins(pBox);
            bGrew = bGrew || bTitle || bMargins;
        }
        // Group boxes, notebooks and panels hold controls of their own; a control's inner parts
        // are its own.
        if (!dynamic_cast<wxControl*>(pChild) || dynamic_cast<wxStaticBox*>(pChild) ||
            dynamic_cast<wxBookCtrlBase*>(pChild)) {
            if (RaiseMinSizes(pChild)) {
                pChild->InvalidateBestSize();
                bGrew = true;
            }
        }
    }
    return bGrew;
}

// Lays out every part of pParent anew: a notebook sizes its pages, a window with a sizer places
// its controls.
void LayoutParts(wxWindow* pParent)
{
    for (wxWindow* pChild : pParent->GetChildren()) {
        if (pChild->IsTopLevel())
            continue;
        if (dynamic_cast<wxBookCtrlBase*>(pChild))
            pChild->SendSizeEvent();
        if (pChild->GetSizer())
            pChild->Layout();
        LayoutParts(pChild);
    }
}

// The panels made scrolling bodies, until they are destroyed.
std::set<const wxWindow*>& ScrollingBodies()
{
    static auto& bodies = *new std::set<const wxWindow*>;
    return bodies;
}

// The size of each body's controls laid out whole, as measured at its first fit. GTK measures a
// group box with its contents as wide as they are laid out now: measured again after the body was
// made wider (the dialog by the user, the body by the room beside its scroll bar), it would ask for
// that width as its least from then on, and the dialog would grow at each opening. Measured
// again only when its texts need more room.
std::map<const wxWindow*, wxSize>& BodySizes()
{
    static auto& sizes = *new std::map<const wxWindow*, wxSize>;
    return sizes;
}

void BodiesUnder(wxWindow* pParent, std::vector<wxScrolledWindow*>& bodies)
{
    for (wxWindow* pChild : pParent->GetChildren()) {
        if (pChild->IsTopLevel())
            continue;
        if (ScrollingBodies().count(pChild))
            bodies.push_back(static_cast<wxScrolledWindow*>(pChild));
        else
            BodiesUnder(pChild, bodies);
    }
}

// Raises the minimum sizes under pTop and grows pTop to them; true when one of them grew.
bool GrowToTexts(wxWindow* pTop)
{
    if (!RaiseMinSizes(pTop))
        return false;
    std::vector<wxScrolledWindow*> bodies;
    BodiesUnder(pTop, bodies);
    for (wxScrolledWindow* pBody : bodies)
        BodySizes().erase(pBody);
    pTop->InvalidateBestSize();
    if (wxSizer* pSizer = pTop->GetSizer()) {
        wxSize size = pTop->GetSize();
        size.IncTo(pSizer->ComputeFittingWindowSize(pTop));
        pTop->SetSize(size);
        pTop->Layout();
        LayoutParts(pTop);
    }
    return true;
}

// The window manager shows a window's title in its title bar, between the window's icon and
// its buttons, each about as wide as the bar is high, with a margin on either side; a window
// too narrow gets its title cut short. The title is measured in a bold face of the user
// interface's font, the bar's height taken from that font.
void FitTitle(wxTopLevelWindow* pTop)
{
    if (pTop->GetTitle().empty())
        return;
    wxClientDC dc(pTop);
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold());
    const wxSize text = dc.GetTextExtent(pTop->GetTitle());
    const int nBar = text.y + pTop->FromDIP(8);
    const int nNeed = text.x + 5 * nBar;
    if (pTop->GetSize().x >= nNeed)
        return;
    pTop->SetMinSize(wxSize(nNeed, pTop->GetMinSize().y));
    pTop->SetSize(wxSize(nNeed, pTop->GetSize().y));
    pTop->Layout();
}

// When the window shows: the texts the dialog set after building it (dates, list entries,
// labels of its state) and the sizes the toolkit knows only now may need more room; so may
// its title. Then it is fitted to the screen it shows on.
void OnShowFit(wxShowEvent& event)
{
    event.Skip();
    auto* pTop = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!event.IsShown() || !pTop)
        return;
    GrowToTexts(pTop);
    if (auto* pFrame = dynamic_cast<wxTopLevelWindow*>(pTop)) {
        FitTitle(pFrame);
        FitToWorkArea(pFrame);
    }
}

// The size pTop's layout asks for as its controls' sizes stand now. Not the toolkit's fitting
// size, which it cuts to the screen, squeezing whatever lies inside.
wxSize LayoutSize(wxTopLevelWindow* pTop)
{
    return pTop->ClientToWindowSize(pTop->GetSizer()->GetMinSize());
}

// The room pTop may take: its screen's work area, less the window manager's title bar while
// the toolkit does not know the frame yet (it counts none before it first hears of it).
wxSize RoomOf(wxTopLevelWindow* pTop)
{
    wxSize room = CScreenMetrics::WorkAreaOf(pTop).GetSize();
    if (pTop->GetSize().y == pTop->GetClientSize().y)
        room.y -= CScreenMetrics::CaptionHeight(pTop);
    return room;
}

// The bodies take their controls' size, as their layout asks for it, and do not scroll, as
// panels without scrolling would.
void UnfoldBodies(const std::vector<wxScrolledWindow*>& bodies)
{
    for (wxScrolledWindow* pBody : bodies) {
        pBody->SetScrollRate(0, 0);
        pBody->SetMinSize(BodySizes().emplace(pBody, pBody->GetSizer()->GetMinSize()).first->second);
        pBody->InvalidateBestSize();
    }
}

// The bodies scroll and get their controls' size less what pTop has too much; beside the
// controls, room for the scroll bar across the way they scroll where there is room for it.
void FoldBodies(wxTopLevelWindow* pTop, const std::vector<wxScrolledWindow*>& bodies, const wxSize& room)
{
    const wxSize over = LayoutSize(pTop) - room;
    const int nUnit = pTop->FromDIP(10);
    for (wxScrolledWindow* pBody : bodies) {
        const int nBar = std::max(wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, pBody), pBody->FromDIP(12));
        // The controls' size as UnfoldBodies measured it.
        wxSize size = pBody->GetMinSize();
        size += wxSize(over.y > 0 ? nBar : 0, over.x > 0 ? nBar : 0);
        pBody->SetScrollRate(nUnit, nUnit);
        pBody->SetMinSize(size);
        pBody->InvalidateBestSize();
    }
    // Each pass takes off what pTop still has too much: the toolkit also counts scroll bars in a
    // scrolling panel's best size, which a page of a book is given.
    const int nLeast = pTop->FromDIP(60);
    for (int nPass = 0; nPass < 3; ++nPass) {
        const wxSize still = LayoutSize(pTop) - room;
        if (still.x <= 0 && still.y <= 0)
            return;
        for (wxScrolledWindow* pBody : bodies) {
            wxSize size = pBody->GetMinSize() - wxSize(std::max(still.x, 0), std::max(still.y, 0));
            size.IncTo(wxSize(nLeast, nLeast));
            pBody->SetMinSize(size);
            pBody->InvalidateBestSize();
        }
    }
}

// A window that shows and was given another size keeps its middle where it was, inside the
// work area.
void KeepInWorkArea(wxTopLevelWindow* pTop, const wxRect& was)
{
    const wxRect area = CScreenMetrics::WorkAreaOf(pTop);
    wxRect rc = pTop->GetRect().CentreIn(was);
    rc.x = std::max(area.x, std::min(rc.x, area.GetRight() + 1 - rc.width));
    rc.y = std::max(area.y, std::min(rc.y, area.GetBottom() + 1 - rc.height));
    pTop->Move(rc.GetPosition());
}

// pTop's least size becomes what its layout asks for now (and no less than the width its title
// was given, where the screen has it); it is made that large where it is smaller, and no
// larger than its room.
void SizeToLayout(wxTopLevelWindow* pTop, const wxSize& room)
{
    const wxSize layout = LayoutSize(pTop);
    const wxSize least(std::max(layout.x, std::min(pTop->GetMinSize().x, room.x)), layout.y);
    pTop->SetMinSize(least);
    const wxRect was = pTop->GetRect();
    wxSize size = was.GetSize();
    size.DecTo(room);
    size.IncTo(least);
    if (size != was.GetSize()) {
        pTop->SetSize(size);
        if (pTop->IsShown())
            KeepInWorkArea(pTop, was);
    }
    pTop->Layout();
}

} // namespace

void ScrollWhenTooLarge(wxScrolledWindow* pBody)
{
    if (ScrollingBodies().insert(pBody).second)
        pBody->Bind(wxEVT_DESTROY, [pBody](wxWindowDestroyEvent& event) {
            if (event.GetEventObject() == pBody) {
                ScrollingBodies().erase(pBody);
                BodySizes().erase(pBody);
            }
            event.Skip();
        });
    pBody->SetScrollRate(0, 0);
    // Bars that show only under the pointer would hide that the body holds more than it shows.
    CGtkStyle::KeepScrollBarsBeside(pBody);
}

void FitToWorkArea(wxTopLevelWindow* pTop)
{
    std::vector<wxScrolledWindow*> bodies;
    BodiesUnder(pTop, bodies);
    if (bodies.empty() || !pTop->GetSizer())
        return;
    CWmFrame::Learn(pTop);
    const wxSize room = RoomOf(pTop);
    UnfoldBodies(bodies);
    const wxSize full = LayoutSize(pTop);
    if (full.x > room.x || full.y > room.y)
        FoldBodies(pTop, bodies, room);
    SizeToLayout(pTop, room);
}

void RefitToTexts(wxWindow* pTop)
{
    if (!GrowToTexts(pTop))
        pTop->Layout();
    if (auto* pFrame = dynamic_cast<wxTopLevelWindow*>(pTop))
        FitToWorkArea(pFrame);
}

void FitControlsToTexts(wxWindow* pTop)
{
    RaiseMinSizes(pTop);
    pTop->Unbind(wxEVT_SHOW, &OnShowFit);
    pTop->Bind(wxEVT_SHOW, &OnShowFit);
}

} // namespace zbui
