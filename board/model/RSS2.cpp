/*
 * Client for live quotes from the DDE service named RSS. DoTransaction opens or reuses a topic's
 * conversation through DoConect and starts an advise for the item; values then arrive through
 * RSSDdeCallback and are stored in m_vecItem before the owner is told. m_mapTopic holds the
 * conversations by topic, m_mapItem the string handles by item, and m_vecItem one record for each
 * advised pair of the two. Teardown goes from advises to conversations to DDE itself.
 */
#include "board/model/RSS2.h"

#include "core/ErrorReporter.h"
#include "platform/Text.h"

#include <algorithm>
#include <atomic>

using namespace zb::dde;

// The DDE callback is static and finds its client here. The client constructed last takes the
// pointer over.
CRSS2* CRSS2::s_pClient = nullptr;

namespace {

// Gives each client a number of its own, so a posted call can tell it from a later client, even
// one at the same address.
std::atomic<uint64_t> g_nextGeneration{1};

const char* const kService = "RSS";
const char* const kNikkei = "NIKKEI_AVE";
const char* const kTopix = "TOPIX";
const char* const kJasdaq = "JASDAQ";

} // namespace

// Without a reporter from the caller, the client makes and owns one. m_pErr is taken from
// m_pOwnReporter, so that member has to be declared ahead of it.
CRSS2::CRSS2(CErrorReporter* pErr, Dispatcher post)
    : m_pOwnReporter(pErr ? nullptr : std::make_unique<CErrorReporter>()),
      m_pErr(pErr ? pErr : m_pOwnReporter.get()), m_post(std::move(post)), m_nGeneration(g_nextGeneration++),
      m_keepAwake("リアルタイムデータを取得しています")
{
    // Set before DdeInit, since the callback registered there looks the client up through this
    // pointer.
    s_pClient = this;
    DdeInit();
}

CRSS2::~CRSS2()
{
    // Advises need their conversations, and conversations need the DDE instance, so this order
    // must stay. The results are ignored: a step that fails does not keep the next from being
    // tried.
    DdeAdvStop();
    DdeDisCon();
    DdeUnInit();
    // A newer client may have taken the pointer over and must keep it.
    if (s_pClient == this)
        s_pClient = nullptr;
}

bool CRSS2::DdeInit()
{
    if (m_bInit)
        return true;
    if (!m_dde.Initialize(&CRSS2::RSSDdeCallback, m_post)) {
        m_pErr->ReportDdeError(ZB_HERE, "CRSS2::DdeInit", m_dde.Id(), "DdeInitialize失敗");
        m_bInit = false;
        return false;
    }
    m_bInit = true;
    m_hszService = m_dde.CreateStringHandle(kService);
    if (m_hszService == 0) {
        m_pErr->ReportDdeError(ZB_HERE, "CRSS2::DdeInit", m_dde.Id(), "DdeCreateStringHandle失敗");
        return false;
    }
    return true;
}

bool CRSS2::DdeUnInit()
{
    if (!m_bInit)
        return true;
    // The handle belongs to this DDE instance, so it is freed ahead of Uninitialize.
    if (m_hszService != 0 && !m_dde.FreeStringHandle(m_hszService)) {
        m_pErr->ReportDdeError(ZB_HERE, "CRSS2::DdeUnInit", m_dde.Id(), "DdeFreeStringHandle失敗");
        return false;
    }
    m_hszService = 0;
    if (!m_dde.Uninitialize()) {
        m_pErr->ReportDdeError(ZB_HERE, "CRSS2::DdeUnInit", m_dde.Id(), "DdeUninitialize失敗");
        return false;
    }
    m_topicHandles.clear();
    m_bInit = false;
    return true;
}

std::string CRSS2::MakeTopic(const std::string& strCode, const std::string& strMarket)
{
    // The three index names have fixed topics and need no market.
    if (strCode == kNikkei)
        return "N225";
    if (strCode == kTopix)
        return "TOPX";
    if (strCode == kJasdaq)
        return "JSD";
    if (strMarket.empty())
        return {};
    // The first table entry found anywhere in the market text wins: code "7203" with market "東1"
    // gives "7203.T". Without a hit the topic is empty.
    static const std::pair<const char*, const char*> kSuffixes[] = {
        {"東", ".T"}, {"マ", ".T"}, {"大", ".OS"}, {"J", ".T"}, {"Ｊ", ".T"}, {"NEO", ".T"},
        {"ＮＥＯ", ".T"}, {"店", ".T"}, {"H", ".OJ"}, {"Ｈ", ".OJ"}, {"ヘ", ".OJ"}};
    for (const auto& [pszPart, pszSuffix] : kSuffixes)
        if (strMarket.find(pszPart) != std::string::npos)
            return strCode + pszSuffix;
    return {};
}

HCONV CRSS2::DoConect(const std::string& strTopic)
{
    auto it = m_mapTopic.find(strTopic);
    if (it != m_mapTopic.end())
        return it->second;
    // Checked for new topics alone; one that is already open still gets its conversation when the
    // map is full.
    if (m_mapTopic.size() >= kMaxTopics) {
        m_pErr->Report(ZB_HERE, "CRSS2::DoConect",
                       zb::Sprintf("m_mapTopic.size:%dに%sを追加しようとしました", static_cast<int>(m_mapTopic.size()),
                                   strTopic.c_str()),
                       true);
        return 0;
    }
    const HSZ hszTopic = m_dde.CreateStringHandle(strTopic);
    if (hszTopic == 0) {
        m_pErr->ReportDdeError(ZB_HERE, "CRSS2::DoConect", m_dde.Id(), "DdeCreateStringHandle失敗(" + strTopic + ")");
        return 0;
    }
    m_topicHandles.push_back(hszTopic);
    const HCONV hConv = m_dde.Connect(m_hszService, hszTopic);
    if (hConv == 0) {
        m_pErr->ReportDdeError(ZB_HERE, "CRSS2::DoConect", m_dde.Id(),
                               zb::Sprintf("RSSの接続に失敗(%s), cnt:%d", strTopic.c_str(), 0));
        return 0;
    }
    // Stored after success alone, so a topic that failed to connect is tried afresh on the next
    // request.
    m_mapTopic[strTopic] = hConv;
    return hConv;
}

bool CRSS2::DoTransaction(const std::string& strTopic, const std::string& strItem, int nUser1, int nUser2)
{
    const HCONV hConv = DoConect(strTopic);
    if (hConv == 0)
        return false;
    HSZ hszItem = 0;
    auto it = m_mapItem.find(strItem);
    // Item handles are kept by name and shared between topics, so a known handle does not mean
    // that this topic has the item. FindItem checks the pair, and a pair already advised counts as
    // success without a second advise.
    if (it != m_mapItem.end()) {
        hszItem = it->second;
        if (FindItem(hConv, hszItem) >= 0)
            return true;
    } else {
        hszItem = m_dde.CreateStringHandle(strItem);
        if (hszItem == 0) {
            m_pErr->ReportDdeError(ZB_HERE, "CRSS2::DoTransaction", m_dde.Id(),
                                   "DdeCreateStringHandle失敗(" + strTopic + "," + strItem + ")");
            return false;
        }
        m_mapItem[strItem] = hszItem;
    }
    if (!m_dde.AdviseStart(hConv, hszItem)) {
        m_pErr->ReportDdeError(ZB_HERE, "CRSS2::DoTransaction", m_dde.Id(),
                               "DdeClientTransaction失敗(" + strTopic + "," + strItem + ")");
        return false;
    }
    // The value reads "-" until data comes. The last field, nFirst, goes from -1 (nothing yet) to
    // 1 (first value in) to 0 (all-received notice given).
    m_vecItem.push_back(SRSSItem{"-", hConv, hszItem, nUser1, nUser2, -1});
    return true;
}

bool CRSS2::DdeAdvStop()
{
    for (const SRSSItem& item : m_vecItem) {
        // The records themselves stay in m_vecItem until DdeDisCon clears them.
        if (!m_dde.AdviseStop(item.hConv, item.hszItem)) {
            m_pErr->ReportDdeError(ZB_HERE, "CRSS2::DdeAdvStop", m_dde.Id(), item.strValue);
            return false;
        }
    }
    return true;
}

bool CRSS2::DdeDisCon()
{
    for (auto& [strTopic, hConv] : m_mapTopic) {
        if (hConv == 0)
            continue;
        if (!m_dde.Disconnect(hConv)) {
            m_pErr->ReportDdeError(ZB_HERE, "CRSS2::DdeDisCon", m_dde.Id(), "DdeDisconnect失敗(" + strTopic + ")");
            return false;
        }
        // Marks the conversation as closed, so a repeated call after a failure further on skips
        // it.
        hConv = 0;
    }
    m_mapTopic.clear();
    for (const auto& [strItem, hsz] : m_mapItem) {
        if (!m_dde.FreeStringHandle(hsz)) {
            m_pErr->ReportDdeError(ZB_HERE, "CRSS2::DdeDisCon", m_dde.Id(), "DdeFreeStringHandle失敗(" + strItem + ")");
            return false;
        }
    }
    m_mapItem.clear();
    m_vecItem.clear();
    m_nFirstCount = 0;
    return true;
}

void CRSS2::RSSDdeCallback(const SDdeEvent& event)
{
    // An event may come when no client is left; it is then dropped.
    CRSS2* pClient = s_pClient;
    if (!pClient)
        return;
    switch (event.type) {
    case DdeEvent::AdvData:
        pClient->CallBack_ADVDATA(event);
        break;
    case DdeEvent::Disconnect:
        pClient->OnDisconnect(event);
        break;
    case DdeEvent::Unregister:
        pClient->OnUnregister(event);
        break;
    }
}

void CRSS2::OnDisconnect(const SDdeEvent& event)
{
    const HCONV hConv = event.conv;
    if (!event.broken.empty()) {
        // The bridge refused a topic it was asked for; its answer came after the call returned,
        // so the stock is left out. The user is told once, the report list has each.
        std::string strTopic;
        // Looked up before the erase below takes the name out of the map.
        GetTopicStr(hConv, strTopic);
        const std::string strNote = zb::Sprintf("RSSの接続に失敗(%s), cnt:%d", strTopic.c_str(), 0);
        if (!m_bRefusalShown)
            m_pErr->ReportDdeError(ZB_HERE, "CRSS2::DoConect", m_dde.Id(), strNote);
        else
            m_pErr->Report(ZB_HERE, "CRSS2::DoConect", strNote, false);
        m_bRefusalShown = true;
    }
    for (auto it = m_mapTopic.begin(); it != m_mapTopic.end(); ++it) {
        if (it->second == hConv) {
            m_mapTopic.erase(it);
            break;
        }
    }
    // Records behind a removed one move down, so an index given to the owner earlier may now mean
    // another item. If those that remain have all reported, the all-received notice still waits
    // for the next value.
    std::erase_if(m_vecItem, [hConv](const SRSSItem& item) { return item.hConv == hConv; });
    // Records whose first value came since the last all-received notice, of those that remain.
    m_nFirstCount = static_cast<int>(
        std::count_if(m_vecItem.begin(), m_vecItem.end(), [](const SRSSItem& item) { return item.nFirst == 1; }));
}

void CRSS2::OnUnregister(const SDdeEvent& event)
{
    // A nonempty broken text goes on to the owner whatever the service; otherwise the event counts
    // just when the service that went away is the one used here.
    if (!event.broken.empty())
        m_pErr->Report(ZB_HERE, "RSSDdeCallback", "RSS: " + event.broken, false);
    else if (event.data != kService)
        return;
    // The owner deletes the client, which it may not do inside this callback.
    if (!m_pOwner)
        return;
    // Runs later through the dispatcher, when this client may be gone or replaced. The lambda
    // therefore captures the number instead of the object, and compares it with the current client
    // before using the owner.
    m_post([nGeneration = m_nGeneration] {
        CRSS2* pClient = s_pClient;
        if (pClient && pClient->m_nGeneration == nGeneration && pClient->m_pOwner)
            pClient->m_pOwner->OnRssDisconnected();
    });
}

void CRSS2::CallBack_ADVDATA(const SDdeEvent& event)
{
    const int i = FindItem(event.conv, event.hszItem);
    // The size is tested before the insert, so once the set is full it stops growing and further
    // strays are dropped without a report.
    if (i < 0) {
        // Told once per item: a bridge that floods values nobody advised must not fill the
        // report list.
        if (m_reportedStrays.size() >= kMaxStrayReports || !m_reportedStrays.insert({event.conv, event.item}).second)
            return;
        std::string strTopic;
        GetTopicStr(event.conv, strTopic);
        m_pErr->Report(ZB_HERE, "CRSS2::CallBack_ADVDATA",
                       zb::Sprintf("uFmt:%s, topic:%s, hsz1[0x%x]:%s, hsz2[0x%x]:%s, hdata:%s", "CF_TEXT",
                                   strTopic.c_str(), 0u, strTopic.c_str(), event.hszItem, event.item.c_str(),
                                   event.data.c_str()),
                       false);
        return;
    }
    SRSSItem& item = m_vecItem[static_cast<size_t>(i)];
    item.strValue = event.data;
    // Later values of the same item are not counted again, so the count equals the number of
    // records only when each has had its first value.
    if (item.nFirst == -1) {
        item.nFirst = 1;
        ++m_nFirstCount;
    }
    if (!m_pOwner)
        return;
    m_pOwner->OnRssAdvData(i);
    // With three items, the third first value brings the count to 3 and sends the notice. The
    // reset to 0 then keeps further updates of these items from sending it again.
    if (m_nFirstCount == static_cast<int>(m_vecItem.size())) {
        m_pOwner->OnRssAllReceived(i);
        m_nFirstCount = 0;
        for (SRSSItem& record : m_vecItem)
            record.nFirst = 0;
    }
}

int CRSS2::FindItem(HCONV hConv, HSZ hszItem) const
{
    for (size_t i = 0; i < m_vecItem.size(); ++i)
        if (m_vecItem[i].hConv == hConv && m_vecItem[i].hszItem == hszItem)
            return static_cast<int>(i);
    return -1;
}

bool CRSS2::GetTopicStr(HCONV hConv, std::string& strTopic) const
{
    for (const auto& [strName, hTopicConv] : m_mapTopic) {
        if (hTopicConv == hConv) {
            strTopic = strName;
            return true;
        }
    }
    // Set on failure too, so a message can print the topic without testing the result.
    strTopic = "-";
    return false;
}
