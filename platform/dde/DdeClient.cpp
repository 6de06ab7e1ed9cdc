#include "platform/dde/DdeClient.h"

#include "platform/DdeLastError.h"
#include "platform/dde/FeedWire.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace zb::dde {

namespace {

std::atomic<uint32_t> g_nextInstance{1};

constexpr size_t kMaxInbox = 8192;         // arrivals waiting for the instance's thread
constexpr size_t kMaxPending = 8192;       // requests sent and not answered yet
constexpr size_t kMaxOutgoing = 1 << 20;   // request bytes the bridge has not read yet
constexpr int kCloseFlushMs = 200;         // how long a closing link tries to send what is queued

// A connected socket to the service's bridge, checked for folder and peer; -1 on failure.
int OpenSocket(const std::string& service)
{
    const std::string folder = SocketFolder();
    if (folder.empty() || !CheckPrivateFolder(folder).empty())
        return -1;
    const std::string path = SocketPath(folder, service);
    sockaddr_un addr{};
    if (path.size() >= sizeof(addr.sun_path))
        return -1;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    ucred cred{};
    socklen_t len = sizeof(cred);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0 ||
        getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != geteuid()) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// What a sent request was for, so that its answer can be applied when it arrives.
struct SPending {
    FrameType type = FrameType::Hello;
    HCONV conv = 0;   // the instance's conversation it concerns, 0 for none
};

// One thing that arrived for the interface thread: an answer with the request it answers, a
// notice of the bridge, or (gone) the end of the connection.
struct SArrival {
    SFrame frame;
    SPending request;
    bool answer = false;
    bool gone = false;
    std::string why;   // gone: why the connection ended, empty when the bridge said goodbye
};

// A link's wire, shared by its reader and writer threads and the interface thread.
struct CDdeInstance::SWire {
    SWire(int socket, uint32_t serial_) : fd(socket), serial(serial_) {}

    const int fd;
    const uint32_t serial;
    std::mutex mutex;
    std::condition_variable cv;
    std::string out;                  // request bytes the writer has not sent yet
    bool closing = false;             // the owner closes the link: send what is queued, then stop
    bool broken = false;              // nothing goes out any more
    bool writerDone = false;
    bool readerDone = false;          // the owner has been told everything the link will tell
    std::string why;                  // why the link was given up
    uint32_t lastReq = 0;
    std::map<uint32_t, SPending> pending;                      // sent, not answered yet
    std::vector<SArrival> inbox;                               // for the interface thread
    std::map<std::pair<uint32_t, std::string>, size_t> advAt;  // waiting value of (conv, item)
    bool drainPosted = false;

    // Queues a request; false when the link is gone or the bridge does not keep up with them.
    bool Send(SFrame frame, SPending what)
    {
        std::lock_guard lock(mutex);
        if (broken || closing)
            return false;
        if (pending.size() >= kMaxPending || out.size() >= kMaxOutgoing) {
            GiveUpLocked("the server does not keep up with the requests");
            return false;
        }
        frame.req = ++lastReq;
        pending[frame.req] = what;
        out += EncodeFrame(frame);
        cv.notify_all();
        return true;
    }

    void GiveUpLocked(const std::string& reason)
    {
        if (!broken && why.empty())
            why = reason;
        broken = true;
        shutdown(fd, SHUT_RDWR);   // the reader ends and reports the link gone
        cv.notify_all();
    }
};

// What the instance and the calls it posted share. Touched on the instance's thread only.
struct CDdeInstance::SState {
    struct SConv {
        uint32_t link = 0;                // serial of the link
        uint32_t remote = 0;              // the server's conversation number; 0 until it is open
        std::vector<SFrame> deferred;     // requests waiting for the conversation to open
    };
    bool alive = true;
    DdeCallback callback;
    std::map<HCONV, SConv> convs;
    std::map<std::string, HSZ> handles;   // text -> handle, for naming arriving items
    HCONV nextConv = 1;

    // Runs on the instance's thread. A copy of the callback is called, so that the owner may
    // uninitialise the instance from inside it.
    void Call(const SDdeEvent& event)
    {
        if (!alive || !callback)
            return;
        DdeCallback call = callback;
        call(event);
    }

    // Applies everything that has arrived on the wire, in arrival order.
    void Drain(SWire& wire)
    {
        std::vector<SArrival> arrivals;
        {
            std::lock_guard lock(wire.mutex);
            arrivals.swap(wire.inbox);
            wire.advAt.clear();
            wire.drainPosted = false;
        }
        for (SArrival& arrival : arrivals) {
            if (!alive)
                return;
            if (arrival.answer)
                Answer(wire, arrival);
            else if (arrival.gone)
                Deliver(wire.serial, SDdeEvent{DdeEvent::Unregister, 0, 0, {}, {}, arrival.why});
            else
                Notice(wire.serial, std::move(arrival.frame));
        }
    }

    void Notice(uint32_t link, SFrame frame)
    {
        switch (frame.type) {
        case FrameType::AdvData:
            Deliver(link, SDdeEvent{DdeEvent::AdvData, frame.conv, 0, std::move(frame.text1), std::move(frame.text2), {}});
            break;
        case FrameType::ConvEnd:
            Deliver(link, SDdeEvent{DdeEvent::Disconnect, frame.conv, 0, {}, {}, {}});
            break;
        default:
            Deliver(link, SDdeEvent{DdeEvent::Unregister, 0, 0, {}, std::move(frame.text1), {}});
            break;
        }
    }

    void Answer(SWire& wire, const SArrival& arrival)
    {
        const bool ok = arrival.frame.type == FrameType::Ack;
        if (arrival.request.type == FrameType::Hello && !ok) {
            std::lock_guard lock(wire.mutex);
            wire.GiveUpLocked("the server does not offer the service");
        }
        if (arrival.request.type != FrameType::Connect)
            return;   // advise starts and stops are not waited for, as with DDE's asynchronous ones
        auto it = convs.find(arrival.request.conv);
        if (it == convs.end()) {
            // Ended here before the server opened it: end it there too.
            if (ok && arrival.frame.conv != 0)
                wire.Send(SFrame{FrameType::Disconnect, 0, arrival.frame.conv, {}, {}}, {FrameType::Disconnect, 0});
            return;
        }
        if (!ok || arrival.frame.conv == 0) {
            const HCONV conv = it->first;
            convs.erase(it);
            Call(SDdeEvent{DdeEvent::Disconnect, conv, 0, {}, {}, "the server refused the topic"});
            return;
        }
        it->second.remote = arrival.frame.conv;
        for (SFrame& frame : std::exchange(it->second.deferred, {})) {
            frame.conv = it->second.remote;
            const SPending what{frame.type, it->first};
            wire.Send(std::move(frame), what);
        }
    }

    void Deliver(uint32_t link, SDdeEvent event)
    {
        if (event.type == DdeEvent::Unregister) {
            // Every conversation of the service ends before the service itself is gone.
            std::vector<HCONV> ended;
            for (const auto& [conv, c] : convs)
                if (c.link == link)
                    ended.push_back(conv);
            for (HCONV conv : ended) {
                convs.erase(conv);
                Call(SDdeEvent{DdeEvent::Disconnect, conv, 0, {}, {}, {}});
            }
            Call(event);
            return;
        }
        event.conv = Local(link, event.conv);
        if (event.conv == 0)
            return;   // a conversation this instance has already ended
        if (event.type == DdeEvent::Disconnect)
            convs.erase(event.conv);
        if (event.type == DdeEvent::AdvData) {
            auto it = handles.find(event.item);
            event.hszItem = it == handles.end() ? 0 : it->second;
        }
        Call(event);
    }

    HCONV Local(uint32_t link, uint32_t remote) const
    {
        for (const auto& [conv, c] : convs)
            if (c.link == link && c.remote == remote && remote != 0)
                return conv;
        return 0;
    }
};

// One socket to one service and the two threads that read and write it.
class CDdeInstance::CLink {
public:
    CLink(int fd, uint32_t serial, std::shared_ptr<SState> pState, Dispatcher post)
        : m_pWire(std::make_shared<SWire>(fd, serial)), m_pState(std::move(pState)), m_post(std::move(post))
    {
        m_reader = std::thread([this] { ReadLoop(); });
        m_writer = std::thread([this] { WriteLoop(); });
    }
    ~CLink()
    {
        // What is queued (the advise stops and disconnections of a closing owner) goes out if
        // the bridge takes it at once; a bridge that does not read is not waited for.
        SWire& wire = *m_pWire;
        {
            std::unique_lock lock(wire.mutex);
            wire.closing = true;
            wire.cv.notify_all();
            wire.cv.wait_for(lock, std::chrono::milliseconds(kCloseFlushMs), [&] { return wire.writerDone; });
        }
        m_bClosing = true;   // our own close is no news for the owner
        shutdown(wire.fd, SHUT_RDWR);
        {
            std::lock_guard lock(wire.mutex);
            wire.broken = true;
            wire.cv.notify_all();
        }
        m_writer.join();
        m_reader.join();
        close(wire.fd);
    }

    uint32_t Serial() const { return m_pWire->serial; }
    SWire& Wire() { return *m_pWire; }
    bool Closed()
    {
        std::lock_guard lock(m_pWire->mutex);
        return m_pWire->broken;
    }
    // No new conversation can go over the link: it was given up here, or the bridge has closed
    // its end even if the reader has not come to that yet.
    bool Gone()
    {
        if (Closed())
            return true;
        pollfd peer{m_pWire->fd, POLLRDHUP, 0};
        return poll(&peer, 1, 0) > 0 && (peer.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
    }
    bool ReaderDone()
    {
        std::lock_guard lock(m_pWire->mutex);
        return m_pWire->readerDone;
    }

private:
    void WriteLoop()
    {
        SWire& wire = *m_pWire;
        for (;;) {
            std::string bytes;
            {
                std::unique_lock lock(wire.mutex);
                wire.cv.wait(lock, [&] { return !wire.out.empty() || wire.closing || wire.broken; });
                if (wire.broken || wire.out.empty()) {
                    wire.writerDone = true;
                    wire.cv.notify_all();
                    return;
                }
                bytes.swap(wire.out);
            }
            if (!WriteAll(wire.fd, bytes)) {
                std::lock_guard lock(wire.mutex);
                wire.GiveUpLocked("the server does not take requests");
            }
        }
    }

    void ReadLoop()
    {
        std::string why;
        bool unregistered = false;
        for (;;) {
            std::string payload;
            if (!ReadFramePayload(m_pWire->fd, payload, why))
                break;
            std::string reason;
            std::optional<SFrame> frame = DecodePayload(payload, &reason);
            if (!frame) {
                why = "broken frame: " + reason;
                break;
            }
            if (!Handle(std::move(*frame), unregistered, why))
                break;
            if (unregistered)
                break;
        }
        // A broken peer is cut off; the owner hears that the service is gone.
        SWire& wire = *m_pWire;
        std::lock_guard lock(wire.mutex);
        const bool wasGivenUp = wire.broken && !wire.why.empty();
        wire.GiveUpLocked(why);
        wire.readerDone = true;
        if (unregistered || m_bClosing)
            return;
        SArrival gone;
        gone.gone = true;
        gone.why = wasGivenUp ? wire.why : why;
        ArriveLocked(std::move(gone));
    }

    // Answers of requests sent and notices go to the interface thread; false ends the link.
    bool Handle(SFrame frame, bool& unregistered, std::string& why)
    {
        SWire& wire = *m_pWire;
        std::lock_guard lock(wire.mutex);
        SArrival arrival;
        switch (frame.type) {
        case FrameType::Ack:
        case FrameType::Nak:
        case FrameType::Data: {
            auto it = wire.pending.find(frame.req);
            if (it == wire.pending.end())
                return true;   // nobody asked for it
            arrival.request = it->second;
            arrival.answer = true;
            wire.pending.erase(it);
            break;
        }
        case FrameType::AdvData: {
            auto it = wire.advAt.find({frame.conv, frame.text1});
            if (it != wire.advAt.end()) {
                wire.inbox[it->second].frame.text2 = std::move(frame.text2);   // the newest value wins
                return true;
            }
            wire.advAt[{frame.conv, frame.text1}] = wire.inbox.size();
            break;
        }
        case FrameType::ConvEnd:
            break;
        case FrameType::Unregister:
            unregistered = true;
            break;
        default:
            why = "broken frame: unexpected frame";
            return false;
        }
        if (wire.inbox.size() >= kMaxInbox) {
            why = "the server floods the client";
            return false;
        }
        arrival.frame = std::move(frame);
        ArriveLocked(std::move(arrival));
        return true;
    }

    // Queues an arrival; one call at a time drains the inbox on the instance's thread.
    void ArriveLocked(SArrival arrival)
    {
        SWire& wire = *m_pWire;
        wire.inbox.push_back(std::move(arrival));
        if (wire.drainPosted)
            return;
        wire.drainPosted = true;
        m_post([pState = m_pState, pWire = m_pWire] {
            if (pState->alive)
                pState->Drain(*pWire);
        });
    }

    std::shared_ptr<SWire> m_pWire;
    std::shared_ptr<SState> m_pState;
    Dispatcher m_post;
    std::atomic<bool> m_bClosing{false};
    std::thread m_reader;
    std::thread m_writer;
};

CDdeInstance::CDdeInstance() = default;

CDdeInstance::~CDdeInstance()
{
    Uninitialize();
}

bool CDdeInstance::Fail(unsigned error)
{
    DdeSetLastError(m_idInst, error);
    return false;
}

bool CDdeInstance::Initialize(DdeCallback callback, Dispatcher post)
{
    if (m_pState)
        return Fail(DMLERR_DLL_USAGE);
    m_idInst = g_nextInstance++;
    m_pState = std::make_shared<SState>();
    m_pState->callback = std::move(callback);
    m_post = std::move(post);
    return true;
}

bool CDdeInstance::Uninitialize()
{
    if (!m_pState)
        return Fail(DMLERR_DLL_USAGE);
    m_pState->alive = false;
    m_pState->callback = nullptr;
    m_links.clear();   // joins the readers
    m_retired.clear();
    m_pState.reset();
    return true;
}

HSZ CDdeInstance::CreateStringHandle(const std::string& text)
{
    if (!m_pState) {
        Fail(DMLERR_DLL_USAGE);
        return 0;
    }
    auto it = m_pState->handles.find(text);
    if (it != m_pState->handles.end()) {
        ++m_strings[it->second].second;
        return it->second;
    }
    const HSZ hsz = m_nextHsz++;
    m_strings[hsz] = {text, 1};
    m_pState->handles[text] = hsz;
    return hsz;
}

bool CDdeInstance::FreeStringHandle(HSZ hsz)
{
    auto it = m_strings.find(hsz);
    if (!m_pState || it == m_strings.end())
        return Fail(DMLERR_INVALIDPARAMETER);
    if (--it->second.second == 0) {
        m_pState->handles.erase(it->second.first);
        m_strings.erase(it);
    }
    return true;
}

bool CDdeInstance::QueryString(HSZ hsz, std::string& text) const
{
    auto it = m_strings.find(hsz);
    if (it == m_strings.end())
        return false;
    text = it->second.first;
    return true;
}

CDdeInstance::CLink* CDdeInstance::LinkFor(const std::string& service)
{
    std::erase_if(m_retired, [](const std::unique_ptr<CLink>& pLink) { return pLink->ReaderDone(); });
    auto it = m_links.find(service);
    if (it != m_links.end()) {
        if (!it->second->Gone())
            return it->second.get();
        // Its reader goes on until it has handed over what the bridge sent last and the end of
        // the link's conversations.
        m_retired.push_back(std::move(it->second));
        m_links.erase(it);
    }
    if (!IsValidServiceName(service))
        return nullptr;
    const int fd = OpenSocket(service);
    if (fd < 0)
        return nullptr;
    auto pLink = std::make_unique<CLink>(fd, m_nextLink++, m_pState, m_post);
    if (!pLink->Wire().Send(SFrame{FrameType::Hello, 0, kProtocolVersion, service, {}}, {FrameType::Hello, 0}))
        return nullptr;
    CLink* p = pLink.get();
    m_links[service] = std::move(pLink);
    return p;
}

CDdeInstance::CLink* CDdeInstance::LinkOf(uint32_t serial)
{
    for (auto& [service, p] : m_links)
        if (p->Serial() == serial)
            return p.get();
    return nullptr;
}

HCONV CDdeInstance::Connect(HSZ hszService, HSZ hszTopic)
{
    std::string service, topic;
    if (!m_pState || !QueryString(hszService, service) || !QueryString(hszTopic, topic)) {
        Fail(m_pState ? DMLERR_INVALIDPARAMETER : DMLERR_DLL_USAGE);
        return 0;
    }
    CLink* pLink = LinkFor(service);
    if (!pLink) {
        Fail(DMLERR_NO_CONV_ESTABLISHED);
        return 0;
    }
    const HCONV conv = m_pState->nextConv++;
    m_pState->convs[conv] = {pLink->Serial(), 0, {}};
    if (!pLink->Wire().Send(SFrame{FrameType::Connect, 0, 0, topic, {}}, {FrameType::Connect, conv})) {
        m_pState->convs.erase(conv);
        Fail(DMLERR_NO_CONV_ESTABLISHED);
        return 0;
    }
    return conv;
}

bool CDdeInstance::Exchange(HCONV conv, int nFrameType, HSZ hszItem)
{
    if (!m_pState)
        return Fail(DMLERR_DLL_USAGE);
    auto it = m_pState->convs.find(conv);
    std::string item;
    if (it == m_pState->convs.end() || (hszItem != 0 && !QueryString(hszItem, item)))
        return Fail(DMLERR_NO_CONV_ESTABLISHED);
    CLink* pLink = LinkOf(it->second.link);
    if (!pLink || pLink->Closed())
        return Fail(DMLERR_SERVER_DIED);
    SFrame frame{static_cast<FrameType>(nFrameType), 0, it->second.remote, item, {}};
    if (it->second.remote == 0) {
        it->second.deferred.push_back(std::move(frame));   // goes out once the server opened it
        return true;
    }
    const SPending what{frame.type, conv};
    return pLink->Wire().Send(std::move(frame), what) || Fail(DMLERR_SERVER_DIED);
}

bool CDdeInstance::AdviseStart(HCONV conv, HSZ hszItem)
{
    return Exchange(conv, static_cast<int>(FrameType::AdvStart), hszItem);
}

bool CDdeInstance::AdviseStop(HCONV conv, HSZ hszItem)
{
    return Exchange(conv, static_cast<int>(FrameType::AdvStop), hszItem);
}

bool CDdeInstance::Disconnect(HCONV conv)
{
    if (!Exchange(conv, static_cast<int>(FrameType::Disconnect), 0))
        return false;
    m_pState->convs.erase(conv);
    return true;
}

} // namespace zb::dde
