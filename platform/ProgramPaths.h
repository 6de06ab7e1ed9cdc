// Where the program keeps its files.
#pragma once

#include <string>

// A file of this name beside the executable makes that folder the program folder (a portable
// install that carries its data with it).
inline constexpr const char* kPortableMarker = "zembrax.portable";

// The program folder, ending with '/': $ZEMBRAX_HOME when set (created when missing); else the
// executable's folder when it holds the portable marker; else $XDG_DATA_HOME/zembrax
// (~/.local/share/zembrax), created on demand. Never the build tree by chance, so that
// deleting a build never deletes a user's data.
std::string ProgramFolder();
// The same choice for an executable in strExeDir.
std::string ProgramFolderBeside(const std::string& strExeDir);
// The program's report log: report.log in the program folder when $ZEMBRAX_HOME is set or the
// install is portable, else in $XDG_STATE_HOME/zembrax (~/.local/state/zembrax), created on
// demand.
std::string ReportLogPath();
// Whether a file can be made in the folder (tried, not judged from the permission bits).
bool IsWritableFolder(const std::string& strFolder);
// The full path of the running executable (/proc/self/exe).
std::string ExecutablePath();
// The profile (settings) file: in the program folder when $ZEMBRAX_HOME is set, else
// $XDG_CONFIG_HOME/zembrax (~/.config/zembrax), created on demand.
std::string ProfilePath();

namespace zb {
using ::ExecutablePath;
using ::IsWritableFolder;
using ::kPortableMarker;
using ::ProfilePath;
using ::ProgramFolder;
using ::ProgramFolderBeside;
using ::ReportLogPath;
} // namespace zb
