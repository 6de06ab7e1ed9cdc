// The window of a long check of the main database at the start: before the main window exists,
// a small window of its own (owned by no other, with no buttons) says that the program is
// starting and names the file it checks, over a bar that moves while the check goes on. The
// engine tells nothing of how far its check has come, so the bar shows only that it goes on.
#pragma once

#include "app/model/StartCheckView.h"

#include <string>

class wxFrame;
class wxGauge;

class CStartCheckWindow : public IStartCheckView {
public:
    // The window's name, by which the tests find it among the top-level windows.
    static constexpr const char* kWindowName = "ZembraxStartCheck";

    CStartCheckWindow() = default;
    ~CStartCheckWindow() override;
    CStartCheckWindow(const CStartCheckWindow&) = delete;
    CStartCheckWindow& operator=(const CStartCheckWindow&) = delete;

    void ShowChecking(const std::string& strPath) override;
    void Pump() override;
    void EndChecking() override;

    // What the window says.
    static std::string Text(const std::string& strPath);

private:
    wxFrame* m_pFrame = nullptr;
    wxGauge* m_pGauge = nullptr;
};
