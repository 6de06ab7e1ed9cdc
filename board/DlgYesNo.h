// A small question: one centred text with OK and "ｷｬﾝｾﾙ", centred on the screen.
#pragma once

#include "board/DlgYes.h"

class CDlgYesNo : public CDlgYes {
public:
    explicit CDlgYesNo(wxWindow* pParent) : CDlgYes(pParent) {}
    int ShowModal() override;
};
