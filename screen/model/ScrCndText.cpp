/*
 * Converts dates, periods with a check box and lists of lines to stored text and back. ReadDate
 * stands on ParseDate, which tests the shape before the calendar, and DecodePeriodCheck stands on
 * LeadingIntIn for its limits. Malformed text therefore ends as no date or as a clamped number.
 */
#include "screen/model/ScrCndText.h"

#include "app/model/DecimalText.h"

#include <algorithm>
#include <cctype>

namespace zb::scrcnd {

namespace {

constexpr int kMinPeriod = 1;
constexpr int kMaxPeriod = 500;

// Reads without a bounds check, so pos + count must fit the text; ParseDate tests the length first
// for this reason.
bool DigitsAt(std::string_view text, size_t pos, size_t count)
{
    for (size_t i = pos; i < pos + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

} // namespace

int LeadingInt(std::string_view text) { return zb::AtoiClassic(text); }

int LeadingIntIn(std::string_view text, int nMin, int nMax) { return std::clamp(LeadingInt(text), nMin, nMax); }

std::string FormatDate(const CDateTime& date) { return date.Format("%Y/%m/%d"); }

std::optional<CDateTime> ParseDate(std::string_view text)
{
    if (text.size() != 10 || text[4] != '/' || text[7] != '/' || !DigitsAt(text, 0, 4) || !DigitsAt(text, 5, 2) ||
        !DigitsAt(text, 8, 2))
        return std::nullopt;
    const CDateTime date(LeadingInt(text.substr(0, 4)), LeadingInt(text.substr(5, 2)), LeadingInt(text.substr(8, 2)));
    // 2023/02/30 passes the shape test and is stopped here.
    if (!date.IsValid())
        return std::nullopt;
    return date;
}

void ReadDate(std::string_view text, CDateTime& date)
{
    if (const auto parsed = ParseDate(text))
        date = *parsed;
}

std::string EncodePeriodCheck(int nPeriod, bool bCheck)
{
    // Widened first, so that ten times a large period cannot overflow int; 25 with the box on
    // gives 251.
    return std::to_string(static_cast<long long>(nPeriod) * 10 + (bCheck ? 1 : 0));
}

void DecodePeriodCheck(std::string_view text, int& nPeriod, bool& bCheck)
{
    bCheck = !text.empty() && text.back() == '1';
    // "251" gives 25 and on; "5" leaves no period text, which reads as 0 and is raised to 1.
    nPeriod = LeadingIntIn(text.empty() ? text : text.substr(0, text.size() - 1), kMinPeriod, kMaxPeriod);
}

std::string JoinLines(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items)
        text += item + '\n';
    return text;
}

std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> pieces;
    for (size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
        pieces.emplace_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return pieces;
}

} // namespace zb::scrcnd
