/*
 * Each call opens the clipboard through a scoped locker, which closes it on every return path.
 */
#include "app/WxClipboard.h"

#include <wx/clipbrd.h>

bool CWxClipboard::SetText(const std::string& strUtf8)
{
    wxClipboardLocker lock;
    if (!lock)
        return false;
    // The clipboard takes ownership of the data object, so it is not deleted here.
    return wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(strUtf8)));
}

bool CWxClipboard::GetText(std::string& strUtf8)
{
    wxClipboardLocker lock;
    if (!lock || !wxTheClipboard->IsSupported(wxDF_UNICODETEXT))
        return false;
    wxTextDataObject data;
    if (!wxTheClipboard->GetData(data))
        return false;
    strUtf8 = data.GetText().utf8_string();
    return true;
}
