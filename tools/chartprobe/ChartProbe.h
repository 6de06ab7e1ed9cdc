// What a loaded chart document holds, as text: bar count and dates, price and volume axes,
// compare lines, trades and drawn objects. The probe tool prints it; the chart benchmark prints
// it for the chart it timed.
#pragma once

#include <string>

class CChartDocData;

std::string ChartProbeReport(const CChartDocData& doc);
