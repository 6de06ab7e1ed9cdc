// Parsers of the analysts' consensus rating of a stock: the portal's star rating (column 12)
// and the broker's printed rating (column 13). A page without a rating stores one of the
// negative codes below instead, so the column always tells why it holds no rating.
#include "web/ExtraWebData2.h"

#include "core/ErrorReporter.h"
#include "platform/Text.h"

#include <algorithm>

namespace {

constexpr uint32_t kYahooColumn = 12;
constexpr uint32_t kRakutenColumn = 13;
constexpr const char* kNoCell = "-80";      // no rating cell / a dash for the rating
constexpr const char* kNoRating = "-81";    // the cell or the page says there is no rating
constexpr const char* kBadStars = "-82";    // empty page, or stars other than one to five
constexpr const char* kNoSection = "-97";   // no rating section

constexpr std::string_view kRateCell = "<td class=\"rate\">";
constexpr std::string_view kActiveStars = "<span class=\"rate_active\">";
constexpr std::string_view kSegment = "<div class=\"segment-s last-child\">";

bool Contains(std::string_view text, std::string_view key) { return text.find(key) != std::string_view::npos; }

// "★" to "★★★★★" as "1" to "5"; empty for anything else.
std::string StarCount(const std::string& stars)
{
    static const std::string_view kStar = "★";
    if (stars.empty() || stars.size() % kStar.size() != 0 || stars.size() > 5 * kStar.size()) return {};
    for (size_t at = 0; at < stars.size(); at += kStar.size())
        if (stars.compare(at, kStar.size(), kStar) != 0) return {};
    return std::to_string(stars.size() / kStar.size());
}

}  // namespace

int CExtraWebData2::ExtraRateYAHOO(CParamHttp* pParam)
{
    static const char* const kTrace = "CExtraWebData2::ExtraRateYAHOO";
    if (!TargetRow(pParam, kTrace)) return BROWSE_RESULT_STOP;
    CExtraDataBuf& buf = *pParam->m_pDataBuf;
    const uint32_t row = static_cast<uint32_t>(pParam->workNum);
    const std::string code = buf.GetData(CODE_J, row);
    if (pParam->m_loadedSize < 1) {
        Report(kTrace, code + ": m_loadedSize < 1\n" + ReportQuote(pParam->m_strUrl));
        buf.SetData(kYahooColumn, row, kBadStars);
        return BROWSE_RESULT_DONE;
    }
    std::string text;
    if (!ToCharSet(*pParam, text)) return BROWSE_RESULT_STOP;
    std::string cell, stars, value;
    int pos = 0;
    if (FindToken(text, kRateCell, "</td>", cell, pos) != 1) {
        value = kNoCell;
    } else if (int at = 0; FindToken(cell, kActiveStars, "</span>", stars, at) == 1) {
        StripTags(stars);
        value = StarCount(stars);
        if (value.empty()) {
            Report(kTrace, "not found ★:" + ReportQuote(stars));
            value = kBadStars;
        }
    } else {
        StripTags(cell);
        const std::string head = "[code:" + code + "]  not found レーティング";
        if (!Contains(cell, "レーティング"))
            Report(kTrace, head + ReportQuote(cell));
        else if (!Contains(cell, "--"))
            Report(kTrace, head + "：--" + ReportQuote(cell));
        value = kNoRating;
    }
    buf.SetData(kYahooColumn, row, value);
    return BROWSE_RESULT_DONE;
}

int CExtraWebData2::ExtraRateRAKUTEN(CParamHttp* pParam)
{
    static const char* const kTrace = "CExtraWebData2::ExtraRateRAKUTEN";
    if (!TargetRow(pParam, kTrace)) return BROWSE_RESULT_STOP;
    std::string text;
    if (!ToCharSet(*pParam, text)) return BROWSE_RESULT_STOP;
    CExtraDataBuf& buf = *pParam->m_pDataBuf;
    const uint32_t row = static_cast<uint32_t>(pParam->workNum);
    if (Contains(text, "この銘柄のアナリスト業績予測情報はありません")) {
        buf.SetData(kRakutenColumn, row, kNoRating);
        return BROWSE_RESULT_DONE;
    }
    std::string section, body, cell;
    for (int pos = 0; FindToken(text, kSegment, "<div>", section, pos) == 1;) {
        int at = 0, cellAt = 0;
        if (!Contains(section, "レーティング") || FindToken(section, "<tbody>", "</tbody>", body, at) != 1 ||
            FindToken(body, "<td", "</td>", cell, cellAt) != 1)
            continue;
        StripTags(cell);
        CleanFieldLower(cell);
        cell.erase(std::remove(cell.begin(), cell.end(), ' '), cell.end());
        buf.SetData(kRakutenColumn, row, cell == "---" || cell == "--" || cell == "-" ? kNoCell : cell);
        return BROWSE_RESULT_DONE;
    }
    Report(kTrace, "[" + std::string(kSegment) + "無] code:" + buf.GetData(CODE_J, row));
    buf.SetData(kRakutenColumn, row, kNoSection);
    return EXTRA_RESULT_ERR_WARNING;
}
