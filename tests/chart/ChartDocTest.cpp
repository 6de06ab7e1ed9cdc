/*
 * Runs the chart document against a test folder with real SQLite files and checks what a load
 * leaves in it: bars, axes, trades, compare lines, drawings. The fixture lays down stocks with
 * known closes, so expected values can be worked out by hand. A recording frame takes the place of
 * the window and keeps the calls in order, while questions to the user are answered from a queue
 * filled beforehand. The later tests read a long history in steps, mostly beside a document that
 * reads it whole, and interrupt the connection to see how a failed read ends.
 */
#include "chart/model/ChartDocData.h"
#include "chart/model/ChartFrameLink.h"

#include "chart/ChartFixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

namespace {

// Records what the document asks of its window.
class CRecordingFrame : public IChartFrameLink {
public:
    void SelectListEntry(int index) override { m_calls.push_back("select " + std::to_string(index)); }
    void ShowAreaKinds() override { m_calls.push_back("kinds"); }
    void SetButtonIcon(int command, int icon) override
    {
        // Command number first, then the icon number; the expected lists are written in this form.
        m_calls.push_back("icon " + std::to_string(command) + " " + std::to_string(icon));
    }
    void SetChoiceButton(int command, bool active) override
    {
        m_calls.push_back("choice " + std::to_string(command) + (active ? " on" : " off"));
    }
    void UpdateViews(int hint) override { m_calls.push_back("update " + std::to_string(hint)); }
    // Titles are left out of the record, so the expected call lists do not contain them.
    void ShowTitle(const std::string&) override {}
    std::vector<std::string> m_calls;
};

// Each test gets its own folder with two rising stocks and a document that has loaded nothing yet.
// The document is destroyed before the folder whose databases it reads.
class ChartDocTest : public ::testing::Test {
protected:
    ChartDocTest()
    {
        // Closes rise by 1 a bar from 1000: 7203 ends at 1299, 6758 at 1049. Both series end on
        // the same newest day, so the first bar of 6758 stands at bar 250 of 7203.
        m_folder.AddRising("7203", 300);
        m_folder.AddRising("6758", 50);
        m_doc = std::make_unique<CChartDocData>();
    }
    // Replaces only the codes and names. The list index and the loaded series stay as they were,
    // which the test of the empty list makes use of.
    void SetList(std::initializer_list<const char*> codes)
    {
        m_doc->m_listCodes.clear();
        m_doc->m_listNames.clear();
        for (const char* code : codes) {
            m_doc->m_listCodes.push_back(code);
            m_doc->m_listNames.push_back(std::string("株") + code + "[東証P(輸送用機器)]");
        }
    }
    // Reads a stored drawing past the document, over its own connection. Type 1 holds the lines
    // and type 2 the texts; without a row the result is an empty string.
    std::string StoredMemo(const std::string& code, int period, int type)
    {
        CDaoDatabase db;
        db.Open(m_folder.m_core->m_strMdbPath);
        return db.QueryValue("SELECT data FROM drawdata WHERE symbol = ? AND daymode = ? AND type = ?",
                             {code, period, type})
            .AsString();
    }

    zbtest::CChartFolder m_folder;
    std::unique_ptr<CChartDocData> m_doc;
};

TEST_F(ChartDocTest, LoadReadsTheSeriesAndItsAxes)
{
    SetList({"7203"});
    ASSERT_TRUE(m_doc->LoadChart("7203", CChartDocData::READ_BOARD));
    EXPECT_EQ(m_doc->m_quotes.m_dqQuote.size(), 300u);
    EXPECT_EQ(m_doc->m_quotes.m_dqQuote.back().close, 1299.0);
    EXPECT_EQ(m_doc->GetTitle(), "7203 株7203[東証P(輸送用機器)]");
    // The last 180 bars: lows from 1110 up to highs of 1309.
    EXPECT_EQ(m_doc->m_dPriceLow, 1110.0);
    EXPECT_EQ(m_doc->m_dPriceHigh, 1309.0);
    EXPECT_EQ(m_doc->m_dScaleStep, 50.0);
    EXPECT_EQ(m_doc->m_dScaleMin, 1100.0);
    EXPECT_EQ(m_doc->m_dScaleMax, 1350.0);
    EXPECT_EQ(m_doc->m_dVolScaleMax, 400000.0);
    EXPECT_EQ(m_doc->GetScaleMax(CChartDocData::PANE_PRICE), 1350.0);

    m_doc->m_param.SelectPeriod(CChartParam::PERIOD_MONTH);
    ASSERT_TRUE(m_doc->LoadChart("7203", CChartDocData::READ_BOARD));
    EXPECT_LT(m_doc->m_quotes.m_dqQuote.size(), 20u);
    // The oldest close, 1000, less 10: the monthly span goes back to the first bar, where the
    // daily one stopped at 180 bars.
    EXPECT_EQ(m_doc->m_dPriceLow, 990.0);      // monthly: the whole series
}

TEST_F(ChartDocTest, FailedLoadKeepsThePreviousStock)
{
    SetList({"7203", "9999"});
    ASSERT_TRUE(m_doc->LoadChart("7203", CChartDocData::READ_BOARD));
    const double scaleMax = m_doc->m_dScaleMax;
    // 9999 stands in the list but has no bars. Code, index, bars, axis and title must all still be
    // those of 7203, not a mixture of the two stocks.
    EXPECT_FALSE(m_doc->LoadChart("9999", CChartDocData::READ_BOARD));
    EXPECT_EQ(m_doc->m_strCode, "7203");
    EXPECT_EQ(m_doc->m_nListIndex, 0);
    EXPECT_EQ(m_doc->m_quotes.m_dqQuote.size(), 300u);
    EXPECT_EQ(m_doc->m_dScaleMax, scaleMax);
    EXPECT_EQ(m_doc->GetTitle(), "7203 株7203[東証P(輸送用機器)]");
    // The stock has bars, so it is the read mode 7 that is refused.
    EXPECT_FALSE(m_doc->LoadChart("7203", 7));
    EXPECT_FALSE(m_doc->LoadChart(m_folder.m_dir.File("none.csv"), CChartDocData::READ_FILE));
    EXPECT_EQ(m_doc->m_strCode, "7203");
}

TEST_F(ChartDocTest, SteppingWrapsAndPassesOverStocksWithoutBars)
{
    CRecordingFrame frame;
    m_doc->m_pFrame = &frame;
    SetList({"7203", "9999", "6758"});
    ASSERT_TRUE(m_doc->LoadChart("7203", CChartDocData::READ_BOARD));
    // From entry 0 the step passes over entry 1, which has no bars, and lands on entry 2.
    ASSERT_TRUE(m_doc->NextChart());
    EXPECT_EQ(m_doc->m_nListIndex, 2);
    EXPECT_EQ(m_doc->m_strCode, "6758");
    EXPECT_EQ(frame.m_calls.back(), "update 1");
    // The list entry is selected before the views are told to update.
    EXPECT_EQ(frame.m_calls[frame.m_calls.size() - 2], "select 2");
    // Forward from the last entry wraps to the first, and back from the first to the last.
    ASSERT_TRUE(m_doc->NextChart());
    EXPECT_EQ(m_doc->m_nListIndex, 0);
    ASSERT_TRUE(m_doc->PrevChart());
    EXPECT_EQ(m_doc->m_nListIndex, 2);
    ASSERT_TRUE(m_doc->PrevChart());
    EXPECT_EQ(m_doc->m_nListIndex, 0);
    EXPECT_EQ(m_doc->m_strCode, "7203");
}

TEST_F(ChartDocTest, ListsOfOneAndOfNone)
{
    SetList({"6758"});
    ASSERT_TRUE(m_doc->LoadChart("6758", CChartDocData::READ_BOARD));
    // With a single entry a step comes round to the same stock and still counts as a success; with
    // no entries it fails and the chart stays.
    EXPECT_TRUE(m_doc->NextChart());
    EXPECT_TRUE(m_doc->PrevChart());
    EXPECT_EQ(m_doc->m_strCode, "6758");
    SetList({});
    EXPECT_FALSE(m_doc->NextChart());
    EXPECT_FALSE(m_doc->PrevChart());
    EXPECT_EQ(m_doc->m_strCode, "6758");
    EXPECT_EQ(m_doc->GetListCode(0), "6758");     // outside the list: the shown code
    EXPECT_EQ(m_doc->GetListName(-1), "");
}

TEST_F(ChartDocTest, TradesShowOnDailyChartsOnly)
{
    // Two trades in group 0 and one in group 3. The column names date and group are quoted because
    // GROUP is a reserved word in SQL.
    m_folder.Execute("INSERT INTO history (\"date\", code, price, unit, kind, \"group\") VALUES (?, '7203', 1200, 100, '買', 0)",
                     {CJetValue::Date(CDateTime(2026, 11, 2).GetDate())});
    m_folder.Execute("INSERT INTO history (\"date\", code, price, unit, kind, \"group\") VALUES (?, '7203', 1250, 100, '売', 0)",
                     {CJetValue::Date(CDateTime(2026, 12, 1).GetDate())});
    m_folder.Execute("INSERT INTO history (\"date\", code, price, unit, kind, \"group\") VALUES (?, '7203', 900, 100, '買', 3)",
                     {CJetValue::Date(CDateTime(2026, 10, 1).GetDate())});
    // Trades are shown on a board chart only while this setting is on; the end of the test turns
    // it off again.
    m_folder.m_core->m_settings.m_Port.m_nDisp = 1;
    SetList({"7203"});
    ASSERT_TRUE(m_doc->LoadChart("7203", CChartDocData::READ_BOARD));
    ASSERT_TRUE(m_doc->m_bTradeFound);
    // The row of group 3 is not among them, though it belongs to the same stock.
    ASSERT_EQ(m_doc->m_nTradeCount, 2);
    EXPECT_EQ(m_doc->m_pTradePrice[0], 1200.0);
    // A buy row (買) comes out as 0 and a sell row (売) as 1.
    EXPECT_EQ(m_doc->m_pTradeKind[0], 0);
    EXPECT_EQ(m_doc->m_pTradeKind[1], 1);
    EXPECT_EQ(m_doc->m_pTradeDate[1], CDateTime(2026, 12, 1));

    ASSERT_TRUE(m_doc->OnWeekChart());
    EXPECT_FALSE(m_doc->m_bTradeFound);
    ASSERT_TRUE(m_doc->OnMonthChart());
    EXPECT_FALSE(m_doc->m_bTradeFound);

    // The trade history opens its own group; out-of-range groups are limited to 0-9.
    ASSERT_TRUE(m_doc->OnDayChart());
    m_doc->m_nTradeGroup = 3;
    // In this read mode m_nTradeGroup decides, so only the trade at 900 of group 3 is found.
    ASSERT_TRUE(m_doc->LoadChart("7203", CChartDocData::READ_TRADES));
    ASSERT_EQ(m_doc->m_nTradeCount, 1);
    EXPECT_EQ(m_doc->m_pTradePrice[0], 900.0);
    m_folder.m_core->m_settings.m_Port.m_nDisp = 0;
    ASSERT_TRUE(m_doc->LoadChart("7203", CChartDocData::READ_BOARD));
    EXPECT_FALSE(m_doc->m_bTradeFound);
}

TEST_F(ChartDocTest, PeriodSwitchesTellTheFrame)
{
    CRecordingFrame frame;
    m_doc->m_pFrame = &frame;
    SetList({"7203"});
    ASSERT_TRUE(m_doc->LoadChart("7203", CChartDocData::READ_BOARD));
    // Forget the calls of the load, so that the list below holds the period switch alone.
    frame.m_calls.clear();
    ASSERT_TRUE(m_doc->OnWeekChart());
    // The whole sequence counts: icon, area kinds, the three choice buttons with just one of them
    // on, and the update of the views last, when the rest is already set.
    EXPECT_EQ(frame.m_calls, (std::vector<std::string>{"icon 32826 230", "kinds", "choice 32840 off", "choice 33004 on",
                                                       "choice 32897 off", "update 1"}));
    EXPECT_EQ(m_doc->m_param.GetPeriod(), CChartParam::PERIOD_WEEK);
    m_doc->m_bDrawMode = true;
    m_doc->m_nDrawTool = 2;
    frame.m_calls.clear();
    m_doc->UpdateDrawIcon();
    m_doc->UpdateVolumeIcon();
    m_doc->RedrawViews();
    EXPECT_EQ(frame.m_calls, (std::vector<std::string>{"icon 32853 234", "icon 33000 244", "update 3"}));
}

TEST_F(ChartDocTest, CompareLinesMeetAtTheAnchor)
{
    SetList({"7203"});
    m_doc->m_bCmp[0] = m_doc->m_bCmp[1] = m_doc->m_bCmp[2] = 1;
    m_doc->m_strCmpCode[0] = "6758";
    m_doc->m_strCmpCode[1] = "9999";                // no bars: the slot is switched off
    m_doc->m_strCmpCode[2] = "6758";
    // The anchor lies 10 bars back from the newest: 300 - 1 - 10 = bar 289.
    m_doc->m_nCmpBase = 10;
    ASSERT_TRUE(m_doc->LoadChart("7203", CChartDocData::READ_BOARD));
    // The empty slot in the middle is switched off without failing the load or stopping the
    // others.
    EXPECT_EQ(m_doc->m_bCmp[1], 0);
    ASSERT_EQ(m_doc->m_bCmp[0], 1);
    const auto& line = m_doc->m_pCmpQuotes[0]->m_work[0];
    // One value for each bar of the main stock, although the compared one has only 50 bars.
    ASSERT_EQ(line.size(), 300u);
    // Main close at the anchor 1289, compared close 1039: the compared closes scaled to meet.
    EXPECT_DOUBLE_EQ(line[289], 1289.0);
    EXPECT_DOUBLE_EQ(line[299], 1049.0 * 1289.0 / 1039.0);
    EXPECT_DOUBLE_EQ(line[250], 1000.0 * 1289.0 / 1039.0);
    // One bar before the compared history begins, so there is no value to draw.
    EXPECT_EQ(line[249], NO_VALUE_MARK);

    // An anchor older than the compared history: no values at all.
    m_doc->m_nCmpBase = 60;
    // Works the compare lines out again on the bars already loaded, without a new load of the main
    // stock.
    ASSERT_TRUE(m_doc->LoadCompareSeries());
    for (double v : m_doc->m_pCmpQuotes[0]->m_work[0])
        ASSERT_EQ(v, NO_VALUE_MARK);
}

TEST_F(ChartDocTest, CompareStockWithoutAnAnchorCloseGivesNoLine)
{
    m_folder.AddBars("4502", 40, [](int i) {
        // Bar 29 of 40 is the anchor (40 - 1 - 10), and its close of 0 would be the divisor of the
        // scale factor.
        const double c = i == 29 ? 0.0 : 500.0 + i;
        return zbtest::SFixtureBar{c, c, c, c, 100};
    });
    SetList({"7203"});
    m_doc->m_bCmp[0] = 1;
    m_doc->m_strCmpCode[0] = "4502";
    m_doc->m_nCmpBase = 10;
    ASSERT_TRUE(m_doc->LoadChart("7203", CChartDocData::READ_BOARD));
    // Unlike a stock without bars, this slot stays on; it just holds no values.
    ASSERT_EQ(m_doc->m_bCmp[0], 1);
    for (double v : m_doc->m_pCmpQuotes[0]->m_work[0])
        ASSERT_EQ(v, NO_VALUE_MARK);
}

TEST_F(ChartDocTest, RegistrationAxis)
{
    // The row for 7203 asks for a fixed axis from 1 to 5, which the load refuses; the row for 6758
    // is accepted.
    m_folder.Execute("INSERT INTO regist (code, notice, auto, max, min, scale) VALUES ('7203', 2, 0, 5, 1, 1)");
    m_folder.Execute("INSERT INTO regist (code, notice, auto, max, min, scale, val0) VALUES ('6758', 2, 0, 2000, 1000, 100, 1500)");
    SetList({"7203", "6758", "9984"});
    // Matches the notice column of the rows above and makes the load look for a registration row.
    m_doc->m_nRegistGroup = 2;
    ASSERT_TRUE(m_doc->LoadChart("7203", CChartDocData::READ_BOARD));
    ASSERT_EQ(m_folder.m_ui.Messages().size(), 1u);
    EXPECT_EQ(m_folder.m_ui.Messages()[0], "株価軸の設定が正しくありません。\nオートスケールで実行します。");
    // The refused row turns the automatic axis on for this stock, after one message; the load
    // itself succeeds.
    EXPECT_EQ(m_doc->m_bRegistAuto, 1);
    EXPECT_EQ(m_doc->m_dScaleMax, 1350.0);           // the automatic axis

    ASSERT_TRUE(m_doc->NextChart());
    // The setting is read anew for each stock, so the refusal for 7203 does not carry over to
    // 6758.
    EXPECT_EQ(m_doc->m_bRegistAuto, 0);
    EXPECT_EQ(m_doc->m_dRegistVal[0], 1500.0);
    EXPECT_EQ(m_doc->m_dScaleMax, 2000.0);
    EXPECT_EQ(m_doc->m_dScaleMin, 1000.0);
    EXPECT_EQ(m_doc->m_dScaleStep, 100.0);

    // A stock of the group without a registration row is not loaded.
    m_folder.AddRising("9984", 10);
    m_doc->m_nListIndex = 2;
    EXPECT_FALSE(m_doc->LoadChart("9984", CChartDocData::READ_BOARD));
    EXPECT_EQ(m_doc->m_strCode, "6758");
}

TEST_F(ChartDocTest, DrawingsAreKeptPerStockAndPeriod)
{
    SetList({"7203", "6758"});
    ASSERT_TRUE(m_doc->LoadChart("7203", CChartDocData::READ_BOARD));
    EXPECT_TRUE(m_doc->m_lines.empty());
    CDrawLineData line;
    line.m_nStartBar = 10;
    line.m_nEndBar = 250;
    line.m_dStartValue = 1010;
    line.m_dEndValue = 1250;
    m_doc->m_lines.push_back(line);
    CDrawTextData text;
    // Comma, line break, tab and a line of blanks: the stored form itself uses commas and line
    // breaks as separators, so the text must come back unchanged.
    text.m_strText = "抵抗線,\r\n\t\r\nここ";
    m_doc->m_texts.push_back(text);
    m_doc->m_bDrawModified = true;
    ASSERT_TRUE(m_doc->OnSaveDrawData());
    // Saving clears the mark, which is why the steps below leave the chart without a question.
    EXPECT_FALSE(m_doc->m_bDrawModified);
    EXPECT_EQ(m_folder.m_ui.Messages().back(), "保存しました。\n");

    ASSERT_TRUE(m_doc->NextChart());
    EXPECT_TRUE(m_doc->m_lines.empty());
    ASSERT_TRUE(m_doc->OnSaveDrawData());                   // an empty list is stored as such
    // The stored form of no texts is a header and -1, not a missing row.
    EXPECT_EQ(StoredMemo("6758", 0, 2), "T1.0\r\n-1\r\n");
    ASSERT_TRUE(m_doc->PrevChart());
    ASSERT_EQ(m_doc->m_lines.size(), 1u);
    EXPECT_EQ(m_doc->m_lines.front().m_nEndBar, 250);
    ASSERT_EQ(m_doc->m_texts.size(), 1u);
    EXPECT_EQ(m_doc->m_texts.front().m_strText, "抵抗線,\r\n\t\r\nここ");
    // The weekly chart of the same stock has its own rows, so the daily line and text do not show
    // there.
    ASSERT_TRUE(m_doc->OnWeekChart());
    EXPECT_TRUE(m_doc->m_lines.empty());
    EXPECT_TRUE(m_doc->m_texts.empty());
}

namespace {

// Counts the database connections the process opens while it lives (SQLite calls a registered
// automatic extension for every connection it opens).
class CConnectionCount {
public:
    // Resets the shared count, so only one of these objects may be in use at a time. SQLite takes
    // the hook as a plain function pointer, hence the cast.
    CConnectionCount()
    {
        s_nOpened = 0;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&OnOpen));
    }
    // The same pointer must be passed as on registration. Without this, later connections would go
    // on calling the hook.
    ~CConnectionCount() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&OnOpen)); }
    int Opened() const { return s_nOpened; }

private:
    // Has to return SQLITE_OK; with an error code SQLite would fail the very open that is being
    // counted.
    static int OnOpen(sqlite3*, char**, const sqlite3_api_routines*)
    {
        ++s_nOpened;
        return SQLITE_OK;
    }
    // Static because the hook is called without an object to count in.
    static inline int s_nOpened = 0;
};

} // namespace

// The stored lines and texts of a chart come in over one connection to the main database; each
// kind can still be read on its own.
TEST_F(ChartDocTest, TheDrawingsAreReadOverOneConnection)
{
    m_folder.Execute("INSERT INTO drawdata (symbol, daymode, type, data) VALUES ('7203', 0, 1, ?)",
                     {std::string("L1.0\r\n0\r\n0,2,255,1010.0,1250.0,10,250,4,0,\r\n")});
    m_folder.Execute("INSERT INTO drawdata (symbol, daymode, type, data) VALUES ('7203', 0, 2, 'T1.0\r\n-1\r\n')");
    SetList({"7203"});
    ASSERT_TRUE(m_doc->LoadChart("7203", CChartDocData::READ_BOARD));
    // The count of lines is 0 for the read of the texts alone: it must not bring in lines as well.
    const struct {
        const char* pszRead;
        bool (CChartDocData::*read)();
        size_t nLines;
    } kReads[] = {
        {"both kinds", &CChartDocData::ReadDrawData, 1},
        {"the lines alone", &CChartDocData::DrawLineRead, 1},
        {"the texts alone", &CChartDocData::DrawTextRead, 0},
    };
    for (const auto& r : kReads) {
        SCOPED_TRACE(r.pszRead);
        // Empty both lists first, so whatever is found afterwards came from this read and not from
        // the load.
        m_doc->m_lines.clear();
        m_doc->m_texts.clear();
        // Made after the load and anew in each round, so it counts only the connections of the one
        // read below.
        CConnectionCount count;
        // A unique_ptr has no ->* operator, so the member pointer is applied to the raw pointer.
        ASSERT_TRUE((m_doc.get()->*r.read)());
        EXPECT_EQ(count.Opened(), 1);
        ASSERT_EQ(m_doc->m_lines.size(), r.nLines);
        if (r.nLines) {
            EXPECT_EQ(m_doc->m_lines.front().m_nEndBar, 250);
        }
        EXPECT_TRUE(m_doc->m_texts.empty());
    }
}

// A load that reads the newest bars first and the rest in steps (or all at once when something
// needs the whole series) ends as a whole load: the same bars, axes over every bar, the drawings
// at their bars counted from the oldest, the compared stock's line, and the views laid out anew.
TEST_F(ChartDocTest, AHistoryReadInStepsEndsAsAWholeLoad)
{
    constexpr int kLong = 12000;   // more than the first read's bars, daily and weekly
    // Bars 501 to 699 close above 9500, the rest between 1000 and 1049. The old peak changes the
    // axes only when they span every bar, so a step that missed it would show.
    m_folder.AddBars("8001", kLong, [](int i) {
        const double c = i > 500 && i < 700 ? 9000.0 + i : 1000.0 + (i % 50);
        return zbtest::SFixtureBar{c - 5, c + 7, c - 9, c, 100LL * (i % 11 + 1)};
    });
    m_folder.Execute("INSERT INTO bunkatu (code, \"date\", ratio1, ratio2) VALUES ('8001', ?, 1, 3)",
                     {CJetValue::Date(CDateTime(2000, 4, 3).GetDate())});
    // Puts the whole series into one text, so a single comparison covers date, close, high and
    // volume of every bar.
    const auto bars = [](const CChartDocData& doc) {
        std::string out;
        for (const CQuoteRec& q : doc.m_quotes.m_dqQuote)
            out += std::to_string(q.date.GetDate()) + "|" + std::to_string(q.close) + "|" + std::to_string(q.high) + "|" +
                   std::to_string(q.volume) + "\n";
        return out;
    };
    // Gives two documents the same settings apart from the way of reading, so any difference
    // between them comes from the steps.
    const auto prepare = [](CChartDocData& doc, int period, bool adjust, bool steps, bool everyBar = false) {
        doc.m_listCodes = {"8001"};
        doc.m_listNames = {"株8001"};
        doc.m_param.SelectPeriod(period);
        doc.m_param.m_bBunkatu = adjust;
        doc.m_bAutoScale = !everyBar;   // off: the axes span every bar
        doc.m_bCmp[0] = 1;
        doc.m_strCmpCode[0] = "6758";
        doc.m_nCmpBase = 5;
        doc.m_bReadInSteps = steps;
    };
    // A line stored on the daily chart from the 100th bar from the oldest.
    {
        CChartDocData doc;
        prepare(doc, 0, false, false);
        ASSERT_TRUE(doc.LoadChart("8001", CChartDocData::READ_BOARD));
        CDrawLineData line;
        line.m_nStartBar = 100;
        line.m_nEndBar = kLong - 1;
        doc.m_lines.push_back(line);
        doc.m_bDrawModified = true;
        ASSERT_TRUE(doc.OnSaveDrawData());
    }
    for (int period : {0, 1, 2})
        for (bool adjust : {false, true})
            for (bool finishAtOnce : {false, true})
                for (bool everyBar : {false, true}) {
                    SCOPED_TRACE("period " + std::to_string(period) + (adjust ? " adjusted" : "") +
                                 (finishAtOnce ? ", finished at once" : ", in steps") + (everyBar ? ", axes over every bar" : ""));
                    // One document reads everything at once and serves as the reference for the
                    // other.
                    CChartDocData whole, stepped;
                    prepare(whole, period, adjust, false, everyBar);
                    prepare(stepped, period, adjust, true, everyBar);
                    CRecordingFrame frame;
                    stepped.m_pFrame = &frame;
                    ASSERT_TRUE(whole.LoadChart("8001", CChartDocData::READ_BOARD));
                    ASSERT_TRUE(stepped.LoadChart("8001", CChartDocData::READ_BOARD));
                    const size_t nBars = whole.m_quotes.m_dqQuote.size();
                    // Months of 12,000 days fit the first read; axes over every bar read every bar.
                    const bool inSteps = !everyBar && nBars > size_t(CChartDocData::kFirstBars);
                    EXPECT_EQ(stepped.IsHistoryReadPending(), inSteps);
                    if (inSteps) {
                        // The newest bars come first; the older ones are added in front of them
                        // later.
                        EXPECT_EQ(stepped.m_quotes.m_dqQuote.size(), size_t(CChartDocData::kFirstBars));
                        // A daily line stands on the bars read so far where it will stand in the whole
                        // series; weekly drawings wait for it.
                        const int shift = kLong - CChartDocData::kFirstBars;
                        ASSERT_EQ(stepped.m_lines.size(), period == 0 ? 1u : 0u);
                        if (period == 0) {
                            EXPECT_EQ(stepped.m_lines.front().m_nStartBar, 100 - shift);
                            EXPECT_EQ(stepped.m_lines.front().m_nEndBar, kLong - 1 - shift);
                        }
                    }
                    int nSteps = 0;
                    // Both ways to the end must give the same result, also when nothing was
                    // pending and they have nothing to do.
                    if (finishAtOnce)
                        stepped.FinishHistoryRead();
                    else
                        while (stepped.ReadHistoryStep())
                            ++nSteps;
                    EXPECT_FALSE(stepped.IsHistoryReadPending());
                    // The call that ends the read returns false and is not counted, hence the 1
                    // less. Only the daily chart is checked, because there one row is one bar.
                    if (!finishAtOnce && inSteps && period == 0) {
                        EXPECT_GE(nSteps, (kLong - CChartDocData::kFirstBars) / CChartDocData::kStepRows - 1);
                    }
                    EXPECT_EQ(bars(stepped), bars(whole));
                    EXPECT_EQ(stepped.m_dScaleMax, whole.m_dScaleMax);
                    EXPECT_EQ(stepped.m_dScaleMin, whole.m_dScaleMin);
                    EXPECT_EQ(stepped.m_dScaleStep, whole.m_dScaleStep);
                    EXPECT_EQ(stepped.m_dVolScaleMax, whole.m_dVolScaleMax);
                    ASSERT_EQ(stepped.m_lines.size(), whole.m_lines.size());
                    EXPECT_EQ(stepped.m_lines.size(), period == 0 ? 1u : 0u);
                    ASSERT_TRUE(stepped.m_bCmp[0] && whole.m_bCmp[0]);
                    // The compare line has one value for each main bar, so it must have been built
                    // again for the longer series.
                    EXPECT_EQ(stepped.m_pCmpQuotes[0]->m_work[0], whole.m_pCmpQuotes[0]->m_work[0]);
                    if (period == 0) {
                        EXPECT_EQ(stepped.m_lines.front().m_nStartBar, whole.m_lines.front().m_nStartBar);
                        EXPECT_EQ(stepped.m_lines.front().m_nEndBar, whole.m_lines.front().m_nEndBar);
                    }
                    // The new layout is asked for only when older bars came in after the load; a
                    // load that was complete from the start sends no such hint.
                    const bool laidOut = std::find(frame.m_calls.begin(), frame.m_calls.end(), "update 2") != frame.m_calls.end();
                    EXPECT_EQ(laidOut, inSteps);
                }
}

// The first read of a load in steps holds what the axes span, so the axes are those of a whole
// read from the start: the newest bars of the span and one more (the oldest week read may still
// take older days), or every bar when the span is the whole series or the automatic scale is off.
TEST_F(ChartDocTest, TheFirstReadOfALoadInStepsHoldsWhatTheAxesSpan)
{
    constexpr int kLong = 12000;
    // A wild stretch long ago and a livelier one 4,000 days back: every span has axes of its own.
    m_folder.AddBars("8003", kLong, [](int i) {
        // Bars 8001 to 8099 close between 2000 and 2006. A daily span of 2,000 bars misses them,
        // 5,000 takes them in, and only the whole series reaches the peak above 9500.
        const double c = i > 500 && i < 700 ? 9000.0 + i : i > kLong - 4000 && i < kLong - 3900 ? 2000.0 + i % 7 : 1000.0 + (i % 50);
        // The extra 5,000 shares in the livelier stretch set the volume axes of the spans apart as
        // well.
        return zbtest::SFixtureBar{c - 5, c + 7, c - 9, c, 100LL * (i % 11 + 1) + (i > kLong - 4000 && i < kLong - 3900 ? 5000 : 0)};
    });
    const struct {
        int period, term;
        bool autoScale;
        int firstBars;   // 0: every bar
    } cases[] = {
        {0, 180, true, CChartDocData::kFirstBars}, {0, 1999, true, CChartDocData::kFirstBars},
        {0, 2000, true, 2001},                     {0, 5000, true, 5001},
        {0, 0, true, 0},                           {0, 180, false, 0},
        {1, 5000, true, 0},   // fewer weeks than that: every bar
        {1, 2000, true, 2001},                     {1, 0, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("period " + std::to_string(c.period) + ", term " + std::to_string(c.term) +
                     (c.autoScale ? "" : ", automatic scale off"));
        CChartDocData whole, stepped;
        // Both documents are set up alike; only the second is told to read in steps.
        for (CChartDocData* doc : {&whole, &stepped}) {
            doc->m_listCodes = {"8003"};
            doc->m_param.SelectPeriod(c.period);
            doc->m_param.m_period[c.period].m_nScaleTerm = c.term;
            doc->m_bAutoScale = c.autoScale;
        }
        stepped.m_bReadInSteps = true;
        ASSERT_TRUE(whole.LoadChart("8003", CChartDocData::READ_BOARD));
        ASSERT_TRUE(stepped.LoadChart("8003", CChartDocData::READ_BOARD));
        const size_t nBars = whole.m_quotes.m_dqQuote.size();
        EXPECT_EQ(stepped.m_quotes.m_dqQuote.size(), c.firstBars ? size_t(c.firstBars) : nBars);
        // Where the first read had to hold every bar, nothing is left pending.
        EXPECT_EQ(stepped.IsHistoryReadPending(), c.firstBars != 0);
        EXPECT_EQ(stepped.m_dScaleMax, whole.m_dScaleMax);
        EXPECT_EQ(stepped.m_dScaleMin, whole.m_dScaleMin);
        EXPECT_EQ(stepped.m_dScaleStep, whole.m_dScaleStep);
        EXPECT_EQ(stepped.m_dVolScaleMax, whole.m_dVolScaleMax);
    }
}

// A step of the read that fails (here the history file's connection is interrupted) is reported
// as a failed whole read is, and the chart goes on with the bars read so far, as a failed whole
// read leaves it: laid out for them, nothing left to read, and the next load reads anew.
TEST_F(ChartDocTest, AFailedStepOfTheReadIsReportedAndTheBarsSoFarStay)
{
    constexpr int kLong = 9000;
    m_folder.AddRising("8002", kLong);
    SetList({"8002"});
    CRecordingFrame frame;
    m_doc->m_pFrame = &frame;
    m_doc->m_bReadInSteps = true;
    // The first read has to succeed, so that the failure below falls on a later step.
    ASSERT_TRUE(m_doc->LoadChart("8002", CChartDocData::READ_BOARD));
    ASSERT_TRUE(m_doc->IsHistoryReadPending());
    {
        // A statement on the same history file is used only to get at the connection. The
        // interrupt then hits the read still open on it, and this statement is gone before the
        // step runs.
        CJetStatement sameFile = m_folder.m_hist->DBHistQuotesStatement("8002", -1, CDateTime(0.0), CDateTime(0.0));
        sqlite3_interrupt(sqlite3_db_handle(sameFile.Handle()));
    }
    // False also stands for the ordinary end of a read; the message and the number of bars tell
    // the failure apart.
    EXPECT_FALSE(m_doc->ReadHistoryStep());
    EXPECT_FALSE(m_doc->IsHistoryReadPending());
    const std::vector<std::string> messages = m_folder.m_ui.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("CHistQuotes2::ReadRows"), std::string::npos) << messages[0];
    // The row the read stood on when the next step failed came in.
    EXPECT_EQ(m_doc->m_quotes.m_dqQuote.size(), size_t(CChartDocData::kFirstBars + 1));
    // The newest bar closes at 1000 + 9000 - 1 = 9999 and is still the last one: the extra bar
    // came in at the old end.
    EXPECT_EQ(m_doc->m_quotes.m_dqQuote.back().close, 1000.0 + kLong - 1);
    // The layout hint is sent after a failure too, because the series has grown by a bar.
    EXPECT_EQ(frame.m_calls.back(), "update 2");

    m_doc->m_bReadInSteps = false;
    ASSERT_TRUE(m_doc->LoadChart("8002", CChartDocData::READ_BOARD));
    // The interrupt ended only the read that was running; a new one on the same file gets all
    // 9,000 bars.
    EXPECT_EQ(m_doc->m_quotes.m_dqQuote.size(), size_t(kLong));
}

// The message of a failed step lets the program's events run (a modal box): while it shows, the
// read is no longer there to go on with, and a load meanwhile (the slide show's timer) keeps its
// own series and read, untouched by the failed one.
TEST_F(ChartDocTest, EventsWhileAFailedStepsMessageShowsLeaveTheReadAlone)
{
    // Answers each message after running what the program does meanwhile.
    class CEventsUnderTheMessage : public CScriptedUserServices {
    public:
        int MessageBox(const std::string& text, const std::string& caption, int style) override
        {
            // The function is taken out before it is called, so a message raised while it runs
            // does not start it a second time.
            if (auto fn = std::exchange(m_fnMeanwhile, nullptr))
                fn();
            return CScriptedUserServices::MessageBox(text, caption, style);
        }
        std::function<void()> m_fnMeanwhile;
    };
    m_folder.AddRising("8002", 9000);
    m_folder.AddRising("3001", 5000);   // another history file
    SetList({"8002", "3001"});
    {
        // A line on 3001's chart from its oldest bar.
        CChartDocData whole;
        // Another document with the same list, pointed at entry 1, leaves a stored line for the
        // chart that is loaded under the message.
        whole.m_listCodes = m_doc->m_listCodes;
        whole.m_nListIndex = 1;
        ASSERT_TRUE(whole.LoadChart("3001", CChartDocData::READ_BOARD));
        whole.m_lines.emplace_back();
        whole.m_bDrawModified = true;
        ASSERT_TRUE(whole.OnSaveDrawData());
    }
    m_doc->m_bReadInSteps = true;
    ASSERT_TRUE(m_doc->LoadChart("8002", CChartDocData::READ_BOARD));
    ASSERT_TRUE(m_doc->IsHistoryReadPending());
    CEventsUnderTheMessage ui;
    // First without a load under the message, then with one. The first round ends its read, so the
    // second begins with a fresh load.
    for (bool loadMeanwhile : {false, true}) {
        SCOPED_TRACE(loadMeanwhile ? "a load meanwhile" : "steps meanwhile");
        if (loadMeanwhile) {
            ASSERT_TRUE(m_doc->LoadChart("8002", CChartDocData::READ_BOARD));
            ASSERT_TRUE(m_doc->IsHistoryReadPending());
        }
        CJetStatement sameFile = m_folder.m_hist->DBHistQuotesStatement("8002", -1, CDateTime(0.0), CDateTime(0.0));
        sqlite3_interrupt(sqlite3_db_handle(sameFile.Handle()));
        bool ran = false;
        // Runs while the failed step is still on the stack. The read must already be gone: a step
        // does nothing, finishing does nothing, and the bars stay at the first read plus one.
        ui.m_fnMeanwhile = [&] {
            ran = true;
            EXPECT_FALSE(m_doc->IsHistoryReadPending());
            EXPECT_FALSE(m_doc->ReadHistoryStep());
            m_doc->FinishHistoryRead();
            EXPECT_EQ(m_doc->m_quotes.m_dqQuote.size(), size_t(CChartDocData::kFirstBars + 1));
            if (loadMeanwhile) {
                // From 8002 the next entry is 3001, whose load starts a read in steps of its own
                // inside the failing step of the other.
                EXPECT_TRUE(m_doc->NextChart());
            }
        };
        EXPECT_FALSE(m_doc->ReadHistoryStep());
        // Without this the checks inside the function could be skipped unnoticed.
        ASSERT_TRUE(ran);
        if (loadMeanwhile) {
            EXPECT_EQ(m_doc->m_strCode, "3001");
            // Exactly the first read of 3001: the failed step added nothing to it when it went on
            // after the message.
            EXPECT_EQ(m_doc->m_quotes.m_dqQuote.size(), size_t(CChartDocData::kFirstBars));
            ASSERT_TRUE(m_doc->IsHistoryReadPending());
            // The line stands on the bars read so far where it will stand, 3,000 bars further on.
            ASSERT_EQ(m_doc->m_lines.size(), 1u);
            // 2,000 - 5,000 = -3000, the place of the oldest bar as counted from the first bar
            // read so far.
            EXPECT_EQ(m_doc->m_lines.front().m_nStartBar, CChartDocData::kFirstBars - 5000);
            m_doc->FinishHistoryRead();
            ASSERT_EQ(m_doc->m_lines.size(), 1u);
            EXPECT_EQ(m_doc->m_lines.front().m_nStartBar, 0);
            ASSERT_EQ(m_doc->m_quotes.m_dqQuote.size(), 5000u);
            // 5,000 rising bars run from 1000 to 5999, so both ends show that the series is wholly
            // that of 3001.
            EXPECT_EQ(m_doc->m_quotes.m_dqQuote.front().close, 1000.0);
            EXPECT_EQ(m_doc->m_quotes.m_dqQuote.back().close, 5999.0);
        } else {
            EXPECT_FALSE(m_doc->IsHistoryReadPending());
            EXPECT_EQ(m_doc->m_quotes.m_dqQuote.size(), size_t(CChartDocData::kFirstBars + 1));
        }
    }
}

TEST_F(ChartDocTest, UnsavedDrawingsAskBeforeLeaving)
{
    SetList({"7203", "6758"});
    ASSERT_TRUE(m_doc->LoadChart("7203", CChartDocData::READ_BOARD));
    m_doc->m_lines.emplace_back();
    m_doc->m_bDrawModified = true;
    // Cancel stops the step before anything is loaded: stock, line and mark stay.
    m_folder.m_ui.QueueAnswer(IDCANCEL);
    EXPECT_FALSE(m_doc->NextChart());
    EXPECT_EQ(m_doc->m_strCode, "7203");
    EXPECT_EQ(m_doc->m_lines.size(), 1u);
    EXPECT_TRUE(m_doc->m_bDrawModified);
    EXPECT_EQ(m_folder.m_ui.Messages().back(), "図形データが変更されていますが、保存されていません。\n保存しますか？\n");
    // No lets the step go on and drops the line. Nothing was stored, so the lookup finds no row.
    m_folder.m_ui.QueueAnswer(IDNO);
    EXPECT_TRUE(m_doc->NextChart());
    EXPECT_FALSE(m_doc->m_bDrawModified);
    EXPECT_EQ(StoredMemo("7203", 0, 1), "");
}

TEST_F(ChartDocTest, FailedSaveKeepsTheChangedMark)
{
    SetList({"7203", "6758"});
    ASSERT_TRUE(m_doc->LoadChart("7203", CChartDocData::READ_BOARD));
    m_doc->m_lines.emplace_back();
    m_doc->m_bDrawModified = true;
    // Without its table the save has to fail, while the prices can still be read.
    m_folder.Execute("DROP TABLE drawdata");
    EXPECT_FALSE(m_doc->OnSaveDrawData());
    // The mark stays so that the next attempt to leave the chart asks again.
    EXPECT_TRUE(m_doc->m_bDrawModified);
    EXPECT_EQ(m_folder.m_ui.Messages().back(), "保存に失敗しました。\n");
    // Yes to the prompt with a failing save keeps the chart where it is.
    m_folder.m_ui.QueueAnswer(IDYES);
    // A failed save after Yes is returned as Cancel, so a caller that stops on Cancel does not
    // throw the drawing away.
    EXPECT_EQ(m_doc->QuerySaveDrawData(), IDCANCEL);
    EXPECT_FALSE(m_doc->NextChart());
    EXPECT_EQ(m_doc->m_strCode, "7203");
    EXPECT_TRUE(m_doc->m_bDrawModified);
    EXPECT_FALSE(m_folder.m_core->m_errReporter.m_arrReport.empty());
}

TEST_F(ChartDocTest, UnreadableDrawingsAreNotOverwrittenUnasked)
{
    // Like the readable line of the other tests, but with 99 in the second field, where those have
    // 2.
    const std::string damaged = "L1.0\r\n0\r\n0,99,255,1.0,2.0,1,2,4,0,\r\n";
    m_folder.Execute("INSERT INTO drawdata (symbol, daymode, type, data) VALUES ('7203', 0, 1, ?)", {damaged});
    m_folder.Execute("INSERT INTO drawdata (symbol, daymode, type, data) VALUES ('7203', 0, 2, 'T1.0\r\n-1\r\n')");
    SetList({"7203"});
    ASSERT_TRUE(m_doc->LoadChart("7203", CChartDocData::READ_BOARD));
    // The load itself succeeds and shows no lines; the damaged row stays in the table.
    EXPECT_TRUE(m_doc->m_lines.empty());
    m_doc->m_lines.emplace_back();
    m_doc->m_bDrawModified = true;
    // Saving asks first, because the stored lines could not be read. After No the row is unchanged
    // to the byte and the drawing still counts as unsaved.
    m_folder.m_ui.QueueAnswer(IDNO);                 // do not overwrite
    EXPECT_FALSE(m_doc->OnSaveDrawData());
    EXPECT_EQ(StoredMemo("7203", 0, 1), damaged);
    EXPECT_TRUE(m_doc->m_bDrawModified);
    m_folder.m_ui.QueueAnswer(IDYES);
    EXPECT_TRUE(m_doc->OnSaveDrawData());
    // After Yes the new line replaces the row. Its values are written with six decimals, and the
    // fields are closed by a comma.
    EXPECT_EQ(StoredMemo("7203", 0, 1), "L1.0\r\n0\r\n0,2,16711680,0.000000,0.000000,0,0,4,0,\r\n");
}

TEST_F(ChartDocTest, ARunningScriptDefersLoads)
{
    SetList({"7203", "6758"});
    ASSERT_TRUE(m_doc->LoadChart("7203", CChartDocData::READ_BOARD));
    m_doc->BeginScriptRun();
    EXPECT_TRUE(m_doc->IsScriptRunning());
    // The load is refused for now, and the two actions below are held back as well, so the series
    // stays the same while the script runs.
    EXPECT_FALSE(m_doc->LoadChart("6758", CChartDocData::READ_BOARD));
    m_doc->DoChartAction(CChartDocData::ACTION_NEXT);
    m_doc->DoChartAction(CChartDocData::ACTION_WEEK);
    EXPECT_EQ(m_doc->m_strCode, "7203");
    EXPECT_EQ(m_doc->m_quotes.m_dqQuote.size(), 300u);
    // Ending the run lets what was held back take effect: the chart stands on 6758, the entry
    // after 7203, with the weekly period.
    m_doc->EndScriptRun();
    EXPECT_FALSE(m_doc->IsScriptRunning());
    EXPECT_EQ(m_doc->m_strCode, "6758");
    EXPECT_EQ(m_doc->m_param.GetPeriod(), CChartParam::PERIOD_WEEK);
}

TEST_F(ChartDocTest, ProbePrintsTheChart)
{
    m_folder.Execute("INSERT INTO drawdata (symbol, daymode, type, data) VALUES ('7203', 0, 1, ?)",
                     {std::string("L1.0\r\n0\r\n0,2,255,1010.000000,1250.000000,10,250,4,0,\r\n")});
    // The probe is a program of its own that opens the same folder on disk, so it sees the stock
    // and line only through the files.
    const std::string cmd = std::string(ZB_BINARY_DIR) + "/tools/chart-probe " + m_folder.m_dir.Path() +
                            " 7203 0 --cmp 6758:10";
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buf[512];
    // A long line arrives in pieces of at most 511 characters; appending them joins it again.
    while (std::fgets(buf, sizeof buf, pipe))
        out += buf;
    // pclose waits for the program to end and gives its exit status; the output is printed if that
    // is not 0.
    ASSERT_EQ(pclose(pipe), 0) << out;
    EXPECT_NE(out.find("bars 300\n"), std::string::npos) << out;
    EXPECT_NE(out.find("price axis max 1350 min 1100 step 50\n"), std::string::npos) << out;
    EXPECT_NE(out.find("volume axis max 400000 min 0 step 100000\n"), std::string::npos) << out;
    // The figures of the compare test in print: 50 samples, the first 1000 * 1289 / 1039 =
    // 1240.62, the last 1049 * 1289 / 1039 = 1301.41.
    EXPECT_NE(out.find("compare 0 6758 samples 50 first 1240.62 last 1301.41\n"), std::string::npos) << out;
    EXPECT_NE(out.find("lines 1\nline pane 4 bars 10-250 values 1010-1250\n"), std::string::npos) << out;
}

} // namespace
