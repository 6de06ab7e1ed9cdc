// "csvファイルのインポート": the user picks CSV files of daily bars and they are added to the
// history files (CCsvBarImport); the dialog shows the file, stock and date at work and the
// outcome of the last line. 中止 stops the import before the next line, and so do Escape and the
// close box (the window then closes once the import has stopped).
#pragma once

#include "collect/CsvBarImport.h"

#include <wx/dialog.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

class wxButton;
class wxStaticText;
class wxTextCtrl;

class CDlgInport3 : public wxDialog, private ICsvImportView {
public:
    explicit CDlgInport3(wxWindow* pParent);

    static constexpr int IDC_BPATH = 1680;
    static constexpr int IDC_ABORT = 32809;
    static constexpr int IDC_GROUP = 2488;
    static constexpr int IDC_PATH = 2197;
    static constexpr int IDC_COUNTER = 2391;
    static constexpr int IDC_CODE = 2392;
    static constexpr int IDC_NAME = 2487;
    static constexpr int IDC_DATE = 2397;
    static constexpr int IDC_RESULT = 2481;

    // "参照": chooses the files and imports them.
    void OnBnClickedBpath();
    // The files the user chose; empty when the choice was cancelled. The open-file dialog
    // unless replaced.
    std::function<std::vector<std::string>(wxWindow*)> m_fnChooseFiles;

    std::string Text(int nId) const;

private:
    void SetButtonState(bool bIdle);
    void SetText(int nId, const std::string& text);
    void ShowFile(int k, int n, const std::string& path) override;
    void ShowStock(const std::string& code, const std::string& name) override;
    void ShowDate(const CDateTime& date) override;
    void ShowOutcome(const std::string& text) override;

    // The date shown last and the one waiting for the next refresh: a label per line would
    // cost more than the line.
    void FlushDate();
    std::string m_strPendingDate;
    std::chrono::steady_clock::time_point m_lastDateShown{};
    bool m_bImporting = false;
    std::atomic<bool> m_bCancel{false};
    wxButton* m_pClose = nullptr;
    wxButton* m_pBrowse = nullptr;
    wxButton* m_pAbort = nullptr;
    wxTextCtrl* m_pResult = nullptr;
};
