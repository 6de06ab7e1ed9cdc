// The settings record: every profile entry that the start-up loader reads, one member (or one
// array element) per entry. Members are grouped by profile section; the comment beside each names
// the section / entry. Arrays indexed by chart period use PERIOD_DAY, PERIOD_WEEK, PERIOD_MONTH.
//
// Colours are COLORREF values (0x00BBGGRR). Decimal entries are stored in the profile as text and
// held here as doubles. The record is filled by CProfileLoader at start; the settings sheets change
// a member and write its entry back themselves.
#pragma once

#include <cstdint>
#include <string>

class CZembraxSettings {
public:
    using Colour = std::uint32_t;

    enum { PERIOD_DAY = 0, PERIOD_WEEK = 1, PERIOD_MONTH = 2, PERIOD_COUNT = 3 };

    // The nine decimal entries that fix the vertical axis of an indicator pane per period:
    // MaxDay, MinDay, WidthDay, MaxWeek, ... WidthMonth.
    struct SScale {
        double m_dMax[PERIOD_COUNT] = {};
        double m_dMin[PERIOD_COUNT] = {};
        double m_dWidth[PERIOD_COUNT] = {};
    };

    // Kairi, Rsi, Rci, Phy and Vr: Disp, TermDay1 .. TermMonth2, Col1, Col2 and the scale.
    struct STwoLineIndicator {
        int m_nDisp = 0;
        int m_nTerm[PERIOD_COUNT][2] = {};    // [period][line]: TermDay1, TermDay2, TermWeek1, ...
        Colour m_crCol[2] = {};               // Col1, Col2
        SScale m_Scale;
    };

    // Idou and IdouVol: Disp, DayTerm1 .. MonthTerm3, Col1 .. Col3.
    struct SMovingAverage {
        int m_nDisp = 0;
        int m_nTerm[PERIOD_COUNT][3] = {};    // [period][line]: DayTerm1, DayTerm2, DayTerm3, WeekTerm1, ...
        Colour m_crCol[3] = {};               // Col1, Col2, Col3
    };

    struct SStochastics {                     // section Stc
        int m_nDisp = 0;
        int m_nKTerm[PERIOD_COUNT] = {};      // KTermDay, KTermWeek, KTermMonth
        int m_nDTerm[PERIOD_COUNT] = {};      // DTermDay, ...
        int m_nSDTerm[PERIOD_COUNT] = {};     // SDTermDay, ...
        Colour m_crKCol = 0, m_crDCol = 0, m_crSDCol = 0;
        SScale m_Scale;
    };

    struct SDmi {                             // section Dmi
        int m_nDisp = 0;
        int m_nDiTerm[PERIOD_COUNT] = {};     // DiTermDay, ...
        int m_nAdxTerm[PERIOD_COUNT] = {};    // AdxTermDay, ...
        Colour m_cr1Col = 0, m_cr2Col = 0, m_crACol = 0;   // 1Col, 2Col, ACol
        SScale m_Scale;
    };

    struct SMacd {                            // section Macd
        int m_nDisp = 0;
        int m_nTermEma0[PERIOD_COUNT] = {};   // TermEma0Day, ...
        int m_nTermEma1[PERIOD_COUNT] = {};   // TermEma1Day, ...
        int m_nTerm[PERIOD_COUNT] = {};       // TermDay, TermWeek, TermMonth (signal line)
        Colour m_crMacdCol = 0, m_crSignalCol = 0, m_crOsciCol = 0;
        SScale m_Scale;
    };

    struct SImport {                          // section Import
        int m_nThread1 = 0, m_nWait = 0, m_nStock = 0, m_nChart = 0, m_nVerCheck = 0;
        int m_nDial = 0, m_nTimer = 0, m_nTimerTime = 0, m_nSite = 0, m_nBuff = 0;
        int m_nDeadline = 0;                  // minutes a whole collection run may take (0: no limit)
    };

    struct SVol { int m_nDisp = 0; Colour m_crCol = 0; int m_nMode = 0; };
    struct SLine { int m_nDisp = 0; Colour m_crCol = 0; int m_nLineBold = 0; };
    struct SRosoku {
        int m_nHaba = 0, m_nDisp = 0;
        Colour m_crYosenCol = 0, m_crInsenCol = 0, m_crHigeCol = 0;
    };
    struct SBolinger {
        int m_nDisp = 0;
        int m_nTerm[PERIOD_COUNT] = {};       // TermDay, TermWeek, TermMonth
        Colour m_crCol[3] = {};               // Col1, Col2, Col3 (1σ, 2σ, 3σ)
        Colour m_crColAve = 0;
    };
    struct SPivot {
        int m_nDisp = 0;
        Colour m_crCol[6] = {};               // ColD, ColE, ColF, ColG, ColH, ColI
    };
    struct SIchimoku {
        int m_nDisp = 0;
        int m_nTermTenkan[PERIOD_COUNT] = {}, m_nTermKijyun[PERIOD_COUNT] = {};
        int m_nTermSenko[PERIOD_COUNT] = {}, m_nTermSpan[PERIOD_COUNT] = {};
        int m_nTermTiko[PERIOD_COUNT] = {};
        Colour m_crColTenkan = 0, m_crColKijyun = 0, m_crColSpan1 = 0, m_crColSpan2 = 0;
        Colour m_crColTiko = 0, m_crColKumo1 = 0, m_crColKumo2 = 0;
        int m_nLineBold = 0;
    };
    struct SPort { int m_nDisp = 0; Colour m_crColBuy = 0, m_crColSell = 0; };
    struct SCmp { Colour m_crCol[3] = {}; int m_nLineBold = 0; };          // Col0, Col1, Col2
    struct SDraw { Colour m_crLineCol = 0; int m_nLineBold = 0; };

    // Colour of a change rate (percent) for the board and lists: BordTextCol8 above Section0,
    // BordTextCol7 above Section1, ... BordTextCol1 above Section7, else (also NaN) BordTextCol0.
    Colour GetChangeColor(double dChange) const;

    // ---- Config: board ----
    Colour m_crBordBackCol = 0;               // Config / BordBackCol
    Colour m_crBordTextCol[9] = {};           // Config / BordTextCol0 .. BordTextCol8
    double m_dSection[8] = {};                // Config / Section0 .. Section7
    int m_nBordItem2 = 0, m_nBordItem3 = 0, m_nBordItem4 = 0;   // Config / BordItem2 .. BordItem4
    int m_nAddPasteToBord = 0;                // Config / AddPasteToBord
    int m_nScrRosokuLimit = 5;                // Config / ScrRosokuLimit: seconds one expression of a
                                              // script screening may run (0: no limit)
    int m_nCodeSortFromGroup = 0;             // Config / CodeSortFromGroup
    int m_nFirstG = 0;                        // Config / FirstG
    int m_nGroupCheckNoDisp = 0;              // Config / GroupCheckNoDisp

    // ---- Config: data and trade ----
    int m_nBunkatu = 0;                       // Config / Bunkatu
    int m_nBunkatu2 = 0;                      // Config / Bunkatu2
    int m_nUseIECookie = 0;                   // Config / UseIECookie
    int m_nFirstP = 0;                        // Config / FirstP

    // ---- Config: chart frame ----
    Colour m_crBackCol = 0;                   // Config / BackCol
    Colour m_crBackValCol = 0;                // Config / BackValCol
    Colour m_crBackSellCol = 0;               // Config / BackSellCol
    Colour m_crBackOptCol = 0;                // Config / BackOptCol
    Colour m_crBackOpt2Col = 0;               // Config / BackOpt2Col
    Colour m_crBackOpt3Col = 0;               // Config / BackOpt3Col
    Colour m_crBackOpt4Col = 0;               // Config / BackOpt4Col
    Colour m_crFrameCol = 0;                  // Config / FrameCol
    Colour m_crSubScaleCol = 0;               // Config / SubScaleCol
    Colour m_crFontCol = 0;                   // Config / FontCol
    Colour m_crFontColVol = 0;                // Config / FontColVol
    Colour m_crFontColOpt[4] = {};            // Config / FontColOpt1 .. FontColOpt4
    Colour m_crFontColDate = 0;               // Config / FontColDate
    Colour m_crRegistValCol[3] = {};          // Config / RegistValCol0 .. RegistValCol2
    Colour m_crRegistDateCol[3] = {};         // Config / RegistDateCol0 .. RegistDateCol2
    int m_nMHabaWeek = 0;                     // Config / MHabaWeek
    int m_nMHabaMonth = 0;                    // Config / MHabaMonth
    // The older Config chart entries (DayTerm0, RsiDayTerm0, DekidakaCol, ...) have no members of
    // their own: they load into the member of their successor entry, which then overrides them.

    // ---- Import, WPos, VBS ----
    SImport m_Import;
    int m_nWPosOpt = 0;                       // WPos / Opt
    std::string m_strZbcFile1;                // VBS / zbc File1

    // ---- chart elements ----
    int m_nScaleTerm[PERIOD_COUNT] = {};      // ScaleTerm / Day, Week, Month
    int m_nMouseCross = 0;                    // Mouse / Cross
    int m_nMouseToolTip = 0;                  // Mouse / ToolTip
    SVol m_Vol;
    SLine m_Line;
    SRosoku m_Rosoku;
    SMovingAverage m_Idou;
    SMovingAverage m_IdouVol;
    SBolinger m_Bolinger;
    SPivot m_Pivot;
    SIchimoku m_Ichimoku;
    int m_nOpt[4][PERIOD_COUNT] = {};         // [pane][period]: Opt1 / day, Week, Month; Opt2 / Day, ...
    SPort m_Port;
    SCmp m_Cmp;
    SDraw m_Draw;

    // ---- indicators ----
    STwoLineIndicator m_Kairi;
    STwoLineIndicator m_Rsi;
    STwoLineIndicator m_Rci;
    STwoLineIndicator m_Phy;
    STwoLineIndicator m_Vr;
    int m_nVrCalOpt[PERIOD_COUNT] = {};       // Vr / CalOptDay, CalOptWeek, CalOptMonth
    SStochastics m_Stc;
    SDmi m_Dmi;
    SMacd m_Macd;
};
