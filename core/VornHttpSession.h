#pragma once
// Runs one request of the download engine at a time on a worker thread of its own. The
// engine (interface thread) starts it, watches it for stalls, restarts or aborts it; the
// worker reports back through the session's state, the slot's result fields (written once,
// when the run ends), the session log and queued status lines that the interface thread
// shows. Stopping is cooperative: a worker is asked to stop and never killed; one that does
// not stop in time is left to finish alone on its own run state and is joined later.

#include "core/VornHttpSettings.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zb {
struct CInetResult;
}

class CParamHttp;

class CVornHttpSession {
public:
    enum EState {
        ST_IDLE = 0,
        ST_RUNNING = 2,
        ST_STOPPING = 4,
        ST_STOPPED = 6,
        ST_COMPLETE = 10,
        ST_START_FAILED = -1,
        ST_HTTP_ERROR = -2,
        ST_RESET = -3,
        ST_REDIRECT_FAILED = -4,
        ST_GIVEN_UP = -99,
    };

    // `onRunEnd` is called on the worker thread when a run ends (wakes the engine's wait).
    CVornHttpSession(const CVornHttpSettings& settings, std::function<void()> onRunEnd);
    ~CVornHttpSession();
    CVornHttpSession(const CVornHttpSession&) = delete;
    CVornHttpSession& operator=(const CVornHttpSession&) = delete;

    bool Start(CParamHttp* param);
    void Retry();
    bool Retry2();
    void TimeOutRetryCheck();
    // Stops the running request. A worker gets a grace period to finish by itself, unless
    // `now`: then it is stopped at once (a user's cancel, a run past its deadline).
    void Abort(bool now = false);
    void OutputFile(const std::string& path);

    int GetState() const { return m_state.load(); }
    void SetState(int state) { m_state.store(state); }
    std::string GetLog() const;
    void AddLog(const char* file, int line, const char* func, const std::string& text,
                const std::string& memo = {});
    // Queues a status text (any thread); FlushStatus shows the queued texts (interface thread).
    void ShowStatus(const std::string& text);
    void FlushStatus();
    // Shows a text at once (interface thread).
    void ShowStatusNow(const std::string& text);
    // Stops every worker of this session at once and waits for them.
    void StopAndJoin();

private:
    class CRun;
    friend class CRun;
    struct CWorker {
        std::thread thread;
        std::shared_ptr<CRun> run;
    };

    void StartWorker();
    void Restart();
    void VornHttpThread(const std::shared_ptr<CRun>& run);
    int RunRequest(CRun& run);
    int CheckStatus(CRun& run, int& resends);
    void DumpHeaders(CRun& run);
    void EndStep(CRun& run, int state);
    void CollectResults(CRun& run);
    bool StopRunningWorker(int waitMs);
    void AbandonWorker();
    bool AcceptCompletePage();
    void PumpOnce(int sleepMs);
    bool IsCurrent(const CRun& run) const { return m_current.run.get() == &run; }
    void ShowStatusLocked(const std::string& text);
    void AddLogLocked(const char* file, int line, const char* func, const std::string& text,
                      const std::string& memo, const std::string& url);
    void WorkerLog(CRun& run, int line, const std::string& text, const std::string& memo = {});
    void WorkerStatus(CRun& run, const std::string& text);
    void WorkerError(CRun& run, const zb::CInetResult& result);

    const CVornHttpSettings m_settings;
    const std::function<void()> m_onRunEnd;
    mutable std::mutex m_lock;           // guards the texts, the queue and the workers
    std::string m_strLog;
    std::string m_strLastStatus;
    std::deque<std::string> m_statusQueue;
    std::string m_strTaskNo;
    std::string m_strTitle;
    std::string m_strUrlForLog;
    std::atomic<int> m_state{ST_IDLE};
    uint32_t m_lastLoaded = 0;
    int m_lastShownWait = 0;
    int m_nRetry = 0;
    int m_nRetry2 = 0;
    int m_nTimeOutRetry = 0;
    CParamHttp* m_pParam = nullptr;
    CWorker m_current;
    std::vector<CWorker> m_leftovers;    // workers that did not stop in time
};
