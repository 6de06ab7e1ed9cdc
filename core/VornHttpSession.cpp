/*
 * Carries out one request at a time on a worker thread while the interface thread watches it.
 * Start and Restart copy the slot into a CRun and launch VornHttpThread; RunRequest repeats the
 * exchange until it has a body or a final state, and EndStep moves the result into the slot and
 * sets m_state, which the engine polls. The worker's access to the slot, status line and log goes
 * through m_lock and IsCurrent. A worker that does not stop in time moves to m_leftovers, where it
 * ends without touching the slot and is joined later.
 */
#include "core/VornHttpSession.h"

#include "core/ErrorReporter.h"

#include "core/GzipDecoder.h"
#include "core/ParamHttp.h"
#include "core/VornHttpText.h"
#include "platform/ReplacingFile.h"
#include "platform/UserServices.h"
#include "platform/inet/InetRequest.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <sys/time.h>

namespace {

using Clock = std::chrono::steady_clock;

int64_t NowMs()
{
    // The steady clock does not jump when the system time is set, so differences of these values
    // are true durations.
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

std::vector<std::string> HeaderLines(const std::string& block)
{
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < block.size()) {
        // "A: 1\r\n\r\nB: 2" gives "A: 1" and "B: 2": the CR is cut off, empty lines are dropped,
        // and a last line needs no line break.
        size_t end = block.find('\n', pos);
        if (end == std::string::npos) end = block.size();
        std::string line = block.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(std::move(line));
        pos = end + 1;
    }
    return lines;
}

std::string LocalTimeText()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    std::tm tm{};
    localtime_r(&now.tv_sec, &tm);
    // The last number is milliseconds: 45678 microseconds are written as 045.
    return VornFormat("%d/%02d/%02d %02d:%02d:%02d %03d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
               tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(now.tv_usec / 1000));
}

// The request's address as the session log shows it, with its port unless it is the scheme's
// own: the query string of a request marked sensitive is masked.
std::string UrlForLog(const CParamHttp& param)
{
    zb::CUrlParts parts;
    if (!zb::SplitHttpUrl(param.m_strUrl, parts)) return "unknown://" + param.m_strUrl;
    std::string object = parts.object;
    const size_t query = object.find('?');
    // "/q?code=1" becomes "/q?***": the path stays readable.
    if (param.m_fSensitive && query != std::string::npos) object = object.substr(0, query) + "?***";
    return (parts.https ? "HTTPS://" : "HTTP://") + zb::UrlAddress(param.m_strUrl) + object;
}

// The host of an address, for the texts the user reads; the address itself when it has none.
bool EndsLikeHtml(const std::string& body, int workKind)
{
    // The length test keeps the subtraction below from wrapping round. Within 20 bytes the 7-byte
    // end tag may be followed by up to 13 more, such as line breaks.
    if (body.size() < 20) return false;
    const std::string tail = body.substr(body.size() - 20);
    if (tail.find("</html>") != std::string::npos || tail.find("</HTML>") != std::string::npos) return true;
    return workKind == 31 && body.find("<!-- Yahoo TimeStamp") != std::string::npos;
}

}  // namespace

// The state of one run of the worker: a copy of the request and the result as it arrives.
// Shared by the worker and the session, so that a worker that is left to finish alone never
// touches a slot that has moved on.
class CVornHttpSession::CRun : public zb::IInetEvents {
public:
    // Takes copies of what the worker needs, so that the slot can be refilled while an abandoned
    // worker is still busy.
    CRun(CVornHttpSession& session, const CParamHttp& param, const std::string& urlForLog)
        : session(session), urlForLog(urlForLog), file(param.m_strFile), workNum(param.workNum),
          codeIgnore(param.m_fECodeIgnore), queryHeaders(param.m_fQueryHeaders),
          headerMode(param.m_nHeaderMode), cap(session.m_settings.nMaxBodyBytes), startMs(NowMs()), tick(startMs)
    {
        info.url = param.m_strUrl;
        info.headers = HeaderLines(param.BuildHeaders());
        info.post = !param.m_strPost.empty();
        info.body = param.m_strPost;
        info.readSize = std::max(param.m_nReadSize, CParamHttp::kMinReadSize);
        info.caFile = session.m_settings.strCaFile;
        info.maxRedirects = session.m_settings.nMaxRedirects;
        info.localRedirects = session.m_settings.IsLocalOrigin(param.m_strUrl);
        // With an empty base no check is installed here. The lambda holds its own copy of the
        // base, because the run may outlive the request in the slot.
        if (!param.m_strRedirectBase.empty())
            info.allowRedirect = [base = param.m_strRedirectBase](const std::string& url) {
                return CVornHttpSettings::IsUnder(url, base);
            };
        zb::CUrlParts parts;
        // HTTPS requests use cookies whatever m_fCookie says; the flag decides for plain HTTP
        // alone.
        info.cookies = param.m_fCookie || (zb::SplitHttpUrl(param.m_strUrl, parts) && parts.https);
    }

    bool OnBody(const char* data, size_t size) override
    {
        // The piece that would pass the cap is refused whole: with a cap of 1000 and 900 bytes
        // held, 100 more are taken and 101 are not. For gzip this counts encoded bytes; the
        // decoded size is checked after the transfer.
        if (body.size() + size > cap) return false;
        body.append(data, size);
        // The stall watch reads this counter from the interface thread and takes a change in it as
        // progress.
        loaded.fetch_add(static_cast<uint32_t>(size));
        const int64_t now = NowMs();
        // At most one progress text in 200 ms, so that a fast transfer does not flood the status
        // queue.
        if (now - lastProgressMs >= 200) {
            lastProgressMs = now;
            session.WorkerStatus(*this, VornFormat("DownLoaded %ubytes", loaded.load()));
        }
        return true;
    }
    bool KeepGoing() override { return !stop.load(); }
    void OnPhase(zb::EInetPhase phase, const std::string& detail) override
    {
        switch (phase) {
        case zb::EInetPhase::Resolving: session.WorkerStatus(*this, "RESOLVING_NAME:" + detail); break;
        case zb::EInetPhase::Connected: session.WorkerStatus(*this, "CONNECTED_TO_SERVER:" + detail); break;
        case zb::EInetPhase::Receiving: session.WorkerStatus(*this, VornFormat("DownLoaded %ubytes", loaded.load())); break;
        case zb::EInetPhase::Complete: session.WorkerStatus(*this, "REQUEST_COMPLETE"); break;
        }
    }

    void Stop()
    {
        {
            // Setting the flag under the lock keeps Pause from testing it, missing the
            // notification and then sleeping its full time.
            std::lock_guard<std::mutex> guard(pauseLock);
            stop.store(true);
        }
        pauseCv.notify_all();
    }
    // An interruptible pause; false when the run was asked to stop.
    bool Pause(int ms)
    {
        std::unique_lock<std::mutex> guard(pauseLock);
        // wait_for returns the predicate's value, true once a stop was asked for, hence the
        // negation. A stop set before the pause ends it at once.
        return !pauseCv.wait_for(guard, std::chrono::milliseconds(ms), [this] { return stop.load(); });
    }
    void Touch() { tick.store(NowMs()); }

    CVornHttpSession& session;
    zb::CInetRequestInfo info;
    const std::string urlForLog;
    const std::string file;
    const int workNum;
    const bool codeIgnore;
    const bool queryHeaders;
    const int headerMode;
    const size_t cap;
    std::atomic<bool> stop{false};
    // Set after EndStep. Once it is true, the interface thread may read the run's plain fields and
    // join the thread without a long wait.
    std::atomic<bool> finished{false};
    std::atomic<uint32_t> loaded{0};
    const int64_t startMs;   // when this run began: the whole request has a deadline
    // Start of the current stall measurement, moved on by the watch when it sees progress and by
    // the worker before its pauses.
    std::atomic<int64_t> tick;
    int64_t lastProgressMs = 0;
    // Written by the worker; read by the interface thread only after the run has ended.
    std::string body;
    std::string conType;
    std::string rawHeaders;
    int status = 0;
    bool gzip = false;
    std::string failure;   // what failed, as the user reads it

private:
    std::mutex pauseLock;
    std::condition_variable pauseCv;
};

CVornHttpSession::CVornHttpSession(const CVornHttpSettings& settings, std::function<void()> onRunEnd)
    : m_settings(settings), m_onRunEnd(std::move(onRunEnd))
{
}

CVornHttpSession::~CVornHttpSession() { StopAndJoin(); }

void CVornHttpSession::StopAndJoin()
{
    std::vector<CWorker> workers;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The workers are moved out under the lock but joined outside it: an ending worker takes
        // m_lock in EndStep, so a join that held it would deadlock.
        workers = std::move(m_leftovers);
        m_leftovers.clear();
        if (m_current.thread.joinable()) workers.push_back(std::move(m_current));
        m_current = {};
    }
    // All are told to stop before the first join, so that they wind down side by side and the wait
    // is that of the slowest, not the sum.
    for (CWorker& worker : workers) worker.run->Stop();
    for (CWorker& worker : workers) worker.thread.join();
}

// ---- start, restarts and the worker's thread -------------------------------------------

bool CVornHttpSession::Start(CParamHttp* param)
{
    if (!param) {
        m_state = ST_START_FAILED;
        return false;
    }
    m_state = ST_RUNNING;
    m_pParam = param;
    param->ReleaseBody();
    param->m_strFailure.clear();
    m_lastLoaded = 0;
    // The three counters span one request with all its restarts; Restart leaves them alone.
    m_nRetry = m_nRetry2 = m_nTimeOutRetry = 0;
    zb::CUrlParts parts;
    // The address is checked before a thread is started; a bad one ends in ST_START_FAILED without
    // a worker.
    if (!zb::SplitHttpUrl(param->m_strUrl, parts)) {
        m_state = ST_START_FAILED;
        return false;
    }
    {
        // A leftover worker of an earlier request may still be using the status and log functions,
        // so the shared texts change under the lock.
        std::lock_guard<std::mutex> guard(m_lock);
        m_strTaskNo = VornFormat("%03d", param->workNum);
        m_strTitle = param->m_strTitle;
        m_strUrlForLog = UrlForLog(*param);
    }
    StartWorker();
    return true;
}

void CVornHttpSession::StartWorker()
{
    // Reads the slot afresh on each start, so whatever the owner changed in it before asking for a
    // retry goes into the next request.
    auto run = std::make_shared<CRun>(*this, *m_pParam, m_strUrlForLog);
    std::lock_guard<std::mutex> guard(m_lock);
    // Assigning to a std::thread that is still joinable ends the program, so the old one is joined
    // or set aside first. Joining under m_lock cannot deadlock here: a finished worker is past
    // EndStep, its last use of that lock.
    if (m_current.thread.joinable()) {
        if (m_current.run->finished.load())
            m_current.thread.join();
        else
            m_leftovers.push_back(std::move(m_current));
    }
    // Leftovers that have ended meanwhile are joined at each start, so they do not pile up until
    // the destructor.
    for (auto it = m_leftovers.begin(); it != m_leftovers.end();) {
        if (!it->run->finished.load()) {
            ++it;
            continue;
        }
        it->thread.join();
        it = m_leftovers.erase(it);
    }
    m_current.run = run;
    // The thread shares ownership of the run, which stays alive for it after the session has moved
    // on.
    m_current.thread = std::thread([this, run] { VornHttpThread(run); });
}

void CVornHttpSession::Restart()
{
    m_pParam->ReleaseBody();
    m_lastLoaded = 0;
    // Must come before StartWorker: after a stall the state is ST_STOPPED, and EndStep throws away
    // the result of a run that ends in that state.
    m_state = ST_RUNNING;
    StartWorker();
}

void CVornHttpSession::VornHttpThread(const std::shared_ptr<CRun>& run)
{
    const int state = RunRequest(*run);
    // The order matters: first the result and state, then the finished flag, last the wake-up, so
    // that the woken interface thread finds the new state.
    EndStep(*run, state);
    run->finished.store(true);
    if (m_onRunEnd) m_onRunEnd();
}

int CVornHttpSession::RunRequest(CRun& run)
{
    if (run.info.post)
        WorkerLog(run, __LINE__, "VERB_POST:\n" + VornFormat("(%zu bytes)", run.info.body.size()));
    zb::CInetRequest inet;
    // These counters belong to one run, so a restart gets the full number of resends again.
    int resets = 0, failures = 0, resends500 = 0, gzipResends = 0;
    for (;;) {
        // Each attempt starts from nothing; otherwise a resend would add its body to the part
        // already received.
        run.body.clear();
        run.loaded.store(0);
        const zb::CInetResult result = inet.Perform(run.info, run);
        run.conType = result.contentType;
        run.status = static_cast<int>(result.status);
        // Compared in lower case and as a part of the text, so "GZIP" and "x-gzip" count too.
        run.gzip = VornLower(result.contentEncoding).find("gzip") != std::string::npos;
        switch (result.outcome) {
        case zb::EInetOutcome::Ok: break;
        // If the stall watch asked for the stop, EndStep replaces this state with ST_STOPPED, and
        // the watch decides about a restart.
        case zb::EInetOutcome::Aborted: return ST_GIVEN_UP;
        case zb::EInetOutcome::RedirectFailed:
            WorkerError(run, result);
            return ST_REDIRECT_FAILED;
        case zb::EInetOutcome::BodyTooLarge:
            WorkerLog(run, __LINE__, VornFormat("body over the cap of %zu bytes", run.cap));
            return ST_GIVEN_UP;
        case zb::EInetOutcome::ReadFailed:
            WorkerError(run, result);
            return ST_GIVEN_UP;
        case zb::EInetOutcome::Reset:
        case zb::EInetOutcome::SendFailed: {
            WorkerError(run, result);
            if (run.stop.load()) return ST_GIVEN_UP;
            run.Touch();
            const bool reset = result.outcome == zb::EInetOutcome::Reset;
            // Resets and send failures are counted apart, and the second of a kind ends the run.
            // One reset and one send failure still allow a third attempt; any further failure of
            // these kinds is then final.
            if (reset && ++resets == 2) return ST_RESET;
            if (!reset && ++failures == 2) return ST_GIVEN_UP;
            if (!run.Pause(reset ? m_settings.nResetPauseMs : m_settings.nSendFailPauseMs)) return ST_GIVEN_UP;
            continue;
        }
        }
        run.rawHeaders = result.rawHeaders;
        // Done before the status is judged, so the headers of an error answer are recorded as
        // well.
        if (run.queryHeaders) DumpHeaders(run);

        const int statusState = CheckStatus(run, resends500);
        if (statusState == ST_RUNNING) continue;
        if (statusState != ST_COMPLETE) return statusState;

        if (run.gzip) {
            const CGzipDecoder::EResult decoded = CGzipDecoder::Gunzip(run.body, run.cap);
            if (decoded == CGzipDecoder::GZ_TOO_LARGE) {
                WorkerLog(run, __LINE__, VornFormat("decoded body over the cap of %zu bytes", run.cap));
                return ST_GIVEN_UP;
            }
            if (decoded == CGzipDecoder::GZ_FAILED) {
                // Two resends make three attempts in all. A body that cannot be decoded is fetched
                // again whole, after a pause.
                if (run.stop.load() || gzipResends >= 2) return ST_GIVEN_UP;
                ++gzipResends;
                run.Touch();
                if (!run.Pause(m_settings.nGzipPauseMs)) return ST_GIVEN_UP;
                continue;
            }
            // From encoded to decoded size; the decoder has replaced the body in place.
            run.loaded.store(static_cast<uint32_t>(run.body.size()));
        }
        return ST_COMPLETE;
    }
}

// Status above 299: 999 and most others end the run; 500 is sent again up to three times
// unless the request ignores error statuses. ST_RUNNING asks for a resend.
int CVornHttpSession::CheckStatus(CRun& run, int& resends)
{
    if (run.status <= 299) return ST_COMPLETE;
    // The count is kept by the caller for the whole run: the fourth 500 gives ST_HTTP_ERROR, even
    // if other kinds of resend came in between.
    if (run.status == 500 && !run.codeIgnore && !run.stop.load() && resends < 3) {
        ++resends;
        run.Touch();
        return run.Pause(m_settings.nStatus500PauseMs) ? ST_RUNNING : ST_GIVEN_UP;
    }
    return ST_HTTP_ERROR;
}

void CVornHttpSession::DumpHeaders(CRun& run)
{
    if (run.headerMode == CParamHttp::kHeaderModeKeep) return;   // kept in the record
    // The path "a" and work number 7 give "a_QI007_0.txt"; a resend writes the same file again.
    const std::string name = run.file + VornFormat("_QI%03d_%d.txt", run.workNum, 0);
    // The work folder may be a group's: a link at the name is replaced, never written through.
    if (!CReplacingFile::WriteWhole(name, run.rawHeaders, CReplacingFile::ELink::Replace))
        WorkerLog(run, __LINE__, "file err");
}

void CVornHttpSession::EndStep(CRun& run, int state)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!IsCurrent(run)) return;   // left to finish alone: the slot has moved on
    const int now = m_state.load();
    // The interface thread has asked for the stop and decides what follows. The body stays in the
    // run, where AcceptCompletePage may still take it.
    if (now == ST_STOPPING || now == ST_STOPPED) {
        m_state = ST_STOPPED;
        return;
    }
    if (state == ST_COMPLETE) ShowStatusLocked("読込完了");
    if (state == ST_HTTP_ERROR) {
        ShowStatusLocked(VornFormat("HTTPERR:%d", run.status));
        run.failure = zb::HttpStatusText(run.status, zb::UrlAddress(run.info.url));
    }
    // Before the state is set, because the interface thread reads the slot without m_lock once it
    // sees that the run is over. Failed runs pass through here too, so that their status and
    // failure text reach the slot.
    CollectResults(run);
    m_state = state;
}

void CVornHttpSession::CollectResults(CRun& run)
{
    // The body is moved, not copied, so this works once per run: from EndStep, or from
    // AcceptCompletePage when EndStep left the result alone.
    m_pParam->m_downBuff = std::move(run.body);
    m_pParam->m_loadedSize = static_cast<uint32_t>(m_pParam->m_downBuff.size());
    m_pParam->m_strConType = run.conType;
    m_pParam->m_nStatusCode = run.status;
    m_pParam->m_strFailure = run.failure;
    if (run.queryHeaders && run.headerMode == CParamHttp::kHeaderModeKeep)
        m_pParam->m_strRawHeaders = run.rawHeaders;
}

// ---- the interface thread's side ---------------------------------------------------------

void CVornHttpSession::PumpOnce(int sleepMs)
{
    UserServices().PumpEvents();
    FlushStatus();
    if (sleepMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
}

// Asks the running worker to stop and waits up to waitMs for it; false when it did not
// stop in time (it is then left to finish alone).
bool CVornHttpSession::StopRunningWorker(int waitMs)
{
    // The flag is noticed at the worker's next KeepGoing test, and it ends a Pause at once. The
    // interface stays alive during the wait below.
    if (m_current.run) m_current.run->Stop();
    const int64_t start = NowMs();
    while (NowMs() - start < waitMs) {
        if (!m_current.run || m_current.run->finished.load()) return true;
        PumpOnce(1);
    }
    // Catches a worker that ended during the last sleep, or before a wait of zero.
    return !m_current.run || m_current.run->finished.load();
}

void CVornHttpSession::AbandonWorker()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Moved aside before the reset below, which would end the program if the thread were still
    // joinable. StartWorker or StopAndJoin joins it later.
    if (m_current.thread.joinable()) m_leftovers.push_back(std::move(m_current));
    m_current = {};
}

void CVornHttpSession::TimeOutRetryCheck()
{
    if (!m_pParam || !m_current.run) return;
    CRun& run = *m_current.run;
    const uint32_t loaded = run.loaded.load();
    // A body that trickles in never stalls: the whole run also has a deadline, which ends it
    // as a stall does.
    const bool overdue = m_state.load() == ST_RUNNING && m_settings.nRequestDeadlineSec > 0 &&
                         NowMs() - run.startMs >= m_settings.nRequestDeadlineSec * int64_t{1000};
    // A restart creates a new CRun with a new start time, so the deadline covers one run and not
    // all time-out retries together.
    if (overdue) {
        ShowStatusNow(VornFormat("[%ubytes](deadline:%dsec)", loaded, m_settings.nRequestDeadlineSec));
    } else if (m_state.load() != ST_RUNNING || loaded != m_lastLoaded) {
        m_lastLoaded = loaded;
        m_lastShownWait = 0;
        // New bytes, or a state other than running, restart the stall measurement.
        run.Touch();
        return;
    } else {
        // Whole seconds without a new byte. With a time-out of 15, a wait of 14999 ms counts as 14
        // and is just shown; at 15000 ms the run is stopped.
        const int stalled = static_cast<int>((NowMs() - run.tick.load()) / 1000);
        if (stalled < m_pParam->m_nTimeOut) {
            if (stalled != m_lastShownWait) {
                m_lastShownWait = stalled;
                if (stalled != 0) ShowStatus(VornFormat("[%ubytes](waiting:%dsec)", loaded, stalled));
            }
            return;
        }
    }
    int expected = ST_RUNNING;
    // Goes through just while the run is still running; a result that arrived after the tests
    // above is kept for HandleState.
    if (!m_state.compare_exchange_strong(expected, ST_STOPPING)) return;   // ended meanwhile
    // The run's body may be read only after its worker has finished, so the check for a complete
    // page is tried in that case alone. A worker that does not stop is abandoned and its data with
    // it.
    if (!StopRunningWorker(m_settings.nStallStopWaitMs)) {
        m_state = ST_STOPPED;
        AbandonWorker();
    } else if (AcceptCompletePage()) {
        return;
    }
    // With a maximum of 3, the first three stalls restart the request and the fourth gives it up.
    if (m_nTimeOutRetry >= m_pParam->m_nTimeOutRetryMax) {
        ShowStatusNow("TimeOutRetryオーバー");
        // Written here because EndStep takes no result, and so no failure text, from a stopped
        // run.
        m_pParam->m_strFailure = "時間内に応答がありません（" + zb::UrlAddress(m_pParam->m_strUrl) + "）";
        m_state = ST_GIVEN_UP;
        return;
    }
    ++m_nTimeOutRetry;
    Restart();
}

// A stalled page that is plain HTML and ends like a complete page is taken as it is.
bool CVornHttpSession::AcceptCompletePage()
{
    CRun& run = *m_current.run;
    // A gzip body is refused because it is decoded only after a full transfer, so its end cannot
    // be judged here.
    if (run.gzip || run.conType.find("html") == std::string::npos || run.body.empty() ||
        !EndsLikeHtml(run.body, m_pParam->workKind))
        return false;
    ShowStatusNow("終了");
    CollectResults(run);
    m_state = ST_COMPLETE;
    return true;
}

void CVornHttpSession::Retry()
{
    // A maximum of 3 allows three restarts, four runs in all. Time-outs and second retries have
    // counters of their own.
    if (m_nRetry < m_pParam->m_nRetryMax) {
        ++m_nRetry;
        Restart();
        return;
    }
    ShowStatusNow("Retryオーバー");
    m_state = ST_GIVEN_UP;
}

bool CVornHttpSession::Retry2()
{
    if (m_nRetry2 < m_pParam->m_nRetry2Max) {
        ++m_nRetry2;
        Restart();
        return true;
    }
    // False leaves the state at ST_COMPLETE for the engine's skip rule. Giving up returns true,
    // and the state tells the engine the rest.
    if (m_pParam->m_fSkipRetryOver) return false;
    ShowStatusNow("Retryオーバー");
    m_state = ST_GIVEN_UP;
    return true;
}

void CVornHttpSession::Abort(bool now)
{
    if (m_state.load() != ST_RUNNING) {
        if (m_current.run) m_current.run->Stop();
        m_state = ST_GIVEN_UP;
        return;
    }
    const int64_t start = NowMs();
    int shownSeconds = 0;
    while (!now && m_state.load() == ST_RUNNING) {
        const int seconds = static_cast<int>((NowMs() - start) / 1000);
        // With a grace of 5 seconds the loop ends when the sixth full second has passed, or sooner
        // when the worker finishes by itself.
        if (seconds > m_settings.nAbortGraceSec) break;
        if (seconds != shownSeconds) {
            shownSeconds = seconds;
            ShowStatus(VornFormat("終了処理中(%ds)", seconds));
        }
        PumpOnce(1);
    }
    int expected = ST_RUNNING;
    // Fails when the worker ended during the grace; there is then nothing left to stop.
    if (m_state.compare_exchange_strong(expected, ST_STOPPING)) {
        if (!StopRunningWorker(now ? m_settings.nAbortNowStopWaitMs : m_settings.nAbortStopWaitMs)) AbandonWorker();
    }
    // Also replaces ST_COMPLETE, so a result that arrived during the abort is not handed to the
    // owner.
    m_state = ST_GIVEN_UP;
    FlushStatus();
}

void CVornHttpSession::OutputFile(const std::string& path)
{
    // An empty answer creates no file and leaves m_strFile without an extension.
    if (m_pParam->m_loadedSize == 0 || m_pParam->m_downBuff.empty()) {
        AddLog(__FILE__, __LINE__, "CVornHttpSession::OutputFile", "m_loadedSize <= 0");
        return;
    }
    bool known = true;
    const std::string extension = CParamHttp::ExtensionOf(m_pParam->m_strConType, known);
    if (!known)
        AddLog(__FILE__, __LINE__, "CVornHttpSession::OutputFile", "m_strConType:" + m_pParam->m_strConType);
    const std::string name = path + "." + extension;
    m_pParam->m_strFile = name;
    // A failed write is shown in the status line only; the request still counts as a success, and
    // the owner is called.
    if (!CReplacingFile::WriteWhole(name, std::string_view(m_pParam->m_downBuff.data(), m_pParam->m_loadedSize),
                                    CReplacingFile::ELink::Replace))
        ShowStatusNow("FileError:" + name);
}

// ---- status line and log -------------------------------------------------------------------

void CVornHttpSession::ShowStatusLocked(const std::string& text)
{
    // The caller holds m_lock. A text equal to the last one is dropped, so repeated progress
    // reports do not fill the queue.
    if (text == m_strLastStatus) return;
    m_strLastStatus = text;
    m_statusQueue.push_back(m_strTaskNo + m_strTitle + ":" + text);
    // Bounds the queue while the interface thread is busy: the oldest text goes, the newest stays.
    if (m_statusQueue.size() > 64) m_statusQueue.pop_front();
}

void CVornHttpSession::ShowStatus(const std::string& text)
{
    std::lock_guard<std::mutex> guard(m_lock);
    ShowStatusLocked(text);
}

void CVornHttpSession::ShowStatusNow(const std::string& text)
{
    ShowStatus(text);
    FlushStatus();
}

void CVornHttpSession::FlushStatus()
{
    std::deque<std::string> texts;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Taken out under the lock but shown outside it, so that a slow window does not hold up
        // the worker. Without a window the texts are dropped.
        texts.swap(m_statusQueue);
    }
    IHttpStatusWindow* window = m_pParam ? m_pParam->m_hStatusWnd : nullptr;
    if (!window) return;
    for (const std::string& text : texts) window->SetWindowText(text);
}

void CVornHttpSession::WorkerStatus(CRun& run, const std::string& text)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Tested under the same lock as the queueing, so the session cannot switch to another run
    // between the two.
    if (IsCurrent(run)) ShowStatusLocked(text);
}

// A failure of the exchange: the status line says in Japanese what failed and where; the
// library's own text, without line breaks and at most 255 characters, goes to the log.
void CVornHttpSession::WorkerError(CRun& run, const zb::CInetResult& result)
{
    std::string text = result.message.substr(0, 255);
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }),
               text.end());
    // Set before the two calls below, which use it; CollectResults later carries it into the slot.
    run.failure = zb::InetFailureText(result, zb::UrlAddress(run.info.url));
    WorkerLog(run, __LINE__, run.failure + ": " + text);
    WorkerStatus(run, run.failure);
}

void CVornHttpSession::WorkerLog(CRun& run, int line, const std::string& text, const std::string& memo)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Logs the address held by the run itself, which fits the worker's own request.
    if (IsCurrent(run)) AddLogLocked(__FILE__, line, "VornHttpThread", text, memo, run.urlForLog);
}

void CVornHttpSession::AddLog(const char* file, int line, const char* func, const std::string& text,
                              const std::string& memo)
{
    std::lock_guard<std::mutex> guard(m_lock);
    AddLogLocked(file, line, func, text, memo, m_strUrlForLog);
}

void CVornHttpSession::AddLogLocked(const char* file, int line, const char* func, const std::string& text,
                                    const std::string& memo, const std::string& url)
{
    // Each entry already ends in a line break, so this one leaves a blank line between two
    // entries.
    if (!m_strLog.empty()) m_strLog += '\n';
    const std::string where = CErrorReporter::StripDrive(file);
    m_strLog += text.empty() ? VornFormat("%s(%d) : %s", where.c_str(), line, func)
                             : VornFormat("%s(%d) : [%s] ", where.c_str(), line, func) + text;
    m_strLog += "\n  [" + LocalTimeText() + "] " + url;
    if (!memo.empty()) m_strLog += "\n///memo///\n" + memo + "\n";
    if (m_strLog.back() != '\n') m_strLog += '\n';
}

std::string CVornHttpSession::GetLog() const
{
    // The copy is made under the lock, since a worker may be adding an entry at the same time.
    std::lock_guard<std::mutex> guard(m_lock);
    return m_strLog;
}
