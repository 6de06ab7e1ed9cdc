// The standard pen of chart scripts (ZBObjStdPen): for every bar of the chart two values, a draw
// flag and a colour, drawn as a line, as bars between the values or as full-height marks in one
// area. The pen's data is shared with the chart document's pen slot, which the view paints.
#pragma once

#include "chart/model/ScriptPens.h"
#include "script/vbs/HostClass.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

class CChartScriptSite;
class COleArrayData;

class COleStdPen2 : public zb::vbs::CVbsObject {
public:
    COleStdPen2(const CChartScriptSite* site, std::shared_ptr<CStdPenData> data);
    const zb::vbs::CVbsClassInfo* GetClassInfo() const override;

    // ---- script methods
    bool SetCnd(int16_t area, int16_t pattern, int32_t style, int16_t width, int32_t mode);
    bool SetData(int32_t index, double data1, double data2, bool flag, int32_t colour);
    bool SetAllData(zb::vbs::CVbsObject* array1, zb::vbs::CVbsObject* array2, bool flag, int32_t colour);
    double GetData1(int32_t index) { return GetDataAt(index, 1, "GetData1"); }
    double GetData2(int32_t index) { return GetDataAt(index, 2, "GetData2"); }
    bool IsSetDataArray(zb::vbs::CVbsObject* array1, const std::string& ope, zb::vbs::CVbsObject* array2,
                        zb::vbs::CVbsObject* data1, zb::vbs::CVbsObject* data2, bool flag, int32_t colour);
    bool IsSetDataConst(zb::vbs::CVbsObject* array1, const std::string& ope, double value,
                        zb::vbs::CVbsObject* data1, zb::vbs::CVbsObject* data2, bool flag, int32_t colour);

    double GetDataAt(int32_t index, int which, const char* method);
    // Stores the four values of one bar (no checks; the caller holds the script lock).
    void SetBar(size_t index, double data1, double data2, bool flag, int32_t colour);
    const std::shared_ptr<CStdPenData>& Data() const { return m_data; }

    const CChartScriptSite* m_pSite;   // the chart and run that made the object

private:
    struct SArrayArg {
        zb::vbs::CVbsObject* obj;
        const char* name;
    };
    // Looks the arrays up in order, then checks in order that each has one element per bar.
    bool LookupSized(const char* method, std::initializer_list<SArrayArg> args, COleArrayData** out);
    // The comparison an operator names (1 to 5), 0 after reporting an unknown one.
    int CheckOperator(const char* method, const std::string& ope);
    void Report(const char* method, const std::string& message);
    int Count() const { return int(m_data->m_bars.size()); }

    std::shared_ptr<CStdPenData> m_data;
};
