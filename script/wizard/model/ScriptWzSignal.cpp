/*
 * Turns the list selections of a condition record into script text: a calculation line, the array
 * to test, a description and the buy and sell mark calls. MakeFragments first puts the record
 * through Refusal, which checks its indexes, limits and parameters, and writes to the record only
 * once nothing was refused. The selections are positions in the two tables below, so reordering a
 * table changes what an existing record means.
 */
#include "script/wizard/model/ScriptWzSignal.h"

#include "script/wizard/model/ScriptWzData.h"

#include <cmath>

namespace {

// The position of a kind decides which array is tested (0 aData1, 1 aData2, 2 aData3), and the
// position of a method is the number handed to the calculation. The last row has to stay at index
// kUserDefined; its null calc makes MakeFragments build the routine's name from the area.
const CScriptWzSignal::STechnique kTechniqueTable[CScriptWzSignal::kTechniques] = {
    {"ｽﾄｷｬｽﾃｲｸｽ", {"%K", "%S", "%SD"}, {"-"}, {"算出日数", "合計日数", "平均日数"}, {"9", "3", "3"}, "ZBCalSTC hChart"},
    {"VR", {"-"}, {"(上計+同計/2)/計", "(上計+同計/2)/(下計+同計/2)", "(上計-下計-同計)/計"}, {"日数", "-", "-"},
     {"9", "-", "-"}, "ZBCalVR hChart"},
    {"RSI", {"-"}, {"-"}, {"日数", "-", "-"}, {"9", "-", "-"}, "ZBCalRSI hChart"},
    {"移動平均乖離率", {"-"}, {"-"}, {"日数", "-", "-"}, {"25", "-", "-"}, "ZBCalKairi hChart"},
    {"RCI", {"-"}, {"-"}, {"日数", "-", "-"}, {"9", "-", "-"}, "ZBCalRCI hChart"},
    {"MACD", {"MACD", "OSCI", "SIGNAL"}, {"相対値", "絶対値"}, {"MACD", "EMA1", "EMA2"}, {"5", "5", "20"},
     "ZBCalMACD hChart"},
    {"DMI", {"DI+", "DI-", "ADX"}, {"-"}, {"DI", "ADX", "-"}, {"14", "14", "-"}, "ZBCalDMI hChart"},
    {"ｻｲｺﾛｼﾞｶﾙ", {"-"}, {"-"}, {"日数", "-", "-"}, {"9", "-", "-"}, "ZBCalPsy hChart"},
    {"ユーザ定義", {"-"}, {"-"}, {"-", "-", "-"}, {"-", "-", "-"}, nullptr},
};

const char* const kOperatorTexts[CScriptWzSignal::kOperators] = {"より大きい[>]", "以上[>=]", "と等しい[=]", "以下[<=]",
                                                                 "より小さい[<]"};

bool Used(const char* text) { return std::string(text) != "-"; }

// "より小さい[<]" -> "<" and "より小さい".
void SplitOperator(int index, std::string& op, std::string& words)
{
    // The index is not checked here, so it must be one that Refusal has accepted.
    const std::string text = kOperatorTexts[index];
    const size_t open = text.find('[');
    words = text.substr(0, open);
    op.clear();
    for (char c : text.substr(open + 1))
        if (c != ']')
            op.push_back(c);
}

std::string Refusal(const SScriptWzCnd& cnd)
{
    // The technique is tested first because Technique answers an index out of range with row 0,
    // and the kind and method would then be measured against the wrong lists.
    if (cnd.nTechnique < 0 || cnd.nTechnique >= CScriptWzSignal::kTechniques)
        return CScriptWzSignal::kBadRecord;
    const CScriptWzSignal::STechnique& t = CScriptWzSignal::Technique(cnd.nTechnique);
    // NaN and infinity are refused because the limits are written out as numbers in the mark
    // calls.
    if (cnd.nKind < 0 || cnd.nKind >= int(t.kinds.size()) || cnd.nCalcMode < 0 || cnd.nCalcMode >= int(t.methods.size()) ||
        cnd.nBuyOp < 0 || cnd.nBuyOp >= CScriptWzSignal::kOperators || cnd.nSellOp < 0 ||
        cnd.nSellOp >= CScriptWzSignal::kOperators || !std::isfinite(cnd.dBuy) || !std::isfinite(cnd.dSell) ||
        cnd.nArea < 0 || cnd.nArea >= CScriptWzData::kAreas)
        return CScriptWzSignal::kBadRecord;
    if (cnd.nTechnique == CScriptWzSignal::kUserDefined && !cnd.bUserDef)
        return CScriptWzSignal::kNoUserBody;
    // Slots labelled "-" are skipped: VR uses only its first parameter, so the other two may hold
    // anything.
    for (int p = 0; p < 3; ++p)
        if (Used(t.labels[p]) && !CScriptWzSignal::IsParameter(cnd.strParam[size_t(p)]))
            return CScriptWzSignal::kBadParameter;
    if (!cnd.bUserDef && !cnd.bBuy && !cnd.bSell)
        return CScriptWzSignal::kNoSignal;
    return "";
}

std::string MarkCall(const std::string& data, int op, double value, const char* tail)
{
    std::string opText, words;
    SplitOperator(op, opText, words);
    return ".IsSetDataConst " + data + ", \"" + opText + "\" ," + CScriptWzData::NumberText(value) + tail;
}

}  // namespace

const CScriptWzSignal::STechnique& CScriptWzSignal::Technique(int index)
{
    return kTechniqueTable[index >= 0 && index < kTechniques ? index : 0];
}

const char* CScriptWzSignal::OperatorText(int index) { return kOperatorTexts[index >= 0 && index < kOperators ? index : 0]; }

bool CScriptWzSignal::IsParameter(const std::string& text)
{
    // Five characters at most keep the value built below within 99999, so the int cannot overflow.
    // Refusing a leading zero rules out "0" as well as spellings such as "007".
    if (text.empty() || text.size() > 5 || text[0] == '0')
        return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    // "32768" passes the digit checks and is refused only here.
    return value >= 1 && value <= kMaxParameter;
}

std::string CScriptWzSignal::MakeFragments(SScriptWzCnd& cnd)
{
    const std::string refusal = Refusal(cnd);
    if (!refusal.empty())
        return refusal;
    const STechnique& t = Technique(cnd.nTechnique);
    const std::string kind = t.kinds[size_t(cnd.nKind)], method = t.methods[size_t(cnd.nCalcMode)];
    std::string calc = t.calc ? t.calc : "UserDef" + std::to_string(cnd.nArea) + " hChart";
    std::string desc = t.text;
    if (kind != "-")
        desc += "(" + kind + ")";
    if (method != "-")
        desc += " " + method;
    desc += "\n";
    desc += std::string(t.labels[0]) + ":" + cnd.strParam[0];
    // The user routine is called without parameters: area 2 gives "UserDef2 hChart, aData1".
    if (!cnd.bUserDef)
        calc += " ," + cnd.strParam[0];
    for (int p = 1; p < 3; ++p) {
        if (!Used(t.labels[p]))
            continue;
        desc += ", " + std::string(t.labels[p]) + ":" + cnd.strParam[size_t(p)];
        calc += " ," + cnd.strParam[size_t(p)];
    }
    // The calculation line names one array for each kind. The first technique with 9, 3, 3 gives
    // "ZBCalSTC hChart ,9 ,3 ,3, aData1, aData2, aData3"; VR with 9 and its second method gives
    // "ZBCalVR hChart ,9, aData1, 1".
    calc += t.kinds.size() == 2 ? ", aData1, aData2" : t.kinds.size() == 3 ? ", aData1, aData2, aData3" : ", aData1";
    if (method != "-")
        calc += ", " + std::to_string(cnd.nCalcMode);
    desc += "\n";
    const std::string data = cnd.nKind == 1 ? "aData2" : cnd.nKind == 2 ? "aData3" : "aData1";
    std::string opText, words;
    if (cnd.bBuy) {
        SplitOperator(cnd.nBuyOp, opText, words);
        desc += "買:" + CScriptWzData::NumberText(cnd.dBuy) + words;
    }
    if (cnd.bBuy && cnd.bSell)
        desc += ", ";
    if (cnd.bSell) {
        SplitOperator(cnd.nSellOp, opText, words);
        desc += "売:" + CScriptWzData::NumberText(cnd.dSell) + words;
    }
    cnd.strCalc = calc;
    cnd.strData = data;
    cnd.strTitle = desc;
    // A side that is not checked gets an empty string, so a mark call from earlier selections does
    // not stay in the record.
    cnd.strBuyMark = cnd.bBuy ? MarkCall(data, cnd.nBuyOp, cnd.dBuy, ", aBuy, aBuy,True, colBuy '買マーク設定") : "";
    cnd.strSellMark =
        cnd.bSell ? MarkCall(data, cnd.nSellOp, cnd.dSell, ", aSell, aSell, True, colSell '売マーク設定") : "";
    return "";
}
