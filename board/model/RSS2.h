// The client of the broker tool's real-time feed (service "RSS"): one conversation per topic
// (a stock or an index), one advise loop per topic and quote item, the latest text of every
// advised item in the item table, and the owner told of every new value. While a client
// exists the machine and the screen are kept awake. At most one client exists at a time;
// everything runs on the interface thread: values reach it as queued events of the DDE layer,
// and an event of a client that is gone is dropped there.
#pragma once

#include "platform/dde/DdeClient.h"
#include "platform/power/KeepAwake.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CErrorReporter;

using zb::dde::HCONV;
using zb::dde::HSZ;

struct SRSSItem {
    std::string strValue = "-";   // the latest value as the server sent it
    HCONV hConv = 0;
    HSZ hszItem = 0;
    int nUser1 = 0;               // the board's tile index
    int nUser2 = 0;               // the board's item kind
    int nFirst = -1;              // -1 until the first value arrived
};

// The window the client tells of new values.
class IRssOwner {
public:
    virtual ~IRssOwner() = default;
    // A value of item record i arrived and was stored.
    virtual int OnRssAdvData(int i) = 0;
    // Every record has delivered its first value (right after the value of record i).
    virtual int OnRssAllReceived(int i) = 0;
    // The service went away; called from a queued event, so the owner may delete the client.
    virtual void OnRssDisconnected() = 0;
};

class CRSS2 {
public:
    static constexpr size_t kMaxTopics = 300;

    // pErr null: the client reports through a reporter of its own. post queues a call on the
    // interface thread.
    CRSS2(CErrorReporter* pErr, zb::dde::Dispatcher post);
    ~CRSS2();
    CRSS2(const CRSS2&) = delete;
    CRSS2& operator=(const CRSS2&) = delete;

    void SetOwner(IRssOwner* pOwner) { m_pOwner = pOwner; }

    bool DdeInit();
    bool DdeUnInit();
    // The topic of a stock; empty when the stock cannot be advised.
    static std::string MakeTopic(const std::string& strCode, const std::string& strMarket);
    // The conversation of a topic, connected on first use; 0 on failure (reported).
    HCONV DoConect(const std::string& strTopic);
    // Starts the advise loop of one item of one topic and adds its record.
    bool DoTransaction(const std::string& strTopic, const std::string& strItem, int nUser1, int nUser2);
    bool DdeAdvStop();
    bool DdeDisCon();

    // What the DDE layer delivers, routed to the one client that exists.
    static void RSSDdeCallback(const zb::dde::SDdeEvent& event);
    void CallBack_ADVDATA(const zb::dde::SDdeEvent& event);
    // Index of the first record of that conversation and item, -1 if none.
    int FindItem(HCONV hConv, HSZ hszItem) const;
    bool GetTopicStr(HCONV hConv, std::string& strTopic) const;

    uint32_t GetInstance() const { return m_dde.Id(); }

    int m_nFirstCount = 0;
    std::map<std::string, HCONV> m_mapTopic;
    std::map<std::string, HSZ> m_mapItem;
    std::vector<SRSSItem> m_vecItem;

private:
    void OnDisconnect(const zb::dde::SDdeEvent& event);
    void OnUnregister(const zb::dde::SDdeEvent& event);

    static CRSS2* s_pClient;

    std::unique_ptr<CErrorReporter> m_pOwnReporter;
    CErrorReporter* m_pErr;
    IRssOwner* m_pOwner = nullptr;
    zb::dde::Dispatcher m_post;
    zb::dde::CDdeInstance m_dde;
    bool m_bInit = false;
    HSZ m_hszService = 0;
    std::vector<HSZ> m_topicHandles;   // live until the instance is closed
    bool m_bRefusalShown = false;
    static constexpr size_t kMaxStrayReports = 1000;
    std::set<std::pair<HCONV, std::string>> m_reportedStrays;   // values of items nobody advised
    uint64_t m_nGeneration;
    zb::CKeepAwake m_keepAwake;
};
