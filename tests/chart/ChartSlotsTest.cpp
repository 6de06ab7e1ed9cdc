/*
 * Checks how charts get their stock list from the board and list windows, how they open into a
 * fixed set of slots, and how later quotes change their newest bar. Tests fill entries of a board
 * document, then either call FillChartList directly on a chart document or open a chart through
 * CreatChartView2 and inspect what its slot holds. The refresh tests go one step further: they
 * open a chart, change a quote, run the update and compare the bar with a table of expected
 * values. GoogleTest builds a new fixture for each test, so entries, bars and messages do not
 * carry over between tests.
 */
#include "chart/model/ChartSlots.h"

#include "board/model/ZembraxDocData.h"
#include "chart/ChartFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

// The name, market and field set here are the parts of the list name expected later: code 1000
// becomes 株1000[東証P(電気機器)]. An entry left as a default CDownData has no code and stands for an
// empty place.
CDownData Entry(const std::string& code, bool selected = false)
{
    CDownData d;
    d.m_code = code;
    d.m_name = "株" + code;
    d.m_market = "東証P";
    d.m_field = "電気機器";
    d.m_bSelected = selected;
    d.m_bStatus = true;
    return d;
}

// A tile of the intraday board: the day's quote of 7203 so far.
CDownData IntradayTile()
{
    // The time text is left unset on purpose; callers fill m_strDateTime before they store the
    // tile, since the quote's date comes from it.
    CDownData tile = Entry("7203");
    tile.m_valend = 1310;
    tile.m_valstart = 1300;
    tile.m_valhight = 1320;
    tile.m_vallow = 1290;
    tile.m_sell = 12345;
    return tile;
}

class ChartSlotsTest : public ::testing::Test {
protected:
    ChartSlotsTest() : m_board(m_folder.m_core->m_strAppDir)
    {
        // Both arrays are sized up front so that tests can write to an index directly, up to 4999
        // in the list windows' case.
        m_board.m_BordData.assign(CZembraxDocData::kMaxEntries, CDownData());
        m_board.m_ListData.assign(CZembraxDocData::kMaxEntries, CDownData());
        m_doc = std::make_unique<CChartDocData>();
    }
    std::vector<std::string> Codes() const { return {m_doc->m_listCodes.begin(), m_doc->m_listCodes.end()}; }

    // Must stay declared ahead of m_board: members are built in declaration order, and m_board's
    // initializer reads the application folder from m_folder.m_core.
    zbtest::CChartFolder m_folder;
    CZembraxDocData m_board;
    std::unique_ptr<CChartDocData> m_doc;
};

TEST_F(ChartSlotsTest, BoardListStopsAtTheFirstEmptyEntry)
{
    // Index 4 stays empty, so 1005 and 1006 lie behind the gap and must not appear in the list.
    // Entry 2 is the one marked as selected.
    for (int i : {0, 1, 2, 3, 5, 6})
        m_board.m_BordData[i] = Entry(std::to_string(1000 + i), i == 2);
    m_board.m_bGroupBord = true;
    m_board.m_nBordGroup = 4;
    CChartSlots::FillChartList(*m_doc, m_board, CChartDocData::READ_BOARD, "1002", false);
    EXPECT_EQ(Codes(), (std::vector<std::string>{"1000", "1001", "1002", "1003"}));
    EXPECT_EQ(m_doc->m_nListIndex, 2);
    EXPECT_EQ(m_doc->m_listNames[0], "株1000[東証P(電気機器)]");
    EXPECT_EQ(m_doc->m_nRegistGroup, 4);
    EXPECT_EQ(m_doc->m_nTradeGroup, -1);

    // With the last argument true the list shrinks to the selected entry, so the index of 1002
    // moves from 2 to 0.
    CChartSlots::FillChartList(*m_doc, m_board, CChartDocData::READ_BOARD, "1002", true);
    EXPECT_EQ(Codes(), (std::vector<std::string>{"1002"}));
    EXPECT_EQ(m_doc->m_nListIndex, 0);
    // Group 4 was passed through as it is, but 20 is expected to come back as -1, meaning no
    // registered group.
    m_board.m_nBordGroup = 20;
    CChartSlots::FillChartList(*m_doc, m_board, CChartDocData::READ_BOARD, "1002", true);
    EXPECT_EQ(m_doc->m_nRegistGroup, -1);
}

TEST_F(ChartSlotsTest, EmptyListsHoldTheRequestedCode)
{
    // The one entry on the board is not selected, so a selected-only list finds nothing and falls
    // back to the requested code. No entry supplied a name for it, hence the empty list name.
    m_board.m_BordData[0] = Entry("1000");
    CChartSlots::FillChartList(*m_doc, m_board, CChartDocData::READ_BOARD, "7203", true);
    EXPECT_EQ(Codes(), (std::vector<std::string>{"7203"}));
    EXPECT_EQ(m_doc->m_nListIndex, 0);
    EXPECT_EQ(m_doc->GetListName(0), "");

    // In file mode the path itself serves as the code, and the board's entry 1000 stays out of the
    // list.
    const std::string path = m_folder.m_dir.File("bars.csv");
    CChartSlots::FillChartList(*m_doc, m_board, CChartDocData::READ_FILE, path, false);
    EXPECT_EQ(Codes(), (std::vector<std::string>{path}));
}

TEST_F(ChartSlotsTest, ListWindowsSkipEmptyEntries)
{
    m_board.m_ListData[0] = Entry("1000");
    m_board.m_ListData[3] = Entry("7203");
    // Gaps are stepped over here, unlike on the board: indexes 0, 3 and 4999 become list positions
    // 0, 1 and 2.
    m_board.m_ListData[4999] = Entry("9999");
    // Both group settings are present before the READ_LIST call, which shows that this mode
    // ignores them; READ_TRADES then picks up the trade table 5.
    m_board.m_nTradeTable = 5;
    m_board.m_bGroupBord = true;
    CChartSlots::FillChartList(*m_doc, m_board, CChartDocData::READ_LIST, "9999", false);
    EXPECT_EQ(Codes(), (std::vector<std::string>{"1000", "7203", "9999"}));
    EXPECT_EQ(m_doc->m_nListIndex, 2);
    EXPECT_EQ(m_doc->m_nRegistGroup, -1);
    EXPECT_EQ(m_doc->m_nTradeGroup, -1);
    CChartSlots::FillChartList(*m_doc, m_board, CChartDocData::READ_TRADES, "7203", false);
    EXPECT_EQ(m_doc->m_nListIndex, 1);
    EXPECT_EQ(m_doc->m_nTradeGroup, 5);
}

TEST_F(ChartSlotsTest, IntradayBoardTakesTheTilesQuote)
{
    m_board.m_strBordTitle = "日中モード";
    CDownData tile = IntradayTile();
    const CDateTime now = CDateTime::Now();
    // A time such as 10:15 gives today's date, and so does 13/40, which cannot be a month and day.
    // 2/30 has a plausible month and day but names no real date, so the quote's date is invalid
    // while its prices are still taken. 3/5 gives March 5.
    const struct {
        const char* text;
        bool valid;
        int month, day;
    } cases[] = {{"10:15", true, now.GetMonth(), now.GetDay()},
                 {"13/40", true, now.GetMonth(), now.GetDay()},
                 {"2/30", false, 0, 0},
                 {"3/5", true, 3, 5}};
    for (const auto& c : cases) {
        tile.m_strDateTime = c.text;
        // The tile sits behind seven empty entries, so its quote is found even though an ordinary
        // board list would have stopped at index 0.
        m_board.m_BordData[7] = tile;
        CChartSlots::FillChartList(*m_doc, m_board, CChartDocData::READ_BOARD, "7203", false);
        EXPECT_EQ(Codes(), (std::vector<std::string>{"7203"}));
        EXPECT_TRUE(m_doc->m_bIntraday);
        EXPECT_EQ(m_doc->m_intradayQuote.close, 1310.0);
        EXPECT_EQ(m_doc->m_intradayQuote.volume, 12345);
        EXPECT_EQ(m_doc->m_intradayQuote.date.IsValid(), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(m_doc->m_intradayQuote.date.GetMonth(), c.month) << c.text;
            EXPECT_EQ(m_doc->m_intradayQuote.date.GetDay(), c.day) << c.text;
        }
    }
    // The intraday bar joins the series as its newest bar.
    m_folder.AddRising("7203", 20);
    tile.m_strDateTime = "10:15";
    m_board.m_BordData[7] = tile;
    CChartSlots slots;
    // The 20 stored bars plus the tile's quote make 21, with the tile's close of 1310 last.
    const int slot = slots.CreatChartView2(m_board, CChartDocData::READ_BOARD, 0, "7203", false);
    ASSERT_EQ(slot, 0);
    EXPECT_EQ(slots.GetDoc(0)->m_quotes.m_dqQuote.size(), 21u);
    EXPECT_EQ(slots.GetDoc(0)->m_quotes.m_dqQuote.back().close, 1310.0);
}

// The headline window's quote refresh reaches the open charts of the intraday board: the
// newest bar takes the fresh close (its range widened) and the day's volume; a weekly bar keeps
// the volume of the week's earlier days. Charts that do not follow the page are left alone.
TEST_F(ChartSlotsTest, IntradayRefreshUpdatesTheNewestBar)
{
    m_folder.AddRising("7203", 20);
    CDownData tile = IntradayTile();
    tile.m_strDateTime = "10:15";
    const struct {
        const char* name;
        int period;
        const char* title;   // the board's list name when the chart opens
        int page;            // the board page on show at the refresh
        double price;
        bool script;         // the chart's script runs during the refresh
        int updated;
        double close, high, low;
        int64_t volume;      // of the newest bar: its week held 50000 before, 12345 of them today
    } cases[] = {
        {"daily", 0, "日中モード", 0, 1400, false, 1, 1400, 1400, 1290, 20000},
        {"daily, inside the range", 0, "日中モード(RSS)", 0, 1300, false, 1, 1300, 1320, 1290, 20000},
        {"daily, below the low", 0, "日中モード", 0, 1250, false, 1, 1250, 1320, 1250, 20000},
        {"weekly", 1, "日中モード", 0, 1400, false, 1, 1400, 1400, 1290, 57655},
        {"not intraday", 0, "銘柄一覧", 0, 1400, false, 0, 0, 0, 0, 0},
        {"other page", 0, "日中モード", 1, 1400, false, 0, 0, 0, 0, 0},
        {"no price yet", 0, "日中モード", 0, 0, false, 0, 0, 0, 0, 0},
        {"script running", 0, "日中モード", 0, 1400, true, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // The title has to be set before the chart opens, because it decides whether the chart
        // counts as intraday.
        m_board.m_strBordTitle = c.title;
        m_board.m_nPage = 0;
        m_board.m_BordData[7] = tile;
        // New slots for each case keep the opened chart at slot 0 and leave no earlier chart to
        // add to the update count.
        CChartSlots slots;
        ASSERT_EQ(slots.CreatChartView2(m_board, CChartDocData::READ_BOARD, c.period, "7203", false), 0) << c.name;
        CChartDocData& doc = *slots.GetDoc(0);
        // The reference is kept across the refresh, so the checks below expect the bar to be
        // changed in place.
        CQuoteRec& bar = doc.m_quotes.m_dqQuote.back();
        // The weekly result follows from this start: 50000 less the 12345 already counted for
        // today, plus the new 20000, is 57655. Daily bars need no such start, as the day's volume
        // replaces theirs.
        if (c.period != 0)
            bar.volume = 50000;
        // A copy, not a reference: cases without an update compare against these values to prove
        // that nothing moved.
        const CQuoteRec before = bar;
        if (c.script)
            doc.BeginScriptRun();
        // The tile's range is 1290 to 1320, so 1400 raises the high, 1250 lowers the low and 1300
        // changes neither. A price of 0 means no trade yet and leaves the bar alone.
        m_board.m_BordData[7].m_valend = c.price;
        m_board.m_BordData[7].m_sell = 20000;
        // Switched after the chart has opened on page 0, so the "other page" case has a board that
        // no longer shows the chart's entries.
        m_board.m_nPage = c.page;
        EXPECT_EQ(slots.UpdateIntradayCharts(m_board), c.updated) << c.name;
        EXPECT_EQ(bar.close, c.updated ? c.close : before.close) << c.name;
        EXPECT_EQ(bar.high, c.updated ? c.high : before.high) << c.name;
        EXPECT_EQ(bar.low, c.updated ? c.low : before.low) << c.name;
        EXPECT_EQ(bar.volume, c.updated ? c.volume : before.volume) << c.name;
        if (c.updated) {
            // A reload (another period) merges the fresh quote.
            EXPECT_EQ(doc.m_intradayQuote.close, c.close) << c.name;
            EXPECT_EQ(doc.m_intradayQuote.volume, 20000) << c.name;
        }
        if (c.script)
            doc.EndScriptRun();
    }
}

// The live feed's quote of a stock reaches its open charts of the intraday board: a daily bar
// becomes the day's quote as the feed has it (open, high and low kept until the first trade
// brings them), a weekly or monthly bar takes only the close, its range widened to hold it.
TEST_F(ChartSlotsTest, FeedQuoteUpdatesTheNewestBarOfTheStocksLiveCharts)
{
    m_folder.AddRising("7203", 20);
    CDownData tile = IntradayTile();
    tile.m_strDateTime = "10:15";
    struct SBar {
        double open, high, low, close;
        int64_t volume;
    };
    // Every case starts from this bar, and the cases without an update expect it back unchanged.
    const SBar opening{1300, 1320, 1290, 1310, 50000};
    const struct {
        const char* name;
        int period;
        const char* title;   // the board's list name when the chart opens
        const char* code;    // of the entry the feed updated
        double price, open, high, low;
        int64_t volume;
        bool script;         // the chart's script runs during the update
        int updated;
        SBar bar;            // the newest bar afterwards
    } cases[] = {
        {"daily", 0, "日中モード(RSS)", "7203", 1400, 1305, 1410, 1295, 20000, false, 1,
         {1305, 1410, 1295, 1400, 20000}},
        {"daily, indicative price", 0, "日中モード(RSS)", "7203", 1340, 0, 0, 0, 0, false, 1,
         {1300, 1340, 1290, 1340, 0}},
        {"weekly", 1, "日中モード(RSS)", "7203", 1400, 1305, 1410, 1295, 20000, false, 1,
         {1300, 1400, 1290, 1400, 50000}},
        {"monthly, below the low", 2, "日中モード", "7203", 1250, 1305, 1410, 1250, 20000, false, 1,
         {1300, 1320, 1250, 1250, 50000}},
        {"another stock", 0, "日中モード(RSS)", "6758", 1400, 1305, 1410, 1295, 20000, false, 0, opening},
        {"not intraday", 0, "銘柄一覧", "7203", 1400, 1305, 1410, 1295, 20000, false, 0, opening},
        {"no price yet", 0, "日中モード(RSS)", "7203", 0, 0, 0, 0, 0, false, 0, opening},
        {"script running", 0, "日中モード(RSS)", "7203", 1400, 1305, 1410, 1295, 20000, true, 0, opening},
    };
    for (const auto& c : cases) {
        m_board.m_strBordTitle = c.title;
        m_board.m_BordData[7] = tile;
        CChartSlots slots;
        ASSERT_EQ(slots.CreatChartView2(m_board, CChartDocData::READ_BOARD, c.period, "7203", false), 0) << c.name;
        CChartDocData& doc = *slots.GetDoc(0);
        CQuoteRec& bar = doc.m_quotes.m_dqQuote.back();
        // Overwrites the bar built at opening, so that daily, weekly and monthly cases share one
        // known start whatever the stored series held.
        bar.open = opening.open;
        bar.high = opening.high;
        bar.low = opening.low;
        bar.close = opening.close;
        bar.volume = opening.volume;
        if (c.script)
            doc.BeginScriptRun();
        // Only the entry is handed to the update, not the board, so a chart is matched by its
        // code. In the weekly case the high becomes 1400, the close, and not the feed's 1410. With
        // the indicative price the zero open, high and low are not copied: the open stays 1300 and
        // the high widens from 1320 to 1340, yet the volume does become 0.
        CDownData entry = tile;
        entry.m_code = c.code;
        entry.m_valend = c.price;
        entry.m_valstart = c.open;
        entry.m_valhight = c.high;
        entry.m_vallow = c.low;
        entry.m_sell = c.volume;
        EXPECT_EQ(slots.UpdateFeedCharts(entry), c.updated) << c.name;
        EXPECT_EQ(bar.open, c.bar.open) << c.name;
        EXPECT_EQ(bar.high, c.bar.high) << c.name;
        EXPECT_EQ(bar.low, c.bar.low) << c.name;
        EXPECT_EQ(bar.close, c.bar.close) << c.name;
        EXPECT_EQ(bar.volume, c.bar.volume) << c.name;
        // Holds for weekly and monthly charts too: their bar keeps its volume of 50000, while the
        // stored quote takes the day's 20000.
        if (c.updated) {
            // A reload (another period) merges the feed's quote of the day.
            EXPECT_EQ(doc.m_intradayQuote.close, c.price) << c.name;
            EXPECT_EQ(doc.m_intradayQuote.volume, c.volume) << c.name;
        }
        if (c.script)
            doc.EndScriptRun();
    }
}

TEST_F(ChartSlotsTest, SixteenSlotsAndTheirReuse)
{
    m_folder.AddRising("7203", 30);
    m_board.m_BordData[0] = Entry("7203");
    CChartSlots slots;
    EXPECT_FALSE(slots.IsChartOpen());
    std::vector<int> framed;
    // The callback runs while the open is still in progress: the slot is already reported as the
    // opening one and the bars are loaded, so a window can be built from the document. Returning
    // true accepts the chart.
    slots.m_fnMakeFrame = [&](CChartDocData& doc, int slot) {
        EXPECT_EQ(slots.GetOpeningSlot(), slot);
        EXPECT_FALSE(doc.m_quotes.m_dqQuote.empty());
        framed.push_back(slot);
        return true;
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(slots.CreatChartView2(m_board, 0, 0, "7203", false), i);
    EXPECT_EQ(framed, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(slots.GetDoc(1)->m_pBoardDoc, &m_board);
    slots.CloseChart(0);
    EXPECT_TRUE(slots.IsChartOpen());       // slots 1 and 2 still hold charts
    // The lowest free slot is taken, so the closed slot 0 is filled again before slot 3 is used.
    // Period 1 is the weekly chart.
    EXPECT_EQ(slots.CreatChartView2(m_board, 0, 1, "7203", false), 0);
    EXPECT_EQ(slots.GetDoc(0)->m_param.GetPeriod(), CChartParam::PERIOD_WEEK);
    for (int i = 3; i < CChartSlots::kSlotCount; ++i)
        EXPECT_EQ(slots.CreatChartView2(m_board, 0, 0, "7203", false), i);
    EXPECT_EQ(slots.GetOpenCount(), 16);
    // Clears earlier messages so that the comparison below sees just the one about the limit of
    // 16.
    m_folder.m_ui.Clear();
    EXPECT_EQ(slots.CreatChartView2(m_board, 0, 0, "7203", false), -1);
    EXPECT_EQ(m_folder.m_ui.Messages(), (std::vector<std::string>{"同時に表示できるチャートは最大16です。"}));
    EXPECT_EQ(slots.GetOpenCount(), 16);
}

TEST_F(ChartSlotsTest, FailedOpensFreeTheirSlot)
{
    m_folder.AddRising("7203", 30);
    CChartSlots slots;
    EXPECT_EQ(slots.CreatChartView2(m_board, 0, 0, "9999", false), -1);     // no bars
    EXPECT_FALSE(slots.IsChartOpen());
    // The bars load this time, but the refused window must still release the slot.
    slots.m_fnMakeFrame = [](CChartDocData&, int) { return false; };
    EXPECT_EQ(slots.CreatChartView2(m_board, 0, 0, "7203", false), -1);     // no window
    EXPECT_FALSE(slots.IsChartOpen());
    EXPECT_EQ(slots.FindFreeSlot(), 0);

    EXPECT_EQ(slots.CreatChartView2(m_board, 4, 0, "7203", false), -1);
    EXPECT_EQ(slots.CreatChartView2(m_board, 0, 3, "7203", false), -1);
    const auto messages = m_folder.m_ui.Messages();
    // Two messages in all also proves that the two failed opens above reported nothing. The
    // assertion has to stop the test on a mismatch, because both elements are read next.
    ASSERT_EQ(messages.size(), 2u);
    // Positions name the source file from the tree's root, as the error reporter's do.
    for (const auto& [message, tail] : {std::pair(messages[0], " : CZembraxDoc::CreatChartView2 read_mode(4) error\n"),
                                        std::pair(messages[1], " : CZembraxDoc::CreatChartView2 day_mode(3) error\n")}) {
        // Searching backwards from position 0 can match only at the start of the text. The number
        // in the parentheses is left unchecked, so edits to the source do not break the test.
        EXPECT_EQ(message.rfind("chart/model/ChartSlots.cpp(", 0), 0u) << message;
        EXPECT_NE(message.find(tail), std::string::npos) << message;
    }
}

} // namespace

namespace {

TEST_F(ChartSlotsTest, CsvChartsOpenFromTheirFileAtOnce)
{
    const std::string path = m_folder.m_dir.File("bars.csv");
    {
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        // Near 1e15 neighbouring doubles are 0.125 apart, so the extra 0.01 is lost and both rows
        // hold the same price. The price range is therefore zero, which the scale has to survive.
        std::fputs("2026/12/10,1000000000000000,1000000000000000,1000000000000000,1000000000000000,100\n"
                   "2026/12/11,1000000000000000.01,1000000000000000.01,1000000000000000.01,1000000000000000.01,200\n",
                   f);
        // Closing flushes the rows to disk before the chart reads the file.
        std::fclose(f);
    }
    // No frame callback is set, and opening still succeeds without one.
    CChartSlots slots;
    ASSERT_EQ(slots.CreatChartView2(m_board, CChartDocData::READ_FILE, 0, path, false), 0);
    const CChartDocData& doc = *slots.GetDoc(0);
    EXPECT_EQ(doc.m_quotes.m_dqQuote.size(), 2u);
    EXPECT_EQ(doc.GetTitle(), path);
    // Guards against a division by the zero range, which would leave an infinite or NaN limit; the
    // next check allows equal limits.
    EXPECT_TRUE(std::isfinite(doc.m_dScaleMax));
    EXPECT_LE(doc.m_dScaleMin, doc.m_dScaleMax);
    EXPECT_EQ(doc.m_dVolScaleMax, 300.0);
    EXPECT_EQ(slots.CreatChartView2(m_board, CChartDocData::READ_FILE, 0, path + ".none", false), -1);
}

} // namespace
