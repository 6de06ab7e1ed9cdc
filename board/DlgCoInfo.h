// The company information window (modeless, "企業情報"): for the stock chosen in its stock
// list (the board's entries or a chart's list) the fundamentals and splits, the user's dated
// memos with paging, adding, deleting and overwriting, the collected chart images (one or four
// at a time) and the business-composition pie. It keeps its place (WPos "Info", bit 128) and
// tells its owner when it closes; the owner then destroys it.
#pragma once

#include "board/model/CoInfoFacts.h"
#include "board/model/CoInfoImages.h"
#include "board/model/CoInfoMemos.h"

#include <wx/dialog.h>

#include <functional>
#include <string>

class CChartDocData;
class CDaoException;
class CEntryCombo;
class CZembraxDocData;
class wxButton;
class wxListCtrl;
class wxPanel;
class wxStaticText;
class wxTextCtrl;

class CDlgCoInfo : public wxDialog {
public:
    // Control ids of the window.
    enum {
        IDC_STOCK = 1862, IDC_PREV_STOCK = 1657, IDC_NEXT_STOCK = 1658,
        IDC_MEMO = 2079, IDC_MEMO_DATE = 2078, IDC_MEMO_WEEKDAY = 2478, IDC_MEMO_PAGE = 2394,
        IDC_MEMO_OLDEST = 1694, IDC_MEMO_OLDER = 1607, IDC_MEMO_NEWER = 1664, IDC_MEMO_NEWEST = 1609,
        IDC_MEMO_CLEAR = 1618, IDC_MEMO_OVERWRITE = 1662, IDC_MEMO_ADD = 1660, IDC_MEMO_DELETE = 1661,
        IDC_IMAGE_DATE = 2004, IDC_IMAGE_WEEKDAY = 2384, IDC_IMAGE_PAGE = 2383,
        IDC_IMAGE_OLDEST = 1636, IDC_IMAGE_OLDER = 1610, IDC_IMAGE_NEWER = 1620, IDC_IMAGE_NEWEST = 1611,
        IDC_IMAGE_LAYOUT = 1651, IDC_IMAGE_DELETE = 1613, IDC_IMAGE_AREA = 2431, IDC_PIE = 2432,
        IDC_COMPOSITION = 2393, IDC_INFO_LIST = 2168
    };

    explicit CDlgCoInfo(wxWindow* pOwner);

    // Source kind 0: the board's entries; 1: a chart's list of stocks. The owner sets the kind,
    // the source and m_strCode before Create.
    int m_nSourceKind = 0;
    const CZembraxDocData* m_pBoardDoc = nullptr;
    const CChartDocData* m_pChartDoc = nullptr;
    std::string m_strCode;
    // Told when the window closes: 1 by "戻る", 2 by cancel (Esc, the close box).
    std::function<void(int)> m_fnClosed;

    // Creates and shows the window for the owner's stock; false for an unknown source kind.
    bool Create();

    // Shows the stock of a list entry; false when it has no row in the table of stocks or the
    // database failed (the caption and the code have changed even then).
    bool DispInfo(int nIndex);

    // The two layouts of the image area: one image, or the four newest from the current one
    // in the quadrants top right, top left, bottom right, bottom left.
    bool m_bFourImages = false;
    std::string m_strComposition;

    // Painting of the image area and of the pie (also into an off-screen device).
    void PaintImages(wxDC& dc, const wxRect& rc);
    const CCoInfoMemos& GetMemos() const { return m_memos; }
    const CCoInfoImages& GetImages() const { return m_images; }
    wxListCtrl* GetInfoList() const { return m_lstInfo; }
    CEntryCombo* GetStockList() const { return m_cmbStock; }

    // The command handlers (the buttons call them).
    void OnMemoAdd();
    void OnMemoDelete();
    void OnMemoOverwrite();
    void OnMemoMove(CCoInfoMemos::EMove move);
    void OnImageMove(CCoInfoImages::EMove move);
    void OnImageLayout();
    void OnImageDelete();
    void OnStockStep(int nStep);

private:
    void BuildControls();
    void FillStockList();
    void SelectStock(const std::string& strCode);
    void ShowFacts(const SCoInfoFacts& facts);
    void ShowMemo();
    void ShowNoMemo();
    void EnableMemoButtons(bool bPaging, bool bEdit);
    void ShowChartImage();
    void ShowNoChartImage();
    void OnMemoDateLeft();
    // The memo text, or false (with a message) when it is too long or the date is invalid.
    bool TakeMemoInput(CDateTime& date, std::string& strText);
    bool Ask(const std::string& strText);
    void Tell(const std::string& strText);
    void MemoFailed(const char* pszWhat, const CDaoException& e);
    void EndWindow(int nResult);
    void SetText(int nId, const std::string& strText);
    void Enable(int nId, bool bEnable);

    wxWindow* m_pOwner;
    CEntryCombo* m_cmbStock = nullptr;
    wxListCtrl* m_lstInfo = nullptr;
    wxTextCtrl* m_edtMemo = nullptr;
    wxTextCtrl* m_edtMemoDate = nullptr;
    wxPanel* m_pImageArea = nullptr;
    wxPanel* m_pPie = nullptr;
    CCoInfoMemos m_memos;
    CCoInfoImages m_images;
    CDateTime m_dtMemo;
    CDateTime m_dtImage;
    bool m_bClosing = false;
};
