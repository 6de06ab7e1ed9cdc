#include "board/XDisplay.h"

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
    if (!pGdkWindow)
        return;
    void* pDisplay = getDisplay();
    constexpr int kRevertToParent = 2;
    setFocus(pDisplay, getXid(pGdkWindow), kRevertToParent, 0);
    sync(pDisplay, 0);
    for (int n = 0; n < 5; ++n) {
        wxMilliSleep(10);
        wxYield();
    }
}

wxImage ScreenImage(const wxRect& rc)
{
    using RootFn = void* (*)();
    using FromWindowFn = void* (*)(void*, int, int, int, int);
    using PixelsFn = unsigned char* (*)(void*);
    using IntFn = int (*)(void*);
    using UnrefFn = void (*)(void*);
    const auto root = reinterpret_cast<RootFn>(dlsym(RTLD_DEFAULT, "gdk_get_default_root_window"));
    const auto fromWindow = reinterpret_cast<FromWindowFn>(dlsym(RTLD_DEFAULT, "gdk_pixbuf_get_from_window"));
    const auto pixels = reinterpret_cast<PixelsFn>(dlsym(RTLD_DEFAULT, "gdk_pixbuf_get_pixels"));
    const auto rowstride = reinterpret_cast<IntFn>(dlsym(RTLD_DEFAULT, "gdk_pixbuf_get_rowstride"));
    const auto channels = reinterpret_cast<IntFn>(dlsym(RTLD_DEFAULT, "gdk_pixbuf_get_n_channels"));
    const auto unref = reinterpret_cast<UnrefFn>(dlsym(RTLD_DEFAULT, "g_object_unref"));
    wxImage img(rc.GetWidth(), rc.GetHeight());
    if (!root || !fromWindow || !pixels || !rowstride || !channels || !unref)
        return img;
    void* pPixbuf = fromWindow(root(), rc.GetX(), rc.GetY(), rc.GetWidth(), rc.GetHeight());
    if (!pPixbuf)
        return img;
    const unsigned char* pData = pixels(pPixbuf);
    const int nStride = rowstride(pPixbuf);
    const int nChannels = channels(pPixbuf);
    for (int y = 0; y < rc.GetHeight(); ++y) {
        for (int x = 0; x < rc.GetWidth(); ++x) {
            const unsigned char* p = pData + y * nStride + x * nChannels;
            img.SetRGB(x, y, p[0], p[1], p[2]);
        }
    }
    unref(pPixbuf);
    return img;
}
