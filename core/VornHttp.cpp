/*
 * Drives the sessions from the interface thread in passes: a short sleep, the interface's events,
 * then one session's stall check and state. Browsing goes round the sessions until one is idle and
 * starts the request there; BrowseEndWait takes them in order and moves on when each is idle.
 * HandleState turns a finished run into its next step: the owner's answer, a repeat, idle again,
 * or false to end the operation. Session i keeps a pointer to slot i, so the two belong together
 * for the engine's life.
 */
#include "core/VornHttp.h"

#include "core/ErrorReporter.h"
#include "core/ReportLog.h"
#include "core/VornHttpSession.h"
#include "core/VornHttpText.h"
#include "platform/UserServices.h"

#include <chrono>
#include <cstdio>

namespace {

constexpr int kMaxSkips = 10;

}  // namespace

CVornHttp::CVornHttp(IBrowseOwner* owner, int sessions, IHttpStatusWindow* const* statusWnds,
                     CErrorReporter* reporter)
    : m_pOwner(owner), m_settings(CVornHttpSettings::Current())
{
    if (!reporter) m_ownReporter = std::make_unique<CErrorReporter>();
    // From here on m_pReporter is set, whether the reporter is the caller's or the engine's own.
    m_pReporter = reporter ? reporter : m_ownReporter.get();
    Construct(sessions);
    // Must follow Construct, which settles the session count: the caller's array has to hold that
    // many entries.
    if (statusWnds) m_statusWnds.assign(statusWnds, statusWnds + m_nSessions);
}

CVornHttp::CVornHttp(IBrowseOwner* owner, IHttpStatusWindow* statusWnd, CErrorReporter* reporter)
    : CVornHttp(owner, 1, statusWnd ? &statusWnd : nullptr, reporter)
{
}

void CVornHttp::Construct(int sessions)
{
    m_nSessions = sessions < 1 ? 1 : sessions;
    // The slots get their final number before a session starts: Start keeps the slot's address,
    // and a later resize could move the records away from under it.
    m_slots.resize(static_cast<size_t>(m_nSessions));
    for (int i = 0; i < m_nSessions; ++i) {
        m_sessions.push_back(std::make_unique<CVornHttpSession>(m_settings, [this] {
            {
                // Runs on the worker's thread. The flag is set under the lock so that a run ending
                // between the waiter's test and its sleep still wakes it; if nobody waits, the
                // flag ends the next pause at once.
                std::lock_guard<std::mutex> guard(m_wakeLock);
                m_fWoken = true;
            }
            m_wake.notify_one();
        }));
    }
}

// Live workers are stopped and joined before anything they use goes away.
CVornHttp::~CVornHttp()
{
    // The workers' wake-up uses m_wakeLock and m_wake, which are declared after m_sessions and so
    // destroyed before it. Leaving the join to the members' own destruction would be too late.
    for (auto& session : m_sessions) session->StopAndJoin();
    // Read after the joins, when no worker can add to a log any more, and before the sessions go.
    const std::string logs = CollectLogs();
    if (!logs.empty() && logs != "\n") {
        m_pReporter->m_arrReport.push_back(logs);
        // An own reporter disappears with the engine; its texts then survive in the report log, if
        // that is on.
        CReportLog::Append(logs);
    }
    m_sessions.clear();
}

int CVornHttp::GetSessionState(int i) const { return m_sessions[static_cast<size_t>(i)]->GetState(); }

std::string CVornHttp::CollectLogs() const
{
    std::string text;
    for (int i = 0; i < m_nSessions; ++i) {
        const std::string log = m_sessions[static_cast<size_t>(i)]->GetLog();
        if (log.empty() || log == "\n") continue;
        text += VornFormat("[TaskNo:%d]\n", i) + log;
        if (i != m_nSessions - 1) text += '\n';
    }
    return text;
}

// One pass's pause. The transfers run on the workers, which sleep in the library's own wait on
// their sockets; this side sleeps too, until the session it waits for (`watch`, or any with -1)
// is no longer running, a run ended, or the pause is over, for the interface's events and the
// stall watch. Then pending interface events and the sessions' queued status lines.
void CVornHttp::ServicePause(int watch)
{
    auto news = [&] {
        if (m_fWoken) return true;
        // A watch of 2 looks at session 2 alone. With -1 a single idle session is already news, so
        // Browsing does not sleep while it could hand its request over.
        for (int i = watch < 0 ? 0 : watch; i < (watch < 0 ? m_nSessions : watch + 1); ++i)
            if (m_sessions[static_cast<size_t>(i)]->GetState() != CVornHttpSession::ST_RUNNING) return true;
        return false;
    };
    {
        std::unique_lock<std::mutex> guard(m_wakeLock);
        m_wake.wait_for(guard, std::chrono::milliseconds(kPauseMs), news);
        m_fWoken = false;
    }
    // The events handled here may bring a cancel, which is why both waiting loops test m_fCancel
    // right after this call.
    UserServices().PumpEvents();
    for (auto& session : m_sessions) session->FlushStatus();
}

// A cancel given before the run began belongs to no run of this engine.
void CVornHttp::BeginRun()
{
    if (m_bInRun) return;
    m_bInRun = true;
    m_fCancel.store(false);
    m_fCancelNow.store(false);
}

bool CVornHttp::EndRun(bool result)
{
    m_bInRun = false;
    return result;
}

bool CVornHttp::Browsing(CParamHttp& request)
{
    // Opens a run just for its first request. The false returns below leave the run open: it is
    // BrowseEndWait that closes it.
    BeginRun();
    for (int i = 0;; i = (i + 1) % m_nSessions) {
        ServicePause(-1);
        if (m_fCancel.load()) return false;
        CVornHttpSession& session = *m_sessions[static_cast<size_t>(i)];
        session.TimeOutRetryCheck();
        if (!HandleState(i, "CVornHttp::Browsing")) return false;
        // The state is read again because HandleState may just have freed this session or
        // restarted it. An idle slot may be overwritten: its result has been dealt with.
        if (session.GetState() != CVornHttpSession::ST_IDLE) continue;
        CParamHttp& slot = m_slots[static_cast<size_t>(i)];
        if (!slot.CopyFrom(request)) return false;
        // CopyFrom has taken over the caller's slot number and window, so the engine's own values
        // must be set after it.
        slot.m_nSlot = i;
        IHttpStatusWindow* window = m_statusWnds.empty() ? nullptr : m_statusWnds[static_cast<size_t>(i)];
        slot.m_hStatusWnd = window;
        request.m_hStatusWnd = window;
        return session.Start(&slot);
    }
}

// The wait keeps a cancel that came after Browsing returned: the caller may be held between
// the two while another thread (or the user's 中断) cancels.
bool CVornHttp::BrowseEndWait(bool wait)
{
    if (!wait) {
        AbortAll();
        return EndRun(false);
    }
    // The index moves on when session i is idle; after a retry the loop stays with it. Later
    // sessions run on meanwhile, and their results wait in their slots, so the owner is called
    // here in slot order, not in order of completion.
    for (int i = 0; i < m_nSessions;) {
        ServicePause(i);
        if (m_fCancel.load()) {
            AbortAll();
            return EndRun(false);
        }
        CVornHttpSession& session = *m_sessions[static_cast<size_t>(i)];
        session.TimeOutRetryCheck();
        if (!HandleState(i, "CVornHttp::BrowseEndWait")) return EndRun(false);
        if (session.GetState() == CVornHttpSession::ST_IDLE) ++i;
    }
    return EndRun(true);
}

// A wait past the engine's deadline stops every running request at once and ends (reported once).
bool CVornHttp::PastDeadline()
{
    if (std::chrono::steady_clock::now() < m_deadline) return false;
    if (!m_bDeadlineReported) {
        m_bDeadlineReported = true;
        m_pReporter->Report(ZB_HERE, "CVornHttp::HandleState", "deadline: the run's time is over", false);
    }
    m_fCancelNow.store(true);
    AbortAll();
    return true;
}

void CVornHttp::AbortAll()
{
    // The exchange uses the request up: one Cancel(true) shortens one AbortAll. A passed deadline
    // shortens each of them.
    const bool now = m_fCancelNow.exchange(false) || std::chrono::steady_clock::now() >= m_deadline;
    for (auto& session : m_sessions) session->Abort(now);
}

// Acts on a session's state; false stops the waiting operation.
bool CVornHttp::HandleState(int i, const char* place)
{
    // Tested before the state, so a result that is ready after the deadline no longer reaches the
    // owner.
    if (PastDeadline()) return false;
    CVornHttpSession& session = *m_sessions[static_cast<size_t>(i)];
    const CParamHttp& slot = m_slots[static_cast<size_t>(i)];
    const int state = session.GetState();
    session.FlushStatus();   // what the worker showed before it ended
    switch (state) {
    case CVornHttpSession::ST_GIVEN_UP:
    case CVornHttpSession::ST_START_FAILED:
        return false;
    case CVornHttpSession::ST_COMPLETE:
        return SendSuccess(i);
    case CVornHttpSession::ST_HTTP_ERROR:
        return HttpStatusRule(i, place);
    case CVornHttpSession::ST_RESET:
        if (!slot.m_fEServerRestIgnore) {
            session.AddLog(__FILE__, __LINE__, place, "RHTTP_SERVER_RESET_ERROR");
            return false;
        }
        session.AddLog(__FILE__, __LINE__, place, "RHTTP_SERVER_RESET_ERROR:m_fEServerRestIgnore(true)");
        // An ignored failure counts as a finished request: the session is free again, and the
        // owner is not called.
        session.SetState(CVornHttpSession::ST_IDLE);
        return true;
    case CVornHttpSession::ST_REDIRECT_FAILED:
        if (!slot.m_fERedirectIgnore) {
            session.AddLog(__FILE__, __LINE__, place, "RHTTP_REDIRECT_FAILED_ERROR");
            return false;
        }
        session.AddLog(__FILE__, __LINE__, place, "RHTTP_REDIRECT_FAILED_ERROR:m_fERedirectIgnore(true)");
        session.SetState(CVornHttpSession::ST_IDLE);
        return true;
    default:
        return true;
    }
}

bool CVornHttp::HttpStatusRule(int i, const char* place)
{
    CVornHttpSession& session = *m_sessions[static_cast<size_t>(i)];
    const CParamHttp& slot = m_slots[static_cast<size_t>(i)];
    session.AddLog(__FILE__, __LINE__, place,
                   VornFormat("RHTTP_HTTPCODE_ERROR:%d, m_fECodeIgnore:%d", slot.m_nStatusCode, slot.m_fECodeIgnore ? 1 : 0));
    // Comes before the test of m_fECodeIgnore, so a request that ignores error statuses is given
    // up here too. The 503 rule below also ignores that flag.
    if (slot.m_nStatusCode == 999 && CVornHttpSettings::IsUnder(slot.m_strUrl, m_settings.strPortalOrigin)) {
        m_pReporter->Report(__FILE__, __LINE__, place,
                            "Yahooのアクセス規制になった可能性があります。\n"
                            "1-2時間程度データの取得が出来ないかもしれません",
                            true);
        session.SetState(CVornHttpSession::ST_GIVEN_UP);
        return false;
    }
    if (slot.m_nStatusCode == 503 && CVornHttpSettings::IsUnder(slot.m_strUrl, m_settings.strGoogleFinanceUrl))
        return false;
    if (!slot.m_fECodeIgnore) return false;
    session.SetState(CVornHttpSession::ST_IDLE);
    return true;
}

bool CVornHttp::SendSuccess(int i)
{
    CVornHttpSession& session = *m_sessions[static_cast<size_t>(i)];
    CParamHttp& slot = m_slots[static_cast<size_t>(i)];
    // The file is written before the owner is called, so that the owner finds it there and reads
    // its full name in m_strFile.
    if (slot.m_fOutputFile) session.OutputFile(slot.m_strFile);
    const int rc = (m_pOwner && slot.workKind > 0) ? m_pOwner->OnBrowseSuccess(&slot) : BROWSE_RESULT_DONE;
    static const char* const func = "CVornHttp::SendSuccess";
    switch (rc) {
    case BROWSE_RESULT_RETRY:
        // True even when the retries have run out: Retry then leaves ST_GIVEN_UP, and the next
        // HandleState ends the operation.
        session.Retry();
        return true;
    case BROWSE_RESULT_RETRY2:
        // False means that the second retries are used up and the request allows skipping; the
        // state is still ST_COMPLETE, and Skip decides what becomes of it.
        if (session.Retry2()) return true;
        return Skip(i);
    case BROWSE_RESULT_DONE:
        break;
    case BROWSE_RESULT_STOP:
        // The session is freed although the operation ends, since its result has been delivered.
        session.SetState(CVornHttpSession::ST_IDLE);
        return false;
    case EXTRA_RESULT_ERR_THROUGH:
        session.AddLog(__FILE__, __LINE__, func, "err:EXTRA_RESULT_ERR_THROUGH");
        break;
    case EXTRA_RESULT_ERR_WARNING:
        session.AddLog(__FILE__, __LINE__, func, "err:EXTRA_RESULT_ERR_WARNING");
        break;
    default:
        session.AddLog(__FILE__, __LINE__, func, VornFormat("unkown retcode:%d", rc));
        break;
    }
    session.SetState(CVornHttpSession::ST_IDLE);
    return true;
}

// A request whose second retries ran out and that may be skipped; the eleventh skip of the
// engine gives the slot up.
bool CVornHttp::Skip(int i)
{
    CVornHttpSession& session = *m_sessions[static_cast<size_t>(i)];
    // Counts over all sessions and runs of the engine; BeginRun does not reset it.
    ++m_nSkip;
    if (m_nSkip <= kMaxSkips) {
        session.ShowStatusNow("skip:Retryオーバー");
        session.SetState(CVornHttpSession::ST_IDLE);
        return true;
    }
    session.ShowStatusNow("SKIP_Retry_Over");
    session.SetState(CVornHttpSession::ST_GIVEN_UP);
    return false;
}
