#include "platform/dde/DdeClient.h"

#include "platform/DdeLastError.h"
#include "platform/dde/FeedWire.h"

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
#include <vector>

namespace zb::dde {

namespace {

std::atomic<uint32_t> g_nextInstance{1};
std::atomic<int> g_answerTimeoutMs{3000};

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

// What the instance and the events it posted share. Touched on the instance's thread only.
struct CDdeInstance::SState {
    struct SConv {
        uint32_t link = 0;     // serial of the link
        uint32_t remote = 0;   // the server's conversation number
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
            if (c.link == link && c.remote == remote)
                return conv;
        return 0;
    }
};

// One socket to one service and the thread that reads it.
class CDdeInstance::CLink {
public:
    CLink(int fd, uint32_t serial, std::shared_ptr<SState> pState, Dispatcher post)
        : m_fd(fd), m_serial(serial), m_pState(std::move(pState)), m_post(std::move(post))
    {
        m_reader = std::thread([this] { ReadLoop(); });
    }
    ~CLink()
    {
        m_bClosing = true;   // our own close is no news for the owner
        shutdown(m_fd, SHUT_RDWR);
        m_reader.join();
        close(m_fd);
    }

    uint32_t Serial() const { return m_serial; }
    bool Closed()
    {
        std::lock_guard lock(m_mutex);
        return m_closed;
    }

    // Sends a request and waits for its answer; nullopt when the link failed or timed out.
    std::optional<SFrame> Call(SFrame frame, unsigned* pError)
    {
        frame.req = ++m_lastReq;
        {
            std::lock_guard lock(m_mutex);
            if (m_closed) {
                *pError = DMLERR_SERVER_DIED;
                return std::nullopt;
            }
        }
        if (!WriteAll(m_fd, EncodeFrame(frame))) {
            *pError = DMLERR_SERVER_DIED;
            return std::nullopt;
        }
        std::unique_lock lock(m_mutex);
        const bool answered = m_cv.wait_for(lock, std::chrono::milliseconds(g_answerTimeoutMs.load()), [&] {
            return m_closed || m_answers.count(frame.req) != 0;
        });
        auto it = m_answers.find(frame.req);
        if (it == m_answers.end()) {
            *pError = answered ? DMLERR_SERVER_DIED : DMLERR_ADVACKTIMEOUT;
            // A server that does not answer is given up, so that the calls after this one
            // fail at once instead of waiting each in turn.
            if (!answered) {
                m_closed = true;
                m_why = "the server did not answer";
                shutdown(m_fd, SHUT_RDWR);
            }
            return std::nullopt;
        }
        SFrame answer = std::move(it->second);
        m_answers.erase(it);
        return answer;
    }

private:
    void ReadLoop()
    {
        std::string why;
        bool unregistered = false;
        for (;;) {
            std::string payload;
            if (!ReadFramePayload(m_fd, payload, why))
                break;
            std::string reason;
            std::optional<SFrame> frame = DecodePayload(payload, &reason);
            if (!frame) {
                why = "broken frame: " + reason;
                break;
            }
            if (!Handle(std::move(*frame), unregistered)) {
                why = "broken frame: unexpected frame";
                break;
            }
            if (unregistered)
                break;
        }
        // A broken peer is cut off; the owner hears that the service is gone.
        shutdown(m_fd, SHUT_RDWR);
        {
            std::lock_guard lock(m_mutex);
            m_closed = true;
            if (!m_why.empty())
                why = m_why;
        }
        m_cv.notify_all();
        if (!unregistered && !m_bClosing)
            Post(SDdeEvent{DdeEvent::Unregister, 0, 0, {}, {}, why});
    }

    // Answers go to the waiting call; notices to the owner. False for a frame a server never sends.
    bool Handle(SFrame frame, bool& unregistered)
    {
        switch (frame.type) {
        case FrameType::Ack:
        case FrameType::Nak:
        case FrameType::Data: {
            std::lock_guard lock(m_mutex);
            m_answers[frame.req] = std::move(frame);
            m_cv.notify_all();
            return true;
        }
        case FrameType::AdvData:
            Post(SDdeEvent{DdeEvent::AdvData, frame.conv, 0, std::move(frame.text1), std::move(frame.text2), {}});
            return true;
        case FrameType::ConvEnd:
            Post(SDdeEvent{DdeEvent::Disconnect, frame.conv, 0, {}, {}, {}});
            return true;
        case FrameType::Unregister:
            unregistered = true;
            Post(SDdeEvent{DdeEvent::Unregister, 0, 0, {}, std::move(frame.text1), {}});
            return true;
        default:
            return false;
        }
    }

    // Hands an event to the instance's thread, translating the server's conversation number.
    void Post(SDdeEvent event)
    {
        m_post([pState = m_pState, serial = m_serial, event = std::move(event)]() mutable {
            pState->Deliver(serial, std::move(event));
        });
    }

    int m_fd;
    uint32_t m_serial;
    std::shared_ptr<SState> m_pState;
    Dispatcher m_post;
    uint32_t m_lastReq = 0;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_closed = false;
    std::atomic<bool> m_bClosing{false};
    std::string m_why;   // why a call gave the link up
    std::map<uint32_t, SFrame> m_answers;
    std::thread m_reader;
};

CDdeInstance::CDdeInstance() = default;

CDdeInstance::~CDdeInstance()
{
    Uninitialize();
}

void CDdeInstance::SetAnswerTimeoutMs(int ms)
{
    g_answerTimeoutMs = ms;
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
    auto it = m_links.find(service);
    if (it != m_links.end() && !it->second->Closed())
        return it->second.get();
    if (it != m_links.end())
        m_links.erase(it);
    if (!IsValidServiceName(service))
        return nullptr;
    const int fd = OpenSocket(service);
    if (fd < 0)
        return nullptr;
    auto pLink = std::make_unique<CLink>(fd, m_nextLink++, m_pState, m_post);
    unsigned error = 0;
    std::optional<SFrame> answer = pLink->Call(SFrame{FrameType::Hello, 0, kProtocolVersion, service, {}}, &error);
    if (!answer || answer->type != FrameType::Ack)
        return nullptr;
    CLink* p = pLink.get();
    m_links[service] = std::move(pLink);
    return p;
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
    unsigned error = 0;
    std::optional<SFrame> answer = pLink->Call(SFrame{FrameType::Connect, 0, 0, topic, {}}, &error);
    if (!answer || answer->type != FrameType::Ack || answer->conv == 0) {
        Fail(answer ? DMLERR_NO_CONV_ESTABLISHED : error);
        return 0;
    }
    const HCONV conv = m_pState->nextConv++;
    m_pState->convs[conv] = {pLink->Serial(), answer->conv};
    return conv;
}

bool CDdeInstance::Exchange(HCONV conv, int nFrameType, HSZ hszItem, std::string* pValue)
{
    if (!m_pState)
        return Fail(DMLERR_DLL_USAGE);
    auto it = m_pState->convs.find(conv);
    std::string item;
    if (it == m_pState->convs.end() || (hszItem != 0 && !QueryString(hszItem, item)))
        return Fail(DMLERR_NO_CONV_ESTABLISHED);
    CLink* pLink = nullptr;
    for (auto& [service, p] : m_links)
        if (p->Serial() == it->second.link)
            pLink = p.get();
    if (!pLink)
        return Fail(DMLERR_SERVER_DIED);
    unsigned error = 0;
    std::optional<SFrame> answer =
        pLink->Call(SFrame{static_cast<FrameType>(nFrameType), 0, it->second.remote, item, {}}, &error);
    if (!answer)
        return Fail(error);
    if (answer->type == FrameType::Nak)
        return Fail(answer->conv != 0 ? answer->conv : DMLERR_NOTPROCESSED);
    if (pValue)
        *pValue = answer->text2;
    return true;
}

bool CDdeInstance::AdviseStart(HCONV conv, HSZ hszItem)
{
    return Exchange(conv, static_cast<int>(FrameType::AdvStart), hszItem, nullptr);
}

bool CDdeInstance::AdviseStop(HCONV conv, HSZ hszItem)
{
    return Exchange(conv, static_cast<int>(FrameType::AdvStop), hszItem, nullptr);
}

bool CDdeInstance::Request(HCONV conv, HSZ hszItem, std::string& value)
{
    return Exchange(conv, static_cast<int>(FrameType::Request), hszItem, &value);
}

bool CDdeInstance::Disconnect(HCONV conv)
{
    if (!Exchange(conv, static_cast<int>(FrameType::Disconnect), 0, nullptr))
        return false;
    m_pState->convs.erase(conv);
    return true;
}

} // namespace zb::dde
