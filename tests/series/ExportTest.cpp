// The CSV and HTML exports against golden files, and their failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/model/ZembraxAppCore.h"
#include "platform/ScriptedUserServices.h"
#include "series/SeriesFixtures.h"
#include "support/TempDir.h"

using namespace zb::series::test;

namespace {

// Each test runs an exporter on a small in-memory series, writes into a temporary folder and
// compares the raw bytes with a stored fixture or a literal. The test class puts its own
// application core in the global slot before a test and gives the old one back afterwards. Its
// scripted user services collect the messages that the failure test counts.
std::string ReadBytes(const std::string& path) {
    // Binary mode keeps CR LF pairs as written, so a changed line ending fails the comparison. A
    // file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string Fixture(const std::string& name) {
    return ReadBytes(std::string(ZB_SOURCE_DIR) + "/tests/series/fixtures/" + name);
}

class Export : public ::testing::Test {
protected:
    void SetUp() override {
        core.m_strVersion = "1.98y<&>";
        previous = GetAppCore();
        SetAppCore(&core);
        // The bars cover different number forms: fractions, values below one with zero volume, and
        // a volume beyond 32 bits.
        series.m_dqQuote.push_back(Bar(2019, 12, 30, 1200, 1250.25, 1190, 1234.5, 1234567));
        series.m_dqQuote.push_back(Bar(2020, 1, 6, 0.1, 0.15, 0.05, 0.1, 0));
        series.m_dqQuote.push_back(
            Bar(2020, 1, 7, 123456789, 123456789, 123456789, 123456789, 1234567890123LL));
    }
    // Runs before the members are destroyed, so the global pointer never outlives core.
    void TearDown() override { SetAppCore(previous); }

    zbtest::CTempDir dir{true};
    CZembraxAppCore core;
    CZembraxAppCore* previous = nullptr;
    CScriptedUserServices ui;
    CHistQuotes2 series;
};

}  // namespace

TEST_F(Export, CsvMatchesItsGoldenFile) {
    int rows = -1;
    ASSERT_TRUE(series.OutCsv(dir.Path() + "out.csv", &rows, true, true));
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(ReadBytes(dir.Path() + "out.csv"), Fixture("series.csv"));

    ASSERT_TRUE(series.OutCsv(dir.Path() + "newest.csv", &rows, false, false));
    // The count covers bars only: it is 3 here without a header line and 3 above with one.
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(ReadBytes(dir.Path() + "newest.csv"), Fixture("series-newest.csv"));
    // Two exports of three bars each make six, so this asks for at least one pump per bar on
    // average.
    EXPECT_GE(ui.PumpCount(), 6);

    // What the export wrote, the CSV reader reads back.
    CHistQuotes2 back;
    EXPECT_EQ(back.ReadFile(dir.Path() + "out.csv", 0, 0), 3);
    EXPECT_EQ(back.m_dqQuote[0].close, 1234.5);
    EXPECT_EQ(back.m_dqQuote[2].volume, 1234567890123LL);
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(Export, HtmlMatchesItsGoldenFile) {
    int rows = -1;
    ASSERT_TRUE(series.OutHtml(dir.Path() + "out.html", &rows, true, true));
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(ReadBytes(dir.Path() + "out.html"), Fixture("series.html"));
}

TEST_F(Export, OneBarWithoutHeaderIsOneLine) {
    series.m_dqQuote.resize(1);
    int rows = 0;
    ASSERT_TRUE(series.OutCsv(dir.Path() + "one.csv", &rows, true, false));
    EXPECT_EQ(ReadBytes(dir.Path() + "one.csv"), "2019/12/30,1200,1250.25,1190,1234.5,1234567\r\n");
}

TEST_F(Export, FailuresLeaveNoFile) {
    CHistQuotes2 empty;
    // Starting at -1 shows that a failed export itself sets the count to 0.
    int rows = -1;
    EXPECT_FALSE(empty.OutHtml(dir.Path() + "empty.html", &rows, true, true));
    EXPECT_EQ(rows, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "empty.html"));
    ASSERT_EQ(ui.Messages().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(ui.Messages()[0].rfind("データがありません。[", 0), 0u);
    EXPECT_NE(ui.Messages()[0].find(" : CHistQuotes2::OutHtml]\n"), std::string::npos);

    const std::string path = dir.Path() + "no/such/folder/out.csv";
    EXPECT_FALSE(series.OutCsv(path, &rows, true, true));
    EXPECT_EQ(rows, 0);
    ASSERT_EQ(series.m_errReporter.m_arrReport.size(), 1u);
    EXPECT_NE(series.m_errReporter.m_arrReport[0].find("CHistQuotes2::OutCsv"), std::string::npos);
    // Messages accumulate: one from the empty series, one from this failure.
    EXPECT_EQ(ui.Messages().size(), 2u);  // the report is shown

    // An existing file is replaced whole; no work file stays behind.
    std::ofstream(dir.Path() + "old.csv") << std::string(10000, 'x');
    ASSERT_TRUE(series.OutCsv(dir.Path() + "old.csv", &rows, true, true));
    EXPECT_EQ(ReadBytes(dir.Path() + "old.csv"), Fixture("series.csv"));
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        (void)entry;
        ++files;
    }
    // Only old.csv may remain, which also shows that the failed export created no folder "no".
    EXPECT_EQ(files, 1u);
}
