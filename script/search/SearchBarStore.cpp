/*
 * Serves bar requests from a handful of kept reads and goes to the history file when none reaches
 * deep enough. A request runs through Serve, which looks for a kept read with Find and lets Fill
 * replace or add one from the file; Read then copies out the newest bars, while ReadWhole hands
 * over the whole kept read. The use counter stamped in Serve decides which read gives way, and the
 * read id tells ReadWhole whether a series is already up to date.
 */
#include "script/search/SearchBarStore.h"

#include "series/HistBarStream.h"
#include "series/HistQuotes2.h"
#include "series/HistRows.h"

#include <algorithm>

CSearchBarStore::CSearchBarStore() = default;
CSearchBarStore::~CSearchBarStore() = default;

void CSearchBarStore::Close()
{
    // The use and id counters run on across a close, so a `held` from before it cannot match a
    // later read and the series is filled again.
    m_reads.clear();
    m_stream.reset();
    m_nFileReads = 0;
}

CSearchBarStore::SRead* CSearchBarStore::Find(const std::string& code, int period, double base, bool adjust)
{
    for (const auto& r : m_reads)
        if (r->code == code && r->period == period && r->base == base && r->adjust == adjust)
            return r.get();
    return nullptr;
}

CSearchBarStore::SRead& CSearchBarStore::Fill(const std::string& code, int period, const CDateTime& base,
                                              bool adjust, int need)
{
    // A kept read of the same key that is too shallow is refilled in place, so no key is held
    // twice.
    SRead* slot = Find(code, period, base.GetDate(), adjust);
    if (!slot && m_reads.size() < kKeptReads)
        slot = m_reads.emplace_back(std::make_unique<SRead>()).get();
    // With no slot free, the read served longest ago gives way.
    if (!slot)
        slot = std::min_element(m_reads.begin(), m_reads.end(), [](const auto& a, const auto& b) {
                   return a->lastUse < b->lastUse;
               })->get();
    // A request for 30 bars reads 100, one for 250 reads 250, and 0 or less reads the whole
    // history.
    const int limit = need <= 0 ? 0 : std::max(need, kMinRead);
    if (!m_stream)
        m_stream = std::make_unique<CHistBarStream>();
    if (!m_read)
        m_read = std::make_unique<CHistQuotes2>();
    CHistQuotes2& read = *m_read;
    // The slot is only taken over once the read succeeded: a failed read keeps nothing.
    const int count = m_stream->Read(read, code, period, base, CDateTime(0.0), adjust, limit);
    ++m_nFileReads;
    slot->id = ++m_nLastId;
    slot->code = code;
    slot->seriesCode = read.m_strCode;
    slot->period = period;
    slot->base = base.GetDate();
    slot->adjust = adjust;
    slot->limit = limit;
    // Fewer bars than asked for means the history ended: 60 bars on a limit of 100 can serve a
    // request of any depth.
    slot->complete = limit == 0 || count < limit;
    // The slot's old bars go to the next read, which then needs no new memory.
    std::swap(slot->bars, read.m_dqQuote);
    return *slot;
}

CSearchBarStore::SRead& CSearchBarStore::Serve(const std::string& code, int period, const CDateTime& base,
                                               bool adjust, int need)
{
    SRead* r = Find(code, period, base.GetDate(), adjust);
    if (!r || !(r->complete || (need > 0 && need <= r->limit)))
        r = &Fill(code, period, base, adjust, need);
    r->lastUse = ++m_nUse;
    return *r;
}

int CSearchBarStore::Read(CHistQuotes2& series, const std::string& code, int period, const CDateTime& base,
                          bool adjust, int need)
{
    const SRead* r = &Serve(code, zb::series::NormalPeriod(period), base, adjust, need);
    const size_t held = r->bars.size();
    // A short history gives what it has; the copy starts at held - want, so the newest bars are
    // taken, oldest first.
    const size_t want = need <= 0 ? held : std::min(held, size_t(need));
    series.m_dqQuote.clear();
    series.m_strCode = r->seriesCode;
    for (size_t k = held - want; k < held; ++k)
        series.m_dqQuote.push_back(r->bars[k]);
    return int(want);
}

int CSearchBarStore::ReadWhole(CHistQuotes2& series, uint64_t& held, const std::string& code, int period,
                               const CDateTime& base, bool adjust, int need)
{
    const SRead& r = Serve(code, zb::series::NormalPeriod(period), base, adjust, need);
    if (held != r.id) {
        series.m_dqQuote = r.bars;
        series.m_strCode = r.seriesCode;
        held = r.id;
    }
    return int(r.bars.size());
}
