// What the chart script object and its data objects work on: the chart document (bars, slots,
// pens, settings) and the run they belong to (its error path and the way to the windows).
#pragma once

#include "chart/model/ChartDocData.h"
#include "script/host/ChartScriptRun.h"

#include <mutex>
#include <string>

class CChartScriptSite {
public:
    CChartScriptSite(CChartDocData& doc, IChartScriptRun& run) : m_doc(doc), m_run(run) {}

    CChartDocData& Doc() const { return m_doc; }
    IChartScriptRun& Run() const { return m_run; }
    // The error path: during a run it stops the script (see IChartScriptRun).
    void Report(const std::string& function, const std::string& message) const
    {
        m_run.ScriptFuncError(function, message);
    }
    std::mutex& Lock() const { return m_doc.m_scriptMutex; }

private:
    CChartDocData& m_doc;
    IChartScriptRun& m_run;
};
