/*
 * Turns one board entry into the lines of its tooltip. MakeLines first asks PriceFormat for a
 * single printf format that suits the prices on show, then formats them with it, and last pads the
 * values to a common width. Both functions are static and keep nothing between calls.
 */
#include "board/model/BordTipText.h"

#include "app/model/ZembraxAppCore.h"
#include "db/DownData.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>

std::string CBordTipText::PriceFormat(const CDownData& e, bool bAverages)
{
    std::vector<double> prices = {e.m_valstart, e.m_valend};
    if (!bAverages) {
        prices.push_back(e.m_valhight);
        prices.push_back(e.m_vallow);
    }
    size_t nLongest = 0;
    for (double d : prices) {
        double dWhole = 0;
        // The fraction alone is printed, so its length tells the decimals: 1234.5 leaves "0.5", 3
        // characters, and 3 - 2 gives one place. A whole price leaves "0", where the clamp below
        // raises -1 to 0 places.
        nLongest = std::max(nLongest, zb::Sprintf("%g", std::modf(d, &dWhole)).size());
    }
    const int nPlaces = std::max(static_cast<int>(nLongest) - 2, 0);
    return "%." + std::to_string(nPlaces) + "f";
}

std::vector<std::string> CBordTipText::MakeLines(const CDownData& e, bool bAverages)
{
    const std::string strFormat = PriceFormat(e, bAverages);
    std::vector<std::pair<std::string, std::string>> items;
    const auto price = [&](double d) { return CZembraxAppCore::AddCommaFmt(d, strFormat); };
    if (bAverages) {
        items = {{"平　均　①：", price(e.m_valstart)}, {"平　均　②：", price(e.m_valend)},
                 {"平均出来高：", CZembraxAppCore::AddComma64(e.m_sell)}};
    } else {
        items = {{"始　値：", price(e.m_valstart)}, {"終　値：", price(e.m_valend)}, {"高　値：", price(e.m_valhight)},
                 {"安　値：", price(e.m_vallow)},   {"出来高：", CZembraxAppCore::AddComma64(e.m_sell)}};
    }
    int nWidth = 0;
    for (const auto& item : items)
        nWidth = std::max(nWidth, static_cast<int>(zb::Cp932Length(item.second)));
    std::vector<std::string> lines = {"<" + e.m_name + ">"};
    for (const auto& item : items)
        lines.push_back(item.first + CZembraxAppCore::PadLeft(nWidth, item.second));
    return lines;
}
