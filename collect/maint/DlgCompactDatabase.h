// "データベースの再構成": compacts the main database and every history file once per opening,
// showing the progress in its text and the report behind "結果詳細".
#pragma once

#include "db/hist/StatusText.h"

#include <wx/dialog.h>

#include <string>

class wxStaticText;

class CDlgCompactDatabase : public wxDialog, public IStatusText {
public:
    explicit CDlgCompactDatabase(wxWindow* pParent);

    static constexpr int IDC_START = 2557;
    static constexpr int IDC_TEXT = 2177;
    static constexpr int IDC_DETAIL = 2276;

    void OnStart();
    void OnDetail();
    // The compaction's progress goes into the explanation text.
    void SetText(const std::string& text) override;

    std::string m_strReport;

private:
    wxStaticText* m_pText = nullptr;
};
