// "ボードの銘柄リスト ⇔ ｸﾘｯﾌﾟボード/TXTﾌｧｲﾙ": moves the board's code list to the clipboard or
// a text file, or puts a list from either onto the board, replacing or extending it. It stays
// open after each exchange.
#pragma once

#include <wx/dialog.h>

#include <string>

class wxRadioButton;
class CZembraxDoc;
class CZembraxView;

class CDlgClipSymbol : public wxDialog {
public:
    explicit CDlgClipSymbol(wxWindow* pParent);
    int ShowModal() override;

    std::string m_strList;
    CZembraxDoc* m_pDoc = nullptr;
    CZembraxView* m_pView = nullptr;
    int m_nKind = 0;       // 0 clipboard, 1 text file
    int m_nDirection = 0;  // 0 from the board, 1 onto the board
    int m_nPasteMode = 0;  // 0 replace, 1 append

    static constexpr int IDC_KIND_CLIP = 2309;
    static constexpr int IDC_KIND_FILE = 2310;
    static constexpr int IDC_FROM_BORD = 2357;
    static constexpr int IDC_TO_BORD = 2358;
    static constexpr int IDC_REPLACE = 2371;
    static constexpr int IDC_APPEND = 2372;
    static constexpr int IDC_START = 1693;

    void OnStart();
    bool PasteList();
    bool CopyToClip();
    bool GetFromClip();
    // The file versions ask for a path; these take it (the path and folder are remembered).
    bool CopyToTXTFile();
    bool CopyToTXTFile(const std::string& strPath);
    bool GetFromTXTFile();
    bool GetFromTXTFile(const std::string& strPath);

private:
    bool OnInitDialog();
    void TakeControls();
    void EnablePasteMode(bool bEnable);
    std::string ChoosePath(bool bSave);
    void RememberPath(const std::string& strPath);

    wxRadioButton* m_pRadio[6] = {};
};
