#include "collect/CsvBarImport.h"

#include "HistFixture.h"

#include <gmock/gmock.h>

using zbtest::CHistFixture;
using ::testing::ElementsAre;

namespace {

class CRecordingView : public ICsvImportView {
public:
    void ShowFile(int k, int n, const std::string& path) override
    {
        files.push_back("[" + std::to_string(k) + "/" + std::to_string(n) + "]" + path.substr(path.rfind('/') + 1));
    }
    void ShowStock(const std::string& code, const std::string& name) override { stocks.push_back(code + " " + name); }
    void ShowDate(const CDateTime& date) override
    {
        dates.push_back(date.Format("%y/%m/%d"));
        if (cancelAtDate && dates.size() == cancelAtDate)
            cancel = true;
    }
    void ShowOutcome(const std::string& text) override { outcomes.push_back(text); }

    std::vector<std::string> files, stocks, dates, outcomes;
    size_t cancelAtDate = 0;
    std::atomic<bool> cancel{false};
};

class CsvBarImport : public CHistFixture {
protected:
    CsvBarImport()
    {
        AddStock("1301", "極洋");
        AddStock("1332", "ニッスイ");
    }
    std::string Run(const std::vector<std::string>& files)
    {
        CCsvBarImport import(*m_pHist, m_pCore->m_errReporter, m_pCore->m_strMdbPath);
        std::string text = import.Run(files, m_view, m_view.cancel);
        m_nBad = import.BadLines();
        m_nUnknown = import.UnknownCodeLines();
        m_firstBad = import.FirstBadLines();
        return text;
    }
    CRecordingView m_view;
    int64_t m_nBad = 0, m_nUnknown = 0;
    std::vector<std::string> m_firstBad;
};

struct SLineCase {
    const char* what;
    const char* line;
    int y, m, d;   // the stored day; 0: the line is passed over
};

const SLineCase kLines[] = {
    {"two-digit year below 50", "24/01/05,1301,100,110,95,105,12000", 2024, 1, 5},
    {"two-digit year from 50", "75/01/06,1301,100,110,95,105,12000", 1975, 1, 6},
    {"four-digit year", "2024/01/09,1301,100,110,95,105,12000", 2024, 1, 9},
    {"quoted fields", "\"2024/01/10\",\"1301\",\"100\",\"110\",\"95\",\"105\",\"12000\"", 2024, 1, 10},
    {"three-digit year", "024/01/11,1301,100,110,95,105,12000", 0, 0, 0},
    {"month 13", "2024/13/01,1301,100,110,95,105,12000", 0, 0, 0},
    {"31 April", "2024/04/31,1301,100,110,95,105,12000", 0, 0, 0},
    {"negative price", "2024/01/12,1301,100,110,-95,105,12000", 0, 0, 0},
    {"negative volume", "2024/01/15,1301,100,110,95,105,-1", 0, 0, 0},
    {"header line", "日付,コード,始値,高値,安値,終値,出来高", 0, 0, 0},
    {"short line", "2024/01/16,1301,100,110,95,105", 0, 0, 0},
};

} // namespace

TEST_F(CsvBarImport, EachLineIsTakenOrPassedOverByItsOwnRule)
{
    std::string text = "\xEF\xBB\xBF";   // a UTF-8 byte-order mark before the first line
    for (const SLineCase& c : kLines)
        text += std::string(c.line) + "\r\n";
    const std::string path = WriteFile("bars.csv", text);
    EXPECT_EQ(Run({path}), CCsvBarImport::kDone);
    for (const SLineCase& c : kLines) {
        if (c.y) {
            const auto bar = Bar("1301", CDateTime(c.y, c.m, c.d, 0, 0, 0));
            ASSERT_TRUE(bar) << c.what;
            EXPECT_EQ(bar->close, 105) << c.what;
            EXPECT_EQ(bar->volume, 12000) << c.what;
        }
    }
    EXPECT_EQ(BarCount("1301"), 4);
    EXPECT_EQ(m_nBad, 7);
    EXPECT_THAT(m_firstBad, ElementsAre("bars.csv:5", "bars.csv:6", "bars.csv:7", "bars.csv:8", "bars.csv:9",
                                        "bars.csv:10", "bars.csv:11"));
    // One summary in the report list, no box.
    ASSERT_FALSE(m_pCore->m_errReporter.m_arrReport.empty());
    EXPECT_NE(m_pCore->m_errReporter.m_arrReport.back().find("7行読み飛ばしました。(bars.csv:5, bars.csv:6"),
              std::string::npos);
    EXPECT_TRUE(m_ui.Messages().empty());
}

TEST_F(CsvBarImport, UnknownCodesLargeVolumesAndWhatTheDialogShows)
{
    const std::string a = WriteFile("a.csv", "2024/01/05,1301,100,110,95,105,5000000000\n"
                                             "2024/01/05,9999,1,1,1,1,1\n"
                                             "2024/01/08,9999,1,1,1,1,1\n");
    const std::string b = WriteFile("b.csv", "2024/01/08,1332,700.5,710,690,705.25,100\n");
    const std::string c = WriteFile("c.csv", "");
    EXPECT_EQ(Run({a, b, c}), CCsvBarImport::kDone);
    EXPECT_EQ(Bar("1301", CDateTime(2024, 1, 5, 0, 0, 0))->volume, 5000000000LL);
    EXPECT_EQ(Bar("1332", CDateTime(2024, 1, 8, 0, 0, 0))->close, 705.25);
    EXPECT_EQ(BarCount("9999"), 0);
    EXPECT_EQ(m_nUnknown, 2);
    EXPECT_THAT(m_view.files, ElementsAre("[1/3]a.csv", "[2/3]b.csv", "[3/3]c.csv"));
    // An unknown code leaves the last known stock shown.
    EXPECT_THAT(m_view.stocks, ElementsAre("1301 極洋", "1332 ニッスイ"));
    EXPECT_THAT(m_view.dates, ElementsAre("24/01/05", "24/01/08"));
    EXPECT_THAT(m_view.outcomes, ElementsAre(CCsvBarImport::kAdded));
}

TEST_F(CsvBarImport, StoredDaysGoThroughTheOverwriteQuestionWhoseAnswerForAllHoldsAcrossFiles)
{
    const std::string first = WriteFile("first.csv", "2024/01/05,1301,100,110,95,105,100\n"
                                                     "2024/01/08,1301,100,110,95,105,100\n");
    ASSERT_EQ(Run({first}), CCsvBarImport::kDone);

    int asked = 0;
    SetAddWarningAsk([&](CAddWarning& w) {
        ++asked;
        w.m_nChoice = ADDWARN_OVERWRITE_ALL;
    });
    const std::string a = WriteFile("a.csv", "2024/01/05,1301,100,110,95,106,100\n"
                                             "2024/01/08,1301,100,110,95,105,100\n");
    const std::string b = WriteFile("b.csv", "2024/01/08,1301,100,110,95,107,100\n");
    m_view.outcomes.clear();
    EXPECT_EQ(Run({a, b}), CCsvBarImport::kDone);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Bar("1301", CDateTime(2024, 1, 5, 0, 0, 0))->close, 106);
    EXPECT_EQ(Bar("1301", CDateTime(2024, 1, 8, 0, 0, 0))->close, 107);
    EXPECT_THAT(m_view.outcomes,
                ElementsAre(CCsvBarImport::kOverwritten, CCsvBarImport::kSkipped, CCsvBarImport::kOverwritten));

    SetAddWarningAsk([](CAddWarning& w) { w.m_nChoice = ADDWARN_ABORT; });
    const std::string c = WriteFile("c.csv", "2024/01/08,1301,1,1,1,1,1\n2024/01/09,1301,1,1,1,1,1\n");
    EXPECT_EQ(Run({c, a}), CCsvBarImport::kAborted);
    EXPECT_FALSE(Bar("1301", CDateTime(2024, 1, 9, 0, 0, 0)));
    EXPECT_EQ(m_view.files.back(), "[1/2]c.csv");
}

TEST_F(CsvBarImport, CancelStopsBeforeTheNextLineAndKeepsWhatWasAdded)
{
    const std::string path = WriteFile("bars.csv", "2024/01/05,1301,1,1,1,1,1\n"
                                                   "2024/01/08,1301,1,1,1,1,1\n"
                                                   "2024/01/09,1301,1,1,1,1,1\n");
    m_view.cancelAtDate = 2;
    EXPECT_EQ(Run({path}), CCsvBarImport::kCancelled);
    EXPECT_EQ(BarCount("1301"), 2);   // the line being worked on when the button was pressed
}

TEST_F(CsvBarImport, AFileThatCannotBeOpenedEndsTheImportWithABox)
{
    const std::string good = WriteFile("good.csv", "2024/01/05,1301,1,1,1,1,1\n");
    EXPECT_EQ(Run({m_dir.File("missing.csv"), good}), "");
    EXPECT_THAT(m_ui.Messages(), ElementsAre("File Open Error:" + m_dir.File("missing.csv")));
    EXPECT_EQ(BarCount("1301"), 0);
}
