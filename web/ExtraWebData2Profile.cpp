// Parsers of the portal's company profile page: the trading unit, the market and the
// consolidated business composition of a stock (work kind 2), and the stock split note
// (work kind 12). A caller's mode decides how strict the profile parse is: kModeProfileCheck
// writes the composition at once and treats a missing profile table as a failure, and both
// checking modes report a stock listed on several markets.
#include "web/ExtraWebData2.h"

#include "core/ErrorReporter.h"
#include "core/VornTool.h"
#include "platform/Text.h"

#include <algorithm>

namespace {

constexpr uint32_t kUnitColumn = 14;
constexpr uint32_t kBusinessColumn = 20;

bool Contains(std::string_view text, std::string_view key) { return text.find(key) != std::string_view::npos; }

void RemoveAll(std::string& text, std::string_view what)
{
    for (size_t at; (at = text.find(what)) != std::string::npos;) text.erase(at, what.size());
}

// The text after `key` up to the next "<"; false when the key is missing.
bool TextAfter(const std::string& cell, std::string_view key, std::string& value)
{
    const size_t at = cell.find(key);
    if (at == std::string::npos) return false;
    const size_t from = at + key.size();
    value = cell.substr(from, cell.find('<', from) - from);
    return true;
}

}  // namespace

int CExtraWebData2::ExtraUnitYahoo(CParamHttp* pParam)
{
    static const char* const kTrace = "CExtraWebData2::ExtraUnitYahoo";
    if (!TargetRow(pParam, kTrace)) return BROWSE_RESULT_STOP;
    CExtraDataBuf& buf = *pParam->m_pDataBuf;
    const uint32_t row = static_cast<uint32_t>(pParam->workNum);
    const std::string code = buf.GetData(CODE_J, row);
    const std::string tag = zb::Sprintf("code:%s, workNum:%d", code.c_str(), pParam->workNum);
    const auto report = [&](const std::string& message) { Report(__LINE__, kTrace, message); };
    std::string text;
    // An empty page is reported here with its code and parsed as the empty text it is.
    if (pParam->m_loadedSize < 1 || pParam->m_downBuff.empty())
        report(zb::Sprintf("size:%d, code:%s", int(pParam->m_loadedSize), code.c_str()));
    else if (!ToCharSet(*pParam, text))
        return BROWSE_RESULT_STOP;
    if (CVornTool(m_pErr).IsIndex(code)) {
        report(zb::Sprintf("指数:%s, workNum:%d", code.c_str(), pParam->workNum));
        return EXTRA_RESULT_ERR_THROUGH;
    }
    const int mode = pParam->m_nMode;
    const bool check = mode == kModeProfileCheck;
    const bool reportListings = check || mode == kModeProfileReport;
    std::string section, business, market, unit;
    int pos = 0;
    const bool hasSection = FindToken(text, "<tbody>", "</tbody>", section, pos) == 1;
    if (!hasSection && reportListings) {
        report("not found <tbody>:: " + tag);
        return EXTRA_RESULT_ERR_THROUGH;
    }
    if (hasSection) {
        // Each item is looked up in the whole table: the page has moved them around before.
        const auto cell = [&](std::string_view start, std::string_view end, std::string& value) {
            int at = 0;
            return FindToken(section, start, end, value, at) == 1;
        };
        std::string features;
        if (!cell(">特色</th>", "</td>", features) && !cell(">概要</th>", "</td>", features))
            report("not found 特色/概要:: " + tag);
        std::string businessCell;
        if (!cell("事業</th>", "</td>", businessCell)) {
            report("not found 事業:: " + tag);
        } else if (!TextAfter(businessCell, "事業】", business) && !TextAfter(businessCell, "【融資】", business)) {
            StripTagsSimple(businessCell);
            business = businessCell;
        }
        CleanField(business);
        if (check) buf.SetData(kBusinessColumn, row, business);

        const std::string oldMarket = buf.GetData(MARKET_J, row);
        if (check && oldMarket.empty()) report("market == \"\", " + tag);
        std::string marketCell;
        int at = 0;
        // The cell ends where "</td>" begins, so its closing "<" is put back.
        const bool hasMarket = cell(">市場名</th>", "</td>", marketCell);
        marketCell += '<';
        if (!hasMarket || FindToken(marketCell, ">", "<", market, at) != 1) {
            report("not found 市場名:: " + tag);
            market.clear();
        } else if (const size_t comma = market.find(','); comma != std::string::npos) {
            market.erase(comma);
            if (reportListings)
                report("複数上場:: market:" + ReportQuote(oldMarket) + "->" + ReportQuote(market) + ", " + tag);
        }
        CleanField(market);

        std::string unitCell;
        at = 0;
        if (!cell(">単元株数</th>", "/td>", unitCell)) {
            report("not found 単元株数:: " + tag);
        } else if (FindToken(unitCell, ">", "<", unit, at) != 1) {
            report("not found 単元株数2:: " + tag);
            unit.clear();
        } else if (unit == "単元株制度なし") {
            unit = "1";
        } else if (unit == "-") {
            unit = "0";
        } else {
            RemoveAll(unit, "株");
            CleanField(unit);
        }
        buf.SetData(kBusinessColumn, row, business);
    }
    buf.SetData(MARKET_J, row, market);
    buf.SetData(kUnitColumn, row, unit);
    if (unit == "0") {
        report("nothing unit:: " + tag);
        return EXTRA_RESULT_ERR_THROUGH;
    }
    return BROWSE_RESULT_DONE;
}

int CExtraWebData2::ExtraBunkatuYahoo(CParamHttp* pParam)
{
    static const char* const kTrace = "CExtraWebData2::ExtraBunkatuYahoo";
    if (!TargetRow(pParam, kTrace)) return BROWSE_RESULT_STOP;
    std::string text;
    if (!ToCharSet(*pParam, text)) {
        Report(__LINE__, kTrace, "err:ToCharSet " + ReportQuote(pParam->m_strUrl));
        return BROWSE_RESULT_STOP;
    }
    CExtraDataBuf& buf = *pParam->m_pDataBuf;
    const uint32_t row = static_cast<uint32_t>(pParam->workNum);
    if (Contains(text, "分割情報")) {
        std::string list;
        int pos = 0;
        if (FindToken(text, "<ul class=\"clearFix\">", "</ul>", list, pos) == 1) {
            if (Contains(list, "なし")) {
                list = "なし";
            } else {
                StripTagsSimple(list);
                // Line breaks and tabs go with the commas: the cell must stay one field of
                // the buffer's text file.
                CleanField(list);
            }
            buf.SetData(MARKET_J, row, list);
        }
    } else if (!Contains(text, "一致する銘柄は")) {
        Report(__LINE__, kTrace, buf.GetData(1, row) + "[" + buf.GetData(CODE_J, row) + "]");
    }
    return BROWSE_RESULT_DONE;
}
