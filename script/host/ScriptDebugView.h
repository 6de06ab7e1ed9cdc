// The window that shows where a debug run has stopped. The script host calls it on the script
// thread with copies of what it shows; the window hands them to the interface thread and
// answers later through CVornScript::ResumeDebug or CVornScript::CloseDebugger.
#pragma once

#include "script/vbs/Engine.h"

#include <vector>

struct SScriptBreak {
    int nLine = 0;                                     // 1-based line of the next statement
    std::vector<zb::vbs::SVbsStackFrame> stack;        // innermost first
    std::vector<zb::vbs::SVbsVariableInfo> locals;     // of the innermost frame
};

class IScriptDebugView {
public:
    virtual ~IScriptDebugView() = default;
    // The script stopped before the statement at `where`; it waits for an answer.
    virtual void OnScriptBreak(const SScriptBreak& where) = 0;
    // The script has left its code (ended, failed or was stopped).
    virtual void OnScriptLeft() = 0;
};
