// The operations on the chart document's slots of script objects: making objects and pens for
// a script and finding the ones a script hands back. Each refusal is reported through the
// run's error path under the caller's trace name and gives null or false.
#pragma once

#include "chart/model/ScriptPens.h"
#include "script/vbs/Object.h"

#include <cstdint>
#include <memory>
#include <string>

class CChartScriptSite;
class COleArrayData;
class COleHistQuote;
class COleInfoData2;

namespace zb::chartscript {

// Objects a script hands in: Nothing, another kind of object, a released one and (for bars and
// standard pens) one without data are refused.
COleArrayData* GetObjArrayData(const CChartScriptSite& site, zb::vbs::CVbsObject* obj, const std::string& func);
COleHistQuote* GetObjHistData(const CChartScriptSite& site, zb::vbs::CVbsObject* obj, const std::string& func);
std::shared_ptr<CStdPenData> GetObjStdPen(const CChartScriptSite& site, zb::vbs::CVbsObject* obj, const std::string& func);

// Objects and pens by slot number.
COleInfoData2* GetInfoData(const CChartScriptSite& site, int num, const std::string& func);
std::shared_ptr<CStdPenData> GetStdPen(const CChartScriptSite& site, int num, const std::string& func);
std::shared_ptr<CLinePenData> GetLinePen(const CChartScriptSite& site, int num, const std::string& func);

// Fill slots 0 to count - 1 with new objects or pens, only when every slot of the kind is empty.
bool CreateHistData(const CChartScriptSite& site, int16_t count, const std::string& func);
bool CreateInfoData(const CChartScriptSite& site, int16_t count, const std::string& func);
bool CreateObjStdPen(const CChartScriptSite& site, int16_t count, const std::string& func);
bool CreateObjLinePen(const CChartScriptSite& site, int16_t count, const std::string& func);

// One new object in the first free slot (empty, or holding a released object). The result
// carries a reference for the caller; the slot keeps its own.
COleArrayData* CreateObjArrayData(const CChartScriptSite& site, const std::string& func);
COleHistQuote* CreateObjHistData(const CChartScriptSite& site, const std::string& func);
COleInfoData2* CreateObjInfoData(const CChartScriptSite& site, const std::string& func);

} // namespace zb::chartscript
