// The chart's windows as a script run sees them, without a display: the test thread plays the
// interface thread. Calls the script thread makes are queued and wait for the test thread's
// pump, as the real marshaller waits for the interface thread; the run dialog and the wait
// loops pump that queue.
#pragma once

#include "chart/script/ChartRunUi.h"
#include "script/host/VornScript.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zbtest {

class CFakeDebugView : public IScriptDebugView {
public:
    void OnScriptBreak(const SScriptBreak& where) override
    {
        std::lock_guard lock(m_mutex);
        m_breaks.push_back(where);
    }
    void OnScriptLeft() override { m_bLeft = true; }
    size_t Breaks() const
    {
        std::lock_guard lock(m_mutex);
        return m_breaks.size();
    }
    mutable std::mutex m_mutex;
    std::vector<SScriptBreak> m_breaks;
    std::atomic<bool> m_bLeft{false};
};

class CFakeRunUi : public IChartRunUi {
public:
    using Clock = std::chrono::steady_clock;
    struct SBox {
        std::string text, caption;
        int style;
        bool onUiThread;
    };

    // ---- IScriptMarshaller
    void RedrawViews() override
    {
        OnUi([this] { ++m_nRedraws; });
    }
    int ShowOutputModal(const std::string& text) override
    {
        return OnUi([&] {
            m_outputs.push_back(text);
            return 1;
        });
    }
    void ShowOutput(const std::string& text) override
    {
        OnUi([&] { m_outputs.push_back(text); });
    }
    void SetStatusText(int pane, const std::string& text) override
    {
        OnUi([&] { m_status.push_back(std::to_string(pane) + ":" + text); });
    }
    int MessageBox(const std::string& text, const std::string& caption, int style) override
    {
        return OnUi([&] {
            m_boxes.push_back({text, caption, style, std::this_thread::get_id() == m_uiThread});
            m_lastBoxAt = Clock::now();
            if (m_answers.empty())
                return (style & 0xF) == 4 ? 6 : 1;
            const int answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        });
    }

    // ---- IChartRunUi
    void RunDialogModal(const std::function<bool()>& done) override
    {
        ++m_nDialogs;
        const Clock::time_point start = Clock::now();
        while (!done()) {
            Pump();
            if ((m_nPressStopAfterMs >= 0 && Clock::now() - start >= std::chrono::milliseconds(m_nPressStopAfterMs)) ||
                (m_fnPressStopWhen && m_fnPressStopWhen())) {
                m_stopPressedAt = Clock::now();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void PumpFor(int ms) override
    {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 2)));
    }
    void EnableFrameControls(bool enable) override { m_enables.push_back(enable); }
    void OpenDebugger(CVornScript& host, const std::string&) override
    {
        m_pHost = &host;
        host.SetDebugView(&m_debugView);
        m_bDebuggerOpen = true;
    }
    void CloseDebugger() override
    {
        if (m_pHost)
            m_pHost->SetDebugView(nullptr);
        m_bDebuggerOpen = false;
    }
    void Post(std::function<void()> call) override { m_posted.push_back(std::move(call)); }
    void CloseFrame() override { m_bFrameClosed = true; }

    // What the test does on the interface thread while the run is waited for.
    std::function<void()> m_onPump;

    std::thread::id m_uiThread = std::this_thread::get_id();
    int m_nRedraws = 0, m_nDialogs = 0;
    int m_nPressStopAfterMs = -1;   // the user presses "強制中断" after this long
    std::function<bool()> m_fnPressStopWhen;   // ... or once this holds
    Clock::time_point m_stopPressedAt, m_lastBoxAt;
    std::deque<int> m_answers;
    std::vector<SBox> m_boxes;
    std::vector<std::string> m_outputs, m_status;
    std::vector<bool> m_enables;
    std::vector<std::function<void()>> m_posted;
    CFakeDebugView m_debugView;
    CVornScript* m_pHost = nullptr;
    bool m_bDebuggerOpen = false, m_bFrameClosed = false;

private:
    void Pump()
    {
        std::deque<std::function<void()>> calls;
        {
            std::lock_guard lock(m_mutex);
            calls.swap(m_calls);
        }
        for (auto& call : calls)
            call();
        if (m_onPump)
            m_onPump();
    }
    // Runs fn on the test thread: at once there, else queued for its pump, waiting.
    template <class Fn>
    auto OnUi(Fn&& fn) -> decltype(fn())
    {
        using R = decltype(fn());
        if (std::this_thread::get_id() == m_uiThread)
            return fn();
        std::packaged_task<R()> task(std::forward<Fn>(fn));
        std::future<R> result = task.get_future();
        {
            std::lock_guard lock(m_mutex);
            m_calls.emplace_back([&task] { task(); });
        }
        return result.get();
    }

    std::mutex m_mutex;
    std::deque<std::function<void()>> m_calls;
};

}  // namespace zbtest
