// The chart document's side of chart scripts: the objects and pens a script made and the
// layout values the script reads.
#include "chart/model/ChartDocData.h"

void CChartDocData::ClearScriptObjects()
{
    m_scriptObjects.Clear();
    DropScriptPens();
}

void CChartDocData::DropScriptPens()
{
    std::lock_guard<std::mutex> lock(m_scriptMutex);
    for (auto& pen : m_pens.m_std) {
        if (pen)
            pen->m_bLive = false;
        pen.reset();
    }
    for (auto& pen : m_pens.m_line) {
        if (pen)
            pen->m_bLive = false;
        pen.reset();
    }
}

void CChartDocData::SetScriptLayout(int plotLeft, int plotRight)
{
    std::lock_guard<std::mutex> lock(m_scriptMutex);
    m_scriptLayout = {true, plotLeft, plotRight};
}

CChartDocData::SScriptLayout CChartDocData::GetScriptLayout() const
{
    std::lock_guard<std::mutex> lock(m_scriptMutex);
    return m_scriptLayout;
}
