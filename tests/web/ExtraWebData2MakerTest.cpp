// The maker's data service lists, fetched from the local fake server.
#include "web/ExtraWebData2.h"

#include "core/ErrorReporter.h"
#include "core/VornHttpSettings.h"
#include "platform/ScriptedUserServices.h"
#include "platform/Text.h"
#include "tools/fakeweb/FakeWebServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;

namespace {

// Points the service origin at a fake server that lives as long as the test. The destructor
// restores the shared settings before the members go, so they do not keep the address of a stopped
// server.
class MakerListTest : public ::testing::Test {
protected:
    MakerListTest() : m_saved(CVornHttpSettings::Current())
    {
        CVornHttpSettings::Current().strMakerOrigin = m_web.Origin();
    }
    ~MakerListTest() override { CVornHttpSettings::Current() = m_saved; }

    // Serves `utf8` as the Shift_JIS list at /list.
    std::string Serve(const std::string& utf8, const std::string& path = "/list")
    {
        // The tests write their lists in UTF-8 and the conversion gives the parsers the encoding
        // they read. Serving a path again replaces its page, which the case loops rely on.
        m_web.AddPage(path, zb::Utf8ToCp932(utf8), "text/plain");
        return m_web.Url(path);
    }
    std::string Reports() const
    {
        std::string all;
        for (const std::string& report : m_reporter.m_arrReport) all += report + "\n";
        return all;
    }
    // Each cell is followed by "|", the last one too, so an empty cell shows up as two bars in a
    // row.
    static std::string Row(CExtraDataBuf& buf, int row, std::initializer_list<uint32_t> cols)
    {
        std::string out;
        for (const uint32_t col : cols) out += buf.GetData(col, static_cast<uint32_t>(row)) + "|";
        return out;
    }

    CVornHttpSettings m_saved;
    CScriptedUserServices m_ui;
    CErrorReporter m_reporter;
    CFakeWebServer m_web;
    CExtraWebData2 m_extra{1, nullptr, &m_reporter};
};

// 18 comma-terminated fields of a code-check line.
std::string Data2Line(const std::string& code)
{
    // The comma after the last field matters: a line without its ending counts as cut, so a
    // shortened download cannot pass for a complete list.
    return code + ",東証プライム,輸送用機器,A,B,100,1.1,12.5,60,300.5,2800,自動車,5,40000000,-,-,1200,1100,";
}

// 28 comma-terminated fields of a master line.
std::string MasterLine(const std::string& code)
{
    // The second field, "xx", is a filler that must not turn up in the buffer, because the list's
    // date takes its column.
    return code + ",xx,東証プライム,名前" + code + ",輸送用機器,2500,2490,2510,2480,1000000,10,0.4,A,B,100,1.1,"
           "12.5,60,300.5,2800,自動車,5,1,40000000,-,-,1200,1100,";
}

}  // namespace

TEST_F(MakerListTest, DateFile)
{
    struct Case {
        const char* body;
        bool result;
        const char* date;     // expected date ("" invalid, "-" unchanged)
        bool urlRead;
        const char* report;   // a report that must be there ("" none)
    };
    const std::string list = m_web.Url("/master.csv");
    // The string needs a name because the table keeps only the pointer from c_str(), which must
    // stay valid through the loop.
    const std::string body2 = "2024/12/13 18:00\r\n" + list + "\r\n";
    // The date and the URL succeed separately. A complete file without a URL line still returns
    // true and leaves the old URL in place, and so does an unreadable date, which comes back
    // invalid. A cut URL line or one off the service returns false, although the date before it
    // has been read.
    const Case cases[] = {
        {body2.c_str(), true, "2024/12/13", true, ""},
        {"2024/12/13\n", true, "2024/12/13", false, "VORN:URL取得エラー\n2024/12/13"},        // no URL line
        {"2024/12/13\nhttp://127.0.0.1:1/x", false, "2024/12/13", false, "VORN:URL取得エラー"},  // cut
        {"13 Dec\nhttp://x\n", true, "", false, "err[ParseDateTime]: 13 Dec"},
        {"2024/12/13\nhttps://elsewhere.example/m.csv\n", false, "2024/12/13", false, "VORN:URL取得エラー"},
        {"", false, "-", false, "VORN:日付取得エラー"},
    };
    for (const Case& c : cases) {
        m_reporter.m_arrReport.clear();
        m_ui.Clear();
        m_web.AddPage("/ZBData/ZBVornDate2.txt", c.body, "text/plain");
        // Both outputs start with known values, so the checks can tell "left alone" from "set to
        // something invalid": an untouched date equals 0.0, an invalid one formats as an empty
        // string.
        CDateTime date(0.0);
        std::string url = "old";
        EXPECT_EQ(m_extra.GetZBDate(date, url, "agent 1"), c.result) << c.body;
        if (std::string(c.date) == "-")
            EXPECT_EQ(date, CDateTime(0.0)) << c.body;
        else
            EXPECT_EQ(date.Format("%Y/%m/%d"), c.date) << c.body;
        EXPECT_EQ(url, c.urlRead ? list : "old") << c.body;
        EXPECT_THAT(Reports(), HasSubstr(c.report)) << c.body;
        // The date file's own complaints are shown; a good file says nothing.
        EXPECT_EQ(m_ui.Messages().empty(), *c.report == 0) << c.body;
    }
    // The agent text passed to GetZBDate has to arrive in the request header unchanged.
    EXPECT_EQ(m_web.RequestsTo("/ZBData/ZBVornDate2.txt")[0].Header("User-Agent"), "agent 1");
}

TEST_F(MakerListTest, CodeCheckList)
{
    CExtraDataBuf buf(MAX_ARRAY_J, 10, 10, &m_reporter);
    // LF and CRLF lines, a line of exactly five fields, a trailing blank line.
    const std::string url = Serve(Data2Line("7203") + "\n" + "130A,東証グロース,情報・通信業,A,B,\r\n"
                                  + Data2Line("TOPIX") + "\r\n\r\n");
    ASSERT_TRUE(m_extra.BrowseZBData2(&buf, url, 15, 2048, "agent")) << Reports();
    ASSERT_EQ(buf.GetNowSize(), 3);
    // The 18 fields are spread over the wider quote row: field 0 goes to column 0, 1 to 2, 2 to 4,
    // 3 to 12, 4 to 13, 5 to 14, 11 to 20, 12 to 21, 13 to 23. Columns 1, 3, 5 and 22 have no
    // field in this list and stay empty.
    EXPECT_EQ(Row(buf, 0, {0, 1, 2, 3, 4, 5, 12, 13, 14, 20, 21, 22, 23, 24, 26, 27}),
              "7203||東証プライム||輸送用機器||A|B|100|自動車|5||40000000|-|1200|1100|");
    // Five fields are the least a line may have. The columns of the later fields, such as 14 and
    // 27, are left empty.
    EXPECT_EQ(Row(buf, 1, {0, 2, 4, 12, 13, 14, 27}), "130A|東証グロース|情報・通信業|A|B|||");
    EXPECT_EQ(Reports(), "");

    // A buffer that already holds a row is refused before anything is requested.
    m_web.ClearRequests();
    EXPECT_FALSE(m_extra.BrowseZBData2(&buf, url, 15, 2048, "agent"));
    EXPECT_EQ(m_web.Requests().size(), 0u);
}

TEST_F(MakerListTest, CodeCheckListFailures)
{
    const std::string good = Data2Line("7203") + "\n";
    struct Case {
        std::string body;
        const char* report;
    };
    // The number in each report is the line's index counted from 0, so (1) is the second line. A
    // blank line is accepted only at the end. The last case has the letter O in "1OO", and the
    // report names buffer column 14, where the sixth field is stored. "72041" is refused although
    // "TOPIX" passes above, so length alone does not decide.
    const Case cases[] = {
        {good + "7204,x,y,z,\n" + good, "short line(1):7204,x,y,z,"},   // four fields, not at the end
        {good + "\n" + good, "short line(1):"},                         // a blank line inside
        {good + Data2Line("7204"), "cut line(1)"},                       // no final "\n"
        {good + Data2Line("72041") + "\n", "bad code (1)"},
        {good + Data2Line("../x") + "\n", "bad code (1)"},
        {"7203,東証,業種,A,B,1OO,\n", "bad column 14 (0)"},
    };
    for (const Case& c : cases) {
        m_reporter.m_arrReport.clear();
        // A new buffer for each case is required, as one that already holds rows is refused before
        // the list is looked at.
        CExtraDataBuf buf(MAX_ARRAY_J, 10, 10, &m_reporter);
        EXPECT_FALSE(m_extra.BrowseZBData2(&buf, Serve(c.body), 15, 2048, "agent")) << c.body;
        EXPECT_THAT(Reports(), HasSubstr(c.report)) << c.body;
    }
    // Off the service's origin: refused without a request.
    CFakeWebServer other;
    other.AddPage("/list", good, "text/plain");
    CExtraDataBuf buf(MAX_ARRAY_J, 10, 10, &m_reporter);
    EXPECT_FALSE(m_extra.BrowseZBData2(&buf, other.Url("/list"), 15, 2048, "agent"));
    EXPECT_EQ(other.Requests().size(), 0u);
}

TEST_F(MakerListTest, CodeCheckListBoundAndCuts)
{
    std::string body;
    // The "<=" makes one line more than the limit. The codes wrap at 10000 to stay four digits
    // long, so it is the number of lines that trips the bound and not a malformed code.
    for (int i = 0; i <= CExtraWebData2::kMaxStockLines; ++i) body += Data2Line(zb::Sprintf("%04d", i % 10000)) + "\n";
    CExtraDataBuf big(MAX_ARRAY_J, 10, 10, &m_reporter);
    EXPECT_FALSE(m_extra.BrowseZBData2(&big, Serve(body), 15, 2048, "agent"));
    EXPECT_THAT(Reports(), HasSubstr("more than 10000 lines"));

    // The industry is cut to 31 CP932 bytes on a character boundary.
    CExtraDataBuf buf(MAX_ARRAY_J, 10, 10, &m_reporter);
    ASSERT_TRUE(m_extra.BrowseZBData2(&buf, Serve("7203,東証,電気機器電気機器電気機器電気機器電気機器,A,B,\n"), 15, 2048, "a"));
    // Twenty characters of two bytes make 40 bytes. Cutting at 31 would split the sixteenth
    // character, so fifteen characters, 30 bytes, are kept.
    EXPECT_EQ(buf.GetData(4, 0), "電気機器電気機器電気機器電気機");   // 40 bytes cut to 30
    EXPECT_LE(zb::Cp932Length(buf.GetData(4, 0)), 31u);
}

TEST_F(MakerListTest, MasterList)
{
    CExtraDataBuf buf(MAX_ARRAY_J, 10, 10, &m_reporter);
    // CRLF date line, a stock line with an empty code, LF and CRLF lines.
    const std::string url = Serve("2024/12/13\r\n" + MasterLine("7203") + "\n" + ",skipped,\r\n"
                                  + MasterLine("6758") + "\r\n");
    ASSERT_TRUE(m_extra.BrowseZBMaster(&buf, url, 15, 2048, "agent")) << Reports();
    ASSERT_EQ(buf.GetNowSize(), 2);
    // Fields and columns share their numbers here, except that column 1 holds the date from the
    // list's first line in place of the "xx" field.
    EXPECT_EQ(Row(buf, 0, {0, 1, 2, 3, 5, 22, 27}), "7203|2024/12/13|東証プライム|名前7203|2500|1|1100|");
    EXPECT_EQ(Row(buf, 1, {0, 1}), "6758|2024/12/13|");
    EXPECT_EQ(Reports(), "");
}

TEST_F(MakerListTest, MasterListFailures)
{
    // After the cut the line still ends in a comma, so it is refused for having 27 fields and not
    // for a missing ending.
    std::string line27 = MasterLine("6758");
    line27.resize(line27.size() - 5);   // the last field and its ","
    struct Case {
        std::string body;
        const char* report;
        // Rows read before the faulty line stay in the buffer although the call returns false, so
        // a caller must not take a filled buffer as success.
        int rowsKept;
    };
    // Lines are counted from 1 after the date line, unlike the code-check list's index from 0. The
    // two date errors differ: one is a date without slashes, the other a date lacking its day.
    const Case cases[] = {
        {"", "no data", 0},
        {"2024-12-13\n" + MasterLine("7203") + "\n", "日付エラー1, 2024-12-13", 0},
        {"2024/12\n" + MasterLine("7203") + "\n", "日付エラー2, 2024/12", 0},
        // The empty-code line does not count: the 27-field line is line 2.
        {"2024/12/13\n" + MasterLine("7203") + "\n,\n" + line27 + "\n", "2行:6758", 1},
        {"2024/12/13\n" + MasterLine("7203") + "\n\r\n", "2行:\r", 1},   // a blank line
        {"2024/12/13\n" + MasterLine("7203") + "\n" + MasterLine("6758"), "2行:6758", 1},   // cut
        {"2024/12/13\n" + MasterLine("72o3") + "\n", "1行: bad code", 0},
    };
    for (const Case& c : cases) {
        m_reporter.m_arrReport.clear();
        CExtraDataBuf buf(MAX_ARRAY_J, 10, 10, &m_reporter);
        EXPECT_FALSE(m_extra.BrowseZBMaster(&buf, Serve(c.body), 15, 2048, "agent")) << c.body;
        EXPECT_THAT(Reports(), HasSubstr(c.report)) << c.body;
        EXPECT_EQ(buf.GetNowSize(), c.rowsKept) << c.body;
    }
    // This list needs a buffer of the full quote width. The four columns that suit the split list
    // are refused with a report.
    CExtraDataBuf wrong(4, 10, 10, &m_reporter);
    EXPECT_FALSE(m_extra.BrowseZBMaster(&wrong, Serve("x"), 15, 2048, "agent"));
    EXPECT_THAT(Reports(), HasSubstr("GetMaxStrArray() != MAX_ARRAY_J"));
}

TEST_F(MakerListTest, SplitList)
{
    CExtraDataBuf buf(4, 10, 10, &m_reporter);
    // Each line has exactly four fields, stored in order. The last one may have decimals, as 2.5
    // shows.
    ASSERT_TRUE(m_extra.BrowseZBBunkatu(&buf, Serve("7203,2024/1/5,1,5,\r\n6758,2023/10/1,1,2.5,\n"), 15, 2048, "a"));
    ASSERT_EQ(buf.GetNowSize(), 2);
    EXPECT_EQ(Row(buf, 0, {0, 1, 2, 3}), "7203|2024/1/5|1|5|");
    EXPECT_EQ(Row(buf, 1, {0, 1, 2, 3}), "6758|2023/10/1|1|2.5|");

    struct Case {
        std::string body;
        const char* report;
    };
    // Indexes count from 0. Unlike the code-check list, this one does not forgive a blank line at
    // the end. A negative number and a code with punctuation are refused as well.
    const Case cases[] = {
        {"7203,2024/1/5,1,5,\n6758,2023/10/1,1,\n", "errline(1):6758"},
        {"7203,2024/1/5,1,5,\n\r\n", "errline(1):"},
        {"7203,2024/1/5,1,5,\n6758,2023/10/1,1,2", "errline(1):6758"},   // cut
        {"7203,2024/1/5,1,-5,\n", "errline(0)"},
        {"7203;--,2024/1/5,1,5,\n", "errline(0)"},
    };
    for (const Case& c : cases) {
        m_reporter.m_arrReport.clear();
        CExtraDataBuf list(4, 10, 10, &m_reporter);
        EXPECT_FALSE(m_extra.BrowseZBBunkatu(&list, Serve(c.body), 15, 2048, "a")) << c.body;
        EXPECT_THAT(Reports(), HasSubstr(c.report)) << c.body;
    }
}

TEST_F(MakerListTest, ErrorStatusIsAFailedDownload)
{
    m_web.AddStatus("/gone", 404);
    CExtraDataBuf buf(4, 10, 10, &m_reporter);
    // An error status must fail the call and must not be parsed as an empty list.
    EXPECT_FALSE(m_extra.BrowseZBBunkatu(&buf, m_web.Url("/gone"), 15, 2048, "a"));
    EXPECT_EQ(buf.GetNowSize(), 0);
}

// A list may move within the service, never off it: the other server gets no request. The
// service is configured as a local origin here, so only the service's own rule stops the hop.
TEST_F(MakerListTest, RedirectsStayOnTheService)
{
    CVornHttpSettings::Current().localOrigins = {m_web.Origin()};
    CFakeWebServer elsewhere;
    const std::string list = "7203,2024/1/5,1,5,\n";
    // The other server offers a perfectly valid list, so following the hop would store a row and
    // return true. The failure below can then only come from the redirect.
    elsewhere.AddPage("/list", list, "text/plain");
    Serve(list);
    m_web.AddRedirect("/moved", elsewhere.Url("/list"));
    m_web.AddRedirect("/renamed", m_web.Url("/list"), 301);

    CExtraDataBuf off(4, 10, 10, &m_reporter);
    EXPECT_FALSE(m_extra.BrowseZBBunkatu(&off, m_web.Url("/moved"), 15, 2048, "a"));
    EXPECT_EQ(off.GetNowSize(), 0);
    EXPECT_TRUE(elsewhere.Requests().empty());

    CExtraDataBuf within(4, 10, 10, &m_reporter);
    EXPECT_TRUE(m_extra.BrowseZBBunkatu(&within, m_web.Url("/renamed"), 15, 2048, "a")) << Reports();
    EXPECT_EQ(within.GetNowSize(), 1);
}

// The collection directive: the values read, and every rule that makes it unusable.
TEST_F(MakerListTest, CollectDirective)
{
    // One text covers the tolerant side: mixed line endings, an empty bunkatu value, an unknown
    // key that is skipped, and a second data2 that must not replace the first. A pause1 of -1 is
    // allowed, whereas the same value for pause2 is refused further down.
    const std::string o = m_web.Origin();
    const std::string good = "ZBCollect,1,\r\ndata2," + o + "/d2,\nbunkatu,,\nmaster," + o + "/m,\nrows,60000,\n"
                             "pause1,-1,\npause2,3000,\nrefdate,2024/12/13,\nnewkey,x,\ndata2," + o + "/other,\n";
    Serve(good, "/ZBData/ZBCollect.txt");
    CExtraWebData2::SCollectDirective d;
    ASSERT_TRUE(m_extra.GetZBCollect(d, "agent", 15, 2048)) << Reports();
    EXPECT_EQ(d.strData2, o + "/d2");   // a repeated key keeps its first value
    EXPECT_EQ(d.strBunkatu, "");
    EXPECT_EQ(d.strMaster, o + "/m");
    EXPECT_EQ(d.nRows, 60000);
    EXPECT_EQ(d.nPause1, -1);
    EXPECT_EQ(d.refDate.Format("%Y/%m/%d"), "2024/12/13");

    // These four lines are valid, so a text that uses them fails for the one fault it was written
    // to show.
    const std::string rest = "rows,1,\npause1,1,\npause2,1,\nrefdate,2024/12/13,\n";
    const std::string bad[] = {
        "ZBCollect,2,\ndata2," + o + "/d2,\n" + rest,                  // another format
        "data2," + o + "/d2,\nZBCollect,1,\n" + rest,                  // not first
        "ZBCollect,1,\ndata2," + o + "/d2,\n" + rest + "x,1,",         // cut
        "ZBCollect,1,\ndata2,https://elsewhere.test/d2,\n" + rest,      // off the service
        "ZBCollect,1,\nbunkatu,,\n" + rest,                            // no code-check list
        "ZBCollect,1,\ndata2," + o + "/d2,\nrows,many,\npause1,1,\npause2,1,\nrefdate,2024/12/13,\n",
        "ZBCollect,1,\ndata2," + o + "/d2,\nrows,1,\npause1,1,\npause2,-1,\nrefdate,2024/12/13,\n",
        "ZBCollect,1,\ndata2," + o + "/d2,\nrows,1,\npause1,1,\npause2,1,\nrefdate,soon,\n",
        "ZBCollect,1,\ndata2," + o + "/d2,\n" + rest + std::string(5000, ' ') + "\n",   // over 4 KB
    };
    for (const std::string& text : bad) {
        Serve(text, "/ZBData/ZBCollect.txt");
        CExtraWebData2::SCollectDirective none;
        EXPECT_FALSE(m_extra.GetZBCollect(none, "agent", 15, 2048)) << text;
        // In several of these texts a valid data2 line comes before the fault. The address must
        // still be empty afterwards, so a refused directive leaves nothing a caller could act on.
        EXPECT_TRUE(none.strData2.empty());
    }
    m_web.AddStatus("/ZBData/ZBCollect.txt", 404);
    EXPECT_FALSE(m_extra.GetZBCollect(d, "agent", 15, 2048));
}
