// "ユーザ定義": a modal editor for the body of one generated script routine, shown between
// the routine's fixed first lines (m_strHead) and its fixed last line (m_strFoot). On OK the
// caller takes m_strBody back (lines end with CR LF); cancel leaves it as it was.
#pragma once

#include <wx/dialog.h>

#include <string>

class wxTextCtrl;

class CDlgVBSEditCut : public wxDialog {
public:
    enum { IDC_BODY = 2047, IDC_HEAD = 2433, IDC_FOOT = 2426 };

    explicit CDlgVBSEditCut(wxWindow* pParent);
    int ShowModal() override;

    std::string m_strBody;
    std::string m_strHead;
    std::string m_strFoot;

    wxTextCtrl* GetBodyBox() const { return m_pBody; }

private:
    void OnOK(wxCommandEvent& event);

    wxTextCtrl* m_pBody = nullptr;
};
