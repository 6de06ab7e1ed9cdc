/*
 * Runs download operations on an HTTP engine and passes each finished request to the parser its
 * work kind selects. A CDownload object opens a run, creates the engine and places it in one of
 * the owner's two slots, where Abort can find it; its destructor undoes this in reverse. Runs nest
 * by a depth counter, and the abort flags live as long as the outermost run. Requests and waits
 * consult those flags, so one cancel also stops the later downloads of the same run.
 */
#include "web/ExtraWebData2.h"

#include "core/ErrorReporter.h"
#include "platform/Text.h"

// Parsers join this table as they land; a request of a kind missing here is reported and
// answered -1, which the engine records and passes over.
const CExtraWebData2::SWorkKind CExtraWebData2::kWorkKinds[] = {
    {1, nullptr},
    {2, &CExtraWebData2::ExtraUnitYahoo},
    {3, &CExtraWebData2::ExtraUnitYahoo2},
    {4, &CExtraWebData2::ExtraRateYAHOO},
    {6, &CExtraWebData2::ExtraRateRAKUTEN},
    {9, &CExtraWebData2::ExtraMarketAsahiKind9},
    {12, &CExtraWebData2::ExtraBunkatuYahoo},
    {16, &CExtraWebData2::ExtraStockYahooU},
    {17, &CExtraWebData2::ExtraSymbolListYahooU},
    {18, &CExtraWebData2::ExtraSinyouzanYahoo},
    {19, &CExtraWebData2::ExtraSinyouzanNikkei},
    {22, nullptr},
    {23, &CExtraWebData2::ExtraStockYahooJDETAIL},
    {24, &CExtraWebData2::ExtraStockYahooUSA},
    {25, &CExtraWebData2::ExtraStockYahooUSA2},
    {26, &CExtraWebData2::ExtraStockGoogleUSA},
    {27, &CExtraWebData2::ExtraStockRakuten},
    {28, &CExtraWebData2::ExtraStockQuick},
    {30, &CExtraWebData2::ExtraStockKyodo},
    {32, &CExtraWebData2::ExtraStockTse},
    {33, &CExtraWebData2::ExtraStockTseI},
    {34, &CExtraWebData2::ExtraStockGoogle},
    {35, &CExtraWebData2::ExtraStockGoogleI},
    {36, &CExtraWebData2::ExtraStockNIKKEI},
};

// When statusWnds is given it must hold at least m_nSessions entries, since that many are copied;
// a session count below 1 is taken as 1.
CExtraWebData2::CExtraWebData2(int sessions, IHttpStatusWindow* const* statusWnds, CErrorReporter* reporter)
    : m_nSessions(sessions < 1 ? 1 : sessions)
{
    if (!reporter) m_ownErr = std::make_unique<CErrorReporter>();
    m_pErr = reporter ? reporter : m_ownErr.get();
    if (statusWnds) m_statusWnds.assign(statusWnds, statusWnds + m_nSessions);
    m_strWorkFolder = m_pErr->m_strProgramFolder;
}

CExtraWebData2::~CExtraWebData2()
{
    delete m_pBrowse;
    delete m_pBrowse2;
}

// The default argument takes the source location at the call, so the report names the caller's
// line and not this one.
void CExtraWebData2::Report(const char* func, const std::string& message, std::source_location where)
{
    m_pErr->Report(where.file_name(), static_cast<int>(where.line()), func, message, false);
}

// Only the step from depth 0 to 1 clears the flags. A download inside a CRun goes from 1 to 2, so
// it keeps a cancel issued earlier in that run.
void CExtraWebData2::BeginRun()
{
    if (m_nRunDepth++ == 0) {
        m_fAbort.store(false);
        m_fAbortNow.store(false);
    }
}

void CExtraWebData2::EndRun()
{
    if (--m_nRunDepth == 0) {
        m_fAbort.store(false);
        m_fAbortNow.store(false);
    }
}

void CExtraWebData2::Abort(bool now)
{
    if (m_nRunDepth == 0) return;
    // Set before m_fAbort, so that code which sees the abort also sees that it is to be immediate.
    if (now) m_fAbortNow.store(true);
    m_fAbort.store(true);
    if (m_pBrowse) m_pBrowse->Cancel(now);
    if (m_pBrowse2) m_pBrowse2->Cancel(now);
}

CExtraWebData2::CDownload::CDownload(CExtraWebData2& owner, const char* trace, int sessions, EEngine which)
    : m_owner(owner), m_ppSlot(which == kSecond ? &owner.m_pBrowse2 : &owner.m_pBrowse)
{
    // An occupied slot refuses the operation. Clearing m_ppSlot tells the destructor that nothing
    // was taken, so it neither deletes the other operation's engine nor ends a run that was not
    // begun.
    if (*m_ppSlot) {
        owner.Report(trace, which == kSecond ? "m_pBrowse2 != NULL" : "m_pBrowse != NULL");
        m_ppSlot = nullptr;
        return;
    }
    owner.BeginRun();
    if (which == kSecond) {
        IHttpStatusWindow* status = owner.m_statusWnds.empty() ? nullptr : owner.m_statusWnds[0];
        m_pEngine = new CVornHttp(&owner, status, owner.m_pErr);
    } else {
        const int count = sessions > 0 ? sessions : owner.m_nSessions;
        std::vector<IHttpStatusWindow*> status(owner.m_statusWnds);
        // The list is fitted to the session count the engine gets: with two windows and three
        // sessions the third entry is null.
        if (!status.empty()) status.resize(static_cast<size_t>(count), nullptr);
        m_pEngine = new CVornHttp(&owner, count, status.empty() ? nullptr : status.data(), owner.m_pErr);
    }
    m_pEngine->SetDeadline(owner.m_deadline);
    *m_ppSlot = m_pEngine;
}

CExtraWebData2::CDownload::~CDownload()
{
    // The slot is emptied before the engine is deleted, so Abort cannot reach an engine that is
    // being destroyed. The run ends last.
    if (!m_ppSlot) return;
    *m_ppSlot = nullptr;
    delete m_pEngine;
    m_owner.EndRun();
}

bool CExtraWebData2::CDownload::Request(CParamHttp& request)
{
    if (!m_pEngine || m_owner.IsAborted()) return false;
    // The flag is read again because a cancel may arrive while Browsing is running.
    return m_pEngine->Browsing(request) && !m_owner.IsAborted();
}

bool CExtraWebData2::CDownload::Wait(bool lastResult)
{
    if (!m_pEngine) return false;
    if (!lastResult || m_owner.IsAborted()) {
        // Abort cancels only the engines that exist at that moment. An engine made later in the
        // same run gets the immediate cancel here, and the wait still takes place so that its
        // requests come to an end.
        if (m_owner.m_fAbortNow.load()) m_pEngine->Cancel(true);
        return m_pEngine->BrowseEndWait(false);
    }
    return m_pEngine->BrowseEndWait(true) && !m_owner.IsAborted();
}

// A listed kind without a parser counts as done, because the operation that sent the request reads
// the page itself. An unlisted kind is reported and answered -1.
int CExtraWebData2::OnBrowseSuccess(CParamHttp* pParam)
{
    for (const SWorkKind& entry : kWorkKinds) {
        if (entry.kind != pParam->workKind) continue;
        return entry.parser ? (this->*entry.parser)(pParam) : BROWSE_RESULT_DONE;
    }
    Report("CExtraWebData2::OnBrowseSuccess", zb::Sprintf("unknown workKind:%d", pParam->workKind));
    return -1;
}
