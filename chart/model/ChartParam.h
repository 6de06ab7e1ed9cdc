// The settings of one chart window: which elements are drawn in the daily, weekly and monthly
// chart, the indicators of the four option areas, terms, scales, colours, widths and area
// heights. Period settings live in three CChartPeriodParam records of which one is current;
// the on/off switches of an element family live in one display word for all three periods
// (element k of period p of a family of n elements is bit p*n + k).
//
// Load reads the profile and never writes; every field holds its default before loading, so a
// refused profile leaves a usable chart. Decimal texts are read and written in the C locale.
#pragma once

#include "chart/model/ChartPeriodParam.h"

#include <cstdint>
#include <string>

class CProfileStore;

class CChartParam {
public:
    using Colour = std::uint32_t;   // 0x00BBGGRR

    enum { PERIOD_DAY = 0, PERIOD_WEEK = 1, PERIOD_MONTH = 2 };
    enum { KIND_NONE = 0, KIND_RCI, KIND_RSI, KIND_PHY, KIND_STC, KIND_KAIRI, KIND_VR, KIND_DMI, KIND_MACD };
    static constexpr int kMaxKind = KIND_MACD;
    static constexpr double kOldestVersion = 1.56;

    CChartParam();

    // Reads the profile of the program (or the given one). False, after a message, when the
    // stored version is older than 1.56; every field then keeps its default.
    bool Load();
    bool Load(const CProfileStore& store);
    // Writes the volume and volume-average display words, the area kinds and the area ratios of
    // the current period ("%+.2f").
    void SaveCurrent();
    void SaveCurrent(CProfileStore& store) const;

    // 0, 1 or 2 select that period; any other value selects day and gives false.
    bool SelectPeriod(int period);
    int GetPeriod() const { return m_nPeriod; }
    CChartPeriodParam& Cur() { return m_period[m_nPeriod]; }
    const CChartPeriodParam& Cur() const { return m_period[m_nPeriod]; }

    int GetAreaKind(int area) const;
    bool SetAreaKind(int area, unsigned kind);
    static std::string GetKindName(int kind);
    double GetOptScaleMax(unsigned area) const;
    double GetOptScaleMin(unsigned area) const;
    double GetOptScaleWidth(unsigned area) const;
    // Whether the user set the scale of the indicator an area shows (it differs from the
    // period's default one): the area then keeps it whatever its values. A default scale is
    // only where the area's scale starts; it grows to cover the values shown.
    bool IsOptScaleFixed(unsigned area) const;
    double GetAreaRatio(int area) const;
    void SetAreaRatio(double value, int area);
    double GetVolRatio() const { return Cur().m_dVolRatio; }
    void SetVolRatio(double value) { Cur().m_dVolRatio = value; }
    void ResetAreaRatios();
    int GetMonthStep() const { return Cur().m_nMonthStep; }
    int GetScaleTerm() const { return Cur().m_nScaleTerm; }

    // Display switches of the current period.
    bool IsDispVol() const { return Bit(m_dwVol, 0, 0, 1); }
    bool IsDispLine() const { return Bit(m_dwLine, 0, 0, 1); }
    bool IsDispRosoku() const { return Bit(m_dwRosoku, 0, 0, 1); }
    bool IsDispIdou(int id) const { return Bit(m_dwIdou, id, 20, 4); }
    bool IsDispIdouVol(int id) const { return Bit(m_dwIdouVol, id, 1000, 4); }
    bool IsDispBolinger(int id) const { return Bit(m_dwBolinger, id, 30, 5); }
    bool IsDispPivot(int id) const { return Bit(m_dwPivot, id, 40, 7); }
    bool IsDispIchimoku(int id) const { return Bit(m_dwIchimoku, id, 50, 8); }
    bool IsDispKairi(int id) const { return Bit(m_dwKairi, id, 2000, 2); }
    bool IsDispRsi(int id) const { return Bit(m_dwRsi, id, 2010, 2); }
    bool IsDispRci(int id) const { return Bit(m_dwRci, id, 2020, 2); }
    bool IsDispPhy(int id) const { return Bit(m_dwPhy, id, 2030, 2); }
    bool IsDispStc(int id) const { return Bit(m_dwStc, id, 2040, 3); }
    bool IsDispVr(int id) const { return Bit(m_dwVr, id, 2050, 2); }
    bool IsDispDmi(int id) const { return Bit(m_dwDmi, id, 2060, 3); }
    bool IsDispMacd(int id) const { return Bit(m_dwMacd, id, 2070, 3); }
    void SetDispVol(bool on) { SetBit(m_dwVol, on, 0, 0, 1); }
    void SetDispLine(bool on) { SetBit(m_dwLine, on, 0, 0, 1); }
    void SetDispRosoku(bool on) { SetBit(m_dwRosoku, on, 0, 0, 1); }
    void SetDispIdou(bool on, int id) { SetBit(m_dwIdou, on, id, 20, 4); }
    void SetDispIdouVol(bool on, int id) { SetBit(m_dwIdouVol, on, id, 1000, 4); }
    void SetDispBolinger(bool on, int id) { SetBit(m_dwBolinger, on, id, 30, 5); }
    void SetDispPivot(bool on, int id) { SetBit(m_dwPivot, on, id, 40, 7); }
    void SetDispIchimoku(bool on, int id) { SetBit(m_dwIchimoku, on, id, 50, 8); }

    CChartPeriodParam m_period[3];

    // trades ("Port"), compare lines ("Cmp"), new drawn lines ("Draw"), mouse ("Mouse")
    int m_nPortDisp = 1;
    Colour m_crPortBuy = 0x0000FF, m_crPortSell = 0xFF0000;
    Colour m_crCmp[3] = {0x0000FF, 0x00FF00, 0xFF0000};
    int m_nCmpLineBold = 1;
    Colour m_crDrawLine = 0x0000FF;
    int m_nDrawLineBold = 1;
    int m_nMouseCross = 1, m_nMouseToolTip = 1;
    // the last chart-script file and its folder (the program folder when there is none)
    std::string m_strScriptFile;
    std::string m_strScriptDir;

    // registered prices and dates; pane, frame, grid and text colours ("Config")
    Colour m_crRegistVal[3] = {0xFF0000, 0xFF0000, 0xFF0000};
    Colour m_crRegistDate[3] = {0xFF0000, 0xFF0000, 0xFF0000};
    Colour m_crBackVal = 0xFFFFFF;     // price pane
    Colour m_crBackSell = 0xFFFFFF;    // volume pane
    Colour m_crBack = 0xFFFFFF;        // margins, date strip, trade strip
    Colour m_crFrame = 0;
    Colour m_crSubScale = 0x7F7F7F;    // grid lines
    Colour m_crBackOpt[4] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    Colour m_crFontDate = 0, m_crFont = 0, m_crFontVol = 0x007FFF;
    Colour m_crFontOpt[4] = {0xFF0000, 0x00BF00, 0xFF7F00, 0x7FBF00};

    // indicators: line colours and display words
    Colour m_crKairi[2] = {0x0000FF, 0x00C000};
    std::uint32_t m_dwKairi = 63;
    Colour m_crRsi[2] = {0x0000FF, 0x00C000};
    std::uint32_t m_dwRsi = 63;
    Colour m_crRci[2] = {0x0000FF, 0x00C000};
    std::uint32_t m_dwRci = 63;
    Colour m_crPhy[2] = {0x0000FF, 0x00C000};
    std::uint32_t m_dwPhy = 63;
    Colour m_crStcD = 0x0000FF, m_crStcK = 0x00C000, m_crStcSD = 0xFF0000;
    std::uint32_t m_dwStc = 511;
    Colour m_crVr[2] = {0x0000FF, 0x00C000};
    std::uint32_t m_dwVr = 63;
    Colour m_crDmi[3] = {0x0000FF, 0x008000, 0xFF0000};   // +DI, -DI, ADX
    std::uint32_t m_dwDmi = 511;
    Colour m_crMacd[3] = {0x0000FF, 0x00C400, 0xFF0000};  // MACD, signal, oscillator
    std::uint32_t m_dwMacd = 511;

    // price-pane and volume-pane elements
    Colour m_crLine = 0;
    int m_nLineBold = 1;
    std::uint32_t m_dwLine = 0;
    Colour m_crVol = 0x00FFFF;
    int m_nVolMode = 0;                 // 1 traded value, else shares
    std::uint32_t m_dwVol = 7;
    Colour m_crIdouVol[3] = {0x0000FF, 0x00C000, 0xFF0000};
    std::uint32_t m_dwIdouVol = 4095;
    Colour m_crIdou[3] = {0x0000FF, 0x00C000, 0xFF0000};
    std::uint32_t m_dwIdou = 4095;
    Colour m_crYosen = 0xFFFFFF, m_crInsen = 0, m_crHige = 0;
    std::uint32_t m_dwRosoku = 7;
    int m_nCandleWidth = 5;
    Colour m_crBolinger[3] = {0x008000, 0x008000, 0x008000};
    Colour m_crBolingerAve = 0x00FF00;
    std::uint32_t m_dwBolinger = 31710;
    Colour m_crPivot[6] = {0x800000, 0x800000, 0x800000, 0x000080, 0x000080, 0x000080};
    std::uint32_t m_dwPivot = 2080638;
    Colour m_crTenkan = 0x008080, m_crKijyun = 0x0000FF, m_crSpan1 = 0x008080, m_crSpan2 = 0x800080;
    Colour m_crTiko = 0x800080, m_crKumo1 = 0x80FFFF, m_crKumo2 = 0xFF80FF;
    int m_nIchimokuBold = 1;
    std::uint32_t m_dwIchimoku = 16711422;

    bool m_bBunkatu = false;            // read series split-adjusted

private:
    // The bit of element `id` (family ids base .. base+n-1; any other id the last element).
    int BitIndex(int id, int base, int n) const;
    bool Bit(std::uint32_t word, int id, int base, int n) const { return (word >> BitIndex(id, base, n)) & 1u; }
    void SetBit(std::uint32_t& word, bool on, int id, int base, int n) const;
    static const CChartPeriodParam::SScale* ScaleOfKind(const CChartPeriodParam& rec, int kind);
    const CChartPeriodParam::SScale* OptScale(unsigned area) const;
    void LoadColours(const CProfileStore& store);
    void LoadPeriods(const CProfileStore& store);
    void LoadIndicators(const CProfileStore& store);

    int m_nPeriod = PERIOD_DAY;   // the current record is m_period[m_nPeriod]
};
