// The client side of the DDE-like layer over the live feed protocol (docs/feed-protocol.md):
// one instance talks to services over their Unix-domain sockets, with conversations per topic,
// advise loops per item and disconnection. Calls are made on one thread (the interface thread)
// and never wait for a bridge: requests are queued to a writer thread and their answers are
// applied when they arrive (a conversation's advise starts go out once the bridge has opened
// it). The socket is read on a thread of its own; what arrives (answers, advise data, the end of
// a conversation, the service going away) is handed to the instance's thread through the
// dispatcher, one queued call at a time, and a newer value of an item that is still waiting
// there replaces the older one, so a flooding bridge costs memory for one value per item. A
// bridge that floods the client with notices or stops reading its requests is cut off as gone.
// Failures set the instance's last error (DdeGetLastError).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zb::dde {

using HCONV = uint32_t;   // 0: no conversation
using HSZ = uint32_t;     // 0: no string handle

// Error numbers of the layer, as the DDE management library numbers them.
constexpr unsigned DMLERR_DLL_USAGE = 0x4004;
constexpr unsigned DMLERR_INVALIDPARAMETER = 0x4006;
constexpr unsigned DMLERR_NOTPROCESSED = 0x4009;
constexpr unsigned DMLERR_NO_CONV_ESTABLISHED = 0x400a;
constexpr unsigned DMLERR_SERVER_DIED = 0x400e;
constexpr unsigned DMLERR_SYS_ERROR = 0x400f;
constexpr unsigned DMLERR_ADVACKTIMEOUT = 0x4000;

enum class DdeEvent {
    AdvData,      // a new value of an advised item
    Disconnect,   // the server ended a conversation
    Unregister,   // the service went away
};

struct SDdeEvent {
    DdeEvent type = DdeEvent::AdvData;
    HCONV conv = 0;        // AdvData, Disconnect
    HSZ hszItem = 0;       // AdvData: the instance's handle of the item name, 0 when it has none
    std::string item;      // AdvData: the item name
    std::string data;      // AdvData: the value; Unregister: the service name
    std::string broken;    // Unregister: why the connection failed, empty for the service's own
                           // notice; Disconnect: why the bridge refused to open the conversation
};

using DdeCallback = std::function<void(const SDdeEvent&)>;
// Runs a call later on the instance's thread (the interface thread's event queue).
using Dispatcher = std::function<void(std::function<void()>)>;

class CDdeInstance {
public:
    CDdeInstance();
    ~CDdeInstance();
    CDdeInstance(const CDdeInstance&) = delete;
    CDdeInstance& operator=(const CDdeInstance&) = delete;

    // Opens the instance; events reach callback through post.
    bool Initialize(DdeCallback callback, Dispatcher post);
    // Closes every connection; no event of this instance is delivered afterwards.
    bool Uninitialize();
    uint32_t Id() const { return m_idInst; }

    // One handle per distinct text; each create needs its free.
    HSZ CreateStringHandle(const std::string& text);
    bool FreeStringHandle(HSZ hsz);
    bool QueryString(HSZ hsz, std::string& text) const;

    // A conversation with the service on the topic; 0 when no bridge of the service can be
    // reached (a connection its bridge has closed is not used for it). A bridge that refuses the
    // topic ends the conversation later (a Disconnect event that says why).
    HCONV Connect(HSZ hszService, HSZ hszTopic);
    bool Disconnect(HCONV conv);
    bool AdviseStart(HCONV conv, HSZ hszItem);
    bool AdviseStop(HCONV conv, HSZ hszItem);

private:
    class CLink;
    struct SWire;
    struct SState;

    CLink* LinkFor(const std::string& service);
    CLink* LinkOf(uint32_t serial);
    bool Fail(unsigned error);
    bool Exchange(HCONV conv, int nFrameType, HSZ hszItem);

    uint32_t m_idInst = 0;
    std::shared_ptr<SState> m_pState;
    Dispatcher m_post;
    HSZ m_nextHsz = 1;
    uint32_t m_nextLink = 1;
    std::map<HSZ, std::pair<std::string, int>> m_strings;   // handle -> text, reference count
    std::map<std::string, std::unique_ptr<CLink>> m_links;   // by service
    std::vector<std::unique_ptr<CLink>> m_retired;           // gone links whose reader still reports
};

} // namespace zb::dde
