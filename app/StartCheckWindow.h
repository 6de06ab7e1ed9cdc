// The window of a long check of the main database at the start: before the main window exists,
// a small window of its own (owned by no other) says that the program is starting and names the
// file it checks, over a bar that moves while the check goes on. The engine tells nothing of how
// far its check has come, so the bar shows only that it goes on. The text wraps to the screen's
// work area, however long the folder's name. Its close box (and Escape) stop the check: the
// program then ends without changing anything.
#pragma once

#include "app/model/StartCheckView.h"
#include "platform/ui/WxUserServices.h"

#include <optional>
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
    bool Pump() override;
    void EndChecking() override;

    // What the window says.
    static std::string Text(const std::string& strPath);

private:
    // The widest line of the text that the work area of the screen has room for.
    int TextWidth() const;

    wxFrame* m_pFrame = nullptr;
    wxGauge* m_pGauge = nullptr;
    // The check is the window's run: its close box and Escape reach it while it pumps.
    std::optional<CWxUserServices::CRunScope> m_run;
    bool m_bStopAsked = false;
};
