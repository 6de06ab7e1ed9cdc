// The maker's data service: its date file, code-check list, stock master list and split list.
// Each is a Shift_JIS text of lines ending in "\n" whose fields end in ",".
#include "web/ExtraWebData2.h"

#include "core/ErrorReporter.h"
#include "core/VornHttpSettings.h"
#include "core/VornTool.h"
#include "platform/inet/InetRequest.h"
#include "platform/Text.h"
#include "platform/UserServices.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>

namespace {

// Appended to the service's origin, so it has to begin with a slash.
const char* const kDateFilePath = "/ZBData/ZBVornDate2.txt";

// Walks the lines of a list. A text whose last line lacks its "\n" was cut short.
class CLineReader {
public:
    // kCut is kept apart from kEnd so that a download that broke off is not taken for a complete,
    // shorter list.
    enum EState { kLine, kEnd, kCut };
    explicit CLineReader(std::string_view text) : m_text(text) {}
    // "a\nb" gives "a" with kLine, then "b" with kCut. A cut line does not move the position, so a
    // caller that went on would get it again without end; stop at kCut. At kEnd `line` keeps its
    // old value. The "\r" of a "\r\n" ending stays in the line.
    EState Next(std::string_view& line)
    {
        if (m_pos >= m_text.size()) return kEnd;
        const size_t end = m_text.find('\n', m_pos);
        if (end == std::string_view::npos) {
            line = m_text.substr(m_pos);
            return kCut;
        }
        line = m_text.substr(m_pos, end - m_pos);
        m_pos = end + 1;
        return kLine;
    }
    // Asked after a line has been read, it tells whether that line was the last.
    bool AtEnd() const { return m_pos >= m_text.size(); }

private:
    // A view, not a copy: the text must outlive the reader and the lines taken from it.
    std::string_view m_text;
    size_t m_pos = 0;
};

// Cuts the next field (the text up to the next ",") of a line; false when there is no ",".
bool CutField(std::string_view line, size_t& pos, std::string& field)
{
    if (pos > line.size()) return false;
    const size_t end = line.find(',', pos);
    // On failure `pos` and `field` stay as they were. "A,,B," gives "A", an empty field and "B",
    // then false; text after the last comma is not a field.
    if (end == std::string_view::npos) return false;
    field.assign(line.substr(pos, end - pos));
    pos = end + 1;
    return true;
}

// A line with nothing but its line end.
bool IsBlankLine(std::string_view line)
{
    return line.empty() || line == "\r";
}

// A decimal number, optionally signed, optionally ending in "%".
bool IsNumber(std::string_view s)
{
    // One sign and one "%" are taken off, then digits with at most one dot must remain. "-1.5%"
    // passes; "1e5", "--1" and "1.2.3" do not.
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
    if (!s.empty() && s.back() == '%') s.remove_suffix(1);
    bool digit = false, dot = false;
    for (const char c : s) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !dot) {
            dot = true;
        } else {
            return false;
        }
    }
    // At least one digit is needed, which refuses "", "-", "." and "%".
    return digit;
}

// A number cell of a stock list: a number, empty, or the marks of no value.
bool IsNumberCell(const std::string& s)
{
    return s.empty() || s == "-" || s == "---" || IsNumber(s);
}

// Columns of the Japanese stock row that hold numbers.
constexpr uint32_t kPriceColumns[] = {5, 6, 7, 8, 9, 10, 11};
// These are checked for both stock lists, the price columns above for the master list alone.
constexpr uint32_t kFigureColumns[] = {14, 15, 16, 17, 18, 19, 23, 24, 25, 26, 27};

// The column of the stock row that field k of the code-check list fills.
constexpr uint32_t kData2Columns[18] = {0, 2, 4, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24, 25, 26, 27};

// Checks a stock row's code and numbers and caps its name and industry; the fault or "".
std::string CheckStockRow(std::vector<std::string>& row, bool withPrices)
{
    // Works on the row in place: the name and industry are shortened after the checks have passed.
    // The returned text names the fault for the report, and an empty one means the row may be
    // stored.
    if (!CExtraWebData2::IsStockCode(row[CODE_J])) return "code";
    for (const uint32_t col : kFigureColumns)
        if (!IsNumberCell(row[col])) return zb::Sprintf("column %u", col);
    if (withPrices) {
        for (const uint32_t col : kPriceColumns)
            if (!IsNumberCell(row[col])) return zb::Sprintf("column %u", col);
    }
    row[3] = zb::CutCp932(row[3], CExtraWebData2::kMaxNameBytes);
    row[FIELD_J] = zb::CutCp932(row[FIELD_J], CExtraWebData2::kMaxFieldBytes);
    return "";
}

// Writes each column of the row, the empty ones too, so a cell the list left blank is stored as
// blank.
void StoreRow(CExtraDataBuf* pBuf, int row, const std::vector<std::string>& cells)
{
    for (uint32_t col = 0; col < cells.size(); ++col) pBuf->SetData(col, static_cast<uint32_t>(row), cells[col]);
}

// A list request of the service: the caller's address, time-out and read size.
CParamHttp ListRequest(const std::string& url, const std::string& file, const char* title, int timeOut,
                       int readSize, const std::string& agent)
{
    // The work kind, work number and redirect base are not set here; FetchMakerText fills them in
    // for every request it sends.
    CParamHttp request;
    request.m_strUrl = url;
    request.m_strFile = file;
    request.m_strTitle = title;
    request.m_strAgent = agent;
    request.m_nTimeOut = timeOut;
    request.m_nReadSize = static_cast<uint32_t>(readSize);
    return request;
}

// The name is looked for anywhere in the header value and in any letter case, with or without the
// hyphen.
bool NamesUtf8(const std::string& contentType)
{
    std::string type = contentType;
    // The cast is needed because tolower is undefined for a negative char.
    for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return type.find("utf-8") != std::string::npos || type.find("utf8") != std::string::npos;
}

// UTF-8 bytes are checked and copied, Shift_JIS bytes are converted, so the parsers get UTF-8
// either way. An empty optional means the bytes do not read in that charset.
std::optional<std::string> DecodeStrict(std::string_view bytes, bool utf8)
{
    if (!utf8) return zb::Cp932ToUtf8Strict(bytes);
    if (!zb::IsValidUtf8(bytes)) return std::nullopt;
    return std::string(bytes);
}

// The number (from 1) of the first line that does not read in the charset.
size_t FirstUnreadableLine(std::string_view bytes, bool utf8)
{
    // Splitting the raw bytes at "\n" is sound in both charsets, as neither uses that byte inside
    // a longer character.
    size_t line = 1;
    for (size_t start = 0; start <= bytes.size(); ++line) {
        // Without a further "\n" the search gives npos, and the minimum turns that into the end of
        // the text. The next start then lies past the size and ends the loop.
        const size_t end = std::min(bytes.find('\n', start), bytes.size());
        if (!DecodeStrict(bytes.substr(start, end - start), utf8)) return line;
        start = end + 1;
    }
    // Reached if each line reads well by itself; the answer is then one more than the number of
    // pieces tried.
    return line;
}

}  // namespace

bool CExtraWebData2::IsStockCode(const std::string& code)
{
    // Four characters must be digits or capital letters, as in "130A". Four that fail are refused
    // at once and not tried as an index.
    if (code.size() == 4) {
        for (const char c : code)
            if (!std::isdigit(static_cast<unsigned char>(c)) && !(c >= 'A' && c <= 'Z')) return false;
        return true;
    }
    // A code of any other length, an empty one included, counts only if it is a known index code.
    CVornTool tool;
    return tool.IsIndex(code);
}

void CExtraWebData2::SetStatus(const std::string& text)
{
    // Without a first status window the text is dropped, so the parsers can also run with no
    // window.
    if (!m_statusWnds.empty() && m_statusWnds[0]) m_statusWnds[0]->SetWindowText(text);
}

// The common way in for each file of the service: check the address, download, accept status 200
// alone, then decode strictly. `text` is changed on success only. The caller's request is altered
// on the way, as its redirect base and work fields are overwritten.
bool CExtraWebData2::FetchMakerText(const char* trace, const char* what, CParamHttp& request, std::string& text)
{
    // Only the maker's own service may hand us lists; the engine's redirects stay under it too.
    const std::string& origin = CVornHttpSettings::Current().strMakerOrigin;
    if (!CVornHttpSettings::IsUnder(request.m_strUrl, origin)) {
        Report(trace, "not the data service: " + ReportQuote(request.m_strUrl));
        SetCause(std::string(what) + "のアドレスがデータサービスの外です");
        return false;
    }
    request.m_strRedirectBase = origin;
    request.workKind = 1;
    request.workNum = 0;
    CDownload download(*this, trace, 1);
    // No cause is set on this path, unlike the later failures.
    if (!download.Ok()) return false;
    const bool answered = download.Wait(download.Request(request));
    // The slot belongs to `download`, so this reference and the byte view below hold only while
    // that object lives.
    const CParamHttp& slot = download.Slot();
    if (!answered) {
        // An aborted download still answers false but sets no cause, so a cancel is not described
        // as a failed fetch.
        if (!IsAborted())
            SetCause(std::string(what) + "が取り込めません"
                     + (slot.m_strFailure.empty() ? std::string() : "：" + slot.m_strFailure));
        return false;
    }
    // Any other status is refused, other 2xx codes included, so an error page is never parsed as a
    // list.
    if (slot.m_nStatusCode != 200) {
        Report(trace, zb::Sprintf("HTTP %d: ", slot.m_nStatusCode) + ReportQuote(request.m_strUrl));
        SetCause(std::string(what) + "が取り込めません："
                 + zb::HttpStatusText(slot.m_nStatusCode, zb::UrlAddress(request.m_strUrl)));
        return false;
    }
    // The loaded size is capped by the buffer's length to keep the view inside the buffer.
    const size_t size = std::min<size_t>(slot.m_loadedSize, slot.m_downBuff.size());
    const std::string_view bytes(slot.m_downBuff.data(), size);
    // The lists are Shift_JIS unless the response names UTF-8. Bytes that do not read in that
    // charset are refused: read anyway they would be stored as garbled names.
    const bool utf8 = NamesUtf8(slot.m_strConType);
    const std::optional<std::string> decoded = DecodeStrict(bytes, utf8);
    if (!decoded) {
        const char* charset = utf8 ? "UTF-8" : "Shift_JIS";
        // The strict decoder tells only that the text failed, so the lines are tried one by one to
        // name the first bad one.
        Report(trace, zb::Sprintf("%zu行: not %s: ", FirstUnreadableLine(bytes, utf8), charset)
                          + ReportQuote(request.m_strUrl));
        SetCause(std::string(what) + "の文字コードが不正です（" + charset + "として読めません）");
        return false;
    }
    text = *decoded;
    return true;
}

// Checks made before anything is downloaded. A failure is reported but sets no cause.
bool CExtraWebData2::CheckListArgs(const char* trace, CExtraDataBuf* pBuf, uint32_t columns, const std::string& url)
{
    if (!pBuf || pBuf->GetMaxStrArray() != columns) {
        // The message knows the two column counts in use, MAX_ARRAY_J and 4; a list with another
        // count would need its own text.
        Report(trace, columns == MAX_ARRAY_J ? "GetMaxStrArray() != MAX_ARRAY_J" : "GetMaxStrArray() != 4");
        return false;
    }
    // The parsers store from row 0 upwards, so rows already in the buffer would be overwritten or
    // mixed with the new ones.
    if (pBuf->GetNowSize() > 0) {
        Report(trace, "GetNowSize() > 0");
        return false;
    }
    if (url.empty()) {
        Report(trace, "strUrl == \"\"");
        return false;
    }
    return true;
}

// The first line is the date, the second the address of the list. True does not promise both:
// check that the date is valid, and expect `url` unchanged when the file had no address or no
// readable date.
bool CExtraWebData2::GetZBDate(CDateTime& date, std::string& url, const std::string& agent)
{
    static const char* const kTrace = "CExtraWebData2::GetZBDate";
    CParamHttp request;
    request.m_strUrl = CVornHttpSettings::Current().strMakerOrigin + kDateFilePath;
    request.m_strFile = m_strWorkFolder + "ZBDate";
    request.m_strAgent = agent;
    request.m_nTimeOut = 60;
    std::string text;
    if (!FetchMakerText(kTrace, "データ日付ファイル", request, text)) return false;

    CLineReader lines(text);
    std::string_view line;
    // A date line without its "\n" counts as cut and is refused, even if the date itself looks
    // whole.
    if (lines.Next(line) != CLineReader::kLine) {
        m_pErr->Report(ZB_HERE, kTrace, "VORN:日付取得エラー", true);
        return false;
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    date = CDateTime::Parse(line);
    if (!date.IsValid()) {
        m_pErr->Report(ZB_HERE, kTrace, "err[ParseDateTime]: " + std::string(line), true);
        // An unreadable date is reported, yet the answer is true with an invalid `date`, and the
        // address line is not read.
        return true;
    }
    const CLineReader::EState state = lines.Next(line);
    if (state != CLineReader::kLine) {
        m_pErr->Report(ZB_HERE, kTrace, "VORN:URL取得エラー\n" + ReportQuote(text), true);
        // No address line is an older service's file; an address cut short is a broken one.
        return state == CLineReader::kEnd;
    }
    std::string address(line);
    if (!address.empty() && address.back() == '\r') address.pop_back();
    // The address comes from the downloaded text, so it must lie under the service's origin before
    // the caller gets it. `date` has been set by now even if this fails.
    if (!CVornHttpSettings::IsUnder(address, CVornHttpSettings::Current().strMakerOrigin)) {
        m_pErr->Report(ZB_HERE, kTrace, "VORN:URL取得エラー\n" + ReportQuote(address), true);
        return false;
    }
    url = address;
    return true;
}

bool CExtraWebData2::BrowseZBData2(CExtraDataBuf* pBuf, const std::string& url, int timeOut, int readSize,
                                   const std::string& agent)
{
    static const char* const kTrace = "CExtraWebData2::BrowseZBData2";
    // Wrong arguments end silently here, with neither report nor cause, unlike the two lists that
    // go through CheckListArgs.
    if (!pBuf || pBuf->GetMaxStrArray() != MAX_ARRAY_J || pBuf->GetNowSize() != 0 || url.empty()) return false;
    CParamHttp request = ListRequest(url, m_strWorkFolder + "ZBData2", "Checking Code", timeOut, readSize, agent);
    std::string text;
    return FetchMakerText(kTrace, "コードチェックリスト", request, text) && ParseZBData2(pBuf, text);
}

// Reads a line of up to 18 fields into one stock row; at least the first five must be there, and
// fields left off at the end become empty cells. Rows are stored as they are read, so after a
// false the buffer can hold the first part of the list. An empty text gives true and no rows.
bool CExtraWebData2::ParseZBData2(CExtraDataBuf* pBuf, std::string_view text)
{
    static const char* const kTrace = "CExtraWebData2::BrowseZBData2";
    SetStatus("コードチェック中");
    CBusyScope busy;
    CLineReader lines(text);
    std::string_view line;
    int row = 0;
    for (CLineReader::EState state; (state = lines.Next(line)) != CLineReader::kEnd;) {
        if (state == CLineReader::kCut) {
            // The report counts rows from 0, the cause shown to the user from 1.
            Report(kTrace, zb::Sprintf("cut line(%d):", row) + ReportQuote(line));
            SetCause(zb::Sprintf("コードチェックリストが%d行目で途切れています", row + 1));
            return false;
        }
        std::vector<std::string> cells(MAX_ARRAY_J);
        size_t pos = 0;
        int fields = 0;
        // Field k goes to column kData2Columns[k]. A line with six fields fills columns 0, 2, 4,
        // 12, 13 and 14 and leaves the rest empty.
        for (; fields < 18 && CutField(line, pos, cells[kData2Columns[fields]]); ++fields) {
        }
        if (fields < 5) {
            // A blank line in the middle falls through to the error below, because AtEnd is false
            // there.
            if (IsBlankLine(line) && lines.AtEnd()) break;   // a trailing blank line ends the list
            Report(kTrace, zb::Sprintf("short line(%d):", row) + ReportQuote(line));
            SetCause(zb::Sprintf("コードチェックリストの%d行目が不正です", row + 1));
            return false;
        }
        // Tested before the row is stored, so exactly kMaxStockLines rows fit and the next one
        // fails the list.
        if (row >= kMaxStockLines) {
            Report(kTrace, zb::Sprintf("more than %d lines", kMaxStockLines));
            return false;
        }
        // This list has no price columns, so those are not checked.
        const std::string fault = CheckStockRow(cells, false);
        if (!fault.empty()) {
            Report(kTrace, zb::Sprintf("bad %s (%d):", fault.c_str(), row) + ReportQuote(line));
            SetCause(zb::Sprintf("コードチェックリストの%d行目が不正です", row + 1));
            return false;
        }
        // Writes just the 18 columns the list supplies. StoreRow would also write the other
        // columns, as empty cells.
        for (int k = 0; k < 18; ++k)
            pBuf->SetData(kData2Columns[k], static_cast<uint32_t>(row), cells[kData2Columns[k]]);
        ++row;
        SetStatus("コードチェック中:" + cells[CODE_J]);
    }
    return true;
}

bool CExtraWebData2::BrowseZBMaster(CExtraDataBuf* pBuf, const std::string& url, int timeOut, int readSize,
                                    const std::string& agent)
{
    static const char* const kTrace = "CExtraWebData2::BrowseZBMaster";
    if (!CheckListArgs(kTrace, pBuf, MAX_ARRAY_J, url)) return false;
    CParamHttp request = ListRequest(url, m_strWorkFolder + "ZBMaster", "Getting data", timeOut, readSize, agent);
    std::string text;
    return FetchMakerText(kTrace, "銘柄リスト", request, text) && ParseZBMaster(pBuf, text);
}

// The first line dates the whole list, and each later line is one stock with a field for every
// column. As in the code check, rows are stored while reading, so a false can leave a partly
// filled buffer.
bool CExtraWebData2::ParseZBMaster(CExtraDataBuf* pBuf, std::string_view text)
{
    static const char* const kTrace = "CExtraWebData2::BrowseZBMaster";
    SetStatus("データ取得中...");
    CLineReader lines(text);
    std::string_view line;
    // An empty text is a failure here, and so is a lone date line that lacks its "\n".
    if (lines.Next(line) != CLineReader::kLine) {
        Report(kTrace, "no data");
        SetCause("銘柄リストが空です");
        return false;
    }
    const std::string dateLine(line);
    if (dateLine.find('/') == std::string::npos) {
        Report(kTrace, "日付エラー1, " + ReportQuote(dateLine));
        SetCause("銘柄リストの日付が不正です");
        return false;
    }
    // The date is only tested for two slashes and stays text: "2020/1/6" passes, "2020/1" does
    // not.
    if (dateLine.find('/', dateLine.find('/') + 1) == std::string::npos) {
        Report(kTrace, "日付エラー2, " + ReportQuote(dateLine));
        SetCause("銘柄リストの日付が不正です");
        return false;
    }
    std::string date;
    // The "\r" of the line end would otherwise be stored in the date cell of each row.
    for (const char c : dateLine)
        if (c != '\r') date += c;

    int n = 1, row = 0;
    for (CLineReader::EState state; (state = lines.Next(line)) != CLineReader::kEnd;) {
        UserServices().PumpEvents();
        if (state == CLineReader::kCut) {
            Report(kTrace, zb::Sprintf("%d行:", n) + ReportQuote(line) + " (cut)");
            SetCause(zb::Sprintf("銘柄リストが%d行目で途切れています", n + 1));
            return false;
        }
        std::vector<std::string> cells(MAX_ARRAY_J);
        std::string part;
        size_t pos = 0;
        // A blank line has no comma, so `whole` is false and the list is refused; this list allows
        // no trailing blank line.
        bool whole = CutField(line, pos, cells[CODE_J]);
        // The rest of such a line is not looked at, so it may even be incomplete.
        if (whole && cells[CODE_J].empty()) continue;   // a stock without a code
        // The second field is read to step over it and then dropped, because column 1 takes the
        // list's date below.
        whole = whole && CutField(line, pos, part);
        // Each column up to the last needs its own closing comma, and one field too few fails the
        // line. Text after the last column is ignored.
        for (uint32_t col = 2; whole && col < MAX_ARRAY_J; ++col) whole = CutField(line, pos, cells[col]);
        if (!whole) {
            Report(kTrace, zb::Sprintf("%d行:", n) + ReportQuote(line));
            SetCause(zb::Sprintf("銘柄リストの%d行目が不正です", n + 1));
            return false;
        }
        if (row >= kMaxStockLines) {
            Report(kTrace, zb::Sprintf("more than %d lines", kMaxStockLines));
            return false;
        }
        const std::string fault = CheckStockRow(cells, true);
        if (!fault.empty()) {
            Report(kTrace, zb::Sprintf("%d行: bad %s: ", n, fault.c_str()) + ReportQuote(line));
            SetCause(zb::Sprintf("銘柄リストの%d行目が不正です", n + 1));
            return false;
        }
        // Set after the check, which does not look at column 1.
        cells[1] = date;
        StoreRow(pBuf, row, cells);
        SetStatus("コードチェック中:" + cells[CODE_J]);
        ++n;
        ++row;
    }
    return true;
}

bool CExtraWebData2::BrowseZBBunkatu(CExtraDataBuf* pBuf, const std::string& url, int timeOut, int readSize,
                                     const std::string& agent)
{
    static const char* const kTrace = "CExtraWebData2::BrowseZBBunkatu";
    // The split list has rows of four cells and so a buffer of another width than the stock lists.
    if (!CheckListArgs(kTrace, pBuf, 4, url)) return false;
    SetStatus("分割データ取得中");
    CParamHttp request = ListRequest(url, m_strWorkFolder + "ZBBunkatu", "分割データ取得中", timeOut, readSize, agent);
    std::string text;
    return FetchMakerText(kTrace, "分割リスト", request, text) && ParseZBBunkatu(pBuf, text);
}

// Every line must have four fields, a valid code first and positive numbers in the last two. A
// blank line is an error, even at the end, but an empty text is a valid list without splits.
bool CExtraWebData2::ParseZBBunkatu(CExtraDataBuf* pBuf, std::string_view text)
{
    static const char* const kTrace = "CExtraWebData2::BrowseZBBunkatu";
    CBusyScope busy;
    CLineReader lines(text);
    std::string_view line;
    int row = 0;
    for (CLineReader::EState state; (state = lines.Next(line)) != CLineReader::kEnd; ++row) {
        std::vector<std::string> cells(4);
        size_t pos = 0;
        // Starting from false for a cut line skips the field loop and sends it to the same error
        // as a line with too few fields.
        bool whole = state == CLineReader::kLine;
        for (uint32_t col = 0; whole && col < 4; ++col) whole = CutField(line, pos, cells[col]);
        if (!whole) {
            Report(kTrace, zb::Sprintf("errline(%d):", row) + ReportQuote(line));
            SetCause(zb::Sprintf("分割リストの%d行目が不正です", row + 1));
            return false;
        }
        if (row >= kMaxSplitLines) {
            Report(kTrace, zb::Sprintf("more than %d lines", kMaxSplitLines));
            return false;
        }
        // IsNumber runs first because atof reads "abc" as 0 and "12abc" as 12. The tests against 0
        // then refuse zero and negative figures, which IsNumber lets through.
        if (!IsStockCode(cells[0]) || !IsNumber(cells[2]) || !IsNumber(cells[3]) || std::atof(cells[2].c_str()) <= 0
            || std::atof(cells[3].c_str()) <= 0) {
            Report(kTrace, zb::Sprintf("errline(%d):", row) + ReportQuote(line));
            SetCause(zb::Sprintf("分割リストの%d行目が不正です", row + 1));
            return false;
        }
        StoreRow(pBuf, row, cells);
    }
    return true;
}

namespace {

// A decimal integer, optionally negative, that fits an int.
bool ParseInt(const std::string& text, bool allowNegative, int& value)
{
    std::string_view s(text);
    const bool negative = !s.empty() && s.front() == '-';
    if (negative) {
        if (!allowNegative) return false;
        s.remove_prefix(1);
    }
    // Nine digits reach at most 999999999, which fits a 32-bit int, so the sum below cannot
    // overflow. A lone "-" is empty by now and is refused too.
    if (s.empty() || s.size() > 9) return false;
    int v = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return false;
        // "-12" runs through 1 and 12 and becomes -12 at the end. `value` is written only once the
        // whole text has been read.
        v = v * 10 + (c - '0');
    }
    value = negative ? -v : v;
    return true;
}

}  // namespace

// Reads "key,value," lines into a map, then checks the values and fills a local directive. The
// caller's directive is assigned at the very end, so a failure leaves it as it was.
bool CExtraWebData2::GetZBCollect(SCollectDirective& directive, const std::string& agent, int timeOut,
                                  int readSize)
{
    static const char* const kTrace = "CExtraWebData2::GetZBCollect";
    CParamHttp request = ListRequest(CVornHttpSettings::Current().strMakerOrigin + "/ZBData/ZBCollect.txt",
                                     m_strWorkFolder + "ZBCollect", "Getting directive", timeOut, readSize, agent);
    std::string text;
    if (!FetchMakerText(kTrace, "収集指示", request, text)) return false;
    // Measured after decoding, so the limit counts UTF-8 bytes and not those sent in Shift_JIS.
    if (text.size() > kMaxDirectiveBytes) {
        Report(kTrace, zb::Sprintf("more than %zu bytes", kMaxDirectiveBytes));
        return false;
    }
    std::map<std::string, std::string> values;
    CLineReader lines(text);
    std::string_view line;
    bool first = true;
    for (CLineReader::EState state; (state = lines.Next(line)) != CLineReader::kEnd;) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const size_t comma = line.find(',');
        // The test for a missing comma has to come before line.back(), which must not be called on
        // an empty line. A blank line is therefore an error as well.
        if (state == CLineReader::kCut || comma == std::string_view::npos || line.back() != ',') {
            Report(kTrace, "bad line: " + ReportQuote(line));
            SetCause("収集指示の形式が不正です");
            return false;
        }
        // In "rows,20," the first comma is at 4 and the size is 8, so the value is the 2
        // characters from position 5. A line "rows," has one comma that serves as both ends and
        // gives an empty value.
        const std::string key(line.substr(0, comma));
        // "key,value,": the value lies between the first and the last comma.
        const std::string value(comma + 1 < line.size() ? line.substr(comma + 1, line.size() - comma - 2) : "");
        // The first line must be "ZBCollect,1,", which refuses some other text served under this
        // address.
        if (first && (key != "ZBCollect" || value != "1")) {
            Report(kTrace, "not a directive: " + ReportQuote(line));
            SetCause("収集指示の形式が不正です");
            return false;
        }
        first = false;
        values.emplace(key, value);   // a repeated key keeps its first value
    }
    // Null means the key is absent, while a key with an empty value gives a pointer to an empty
    // string. The pointers stay good because the map is not changed any more.
    const auto get = [&](const char* key) -> const std::string* {
        const auto it = values.find(key);
        return it == values.end() ? nullptr : &it->second;
    };
    SCollectDirective d;
    const std::string *data2 = get("data2"), *bunkatu = get("bunkatu"), *master = get("master");
    const std::string *rows = get("rows"), *pause1 = get("pause1"), *pause2 = get("pause2"), *ref = get("refdate");
    // The key "bunkatu" or "master" may be absent; the other five are required. Only pause1 may be
    // negative. An empty text ends here too, as it has no keys at all.
    if (!data2 || data2->empty() || !rows || !ParseInt(*rows, false, d.nRows) || !pause1
        || !ParseInt(*pause1, true, d.nPause1) || !pause2 || !ParseInt(*pause2, false, d.nPause2) || !ref) {
        Report(kTrace, "missing or bad value");
        SetCause("収集指示の値が不正です");
        return false;
    }
    d.refDate = CDateTime::Parse(*ref);
    if (!d.refDate.IsValid()) {
        Report(kTrace, "bad refdate: " + ReportQuote(*ref));
        SetCause("収集指示の値が不正です");
        return false;
    }
    d.strData2 = *data2;
    d.strBunkatu = bunkatu ? *bunkatu : std::string();
    d.strMaster = master ? *master : std::string();
    // The addresses come from the downloaded text, so each must lie under the service's origin. An
    // empty one means that list was not given; data2 cannot be empty at this point.
    for (const std::string* address : {&d.strData2, &d.strBunkatu, &d.strMaster}) {
        if (!address->empty() && !CVornHttpSettings::IsUnder(*address, CVornHttpSettings::Current().strMakerOrigin)) {
            Report(kTrace, "not the data service: " + ReportQuote(*address));
            SetCause("収集指示のアドレスがデータサービスの外です");
            return false;
        }
    }
    directive = d;
    return true;
}

// `name` becomes part of the file's address, and the first line of that file is the version. No
// time-out or read size is set, so the request keeps its defaults.
bool CExtraWebData2::GetZBVersion(const std::string& name, std::string& version, const std::string& agent)
{
    static const char* const kTrace = "CExtraWebData2::GetZBVersion";
    CParamHttp request;
    request.m_strUrl = CVornHttpSettings::Current().strMakerOrigin + "/ZBData/" + name + ".txt";
    request.m_strFile = m_strWorkFolder + "Ver";
    request.m_strAgent = agent;
    std::string text;
    if (!FetchMakerText(kTrace, "バージョン情報", request, text)) return false;
    std::string_view first(text);
    // Without a "\n" the whole text is taken, so a version file needs no line end, unlike the
    // lists.
    first = first.substr(0, first.find('\n'));
    while (!first.empty() && std::isspace(static_cast<unsigned char>(first.back()))) first.remove_suffix(1);
    while (!first.empty() && std::isspace(static_cast<unsigned char>(first.front()))) first.remove_prefix(1);
    // Trimmed before it is cut, so surrounding blanks do not use up the byte limit.
    version = zb::CutCp932(first, kMaxVersionBytes);
    return true;
}
