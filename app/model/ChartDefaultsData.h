// The values of the chart defaults sheet "環境設定2" without its windows: the chart settings
// being edited (terms, scales, option-pane indicators, scale length, date step and the display
// words of every element family), the display check boxes of its pages with the bit each one
// stands for in each period, the range checks of the indicator scales, and the write-back to the
// profile in the sheet's order.
#pragma once

#include "app/model/ZembraxSettings.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CProfileStore;

class CChartDefaultsData {
public:
    // A display check box: its control and text, the display word of its family and its
    // element k of the family's n.
    struct SDispBox {
        int nId;
        const char* pszText;
        int& (*pWord)(CZembraxSettings&);
        int k, n;
    };
    // An indicator scale: its group, the three edits (max, min, width) and their ranges.
    struct SScaleGroup {
        const char* pszName;
        int nMaxId, nMinId, nWidthId;
        double lo, hi, widthHi;
        CZembraxSettings::SScale& (*pScale)(CZembraxSettings&);
    };
    // The chart page's families whose words the page reads from the profile.
    static const std::vector<SDispBox>& ChartBoxes();
    static const std::vector<SDispBox>& IndexBoxes();
    static const std::vector<SScaleGroup>& ScaleGroups();
    static std::uint32_t Mask(const SDispBox& box, int period) { return 1u << (period * box.n + box.k); }

    // The chart settings, the chart page's display words taken from the profile where it has
    // them.
    void Fill(const CZembraxSettings& settings, const CProfileStore& store);
    bool IsChecked(const SDispBox& box, int period);
    // Sets or clears the box's bit of the period only.
    void SetChecked(const SDispBox& box, int period, bool bOn);
    // The message refusing a scale value outside [lo, hi], or "".
    static std::string CheckRange(double value, double lo, double hi);

    // One profile entry: a text for the scales, else an integer.
    using Writer = std::function<void(const char* section, const std::string& entry, const std::string* text, int value)>;
    // Every entry of the sheet, changed or not, in the sheet's order.
    void WriteProfile(const Writer& write) const;
    // OK: the settings take the edited values and the profile is written in one batch.
    bool Commit(CZembraxSettings& settings, CProfileStore& store) const;

    CZembraxSettings m_chart;
};
