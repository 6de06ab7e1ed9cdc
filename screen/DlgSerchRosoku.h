// The script screening "スクリプト検索": up to four named VBScript expressions, each run once per
// target stock with the search object's functions; their values fill the columns cal1 to cal4,
// a note per stock tells how each row went, and each ticked row's range filters the list. A
// function file may put procedures ahead of every expression; debug mode runs the first ticked
// row of the first stock with data under the debugger window.
#pragma once

#include "screen/DlgScreenFrame.h"
#include "screen/model/RosokuObject.h"
#include "screen/model/ScrCndRosoku.h"

#include <array>
#include <memory>

class CMyEdit1;
class CMyEdit2;
class wxButton;
class wxCheckBox;
class wxChoice;
class CDatePicker;

class CDlgSerchRosoku : public CDlgScreenFrame {
public:
    enum {
        IDC_BAR_DAY = 2264,
        IDC_BAR_WEEK = 2265,
        IDC_BAR_MONTH = 2266,
        IDC_DEBUG = 2618,
        IDC_DATE_LATEST = 2347,
        IDC_DATE_GIVEN = 2348,
        IDC_DATE = 1963,
        IDC_USE_FUNC_FILE = 1885,
        IDC_FUNC_FILE = 1648,
    };
    static constexpr int kRows = SRosokuSetting::kCalcs;
    // Per row: check box, name, expression, lower and upper bound, decimals.
    static const std::array<std::array<int, 6>, kRows> kRowIds;
    static const SKind kKind;

    explicit CDlgSerchRosoku(wxWindow* pParent);
    ~CDlgSerchRosoku() override;

    // What the controls say now; with bCheckNames false (the user told) when a name is empty
    // or longer than eight CP932 bytes.
    bool TakeSetting(SRosokuSetting& s, bool bCheckNames = true);
    void ShowSetting(const SRosokuSetting& s);
    void SetFuncFile(const std::string& strPath);
    const std::string& GetFuncFile() const { return m_strFuncFile; }

    // Row i's name edit was left: the name is checked and becomes the column's title, or the
    // edit gets its old text back.
    void OnKillfocusCalName(int i);
    void OnSelchangeDecimals(int i);
    // Row i's controls follow its check box; the date picker follows the date mode.
    void UpdateCalRows();

protected:
    bool InitKindLists() override;
    std::vector<SInfoFields> Columns() const override;
    bool Search() override;
    bool MakeCndRow(const std::string& strName, CScrCndRow& row) override;
    void ShowCndRow(const CScrCndRow& row) override;

private:
    void BuildConditions();
    wxSizer* BuildOptions();
    wxSizer* BuildRows();
    void OnSelectFuncFile();
    void UpdateFuncFileButton();
    bool CheckCalName(int k, const std::string& strName);
    void SetCalColumnTitle(int k, const std::string& strText);
    void SetCalColumnFormat(int k, int nDecimals);
    int BarKind() const;

    std::unique_ptr<IRosokuHost> m_pSearch;  // the normal run's host and search object
    std::string m_strFuncFile;
    wxCheckBox* m_pDebug = nullptr;
    wxCheckBox* m_pUseFuncFile = nullptr;
    wxButton* m_pFuncFile = nullptr;
    CDatePicker* m_pDate = nullptr;
    std::array<wxCheckBox*, kRows> m_pCalc{};
    std::array<CMyEdit1*, kRows> m_pName{};
    std::array<CMyEdit1*, kRows> m_pExpr{};
    std::array<std::array<CMyEdit2*, 2>, kRows> m_pBound{};
    std::array<wxChoice*, kRows> m_pDecimals{};
};
