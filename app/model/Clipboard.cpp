/*
 * Passes text between callers and the one installed clipboard, whose pointer is shared by all
 * functions here.
 */
#include "app/model/Clipboard.h"

#include "app/model/ZembraxAppCore.h"

namespace {

// Not owned: replacing it deletes nothing, so the installer must keep the object alive.
IClipboard* g_pClipboard = nullptr;

} // namespace

IClipboard* GetClipboard()
{
    return g_pClipboard;
}

void SetClipboard(IClipboard* pClipboard)
{
    g_pClipboard = pClipboard;
}

bool CAppClipboard::ToClip(const std::string& strText)
{
    if (strText.empty())
        return true;
    if (g_pClipboard && g_pClipboard->SetText(strText))
        return true;
    // Without an application core the failure goes unreported, and only the return value tells of
    // it.
    if (CZembraxAppCore* pCore = GetAppCore())
        pCore->m_errReporter.Report(ZB_HERE, "CZembraxApp::ToClip", "クリップボードに書き込めませんでした。", true);
    return false;
}

bool CAppClipboard::GetClipText(std::string& strText)
{
    if (!g_pClipboard || !g_pClipboard->GetText(strText))
        return false;
    return !strText.empty();
}
