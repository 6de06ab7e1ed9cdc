// The rate-of-change screening "期間指定による騰落率からの検索": two periods of daily bars, each
// from a start to an end given as days back or as a date (the second may end today), reduced to
// one value by the average, maximum or minimum of a chosen price; the stocks whose rate of
// change, volume rate, turnover and price difference lie within the limits are listed. The
// computation runs again only when the periods, prices, methods or target changed.
#pragma once

#include "screen/DlgScreenFrame.h"
#include "screen/model/TorakuScreen.h"

#include <array>
#include <optional>

class wxChoice;
class CDatePicker;
class wxSpinCtrl;
class wxTextCtrl;

class CDlgSearchToraku : public CDlgScreenFrame {
public:
    enum { IDC_KIND1 = 1870, IDC_KIND2 = 1871, IDC_METHOD1 = 1867, IDC_METHOD2 = 1868 };
    // The four boundaries: start and end of period 1, start and end of period 2.
    enum EBoundary { kStart1, kEnd1, kStart2, kEnd2, kBoundaries };
    struct SBoundaryIds {
        int nDays, nDate;  // the radios "日数" (or "本日") and "日付"
        int nSpin;         // 0: no day count ("本日")
        int nSpinMax;
        int nPicker;
    };
    static const std::array<SBoundaryIds, kBoundaries> kBoundaryIds;
    // Lower and upper edit of the rate, volume rate, turnover and price difference.
    static const std::array<std::array<int, 2>, 4> kLimitIds;
    static const SKind kKind;

    explicit CDlgSearchToraku(wxWindow* pParent);

    // Mode 0 (days, or today) or 1 (a date) of one boundary; enables its spin or its picker.
    void SetBoundaryMode(EBoundary boundary, int nMode);
    // What the controls say now, and the controls set to a setting.
    STorakuSetting GetSetting() const;
    void ShowSetting(const STorakuSetting& s);

    std::string m_strDataDate;  // the later end of period 2 at the last computation, "%Y/%m/%d"

protected:
    bool InitKindLists() override;
    std::vector<SInfoFields> Columns() const override { return CTorakuScreen::Columns(); }
    bool Search() override;
    std::string BoardDateText() const override { return m_strDataDate; }
    bool MakeCndRow(const std::string& strName, CScrCndRow& row) override;
    void ShowCndRow(const CScrCndRow& row) override;

private:
    void BuildConditions();
    wxSizer* BuildPeriod(int nPeriod);
    wxSizer* BuildLimits();

    std::array<std::array<wxRadioButton*, 2>, kBoundaries> m_pMode{};
    std::array<wxSpinCtrl*, kBoundaries> m_pSpin{};
    std::array<CDatePicker*, kBoundaries> m_pPicker{};
    std::array<wxChoice*, 2> m_pKind{}, m_pMethod{};
    std::array<std::array<wxTextCtrl*, 2>, 4> m_pLimit{};
    std::optional<STorakuCalc> m_lastCalc;  // set only by a computation that went through
};
