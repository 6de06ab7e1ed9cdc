/*
 * Keeps one process-wide callback and passes it each step name; an empty one is skipped.
 */
#include "db/hist/HistStep.h"

#include <utility>

namespace {
HistStepHook& Hook()
{
    static HistStepHook hook;
    return hook;
}
} // namespace

void SetHistStepHook(HistStepHook hook)
{
    Hook() = std::move(hook);
}

void HistStep(const std::string& step)
{
    if (Hook())
        Hook()(step);
}
