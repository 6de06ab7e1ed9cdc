/*
 * Splits a business-composition text into names and percentages, one item per call, and supplies
 * two fixed item lists. The parser keeps no state: the caller's nPos is the cursor, and reading an
 * item moves it on. The lists are built at first use and handed out by reference.
 */
#include "app/model/AppTextHelpers.h"

#include "app/model/DecimalText.h"

namespace {

constexpr const char* kSeparator = "、";

// The integer that the last n bytes of the item read as (the whole item when it is shorter).
int TailNumber(const std::string& strItem, size_t n)
{
    return zb::AtoiClassic(strItem.size() <= n ? strItem : strItem.substr(strItem.size() - n));
}

} // namespace

bool CAppTextHelpers::GetNextComposition(const std::string& strText, std::string& strName, int& nShare, int& nPos)
{
    const int nLength = static_cast<int>(strText.size());
    if (nPos > nLength)
        return false;
    std::string strItem;
    const size_t nSep = nPos < 0 ? std::string::npos : strText.find(kSeparator, static_cast<size_t>(nPos));
    const size_t nStart = nPos < 0 ? 0 : static_cast<size_t>(nPos);
    if (nSep != std::string::npos) {
        strItem = strText.substr(nStart, nSep - nStart);
        nPos = static_cast<int>(nSep + std::string(kSeparator).size());
    } else {
        strItem = strText.substr(nStart);
        // One past the end, so that the next call fails the first test; nLength itself is still
        // readable, as after a trailing separator.
        nPos = nLength + 1;
    }
    // Notes go before the share is read, because the digits must stand at the very end of the
    // item.
    for (const char* note : {"(", "（", "〈", "【"}) {
        const size_t nNote = strItem.find(note);
        if (nNote != std::string::npos)
            strItem.resize(nNote);
    }
    const size_t nLen = strItem.size();
    // 100 is tried first, since its last two digits read as 0. "自動車85" yields 85 from its last two
    // bytes, "その他5" yields 5 from its last one.
    if (TailNumber(strItem, 3) == 100) {
        nShare = 100;
        strName = strItem.substr(0, nLen >= 3 ? nLen - 3 : 0);
    } else if (const int n2 = TailNumber(strItem, 2); n2 >= 10 && n2 <= 99) {
        nShare = n2;
        strName = strItem.substr(0, nLen >= 2 ? nLen - 2 : 0);
    } else if (const int n1 = TailNumber(strItem, 1); n1 >= 1 && n1 <= 9) {
        nShare = n1;
        strName = strItem.substr(0, nLen >= 1 ? nLen - 1 : 0);
    } else {
        nShare = 0;
        strName = (nLen > 0 && strItem.back() == '0') ? strItem.substr(0, nLen - 1) : strItem;
    }
    return !strName.empty();
}

const std::vector<std::string>& CAppTextHelpers::GetIndicatorItems()
{
    // The position is the setting's value, so reordering would change what stored settings select.
    static const std::vector<std::string> items = {"表示しない", "RCI", "RSI", "ｻｲｺﾛｼﾞｶﾙ", "ｽﾄｷｬｽﾃｨｽｸ",
                                                   "平均乖離率", "VR", "DMI", "MACD"};
    return items;
}

const std::vector<std::string>& CAppTextHelpers::GetNumberItems()
{
    static const std::vector<std::string> items = [] {
        std::vector<std::string> v;
        // Index is width minus 3; the bounds match kHabaMin and kHabaMax of CAmbiSheetData.
        for (int n = 3; n <= 15; ++n)
            v.push_back(std::to_string(n));
        return v;
    }();
    return items;
}
