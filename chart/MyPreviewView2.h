// The chart's print preview: the toolkit's preview window with a print button that only asks
// for printing (the chart prints once the preview has closed, so it prints with the header and
// footer), a button that shows two pages side by side or one again, and a settings button for
// the page setup. The print and settings buttons close the preview; the owner learns how it
// ended and prints or opens the preview anew.
#pragma once

#include <wx/print.h>

#include <functional>

class CChartPreview;

class CMyPreviewView2 : public wxPreviewFrame {
public:
    enum { ID_NUMPAGE = 58113, ID_SETTINGS = 2223 };
    // How the preview ended: print now, or show it again with new settings.
    using EndFn = std::function<void(bool bPrint, bool bRebuild)>;
    // fnSettings runs the page setup over the preview (its argument, the owner of the setup);
    // the preview is rebuilt whatever it answers.
    using SettingsFn = std::function<void(wxWindow* pOwner)>;
    CMyPreviewView2(CChartPreview* pPreview, wxWindow* pParent, SettingsFn fnSettings, EndFn fnEnd);

    CChartPreview* GetPreview() const { return m_pPreview; }

    bool m_bPrintRequested = false;

protected:
    void CreateControlBar() override;

private:
    void OnClose(wxCloseEvent& event);

    CChartPreview* m_pPreview;
    SettingsFn m_fnSettings;
    EndFn m_fnEnd;
    bool m_bRebuild = false;
};
