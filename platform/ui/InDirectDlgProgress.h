// A small modeless window that tells the user what a long operation is doing: a task line
// at the top and a sunken progress field below it. It needs no resource: the two text
// controls are laid out from the client size and the font when the window is created.
#pragma once

#include <wx/dialog.h>

class wxStaticText;

class CInDirectDlgProgress : public wxDialog {
public:
    CInDirectDlgProgress() = default;

    // Creates the hidden window owned by pParent (may be null); callers show it themselves.
    virtual bool Create(wxWindow* pParent);

    wxStaticText* GetCaptionText() const { return m_stcCaption; }
    wxStaticText* GetProgressText() const { return m_stcProgress; }

    void SetCaption(const std::string& strText);
    void SetProgress(const std::string& strText);

private:
    bool OnInitDialog();

    wxStaticText* m_stcCaption = nullptr;
    wxStaticText* m_stcProgress = nullptr;
};
