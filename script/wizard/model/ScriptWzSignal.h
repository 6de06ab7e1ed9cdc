// The signal of one wizard area: the techniques the user picks from, and the script pieces a
// condition's selections give (calculation line, data array, description, mark calls). Only
// numbers and fixed texts reach the pieces, so a settings file cannot smuggle code into a
// generated script through them.
#pragma once

#include "script/wizard/model/ScriptWzCnd.h"

#include <string>
#include <vector>

class CScriptWzSignal {
public:
    struct STechnique {
        const char* text;
        std::vector<const char*> kinds;     // "-": no choice
        std::vector<const char*> methods;   // "-": no choice
        const char* labels[3];              // "-": parameter not used
        const char* params[3];              // defaults
        const char* calc;                   // start of the calculation line
    };
    static constexpr int kTechniques = 9;
    static constexpr int kUserDefined = 8;
    static constexpr int kOperators = 5;
    static constexpr int kMaxParameter = 32767;

    static const STechnique& Technique(int index);
    // The comparison list's texts: "より大きい[>]" ...
    static const char* OperatorText(int index);
    // A parameter as the calculation functions take it: a whole number 1-32767.
    static bool IsParameter(const std::string& text);

    // Checks the record's selections and fills its calculation line, data array, description
    // and mark calls from them. "" when done, else the refusal (the record is unchanged).
    static std::string MakeFragments(SScriptWzCnd& cnd);

    static constexpr const char* kNoSignal =
        "ユーザ定義以外の場合は、\n最低でもどちらか一方、売買シグナルがチェックされてなければいけません。";
    static constexpr const char* kBadParameter = "1 から 32767 までの整数を入力してください。";
    static constexpr const char* kBadRecord = "テクニカル・シグナルの設定が正しくありません。";
    static constexpr const char* kNoUserBody = "ユーザ定義のスクリプトが設定されていません。";
};
