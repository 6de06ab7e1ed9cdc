#include "series/HistQuotes2_S.h"

#include "series/QuoteAddRule.h"

using namespace zb::series;

CHistQuotes2_S::CHistQuotes2_S() : m_strProvider("Provider=Microsoft.Jet.OLEDB.4.0;") {}

int CHistQuotes2_S::AddData(const CQuoteRec& rec, int period) {
    if (period == 1) return AddDataWeek(rec);
    if (period == 2) return AddDataMonth(rec);
    return AddDataDay(rec);
}

int CHistQuotes2_S::AddDataDay(const CQuoteRec& rec) {
    return AddQuoteBar(m_dqQuote, rec, 0, m_strCode, m_bDateMsg, "CHistQuotes2_S");
}

int CHistQuotes2_S::AddDataWeek(const CQuoteRec& rec) {
    return AddQuoteBar(m_dqQuote, rec, 1, m_strCode, m_bDateMsg, "CHistQuotes2_S");
}

int CHistQuotes2_S::AddDataMonth(const CQuoteRec& rec) {
    return AddQuoteBar(m_dqQuote, rec, 2, m_strCode, m_bDateMsg, "CHistQuotes2_S");
}
