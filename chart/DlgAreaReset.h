// Dialog 163 "表示領域の調整": the chart could not show every indicator and volume area at the
// heights set, so it uses the default heights; OK keeps them in the settings, Cancel uses
// them this time only.
#pragma once

#include <wx/dialog.h>

class CDlgAreaReset : public wxDialog {
public:
    explicit CDlgAreaReset(wxWindow* pParent);
};
