// How code without windows talks to the user: message boxes, questions, status and
// progress texts, pumping pending events and the busy cursor. The application installs the
// window implementation at start; until then (and in command-line tools) a console
// implementation answers; tests install CScriptedUserServices.
#pragma once

#include <string>
#include <vector>

// Styles of MessageBox, with the values stored data and callers rely on.
constexpr int MB_OK = 0x0000;
constexpr int MB_OKCANCEL = 0x0001;
constexpr int MB_ABORTRETRYIGNORE = 0x0002;
constexpr int MB_YESNOCANCEL = 0x0003;
constexpr int MB_YESNO = 0x0004;
constexpr int MB_RETRYCANCEL = 0x0005;
constexpr int MB_TYPEMASK = 0x000F;
constexpr int MB_ICONERROR = 0x0010;
constexpr int MB_ICONSTOP = MB_ICONERROR;
constexpr int MB_ICONQUESTION = 0x0020;
constexpr int MB_ICONWARNING = 0x0030;
constexpr int MB_ICONEXCLAMATION = MB_ICONWARNING;
constexpr int MB_ICONINFORMATION = 0x0040;
constexpr int MB_ICONASTERISK = MB_ICONINFORMATION;
constexpr int MB_ICONMASK = 0x00F0;
constexpr int MB_DEFBUTTON1 = 0x0000;
constexpr int MB_DEFBUTTON2 = 0x0100;
constexpr int MB_DEFBUTTON3 = 0x0200;
constexpr int MB_DEFMASK = 0x0F00;

// Answers of MessageBox.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

class IUserServices {
public:
    virtual ~IUserServices() = default;

    // Shows a modal message; returns the ID of the pressed button. An empty caption means
    // the program's name.
    virtual int MessageBox(const std::string& text, const std::string& caption = "", int style = MB_OK) = 0;
    // Asks with buttons of the given labels; returns the index of the pressed one, or -1
    // when the question was closed without an answer.
    virtual int AskButtons(const std::string& text, const std::string& caption,
                           const std::vector<std::string>& buttons) = 0;
    virtual void SetStatusText(const std::string& text) = 0;
    // Progress of long work: done of total steps (total 0: unknown), with a text.
    virtual void SetProgress(const std::string& text, long long done, long long total) = 0;
    // Lets pending window events run during long work on the interface thread.
    virtual void PumpEvents() = 0;
    // Busy cursor; calls nest.
    virtual void BeginBusy() = 0;
    virtual void EndBusy() = 0;
};

// The installed services; the console implementation when none is installed.
IUserServices& UserServices();
// Installs the services (nullptr: back to the console); returns the previous ones
// (nullptr when the console was active). The caller keeps ownership.
IUserServices* SetUserServices(IUserServices* services);

// The buttons a MessageBox style offers, as their IDs in display order.
std::vector<int> MessageBoxButtons(int style);
// The button a MessageBox style makes the default.
int MessageBoxDefault(int style);

// Shows the busy cursor for the life of the object.
class CBusyScope {
public:
    CBusyScope() { UserServices().BeginBusy(); }
    ~CBusyScope() { UserServices().EndBusy(); }
    CBusyScope(const CBusyScope&) = delete;
    CBusyScope& operator=(const CBusyScope&) = delete;
};

namespace zb {
using ::IUserServices;
using ::SetUserServices;
using ::UserServices;
} // namespace zb
