/*
 * Keeps one process-wide pointer to the installed user services; while it is null, calls go to a
 * console object built on first use. Separately, it decodes message box styles into buttons and a
 * default.
 */
#include "platform/UserServices.h"

#include "platform/ConsoleUserServices.h"

#include <atomic>

namespace {

std::atomic<IUserServices*> g_services{nullptr};

IUserServices& Console()
{
    static CConsoleUserServices console;
    return console;
}

} // namespace

IUserServices& UserServices()
{
    IUserServices* s = g_services.load();
    return s ? *s : Console();
}

IUserServices* SetUserServices(IUserServices* services) { return g_services.exchange(services); }

std::vector<int> MessageBoxButtons(int style)
{
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

int MessageBoxDefault(int style)
{
    const std::vector<int> buttons = MessageBoxButtons(style);
    // MB_YESNO | MB_DEFBUTTON2 is 0x0104: index 1, IDNO. MB_DEFBUTTON3 gives index 2, past two
    // buttons, so the first is used.
    const size_t index = static_cast<size_t>((style & MB_DEFMASK) >> 8);
    return index < buttons.size() ? buttons[index] : buttons.front();
}
