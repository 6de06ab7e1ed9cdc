#pragma once
// The HTTP download engine: a fixed number of sessions, each running one request at a time on
// a worker thread of its own. It runs on the interface thread: Browsing hands one request to
// the first idle session, BrowseEndWait waits until every session is idle. While it waits it
// keeps the interface alive, watches every session for stalls and hands every finished request
// to its owner, whose answer tells it to go on, ask again, skip or stop.

#include "core/ParamHttp.h"
#include "core/VornHttpSettings.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CErrorReporter;
class CVornHttpSession;

// Return codes of an owner's OnBrowseSuccess.
enum : int {
    BROWSE_RESULT_DONE = 0,
    BROWSE_RESULT_STOP = -99,
    BROWSE_RESULT_RETRY = -100,
    BROWSE_RESULT_RETRY2 = -101,
    EXTRA_RESULT_ERR_THROUGH = -110,
    EXTRA_RESULT_ERR_WARNING = -120,
};

// Receives every finished request whose workKind is above 0, on the interface thread.
// `param` is the slot's record, valid during the call only.
class IBrowseOwner {
public:
    virtual ~IBrowseOwner() = default;
    virtual int OnBrowseSuccess(CParamHttp* param) = 0;
};

class CVornHttp {
public:
    // `statusWnds` holds one status window per session (or is null).
    CVornHttp(IBrowseOwner* owner, int sessions, IHttpStatusWindow* const* statusWnds,
              CErrorReporter* reporter);
    CVornHttp(IBrowseOwner* owner, IHttpStatusWindow* statusWnd, CErrorReporter* reporter);
    virtual ~CVornHttp();
    CVornHttp(const CVornHttp&) = delete;
    CVornHttp& operator=(const CVornHttp&) = delete;

    // A run is the requests handed over from the first Browsing after the engine was made or
    // its last wait ended, up to the end of the BrowseEndWait that follows them.
    bool Browsing(CParamHttp& request);
    bool BrowseEndWait(bool wait);
    // Thread-safe: cancels the run. It holds until the run ends, wherever it comes: the running
    // Browsing or wait ends at its next pass, and a wait or request that begins later in the run
    // ends at once. A cancel between runs is dropped when the next one begins. `now`: running
    // requests are stopped at once, without the grace in which a worker may finish by itself.
    void Cancel(bool now = false)
    {
        if (now) m_fCancelNow.store(true);
        m_fCancel.store(true);
    }
    void AbortAll();
    // Once `deadline` has passed, the waits stop every running request at once and end with
    // false (reported once); later waits of the engine end at once. The default: no deadline.
    void SetDeadline(std::chrono::steady_clock::time_point deadline) { m_deadline = deadline; }

    int GetSessionCount() const { return m_nSessions; }
    // Slot i holds the last request that session i ran, with its result.
    CParamHttp& GetSlot(int i) { return m_slots[static_cast<size_t>(i)]; }
    int GetSessionState(int i) const;
    int GetSkipCount() const { return m_nSkip; }

private:
    void Construct(int sessions);
    void ServicePause(int watch);
    bool HandleState(int i, const char* place);
    bool HttpStatusRule(int i, const char* place);
    bool SendSuccess(int i);
    bool Skip(int i);
    bool PastDeadline();
    void BeginRun();
    bool EndRun(bool result);
    std::string CollectLogs() const;

    IBrowseOwner* const m_pOwner;
    std::vector<IHttpStatusWindow*> m_statusWnds;
    std::vector<std::unique_ptr<CVornHttpSession>> m_sessions;
    std::vector<CParamHttp> m_slots;
    int m_nSessions = 0;
    // The run is open: its first Browsing has come, its wait has not ended (interface thread).
    bool m_bInRun = false;
    std::atomic<bool> m_fCancel{false};
    std::atomic<bool> m_fCancelNow{false};
    std::chrono::steady_clock::time_point m_deadline = std::chrono::steady_clock::time_point::max();
    bool m_bDeadlineReported = false;
    int m_nSkip = 0;
    std::unique_ptr<CErrorReporter> m_ownReporter;
    CErrorReporter* m_pReporter = nullptr;
    const CVornHttpSettings m_settings;
    // The longest pause of a wait without news: how soon the interface's events are handled.
    static constexpr int kPauseMs = 20;
    std::mutex m_wakeLock;
    std::condition_variable m_wake;
    bool m_fWoken = false;
};
