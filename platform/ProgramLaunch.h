// Starting outside programs (the web browser) without a shell: the program is found on the
// PATH and run with an argument vector, so no text given to it is ever parsed as a command.
#pragma once

#include <string>
#include <vector>

namespace zb {

// The full path of a program found on the PATH (or given with a path); empty when absent.
std::string FindProgram(const std::string& strName);

// Starts argv[0] (a path) with the arguments of argv, detached from this process: the
// program is not waited for and leaves no zombie. False when argv is empty or the program
// could not be started.
bool LaunchDetached(const std::vector<std::string>& argv);

} // namespace zb
