/*
 * Builds the deletion statement for a period and reads or corrects one stock's bar of one day.
 * Dates are cut to their day and matched as a half-open range, so bars stored with a time of day
 * are found too.
 */
#include "collect/HistMaint.h"

#include "db/hist/HistDB.h"
#include "platform/jet/DaoDatabase.h"

namespace {

double DayOf(const CDateTime& date) { return date.DatePart().GetDate(); }

// A bar is stored at the start of its day; the range form also finds one stored with a time.
constexpr const char* kDayCondition = "code = ?1 AND \"date\" >= ?2 AND \"date\" < ?3";

} // namespace

// Values are pushed in the order of the "?" marks. The end day is included: 1 to 3 March becomes
// from 1 March to before 4 March. An open period without bNeedWhere addresses the whole table.
std::string CHistMaint::DeleteStatement(const SDelPeriod& period, bool bNeedWhere, std::vector<CJetValue>& params)
{
    params.clear();
    std::string strWhere;
    if (period.m_bStart) {
        strWhere = "(\"date\" >= ?)";
        params.push_back(CJetValue::Date(DayOf(period.m_start)));
    }
    if (period.m_bEnd) {
        strWhere += std::string(strWhere.empty() ? "" : " AND ") + "(\"date\" < ?)";
        params.push_back(CJetValue::Date(DayOf(period.m_end) + 1.0));
    }
    if (strWhere.empty() && bNeedWhere)
        strWhere = "(code IS NOT NULL)";
    return "DELETE FROM data" + (strWhere.empty() ? std::string() : " WHERE " + strWhere);
}

std::optional<CHistBar> CHistMaint::ReadBar(CHistDB& hist, const std::string& code, CDateTime date)
{
    CDaoDatabase db;
    db.Open(hist.GetHistDBPath(code), false, true);
    // Should the day hold several rows, the earliest is taken.
    CJetStatement st = db.Prepare(std::string("SELECT valstart, valhight, vallow, valend, sell FROM data WHERE ") +
                                  kDayCondition + " ORDER BY \"date\" LIMIT 1");
    st.Bind(1, code);
    st.Bind(2, CJetValue::Date(DayOf(date)));
    st.Bind(3, CJetValue::Date(DayOf(date) + 1.0));
    if (!st.Step())
        return std::nullopt;
    CHistBar bar;
    bar.m_dOpen = st.GetDouble(0);
    bar.m_dHigh = st.GetDouble(1);
    bar.m_dLow = st.GetDouble(2);
    bar.m_dClose = st.GetDouble(3);
    bar.m_nVolume = st.GetInt64(4);
    return bar;
}

bool CHistMaint::WriteBar(CHistDB& hist, const std::string& code, CDateTime date, const CHistBar& bar)
{
    CDaoDatabase db;
    db.Open(hist.GetHistDBPath(code));
    // The list position gives the parameter number, so the order of the values must follow ?1 to
    // ?8. Nothing is inserted: a day without a row changes none and gives false.
    const int64_t nChanged = db.Execute(
        std::string("UPDATE data SET valstart = ?4, valhight = ?5, vallow = ?6, valend = ?7, sell = ?8 WHERE ") +
            kDayCondition,
        {code, CJetValue::Date(DayOf(date)), CJetValue::Date(DayOf(date) + 1.0), bar.m_dOpen, bar.m_dHigh, bar.m_dLow,
         bar.m_dClose, bar.m_nVolume});
    return nChanged > 0;
}
