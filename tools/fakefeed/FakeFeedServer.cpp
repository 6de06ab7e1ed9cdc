/*
 * Runs a Unix socket server with one acceptor thread and one thread per connection. Each client
 * thread reads a frame, Answer() decodes it, changes the shared conversation and advise tables,
 * and sends one reply, while the test's own thread calls Push(), DropTopic() or Shutdown() to send
 * unasked frames. m_mutex guards the shared tables and flags, and m_cv wakes held answers and the
 * waiting functions. Frames are written after m_mutex is released, under the client's own write
 * lock. Clients stay in m_clients after they disconnect, and their descriptors are closed only in
 * the destructor, after the threads are joined.
 */
#include "tools/fakefeed/FakeFeedServer.h"

#include "platform/dde/DdeClient.h"
#include "platform/dde/FeedWire.h"

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

using namespace zb::dde;

// State of one connection, shared by its thread and the callers that push to it. Apart from
// writeMutex and the descriptor, the members are read and changed under the server's m_mutex.
struct CFakeFeedServer::SClient {
    int fd = -1;
    bool bOpen = true;
    // Keeps frames whole: an answer from the client's thread and a push from another thread would
    // otherwise mix their bytes on the socket.
    std::mutex writeMutex;
    // conversation -> topic, and the items it advises
    std::map<uint32_t, std::string> convs;
    std::map<uint32_t, std::set<std::string>> advised;

    void Send(const std::string& bytes)
    {
        std::lock_guard lock(writeMutex);
        WriteAll(fd, bytes);
    }
};


CFakeFeedServer::CFakeFeedServer(std::string service) : m_service(std::move(service))
{
    const std::string folder = SocketFolder();
    if (folder.empty())
        throw std::runtime_error("no XDG_RUNTIME_DIR for the feed socket");
    // The result is not looked at, because the folder usually exists already; if it is really
    // missing, bind() fails below and throws.
    mkdir(folder.c_str(), 0700);
    m_path = SocketPath(folder, m_service);
    // A socket file left by an earlier run would make bind() fail with "address in use".
    unlink(m_path.c_str());
    m_listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Copies at most one byte less than the field holds, so the zero from the initialisation above
    // still ends the path.
    std::strncpy(addr.sun_path, m_path.c_str(), sizeof(addr.sun_path) - 1);
    if (m_listenFd < 0 || bind(m_listenFd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0 ||
        listen(m_listenFd, 16) != 0)
        throw std::runtime_error("cannot listen on " + m_path);
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

CFakeFeedServer::~CFakeFeedServer()
{
    {
        // The flag and the shutdowns happen under one lock, so AcceptLoop() either has its client
        // in the list here or sees the flag and closes the new descriptor itself.
        std::lock_guard lock(m_mutex);
        m_bStopping = true;
        for (auto& pClient : m_clients)
            shutdown(pClient->fd, SHUT_RDWR);
    }
    m_cv.notify_all();
    if (m_listenFd >= 0)
        shutdown(m_listenFd, SHUT_RDWR);
    // The acceptor is the one thread that appends to m_threads and m_clients, so it must end
    // before they are walked without the lock.
    m_acceptor.join();
    for (std::thread& t : m_threads)
        t.join();
    // Closed after the joins: a descriptor closed earlier could be reused by the system while a
    // client thread still reads from it.
    for (auto& pClient : m_clients)
        close(pClient->fd);
    if (m_listenFd >= 0)
        close(m_listenFd);
    unlink(m_path.c_str());
}

void CFakeFeedServer::AcceptTopics(std::vector<std::string> topics)
{
    std::lock_guard lock(m_mutex);
    m_topics = std::set<std::string>(topics.begin(), topics.end());
}

void CFakeFeedServer::AcceptLoop()
{
    for (;;) {
        const int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // An interrupted call or a client that gave up while queued says nothing about the
            // listener, so accepting goes on; other errors, such as the destructor's shutdown, end
            // the loop.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        std::lock_guard lock(m_mutex);
        if (m_bStopping) {
            close(fd);
            return;
        }
        auto pClient = std::make_shared<SClient>();
        pClient->fd = fd;
        m_clients.push_back(pClient);
        m_threads.emplace_back([this, pClient] { ServeClient(pClient); });
    }
}

void CFakeFeedServer::ServeClient(std::shared_ptr<SClient> pClient)
{
    for (;;) {
        std::string payload;
        std::string why;
        if (!ReadFramePayload(pClient->fd, payload, why))
            break;
        Answer(*pClient, payload);
    }
    {
        // Drops the conversations of a connection that ended without disconnecting, so the counts
        // fall back and Push() no longer finds it. No stop entries are logged for these items.
        std::lock_guard lock(m_mutex);
        pClient->advised.clear();
        pClient->convs.clear();
        pClient->bOpen = false;
        shutdown(pClient->fd, SHUT_RDWR);
    }
    m_cv.notify_all();
}

void CFakeFeedServer::Answer(SClient& client, const std::string& payload)
{
    std::optional<SFrame> request = DecodePayload(payload, nullptr);
    {
        std::unique_lock lock(m_mutex);
        // The frame is already read when the thread waits here, and one thread serves the
        // connection, so later frames stay in the socket and keep their order. Stopping also ends
        // the wait, or the destructor's join would hang.
        m_cv.wait(lock, [this] { return !m_bHold || m_bStopping; });
    }
    // A payload that cannot be decoded has no request number to answer, so the connection is
    // ended; the next read in ServeClient() then fails and cleans up.
    if (!request) {
        shutdown(client.fd, SHUT_RDWR);
        return;
    }
    // The reply repeats the request number so that the client can match it. A refusal reuses the
    // conv field for the error code.
    SFrame answer{FrameType::Ack, request->req, 0, {}, {}};
    auto refuse = [&answer](unsigned error) {
        answer.type = FrameType::Nak;
        answer.conv = error;
    };
    {
        std::lock_guard lock(m_mutex);
        auto conv = client.convs.find(request->conv);
        const bool bKnownConv = conv != client.convs.end();
        switch (request->type) {
        case FrameType::Hello:
            if (request->text1 != m_service || request->conv != kProtocolVersion)
                refuse(DMLERR_NOTPROCESSED);
            break;
        case FrameType::Connect:
            if (!m_topics.empty() && m_topics.count(request->text1) == 0) {
                refuse(DMLERR_NO_CONV_ESTABLISHED);
            } else {
                // One counter serves all clients, so a conversation number is not shared between
                // connections: if the first client gets 1, the next connect from anywhere gets 2.
                answer.conv = m_nextConv++;
                client.convs[answer.conv] = request->text1;
            }
            break;
        case FrameType::AdvStart:
            if (!bKnownConv) {
                refuse(DMLERR_NO_CONV_ESTABLISHED);
            } else {
                client.advised[request->conv].insert(request->text1);
                m_log.push_back({conv->second, request->text1, true});
            }
            break;
        case FrameType::AdvStop:
            // erase() returns 0 for an item that is not advised, so a second stop for the same
            // item is refused and not logged.
            if (!bKnownConv || client.advised[request->conv].erase(request->text1) == 0)
                refuse(DMLERR_NOTPROCESSED);
            else
                m_log.push_back({conv->second, request->text1, false});
            break;
        case FrameType::Request:
            if (!bKnownConv) {
                refuse(DMLERR_NO_CONV_ESTABLISHED);
            } else {
                auto value = m_values.find({conv->second, request->text1});
                if (value == m_values.end()) {
                    refuse(DMLERR_NOTPROCESSED);
                } else {
                    answer.type = FrameType::Data;
                    answer.text2 = value->second;
                }
            }
            break;
        case FrameType::Disconnect:
            if (!bKnownConv) {
                refuse(DMLERR_NO_CONV_ESTABLISHED);
            } else {
                // Items still advised are logged as stopped first, while conv still points to the
                // topic name; erasing the conversation invalidates that iterator.
                for (const std::string& item : client.advised[request->conv])
                    m_log.push_back({conv->second, item, false});
                client.advised.erase(request->conv);
                client.convs.erase(conv);
            }
            break;
        default:
            refuse(DMLERR_NOTPROCESSED);
            break;
        }
    }
    m_cv.notify_all();
    client.Send(EncodeFrame(answer));
}

int CFakeFeedServer::Push(const std::string& topic, const std::string& item, const std::string& value)
{
    // Targets are gathered under the lock and served after it, so a client that reads slowly does
    // not block the other threads on m_mutex. The shared pointers keep the clients alive
    // meanwhile.
    std::vector<std::pair<std::shared_ptr<SClient>, uint32_t>> targets;
    {
        std::lock_guard lock(m_mutex);
        m_values[{topic, item}] = value;
        for (auto& pClient : m_clients)
            for (auto& [conv, t] : pClient->convs)
                if (t == topic && pClient->advised[conv].count(item))
                    targets.emplace_back(pClient, conv);
    }
    for (auto& [pClient, conv] : targets)
        pClient->Send(EncodeFrame(SFrame{FrameType::AdvData, 0, conv, item, value}));
    return static_cast<int>(targets.size());
}

void CFakeFeedServer::DropTopic(const std::string& topic)
{
    std::vector<std::pair<std::shared_ptr<SClient>, uint32_t>> ended;
    {
        std::lock_guard lock(m_mutex);
        for (auto& pClient : m_clients) {
            for (auto it = pClient->convs.begin(); it != pClient->convs.end();) {
                if (it->second != topic) {
                    ++it;
                    continue;
                }
                // The number is saved before the erase, and erase() supplies the next iterator, as
                // the old one is no longer valid.
                ended.emplace_back(pClient, it->first);
                pClient->advised.erase(it->first);
                it = pClient->convs.erase(it);
            }
        }
    }
    for (auto& [pClient, conv] : ended)
        pClient->Send(EncodeFrame(SFrame{FrameType::ConvEnd, 0, conv, {}, {}}));
}

void CFakeFeedServer::Shutdown()
{
    std::vector<std::shared_ptr<SClient>> clients;
    {
        std::lock_guard lock(m_mutex);
        clients = m_clients;
        for (auto& pClient : m_clients) {
            // Cleared before the Unregister frame goes out, so a client that reacts to it finds no
            // conversation left here.
            pClient->convs.clear();
            pClient->advised.clear();
        }
    }
    for (auto& pClient : clients) {
        pClient->Send(EncodeFrame(SFrame{FrameType::Unregister, 0, 0, m_service, {}}));
        shutdown(pClient->fd, SHUT_RDWR);
    }
    // With the path gone, new clients cannot find the service by name; the listening descriptor
    // itself is closed in the destructor.
    unlink(m_path.c_str());
    m_cv.notify_all();
}

void CFakeFeedServer::HoldAnswers(bool bHold)
{
    {
        std::lock_guard lock(m_mutex);
        m_bHold = bHold;
    }
    m_cv.notify_all();
}

void CFakeFeedServer::SendRaw(const std::string& bytes)
{
    std::vector<std::shared_ptr<SClient>> clients;
    {
        std::lock_guard lock(m_mutex);
        clients = m_clients;
    }
    for (auto& pClient : clients)
        pClient->Send(bytes);
}

std::vector<CFakeFeedServer::SAdvise> CFakeFeedServer::AdviseLog() const
{
    std::lock_guard lock(m_mutex);
    return m_log;
}

size_t CFakeFeedServer::AdvisedCount() const
{
    std::lock_guard lock(m_mutex);
    return AdvisedCountLocked();
}

// The caller must hold m_mutex. The wait predicate below runs with it locked, and locking a
// std::mutex twice in one thread is undefined.
size_t CFakeFeedServer::AdvisedCountLocked() const
{
    size_t n = 0;
    for (const auto& pClient : m_clients)
        for (const auto& [conv, items] : pClient->advised)
            n += items.size();
    return n;
}

bool CFakeFeedServer::WaitForAdvised(size_t n, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    // Tests for equality, not for a minimum: with n = 2, a count of 3 keeps waiting until one item
    // is stopped.
    return m_cv.wait_for(lock, timeout, [&] { return AdvisedCountLocked() == n; });
}

size_t CFakeFeedServer::ClientCount() const
{
    std::lock_guard lock(m_mutex);
    size_t n = 0;
    for (const auto& pClient : m_clients)
        n += pClient->bOpen ? 1 : 0;
    return n;
}

bool CFakeFeedServer::WaitForClients(size_t n, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_cv.wait_for(lock, timeout, [&] {
        size_t open = 0;
        for (const auto& pClient : m_clients)
            open += pClient->bOpen ? 1 : 0;
        return open == n;
    });
}

bool CFakeFeedServer::WaitUntilRead(std::chrono::milliseconds timeout) const
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int unread = 0;
        {
            std::lock_guard lock(m_mutex);
            for (const auto& pClient : m_clients) {
                int queued = 0;
                // On a Unix socket this queue shrinks only as the peer reads, so zero means that
                // all was taken. Connections that have ended are left out.
                if (pClient->bOpen && ioctl(pClient->fd, SIOCOUTQ, &queued) == 0)
                    unread += queued;
            }
        }
        if (unread == 0)
            return true;
        // Checked after the count, so even a zero time-out looks at the queues once.
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
