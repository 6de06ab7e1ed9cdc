#include "series/SplitFactor.h"

#include <cmath>

#include "platform/jet/JetRetry.h"
#include "platform/jet/JetStatement.h"
#include "series/ReadConnection.h"

namespace {

constexpr double HALF_SECOND = 0.5 / 86400.0;

double RoundPrice(double price, double factor) {
    return std::trunc((price / factor + 0.05) * 10) / 10.0;
}

}  // namespace

void CSplitFactor::Load(const std::string& mdbPath, const std::string& code,
                        const CDateTime& today) {
    m_splits.clear();
    m_nPassed = 0;
    m_dFactor = 1.0;
    zb::jet::RetryOnLocked([&] {
        m_splits.clear();
        const CReadConnection db(mdbPath);
        CJetStatement st(db.Handle(),
            "SELECT \"date\", ratio1, ratio2 FROM bunkatu WHERE code = ? AND \"date\" <= ? "
            "ORDER BY \"date\" DESC");
        st.Bind(1, code);
        st.Bind(2, today.GetDate() + HALF_SECOND);
        while (st.Step()) {
            const Split split{st.GetDouble(0), st.GetDouble(1), st.GetDouble(2)};
            // A ratio of 0 would wipe out or blow up every older price: such a row is no split.
            if (split.ratio1 > 0 && split.ratio2 > 0) m_splits.push_back(split);
        }
    });
}

bool CSplitFactor::Applies(const Split& split, const CDateTime& barDate) {
    return barDate.IsValid() && split.date - barDate.GetDate() >= HALF_SECOND;
}

double CSplitFactor::Next(const CDateTime& barDate) {
    while (m_nPassed < m_splits.size() && Applies(m_splits[m_nPassed], barDate)) {
        const Split& split = m_splits[m_nPassed++];
        m_dFactor = split.ratio2 * m_dFactor / split.ratio1;
    }
    return m_dFactor;
}

double CSplitFactor::For(const CDateTime& barDate) const {
    double factor = 1.0;
    for (const Split& split : m_splits) {
        if (!Applies(split, barDate)) break;
        factor = split.ratio2 * factor / split.ratio1;
    }
    return factor;
}

void CSplitFactor::Adjust(CQuoteRec& bar, double factor) {
    bar.close = RoundPrice(bar.close, factor);
    bar.open = RoundPrice(bar.open, factor);
    bar.high = RoundPrice(bar.high, factor);
    bar.low = RoundPrice(bar.low, factor);
    bar.volume = int64_t(std::trunc(double(bar.volume) * factor));
    bar.value = std::trunc(double(bar.volume) * bar.close / 1000);
}
