/*
 * Holds an editable copy of the settings for the chart defaults sheet and ties its controls to
 * fields through static tables. Fill makes the copy, the check boxes change single bits of its
 * display words, and Commit hands it back and writes the profile. Each table row carries a
 * function returning a reference into whichever settings object it is given, so one table serves
 * both reading and writing. WriteProfile knows nothing of the store: it passes entries to a
 * callback, which Commit connects to the profile.
 */
#include "app/model/ChartDefaultsData.h"

#include "platform/ProfileStore.h"
#include "platform/Text.h"

namespace {

using S = CZembraxSettings;
// Indexed by period; these words form part of the profile's entry names, so changing one would
// detach the values already stored.
const char* const kPeriod[S::PERIOD_COUNT] = {"Day", "Week", "Month"};

// These return references, so that the tables below can read a display word and also assign to it.
int& Line(S& s) { return s.m_Line.m_nDisp; }
int& Rosoku(S& s) { return s.m_Rosoku.m_nDisp; }
int& Vol(S& s) { return s.m_Vol.m_nDisp; }
int& Idou(S& s) { return s.m_Idou.m_nDisp; }
int& IdouVol(S& s) { return s.m_IdouVol.m_nDisp; }
int& Bolinger(S& s) { return s.m_Bolinger.m_nDisp; }
int& Pivot(S& s) { return s.m_Pivot.m_nDisp; }
int& Ichimoku(S& s) { return s.m_Ichimoku.m_nDisp; }
int& Kairi(S& s) { return s.m_Kairi.m_nDisp; }
int& Phy(S& s) { return s.m_Phy.m_nDisp; }
int& Rci(S& s) { return s.m_Rci.m_nDisp; }
int& Rsi(S& s) { return s.m_Rsi.m_nDisp; }
int& Stc(S& s) { return s.m_Stc.m_nDisp; }
int& Vr(S& s) { return s.m_Vr.m_nDisp; }
int& Dmi(S& s) { return s.m_Dmi.m_nDisp; }
int& Macd(S& s) { return s.m_Macd.m_nDisp; }

// The profile sections of the chart page's families, in the order the page reads them.
struct SChartWord {
    const char* pszSection;
    int& (*pWord)(S&);
};
// Only these families are read back from the profile in Fill; the display words of the index page
// come from the settings alone.
constexpr SChartWord kChartWords[] = {{"Line", Line},         {"Rosoku", Rosoku},     {"Idou", Idou},
                                      {"Vol", Vol},           {"IdouVol", IdouVol},   {"Bolinger", Bolinger},
                                      {"Pivot", Pivot},       {"Ichimoku", Ichimoku}};

} // namespace

const std::vector<CChartDefaultsData::SDispBox>& CChartDefaultsData::ChartBoxes()
{
    // The last two numbers are k and n, and Mask takes bit period * n + k. "2σ" has k = 3 and n =
    // 5, hence bit 3 for the day, 8 for the week and 13 for the month. All boxes of a family must
    // share one n, or their bits would overlap between periods. The largest family here, n = 8,
    // ends at bit 23, within the 32-bit word.
    static const std::vector<SDispBox> boxes{
        {1836, "ﾛｳｿｸ足", Rosoku, 0, 1},     {1820, "折れ線", Line, 0, 1},        {1795, "出来高", Vol, 0, 1},
        {1810, "移動平均", Idou, 0, 4},      {1811, "1", Idou, 1, 4},             {1812, "2", Idou, 2, 4},
        {1813, "3", Idou, 3, 4},             {1814, "出来高平均", IdouVol, 0, 4}, {1815, "1", IdouVol, 1, 4},
        {1816, "2", IdouVol, 2, 4},          {1817, "3", IdouVol, 3, 4},
        {1788, "ﾎﾞﾘﾝｼﾞｬｰﾊﾞﾝﾄﾞ", Bolinger, 0, 5}, {1792, "平均線", Bolinger, 1, 5}, {1789, "1σ", Bolinger, 2, 5},
        {1790, "2σ", Bolinger, 3, 5},        {1791, "3σ", Bolinger, 4, 5},
        {1827, "ピボット", Pivot, 0, 7},     {1828, "D", Pivot, 1, 7},            {1829, "E", Pivot, 2, 7},
        {1830, "F", Pivot, 3, 7},            {1831, "G", Pivot, 4, 7},            {1832, "H", Pivot, 5, 7},
        {1833, "I", Pivot, 6, 7},
        {1801, "一目均衡表", Ichimoku, 0, 8}, {1808, "転換線", Ichimoku, 1, 8},   {1802, "基準線", Ichimoku, 2, 8},
        {1806, "ｽﾊﾟﾝ1", Ichimoku, 3, 8},     {1807, "ｽﾊﾟﾝ2", Ichimoku, 4, 8},    {1809, "遅行線", Ichimoku, 5, 8},
        {1803, "雲1", Ichimoku, 6, 8},       {1804, "雲2", Ichimoku, 7, 8},
    };
    return boxes;
}

const std::vector<CChartDefaultsData::SDispBox>& CChartDefaultsData::IndexBoxes()
{
    // Labels such as "1" and "2" recur, so a box is identified by its control number or by word
    // and k together. SIGNAL, with k = 1 and n = 3, uses bits 1, 4 and 7.
    static const std::vector<SDispBox> boxes{
        {1818, "1", Kairi, 0, 2},           {1819, "2", Kairi, 1, 2},          {1825, "1", Phy, 0, 2},
        {1826, "2", Phy, 1, 2},             {1834, "1", Rci, 0, 2},            {1835, "2", Rci, 1, 2},
        {1837, "1", Rsi, 0, 2},             {1838, "2", Rsi, 1, 2},            {1840, "期間(%K)", Stc, 0, 3},
        {1839, "積算期間(%D)", Stc, 1, 3},  {1841, "平均期間(Slow-%D)", Stc, 2, 3},
        {1843, "1", Vr, 0, 2},              {1844, "2", Vr, 1, 2},             {1796, "DM+", Dmi, 0, 3},
        {1797, "DM-", Dmi, 1, 3},           {1798, "ADX", Dmi, 2, 3},          {1822, "MACD", Macd, 0, 3},
        {1824, "SIGNAL", Macd, 1, 3},       {1823, "OSCI", Macd, 2, 3},
    };
    return boxes;
}

const std::vector<CChartDefaultsData::SScaleGroup>& CChartDefaultsData::ScaleGroups()
{
    // After the three control numbers come lo, hi and widthHi. In every row widthHi is hi - lo, so
    // a change to one limit calls for a change to the width limit: -1000 to 1000 gives 2000.
    static const std::vector<SScaleGroup> groups{
        {"乖離率", 2064, 2065, 2066, -1000, 1000, 2000, [](S& s) -> S::SScale& { return s.m_Kairi.m_Scale; }},
        {"RCI", 2106, 2107, 2108, -100, 100, 200, [](S& s) -> S::SScale& { return s.m_Rci.m_Scale; }},
        {"RSI", 2112, 2113, 2114, 0, 100, 100, [](S& s) -> S::SScale& { return s.m_Rsi.m_Scale; }},
        {"サイコロジカル", 2087, 2088, 2089, 0, 100, 100, [](S& s) -> S::SScale& { return s.m_Phy.m_Scale; }},
        {"ストキャスティスク", 2117, 2118, 2119, 0, 100, 100, [](S& s) -> S::SScale& { return s.m_Stc.m_Scale; }},
        {"VR", 2129, 2130, 2131, -10000, 10000, 20000, [](S& s) -> S::SScale& { return s.m_Vr.m_Scale; }},
        {"DMI", 2051, 2052, 2053, 0, 100, 100, [](S& s) -> S::SScale& { return s.m_Dmi.m_Scale; }},
        {"MACD", 2072, 2073, 2074, -1000, 1000, 2000, [](S& s) -> S::SScale& { return s.m_Macd.m_Scale; }},
    };
    return groups;
}

void CChartDefaultsData::Fill(const CZembraxSettings& settings, const CProfileStore& store)
{
    // The whole copy comes first, because each word in it then serves as the default for a profile
    // without that entry.
    m_chart = settings;
    for (const SChartWord& w : kChartWords)
        w.pWord(m_chart) = store.GetInt(w.pszSection, "Disp", w.pWord(m_chart));
}

bool CChartDefaultsData::IsChecked(const SDispBox& box, int period)
{
    const std::uint32_t mask = Mask(box, period);
    // Compared as unsigned, like the mask, so that the sign of the stored int plays no part.
    return (static_cast<std::uint32_t>(box.pWord(m_chart)) & mask) == mask;
}

void CChartDefaultsData::SetChecked(const SDispBox& box, int period, bool bOn)
{
    std::uint32_t word = static_cast<std::uint32_t>(box.pWord(m_chart));
    // The other bits of the word stay as they are: with "2" of the moving averages (k = 2, n = 4),
    // checking the week sets bit 6, and a word of 7 becomes 71.
    word = bOn ? word | Mask(box, period) : word & ~Mask(box, period);
    box.pWord(m_chart) = static_cast<int>(word);
}

std::string CChartDefaultsData::CheckRange(double value, double lo, double hi)
{
    // Both limits are allowed. Written as an acceptance test, it also refuses NaN, for which every
    // comparison is false.
    if (value >= lo && value <= hi)
        return "";
    return zb::Sprintf("%g から %g までの数値を入力してください。", lo, hi);
}

void CChartDefaultsData::WriteProfile(const Writer& write) const
{
    const S& s = m_chart;
    // Shorthand for an integer entry: the null text tells the writer to use the value.
    const auto i = [&write](const char* section, const std::string& entry, int value) {
        write(section, entry, nullptr, value);
    };
    const auto scales = [&write](const char* section, const S::SScale& sc) {
        for (int p = 0; p < S::PERIOD_COUNT; ++p) {
            const double values[3] = {sc.m_dMax[p], sc.m_dMin[p], sc.m_dWidth[p]};
            const char* const names[3] = {"Max", "Min", "Width"};
            for (int n = 0; n < 3; ++n) {
                // "%f" gives six decimals, so 12.5 is stored as "12.500000". The writer gets a
                // pointer to this local string and must use it before returning.
                const std::string text = zb::Sprintf("%f", values[n]);
                write(section, std::string(names[n]) + kPeriod[p], &text, 0);
            }
        }
    };
    const auto twoLines = [&](const char* section, const S::STwoLineIndicator& ind) {
        i(section, "Disp", ind.m_nDisp);
        for (int p = 0; p < S::PERIOD_COUNT; ++p)
            for (int line = 0; line < 2; ++line)
                i(section, zb::Sprintf("Term%s%d", kPeriod[p], line + 1), ind.m_nTerm[p][line]);
        scales(section, ind.m_Scale);
    };
    const auto averages = [&](const char* section, const S::SMovingAverage& ma) {
        i(section, "Disp", ma.m_nDisp);
        for (int p = 0; p < S::PERIOD_COUNT; ++p)
            for (int line = 0; line < 3; ++line)
                i(section, zb::Sprintf("%sTerm%d", kPeriod[p], line + 1), ma.m_nTerm[p][line]);
    };

    for (int pane = 0; pane < 4; ++pane) {
        const std::string section = zb::Sprintf("Opt%d", pane + 1);
        // The first entry of Opt1 is spelled "day", that of the other panes "Day". The spelling is
        // part of the stored name, so it should not be unified without regard to the code that
        // reads it.
        for (int p = 0; p < S::PERIOD_COUNT; ++p)
            write(section.c_str(), pane == 0 && p == 0 ? "day" : kPeriod[p], nullptr, s.m_nOpt[pane][p]);
    }
    for (int p = 0; p < S::PERIOD_COUNT; ++p)
        i("ScaleTerm", kPeriod[p], s.m_nScaleTerm[p]);
    i("Vol", "Disp", s.m_Vol.m_nDisp);
    i("Line", "Disp", s.m_Line.m_nDisp);
    i("Rosoku", "Disp", s.m_Rosoku.m_nDisp);
    averages("Idou", s.m_Idou);
    averages("IdouVol", s.m_IdouVol);
    i("Bolinger", "Disp", s.m_Bolinger.m_nDisp);
    // One term per period with no line number, so the averages helper does not fit.
    for (int p = 0; p < S::PERIOD_COUNT; ++p)
        i("Bolinger", std::string("Term") + kPeriod[p], s.m_Bolinger.m_nTerm[p]);
    i("Pivot", "Disp", s.m_Pivot.m_nDisp);
    i("Ichimoku", "Disp", s.m_Ichimoku.m_nDisp);
    for (int p = 0; p < S::PERIOD_COUNT; ++p) {
        // The five terms are grouped by period; all entries of one period are written before the
        // next begins.
        const S::SIchimoku& k = s.m_Ichimoku;
        i("Ichimoku", std::string("TermTenkan") + kPeriod[p], k.m_nTermTenkan[p]);
        i("Ichimoku", std::string("TermKijyun") + kPeriod[p], k.m_nTermKijyun[p]);
        i("Ichimoku", std::string("TermSenko") + kPeriod[p], k.m_nTermSenko[p]);
        i("Ichimoku", std::string("TermSpan") + kPeriod[p], k.m_nTermSpan[p]);
        i("Ichimoku", std::string("TermTiko") + kPeriod[p], k.m_nTermTiko[p]);
    }
    twoLines("Kairi", s.m_Kairi);
    twoLines("Rsi", s.m_Rsi);
    twoLines("Rci", s.m_Rci);
    twoLines("Phy", s.m_Phy);
    i("Stc", "Disp", s.m_Stc.m_nDisp);
    for (int p = 0; p < S::PERIOD_COUNT; ++p) {
        i("Stc", std::string("DTerm") + kPeriod[p], s.m_Stc.m_nDTerm[p]);
        i("Stc", std::string("KTerm") + kPeriod[p], s.m_Stc.m_nKTerm[p]);
        i("Stc", std::string("SDTerm") + kPeriod[p], s.m_Stc.m_nSDTerm[p]);
    }
    scales("Stc", s.m_Stc.m_Scale);
    twoLines("Vr", s.m_Vr);
    // The calculation option is a field of the settings themselves, not of m_Vr, though it is
    // stored in section "Vr".
    for (int p = 0; p < S::PERIOD_COUNT; ++p)
        i("Vr", std::string("CalOpt") + kPeriod[p], s.m_nVrCalOpt[p]);
    i("Dmi", "Disp", s.m_Dmi.m_nDisp);
    for (int p = 0; p < S::PERIOD_COUNT; ++p) {
        i("Dmi", std::string("DiTerm") + kPeriod[p], s.m_Dmi.m_nDiTerm[p]);
        i("Dmi", std::string("AdxTerm") + kPeriod[p], s.m_Dmi.m_nAdxTerm[p]);
    }
    scales("Dmi", s.m_Dmi.m_Scale);
    // These two go to the shared "Config" section, between the Dmi and Macd entries; the position
    // belongs to the sheet's write order.
    i("Config", "MHabaWeek", s.m_nMHabaWeek);
    i("Config", "MHabaMonth", s.m_nMHabaMonth);
    i("Macd", "Disp", s.m_Macd.m_nDisp);
    for (int p = 0; p < S::PERIOD_COUNT; ++p) {
        i("Macd", std::string("TermEma0") + kPeriod[p], s.m_Macd.m_nTermEma0[p]);
        i("Macd", std::string("TermEma1") + kPeriod[p], s.m_Macd.m_nTermEma1[p]);
        i("Macd", std::string("Term") + kPeriod[p], s.m_Macd.m_nTerm[p]);
    }
    scales("Macd", s.m_Macd.m_Scale);
}

bool CChartDefaultsData::Commit(CZembraxSettings& settings, CProfileStore& store) const
{
    // Replaces the whole settings object, not just the chart part, so a change made to it
    // elsewhere since Fill would be lost. The settings keep the new values even when the batch
    // below returns false.
    settings = m_chart;
    store.BeginBatch();
    WriteProfile([&store](const char* section, const std::string& entry, const std::string* text, int value) {
        // A text pointer marks a scale value; everything else arrives as an integer.
        if (text)
            store.WriteString(section, entry, *text);
        else
            store.WriteInt(section, entry, value);
    });
    return store.EndBatch();
}
