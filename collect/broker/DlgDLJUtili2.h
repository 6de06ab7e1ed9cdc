// "Zembrax ⇔ MarketSpeed": exchanges stock lists between the board and the broker tool's
// registration groups, intraday-board pages and my-page files, in either direction. It also
// holds the tool's data folder and version, the two settings the exchange depends on; the
// version decides which boards exist and which file format the board file has.
#pragma once

#include "collect/DLJExchange.h"

#include <wx/dialog.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

class CDownData;
class wxRadioButton;
class wxSpinCtrl;
class wxTextCtrl;

class CDlgDLJUtili2 : public wxDialog {
public:
    // The board's entries and count, which the exchange reads and changes.
    CDlgDLJUtili2(wxWindow* pParent, std::vector<CDownData>& bord, int& nCount);
    int ShowModal() override;

    static constexpr std::array<int, 7> kKindIds{2330, 2331, 2333, 2334, 2335, 2336, 2332};
    static constexpr std::array<int, 10> kNumberIds{2337, 2339, 2340, 2341, 2342, 2343, 2344, 2345, 2346, 2338};
    static constexpr int IDC_SPIN = 2531;
    static constexpr int IDC_OVERWRITE = 2371;
    static constexpr int IDC_APPEND = 2372;
    static constexpr int IDC_TO_MS = 2357;
    static constexpr int IDC_FROM_MS = 2358;
    static constexpr int IDC_START = 1693;
    static constexpr int IDC_FOLDER = 3101;
    static constexpr int IDC_BROWSE = 3102;
    static constexpr int IDC_VERSION = 3103;
    static constexpr int IDC_SAVE_SETTINGS = 3104;

    void OnStart();
    void OnKindBoard();
    void OnKindMyPage();
    // Stores the folder and version of the settings fields; the dialog follows the new version.
    bool OnSaveSettings();

    std::string m_strVersion;      // the tool's version text, from the opener
    std::function<void()> m_fnShowFirstPage;
    std::vector<std::string> m_indexCodes;
    int m_nKind = 0;
    int m_nDirection = 0;          // 0 board to tool, 1 tool to board
    int m_nMethod = 0;             // 0 overwrite, 1 append
    int m_nNumber = 0;             // registration number 0 to 9
    bool m_bChanged = false;       // stocks were put onto the board

private:
    void CreateControls();
    void ApplyVersion();
    void TakeControls();
    void OnBrowse();

    std::vector<CDownData>& m_bord;
    int& m_nCount;
    std::array<wxRadioButton*, 7> m_pKind{};
    std::array<wxRadioButton*, 10> m_pNumber{};
    wxRadioButton* m_pMethod[2] = {};
    wxRadioButton* m_pDirection[2] = {};
    wxSpinCtrl* m_pSpin = nullptr;
    wxTextCtrl* m_pFolder = nullptr;
    wxTextCtrl* m_pVersion = nullptr;
};
