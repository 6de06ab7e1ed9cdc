// The general settings sheet "環境設定" with its four pages; it edits a CAmbiSheetData, which
// the caller commits when the sheet ends with OK.
#pragma once

#include "app/model/AmbiSheetData.h"

#include <wx/propdlg.h>

class CProPageBord;
class CProPageChart;
class CProPageGroup;
class CProWebUser;

class CProSheetAmbi : public wxPropertySheetDialog {
public:
    CProSheetAmbi(wxWindow* pParent, CAmbiSheetData& data);

    int ShowModal() override;
    // OK: every page takes its controls' values; a page that refuses keeps the sheet open.
    void OnOK();
    CAmbiSheetData& GetData() { return m_data; }

    CProPageGroup* m_pPageGroup = nullptr;
    CProPageBord* m_pPageBord = nullptr;
    CProPageChart* m_pPageChart = nullptr;
    CProWebUser* m_pPageWeb = nullptr;

private:
    CAmbiSheetData& m_data;
};
