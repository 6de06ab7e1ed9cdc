#include "series/HistBarStream.h"

#include <algorithm>

#include "db/hist/HistDB.h"
#include "platform/jet/JetRetry.h"
#include "series/HistQuotes2.h"
#include "series/HistRows.h"

using namespace zb::series;

CHistBarStream::CHistBarStream() = default;
CHistBarStream::~CHistBarStream() = default;

CHistBarStream::SFile& CHistBarStream::File(const std::string& code) {
    const std::string path = HistoryFileOf(code);
    auto found = m_files.find(path);
    if (found == m_files.end()) {
        std::unique_ptr<SFile> file;
        zb::jet::RetryOnLocked([&] { file = std::make_unique<SFile>(path); });
        found = m_files.emplace(path, std::move(file)).first;
    }
    return *found->second;
}

CJetStatement& CHistBarStream::Rows(SFile& file, bool hasUpper, bool hasLower, bool spelling) {
    CJetStatement& st = file.rows[(spelling ? 4 : 0) + (hasUpper ? 2 : 0) + (hasLower ? 1 : 0)];
    if (!st.IsValid()) {
        // Newest row first, so that a bar limit stops the walk early; the code is known, so the
        // bars leave it out.
        std::string sql = std::string(spelling ? "SELECT code FROM data" : HIST_BAR_COLUMNS) + " WHERE code = ?";
        if (hasUpper) sql += " AND \"date\" <= ?";
        if (hasLower) sql += " AND \"date\" >= ?";
        st = CJetStatement(file.db.Handle(), sql + " ORDER BY \"date\" DESC" + (spelling ? " LIMIT 1" : ""));
    }
    return st;
}

void CHistBarStream::Bind(CJetStatement& st, const std::string& code, double upper, double lower) {
    int index = 1;
    st.Bind(index++, code);
    if (upper > 0) st.Bind(index++, upper);
    if (lower > 0) st.Bind(index++, lower);
}

int CHistBarStream::Read(CHistQuotes2& series, const std::string& code, int period,
                         const CDateTime& upper, const CDateTime& lower, bool adjust, int limit) {
    const CHistDB::SDateBounds bounds = CHistDB::QuoteDateBounds(period, upper, lower);
    series.m_dqQuote.clear();
    series.m_strCode = code;
    SFile& file = File(code);
    const bool hasUpper = bounds.m_dUpper > 0, hasLower = bounds.m_dLower > 0;
    struct SResetOnExit {
        CJetStatement& st;
        ~SResetOnExit() { st.Reset(); }
    };
    if (adjust && !IsIndexCode(code, false)) {
        // Split adjustment finds the splits by the newest row's own spelling of the code.
        CJetStatement& spelling = Rows(file, hasUpper, hasLower, true);
        SResetOnExit reset{spelling};
        Bind(spelling, code, bounds.m_dUpper, bounds.m_dLower);
        if (spelling.Step()) ReadCodeCell(spelling, series.m_strCode);
    }
    CJetStatement& st = Rows(file, hasUpper, hasLower, false);
    SResetOnExit reset{st};
    Bind(st, code, bounds.m_dUpper, bounds.m_dLower);
    // The series' own reader of a statement: ReadMdb's rules for the splits, the index codes and
    // the bar limit.
    return std::max(0, series.ReadRows(&st, adjust, limit, period));
}
