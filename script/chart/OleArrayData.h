// The numeric array of chart scripts (ZBObjArrayData): a list of doubles indexed from 0, filled
// from bars, pens, element by element or by calculations on other arrays; element i of a series
// belongs to bar i, and an element without a value holds NO_VALUE_MARK.
#pragma once

#include "chart/model/ScriptSlotObject.h"
#include "script/vbs/HostClass.h"

#include <cstdint>
#include <deque>
#include <string>

class CChartScriptSite;

class COleArrayData : public CScriptSlotObject {
public:
    explicit COleArrayData(const CChartScriptSite* site);
    const zb::vbs::CVbsClassInfo* GetClassInfo() const override;

    // ---- script methods
    bool Init(int32_t count, double value);
    double GetData(int32_t index);
    bool CalArray(zb::vbs::CVbsObject* array1, const std::string& ope, zb::vbs::CVbsObject* array2, int32_t shift);
    bool CalConst(zb::vbs::CVbsObject* array, const std::string& ope, double value);
    bool SetStdPenData1(zb::vbs::CVbsObject* pen) { return SetStdPenData(pen, 1); }
    bool SetStdPenData2(zb::vbs::CVbsObject* pen) { return SetStdPenData(pen, 2); }
    bool SetHistData(zb::vbs::CVbsObject* hist, const std::string& kind);
    int32_t GetCnt();
    void Release();
    bool SetData(int32_t index, double value);
    bool CalMA(zb::vbs::CVbsObject* array, int16_t term);
    bool CalEMA(zb::vbs::CVbsObject* array, int16_t term);
    bool CalSTD(zb::vbs::CVbsObject* array, int16_t term);
    bool CalMax(zb::vbs::CVbsObject* array, int16_t term);
    bool CalMin(zb::vbs::CVbsObject* array, int16_t term);
    bool CalMaxEx(zb::vbs::CVbsObject* array, int16_t term, double limit);
    bool CalMinEx(zb::vbs::CVbsObject* array, int16_t term, double limit);
    bool CalCross(zb::vbs::CVbsObject* array1, zb::vbs::CVbsObject* array2);
    bool CalABS(zb::vbs::CVbsObject* array);

    // Reports the release under `method` and gives false once the array was released.
    bool CheckValid(const std::string& method);
    // Copies the first (1) or second (2) values of a standard pen.
    bool SetStdPenData(zb::vbs::CVbsObject* pen, int which);
    // Sets the size, keeping the elements up to it and filling new ones with `fill`; error 7
    // (nothing changed) when the run's memory budget cannot take the new elements.
    void Resize(size_t size, double fill);
    // What the object holds with `count` elements.
    static size_t Bytes(size_t count);

    const CChartScriptSite* m_pSite;   // the chart and run that made the object
    std::deque<double> m_decData;
    zb::vbs::CVbsCharge m_charge;      // the elements, on the memory budget of the run that made them

private:
    // The valid and bound checks every method begins with.
    bool Begin(const char* method);
    void Report(const char* method, const std::string& message);
    // The shared frame of the window calculators: `calc` gets the copied source.
    template <class Calc>
    bool CalWindow(const char* method, zb::vbs::CVbsObject* array, Calc calc);
};
