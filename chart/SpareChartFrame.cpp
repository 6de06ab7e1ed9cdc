#include "chart/SpareChartFrame.h"

#include "chart/ChartFrame2.h"
#include "platform/ui/GtkSizes.h"

CChartFrame2* CSpareChartFrame::s_pFrame = nullptr;

void CSpareChartFrame::Prepare()
{
    if (s_pFrame)
        return;
    s_pFrame = new CChartFrame2;
    // Deleted with the program's other windows, it is no longer there to take.
    s_pFrame->m_fnClosed = [] { s_pFrame = nullptr; };
    // The bars' heights and the controls' sizes, worked out now rather than while it opens.
    s_pFrame->GetClientSize();
    CGtkSizes::Measure(s_pFrame);
}

CChartFrame2* CSpareChartFrame::Take()
{
    CChartFrame2* pFrame = s_pFrame;
    s_pFrame = nullptr;
    if (pFrame)
        pFrame->m_fnClosed = nullptr;
    return pFrame;
}
