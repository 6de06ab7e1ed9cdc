/*
 * Runs the fetches behind the headline page and times the pause between them. RunCycle goes
 * through the selected sources one after another, filling the lists that Page later renders, and
 * judges the result with Tolerated. Stop works from inside a running fetch through m_pExtra, which
 * points at the extraction object in use. After a cycle, StartCountdown sets the base from which
 * Tick measures.
 */
#include "collect/model/DaytimePoll.h"

#include "platform/ProfileStore.h"
#include "web/ExtraDataBuf.h"
#include "web/ExtraWebData2.h"

namespace {

const char* const kSection = "Config";
const char* const kMaskName = "News-Selected";
const char* const kWaitName = "News-Wait";

using Fetch = bool (CExtraWebData2::*)(CExtraDataBuf*, int, int);
// The fetch of each site, in the order of CDaytimePage::kSiteTable.
const Fetch kFetches[CDaytimePage::kSites] = {
    &CExtraWebData2::BrowseNEWSNikkei,  &CExtraWebData2::BrowseNEWSMainichi, &CExtraWebData2::BrowseNEWSAsahi,
    &CExtraWebData2::BrowseNEWSYomiuri, &CExtraWebData2::BrowseNEWSSankei,   &CExtraWebData2::BrowseNEWSYahoo,
};

}  // namespace

CDaytimePoll::CDaytimePoll(CErrorReporter* reporter, IHttpStatusWindow* status) : m_pErr(reporter), m_pStatus(status)
{
    for (auto& list : m_lists) list = std::make_unique<CExtraDataBuf>(4, 10, 10, reporter);
}

CDaytimePoll::~CDaytimePoll() = default;

void CDaytimePoll::LoadSettings(const CProfileStore& profile)
{
    // The kind is checked first, so a value stored as something other than an integer falls back
    // to the default.
    const auto read = [&](const char* name, int def) {
        return profile.GetKind(kSection, name) == CProfileStore::Kind::Int ? profile.GetInt(kSection, name, def) : def;
    };
    m_nMask = static_cast<uint32_t>(read(kMaskName, static_cast<int>(CDaytimePage::kAllSources)));
    m_nWait = read(kWaitName, kDefaultWait);
}

bool CDaytimePoll::SaveSettings(CProfileStore& profile) const
{
    return profile.WriteInt(kSection, kMaskName, static_cast<int>(m_nMask)) &&
           profile.WriteInt(kSection, kWaitName, m_nWait);
}

// One failure is accepted for 2 or 3 sources and two for 4 or more; a single source must succeed.
// With nothing tried the cycle counts as done.
bool CDaytimePoll::Tolerated(int tried, int failed)
{
    if (tried <= 1) return failed == 0;
    if (tried <= 3) return failed < 2;
    return failed < 3;
}

bool CDaytimePoll::FetchSite(int site)
{
    IHttpStatusWindow* status[] = {m_pStatus};
    CExtraWebData2 extra(1, m_pStatus ? status : nullptr, m_pErr);
    m_pExtra = &extra;
    const bool ok = (extra.*kFetches[site])(m_lists[static_cast<size_t>(site)].get(), m_nTimeOut, m_nReadSize);
    // The object lives on this stack frame, so the pointer must be cleared before returning or
    // Stop would reach a destroyed object.
    m_pExtra = nullptr;
    return ok;
}

bool CDaytimePoll::RunCycle()
{
    // Cleared at the start, so a stop requested before this call does not carry into the cycle.
    m_bStop = false;
    int tried = 0, failed = 0;
    if (m_nMask & CDaytimePage::kQuotes) {
        ++tried;
        // A missing callback counts as a failed source.
        if (!m_fnRefreshQuotes || !m_fnRefreshQuotes()) ++failed;
        if (m_bStop) return false;
    }
    for (int site = 0; site < CDaytimePage::kSites; ++site) {
        if (!(m_nMask & CDaytimePage::kSiteTable[static_cast<size_t>(site)].bit)) continue;
        ++tried;
        if (!FetchSite(site)) ++failed;
        // Checked after every fetch, because an aborted one merely returns; a stopped cycle
        // reports false however many sources succeeded.
        if (m_bStop) return false;
    }
    return Tolerated(tried, failed);
}

void CDaytimePoll::Stop()
{
    m_bStop = true;
    // The user waits for the stop: a page that comes a byte at a time must not hold it for the
    // grace the engine gives a download to end by itself.
    if (m_pExtra) m_pExtra->Abort(true);
}

std::string CDaytimePoll::Page() const
{
    CDaytimePage::Lists lists;
    for (size_t i = 0; i < lists.size(); ++i) lists[i] = m_lists[i].get();
    return CDaytimePage::BuildPage(m_nMask, lists);
}

void CDaytimePoll::StartCountdown(uint32_t nowMs)
{
    m_nCycleStart = nowMs;
    m_nLastElapsed = 0;
}

CDaytimePoll::ETick CDaytimePoll::Tick(uint32_t nowMs, int& remaining)
{
    // Unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFF00 to
    // 0x3E8 is 1256 ms, so 1 second.
    const uint32_t elapsed = (nowMs - m_nCycleStart) / 1000;
    // Ticks within the same second give nothing, and so does the first second after
    // StartCountdown.
    if (elapsed == m_nLastElapsed) return ETick::kNothing;
    remaining = m_nWait - static_cast<int>(elapsed);
    // With a wait of 180, second 180 still shows 0 and second 181 asks for the cycle. That branch
    // leaves m_nLastElapsed alone, so later ticks keep asking until StartCountdown runs again.
    if (static_cast<uint32_t>(m_nWait) >= elapsed) {
        m_nLastElapsed = elapsed;
        return ETick::kShow;
    }
    return ETick::kCycle;
}
