/*
 * Looks up the GTK, GDK and Xlib functions in the running process, finds the X window behind a
 * wxWidgets top-level window and sets the X input focus on it. It then lets events run briefly, so
 * that the toolkit learns of the change.
 */
#include "board/XFocus.h"

#include <wx/toplevel.h>
#include <wx/utils.h>

#include <dlfcn.h>

void GiveXFocus(wxTopLevelWindow* pWindow)
{
    using GetWindowFn = void* (*)(void*);
    using GetXidFn = unsigned long (*)(void*);
    using GetDisplayFn = void* (*)();
    using SetFocusFn = int (*)(void*, unsigned long, int, unsigned long);
    using SyncFn = int (*)(void*, int);
    const auto getWindow = reinterpret_cast<GetWindowFn>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    const auto getXid = reinterpret_cast<GetXidFn>(dlsym(RTLD_DEFAULT, "gdk_x11_window_get_xid"));
    const auto getDisplay = reinterpret_cast<GetDisplayFn>(dlsym(RTLD_DEFAULT, "gdk_x11_get_default_xdisplay"));
    const auto setFocus = reinterpret_cast<SetFocusFn>(dlsym(RTLD_DEFAULT, "XSetInputFocus"));
    const auto sync = reinterpret_cast<SyncFn>(dlsym(RTLD_DEFAULT, "XSync"));
    if (!getWindow || !getXid || !getDisplay || !setFocus || !sync)
        return;
    void* pGdkWindow = getWindow(pWindow->GetHandle());
    // There is no GDK window until the widget is realised, so the focus stays where it was.
    if (!pGdkWindow)
        return;
    void* pDisplay = getDisplay();
    constexpr int kRevertToParent = 2;
    setFocus(pDisplay, getXid(pGdkWindow), kRevertToParent, 0);
    // The 0 keeps queued events, so the focus event remains for the yields below.
    sync(pDisplay, 0);
    for (int n = 0; n < 5; ++n) {
        wxMilliSleep(10);
        wxYield();
    }
}
