/*
 * Goes past the wxWidgets controls to the GTK widget or GDK window behind them, and sets or asks
 * there directly. No state is kept between calls. Text and list settings need only the control's
 * widget, while the pointer questions and the X window need the drawing window, which is there
 * once the widget is realized. The questions about the current event have an answer only while GTK
 * is delivering one.
 */
#include "platform/ui/GtkInput.h"

#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include <gtk/gtk.h>

namespace {

// The GTK widget that takes the text: the entry itself, or the text view inside the
// scrolled window of a multi-line control.
GtkWidget* TextWidget(wxTextCtrl* pText)
{
    GtkWidget* pWidget = pText->GetHandle();
    if (!pWidget || !pText->IsMultiLine())
        return pWidget;
    return gtk_bin_get_child(GTK_BIN(pWidget));
}

void NotifyPopupShown(GObject* pObject, GParamSpec*, gpointer pData)
{
    gboolean bShown = FALSE;
    g_object_get(pObject, "popup-shown", &bShown, nullptr);
    // The property changes on opening as well as on closing; only the change to false is passed
    // on.
    if (!bShown)
        (*static_cast<std::function<void()>*>(pData))();
}

// The pointer device of the display that shows the window, and the window's drawing; none when
// the window has no drawing yet.
GdkDevice* PointerOf(wxWindow* pWindow, GdkWindow*& pGdkWindow)
{
    // Written before any return, so the caller's variable is set, to null if need be, even when no
    // pointer is found.
    pGdkWindow = pWindow ? pWindow->GTKGetDrawingWindow() : nullptr;
    GdkSeat* pSeat = pGdkWindow ? gdk_display_get_default_seat(gdk_window_get_display(pGdkWindow)) : nullptr;
    return pSeat ? gdk_seat_get_pointer(pSeat) : nullptr;
}

void DeleteCallback(gpointer pData, GClosure*)
{
    delete static_cast<std::function<void()>*>(pData);
}

} // namespace

bool CGtkInput::OnPopupClosed(wxChoice* pChoice, std::function<void()> fnClosed)
{
    GtkWidget* pWidget = pChoice->GetHandle();
    if (!pWidget)
        return false;
    // The heap copy belongs to the signal connection: GLib runs DeleteCallback when the handler
    // goes, at the latest with the widget. A further call for the same control adds a second
    // callback and leaves the first in place.
    auto* pCallback = new std::function<void()>(std::move(fnClosed));
    return g_signal_connect_data(pWidget, "notify::popup-shown", G_CALLBACK(NotifyPopupShown), pCallback,
                                 DeleteCallback, GConnectFlags(0)) != 0;
}

bool CGtkInput::ShowPopup(wxChoice* pChoice, bool bShow)
{
    GtkWidget* pWidget = pChoice->GetHandle();
    if (!pWidget)
        return false;
    if (bShow)
        gtk_combo_box_popup(GTK_COMBO_BOX(pWidget));
    else
        gtk_combo_box_popdown(GTK_COMBO_BOX(pWidget));
    return true;
}

bool CGtkInput::SetNumberInput(wxTextCtrl* pText, bool bNumber)
{
    GtkWidget* pWidget = TextWidget(pText);
    if (!pWidget)
        return false;
    const GtkInputPurpose purpose = bNumber ? GTK_INPUT_PURPOSE_NUMBER : GTK_INPUT_PURPOSE_FREE_FORM;
    if (pText->IsMultiLine())
        gtk_text_view_set_input_purpose(GTK_TEXT_VIEW(pWidget), purpose);
    else
        gtk_entry_set_input_purpose(GTK_ENTRY(pWidget), purpose);
    return true;
}

bool CGtkInput::IsNumberInput(wxTextCtrl* pText)
{
    GtkWidget* pWidget = TextWidget(pText);
    if (!pWidget)
        return false;
    const GtkInputPurpose purpose = pText->IsMultiLine() ? gtk_text_view_get_input_purpose(GTK_TEXT_VIEW(pWidget))
                                                         : gtk_entry_get_input_purpose(GTK_ENTRY(pWidget));
    return purpose == GTK_INPUT_PURPOSE_NUMBER;
}

bool CGtkInput::SetTopMargin(wxTextCtrl* pText, int nPixels)
{
    GtkWidget* pWidget = TextWidget(pText);
    // For a single-line control TextWidget gives an entry, which has no such margin and must not
    // reach the text view call.
    if (!pText->IsMultiLine() || !pWidget)
        return false;
    gtk_text_view_set_top_margin(GTK_TEXT_VIEW(pWidget), nPixels);
    return true;
}

int CGtkInput::GetTopMargin(wxTextCtrl* pText)
{
    GtkWidget* pWidget = TextWidget(pText);
    // A margin of 0 is also the answer for a single-line control or one without a widget.
    return pText->IsMultiLine() && pWidget ? gtk_text_view_get_top_margin(GTK_TEXT_VIEW(pWidget)) : 0;
}

unsigned int CGtkInput::CurrentEventTime()
{
    return gtk_get_current_event_time();
}

bool CGtkInput::PointerInWindow(wxWindow* pWindow, int& x, int& y)
{
    GdkWindow* pGdkWindow = nullptr;
    GdkDevice* pPointer = PointerOf(pWindow, pGdkWindow);
    if (!pPointer)
        return false;
    // The position is relative to the window but not limited to it: a pointer left of it or above
    // it gives negative numbers, and the result is still true.
    gdk_window_get_device_position(pGdkWindow, pPointer, &x, &y, nullptr);
    return true;
}

bool CGtkInput::PointerOver(wxWindow* pWindow)
{
    GdkWindow* pGdkWindow = nullptr;
    GdkDevice* pPointer = PointerOf(pWindow, pGdkWindow);
    if (!pPointer)
        return false;
    // The window of the program under the pointer, none over another program's window.
    for (GdkWindow* pUnder = gdk_device_get_window_at_position(pPointer, nullptr, nullptr); pUnder;
         pUnder = gdk_window_get_parent(pUnder))
        if (pUnder == pGdkWindow)
            return true;
    // The climb starts at the innermost GDK window under the pointer and goes up through its
    // parents, so a pointer over a child of the drawing window counts as over it. Here the parents
    // ran out without a match.
    return false;
}

bool CGtkInput::IsFromScrollBar(wxWindow* pWindow, int nOrient)
{
    if (!pWindow)
        return false;
    const GtkRange* pBar = pWindow->m_scrollBar[nOrient == wxVERTICAL ? wxWindow::ScrollDir_Vert : wxWindow::ScrollDir_Horz];
    GdkEvent* pEvent = gtk_get_current_event();   // a copy of the event
    if (!pEvent)
        return false;
    const GtkWidget* pWidget = gtk_get_event_widget(pEvent);
    // The copy is ours to free. The widget found through it is compared by address only.
    gdk_event_free(pEvent);
    // Without the test of pBar, a window with no such bar would match an event that has no widget,
    // null against null.
    return pBar && static_cast<const void*>(pWidget) == static_cast<const void*>(pBar);
}

bool CGtkInput::GiveOwnXWindow(wxWindow* pWindow)
{
    GdkWindow* pGdkWindow = pWindow->GTKGetDrawingWindow();
    return pGdkWindow && gdk_window_ensure_native(pGdkWindow);
}

bool CGtkInput::PassPointerThrough(wxWindow* pWindow)
{
    GtkWidget* pWidget = pWindow ? pWindow->GetHandle() : nullptr;
    if (!pWidget)
        return false;
    // An empty input shape: GTK keeps it and sets it again whenever the window is made anew.
    cairo_region_t* pNowhere = cairo_region_create();
    // An empty region takes no input anywhere; a null one would remove the shape and let the
    // window catch the pointer again.
    gtk_widget_input_shape_combine_region(pWidget, pNowhere);
    // GTK holds its own copy, so this one can go at once.
    cairo_region_destroy(pNowhere);
    return true;
}

bool CGtkInput::PlaceHiddenWindow(wxWindow* pWindow, const wxPoint& ptScreen)
{
    GtkWidget* pWidget = pWindow ? pWindow->GetHandle() : nullptr;
    GdkWindow* pGdkWindow = pWidget ? gtk_widget_get_window(pWidget) : nullptr;
    // Before realization there is nothing to move, and a mapped window is left where it stands.
    if (!pGdkWindow || gtk_widget_get_mapped(pWidget))
        return false;
    gdk_window_move(pGdkWindow, ptScreen.x, ptScreen.y);
    return true;
}
