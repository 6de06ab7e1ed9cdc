// What "設定：領域保存" shows before the chart's area settings are saved: a heading for the
// period, the indicator of each of the four areas, whether the volume pane is shown, and the
// height ratios of the four areas and of the volume pane.
#pragma once

#include <string>

class CChartParam;

struct SAreaRatioStatus {
    static constexpr int kRows = 5;     // areas 1-4, then the volume pane
    std::string heading;
    std::string state[kRows];
    std::string ratio[kRows];

    static SAreaRatioStatus Make(const CChartParam& param);
};
