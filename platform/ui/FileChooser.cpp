/*
 * Builds the choosers' texts from UTF-8 literals; a filter is its label and its pattern, joined by
 * "|".
 */
#include "platform/ui/FileChooser.h"

namespace zbui {

wxString FileChooserTitle(bool bSave)
{
    return wxString::FromUTF8(bSave ? "名前を付けて保存" : "ファイルを開く");
}

wxString FileFilter(const char* pszKind, const char* pszExt)
{
    const wxString ext = wxString::FromUTF8(pszExt);
    return wxString::FromUTF8(pszKind) + wxString::FromUTF8("ファイル (*.") + ext + ")|*." + ext;
}

} // namespace zbui
