// The quote detail page of every stock of a list, one after the other, paced so that the
// portal sees a new request at most once per 1.1 seconds.
#include "web/ExtraWebData2.h"

#include "core/ErrorReporter.h"
#include "core/VornHttpSettings.h"
#include "core/VornTool.h"
#include "platform/Text.h"
#include "platform/UserServices.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

int64_t MsSince(Clock::time_point t0)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
}

}  // namespace

// Keeps the window alive until more than kDetailPauseMs have passed since t0, or the run
// was cancelled. The pump sleeps a little between passes rather than spin.
void CExtraWebData2::PauseSince(std::chrono::steady_clock::time_point t0)
{
    while (MsSince(t0) <= kDetailPauseMs && !IsAborted()) {
        UserServices().PumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool CExtraWebData2::BrowseStockyahooJDetail(uint8_t cookie, uint8_t skip, CExtraDataBuf* pJDataBuf)
{
    static const char* const kTrace = "CExtraWebData2::BrowseStockyahooJDetail";
    if (!pJDataBuf) {
        Report(kTrace, "pJDataBuf == NULL");
        return false;
    }
    if (pJDataBuf->GetMaxStrArray() != MAX_ARRAY_J) {
        Report(kTrace, "GetMaxStrArray() != MAX_ARRAY_J");
        return false;
    }
    const int n = pJDataBuf->GetNowSize();
    CDownload download(*this, kTrace, 1);
    if (!download.Ok()) return false;
    CVornTool tool(m_pErr);
    const std::string origin = CVornHttpSettings::Current().strPortalOrigin;
    constexpr int cntERRMax = 7;
    int cntERR = 0;
    int64_t tDifMax = 0, tDifMin = 60000;
    bool failed = false;
    int r = 0;
    for (; r < n; ++r) {
        const std::string code = pJDataBuf->GetData(CODE_J, static_cast<uint32_t>(r));
        if (code.empty()) {
            Report(kTrace, zb::Sprintf("workNum:%d code = \"\"", r));
            continue;
        }
        const std::string market = pJDataBuf->GetData(MARKET_J, static_cast<uint32_t>(r));
        const std::string siteCode = IsStockCode(code) ? tool.ChangeSiteCode(code, market, 0) : "";
        if (siteCode.empty()) {
            Report(kTrace,
                   zb::Sprintf("err:ChangeSiteCode workNum:%d, code:%s, market:%s", r, ReportQuote(code).c_str(),
                               market.c_str()));
            continue;
        }
        CParamHttp request;
        request.m_strUrl = origin + "/quote/" + siteCode;
        request.m_strFile = zb::Sprintf("%s_YahooDetail%s_%04d", m_strWorkFolder.c_str(), code.c_str(), r);
        request.m_strReferer = request.m_strUrl;
        request.workKind = 23;
        request.workNum = r;
        request.m_pDataBuf = pJDataBuf;
        request.m_fCookie = cookie != 0;
        request.m_fECodeIgnore = true;
        request.m_fSkipRetryOver = DetailSkipPermitted(r, n, skip != 0);
        const Clock::time_point t0 = Clock::now();
        const bool done = download.Wait(download.Request(request));
        const int64_t elapsed = MsSince(t0);
        const int status = download.Slot().m_nStatusCode;
        if (!done) {
            // A cancel keeps the rows before this one; a stop of the parser or the engine
            // fails the run, so that no caller stores a list cut short.
            failed = !IsAborted();
            if (failed)
                SetCause(download.Slot().m_strFailure.empty()
                             ? code + "の株価ページが読めません"
                             : code + "の株価ページが取り込めません：" + download.Slot().m_strFailure);
            break;
        }
        if (status != 200) {
            if (cntERR > cntERRMax) {
                Report(kTrace,
                       zb::Sprintf("ERR: cntERR(%d) > cntERRMax(%d):YahooERR(%d) code:%s", cntERR, cntERRMax, status,
                                   code.c_str()));
                failed = true;
                SetCause(zb::Sprintf("株価ページのエラーが続きました（%sでHTTP %d）", code.c_str(), status));
                break;
            }
            Report(kTrace,
                   zb::Sprintf("contunue(cntERR(%d) =< cntERRMax(%d):YahooERR(%d) code:%s", cntERR, cntERRMax, status,
                               code.c_str()));
            ++cntERR;
        } else {
            tDifMax = std::max(tDifMax, elapsed);
            tDifMin = std::min(tDifMin, elapsed);
        }
        // Paced from the end of this page's wait: the portal then sees more than the pause
        // between two requests whatever the time its answer took to start.
        PauseSince(Clock::now());
        if (IsAborted()) {
            ++r;   // the cancel came after this row was done
            break;
        }
    }
    // With no row done the buffer keeps its size; none of its rows is marked as quoted.
    const bool result = !failed;
    if (result && r > 0) pJDataBuf->SetNowIndex(static_cast<uint32_t>(r - 1));
    Report(kTrace,
           zb::Sprintf("tSleep:%lld, tDifMax:%lld, tDifMin:%lld", static_cast<long long>(kDetailPauseMs),
                       static_cast<long long>(tDifMax), static_cast<long long>(tDifMin)));
    return result;
}

bool CExtraWebData2::DetailSkipPermitted(int row, int rows, bool skip)
{
    // The first pages of a long list tell whether the portal answers at all: never skipped.
    return (rows >= 5 && row <= 2) ? false : skip;
}
