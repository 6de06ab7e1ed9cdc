// Reads the title and filter of the file choosers shown while it lives and cancels them. The
// toolkit's file chooser is the desktop's own dialog, outside the toolkit's list of windows.
#pragma once

#include <wx/filedlg.h>
#include <wx/modalhook.h>

#include <string>

class CChooserReader : public wxModalDialogHook {
public:
    CChooserReader() { Register(); }
    int Enter(wxDialog* pDialog) override
    {
        auto* pChooser = dynamic_cast<wxFileDialog*>(pDialog);
        if (!pChooser)
            return wxID_NONE;
        m_strTitle = pChooser->GetMessage().utf8_string();   // the chooser's title
        m_strFilter = pChooser->GetWildcard().utf8_string();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}

    std::string m_strTitle;
    std::string m_strFilter;
};
