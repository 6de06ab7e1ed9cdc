#include "platform/ui/GtkInput.h"

#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include <dlfcn.h>

// GTK is loaded with the toolkit; its functions are looked up by name so that the program
// needs no GTK development files.
namespace {

constexpr int kPurposeFreeForm = 0; // GTK_INPUT_PURPOSE_FREE_FORM
constexpr int kPurposeNumber = 3;   // GTK_INPUT_PURPOSE_NUMBER

template <typename F>
F Lookup(const char* pszName)
{
    return reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, pszName));
}

using SetIntFn = void (*)(void*, int);
using GetIntFn = int (*)(void*);
using GetChildFn = void* (*)(void*);

// The GTK widget that takes the text: the entry itself, or the text view inside the
// scrolled window of a multi-line control.
void* TextWidget(wxTextCtrl* pText)
{
    void* pWidget = pText->GetHandle();
    if (!pWidget || !pText->IsMultiLine())
        return pWidget;
    const auto getChild = Lookup<GetChildFn>("gtk_bin_get_child");
    return getChild ? getChild(pWidget) : nullptr;
}

using NotifyFn = void (*)(void* pObject, void* pSpec, void* pData);
using DestroyFn = void (*)(void* pData, void* pClosure);
using ConnectFn = unsigned long (*)(void*, const char*, NotifyFn, void*, DestroyFn, int);
using GetPropertyFn = void (*)(void*, const char*, ...);

void NotifyPopupShown(void* pObject, void*, void* pData)
{
    const auto getProperty = Lookup<GetPropertyFn>("g_object_get");
    int bShown = 0;
    getProperty(pObject, "popup-shown", &bShown, nullptr);
    if (!bShown)
        (*static_cast<std::function<void()>*>(pData))();
}

void DeleteCallback(void* pData, void*)
{
    delete static_cast<std::function<void()>*>(pData);
}

} // namespace

bool CGtkInput::OnPopupClosed(wxChoice* pChoice, std::function<void()> fnClosed)
{
    void* pWidget = pChoice->GetHandle();
    const auto connect = Lookup<ConnectFn>("g_signal_connect_data");
    if (!pWidget || !connect || !Lookup<GetPropertyFn>("g_object_get"))
        return false;
    auto* pCallback = new std::function<void()>(std::move(fnClosed));
    return connect(pWidget, "notify::popup-shown", &NotifyPopupShown, pCallback, &DeleteCallback, 0) != 0;
}

bool CGtkInput::ShowPopup(wxChoice* pChoice, bool bShow)
{
    void* pWidget = pChoice->GetHandle();
    const auto popup = Lookup<void (*)(void*)>(bShow ? "gtk_combo_box_popup" : "gtk_combo_box_popdown");
    if (!pWidget || !popup)
        return false;
    popup(pWidget);
    return true;
}

bool CGtkInput::SetNumberInput(wxTextCtrl* pText, bool bNumber)
{
    void* pWidget = TextWidget(pText);
    const auto setPurpose = Lookup<SetIntFn>(pText->IsMultiLine() ? "gtk_text_view_set_input_purpose"
                                                                  : "gtk_entry_set_input_purpose");
    if (!pWidget || !setPurpose)
        return false;
    setPurpose(pWidget, bNumber ? kPurposeNumber : kPurposeFreeForm);
    return true;
}

bool CGtkInput::IsNumberInput(wxTextCtrl* pText)
{
    void* pWidget = TextWidget(pText);
    const auto getPurpose = Lookup<GetIntFn>(pText->IsMultiLine() ? "gtk_text_view_get_input_purpose"
                                                                  : "gtk_entry_get_input_purpose");
    return pWidget && getPurpose && getPurpose(pWidget) == kPurposeNumber;
}

bool CGtkInput::SetTopMargin(wxTextCtrl* pText, int nPixels)
{
    void* pWidget = TextWidget(pText);
    const auto setMargin = Lookup<SetIntFn>("gtk_text_view_set_top_margin");
    if (!pText->IsMultiLine() || !pWidget || !setMargin)
        return false;
    setMargin(pWidget, nPixels);
    return true;
}

int CGtkInput::GetTopMargin(wxTextCtrl* pText)
{
    void* pWidget = TextWidget(pText);
    const auto getMargin = Lookup<GetIntFn>("gtk_text_view_get_top_margin");
    return pText->IsMultiLine() && pWidget && getMargin ? getMargin(pWidget) : 0;
}

bool CGtkInput::IsFromScrollBar(wxWindow* pWindow, int nOrient)
{
    const auto currentEvent = Lookup<void* (*)()>("gtk_get_current_event");
    const auto eventWidget = Lookup<void* (*)(void*)>("gtk_get_event_widget");
    const auto freeEvent = Lookup<void (*)(void*)>("gdk_event_free");
    if (!pWindow || !currentEvent || !eventWidget || !freeEvent)
        return false;
    const void* pBar = pWindow->m_scrollBar[nOrient == wxVERTICAL ? wxWindow::ScrollDir_Vert : wxWindow::ScrollDir_Horz];
    void* pEvent = currentEvent();   // a copy of the event
    if (!pEvent)
        return false;
    const void* pWidget = eventWidget(pEvent);
    freeEvent(pEvent);
    return pBar && pWidget == pBar;
}

bool CGtkInput::GiveOwnXWindow(wxWindow* pWindow)
{
    static const auto ensureNative = Lookup<GetIntFn>("gdk_window_ensure_native");
    void* pGdkWindow = pWindow->GTKGetDrawingWindow();
    return ensureNative && pGdkWindow && ensureNative(pGdkWindow) != 0;
}
