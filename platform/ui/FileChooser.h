// Titles and filters of the file choosers in the program's language. The toolkit's own
// defaults ("Select a file", "csv files") are English whatever the desktop speaks.
#pragma once

#include <wx/string.h>

namespace zbui {

// "ファイルを開く" for choosing existing files, "名前を付けて保存" for a file to write.
wxString FileChooserTitle(bool bSave);
// One filter entry: FileFilter("CSV", "csv") is "CSVファイル (*.csv)|*.csv".
wxString FileFilter(const char* pszKind, const char* pszExt);

} // namespace zbui
