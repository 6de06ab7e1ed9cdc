#include "platform/dde/DdeClient.h"

#include "platform/DdeLastError.h"
#include "platform/dde/FeedWire.h"
#include "support/FeedFixture.h"
#include "tools/fakefeed/FakeFeedServer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <vector>

using namespace zb::dde;

namespace {

class DdeClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dde.Initialize([this](const SDdeEvent& e) { m_events.push_back(e); }, m_queue.Dispatcher()));
        m_hszService = m_dde.CreateStringHandle("RSS");
    }
    HCONV Connect(const std::string& topic) { return m_dde.Connect(m_hszService, m_dde.CreateStringHandle(topic)); }
    bool WaitEvents(size_t n)
    {
        return m_queue.RunUntil([&] { return m_events.size() >= n; });
    }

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
    feed.AcceptTopics({"7203.T", "N225"});
    const HCONV conv = Connect("7203.T");
    ASSERT_NE(conv, 0u);
    const HSZ hszPrice = m_dde.CreateStringHandle("現在値");
    ASSERT_TRUE(m_dde.AdviseStart(conv, hszPrice));
    EXPECT_EQ(m_dde.Connect(m_hszService, m_dde.CreateStringHandle("9999.T")), 0u);   // refused topic
    EXPECT_EQ(DdeGetLastError(m_dde.Id()), DMLERR_NO_CONV_ESTABLISHED);

    EXPECT_EQ(feed.Push("7203.T", "現在値", "1234.5"), 1);
    EXPECT_EQ(feed.Push("7203.T", "出来高", "100"), 0);   // not advised
    ASSERT_TRUE(WaitEvents(1));
    EXPECT_EQ(m_events[0].type, DdeEvent::AdvData);
    EXPECT_EQ(m_events[0].conv, conv);
    EXPECT_EQ(m_events[0].hszItem, hszPrice);
    EXPECT_EQ(m_events[0].data, "1234.5");

    std::string value;
    EXPECT_TRUE(m_dde.Request(conv, hszPrice, value));
    EXPECT_EQ(value, "1234.5");
    EXPECT_FALSE(m_dde.Request(conv, m_dde.CreateStringHandle("始値"), value));   // never pushed

    EXPECT_TRUE(m_dde.AdviseStop(conv, hszPrice));
    EXPECT_FALSE(m_dde.AdviseStop(conv, hszPrice));
    ASSERT_EQ(feed.AdviseLog().size(), 2u);
    EXPECT_FALSE(feed.AdviseLog()[1].bStart);
    EXPECT_TRUE(m_dde.Disconnect(conv));
    EXPECT_FALSE(m_dde.AdviseStart(conv, hszPrice));
}

TEST_F(DdeClientTest, ADroppedTopicEndsOnlyItsConversation)
{
    CFakeFeedServer feed;
    const HCONV a = Connect("7203.T");
    const HCONV b = Connect("6758.T");
    const HSZ item = m_dde.CreateStringHandle("現在値");
    ASSERT_TRUE(m_dde.AdviseStart(a, item));
    ASSERT_TRUE(m_dde.AdviseStart(b, item));
    feed.Push("7203.T", "現在値", "1");   // queued before the drop
    feed.DropTopic("7203.T");
    feed.Push("6758.T", "現在値", "2");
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
    feed.Shutdown();
    ASSERT_TRUE(WaitEvents(3));
    EXPECT_EQ(m_events[0].type, DdeEvent::Disconnect);
    EXPECT_EQ(m_events[1].type, DdeEvent::Disconnect);
    EXPECT_EQ(m_events[0].conv + m_events[1].conv, a + b);
    EXPECT_EQ(m_events[2].type, DdeEvent::Unregister);
    EXPECT_EQ(m_events[2].data, "RSS");
    EXPECT_EQ(m_events[2].broken, "");
}

TEST_F(DdeClientTest, ABrokenFrameCutsTheServerOffWithAReason)
{
    CFakeFeedServer feed;
    ASSERT_NE(Connect("7203.T"), 0u);
    feed.SendRaw(std::string("\x00\x00\x00\x02\x90\x00", 6));   // an advise frame without its fields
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
    feed.Push("7203.T", "現在値", "1");
    ASSERT_TRUE(WaitEvents(1));
    m_events.clear();
    feed.Push("7203.T", "現在値", "2");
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
        chmod(SocketFolder().c_str(), 0755);
        EXPECT_EQ(Connect("7203.T"), 0u);
        chmod(SocketFolder().c_str(), 0700);
        EXPECT_NE(Connect("7203.T"), 0u);
    }
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(Connect("6758.T"), 0u);
}

TEST_F(DdeClientTest, AServerThatStopsAnsweringIsGivenUpAfterOneTimeOut)
{
    CFakeFeedServer feed;
    const HCONV conv = Connect("7203.T");
    ASSERT_NE(conv, 0u);
    CDdeInstance::SetAnswerTimeoutMs(200);
    feed.StopAnswering();
    const HSZ item = m_dde.CreateStringHandle("現在値");
    EXPECT_FALSE(m_dde.AdviseStart(conv, item));
    EXPECT_EQ(DdeGetLastError(m_dde.Id()), DMLERR_ADVACKTIMEOUT);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(m_dde.AdviseStart(conv, item));   // at once, not another time-out
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(150));
    CDdeInstance::SetAnswerTimeoutMs(3000);
    ASSERT_TRUE(WaitEvents(2));
    EXPECT_EQ(m_events.back().type, DdeEvent::Unregister);
    EXPECT_NE(m_events.back().broken, "");
}
