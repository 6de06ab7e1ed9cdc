/*
 * Turns the chart parameters into display text, rows 0 to 3 for the areas and row 4 for the volume
 * pane.
 */
#include "chart/model/AreaRatioStatus.h"

#include "chart/model/ChartParam.h"
#include "platform/Text.h"

SAreaRatioStatus SAreaRatioStatus::Make(const CChartParam& param)
{
    static const char* const kHeadings[] = {"日足チャートを下記の様に設定します。", "週足チャートを下記の様に設定します。",
                                            "月足チャートを下記の様に設定します。"};
    SAreaRatioStatus s;
    // The period is used as an index unchecked, so it must be 0 to 2.
    s.heading = kHeadings[param.GetPeriod()];
    for (int area = 0; area < 4; ++area) {
        s.state[area] = CChartParam::GetKindName(param.GetAreaKind(area));
        s.ratio[area] = zb::Sprintf("%.2f", param.GetAreaRatio(area));
    }
    // The volume averages alone are enough for the pane to count as shown.
    s.state[4] = param.IsDispVol() || param.IsDispIdouVol(1000) ? "表示" : "表示しない";
    s.ratio[4] = zb::Sprintf("%.2f", param.GetVolRatio());
    return s;
}
