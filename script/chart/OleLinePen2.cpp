/*
 * Gives scripts a line pen whose two setters write drawing conditions and end points into pen data
 * shared with the chart. Conditions are checked before any of them is stored, and both setters
 * write under the site's lock.
 */
#include "script/chart/OleLinePen2.h"

#include "script/chart/ChartScriptSite.h"
#include "script/chart/PenConditions.h"

COleLinePen2::COleLinePen2(const CChartScriptSite* site, std::shared_ptr<CLinePenData> data)
    : m_pSite(site), m_data(std::move(data))
{
}

const zb::vbs::CVbsClassInfo* COleLinePen2::GetClassInfo() const
{
    using C = COleLinePen2;
    static const zb::vbs::CVbsHostClass<C> info = [] {
        zb::vbs::CVbsHostClass<C> c("COleLinePen2");
        c.Method<&C::SetCnd>("SetCnd");
        c.Method<&C::SetData>("SetData");
        return c;
    }();
    return &info;
}

bool COleLinePen2::SetCnd(int16_t area, int32_t style, int16_t width, int32_t mode)
{
    // The empty pattern skips the pattern test. The check runs before the lock is taken, so
    // reports are made without it and a refusal leaves the old conditions whole.
    const bool ok = zb::chartscript::CheckPenConditions(area, std::nullopt, style, width, mode, [&](const std::string& m) {
        m_pSite->Report("COleLinePen2::SetCnd", m);
    });
    if (!ok)
        return false;
    std::lock_guard<std::mutex> lock(m_pSite->Lock());
    m_data->m_nArea = area;
    m_data->m_nStyle = style;
    m_data->m_nWidth = width;
    m_data->m_nRop = mode;
    return true;
}

bool COleLinePen2::SetData(int32_t x1, double value1, int32_t x2, double value2, bool flag, int32_t colour)
{
    std::lock_guard<std::mutex> lock(m_pSite->Lock());
    m_data->m_dX1 = x1;
    m_data->m_dValue1 = value1;
    m_data->m_dX2 = x2;
    m_data->m_dValue2 = value2;
    m_data->m_bFlag = flag;
    // The cast keeps the bit pattern: -1 from a script is stored as 0xFFFFFFFF.
    m_data->m_crColour = std::uint32_t(colour);
    return true;
}
