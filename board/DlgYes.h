// A small notice: one centred text and OK.
#pragma once

#include <wx/dialog.h>

#include <string>

class CDlgYes : public wxDialog {
public:
    explicit CDlgYes(wxWindow* pParent);
    int ShowModal() override;

    std::string m_strText;

protected:
    // Builds the controls: the text (2480), OK and, when bCancel, "ｷｬﾝｾﾙ".
    void BuildControls(bool bCancel);
};
