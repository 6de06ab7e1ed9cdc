// One signal condition of the back-test wizard: what one indicator area computes, draws and
// tests. The wizard holds three, for option areas 2, 3 and 4.
#pragma once

#include <array>
#include <string>

struct SScriptWzCnd {
    int nArea = 0;             // 0, 1, 2 for areas 2, 3, 4
    std::string strCalc;       // the calculation line; the record is set when this is not empty
    std::string strData;       // "aData1", "aData2" or "aData3": the array drawn and tested
    std::string strTitle;      // description shown beside the area's buttons
    std::string strBuyMark;    // ".IsSetDataConst ..." or empty: no buy signal
    std::string strSellMark;   // ".IsSetDataConst ..." or empty: no sell signal
    std::string strUserSub;    // body of the user-defined Sub
    std::array<std::string, 3> strParam{"1", "1", "1"};
    int nTechnique = -1;       // 0-8; -1 none
    int nKind = 0;
    int nCalcMode = 0;
    int nBuyOp = 0;            // 0 ">", 1 ">=", 2 "=", 3 "<=", 4 "<"
    int nSellOp = 0;
    bool bBuy = false;
    bool bSell = false;
    double dBuy = 0;
    double dSell = 0;
    bool bUserDef = false;     // the user-defined technique was chosen and its body accepted

    bool IsSet() const { return !strCalc.empty(); }
    // Back to "no condition" for area `area`; the user-defined body stays.
    void Clear(int area)
    {
        const std::string userSub = strUserSub;
        *this = SScriptWzCnd();
        nArea = area;
        strUserSub = userSub;
    }
};
