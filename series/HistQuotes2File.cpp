// Reading a series from a daily-bar CSV file: "date,open,high,low,close,volume", oldest first.
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/FileText.h"
#include "platform/Text.h"
#include "platform/UserServices.h"
#include "series/HistQuotes2.h"
#include "series/QuoteAddRule.h"
#include "series/QuoteFields.h"

using namespace zb::series;

namespace {

bool IsBlankLine(const std::string& line) {
    return line.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Splits the file's text into lines without their breaks; a final line break ends the last
// line and starts no empty one.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// The lines of the file's bytes in the program's text: UTF-8 when it starts with a BOM or reads
// as UTF-8 (see zb::FileCodeOf), else CP932. ASCII and UTF-8 are split as they were read.
std::vector<std::string> FileLines(std::string_view raw) {
    static constexpr std::string_view kBom = "\xEF\xBB\xBF";
    const bool bom = raw.substr(0, kBom.size()) == kBom;
    if (bom) raw.remove_prefix(kBom.size());
    if (zb::FileCodeOf(raw, bom) == zb::EFileCode::Cp932) return SplitLines(zb::Cp932ToUtf8(raw));
    return SplitLines(raw);
}

// The file's lines in the program's text; false when the file cannot be opened or read, which
// has been told.
bool ReadLines(const std::string& path, CErrorReporter& reporter, std::vector<std::string>& lines) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        UserServices().MessageBox("File Open Error.", "", MB_OK);
        return false;
    }
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        const std::system_error error(errno, std::generic_category(), path);
        reporter.ReportException(&error, __FILE__, __LINE__, "CHistQuotes2::ReadFile", "");
        return false;
    }
    lines = FileLines(raw);
    return true;
}

// Lines that read but hold no bar: how many, and the first of them in the file.
struct SNoBarLines {
    int count = 0;
    int first = 0;
    // The walk goes from the last line up: the line noted last is the first in the file.
    void Note(int lineNo) {
        ++count;
        first = lineNo;
    }
};

// What the walk tells the user, in one message: the unreadable line that stopped it, then the
// lines skipped as no bar with the order of the columns, which a file of other columns breaks.
std::string UnreadText(const std::string& stopText, const SNoBarLines& noBar, int bars) {
    if (noBar.count == 0) return stopText;
    std::string text = stopText.empty() ? std::string() : stopText + "\n";
    text += zb::Sprintf("四本値の合わない行（高値が安値より低い、または始値・終値が高値と安値の外にある行）を"
                        "%d行読み飛ばしました（最初は%d行目）。\n",
                        noBar.count, noBar.first);
    if (bars == 0) text += "日足として読める行がありません。\n";
    return text + "csvファイルの列は " + CHistQuotes2::kFileColumns + " の順に読みます。";
}

// A file without one line of data (empty, blank, or the header alone).
std::string NoDataText(const std::string& path) {
    return path + " にはデータがありません。チャートは開きません。\ncsvファイルの列は " + CHistQuotes2::kFileColumns +
           " の順に読みます。日足を1日1行で書いたファイルを選んでください。";
}

}  // namespace

// A file that starts with a UTF-8 BOM or reads as UTF-8 is UTF-8, any other CP932. A file without
// one line of data is told, naming it.
int CHistQuotes2::ReadFile(const std::string& path, int limit, int period) {
    m_dqQuote.clear();
    std::vector<std::string> lines;
    if (!ReadLines(path, m_errReporter, lines)) return 0;
    CQuoteRec rec;
    int count = 0;
    SNoBarLines noBar;
    std::string stopText;
    for (size_t n = lines.size(); n >= 1; --n) {
        std::string& line = lines[n - 1];
        RemoveQuotes(line);
        // A trailing empty line or the export's own header carries no bar.
        if (IsBlankLine(line) || line == kFileColumns) continue;
        std::string reason;
        if (!StrToQuote(rec, line, reason)) {
            stopText = zb::Sprintf("[line: %d] %s\n", int(n), line.c_str()) + reason;
            break;
        }
        if (!IsBar(rec.open, rec.high, rec.low, rec.close)) {
            noBar.Note(int(n));
            continue;
        }
        if (!CountAdded(m_dqQuote, AddData(rec, period), count, limit)) break;
    }
    const std::string text = count == 0 && stopText.empty() && noBar.count == 0 ? NoDataText(path)
                                                                                : UnreadText(stopText, noBar, count);
    if (!text.empty()) UserServices().MessageBox(text, "", MB_OK);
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
