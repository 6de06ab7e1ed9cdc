// The live board without windows: the feed client and the board's handling of its values,
// against the fake feed bridge.
#include "board/model/RssBord.h"
#include "board/model/ZembraxDocData.h"
#include "platform/ScriptedUserServices.h"
#include "support/FeedFixture.h"
#include "tools/fakefeed/FakeFeedServer.h"

#include <gtest/gtest.h>

#include <clocale>
#include <map>
#include <set>

namespace {

// The board window as the live board sees it: what it was asked to redraw and time.
class CRecordingView : public IRssBordView {
public:
    // A set folds repeated redraws of one tile together, so a test can compare which tiles were
    // touched without depending on how often.
    void InvalidateTile(int nTile) override { tiles.insert(nTile); }
    void InvalidateBord() override { ++nWhole; }
    // A vector keeps repeats and order, so a second timer started for the same tile would show up
    // in the comparison.
    void StartTickTimer(int nTile) override { timers.push_back(nTile); }
    bool RSSUpdateChart(int nEntry) override
    {
        charts.push_back(nEntry);
        return true;
    }
    std::set<int> tiles;
    int nWhole = 0;
    std::vector<int> timers;
    std::vector<int> charts;
};

// The members are built in the order they are declared and destroyed in reverse. The bridge is
// therefore up before the board exists, and m_bord, which is handed m_doc, m_view and the queue's
// dispatcher, is declared after them and goes before them.
class RssBordTest : public ::testing::Test {
protected:
    RssBordTest() : m_doc("/tmp"), m_bord(m_doc, m_view, m_queue.Dispatcher()) {}

    // Fills one board entry as if an earlier day's data were loaded. The default close of 1000 is
    // not 0, which lets a test tell a cleared entry from an untouched one. The name count grows to
    // the highest index plus one, so indices may be skipped to leave a gap.
    void Put(int nEntry, const std::string& code, const std::string& market, double close = 1000)
    {
        CDownData& e = m_doc.m_BordData[static_cast<size_t>(nEntry)];
        e.m_code = code;
        e.m_market = market;
        e.m_valend = close;
        e.m_valstart = close;
        e.m_strDateTime = "2024/01/05";
        e.m_bStatus = true;
        m_doc.m_NameCount = std::max(m_doc.m_NameCount, nEntry + 1);
    }
    // Turns the live mode on and lets the bridge open the page's conversations and advise
    // loops (they go out without the interface thread waiting for them).
    void Start(size_t nAdvised)
    {
        m_bord.OnRss2Start();
        ASSERT_TRUE(m_bord.IsLive());
        // nAdvised is the exact number of open loops to wait for, 16 for each tile that can be
        // advised: two stocks need 32.
        ASSERT_TRUE(m_queue.RunUntil([&] { return m_feed->AdvisedCount() == nAdvised; }));
    }
    // The bridge sends; the newest value of each item is what the board gets. Its arrival is
    // told by the item's value, so an item is never sent the value it already holds.
    void Push(const std::string& topic, const std::string& item, const std::string& value)
    {
        auto pushed = m_pushed.find({topic, item});
        if (pushed != m_pushed.end() && pushed->second == value)
            ADD_FAILURE() << topic << " " << item << " is sent " << value << " twice: its arrival cannot be told";
        // A value that went out to nobody is not recorded, because Delivered() would otherwise
        // wait for something that cannot arrive.
        if (m_feed->Push(topic, item, value) > 0)
            m_pushed[{topic, item}] = value;
    }
    void Drop(const std::string& topic) { m_feed->DropTopic(topic); }
    // Waits until the client has read what the bridge sent, without letting it reach the board.
    void WaitQueued() { ASSERT_TRUE(m_feed->WaitUntilRead()); }
    // Lets every value the bridge sent so far reach the board: each item of a conversation the
    // client still has holds the newest value pushed for it.
    void Settle()
    {
        // First the newest values must be in the client's records, then whatever is still queued
        // is run as well. The second step matters when Delivered() is true at once, as with no
        // client, while an old event still waits in the queue.
        EXPECT_TRUE(m_queue.RunUntil([&] { return Delivered(); }));
        m_queue.RunPending();
    }
    bool Delivered() const
    {
        const CRSS2* pRss = m_doc.m_pRSS.get();
        // With the live mode off there are no records left to compare, so nothing more is waited
        // for.
        if (!pRss)
            return true;
        for (const auto& [key, value] : m_pushed) {
            auto topic = pRss->m_mapTopic.find(key.first);
            auto item = pRss->m_mapItem.find(key.second);
            // A topic that was dropped, or that belongs to a page no longer shown, has no record
            // to fill; waiting for its value would never end well.
            if (topic == pRss->m_mapTopic.end() || item == pRss->m_mapItem.end())
                continue;
            // An item that never got a value holds the one every item starts with ("-"), which
            // the bridge may send too: only a first arrival tells that it came.
            const int i = pRss->FindItem(topic->second, item->second);
            const SRSSItem* pItem = i >= 0 ? &pRss->m_vecItem[static_cast<size_t>(i)] : nullptr;
            if (pItem && (pItem->nFirst == -1 || pItem->strValue != value))
                return false;
        }
        return true;
    }
    const CDownData& Entry(int n) const { return m_doc.m_BordData[static_cast<size_t>(n)]; }

    zbtest::CRuntimeDir m_runtime;
    CScriptedUserServices m_ui;
    zbtest::CEventQueue m_queue;
    std::unique_ptr<CFakeFeedServer> m_feed = std::make_unique<CFakeFeedServer>();
    CZembraxDocData m_doc;
    CRecordingView m_view;
    CRssBord m_bord;
    std::map<std::pair<std::string, std::string>, std::string> m_pushed;
};

} // namespace

TEST(RSS2, TopicsOfStocksAndIndices)
{
    struct {
        const char* code;
        const char* market;
        const char* topic;
    } cases[] = {
        {"NIKKEI_AVE", "", "N225"},   {"TOPIX", "東証", "TOPX"},      {"JASDAQ", "", "JSD"},
        {"7203", "東証PRM", "7203.T"}, {"8410", "大証ヘラクレス", "8410.OS"},  // 大 before ヘ
        {"2146", "JASDAQ", "2146.T"},  {"4838", "ヘラクレス", "4838.OJ"}, {"1301", "", ""},
        {"1302", "札証", ""},          {"1303", "ＮＥＯ", "1303.T"},      {"1304", "H", "1304.OJ"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CRSS2::MakeTopic(c.code, c.market), c.topic) << c.code << " " << c.market;
}

// The rows sit on both sides of the limits. With an update at 12:30, a price from 10:59 is still
// pre-trade and one from 11:01 is not; with a price from 09:00, an update at 15:10 counts and
// 15:11 does not. An opening price of 0 means no trade yet, but an index is not pre-trade even
// then. The leading star of an indicative price must not disturb the time, so "*12:30" gives the
// same answer as "12:30".
TEST(RSS2, PreTradeState)
{
    struct {
        bool index;
        double open;
        const char* update;
        const char* price;
        bool pre;
    } cases[] = {
        {false, 500, "12:30", "10:59", true},  {false, 500, "11:30", "10:59", false},
        {false, 500, "12:01", "11:00", true},  {false, 500, "15:10", "09:00", true},
        {false, 500, "15:11", "09:00", false}, {false, 500, "12:30", "11:01", false},
        {false, 0, "09:30", "09:30", true},    {true, 0, "12:30", "10:59", false},
        {false, 500, "*12:30", "10:59", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CRssBord::IsPreTrade(c.index, c.open, CRssBord::TimeOfText(c.update), CRssBord::TimeOfText(c.price)),
                  c.pre)
            << c.update << " " << c.price;
}

TEST_F(RssBordTest, TilesUpToTheFirstGapAreAdvisedSixteenItemsEach)
{
    // Index 5 is left out. Tiles 0 to 4 lie before the gap and give 5 * 16 = 80 loops; 6 to 8 are
    // filled but lie behind it.
    for (int t : {0, 1, 2, 3, 4, 6, 7, 8})
        Put(t, std::to_string(7000 + t), "東証PRM");
    Start(80);
    EXPECT_EQ(m_doc.m_strBordTitle, "日中モード(RSS)");
    EXPECT_EQ(m_feed->AdviseLog().size(), 80u);
    EXPECT_EQ(m_feed->AdvisedCount(), 80u);
    EXPECT_EQ(Entry(0).m_valend, 0);         // old values gone until the feed brings new ones
    EXPECT_EQ(Entry(0).m_strDateTime, "");
    EXPECT_EQ(Entry(6).m_valend, 1000);      // behind the gap: untouched

    m_bord.OnRss2Start();                    // the command again: off
    EXPECT_FALSE(m_bord.IsLive());
    EXPECT_EQ(m_doc.m_strBordTitle, "");
    // The board has let go of its client by now, so this waits on the bridge's own count instead
    // of running the queue.
    EXPECT_TRUE(m_feed->WaitForAdvised(0));
    // Switching off by command is silent, unlike a lost connection, which is reported.
    EXPECT_TRUE(m_ui.Messages().empty());
}

TEST_F(RssBordTest, APriceChangeUpdatesTheEntryAndFlashesItsTile)
{
    Put(0, "7203", "東証PRM");
    Put(1, "6758", "東証PRM");
    Start(32);
    // Starting may redraw tiles too; from here on the set holds what the pushed values caused.
    m_view.tiles.clear();
    // The opening price goes first: while it is 0 the stock counts as not yet traded, see
    // PreTradeState.
    Push("6758.T", "始値", "1200");
    Push("6758.T", "現在値", "1234.5");
    // Larger than a signed 32-bit integer can hold (2147483647), so the quantity must be kept in a
    // wider type.
    Push("6758.T", "出来高", "3000000000");
    Push("6758.T", "現在値時刻", "10:15");
    Push("7203.T", "現在値", "-");   // not a number: counts as 0, the stored 0 stays
    Settle();
    EXPECT_EQ(Entry(1).m_valend, 1234.5);
    // The start cleared the old close to 0, so 1234.5 is a rise.
    EXPECT_EQ(Entry(1).m_nTick, 1);
    EXPECT_EQ(Entry(1).m_sell, 3000000000LL);
    EXPECT_EQ(Entry(1).m_strDateTime, "10:15");
    EXPECT_EQ(Entry(0).m_nTick, 0);
    EXPECT_EQ(m_view.tiles, std::set<int>{1});
    EXPECT_EQ(m_view.timers, std::vector<int>{1});
    EXPECT_EQ(m_view.charts.size(), 2u);   // every current price goes to the live charts
    // The timer id carries the tile as an offset from the base; when it fires, the flash of that
    // tile ends.
    m_bord.OnTimer(CRssBord::kTickTimerBase + 1);
    EXPECT_EQ(Entry(1).m_nTick, 0);

    Push("6758.T", "現在値", "1200");
    Settle();
    // 1200 is below the 1234.5 stored before, so the tile flashes as a fall.
    EXPECT_EQ(Entry(1).m_nTick, -1);
}

TEST_F(RssBordTest, BestQuotesBeforeTheFirstTradeGiveAnIndicativePrice)
{
    Put(0, "7203", "東証PRM");
    Start(16);
    // The ask price is sent last to complete the quotes. The bid quantity 500 outweighs the ask
    // quantity 100, so the price becomes the ask, 1010. Against the previous close of 1000 that is
    // a change of 10, or 1 percent.
    for (auto [item, value] : std::vector<std::pair<const char*, const char*>>{
             {"前日終値", "1000"}, {"最良売気配数量１", "100"}, {"最良買気配値１", "1000"},
             {"最良買気配数量１", "500"}, {"最良売気配値１", "1010"}})
        Push("7203.T", item, value);
    Settle();
    EXPECT_EQ(Entry(0).m_valend, 1010);
    EXPECT_EQ(Entry(0).m_nTick, 1);
    EXPECT_DOUBLE_EQ(Entry(0).m_diff, 10);
    EXPECT_DOUBLE_EQ(Entry(0).m_ratio, 1);
    // The star marks a price taken from quotes; it has to vanish once an opening price and a real
    // trade have come in.
    EXPECT_EQ(Entry(0).m_strDateTime.substr(0, 1), "*");
    Push("7203.T", "始値", "1005");
    Push("7203.T", "現在値", "1005");
    Settle();
    EXPECT_EQ(Entry(0).m_strDateTime.find('*'), std::string::npos);
}

TEST_F(RssBordTest, SetPriceFromBestQuotes)
{
    Put(0, "7203", "東証PRM");
    // Start() is not needed here: the topic and its records exist as soon as this returns, and the
    // test writes the values into them itself. The queue is not run, so nothing from the bridge
    // interferes.
    m_bord.OnRss2Start();
    const HCONV conv = m_doc.m_pRSS->m_mapTopic.at("7203.T");
    // nUser2 holds the kind of item. With a single stock on the board the kind alone picks the
    // record.
    auto set = [&](int kind, const char* value) {
        for (SRSSItem& item : m_doc.m_pRSS->m_vecItem)
            if (item.nUser2 == kind)
                item.strValue = value;
    };
    // The side with the larger quantity pushes the price to the other side's quote: bid 500
    // against ask 100 gives the ask 1010, ask 500 against bid 100 gives the bid 1000. Equal
    // quantities leave the close at 1005. A price equal to the stored close reports no change in
    // the third row, whereas the first row, where ask and bid are both 1000 and the previous close
    // is 990, does report one.
    struct {
        const char *ask, *askQty, *bid, *bidQty, *prev;
        double close;
        bool result;
        double price;
        int tick;
    } cases[] = {
        {"1000", "1", "1000", "9", "990", 1000, true, 1000, 1},
        {"1010", "100", "1000", "500", "1000", 1000, true, 1010, 1},
        {"1010", "100", "1000", "500", "1000", 1010, false, 1010, 0},
        {"1010", "500", "1000", "100", "1000", 1010, true, 1000, -1},
        {"1010", "300", "1000", "300", "1000", 1005, false, 1005, 0},
        {"1010", "100", "1000", "500", "0", 1000, true, 1010, 1},
    };
    for (const auto& c : cases) {
        set(10, c.ask);
        set(11, c.askQty);
        set(12, c.bid);
        set(13, c.bidQty);
        set(14, c.prev);
        CDownData& e = m_doc.m_BordData[0];
        e.m_valend = c.close;
        // A marker that none of these quotes would produce as a change, so an untouched field can
        // be recognised.
        e.m_diff = -7;
        EXPECT_EQ(m_doc.RSSSetPrice(conv, 0), c.result) << c.ask << " " << c.close;
        EXPECT_EQ(e.m_valend, c.price);
        // The tick is not reset between rows: the 0 expected right after a row that gave 1 shows
        // that the call itself clears it.
        EXPECT_EQ(e.m_nTick, c.tick);
        if (std::string(c.prev) == "0") {
            EXPECT_EQ(e.m_diff, -7);   // no previous close: the change stays
        }
    }
    EXPECT_EQ(m_doc.RSSGetItemStr(conv, 16), "");
}

TEST_F(RssBordTest, IndexEntriesAndThePreviousTradingDate)
{
    // Keeps number and date text independent of the machine's settings. The locale belongs to the
    // whole process and stays set after this test.
    setlocale(LC_ALL, "C");
    Put(0, "NIKKEI_AVE", "");
    Put(1, "7203", "東証PRM");
    Start(32);
    Push("N225", "更新時刻", "10:20");
    Push("N225", "最良売気配値１", "30000");
    Push("7203.T", "前日日付", "2020-01-15");
    Settle();
    EXPECT_EQ(Entry(0).m_strDateTime, "10:20");
    // A best quote gives no indicative price for an index, since an index is never in the
    // pre-trade state.
    EXPECT_EQ(Entry(0).m_valend, 0);
    // The date arrives with dashes and is kept in full, while the entry's text shows just month
    // and day.
    EXPECT_EQ(Entry(1).m_date.Format("%Y/%m/%d"), "2020/01/15");
    EXPECT_EQ(Entry(1).m_strDateTime, "01/15");
}

TEST_F(RssBordTest, ADroppedTopicRemovesOnlyItsRecordsAndItsQueuedValues)
{
    Put(0, "7203", "東証PRM");
    Put(1, "6758", "東証PRM");
    Start(32);
    ASSERT_EQ(m_doc.m_pRSS->m_vecItem.size(), 32u);
    Push("7203.T", "現在値", "1500");   // queued before the drop
    Drop("7203.T");
    Push("6758.T", "現在値", "2500");
    Settle();
    EXPECT_EQ(m_doc.m_pRSS->m_vecItem.size(), 16u);
    // nUser1 is the board entry a record belongs to. Removing the 16 records of entry 0 moved
    // those of entry 1 to the front, so a record's position is not a lasting key for a queued
    // value.
    EXPECT_EQ(m_doc.m_pRSS->m_vecItem[0].nUser1, 1);
    EXPECT_EQ(Entry(1).m_valend, 2500);   // the shifted records never give it another stock's value
    // Both outcomes are right: the value may reach the board before the drop is handled, or be
    // discarded with its topic.
    EXPECT_TRUE(Entry(0).m_valend == 0 || Entry(0).m_valend == 1500);
    EXPECT_EQ(m_doc.m_pRSS->m_mapTopic.count("7203.T"), 0u);
}

TEST_F(RssBordTest, APageChangeReadvisesAndDropsValuesOfTheOldPage)
{
    // A page holds 50 tiles, so page 0 needs 50 * 16 = 800 loops and page 1, with the remaining
    // ten entries, 160.
    for (int n = 0; n < 60; ++n)
        Put(n, std::to_string(7000 + n), "東証PRM");
    Start(800);
    Push("7000.T", "現在値", "999");   // for tile 0 of page 0, still queued
    WaitQueued();
    // The page number has to be set before the restart, which picks the stocks to advise from it.
    m_doc.m_nPage = 1;
    m_bord.RestartForPage();
    EXPECT_TRUE(m_queue.RunUntil([&] { return m_feed->AdvisedCount() == 160; }));
    Settle();
    // Entry 50 is the first tile of page 1 as entry 0 was of page 0. A queued value matched by
    // position alone would put 999 here.
    EXPECT_EQ(Entry(50).m_valend, 0);
    EXPECT_EQ(Entry(0).m_valend, 0);   // page 0's value reached no tile
    Push("7050.T", "現在値", "777");
    // The client may still be taking the new page's answers in when the value comes.
    EXPECT_TRUE(m_queue.RunUntil([&] { return Entry(50).m_valend == 777; }));
    EXPECT_EQ(Entry(50).m_valend, 777);
}

TEST_F(RssBordTest, TheServiceGoingAwayEndsTheLiveMode)
{
    Put(0, "7203", "東証PRM");
    Start(16);
    m_feed->Shutdown();
    // The result of the wait is not checked here, because the next line tests the same condition.
    m_queue.RunUntil([&] { return !m_bord.IsLive(); });
    EXPECT_FALSE(m_bord.IsLive());
    EXPECT_EQ(m_ui.Messages(), std::vector<std::string>{"RSSが切断されました"});
    EXPECT_EQ(m_doc.m_strBordTitle, "");
}

TEST_F(RssBordTest, ABrokenFrameEndsTheModeAndKeepsTheValues)
{
    Put(0, "7203", "東証PRM");
    Start(16);
    Push("7203.T", "現在値", "1234");
    // The length is given explicitly: built from the literal alone, the string would end at its
    // first zero byte and be empty.
    m_feed->SendRaw(std::string("\x00\x00\x00\x01\x55", 5));
    m_queue.RunUntil([&] { return !m_bord.IsLive(); });
    EXPECT_FALSE(m_bord.IsLive());
    // The value was sent ahead of the broken frame, so it must still be delivered, and ending the
    // mode must not clear it.
    EXPECT_EQ(Entry(0).m_valend, 1234);
}

TEST_F(RssBordTest, ValuesAfterTheClientIsGoneReachNothing)
{
    Put(0, "7203", "東証PRM");
    Start(16);
    Push("7203.T", "現在値", "1234");
    WaitQueued();
    m_bord.OnRss2Start();   // off, with the value still queued
    // Without a client this does not wait for the value; it runs the queued event, which must then
    // find nothing to update.
    Settle();
    EXPECT_EQ(Entry(0).m_valend, 0);
    EXPECT_TRUE(m_view.timers.empty());
}

TEST_F(RssBordTest, StartsThatCannotAdviseLeaveNoClientAndTheBoardAsItWas)
{
    m_bord.OnRss2Start();   // an empty page
    EXPECT_EQ(m_ui.Messages(), std::vector<std::string>{"RSSで取得できる銘柄がボード上にありません"});
    EXPECT_FALSE(m_bord.IsLive());

    // Forgets the first message so that the count below covers the second start alone.
    m_ui.Clear();
    Put(0, "7203", "東証PRM");
    m_feed.reset();   // no bridge at all
    m_bord.OnRss2Start();
    EXPECT_FALSE(m_bord.IsLive());
    // The old close survives a failed start, whereas a successful one clears it to 0.
    EXPECT_EQ(Entry(0).m_valend, 1000);
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_NE(m_ui.Messages()[0].find("RSSの接続に失敗(7203.T), cnt:0"), std::string::npos);
}

TEST_F(RssBordTest, AStockWhoseTopicTheBridgeRefusesIsLeftOutAndReportedOnce)
{
    Put(0, "7203", "東証PRM");
    Put(1, "6758", "東証PRM");
    Put(2, "9984", "東証PRM");
    // Must come before the start, since the topics are requested there.
    m_feed->AcceptTopics({"7203.T"});
    Start(16);
    // Refusals are handled as queued events, so the two refused stocks disappear from the map some
    // time after the start.
    ASSERT_TRUE(m_queue.RunUntil([&] { return m_doc.m_pRSS->m_mapTopic.size() == 1; }));
    EXPECT_EQ(m_doc.m_pRSS->m_vecItem.size(), 16u);
    // Two stocks are refused but one message appears, naming the first of them.
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_NE(m_ui.Messages()[0].find("RSSの接続に失敗(6758.T), cnt:0"), std::string::npos);
    Push("7203.T", "現在値", "1234");
    Settle();
    EXPECT_EQ(Entry(0).m_valend, 1234);
}

namespace {

// Takes the place of the board as the client's owner, so the notices can be checked without any
// board logic behind them.
class CRecordingOwner : public IRssOwner {
public:
    int OnRssAdvData(int i) override
    {
        values.push_back(i);
        return 1;
    }
    int OnRssAllReceived(int i) override
    {
        all.push_back(i);
        return 1;
    }
    void OnRssDisconnected() override { ++nGone; }
    std::vector<int> values, all;
    int nGone = 0;
};

} // namespace

TEST(RSS2Client, TheAllReceivedNoticeCountsTheRecordsLeftAfterADrop)
{
    zbtest::CRuntimeDir runtime;
    CScriptedUserServices ui;
    zbtest::CEventQueue queue;
    CFakeFeedServer feed;
    CRecordingOwner owner;
    // No document is passed; what the client reports goes to the owner set below.
    CRSS2 rss(nullptr, queue.Dispatcher());
    rss.SetOwner(&owner);
    for (const char* topic : {"7203.T", "6758.T"})
        for (const char* item : {"現在値", "出来高"})
            ASSERT_TRUE(rss.DoTransaction(topic, item, 0, 1));
    // The pair of topic and item identifies a loop. Asking again with other user numbers succeeds
    // but adds no record, so four remain.
    EXPECT_TRUE(rss.DoTransaction("7203.T", "現在値", 5, 5));   // known: no second loop
    EXPECT_EQ(rss.m_vecItem.size(), 4u);
    ASSERT_TRUE(queue.RunUntil([&] { return feed.AdvisedCount() == 4; }));

    feed.Push("6758.T", "現在値", "1");
    feed.Push("6758.T", "出来高", "2");
    feed.Push("7203.T", "現在値", "3");
    ASSERT_TRUE(queue.RunUntil([&] { return owner.values.size() == 3; }));
    // Three of the four records have had their first value; 出来高 of 7203.T is still missing, so the
    // notice must wait.
    EXPECT_TRUE(owner.all.empty());
    feed.DropTopic("7203.T");
    ASSERT_TRUE(queue.RunUntil([&] { return rss.m_vecItem.size() == 2; }));
    // Three first values were counted, and the one that belonged to the dropped topic is taken off
    // again: 3 - 1 = 2, as many as there are records left.
    EXPECT_EQ(rss.m_nFirstCount, 2);
    feed.Push("6758.T", "現在値", "4");
    ASSERT_TRUE(queue.RunUntil([&] { return owner.values.size() == 4; }));
    // The drop alone does not give the notice; the next value to arrive does, and the count then
    // starts again from 0.
    EXPECT_EQ(owner.all, std::vector<int>{0});
    EXPECT_EQ(rss.m_nFirstCount, 0);

    feed.Shutdown();
    ASSERT_TRUE(queue.RunUntil([&] { return owner.nGone == 1; }));
    EXPECT_TRUE(rss.m_vecItem.empty());
    // The client tells its owner of the lost connection and shows no message itself; the board is
    // what reports it to the user.
    EXPECT_TRUE(ui.Messages().empty());
}
