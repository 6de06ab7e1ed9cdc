// Reading a series from a daily-bar CSV file: "date,open,high,low,close,volume", oldest first.
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "platform/Text.h"
#include "platform/UserServices.h"
#include "series/HistQuotes2.h"
#include "series/QuoteAddRule.h"
#include "series/QuoteFields.h"

using namespace zb::series;

namespace {

// The header line that OutCsv writes.
constexpr std::string_view EXPORT_HEADER = "日付,始値,高値,安値,終値,出来高";

bool IsBlankLine(const std::string& line) {
    return line.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Splits the file's text into lines without their breaks; a final line break ends the last
// line and starts no empty one.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

}  // namespace

int CHistQuotes2::ReadFile(const std::string& path, int limit, int period) {
    m_dqQuote.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        UserServices().MessageBox("File Open Error.", "", MB_OK);
        return 0;
    }
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        const std::system_error error(errno, std::generic_category(), path);
        m_errReporter.ReportException(&error, __FILE__, __LINE__, "CHistQuotes2::ReadFile", "");
        return 0;
    }
    in.close();
    std::vector<std::string> lines = SplitLines(zb::Cp932ToUtf8(raw));

    CQuoteRec rec;
    int count = 0;
    for (size_t n = lines.size(); n >= 1; --n) {
        std::string& line = lines[n - 1];
        RemoveQuotes(line);
        // A trailing empty line or the export's own header carries no bar.
        if (IsBlankLine(line) || line == EXPORT_HEADER) continue;
        std::string reason;
        if (!StrToQuote(rec, line, reason)) {
            UserServices().MessageBox(
                zb::Sprintf("[line: %d] %s\n", int(n), line.c_str()) + reason, "", MB_OK);
            break;
        }
        if (!CountAdded(m_dqQuote, AddData(rec, period), count, limit)) break;
    }
    return count;
}

bool CHistQuotes2::StrToQuote(CQuoteRec& rec, std::string& line, std::string& reason) {
    RemoveQuotes(line);
    const std::string_view text(line);
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos) {
        reason = "区切りのカンマ(,)が見つかりません。";
        return false;
    }
    switch (ParseDateField(text.substr(0, comma), rec.date)) {
    case DateFieldError::None: break;
    case DateFieldError::NoSlash: reason = "日付区切りの\"/\"が見つかりません。"; return false;
    case DateFieldError::Year: reason = "日付(西暦)の読取に失敗"; return false;
    case DateFieldError::Month: reason = "日付(月)の読取に失敗"; return false;
    case DateFieldError::Day: reason = "日付(日)の読取に失敗"; return false;
    case DateFieldError::Date: reason = "日付の読取に失敗"; return false;
    }
    static const char* const PRICE_REASONS[4] = {"始値の読取に失敗", "高値の読取に失敗",
                                                 "安値の読取に失敗", "終値の読取に失敗"};
    double prices[4];
    size_t pos = comma;
    for (int k = 0; k < 4; ++k) {
        const size_t next = text.find(',', pos + 1);
        if (next != std::string_view::npos) prices[k] = LenientDouble(text.substr(pos + 1, next - pos - 1));
        if (next == std::string_view::npos || prices[k] < 0) {
            reason = PRICE_REASONS[k];
            return false;
        }
        pos = next;
    }
    const int64_t volume = LenientInt64(text.substr(pos + 1));
    if (volume < 0) {
        reason = "出来高の読取に失敗";
        return false;
    }
    rec.open = prices[0];
    rec.high = prices[1];
    rec.low = prices[2];
    rec.close = prices[3];
    rec.volume = volume;
    return true;
}
