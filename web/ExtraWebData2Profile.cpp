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


// The two page layouts of the profile: where the profile section lies, which cells name the
// features, and how a cell ends.
struct SProfileLayout {
    const char* trace;
    std::string_view sectionStart, sectionEnd, missingSection;
    std::string_view features, featuresAlt, missingFeatures;
    std::string_view cellEnd, cellEndAlt;
    bool later;   // the later layout maps old market names and asks the newspaper search
};

const SProfileLayout kFirstLayout = {"CExtraWebData2::ExtraUnitYahoo", "<tbody>", "</tbody>", "not found <tbody>:: ",
                                     ">特色</th>", ">概要</th>", "not found 特色/概要:: ", "</td>", "", false};
const SProfileLayout kLaterLayout = {"CExtraWebData2::ExtraUnitYahoo2", "<!--企業情報-->", "<!--/企業情報-->",
                                     "not found <!--/企業情報-->:: ", "特色</th>", "", "not found 特色:: ",
                                     "</td>", "</tr>", true};

// The later layout's market cell: an old market name as the program's older short form; a
// list of several markets settled on one when it can be, else "複".
std::string OldMarketName(const std::string& text)
{
    std::string market = text;
    if (const size_t comma = text.find(','); comma != std::string::npos) {
        market = Contains(text, "東") || Contains(text, "ヘ") ? "東" : Contains(text, "名") ? "名" : "複";
        if (market == "複" && Contains(text, "/")) market = "東";
    }
    for (const std::string_view ja : {"J", "Ｊ", "店", "NE", "ＮＥ"})
        if (Contains(market, ja)) return "JA";
    if (Contains(market, "マ")) return "東";
    if (Contains(market, "ヘ")) return "JA";
    return market;
}

// A market that the newspaper search found, as the older short form.
std::string ShortMarketName(const std::string& market)
{
    for (const std::string_view ja : {"J", "Ｊ", "H", "Ｈ", "ヘ", "NE", "ＮＥ"})
        if (Contains(market, ja)) return "JA";
    if (Contains(market, "東") || Contains(market, "マ")) return "東";
    for (const char* name : {"大", "札", "名"})
        if (Contains(market, name)) return name;
    return "unknown";
}

// The composition of a business cell: after "事業】", else after "【融資】", else the cell.
std::string Composition(std::string cell)
{
    std::string business;
    if (!TextAfter(cell, "事業】", business) && !TextAfter(cell, "【融資】", business)) {
        CExtraWebData2::StripTagsSimple(cell);
        business = cell;
    }
    CExtraWebData2::CleanField(business);
    return business;
}

// The unit of a unit cell's text: "単元株制度なし" is 1, "-" is 0, else the number of shares.
std::string UnitOf(std::string unit)
{
    if (unit == "単元株制度なし") return "1";
    if (unit == "-") return "0";
    RemoveAll(unit, "株");
    CExtraWebData2::CleanField(unit);
    return unit;
}

}  // namespace

// One parse of a profile page in either layout.
class CExtraWebData2::CProfileParse {
public:
    CProfileParse(CExtraWebData2& owner, CParamHttp& param, const SProfileLayout& layout)
        : m_owner(owner), m_param(param), m_layout(layout)
    {
    }

    int Run()
    {
        if (!m_owner.TargetRow(&m_param, m_layout.trace)) return BROWSE_RESULT_STOP;
        CExtraDataBuf& buf = *m_param.m_pDataBuf;
        m_code = buf.GetData(CODE_J, Row());
        m_tag = zb::Sprintf("code:%s, workNum:%d", m_code.c_str(), m_param.workNum);
        std::string text;
        // An empty page is reported here with its code and parsed as the empty text it is.
        if (m_param.m_loadedSize < 1 || m_param.m_downBuff.empty())
            Report(zb::Sprintf("size:%d, code:%s", int(m_param.m_loadedSize), m_code.c_str()));
        else if (!m_owner.ToCharSet(m_param, text))
            return BROWSE_RESULT_STOP;
        if (CVornTool(m_owner.m_pErr).IsIndex(m_code)) {
            Report(zb::Sprintf("指数:%s, workNum:%d", m_code.c_str(), m_param.workNum));
            return EXTRA_RESULT_ERR_THROUGH;
        }
        int pos = 0;
        const bool hasSection = FindToken(text, m_layout.sectionStart, m_layout.sectionEnd, m_section, pos) == 1;
        if (!hasSection && ReportListings()) {
            Report(std::string(m_layout.missingSection) + m_tag);
            return EXTRA_RESULT_ERR_THROUGH;
        }
        if (hasSection) {
            ReadSection();
            buf.SetData(kBusinessColumn, Row(), m_business);
        }
        buf.SetData(MARKET_J, Row(), m_market);
        buf.SetData(kUnitColumn, Row(), m_unit);
        if (m_unit == "0") {
            Report("nothing unit:: " + m_tag);
            return EXTRA_RESULT_ERR_THROUGH;
        }
        return BROWSE_RESULT_DONE;
    }

private:
    uint32_t Row() const { return static_cast<uint32_t>(m_param.workNum); }
    bool Check() const { return m_param.m_nMode == kModeProfileCheck; }
    bool ReportListings() const { return Check() || m_param.m_nMode == kModeProfileReport; }
    void Report(const std::string& message) { m_owner.Report(m_layout.trace, message); }

    // Each item is looked up in the whole section: the page has moved them around before.
    bool Cell(std::string_view start, std::string& value) const
    {
        for (const std::string_view end : {m_layout.cellEnd, m_layout.cellEndAlt}) {
            int at = 0;
            if (end.empty()) continue;
            if (FindToken(m_section, start, end, value, at) == 1) return true;
        }
        return false;
    }

    void ReadSection()
    {
        std::string features, businessCell;
        if (!Cell(m_layout.features, features) && (m_layout.featuresAlt.empty() || !Cell(m_layout.featuresAlt, features)))
            Report(std::string(m_layout.missingFeatures) + m_tag);
        if (!Cell("事業</th>", businessCell)) {
            Report("not found 事業:: " + m_tag);
        } else {
            m_business = Composition(businessCell);
        }
        if (Check()) m_param.m_pDataBuf->SetData(kBusinessColumn, Row(), m_business);
        ReadMarket();
        ReadUnit();
    }

    void ReadMarket()
    {
        CExtraDataBuf& buf = *m_param.m_pDataBuf;
        const std::string oldMarket = buf.GetData(MARKET_J, Row());
        if (Check() && oldMarket.empty()) Report("market == \"\", " + m_tag);
        std::string marketCell;
        int at = 0;
        // The cell ends where "</td>" begins, so its closing "<" is put back.
        const bool hasMarket = Cell(">市場名</th>", marketCell);
        marketCell += '<';
        if (!hasMarket || FindToken(marketCell, ">", "<", m_market, at) != 1) {
            Report("not found 市場名:: " + m_tag);
            m_market.clear();
        } else if (const size_t comma = m_market.find(','); comma != std::string::npos && !m_layout.later) {
            m_market.erase(comma);
            if (ReportListings())
                Report("複数上場:: market:" + ReportQuote(oldMarket) + "->" + ReportQuote(m_market) + ", " + m_tag);
        } else if (comma != std::string::npos && ReportListings()) {
            Report("複数上場:: market:" + ReportQuote(m_market) + ", " + m_tag);
        }
        if (m_layout.later) ResolveOldMarket();
        CleanField(m_market);
    }

    // The later layout gives older market names; a stock listed on several markets, or
    // without one, is looked up on the newspaper's stock search.
    void ResolveOldMarket()
    {
        m_market = OldMarketName(m_market);
        if (m_market != "複" && m_market != "-" && !m_market.empty()) return;
        if (!m_owner.GetMarketAsahi(&m_param, MARKET_J)) {
            Report("不明market:" + ReportQuote(m_market) + " code:" + m_code);
            m_market = "unknown";
            return;
        }
        m_market = ShortMarketName(m_param.m_pDataBuf->GetData(MARKET_J, Row()));
    }

    void ReadUnit()
    {
        std::string unitCell;
        int at = 0;
        if (!Cell(">単元株数</th>", unitCell)) {
            Report("not found 単元株数:: " + m_tag);
            return;
        }
        unitCell += '<';
        if (FindToken(unitCell, ">", "<", m_unit, at) != 1) {
            Report("not found 単元株数2:: " + m_tag);
            m_unit.clear();
            return;
        }
        m_unit = UnitOf(m_unit);
    }

    CExtraWebData2& m_owner;
    CParamHttp& m_param;
    const SProfileLayout& m_layout;
    std::string m_code, m_tag, m_section, m_business, m_market, m_unit;
};

int CExtraWebData2::ExtraUnitYahoo(CParamHttp* pParam) { return CProfileParse(*this, *pParam, kFirstLayout).Run(); }

int CExtraWebData2::ExtraUnitYahoo2(CParamHttp* pParam) { return CProfileParse(*this, *pParam, kLaterLayout).Run(); }

int CExtraWebData2::ExtraBunkatuYahoo(CParamHttp* pParam)
{
    static const char* const kTrace = "CExtraWebData2::ExtraBunkatuYahoo";
    if (!TargetRow(pParam, kTrace)) return BROWSE_RESULT_STOP;
    std::string text;
    if (!ToCharSet(*pParam, text)) {
        Report(kTrace, "err:ToCharSet " + ReportQuote(pParam->m_strUrl));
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
        Report(kTrace, buf.GetData(1, row) + "[" + buf.GetData(CODE_J, row) + "]");
    }
    return BROWSE_RESULT_DONE;
}
