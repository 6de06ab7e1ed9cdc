// The finance portal's quote detail page: one parser for the domestic index layout and one
// for the stock and fund layout. Both read the page by its landmarks from a running position
// and write the quote columns of the stock's row; a page that lacks an essential landmark
// stops the run.
#include "web/ExtraWebData2.h"

#include "core/ErrorReporter.h"
#include "core/VornHttpSettings.h"
#include "core/VornTool.h"
#include "platform/Text.h"

namespace {

// Landmarks and report texts of one layout.
struct SDetailLayout {
    const char* trace;
    // Chooses between the two ways of reading. When true, a label is searched first and then its
    // value; when false, the next value span is taken, so the order of the calls alone says which
    // item it is.
    bool indexLayout;
    const char* nameKey;
    const char* nameEnd;
    const char* nameMissing;
    // Searched three times in a row by Quote; each hit moves on to the next number.
    const char* numberKey;      // price, change and change rate
    const char* priceMissing;
    const char* valueKey;       // the value of a data item
    const char* valueEnd;
    const char* volumeMissing;
};

const SDetailLayout kIndexLayout = {
    "CExtraWebData2::ExtraStockYahooJDETAIL03",
    true,
    "class=\"name__xcPE\">",
    "<",
    "not found 名称2:name__xcPE ",
    "<span class=\"number__3wVT\">",
    "not found 取引値:_3wVTceYe ",
    "<dd><span",
    "</span>",
    "not found 出来高2 ",
};

// numberKey ends with the quote and bracket right after the class name, so it can't match the data
// item spans, whose class attribute goes on with a second class.
const SDetailLayout kStockLayout = {
    "CExtraWebData2::ExtraStockYahooJDETAIL04",
    false,
    " class=\"PriceBoardMain__name__6uDh\">",
    "</",
    "not found 名称2:PriceBoardMain__name__6uDh ",
    "<span class=\"StyledNumber__value__3rXW\">",
    "not found 取引値 ",
    "<span class=\"StyledNumber__value__3rXW DataListItem__value__11kV\">",
    "</span>",
    "not found 出来高 ",
};

// A labelled data item after the volume.
struct SDataItem {
    const char* label03;
    const char* label04;
    const char* unit;           // removed before cleaning; null: none
    bool unitCount;             // "---" gives "1" and "," are removed
    // Two entries may share a column: 14 is filled by 売買単位 and 単元株数, 23 by 純資産 and 時価総額. When a
    // page has both, the later table entry wins.
    uint32_t column;
    const char* missing;
    // Industries for which a missing value is normal (null-terminated); reportIf inverts.
    const char* quiet03[3];
    // Unused places stay null and end the list early for OneOf; the array size bounds it when
    // there is no null.
    const char* quiet04[4];
    // For net assets (true) a missing value is reported when the industry is ETF; for market value
    // (false) it is reported when the industry is anything but ETF.
    bool reportOnlyFor;         // report only when the industry is one of quiet* (net assets, unit)
    bool withIndustry;          // the stock layout adds the industry to the report
};

// Each entry is searched from the same position after the volume, so the table needn't follow the
// page order. Order matters only between entries that share a column.
const SDataItem kDataItems[] = {
    {"<dt>純資産", ">純資産<", "百万円", false, 23, "not found 純資産 ", {"ETF"}, {"ETF"}, true, false},
    {"<dt>売買単位", ">売買単位<", "株", true, 14, "not found 売買単位 ", {"ETF"}, {"ETF"}, true, false},
    {"<dt>時価総額", ">時価総額<", "百万円", false, 23, "not found 時価総額1 ", {"ETF"}, {"ETF"}, false, false},
    {"<dt>1株配当", ">1株配当<", nullptr, false, 17, "not found 1株配当 ", {"ETF"}, {"ETF", "RIET"}, false, false},
    {"<dt>PER", ">PER<", nullptr, false, 16, "not found PER1 ", {"ETF"}, {"ETF"}, false, false},
    {"<dt>PBR", ">PBR<", nullptr, false, 15, "not found PBR1 ", {"ETF"}, {"ETF", "その他", "RIET"}, false, true},
    {"<dt>EPS", ">EPS<", nullptr, false, 18, "not found EPS ", {"ETF"}, {"ETF"}, false, false},
    {"<dt>BPS", ">BPS", nullptr, false, 19, "not found BPS1 ", {"ETF"}, {"ETF"}, false, false},
    {"<dt>単元株数", ">単元株数<", "株", true, 14, "not found 単元株数1 ", {"ETF"}, {"ETF"}, false, false},
};

// The text to remove must not be empty: find would then match at 0 each time and the loop would
// not end.
void RemoveAll(std::string& text, std::string_view what)
{
    // The search restarts at the beginning after each erase, so a match formed by joining the two
    // sides of a removed piece goes too.
    for (size_t at; (at = text.find(what)) != std::string::npos;) text.erase(at, what.size());
}

// The portal's mark for no value.
void NoValueRule(std::string& value)
{
    // Only an exact "---" counts, so call this after the value has been cleaned.
    if (value == "---") value = "0";
}

bool OneOf(const std::string& value, const char* const* list, size_t size)
{
    for (size_t i = 0; i < size && list[i]; ++i)
        if (value == list[i]) return true;
    return false;
}

// A value as the numbers of the page are cleaned: tags stripped, then the field cleaned.
std::string Cleaned(std::string value, const char* unit = nullptr)
{
    CExtraWebData2::StripTags(value);
    if (unit) RemoveAll(value, unit);
    CExtraWebData2::CleanFieldLower(value);
    return value;
}

// A label value (market, industry): tags stripped, spaces removed, the field cleaned.
std::string Label(std::string value)
{
    CExtraWebData2::StripTags(value);
    RemoveAll(value, " ");
    CExtraWebData2::CleanField(value);
    return value;
}

}  // namespace

// One parse of a detail page into a copy of the row.
class CExtraWebData2::CDetailParse {
public:
    // Keeps references to the layout, parameter and page text, which must outlive the object. The
    // caller has already checked that the buffer exists, has MAX_ARRAY_J columns and contains row
    // workNum.
    CDetailParse(CExtraWebData2& owner, const SDetailLayout& layout, CParamHttp& param, const std::string& text)
        : m_owner(owner), m_layout(layout), m_param(param), m_text(text), m_pBuf(param.m_pDataBuf)
    {
        // The whole row is copied first, because later steps use earlier values as fallbacks: the
        // name, the market and the industry.
        for (uint32_t col = 0; col < MAX_ARRAY_J; ++col) m_row[col] = m_pBuf->GetData(col, Row());
        m_code = m_row[CODE_J];
        // Tells whether the code is an index, which is separate from the page layout: an index
        // code can also arrive on a stock layout page, and several steps test both.
        m_fIndex = CVornTool(owner.m_pErr).IsIndex(m_code);
        m_tag = zb::Sprintf("workNum:%d, code:%s", param.workNum, m_code.c_str());
    }

    // Runs the steps in page order, each continuing from the position the last one left. The first
    // result other than 0 ends the parse and is returned.
    int Run()
    {
        int result = TitleAndName();
        if (result == 0) result = Quote();
        // An index code has no volume or data items read; its columns keep what Defaults gave
        // them.
        if (result == 0 && !m_fIndex) result = VolumeAndItems();
        // The buffer is touched only here, so a parse that fails halfway leaves the stored row as
        // it was.
        if (result == 0) WriteBack();
        return result;
    }

private:
    uint32_t Row() const { return static_cast<uint32_t>(m_param.workNum); }
    // The default argument is evaluated at the call, so the report carries the line of the caller
    // and not of this helper.
    void Report(const std::string& message, std::source_location where = std::source_location::current())
    {
        m_owner.Report(m_layout.trace, message, where);
    }
    // Takes the location as its own default argument and hands it on; otherwise each report would
    // point into this function. Returns the stop code so that callers can write return Fatal(...).
    int Fatal(const std::string& message, std::source_location where = std::source_location::current())
    {
        Report(message + m_tag, where);
        return BROWSE_RESULT_STOP;
    }
    // Searches from m_pos, which FindToken receives by reference. Landmarks must therefore be
    // asked for in the order they have on the page.
    bool Find(const char* start, const char* end, std::string& value)
    {
        return CExtraWebData2::FindToken(m_text, start, end, value, m_pos) == 1;
    }

    int TitleAndName()
    {
        std::string title;
        m_pos = 0;
        if (!Find("<title>", "</title>", title)) return Fatal("not found title ");
        // Titles of index pages, and of index codes on the stock layout, are cut at the full-width
        // colon. Other titles have the form 名前【1234】, which gives the name 名前 and the code 1234.
        const bool byColon = m_layout.indexLayout || m_fIndex;
        const size_t cut = title.find(byColon ? "：" : "【");
        if (cut == std::string::npos) {
            // A stock title without 【 is taken as a page for no known code and passed over with
            // EXTRA_RESULT_ERR_THROUGH, where a missing landmark would give the stop code.
            if (!byColon) {
                Report("該当ｺｰﾄﾞ無し " + m_tag);
                return EXTRA_RESULT_ERR_THROUGH;
            }
            // Without the colon the name in the row stays and the parse goes on.
            Report("not found \":\"  title:" + ReportQuote(title) + "\n" + m_tag);
        } else {
            std::string name = title.substr(0, cut);
            // For an index code on the stock layout the title's name is used directly, even over a
            // name already in the row.
            if (!(m_fIndex && !m_layout.indexLayout)) Tidy(name);
            m_row[3] = zb::CutCp932(name, kMaxNameBytes);
        }
        // Titles cut at the colon have no bracketed code to compare, so the check below is for
        // stocks and funds only.
        if (byColon) return 0;
        // The bracket takes several bytes, so its length comes from the literal and not from a
        // count of characters.
        const size_t open = cut + std::string_view("【").size();
        const size_t close = title.find("】", open);
        if (close == std::string::npos) return Fatal("not found コード ");
        std::string pageCode = title.substr(open, close - open);
        CExtraWebData2::CleanField(pageCode);
        if (pageCode != m_code) {
            // Another stock's page must never fill this row.
            Report(zb::Sprintf("diff コード strData[CODE_J]:%s, yahoo code:%s", m_code.c_str(),
                               ReportQuote(pageCode).c_str()));
            return EXTRA_RESULT_ERR_THROUGH;
        }
        return 0;
    }

    void Tidy(std::string& name)
    {
        RemoveAll(name, "(株)");
        // A name already in the row wins over the title's; the title only fills an empty column 3.
        if (!m_row[3].empty()) name = m_row[3];
        m_owner.ShortName(m_code, name, __FILE__, __LINE__, m_layout.trace);
    }

    // The market is not essential: a missing or unknown label is at most reported, and the old
    // value in the row stays.
    void Market()
    {
        std::string label;
        // The || belongs to the stock branch alone: the button form is tried only when the label
        // span was not found.
        bool found = m_layout.indexLayout ? Find("<span class=\"marketName__2FFq\">", "</span>", label)
                                          : Find("<span class=\"PriceBoardMenu__label__3sg2\">", "</span>", label)
                                                || Find("<button type=\"button\" class=\"PriceBoardMenu__toggle__4C2X\"",
                                                        "</span>", label);
        if (found) {
            label = Label(label);
            if (IsDomesticMarket(label)) {
                m_row[MARKET_J] = label;
            } else {
                Report("unknown market:" + ReportQuote(label) + " " + m_tag);
            }
        }
        if (m_layout.indexLayout && !found)
            Report("not found 市場: strData[MARKET_J]=\"" + m_row[MARKET_J] + "\" " + m_tag);
        // The stock layout complains only when the row has no market from earlier either, while
        // the index layout reports each missing label.
        if (!m_layout.indexLayout && m_row[MARKET_J].empty()) Report("not found 市場 " + m_tag);
    }

    // A value of the quote area: price, change, change rate.
    bool Number(std::string& value)
    {
        if (!Find(m_layout.numberKey, "<", value)) return false;
        value = Cleaned(value);
        return true;
    }

    // A labelled value of the index layout, or the next value span of the stock layout.
    int Item(const char* label, uint32_t column, const char* missing)
    {
        std::string value;
        if (m_layout.indexLayout) {
            // This search only moves the position past the label; its result is overwritten by the
            // value search below. The 0 or 1 at the end of the report tells which of the two
            // failed.
            if (!Find(label, "</dt>", value)) return Fatal(zb::Sprintf("not found %s0 ", missing));
            if (!Find(m_layout.valueKey, m_layout.valueEnd, value)) return Fatal(zb::Sprintf("not found %s1 ", missing));
        } else if (!Find(m_layout.valueKey, m_layout.valueEnd, value)) {
            return Fatal(zb::Sprintf("not found %s ", missing));
        }
        value = Cleaned(value);
        NoValueRule(value);
        m_row[column] = value;
        return 0;
    }

    // The calls follow the order of the page: market, name, price, change, rate, industry,
    // previous close, open, date, high, low. Moving one would make it search from the wrong place,
    // and on the stock layout would put values into the wrong columns.
    int Quote()
    {
        Market();
        std::string value;
        // The name found here is not used. The search moves past the heading so that the first
        // number after it is the price.
        if (!Find(m_layout.nameKey, m_layout.nameEnd, value)) return Fatal(m_layout.nameMissing);
        if (!Number(value)) return Fatal(m_layout.priceMissing);
        // A price containing "---" becomes "0", which PreviousClose then takes as the sign to fill
        // in the previous close.
        m_row[5] = value.find("---") != std::string::npos ? "0" : value;
        if (!Number(value)) {
            // Only the index layout may lack the change; both change and rate are then set to 0.
            if (!m_layout.indexLayout) return Fatal("not found 前日比 ");
            Report("not found 前日比 " + m_tag);
            m_row[10] = m_row[11] = "0";
        } else {
            NoValueRule(value);
            m_row[10] = value;
            if (!Number(value)) return Fatal("not found 前日比(ratio) ");
            m_row[11] = value;
        }
        // Must come before the data items, since DataItem consults the industry to decide whether
        // a missing value is reported.
        if (!m_layout.indexLayout) Industry();
        if (int r = PreviousClose(); r != 0) return r;
        if (int r = Item("<dt>始値", 6, "始値"); r != 0) return r;
        if (int r = Date(); r != 0) return r;
        if (int r = Item("<dt>高値", 7, "高値"); r != 0) return r;
        if (int r = Item("<dt>安値", 8, "安値"); r != 0) return r;
        // Must come before VolumeAndItems, which overwrites these defaults with what the page has.
        Defaults();
        if (m_fIndex && !m_layout.indexLayout) Report("指数？？ " + m_tag);
        return 0;
    }

    // The fallbacks tell the cases apart: その他3 for a landmark with an empty label and no earlier
    // industry, その他2 for a missing landmark. An empty label keeps an earlier industry.
    void Industry()
    {
        std::string value;
        std::string& field = m_row[FIELD_J];
        if (Find("class=\"PriceBoardMain__industryName__1uny", "<", value)) {
            value = Label(value);
            if (!value.empty())
                field = value;
            else if (field.empty())
                field = "その他3";
        } else if (field != "その他") {
            Report("not found field " + m_tag);
            field = "その他2";
        }
    }

    int PreviousClose()
    {
        std::string value;
        if (m_layout.indexLayout) {
            if (!Find("<dt>前日終値", "</dt>", value)) return Fatal("not found 前日終値1 ");
            if (!Find(m_layout.valueKey, m_layout.valueEnd, value)) return Fatal("not found 前日終値2");
        } else if (!Find(m_layout.valueKey, m_layout.valueEnd, value)) {
            return Fatal("not found 前日終値 ");
        }
        value = Cleaned(value);
        NoValueRule(value);
        // With no price yet, the previous close stands in: price "---" and previous close "512"
        // give 512 in column 5.
        if (m_row[5] == "0") m_row[5] = value;
        return 0;
    }

    // The date of the open: a time of day is today; a month and day belongs to this year,
    // or to the last one when December is read in January.
    int Date()
    {
        std::string text;
        if (!Find("<!-- -->", "<!-- -->", text)) return Fatal("not found 始値日付 ");
        text = Cleaned(text);
        const CDateTime now = m_owner.Now();
        if (text.find(':') != std::string::npos || text == "---") {
            // For TOPIX, "--:--" means that the market has not opened, and the parse stops before
            // a row is dated today.
            if (m_code == "TOPIX" && text == "--:--") return Fatal("開場前? ");
            m_row[1] = now.Format("%Y/%m/%d");
            return 0;
        }
        int year = now.GetYear();
        // The text has no year. Read in January 2024, "12/29" becomes 2023/12/29, while "1/4"
        // becomes 2024/1/4.
        if (now.GetMonth() == 1 && text.rfind("12/", 0) == 0) --year;
        m_row[1] = zb::Sprintf("%d/", year) + text;
        return 0;
    }

    void Defaults()
    {
        m_row[9] = "0";
        m_row[14] = m_layout.indexLayout || m_fIndex ? "0" : "1";
        // Clears the values copied from the old row, so an item missing from this page ends as 0
        // and not as an earlier figure.
        for (const uint32_t col : {23u, 17u, 16u, 15u, 18u, 19u, 21u, 22u}) m_row[col] = "0";
    }

    int VolumeAndItems()
    {
        std::string value;
        if (!Find(m_layout.valueKey, m_layout.valueEnd, value)) return Fatal(m_layout.volumeMissing);
        value = Cleaned(value, "株");
        NoValueRule(value);
        m_row[9] = value;
        // The volume above is essential, but the items are optional: none of them can fail the
        // parse.
        for (const SDataItem& item : kDataItems) DataItem(item);
        return 0;
    }

    void DataItem(const SDataItem& item)
    {
        // Works on a copy of the position, so one item's search never moves the start of the next.
        int pos = m_pos;
        std::string value;
        const char* label = m_layout.indexLayout ? item.label03 : item.label04;
        // A missing label is silent and leaves the default; a report is made only when the label
        // is there without its value.
        if (CExtraWebData2::FindToken(m_text, label, m_layout.indexLayout ? "</dt>" : "</div>", value, pos) != 1)
            return;
        if (CExtraWebData2::FindToken(m_text, m_layout.valueKey, m_layout.valueEnd, value, pos) != 1) {
            const std::string& industry = m_row[FIELD_J];
            const bool listed = m_layout.indexLayout ? OneOf(industry, item.quiet03, 3) : OneOf(industry, item.quiet04, 4);
            if (listed == item.reportOnlyFor) {
                std::string message = item.missing + m_tag;
                if (item.withIndustry && !m_layout.indexLayout) message += " ,[FIELD_J]:" + industry;
                Report(message);
            }
            return;
        }
        value = Cleaned(value, item.unit);
        if (item.unitCount) {
            // A trading unit can't be 0, so no value gives 1. "1,000株" ends as 1000.
            if (value == "---")
                value = "1";
            else
                RemoveAll(value, ",");
        } else {
            NoValueRule(value);
        }
        m_row[item.column] = value;
    }

    void WriteBack()
    {
        m_row[kValidJ] = "1";
        std::string& field = m_row[FIELD_J];
        // Only the stock layout reads an industry from the page, so only there can a new one
        // exceed the limit, which is measured in CP932 bytes.
        if (!m_layout.indexLayout && zb::Cp932Length(field) > kMaxFieldBytes) {
            const std::string cut = zb::CutCp932(field, kMaxFieldBytes);
            Report(m_tag + " " + ReportQuote(field) + " -> " + cut);
            field = cut;
        }
        for (uint32_t col = 1; col < MAX_ARRAY_J; ++col) {
            // Column 0, columns 12 and 13 and those above 23 are not written and keep what the
            // buffer holds.
            if (col == 12 || col == 13 || col > 23) continue;
            m_pBuf->SetData(col, Row(), m_row[col]);
        }
    }

    CExtraWebData2& m_owner;
    const SDetailLayout& m_layout;
    CParamHttp& m_param;
    const std::string& m_text;
    CExtraDataBuf* m_pBuf;
    // Working copy of the row; the steps change this and WriteBack transfers it.
    JStockRow m_row;
    std::string m_code;
    std::string m_tag;
    bool m_fIndex = false;
    // The running position in m_text, shared by the steps through Find.
    int m_pos = 0;
};

int CExtraWebData2::ExtraStockYahooJDETAIL(CParamHttp* pParam)
{
    static const char* const kTrace = "CExtraWebData2::ExtraStockYahooJDETAIL";
    if (!pParam->m_pDataBuf) {
        Report(kTrace, "pParam->m_pDataBuf:null");
        return BROWSE_RESULT_STOP;
    }
    // The parser uses fixed column numbers and casts workNum to unsigned, so the width must match
    // exactly and a negative or too large row has to be turned away here.
    if (pParam->m_pDataBuf->GetMaxStrArray() != MAX_ARRAY_J || pParam->workNum < 0
        || pParam->workNum >= pParam->m_pDataBuf->GetNowSize()) {
        Report(kTrace, zb::Sprintf("no row workNum:%d", pParam->workNum));
        return BROWSE_RESULT_STOP;
    }
    std::string text;
    if (!ToCharSet(*pParam, text)) {
        Report(kTrace, "err:ToCharSet ");
        return BROWSE_RESULT_STOP;
    }
    const std::string code = pParam->m_pDataBuf->GetData(CODE_J, static_cast<uint32_t>(pParam->workNum));
    std::string ogUrl;
    int pos = 0;
    if (FindToken(text, "<meta property=\"og:url\" content=\"", "\"", ogUrl, pos) != 1) {
        Report(kTrace, "og:urlが見つかりませんでした(code:" + code + ")\n" + ReportQuote(pParam->m_strUrl));
        return BROWSE_RESULT_STOP;
    }
    // The address the page states for itself must lie under the configured portal origin;
    // otherwise the layouts are not tried.
    if (!CVornHttpSettings::IsUnder(ogUrl, CVornHttpSettings::Current().strPortalOrigin)) {
        Report(kTrace, "不明なYahooページ仕様(code:" + code + ")\n" + ReportQuote(pParam->m_strUrl));
        return BROWSE_RESULT_STOP;
    }
    // The main element is looked for only after the og:url tag, where the last search ended.
    const std::string_view rest = std::string_view(text).substr(static_cast<size_t>(pos));
    if (rest.find("<main class=\"DomesticIndexContents__1WS-\">") != std::string_view::npos)
        return ExtraStockYahooJDETAIL03(pParam, text);
    // An unknown main class is reported but still parsed as a stock page; the landmarks of that
    // layout then decide whether it can be read.
    if (rest.find("<main class=\"StocksContents__2Wu8\">") == std::string_view::npos
        && rest.find("<main class=\"EtfContents__10F1\">") == std::string_view::npos)
        Report(kTrace, "未知のclass(code:" + code + ")\n" + ReportQuote(pParam->m_strUrl));
    return ExtraStockYahooJDETAIL04(pParam, text);
}

int CExtraWebData2::ExtraStockYahooJDETAIL03(CParamHttp* pParam, const std::string& text)
{
    return CDetailParse(*this, kIndexLayout, *pParam, text).Run();
}

int CExtraWebData2::ExtraStockYahooJDETAIL04(CParamHttp* pParam, const std::string& text)
{
    return CDetailParse(*this, kStockLayout, *pParam, text).Run();
}
