/*
 * Runs written byte strings through the text conversion and the small page helpers and compares
 * what comes out. The encoding tests call ToCharSet, which takes a content type and a body and
 * fills a UTF-8 string, then look in the reporter for what was complained about. The fixture's
 * converter and reporter belong together for a whole test, so the charset table builds its own
 * pair for each row. FindToken and the strippers are static and need neither.
 */
#include "web/ExtraWebData2.h"

#include "core/ErrorReporter.h"
#include "platform/Text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;

namespace {

// "日本" in each encoding.
const std::string kSjis = "\x93\xFA\x96\x7B";
const std::string kEuc = "\xC6\xFC\xCB\xDC";
const std::string kUtf8 = "日本";

std::string Reports(const CErrorReporter& reporter)
{
    std::string all;
    for (const std::string& report : reporter.m_arrReport) all += report;
    return all;
}

class PageTextTest : public ::testing::Test {
protected:
    // Must stay above m_extra, which gets its address: members are built in this order and
    // destroyed in reverse, so the reporter outlives its user.
    CErrorReporter m_reporter;
    CExtraWebData2 m_extra{1, nullptr, &m_reporter};
};

}  // namespace

TEST_F(PageTextTest, CharsetTable)
{
    const std::string head = "<html><head>";
    // In broken UTF-8 each bad byte becomes one U+FFFD: E6 97 are the first two of the three bytes
    // of 日 and give two marks. The literal before b is split because b is a hex digit and would
    // join the escape. JSON without a charset is read as UTF-8, and its language decides only
    // whether a report is made.
    const struct {
        const char* name;
        std::string conType;
        std::string body;
        std::string text;       // what the result contains
        const char* report;     // a report the call makes, or null for none
    } cases[] = {
        {"content type utf-8", "text/html; charset=UTF-8", "<p>" + kUtf8, "<p>" + kUtf8, nullptr},
        {"content type euc", "text/html; charset=EUC-JP", kEuc, kUtf8, nullptr},
        {"content type shift_jis", "text/html; charset=Shift_JIS", kSjis, kUtf8, nullptr},
        {"iso-8859-1 that is Shift_JIS", "text/html; charset=ISO-8859-1", kSjis, kUtf8, nullptr},
        {"meta utf-8", "text/html", head + "<meta charset=\"utf-8\"></head><body>" + kUtf8, kUtf8, nullptr},
        {"meta x-sjis", "text/html", head + "<META CONTENT=\"text/html; CHARSET=x-sjis\"></head>" + kSjis, kUtf8,
         nullptr},
        {"xml declaration euc", "", "<?xml version=\"1.0\" encoding=\"EUC-JP\"?><rss>" + kEuc, kUtf8, nullptr},
        {"meta big5", "text/html", head + "<meta charset=big5></head>\xA4\xA4\xA4\xE5", "中文", nullptr},
        {"meta gb2312", "text/html", head + "<meta charset=gb2312></head>\xD6\xD0\xCE\xC4", "中文", nullptr},
        {"unknown declaration gives way", "text/html",
         head + "<meta encoding=\"koi8-r\"><meta charset=\"utf-8\"></head>" + kUtf8, kUtf8, nullptr},
        {"no declaration", "text/html", head + "</head>" + kSjis, kUtf8, "unknown charset"},
        {"a declaration in the body does not count", "text/html",
         head + "</head><body>charset=utf-8>" + kSjis, kUtf8, "unknown charset"},
        {"broken utf-8", "text/html; charset=utf-8", "a\xFF" "b\xE6\x97", "a\uFFFDb\uFFFD\uFFFD", nullptr},
        {"broken shift_jis", "text/html; charset=shift_jis", "a\x81", "a\uFFFD", nullptr},
        {"json in en-US", "application/json", "{\"language\":\"en-US\",\"q\":\"日\"}", "\"q\":\"日\"", nullptr},
        {"json in another language", "application/json", "{\"language\":\"ja-JP\",\"q\":1}", "\"q\":1",
         "unknown language:ja-JP"},
        {"json without language", "application/json", "{\"q\":\"\xFF\"}", "{\"q\":\"\uFFFD\"}",
         "not found  language"},
    };
    for (const auto& c : cases) {
        CErrorReporter reporter;
        CExtraWebData2 extra(1, nullptr, &reporter);
        std::string out;
        // The answer is true even for unknown charsets and broken bytes; those show only in the
        // text or the report.
        EXPECT_TRUE(extra.ToCharSet(c.conType, out, c.body, true, "ctx")) << c.name;
        EXPECT_THAT(out, HasSubstr(c.text)) << c.name;
        EXPECT_TRUE(zb::IsValidUtf8(out)) << c.name;
        if (c.report) {
            EXPECT_THAT(Reports(reporter), HasSubstr(c.report)) << c.name;
            EXPECT_THAT(Reports(reporter), HasSubstr("\nmess:ctx")) << c.name;
        } else {
            EXPECT_EQ(Reports(reporter), "") << c.name;
        }
    }
}

TEST_F(PageTextTest, EucHalfWidthKatakanaBecomesFullWidthWithSeparateVoicedMarks)
{
    // In EUC-JP, 8E announces one half-width katakana byte. 8E B6 8E DE is KA with a voiced mark
    // and stays two characters, not the single GA. 8E 41 is used up as one pair and gives one
    // U+FFFD, so the z behind it survives.
    const struct {
        std::string euc;
        std::string text;
    } cases[] = {
        {"\x8E\xB1", "ア"},
        {"\x8E\xA0", "　"},
        {"\x8E\xB6\x8E\xDE\x8E\xCA\x8E\xDF", "カ゛ハ゜"},
        {"\x8E\xA1\x8E\xA6\x8E\xA7\x8E\xAF\x8E\xB0\x8E\xDD", "。ヲァッーン"},
        {"a\x8E\xB1\xA4", "aア\uFFFD"},   // an unpaired last byte
        {"\x8E\x41z", "\uFFFDz"},           // no half-width katakana after the shift
        {"\x01\xB1\xA2", "\uFFFD\uFFFD"},     // a control byte pairs with the next
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_TRUE(m_extra.ToCharSet("text/html; charset=euc-jp", out, c.euc));
        EXPECT_EQ(out, c.text);
        EXPECT_TRUE(zb::IsValidUtf8(out));
    }
    std::string sjis;
    // Byte for byte: 8E B1 becomes 83 41, the two kanji become the four bytes of kSjis, and the
    // newline passes through as one byte.
    EXPECT_TRUE(CExtraWebData2::EucToSjis(sjis, "\x8E\xB1" + kEuc + "\n"));
    EXPECT_EQ(sjis, "\x83\x41" + kSjis + "\n");
    EXPECT_FALSE(CExtraWebData2::EucToSjis(sjis, ""));
}

TEST_F(PageTextTest, AnEmptyBodyLeavesTheTextAndIsReported)
{
    // Filled beforehand, so that the check can tell an output left alone from one that was
    // cleared.
    std::string out = "before";
    EXPECT_TRUE(m_extra.ToCharSet("text/html", out, ""));
    EXPECT_EQ(out, "before");
    EXPECT_THAT(Reports(m_reporter), HasSubstr("size:0"));
}

TEST_F(PageTextTest, TheBodyOfAFinishedRequestEndsAtItsLoadedSize)
{
    CParamHttp param;
    param.m_strConType = "text/html; charset=utf-8";
    param.m_downBuff = "abcdef";
    param.m_loadedSize = 3;
    std::string out;
    EXPECT_TRUE(m_extra.ToCharSet(param, out));
    EXPECT_EQ(out, "abc");
    param.m_loadedSize = 100;   // never past the buffer
    EXPECT_TRUE(m_extra.ToCharSet(param, out));
    EXPECT_EQ(out, "abcdef");
}

TEST_F(PageTextTest, ReportsQuoteOnlyTheStartOfALongText)
{
    std::string out;
    // The declared charset and the content type are both 5000 letters long, yet the one report
    // about them must stay under 1000 bytes.
    const std::string declaration = "<meta charset=\"" + std::string(5000, 'x') + "\"></head>";
    m_extra.ToCharSet("text/" + std::string(5000, 'y'), out, declaration, true, "ctx");
    ASSERT_EQ(m_reporter.m_arrReport.size(), 1u);
    EXPECT_LT(m_reporter.m_arrReport[0].size(), 1000u);
    // 日 fills bytes 300 to 302 of this 305-byte text. The quote ends before it, so no part of a
    // character is left in front of the dots.
    const std::string quoted = CExtraWebData2::ReportQuote(std::string(299, 'a') + "日本");
    EXPECT_EQ(quoted, std::string(299, 'a') + "...");
}

TEST(FindToken, ResultsOnCompleteAndTruncatedPages)
{
    const std::string complete = "<html><b>one</b><i>two</i></html>";
    const std::string truncated = "<html><b>one</b><i>two</i";
    // A hit gives 1 and moves pos past the end token: "one" sits at 9 to 11 and its end tag at 12
    // to 15, so pos becomes 16. A missing start gives 0 on the complete page and -2 on the
    // truncated one, a missing end -1 and -3, and pos stays as passed. An empty start takes the
    // text from pos on, an empty end takes it up to the page's end at 33.
    const struct {
        const std::string* page;
        const char* start;
        const char* end;
        int pos;
        int result;
        const char* value;
        int posAfter;
    } cases[] = {
        {&complete, "<b>", "</b>", 0, 1, "one", 16},
        {&complete, "<i>", "</i>", 16, 1, "two", 26},
        {&complete, "<b>", "</b>", 16, 0, "", 16},         // only before the position
        {&complete, "<u>", "</u>", 0, 0, "", 0},
        {&truncated, "<u>", "</u>", 0, -2, "", 0},
        {&complete, "<b>", "</u>", 0, -1, "", 0},
        {&truncated, "<i>", "</i>", 0, -3, "", 0},
        {&complete, "", "</b>", 9, 1, "one", 16},
        {&complete, "<i>", "", 0, 1, "two</i></html>", 33},
        {&complete, "<b>", "</b>", -5, 0, "", -5},
        {&truncated, "<b>", "</b>", 99, -2, "", 99},
        {&truncated, "", "", 99, -2, "", 99},
    };
    for (const auto& c : cases) {
        std::string value;
        int pos = c.pos;
        EXPECT_EQ(CExtraWebData2::FindToken(*c.page, c.start, c.end, value, pos), c.result)
            << c.start << " " << c.end << " " << c.pos;
        EXPECT_EQ(value, c.value) << c.start;
        EXPECT_EQ(pos, c.posAfter) << c.start;
    }
    // The search never reads past the given length.
    const std::string page = "<b>one</b><html>";
    std::string value;
    int pos = 0;
    // The eight bytes stop in the middle of the end tag, which the page behind the view does hold.
    EXPECT_EQ(CExtraWebData2::FindToken(std::string_view(page).substr(0, 8), "<b>", "</b>", value, pos), -3);
}

TEST(PageHelpers, StrippersAndCleaners)
{
    // StripTags also drops text up to a stray closing bracket at the front, while StripTagsSimple
    // keeps the bracket and the line break of its row. Both cut an unfinished tag at the end.
    // CleanField leaves an upper-case BR tag in place; CleanFieldLower removes it and leaves the
    // bytes of 日本 alone.
    const struct {
        void (*apply)(std::string&);
        const char* in;
        const char* out;
    } cases[] = {
        {[](std::string& t) { CExtraWebData2::StripTags(t); }, "a> b <i>c</i>", "b c"},
        {[](std::string& t) { CExtraWebData2::StripTags(t); }, "<p>\n  日本 <b>\t株</b> </p>", "日本 株"},
        {[](std::string& t) { CExtraWebData2::StripTags(t); }, "x\ty\r\nz <a", "xyz "},
        {[](std::string& t) { CExtraWebData2::StripTagsSimple(t); }, "a <b>c</b> d\n>", "a c d\n>"},
        {[](std::string& t) { CExtraWebData2::StripTagsSimple(t); }, "a <b c", "a "},
        {[](std::string& t) { CExtraWebData2::CleanField(t); }, "1,234<br>\r\n\t<BR>X", "1234<BR>X"},
        {[](std::string& t) { CExtraWebData2::CleanFieldLower(t); }, "ABC<BR>日本,1\t\r\n", "abc日本1"},
    };
    for (const auto& c : cases) {
        std::string text = c.in;
        c.apply(text);
        EXPECT_EQ(text, c.out) << c.in;
    }
}
