// The chart settings that exist once per period (day, week, month): date-axis step, price-scale
// window, the indicators of the four option areas, indicator terms and fixed scales, average
// terms and the heights of the volume pane and the option areas.
#pragma once

class CChartPeriodParam {
public:
    // Top value, bottom value and grid step of an option area that shows an indicator.
    struct SScale {
        double m_dMax = 100.0;
        double m_dMin = 0.0;
        double m_dWidth = 20.0;
    };

    // The values a fresh profile gives the period (0 day, 1 week, 2 month).
    static CChartPeriodParam Defaults(int period);

    int m_nMonthStep = 1;       // date labels only in months m with step 1 or m % step == 1
    int m_nScaleTerm = 180;     // latest bars of the price scale; 0 = the whole series
    int m_nAreaKind[4] = {1, 0, 0, 0};

    int m_nKairiTerm[2] = {5, 25};
    SScale m_Kairi{10.0, -10.0, 5.0};
    int m_nRsiTerm[2] = {9, 13};
    SScale m_Rsi;
    int m_nRciTerm[2] = {9, 13};
    SScale m_Rci{100.0, -100.0, 50.0};
    int m_nPhyTerm[2] = {9, 13};
    SScale m_Phy{100.0, 0.0, 25.0};
    int m_nStcDTerm = 3, m_nStcKTerm = 9, m_nStcSDTerm = 3;
    SScale m_Stc;
    int m_nVrTerm[2] = {9, 13};
    SScale m_Vr;
    int m_nVrCalOpt = 0;        // 0, 1, other: the three volume-ratio variants
    int m_nDiTerm = 14, m_nAdxTerm = 14;
    SScale m_Dmi;
    int m_nEmaTerm0 = 5, m_nEmaTerm1 = 20, m_nSignalTerm = 5;
    SScale m_Macd{10.0, -10.0, 5.0};

    int m_nIdouVolTerm[3] = {5, 25, 50};
    int m_nIdouTerm[3] = {5, 25, 50};
    int m_nBolingerTerm = 25;
    int m_nTenkanTerm = 9, m_nKijyunTerm = 26, m_nSenkoTerm = 26, m_nSpanTerm = 52, m_nTikoTerm = 26;

    double m_dVolRatio = 12.0;  // percent of the plot height
    double m_dAreaRatio[4] = {12.0, 12.0, 12.0, 12.0};
};
