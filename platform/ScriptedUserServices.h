// User services for tests: records every text shown and returns queued answers. Installs
// itself on construction and puts the previous services back when destroyed.
#pragma once

#include "platform/UserServices.h"

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class CScriptedUserServices : public IUserServices {
public:
    struct Entry {
        std::string kind; // "message", "ask", "status", "progress", "busy", "idle"
        std::string text;
        std::string caption;
        int style = 0; // message: the style; ask: the number of buttons
    };

    explicit CScriptedUserServices(bool install = true);
    ~CScriptedUserServices() override;
    CScriptedUserServices(const CScriptedUserServices&) = delete;
    CScriptedUserServices& operator=(const CScriptedUserServices&) = delete;

    // The next MessageBox or AskButtons returns this answer (an ID or a button index). Without
    // a queued answer MessageBox returns the style's default button and AskButtons 0.
    void QueueAnswer(int answer);
    // Each MessageBox and AskButtons answers only after this many milliseconds, as a user
    // who reads the box first (0: at once).
    void SetAnswerDelay(int nMs);
    // What PumpEvents runs besides counting: a window test gives it the program's own pump, so
    // that work which waits on windows while it pumps (a debugger window, a progress window)
    // gets their events. Without one a pump only counts.
    void SetPump(std::function<void()> pump);

    int MessageBox(const std::string& text, const std::string& caption = "", int style = MB_OK) override;
    int AskButtons(const std::string& text, const std::string& caption,
                   const std::vector<std::string>& buttons) override;
    void SetStatusText(const std::string& text) override;
    void SetProgress(const std::string& text, long long done, long long total) override;
    void PumpEvents() override;
    void BeginBusy() override;
    void EndBusy() override;

    std::vector<Entry> Entries() const;
    // Texts of the message boxes and questions, in order.
    std::vector<std::string> Messages() const;
    std::string LastStatus() const;
    int PumpCount() const;
    int BusyDepth() const;
    void Clear();

private:
    int NextAnswer(int fallback);
    void WaitToAnswer() const;
    void Add(Entry e);

    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    std::deque<int> m_answers;
    std::string m_strStatus;
    std::function<void()> m_pump;
    int m_nPumps = 0;
    int m_nBusy = 0;
    int m_nAnswerDelayMs = 0;
    bool m_bInstalled = false;
    IUserServices* m_pPrevious = nullptr;
};
