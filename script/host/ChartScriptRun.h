// What the chart script object and its data objects need of the run they belong to: the
// marshaller to the chart's windows and the error path of the script functions.
#pragma once

#include "script/host/ScriptMarshaller.h"

#include <string>

class IChartScriptRun {
public:
    virtual ~IChartScriptRun() = default;

    // A run is in progress (errors and output boxes act only then).
    virtual bool IsRunActive() const = 0;
    // A function reported an error during this run: guarded functions now return their
    // failure value at once.
    virtual bool IsFuncError() const = 0;
    // The error path of every chart script function and data-object method: `function` is
    // the trace name ("CMyScriptObject3::ZBSetYRange"), `message` the Japanese text. Outside a
    // run nothing happens; during one the script is interrupted (or, in a debug run, the
    // debugger shows it) and the run's result box shows the function and the message.
    virtual void ScriptFuncError(const std::string& function, const std::string& message) = 0;
    virtual IScriptMarshaller& Marshaller() = 0;
};
