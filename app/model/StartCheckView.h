// What the start shows while the engine checks the main database (CStartCheck): a check that
// lasts is told to the user, since nothing else is on the screen yet, and the user may stop it.
// The program's window implementation shows a small window; without one (no display) nothing
// is shown. Every call comes on the thread that started the program, while the check runs on a
// thread of its own.
#pragma once

#include <string>

class IStartCheckView {
public:
    virtual ~IStartCheckView() = default;

    // The check of the database at strPath has lasted: the user is shown that the program is
    // starting and which file it checks.
    virtual void ShowChecking(const std::string& strPath) = 0;
    // The check goes on: the view moves its progress and lets the screen redraw. False once the
    // user has asked to stop the check (closed its window): the program then ends unchanged.
    virtual bool Pump() = 0;
    // The check has ended: what ShowChecking showed goes.
    virtual void EndChecking() = 0;
};
