// Pages whose charset converter cannot be opened. Big5 and GB2312 pages are the only ones
// whose conversion can fail (every other charset turns broken bytes into U+FFFD), and only
// when iconv has no converter for them. This executable puts its own `iconv_open` in front
// of the C library's, so that a test can refuse one charset and watch each parser give up
// the page: its answer, the cells it wrote and what it reported.
#include "PageParserFixture.h"

#include "core/VornHttpSettings.h"
#include "tools/fakeweb/FakeWebServer.h"

#include <dlfcn.h>
#include <iconv.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

namespace {

// The source charset iconv_open refuses; null refuses none.
std::atomic<const char*> g_refused{nullptr};

}  // namespace

extern "C" iconv_t iconv_open(const char* tocode, const char* fromcode)
{
    using Open = iconv_t (*)(const char*, const char*);
    static const Open real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "iconv_open"));
    const char* refused = g_refused.load();
    if (refused && strcasecmp(fromcode, refused) == 0) {
        errno = EINVAL;
        return reinterpret_cast<iconv_t>(-1);
    }
    return real(tocode, fromcode);
}

namespace {

// A page that names its charset in its head (a Content-Type naming Big5 or GB2312 is not
// looked at) and says 中文 in it.
std::string PageIn(const std::string& charset)
{
    const char* const words = charset == "big5" ? "\xA4\xA4\xA4\xE5" : "\xD6\xD0\xCE\xC4";
    return "<html><head><meta charset=\"" + charset + "\"></head><body><p>" + words + "</p></body></html>";
}

// The converter iconv is asked for when a page names `charset`.
const char* ConverterOf(const std::string& charset) { return charset == "big5" ? "CP950" : "CP936"; }

// Refuses one charset for the life of the object.
class CRefuse {
public:
    explicit CRefuse(const char* charset) { g_refused.store(charset); }
    ~CRefuse() { g_refused.store(nullptr); }
    CRefuse(const CRefuse&) = delete;
    CRefuse& operator=(const CRefuse&) = delete;
};

// Converters are cached per thread once opened, so each conversion that must meet the
// refusal runs on a thread of its own.
template <class Work>
void OnFreshThread(Work work)
{
    std::thread(work).join();
}

class CharsetFailureTest : public PageParserTest {
protected:
    // The cells of row 0 that differ from the fixture row, as "column=value" joined by "|".
    std::string Written()
    {
        const std::vector<std::string> after = RowCells();
        ResetRow();
        const std::vector<std::string> before = RowCells();
        std::string out;
        for (size_t col = 0; col < after.size(); ++col)
            if (after[col] != before[col]) out += (out.empty() ? "" : "|") + std::to_string(col) + "=" + after[col];
        return out;
    }
    std::vector<std::string> RowCells()
    {
        std::vector<std::string> cells;
        for (uint32_t col = 0; col < m_buf.GetMaxStrArray(); ++col) cells.push_back(m_buf.GetData(col, 0));
        return cells;
    }
};

TEST_F(CharsetFailureTest, OnlyTheRefusedCharsetFailsToConvert)
{
    struct {
        const char* refused;
        const char* charset;
        bool converts;
    } const kCases[] = {
        {nullptr, "big5", true}, {"CP950", "big5", false},   {"CP950", "gb2312", true},
        {nullptr, "gb2312", true}, {"CP936", "gb2312", false}, {"CP936", "utf-8", true},
    };
    for (const auto& c : kCases) {
        CRefuse refuse(c.refused);
        bool converted = false;
        std::string text;
        OnFreshThread([&] { converted = m_extra.ToCharSet("text/html", text, PageIn(c.charset)); });
        EXPECT_EQ(converted, c.converts) << c.charset << " refusing " << (c.refused ? c.refused : "none");
        if (c.converts && c.charset != std::string("utf-8")) {
            EXPECT_THAT(text, HasSubstr("中文")) << c.charset;
        }
    }
}

// Every parser that converts its page gives the page up when its charset cannot be
// converted: the answer -99, no cell written except where it stores its empty values, and
// the converter's report followed by the parser's own where it reports.
TEST_F(CharsetFailureTest, EveryParserGivesUpAPageItCannotConvert)
{
    struct SFailure {
        int kind;
        const char* parser;
        const char* charset;   // the page's; its converter is the one refused
        std::string written;
        std::string report;    // the parser's own report; "" it gives up quietly
    };
    const std::string empty14to18 = "14=|15=|16=|17=|18=";
    const std::string withCode = "err:ToCharSet workNum:0, code:7203";
    const SFailure kCases[] = {
        {2, "ExtraUnitYahoo", "big5", "", ""},
        {3, "ExtraUnitYahoo2", "big5", "", ""},
        {12, "ExtraBunkatuYahoo", "big5", "", "err:ToCharSet http://127.0.0.1/page"},
        {9, "ExtraMarketAsahi", "big5", "", ""},
        {18, "ExtraSinyouzanYahoo", "big5", empty14to18, "err:ToCharSet\n/tmp/page.htm"},
        {19, "ExtraSinyouzanNikkei", "gb2312", empty14to18, "err:ToCharSet\n/tmp/page.htm"},
        {4, "ExtraRateYAHOO", "big5", "", ""},
        {6, "ExtraRateRAKUTEN", "big5", "", ""},
        {30, "ExtraStockKyodo", "big5", "", withCode},
        {33, "ExtraStockTseI", "big5", "", withCode},
        {35, "ExtraStockGoogleI", "gb2312", "", withCode},
        {27, "ExtraStockRakuten", "big5", "", withCode},
        {36, "ExtraStockNIKKEI", "big5", "", withCode},
        {16, "ExtraStockYahooU", "big5", "", ""},
        {17, "ExtraSymbolListYahooU", "big5", "", "err:ToCharSet "},
        {24, "ExtraStockYahooUSA", "big5", "", withCode},
        {25, "ExtraStockYahooUSA2", "big5", "", "err:ToCharSet workNum:0"},
        {26, "ExtraStockGoogleUSA", "big5", "", withCode},
    };
    for (const SFailure& c : kCases) {
        CRefuse refuse(ConverterOf(c.charset));
        m_conType = "text/html";
        ResetRow();
        int result = 0;
        OnFreshThread([&] { result = Parse(c.kind, PageIn(c.charset)); });
        EXPECT_EQ(result, -99) << c.parser << "\n" << Reports();
        EXPECT_EQ(Written(), c.written) << c.parser;
        const auto& reports = m_reporter.m_arrReport;
        ASSERT_EQ(reports.size(), c.report.empty() ? 1u : 2u) << c.parser << "\n" << Reports();
        EXPECT_THAT(reports[0], HasSubstr(std::string("iconv cannot convert ") + ConverterOf(c.charset))) << c.parser;
        if (!c.report.empty()) {
            EXPECT_THAT(reports[1], HasSubstr(c.report)) << c.parser;
        }
    }
    EXPECT_TRUE(m_ui.Messages().empty());
}

// A news list page that cannot be converted ends the fetch with false after its download,
// and the caller's list stays as it was.
TEST_F(CharsetFailureTest, ANewsFetchKeepsTheCallersList)
{
    struct SRestore {
        CVornHttpSettings saved = CVornHttpSettings::Current();
        ~SRestore() { CVornHttpSettings::Current() = saved; }
    } restore;
    CFakeWebServer web;
    CVornHttpSettings::Current().strNewsAsahiOrigin = web.Origin();
    web.AddPage("/news/",
                "<html><head><meta charset=\"big5\"></head><body><ul class=\"List\"><li><a href=\"/a1.html\">"
                "\xA4\xA4\xA4\xE5<span class=\"Time\">(12:00)</span></a></li></ul></body></html>",
                "text/html");
    CExtraDataBuf list(4, 10, 10, &m_reporter);
    list.SetData(2, 0, "前の見出し");

    bool fetched = true;
    {
        CRefuse refuse("CP950");
        OnFreshThread([&] { fetched = m_extra.BrowseNEWSAsahi(&list, 5, 2048); });
    }
    EXPECT_FALSE(fetched);
    EXPECT_EQ(web.RequestsTo("/news/").size(), 1u);
    ASSERT_EQ(list.GetNowSize(), 1);
    EXPECT_EQ(list.GetData(2, 0), "前の見出し");
    EXPECT_THAT(Reports(), HasSubstr("iconv cannot convert CP950"));

    // The same page with its converter at hand replaces the list.
    OnFreshThread([&] { fetched = m_extra.BrowseNEWSAsahi(&list, 5, 2048); });
    EXPECT_TRUE(fetched) << Reports();
    EXPECT_EQ(list.GetData(2, 0), "中文");
}

}  // namespace
