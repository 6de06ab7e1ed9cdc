#pragma once
// The polling of the headline window without the window: the six news lists it keeps, one
// polling cycle over the selected sources with its tolerance of failed ones, the stop that
// reaches a fetch while it waits, the countdown between cycles, and the source mask and
// wait kept in the profile.

#include "collect/model/DaytimePage.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CErrorReporter;
class CExtraDataBuf;
class CExtraWebData2;
class CProfileStore;
class IHttpStatusWindow;

class CDaytimePoll {
public:
    static constexpr int kDefaultWait = 180;
    static constexpr int kMinWait = 20;
    static constexpr int kMaxWait = 999;

    CDaytimePoll(CErrorReporter* reporter, IHttpStatusWindow* status);
    ~CDaytimePoll();
    CDaytimePoll(const CDaytimePoll&) = delete;
    CDaytimePoll& operator=(const CDaytimePoll&) = delete;

    // "News-Selected" and "News-Wait" of section Config; a value that is missing or not a
    // number gives the default.
    void LoadSettings(const CProfileStore& profile);
    bool SaveSettings(CProfileStore& profile) const;

    // One cycle: each selected source fetched in its fixed order. False when the stop came or
    // more sources failed than the cycle tolerates; the lists of failed sources stay.
    bool RunCycle();
    // Whether a cycle of `tried` sources with `failed` failures counts as done.
    static bool Tolerated(int tried, int failed);
    // Stops the cycle that runs: the waiting fetch ends at once.
    void Stop();
    bool IsFetching() const { return m_pExtra != nullptr; }
    // The extraction object of a fetch the window makes itself (the quotes), for Stop.
    void Track(CExtraWebData2* pExtra) { m_pExtra = pExtra; }

    std::string Page() const;
    CExtraDataBuf& List(int site) { return *m_lists[static_cast<size_t>(site)]; }

    // The countdown between cycles; times are milliseconds of a steady clock.
    enum class ETick { kNothing, kShow, kCycle };
    void StartCountdown(uint32_t nowMs);
    // What a timer tick at `nowMs` does; `remaining` the seconds to show.
    ETick Tick(uint32_t nowMs, int& remaining);

    uint32_t m_nMask = CDaytimePage::kAllSources;
    int m_nWait = kDefaultWait;
    int m_nTimeOut = 15;
    int m_nReadSize = 2048;
    // The quotes of the board's page (bit kQuotes); the window sets it.
    std::function<bool()> m_fnRefreshQuotes;

private:
    bool FetchSite(int site);

    CErrorReporter* m_pErr;
    IHttpStatusWindow* m_pStatus;
    std::array<std::unique_ptr<CExtraDataBuf>, CDaytimePage::kSites> m_lists;
    CExtraWebData2* m_pExtra = nullptr;   // the object of the fetch that runs
    bool m_bStop = false;
    uint32_t m_nCycleStart = 0;
    uint32_t m_nLastElapsed = 0;
};
