/*
 * Runs the DDE client against a fake feed server over a real socket in a temporary runtime folder,
 * and checks which events reach the owner, and in what order. Connect and AdviseStart return at
 * once; the server's answers come back later and turn into events when the test runs its queue. A
 * test therefore makes its calls, runs the queue until a condition holds, and then looks at the
 * collected events. Conditions on the server's side can also be awaited on the feed itself, which
 * leaves the client's queue standing still.
 */
#include "platform/dde/DdeClient.h"

#include "platform/DdeLastError.h"
#include "platform/dde/FeedWire.h"
#include "support/FeedFixture.h"
#include "tools/fakefeed/FakeFeedServer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace zb::dde;

namespace {

// Reads the resident memory of this process from Linux's /proc, in KiB. stol skips the blanks
// before the number and stops at the unit behind it. Without such a line the result is 0.
long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// Counts the entries of /proc/self/fd. The descriptor opened for the listing itself is counted
// too, but equally in each call, so differences between two calls are right.
size_t OpenFiles()
{
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

// Gives each test its own runtime folder, queue and client instance, with the events collected in
// the order in which they were delivered.
class DdeClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The callback stores a copy of each event. Deliveries go through the queue's dispatcher,
        // so m_events grows while a test runs the queue and not in the middle of its checks.
        ASSERT_TRUE(m_dde.Initialize([this](const SDdeEvent& e) { m_events.push_back(e); }, m_queue.Dispatcher()));
        m_hszService = m_dde.CreateStringHandle("RSS");
    }
    HCONV Connect(const std::string& topic) { return m_dde.Connect(m_hszService, m_dde.CreateStringHandle(topic)); }
    // Runs the queue until the bridge has n items advised (advise starts go out once the bridge
    // has opened their conversation).
    bool Advised(const CFakeFeedServer& feed, size_t n)
    {
        // Waits for exactly n, so a count that has already gone past n does not satisfy it.
        return m_queue.RunUntil([&] { return feed.AdvisedCount() == n; });
    }
    bool WaitEvents(size_t n)
    {
        // At least n is enough, as several events may be delivered in one go. Tests that care
        // about surplus events check the size themselves.
        return m_queue.RunUntil([&] { return m_events.size() >= n; });
    }

    // Members are destroyed in reverse order: the client instance goes first, while the queue, the
    // event list and the runtime folder it uses still exist.
    zbtest::CRuntimeDir m_runtime;
    zbtest::CEventQueue m_queue;
    std::vector<SDdeEvent> m_events;
    CDdeInstance m_dde;
    HSZ m_hszService = 0;
};

} // namespace

TEST_F(DdeClientTest, AdvisedValuesArriveOnTheQueueWithTheirConversationAndItem)
{
    CFakeFeedServer feed;
    // Topics outside this list are refused, which the test needs for 9999.T below.
    feed.AcceptTopics({"7203.T", "N225"});
    const HCONV conv = Connect("7203.T");
    ASSERT_NE(conv, 0u);
    const HSZ hszPrice = m_dde.CreateStringHandle("現在値");
    ASSERT_TRUE(m_dde.AdviseStart(conv, hszPrice));
    // A refused topic is known only once the bridge answers: its conversation then ends.
    const HCONV refused = m_dde.Connect(m_hszService, m_dde.CreateStringHandle("9999.T"));
    ASSERT_NE(refused, 0u);
    ASSERT_TRUE(WaitEvents(1));
    EXPECT_EQ(m_events[0].type, DdeEvent::Disconnect);
    EXPECT_EQ(m_events[0].conv, refused);
    EXPECT_NE(m_events[0].broken, "");
    // An ended conversation takes no new advises, even though its handle was valid before.
    EXPECT_FALSE(m_dde.AdviseStart(refused, hszPrice));
    ASSERT_TRUE(Advised(feed, 1));

    // Push returns how many advises the value went to, so 0 below shows that the server had
    // nothing to send it to.
    EXPECT_EQ(feed.Push("7203.T", "現在値", "1234.5"), 1);
    EXPECT_EQ(feed.Push("7203.T", "出来高", "100"), 0);   // not advised
    ASSERT_TRUE(WaitEvents(2));
    EXPECT_EQ(m_events[1].type, DdeEvent::AdvData);
    EXPECT_EQ(m_events[1].conv, conv);
    EXPECT_EQ(m_events[1].hszItem, hszPrice);
    EXPECT_EQ(m_events[1].data, "1234.5");

    EXPECT_TRUE(m_dde.AdviseStop(conv, hszPrice));
    // Waits on the feed without running the queue: the stop has to go out by itself. The log then
    // holds one start and one stop.
    ASSERT_TRUE(feed.WaitForAdvised(0));
    ASSERT_EQ(feed.AdviseLog().size(), 2u);
    EXPECT_FALSE(feed.AdviseLog()[1].bStart);
    EXPECT_TRUE(m_dde.Disconnect(conv));
    EXPECT_FALSE(m_dde.AdviseStart(conv, hszPrice));
}

TEST_F(DdeClientTest, NoCallWaitsForTheBridgeAndItsAnswersAreAppliedWhenTheyArrive)
{
    CFakeFeedServer feed;
    feed.HoldAnswers(true);   // a bridge that answers later than any call could wait
    const HSZ price = m_dde.CreateStringHandle("現在値");
    const HSZ volume = m_dde.CreateStringHandle("出来高");
    std::vector<HCONV> convs;
    for (int code = 1000; code < 1050; ++code) {
        const HCONV conv = Connect(std::to_string(code) + ".T");
        ASSERT_NE(conv, 0u);
        ASSERT_TRUE(m_dde.AdviseStart(conv, price));
        ASSERT_TRUE(m_dde.AdviseStart(conv, volume));
        convs.push_back(conv);
    }
    EXPECT_EQ(feed.AdvisedCount(), 0u);   // every call returned before the bridge answered anything
    feed.HoldAnswers(false);
    // 50 conversations with two items each. The starts were held back until the bridge had opened
    // their conversations.
    ASSERT_TRUE(Advised(feed, 100));
    feed.Push("1049.T", "出来高", "7");
    ASSERT_TRUE(WaitEvents(1));
    EXPECT_EQ(m_events[0].conv, convs.back());
    EXPECT_EQ(m_events[0].hszItem, volume);

    // Stopped before the bridge opened it: nothing stays advised there.
    feed.HoldAnswers(true);
    // Connected, advised and disconnected while the answers are held, so the bridge's answer to
    // the connect finds a conversation that has already ended here.
    const HCONV early = Connect("2000.T");
    ASSERT_TRUE(m_dde.AdviseStart(early, price));
    ASSERT_TRUE(m_dde.Disconnect(early));
    feed.HoldAnswers(false);
    const HCONV probe = Connect("2001.T");
    ASSERT_TRUE(m_dde.AdviseStart(probe, price));
    // The probe comes after the early conversation, so its advise shows that the bridge has got
    // past 2000.T. The count is 100 from before plus this one; a leftover advise would make it
    // 102.
    ASSERT_TRUE(Advised(feed, 101));
    for (const CFakeFeedServer::SAdvise& advise : feed.AdviseLog())
        EXPECT_NE(advise.topic, "2000.T");
}

TEST_F(DdeClientTest, AFloodingBridgeCostsOneWaitingValuePerItem)
{
    CFakeFeedServer feed;
    const HCONV conv = Connect("7203.T");
    const HSZ price = m_dde.CreateStringHandle("現在値");
    ASSERT_TRUE(m_dde.AdviseStart(conv, price));
    ASSERT_TRUE(Advised(feed, 1));
    // Taken once the advise stands, so that the cost of connecting doesn't count towards the
    // flood.
    const int postedBefore = m_queue.Posted();
    const long rssBefore = ResidentKiB();
    // The interface thread is busy elsewhere while the bridge sends 200,000 values.
    for (int n = 1; n <= 200000; ++n)
        feed.Push("7203.T", "現在値", std::to_string(n));
    // Answers nobody asked for are dropped where they arrive.
    for (uint32_t req = 5000; req < 15000; ++req)
        feed.SendRaw(EncodeFrame(SFrame{FrameType::Ack, req, 0, {}, {}}));
    feed.Push("7203.T", "現在値", "last");
    // Values in between may be replaced by newer ones while they wait, but the newest one has to
    // arrive.
    ASSERT_TRUE(m_queue.RunUntil([&] { return !m_events.empty() && m_events.back().data == "last"; }));
    // The bound is far below the 200,000 values sent, which holds only if a waiting value is
    // overwritten instead of posting again for each one.
    EXPECT_LE(m_queue.Posted() - postedBefore, 1000);
    EXPECT_LT(m_events.size(), 1000u);
    EXPECT_LT(ResidentKiB() - rssBefore, 50 * 1024);
    EXPECT_EQ(m_events.back().type, DdeEvent::AdvData);

    // Values of more items than any board advises: the bridge is cut off as flooding.
    for (int n = 0; n < 10000; ++n)
        feed.SendRaw(EncodeFrame(SFrame{FrameType::AdvData, 0, 1, "item" + std::to_string(n), "1"}));
    ASSERT_TRUE(feed.WaitForClients(0));   // cut off without the interface thread's help
    ASSERT_TRUE(m_queue.RunUntil([&] { return m_events.back().type == DdeEvent::Unregister; }));
    EXPECT_NE(m_events.back().broken.find("floods"), std::string::npos) << m_events.back().broken;
}

TEST_F(DdeClientTest, ADroppedTopicEndsOnlyItsConversation)
{
    CFakeFeedServer feed;
    const HCONV a = Connect("7203.T");
    const HCONV b = Connect("6758.T");
    const HSZ item = m_dde.CreateStringHandle("現在値");
    ASSERT_TRUE(m_dde.AdviseStart(a, item));
    ASSERT_TRUE(m_dde.AdviseStart(b, item));
    ASSERT_TRUE(Advised(feed, 2));
    feed.Push("7203.T", "現在値", "1");   // queued before the drop
    feed.DropTopic("7203.T");
    feed.Push("6758.T", "現在値", "2");
    // The value sent before the drop is delivered ahead of the Disconnect, and the other
    // conversation goes on receiving after it.
    ASSERT_TRUE(WaitEvents(3));
    EXPECT_EQ(m_events[0].type, DdeEvent::AdvData);
    EXPECT_EQ(m_events[1].type, DdeEvent::Disconnect);
    EXPECT_EQ(m_events[1].conv, a);
    EXPECT_EQ(m_events[2].conv, b);
    EXPECT_FALSE(m_dde.AdviseStart(a, item));
}

TEST_F(DdeClientTest, TheServiceGoingAwayEndsEveryConversationFirst)
{
    CFakeFeedServer feed;
    const HCONV a = Connect("7203.T");
    const HCONV b = Connect("N225");
    ASSERT_TRUE(feed.WaitForClients(1));
    feed.Shutdown();
    ASSERT_TRUE(WaitEvents(3));
    EXPECT_EQ(m_events[0].type, DdeEvent::Disconnect);
    EXPECT_EQ(m_events[1].type, DdeEvent::Disconnect);
    // The two conversations may end in either order, so the sum of their handles is compared.
    EXPECT_EQ(m_events[0].conv + m_events[1].conv, a + b);
    EXPECT_EQ(m_events[2].type, DdeEvent::Unregister);
    EXPECT_EQ(m_events[2].data, "RSS");
    // An empty reason marks an orderly goodbye; a connection cut for a fault carries a text here.
    EXPECT_EQ(m_events[2].broken, "");
}

TEST_F(DdeClientTest, ABridgeThatHasClosedTheConnectionOpensNoConversationAndItsOldOnesStillEnd)
{
    CFakeFeedServer feed;
    const HCONV first = Connect("7203.T");
    ASSERT_NE(first, 0u);
    ASSERT_TRUE(feed.WaitForClients(1));
    feed.Shutdown();
    // Asked at once, before the client has read the bridge's goodbye: the closed connection is
    // not used for a new conversation, and no other bridge listens.
    EXPECT_EQ(Connect("6758.T"), 0u);
    EXPECT_EQ(DdeGetLastError(m_dde.Id()), DMLERR_NO_CONV_ESTABLISHED);
    // What the bridge said before it closed still reaches the owner.
    ASSERT_TRUE(WaitEvents(2));
    EXPECT_EQ(m_events[0].type, DdeEvent::Disconnect);
    EXPECT_EQ(m_events[0].conv, first);
    EXPECT_EQ(m_events[1].type, DdeEvent::Unregister);
    EXPECT_EQ(m_events[1].data, "RSS");
    // Exactly two: the failed Connect above reports through its return value and the last error,
    // and adds no event.
    EXPECT_EQ(m_events.size(), 2u);

    // A bridge that comes back is connected anew.
    CFakeFeedServer again;
    const HCONV conv = Connect("6758.T");
    ASSERT_NE(conv, 0u);
    ASSERT_TRUE(m_dde.AdviseStart(conv, m_dde.CreateStringHandle("現在値")));
    ASSERT_TRUE(Advised(again, 1));
}

TEST_F(DdeClientTest, ABridgeThatComesAndGoesLeavesNoConnectionsOpen)
{
    const size_t before = OpenFiles();
    for (int n = 0; n < 20; ++n) {
        CFakeFeedServer feed;
        ASSERT_NE(Connect("7203.T"), 0u);
        ASSERT_TRUE(feed.WaitForClients(1));
        feed.Shutdown();
        ASSERT_TRUE(m_queue.RunUntil([&] { return !m_events.empty() && m_events.back().type == DdeEvent::Unregister; }));
        // Without this, the Unregister of the previous round would satisfy the next round's wait
        // at once.
        m_events.clear();
    }
    // The last bridge's connection, and the one before it if its reader was still finishing.
    EXPECT_LE(OpenFiles(), before + 2);
}

TEST_F(DdeClientTest, ABrokenFrameCutsTheServerOffWithAReason)
{
    CFakeFeedServer feed;
    ASSERT_NE(Connect("7203.T"), 0u);
    ASSERT_TRUE(feed.WaitForClients(1));
    // The length is given explicitly because the bytes contain zeros. The first four announce a
    // payload of 2 bytes, which then ends where the fields of the frame should follow.
    feed.SendRaw(std::string("\x00\x00\x00\x02\x90\x00", 6));   // an advise frame without its fields
    // The open conversation ends first and the service after it, so the reason is looked for in
    // the last event.
    ASSERT_TRUE(WaitEvents(2));
    EXPECT_EQ(m_events.back().type, DdeEvent::Unregister);
    EXPECT_NE(m_events.back().broken.find("broken frame"), std::string::npos);
    EXPECT_TRUE(feed.WaitForClients(0));
}

TEST_F(DdeClientTest, NothingIsDeliveredAfterTheInstanceIsClosed)
{
    CFakeFeedServer feed;
    const HCONV conv = Connect("7203.T");
    ASSERT_TRUE(m_dde.AdviseStart(conv, m_dde.CreateStringHandle("現在値")));
    ASSERT_TRUE(Advised(feed, 1));
    feed.Push("7203.T", "現在値", "1");
    ASSERT_TRUE(WaitEvents(1));
    m_events.clear();
    feed.Push("7203.T", "現在値", "2");
    // Gives the second value time to arrive and wait in the queue, which is not run here. Closing
    // the instance must then keep it from being delivered by RunPending.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(m_dde.Uninitialize());
    m_queue.RunPending();
    EXPECT_TRUE(m_events.empty());
}

TEST_F(DdeClientTest, NoBridgeOrAnUnsafeFolderMeansNoConversation)
{
    EXPECT_EQ(Connect("7203.T"), 0u);   // nothing listens
    EXPECT_EQ(DdeGetLastError(m_dde.Id()), DMLERR_NO_CONV_ESTABLISHED);
    {
        CFakeFeedServer feed;
        // The server is listening, so the mode of the folder alone makes this Connect fail. With
        // 0700 back in place the same call succeeds.
        chmod(SocketFolder().c_str(), 0755);
        EXPECT_EQ(Connect("7203.T"), 0u);
        chmod(SocketFolder().c_str(), 0700);
        EXPECT_NE(Connect("7203.T"), 0u);
    }
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(Connect("6758.T"), 0u);
}
