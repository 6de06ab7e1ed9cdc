// Parsers of two finance pages that show a stock's margin trading balances (the table headed
// by "信用倍率"): the portal's page, which prints the weekly changes itself, and the
// newspaper's page, whose changes are computed from its two newest rows. Both write the sell
// balance, its change, the buy balance, its change and the date into columns 14 to 18 of the
// request's row.
#include "web/ExtraWebData2.h"

#include "core/ErrorReporter.h"
#include "platform/Text.h"

#include <charconv>

namespace {

constexpr uint32_t kFirstColumn = 14;   // SSS, SSSD, SBM, SBMD, Date
constexpr const char* kNoDate = "1980年1月1日";
constexpr std::string_view kRatioKey = "信用倍率";

bool Contains(std::string_view text, std::string_view key) { return text.find(key) != std::string_view::npos; }

std::string Trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") + 1 - first));
}

std::string Stripped(std::string cell)
{
    CExtraWebData2::StripTags(cell);
    return Trimmed(cell);
}

// The leading decimal integer of a cleaned balance ("1200株" reads 1200, no digits read 0);
// false when it does not fit 64 bits.
bool LeadingInteger(const std::string& text, long long& value)
{
    value = 0;
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return true;
    const char* begin = text.data() + first;
    if (*begin == '+') ++begin;
    const std::from_chars_result read = std::from_chars(begin, text.data() + text.size(), value);
    if (read.ec == std::errc::invalid_argument) value = 0;
    return read.ec != std::errc::result_out_of_range;
}

// The newspaper prints its dates as "2024/12/13" or "2024年12月13日"; both are read in that
// fixed form, never by the user's locale.
bool IsMarginDate(const std::string& text)
{
    std::string slashes = text;
    for (const std::string_view mark : {"年", "月"})
        for (size_t at; (at = slashes.find(mark)) != std::string::npos;) slashes.replace(at, mark.size(), "/");
    if (slashes.size() >= 3 && slashes.compare(slashes.size() - 3, 3, "日") == 0) slashes.erase(slashes.size() - 3);
    return CDateTime::Parse(slashes).IsValid();
}

// One parse of a margin page: the page text, the stock's code and the five values, which
// start at their defaults ("-" and the 1980 date).
class CMarginParse {
public:
    CMarginParse(CExtraWebData2& owner, CParamHttp& param, const char* trace)
        : m_owner(owner), m_param(param), m_trace(trace)
    {
    }

    // The common start: false (answer -99) without a usable row or text.
    bool Start()
    {
        if (!m_owner.TargetRow(&m_param, m_trace)) return false;
        if (!m_owner.ToCharSet(m_param, m_text)) {
            Report("err:ToCharSet\n" + CExtraWebData2::ReportQuote(m_param.m_strFile) + ".htm");
            for (std::string* value : Values()) value->clear();
            Store();
            return false;
        }
        m_code = m_param.m_pDataBuf->GetData(CODE_J, Row());
        m_ratio = m_text.find(kRatioKey);
        return true;
    }

    void Report(const std::string& message, std::source_location where = std::source_location::current())
    {
        m_owner.GetReporter()->Report(where.file_name(), static_cast<int>(where.line()), m_trace, message, false);
    }
    // A missing landmark: reported with the code; the parse ends without storing.
    int Missing(const char* what, std::source_location where = std::source_location::current())
    {
        Report(std::string("not found:") + what + ", code:" + m_code, where);
        return BROWSE_RESULT_STOP;
    }
    // Writes the five values and answers `result`.
    int Store(int result = BROWSE_RESULT_DONE)
    {
        uint32_t column = kFirstColumn;
        for (const std::string* value : Values()) {
            if (!m_param.m_pDataBuf->SetData(column, Row(), *value)) {
                Report(zb::Sprintf("SetData err code:%s, colum:%d, index:%d", m_code.c_str(), int(column),
                                   m_param.workNum));
                break;
            }
            ++column;
        }
        return result;
    }

    const std::string& Text() const { return m_text; }
    bool HasRatio() const { return m_ratio != std::string::npos; }
    int RatioPos() const { return static_cast<int>(m_ratio); }
    const std::string& Code() const { return m_code; }

    std::string sss = "-", sssd = "-", sbm = "-", sbmd = "-", date = kNoDate;

private:
    uint32_t Row() const { return static_cast<uint32_t>(m_param.workNum); }
    std::array<std::string*, 5> Values() { return {&sss, &sssd, &sbm, &sbmd, &date}; }

    CExtraWebData2& m_owner;
    CParamHttp& m_param;
    const char* m_trace;
    std::string m_text;
    std::string m_code;
    size_t m_ratio = std::string::npos;
};

// The next "<td" ... "</td>" cell of a row, tags stripped; false when there is none.
bool NextCell(std::string_view row, int& pos, std::string& cell, std::string_view start = "<td")
{
    if (CExtraWebData2::FindToken(row, start, "</td>", cell, pos) != 1) return false;
    cell = Stripped(std::move(cell));
    return true;
}

}  // namespace

bool CExtraWebData2::TargetRow(const CParamHttp* pParam, const char* trace)
{
    if (!pParam->m_pDataBuf) {
        Report(trace, "pParam->m_pDataBuf:null");
        return false;
    }
    if (pParam->workNum < 0 || pParam->workNum >= pParam->m_pDataBuf->GetNowSize()) {
        Report(trace, zb::Sprintf("no row workNum:%d", pParam->workNum));
        return false;
    }
    return true;
}

int CExtraWebData2::ExtraSinyouzanYahoo(CParamHttp* pParam)
{
    CMarginParse parse(*this, *pParam, "CExtraWebData2::ExtraSinyouzanYahoo");
    if (!parse.Start()) return BROWSE_RESULT_STOP;
    const std::string& text = parse.Text();
    if (!parse.HasRatio()) {
        if (Contains(text, "の信用残データはありません") || Contains(text, "該当する期間のデータはありません"))
            return parse.Store();
        parse.Report("not found:信用倍率, code:" + parse.Code());
        return parse.Store(BROWSE_RESULT_STOP);
    }
    int pos = parse.RatioPos();
    std::string row;
    if (FindToken(text, "<tr", "</tr>", row, pos) != 1) return parse.Missing("<tr");
    // The page's own order of the cells.
    const std::pair<const char*, std::string*> cells[] = {
        {"Date", &parse.date}, {"SSS", &parse.sss}, {"SBM", &parse.sbm}, {"SSSD", &parse.sssd}, {"SBMD", &parse.sbmd}};
    std::string found[5];
    int at = 0;
    for (size_t i = 0; i < 5; ++i)
        if (!NextCell(row, at, found[i])) return parse.Missing(cells[i].first);
    for (size_t i = 0; i < 5; ++i) {
        CleanField(found[i]);
        *cells[i].second = found[i];
    }
    return parse.Store();
}

int CExtraWebData2::ExtraSinyouzanNikkei(CParamHttp* pParam)
{
    CMarginParse parse(*this, *pParam, "CExtraWebData2::ExtraSinyouzanNikkei");
    if (!parse.Start()) return BROWSE_RESULT_STOP;
    const std::string& text = parse.Text();
    if (!parse.HasRatio()) {
        if (!Contains(text, "該当する銘柄はありません")) return parse.Missing("信用倍率");
        parse.Report("該当する銘柄はありません, code:" + parse.Code());
        return parse.Store();
    }
    int pos = parse.RatioPos();
    std::string body, row;
    if (FindToken(text, "</tr>", "</table>", body, pos) != 1) return parse.Missing("</tr>");
    int rowPos = 0;
    if (FindToken(body, "<tr", "</tr>", row, rowPos) != 1) return parse.Missing("Date0");
    int at = 0;
    std::string dateCell;
    if (FindToken(row, "<th", "</th>", dateCell, at) != 1) return parse.Missing("Date1");
    dateCell = Stripped(dateCell);
    if (dateCell == "--") return parse.Store();
    if (!IsMarginDate(dateCell)) {
        parse.Report(zb::Sprintf("!ParseDateTime: strDate=%s, code=%s", ReportQuote(dateCell).c_str(),
                                 parse.Code().c_str()));
        return parse.Store(EXTRA_RESULT_ERR_THROUGH);
    }
    std::string sss, sbm;
    if (!NextCell(row, at, sss)) return parse.Missing("SSS0");
    if (!NextCell(row, at, sbm)) return parse.Missing("SBM1");
    for (std::string* value : {&sss, &sbm}) {
        if (*value == "--")
            *value = "-";
        else
            CleanFieldLower(*value);
    }
    std::string previous;
    if (FindToken(body, "<tr", "</tr>", previous, rowPos) != 1) {
        parse.date = dateCell;
        parse.sss = sss;
        parse.sbm = sbm;
        return parse.Store();
    }
    at = 0;
    std::string unused, prevSell, prevBuy;
    if (FindToken(previous, "<th", "</th>", unused, at) != 1) return parse.Missing("DATE3");
    if (!NextCell(previous, at, prevSell)) return parse.Missing("SSS1_1");
    // The page's second cell is found by "td" alone, as its markup has always allowed.
    if (!NextCell(previous, at, prevBuy, "td")) return parse.Missing("SBM1_1");
    std::string changes[2];
    const std::string* now[2] = {&sss, &sbm};
    std::string* before[2] = {&prevSell, &prevBuy};
    for (int i = 0; i < 2; ++i) {
        if (*before[i] == "--") {
            changes[i] = "0";
            continue;
        }
        CleanFieldLower(*before[i]);
        long long current = 0, last = 0;
        if (!LeadingInteger(*now[i], current) || !LeadingInteger(*before[i], last) ||
            __builtin_sub_overflow(current, last, &current)) {
            parse.Report("out of range:" + ReportQuote(*now[i]) + " - " + ReportQuote(*before[i]) +
                         ", code:" + parse.Code());
            changes[i] = "-";
            continue;
        }
        changes[i] = std::to_string(current);
    }
    parse.date = dateCell;
    parse.sss = sss;
    parse.sssd = changes[0];
    parse.sbm = sbm;
    parse.sbmd = changes[1];
    return parse.Store();
}
