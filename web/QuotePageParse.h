#pragma once
// One parse of a quote page: the request, its page text, the running search position and a
// working copy of the target row. The quote parsers share it, so every one of them starts,
// searches, reports and formats its figures the same way. Lives for one call of a parser.

#include "core/ParamHttp.h"

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

class CExtraWebData2;

class CQuotePageParse {
public:
    // `columns`: how many cells of the target row the parser works on (28 Japanese, 18 US).
    CQuotePageParse(CExtraWebData2& owner, CParamHttp& param, const char* trace, uint32_t columns);

    // The target row copied out of the request's buffer and the header "workNum:%d, code:%s"
    // built; false (answer -99, reported) without a buffer of enough columns or without the row.
    bool Start();
    // The page as UTF-8; false (answer -99) with "err:ToCharSet " and the header reported.
    bool Convert();
    bool ConvertQuietly();

    // The landmark search through the page from the running position.
    bool Find(std::string_view start, std::string_view end, std::string& value);
    // The same, reporting `message` followed by the header when the landmark is missing.
    bool Need(std::string_view start, std::string_view end, std::string& value, const std::string& message,
              std::source_location where = std::source_location::current());
    // Moves the running position past the next `key`; false, and the position kept, without one.
    bool Skip(std::string_view key);
    // A search inside a piece of text with a position of its own.
    static bool FindIn(std::string_view text, std::string_view start, std::string_view end, std::string& value,
                       int& pos);

    // Reports name the parser's line that asked for them.
    void Report(const std::string& message, bool box = false,
                std::source_location where = std::source_location::current());
    void ReportWithHeader(const std::string& message, std::source_location where = std::source_location::current())
    {
        Report(message + m_header, false, where);
    }

    std::string& Cell(uint32_t column) { return m_row[column]; }
    const std::string& Code() const { return m_row[0]; }
    const std::string& Header() const { return m_header; }
    void SetHeader(std::string header) { m_header = std::move(header); }
    const std::string& Text() const { return m_text; }
    // Later searches run in `part` (a piece of the page) from its start.
    void Rebase(std::string part)
    {
        m_text = std::move(part);
        m_pos = 0;
    }
    int& Pos() { return m_pos; }
    uint32_t Row() const { return static_cast<uint32_t>(m_param.workNum); }
    CParamHttp& Param() { return m_param; }
    CExtraWebData2& Owner() { return m_owner; }

    // Cells `from` to `to` of the working row written back one by one.
    void WriteCells(uint32_t from, uint32_t to);
    // The working row written through the quote row merge under `source`; a disagreement
    // with the quote already in the row is reported. The parse's answer (0).
    int Update(const char* source);

    // Cleaning steps of the quote pages.
    static void Clean(std::string& text);   // tags, then CR, LF, <br>, commas and tabs
    static void DropBlanks(std::string& text);
    static void Drop(std::string& text, std::string_view what);
    static void Replace(std::string& text, std::string_view from, std::string_view to);
    static void MissingToZero(std::string& text);   // a text with "--" becomes "0"
    // Every minus and dash form a page may write before a number (full-width, the minus sign,
    // the dashes U+2010..U+2015, the small minus) becomes "-".
    static void AsciiMinus(std::string& text);
    static bool Contains(std::string_view text, std::string_view what)
    {
        return text.find(what) != std::string_view::npos;
    }

    // The longest leading decimal number of the text; 0 without one (or beyond a double).
    static double Number(std::string_view text);
    static std::string Format8g(double value);
    static std::string Format2f(double value);
    static std::string FormatG(double value);
    // "%.2f" of a / b, "0" when b is 0.
    static std::string Quotient(double a, double b);
    // The whole yen of a dividend from a price and a yield in per cent, rounded; "0" when the
    // figure would not fit an int.
    static std::string DividendFromYield(double price, double yield);
    // A US market capitalisation ("1.5B", "250.3M", "980K", "2.1T" or dollars) in millions;
    // "0" for none, empty for an unknown unit. `anyCase`: a lower-case unit letter counts too.
    static std::string Millions(const std::string& text, bool anyCase);
    // The integer part of a value as decimal text; "0" when it would not fit 64 bits.
    static std::string Integer64(double value);

private:
    CExtraWebData2& m_owner;
    CParamHttp& m_param;
    const char* m_trace;
    uint32_t m_columns;
    std::vector<std::string> m_row;
    std::string m_header;
    std::string m_text;
    int m_pos = 0;
};
