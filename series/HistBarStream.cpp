#include "series/HistBarStream.h"

#include <algorithm>

#include "db/hist/HistDB.h"
#include "platform/jet/JetRetry.h"
#include "series/HistQuotes2.h"
#include "series/HistRows.h"

using namespace zb::series;

CHistBarStream::CHistBarStream() = default;
CHistBarStream::~CHistBarStream() = default;

CJetStatement& CHistBarStream::Rows(const std::string& code, bool hasUpper, bool hasLower) {
    const std::string path = HistoryFileOf(code);
    auto found = m_files.find(path);
    if (found == m_files.end()) {
        std::unique_ptr<SFile> file;
        zb::jet::RetryOnLocked([&] { file = std::make_unique<SFile>(path); });
        found = m_files.emplace(path, std::move(file)).first;
    }
    CJetStatement& st = found->second->rows[(hasUpper ? 2 : 0) + (hasLower ? 1 : 0)];
    if (!st.IsValid()) {
        // Newest row first, so that a bar limit stops the walk early.
        std::string sql = std::string(HIST_ROW_COLUMNS) + " WHERE code = ?";
        if (hasUpper) sql += " AND \"date\" <= ?";
        if (hasLower) sql += " AND \"date\" >= ?";
        st = CJetStatement(found->second->db.Handle(), sql + " ORDER BY \"date\" DESC");
    }
    return st;
}

int CHistBarStream::Read(CHistQuotes2& series, const std::string& code, int period,
                         const CDateTime& upper, const CDateTime& lower, bool adjust, int limit) {
    const CHistDB::SDateBounds bounds = CHistDB::QuoteDateBounds(period, upper, lower);
    series.m_dqQuote.clear();
    series.m_strCode = code;
    CJetStatement& st = Rows(code, bounds.m_dUpper > 0, bounds.m_dLower > 0);
    struct SResetOnExit {
        CJetStatement& st;
        ~SResetOnExit() { st.Reset(); }
    } reset{st};
    int index = 1;
    st.Bind(index++, code);
    if (bounds.m_dUpper > 0) st.Bind(index++, bounds.m_dUpper);
    if (bounds.m_dLower > 0) st.Bind(index++, bounds.m_dLower);
    // The series' own reader of a statement: ReadMdb's rules for the splits, the index codes and
    // the bar limit.
    return std::max(0, series.ReadRows(&st, adjust, limit, period));
}
