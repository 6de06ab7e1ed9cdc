// The frame that the screening dialogs share: the saved-condition names, the target of the
// stocks on the board or all stocks, the search, file output and OK buttons, the hit count and
// the result list over the kind's work table. OK replaces the board's entries with the hits (at
// most 5000, the user told of the rest); Cancel and the close box leave the board alone. The
// window keeps its place in profile section WPos under the kind's key and option bit.
//
// A kind adds its own conditions above the frame's controls and says how it searches. The frame
// keeps the kind's settings as named conditions (table ScrCnd) through the four buttons beside
// the names; the kind only turns its controls into a row and back.
#pragma once

#include "board/lists/model/InfoFields.h"
#include "db/ScrCndUi.h"
#include "platform/ui/IconArt.h"
#include "platform/ui/OwnerModalDialog.h"
#include "screen/ScreenCondBody.h"
#include "screen/model/ScreenPass.h"

#include <wx/dialog.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDaoDatabase;
class CDaoException;
class CMyListCtrl3;
class CScrCndRow;
class CScreenCondition;
class CZembraxDB;
class CZembraxDocData;
class wxBoxSizer;
class wxButton;
class wxComboBox;
class wxRadioButton;
class wxSizer;
class wxStaticText;

class CDlgScreenFrame : public COwnerModalDialog, public IScrCndDialog {
public:
    // A kind's two target radios: their texts and ids, and whether "all stocks" stands first.
    struct STarget {
        const char* pszBoard;
        int nBoardId;
        const char* pszAll;
        int nAllId;
        bool bAllFirst;
    };

    // What one screening kind is.
    struct SKind {
        int nType;                 // 1 snapshot ... 5 script: saved-condition type and list kind
        const char* pszCaption;
        const char* pszTable;      // the work table of the result list
        const char* pszWPosKey;    // "S1" gives WPos/S1x, S1y, S1cx, S1cy
        unsigned nWPosBit;         // its bit of WPos/Opt
        const char* pszOutName;    // default name of the file output
        const char* pszBoardTitle; // the board's title after OK
        const char* pszClass;      // names the kind's saved-condition errors: "CDlgSarch"
        int nIcon;                 // the window's small icon (CIconArt)
        STarget target;
    };

    enum {
        IDC_CND_NAMES = 1901,
        IDC_BOARD_STOCKS = 2238,
        IDC_ALL_STOCKS = 2226,
        IDC_ALL_STOCKS2 = 2278,    // the technical and trend kinds' own pair
        IDC_BOARD_STOCKS2 = 2279,
        IDC_SEARCH = 2376,
        IDC_FILE_OUT = 1644,
        IDC_COUNT = 2276,
        IDC_LIST = 2277,
        IDC_CND_ADD = 1632,
        IDC_CND_DEL = 1633,
        IDC_CND_LOAD = 1634,
        IDC_CND_EDIT = 1635,
    };

    CDlgScreenFrame(wxWindow* pParent, const SKind& kind);
    ~CDlgScreenFrame() override;

    // Sets the dialog up (the list, the saved names, the board check, the place) and runs it.
    int ShowModal() override;

    const SKind& Kind() const { return m_kind; }
    // False when the set-up ended early: searching and file output are then disabled.
    bool IsReady() const { return m_bReady; }
    CMyListCtrl3* GetList() const { return m_pList; }

    CZembraxDocData* m_pDoc = nullptr;  // set by the view before the dialog runs
    std::string m_strBoardTitle;        // handed in and back by the view
    bool m_bKeepTitle = false;          // cleared by OK when rows were copied
    const int m_nType;
    std::string m_strTable;
    int m_nSource = 1;                  // 0 stocks on the board, 1 all stocks
    bool m_bCndExist = false;           // combo 1901 holds saved names

    // The search button's work: empties and fills the work table, then queries it.
    void OnSearch();
    void OnFileOut();
    // Copies the hits onto the board and ends with OK.
    void OnOK();

    // The saved-condition buttons: the database object runs the protocol and calls back.
    void OnCndAdd();
    void OnCndDel();
    void OnCndLoad();
    void OnCndEdit();
    bool SaveCondition(CAdoRecordset& rs, const std::string& strName) override;
    bool LoadCondition(CAdoRecordset& rs) override;
    void EnableCndButtons(bool enable) override;

protected:
    // The kind's own steps of the set-up; false ends it early (the kind has told the user).
    virtual bool InitKindLists() { return true; }
    virtual void SetKindCaptions() {}
    // The result table's columns, in table order.
    virtual std::vector<SInfoFields> Columns() const = 0;
    // Fills the work table on the connection the list owns and runs the list's query; false
    // when a step failed (reported) or the user's conditions were refused (told).
    virtual bool Search() = 0;
    // The kind's setting as a row of saved conditions; false when it cannot be kept (the kind
    // has told the user) and nothing is stored.
    virtual bool MakeCndRow(const std::string& strName, CScrCndRow& row) = 0;
    // Shows a saved row in the kind's controls.
    virtual void ShowCndRow(const CScrCndRow& row) = 0;
    // A saved target is taken only while the board's stocks can be chosen.
    bool IsBoardEnabled() const;
    // Sets m_nSource (0 board, 1 all) and the frame's two radios.
    void SetSource(int nSource);

    // The date text of the board's entries after OK.
    virtual std::string BoardDateText() const;
    EScreenUniverse Universe() const { return m_nSource == 0 ? EScreenUniverse::Board : EScreenUniverse::All; }

    // Runs a computing pass on the list's connection with the dialog disabled and the progress
    // on the count line. False after a failure: the user is told (naming the stock whose
    // history could not be read), the list is emptied and the count line cleared.
    using PassFn = std::function<bool(CDaoDatabase& db, const CScreenPass::Progress& progress, std::string& strError)>;
    bool RunPass(const PassFn& pass);
    // Shows the work table's rows under the condition.
    bool ShowHits(const CScreenCondition& cond);
    void SetCountText(const std::string& strText);

    // The kind makes its controls on m_pCondBody and lays them out in m_pCondSizer, above the
    // frame's row of buttons, then calls FinishLayout once. The body scrolls them where the
    // screen has no room for them whole.
    CScreenCondBody* m_pCondBody = nullptr;
    wxBoxSizer* m_pCondSizer = nullptr;
    // The "対象データ" group with the kind's two radios, for the kind to place.
    wxSizer* CreateTargetBox(wxWindow* pParent);
    void FinishLayout();
    // The connection for the saved conditions, the board check and the kind's own lists.
    CZembraxDB& DB() { return *m_pDB; }

    wxComboBox* m_pCndNames = nullptr;
    wxBoxSizer* m_pCndButtons = nullptr;  // where the saved-condition buttons stand

private:
    bool OnInitDialog();
    bool LoadCndNames();
    bool CheckBoard();
    void EndEarly(const std::string& strReason);
    void AddCndButtons();
    // Gives the conditions what a dialog of the given client size leaves them beside the rows
    // below them.
    void FitCondBody(const wxSize& client);
    // The client size of the dialog grown to the screen's work area.
    wxSize WorkAreaClient();
    void ReportCndError(const CDaoException& e, const char* pszCallback);

    SKind m_kind;
    std::unique_ptr<CZembraxDB> m_pDB;
    CMyListCtrl3* m_pList = nullptr;
    wxStaticText* m_pCount = nullptr;
    wxButton* m_pSearch = nullptr;
    wxButton* m_pFileOut = nullptr;
    wxRadioButton* m_pBoardStocks = nullptr;
    wxRadioButton* m_pAllStocks = nullptr;
    bool m_bReady = false;
};
