// The line pen of chart scripts (ZBObjLinePen): one straight segment between two points given as
// chart x positions and values of one area. The data is shared with the chart document's pen
// slot, which the view paints.
#pragma once

#include "chart/model/ScriptPens.h"
#include "script/vbs/HostClass.h"

#include <cstdint>
#include <memory>
#include <string>

class CChartScriptSite;

class COleLinePen2 : public zb::vbs::CVbsObject {
public:
    COleLinePen2(const CChartScriptSite* site, std::shared_ptr<CLinePenData> data);
    const zb::vbs::CVbsClassInfo* GetClassInfo() const override;

    bool SetCnd(int16_t area, int32_t style, int16_t width, int32_t mode);
    bool SetData(int32_t x1, double value1, int32_t x2, double value2, bool flag, int32_t colour);

    const CChartScriptSite* m_pSite;   // the chart and run that made the object

private:
    std::shared_ptr<CLinePenData> m_data;
};
