// The chart's print preview: the toolkit's preview window with a print button that only asks
// for printing (the chart prints once the preview has closed, so it prints with the header and
// footer) and a settings button for the page setup. Either button closes the preview; the
// owner learns how it ended and prints or opens the preview anew.
#pragma once

#include <wx/print.h>

#include <functional>

class CMyPreviewView2 : public wxPreviewFrame {
public:
    enum { ID_SETTINGS = 2223 };
    // How the preview ended: print now, or show it again with new settings.
    using EndFn = std::function<void(bool bPrint, bool bRebuild)>;
    // fnSettings runs the page setup; the preview is rebuilt whatever it answers.
    CMyPreviewView2(wxPrintPreview* pPreview, wxWindow* pParent, std::function<void()> fnSettings, EndFn fnEnd);

    bool m_bPrintRequested = false;

protected:
    void CreateControlBar() override;

private:
    void OnClose(wxCloseEvent& event);

    std::function<void()> m_fnSettings;
    EndFn m_fnEnd;
    bool m_bRebuild = false;
};
