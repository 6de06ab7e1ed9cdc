// The back-test wizard's settings and the chart script it writes from them: a VBScript class
// that walks the bars with at most one position open, exits on the opposite signal, a holding
// limit, a loss cut or profit taking, draws every trade and the running result, and logs.
// The generated text is an output format: scripts exported by users run it unchanged.
#pragma once

#include "script/wizard/model/ScriptWzCnd.h"

#include <array>
#include <cstdint>
#include <string>

class CScriptWzData {
public:
    using Colour = std::uint32_t;   // 0x00BBGGRR

    static constexpr int kAreas = 3;
    enum { SIDE_BUY = 0, SIDE_SELL = 1, SIDE_BOTH = 2 };
    enum { RULE_RATE = 0, RULE_AMOUNT = 1, RULE_USER = 2 };

    CScriptWzData();

    // The whole script, or "" when no condition is set.
    std::string MakeScript();
    int CountSetConditions() const;
    // "RGB(r, g, b)" of a colour.
    static std::string RgbText(Colour colour);
    // A number as "%g" writes it in the C locale, whatever the user's locale.
    static std::string NumberText(double value);
    // A finite number typed as the whole text, read the same in every locale.
    static bool ParseNumber(const std::string& text, double& value);

    std::array<SScriptWzCnd, kAreas> m_cnd;

    int m_nSide = SIDE_BUY;
    int m_nHoldDays = 0;
    int m_nTestDays = 0;
    int m_nLossKind = RULE_RATE;
    double m_dLossRate = 0;
    int m_nLossAmount = 0;
    std::string m_strLossUser;
    int m_nProfitKind = RULE_RATE;
    double m_dProfitRate = 0;
    int m_nProfitAmount = 0;
    std::string m_strProfitUser;
    std::string m_strUserLog;
    std::array<double, kAreas> m_dMax{100, 100, 100};
    std::array<double, kAreas> m_dMin{-100, -100, -100};
    std::array<double, kAreas> m_dStep{50, 50, 50};
    Colour m_crBuyMark, m_crSellMark;
    Colour m_crCutTerm, m_crCutLoss, m_crCutProfit;
    std::array<Colour, kAreas> m_crArea;

    // The check boxes read when the script is written.
    bool m_bHoldOn = false;      // holding limit
    bool m_bTestDaysOn = false;  // only the latest bars tested
    bool m_bLossOn = false;      // loss cut
    bool m_bProfitOn = false;    // profit taking
    bool m_bLogSummary = false;  // result parts of the log
    bool m_bLogUser = false;
    bool m_bLogHistory = false;

    int m_nCndCount = 0;
    std::string m_strClassText;
    std::string m_strMainText;

private:
    void MakeClassText();
    void MakeMainText();
    void AddInit(std::string& t) const;
    void AddCutLoss(std::string& t) const;
    void AddCutProfit(std::string& t) const;
    void AddLogs(std::string& t) const;
    void AddArea(std::string& t, int k, int pen, int& buyCount, int& sellCount) const;
};
