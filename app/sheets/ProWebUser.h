// The page "お気に入りの登録" of the general settings sheet: three favourite web sites, each a
// name, an address template with "code" in double quotes where the stock code goes, and the
// codes to use there for the three market indices.
#pragma once

#include "app/model/AmbiSheetData.h"

#include <wx/panel.h>

class wxTextCtrl;

class CProWebUser : public wxPanel {
public:
    // The first control of each text, favourite i adds i: name, address, Nikkei, TOPIX, JASDAQ.
    static constexpr int kTextIds[CAmbiSheetData::kFavoriteTexts] = {2595, 1969, 1975, 1978, 1972};

    CProWebUser(wxWindow* pParent, CAmbiSheetData& data);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    CAmbiSheetData& m_data;
    wxTextCtrl* m_pText[CAmbiSheetData::kFavorites][CAmbiSheetData::kFavoriteTexts] = {};
};
