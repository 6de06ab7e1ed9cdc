// Named points inside the multi-step work on database files (compaction, conversion, the start's
// check). The program never installs a hook; the crash tests install one that ends the process at
// a chosen point, to prove that every point leaves each database whole and openable, and others
// one that holds the work there for as long as they need.
#pragma once

#include <functional>
#include <string>

using HistStepHook = std::function<void(const std::string& step)>;

void SetHistStepHook(HistStepHook hook);
void HistStep(const std::string& step);
