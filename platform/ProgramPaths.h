// Where the program keeps its files.
#pragma once

#include <string>

// The program folder, ending with '/': $ZEMBRAX_HOME when set; else the executable's folder
// when it is writable; else $XDG_DATA_HOME/zembrax (~/.local/share/zembrax), created on demand.
std::string ProgramFolder();
// The full path of the running executable (/proc/self/exe).
std::string ExecutablePath();
// The profile (settings) file: in the program folder when $ZEMBRAX_HOME is set, else
// $XDG_CONFIG_HOME/zembrax (~/.config/zembrax), created on demand.
std::string ProfilePath();

namespace zb {
using ::ExecutablePath;
using ::ProfilePath;
using ::ProgramFolder;
} // namespace zb
