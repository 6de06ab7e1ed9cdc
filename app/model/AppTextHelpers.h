// Small text helpers that many windows share: the parser of a company's business-composition
// text and the item lists of the option-pane indicator and candle-width drop-down lists.
#pragma once

#include <string>
#include <vector>

class CAppTextHelpers {
public:
    // Reads the item at nPos of a text such as "自動車85、金融10、その他5": fills the segment name
    // and its share in percent and moves nPos past the separator "、". Notes in brackets are cut
    // off. nPos is a byte index into the UTF-8 text. Returns whether the name is not empty; a
    // position beyond the end returns false and fills nothing.
    static bool GetNextComposition(const std::string& strText, std::string& strName, int& nShare, int& nPos);

    // "表示しない", "RCI", ... "MACD": the indicators of the option panes, index = Opt setting.
    static const std::vector<std::string>& GetIndicatorItems();
    // "3" to "15": the candle widths.
    static const std::vector<std::string>& GetNumberItems();
};
