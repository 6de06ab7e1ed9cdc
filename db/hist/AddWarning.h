// The overwrite question that CHistDB::AddNew asks when a stock already has a bar with other
// values on the same date. Deep code fills a CAddWarning and hands it to the installed asker:
// the application installs the real dialog, tests install scripted answers.
#pragma once

#include <functional>
#include <string>

// Choices of the overwrite question, in the order of its buttons.
enum EAddWarningChoice {
    ADDWARN_ABORT = 0,         // "中止"
    ADDWARN_SKIP_ALL = 1,      // "以降全てスキップ"
    ADDWARN_SKIP = 2,          // "スキップ"
    ADDWARN_OVERWRITE_ALL = 3, // "以降全て上書き"
    ADDWARN_OVERWRITE = 4,     // "上書き"
};

struct CAddWarning {
    std::string m_strCode;
    std::string m_strName;
    std::string m_strDate;
    // New values: editable in the dialog and read back for an overwrite.
    std::string m_strNewOpen, m_strNewHigh, m_strNewLow, m_strNewClose, m_strNewVolume;
    // Stored values: shown read-only.
    std::string m_strOldOpen, m_strOldHigh, m_strOldLow, m_strOldClose, m_strOldVolume;
    int m_nReset = -1;             // check box "銘柄毎にリセット": 0, 1, any other value hides it
    int m_nChoice = ADDWARN_ABORT; // the button pressed; closing without a button stays "中止"
};

using AddWarningAsk = std::function<void(CAddWarning&)>;

// Installs the asker (an empty function removes it). Without an asker the question is answered
// "中止", so that nothing is overwritten behind the user's back.
void SetAddWarningAsk(AddWarningAsk ask);
// Asks through the installed asker; returns false when none is installed.
bool AskAddWarning(CAddWarning& warning);
