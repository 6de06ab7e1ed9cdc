// Keeps the machine from idling to sleep and the screen from blanking while an object of this
// class holds its request: through the desktop's screen-saver inhibit service on the session
// bus and the login manager's idle and sleep inhibitor on the system bus, each when it exists.
// A missing bus or service is not an error: nothing is held then.
#pragma once

#include <string>

namespace zb {

class CKeepAwake {
public:
    // why: the reason the desktop shows for the request.
    explicit CKeepAwake(const std::string& why);
    ~CKeepAwake();
    CKeepAwake(const CKeepAwake&) = delete;
    CKeepAwake& operator=(const CKeepAwake&) = delete;

    // True when at least one service took the request.
    bool IsHeld() const { return m_cookie != 0 || m_fd >= 0; }
    // True when the login manager's sleep inhibitor is held (the machine will not sleep).
    bool HoldsSleep() const { return m_fd >= 0; }

private:
    unsigned m_cookie = 0;   // the screen-saver service's cookie, 0 when none
    void* m_pSessionBus = nullptr;   // the connection that made that request
    int m_fd = -1;           // the login manager's inhibitor, -1 when none
};

} // namespace zb
