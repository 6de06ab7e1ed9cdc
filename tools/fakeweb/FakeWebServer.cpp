/*
 * Answers HTTP requests from a table of handlers and keeps a record of each one. For plain HTTP,
 * CServer peeks at the raw header block, publishes the connection through a thread-local pointer
 * and lets cpp-httplib parse and answer through CSocketStream, which can swallow the answer or cut
 * a header line out of it. The handler set up in the constructor logs the request, asks Dispatch()
 * for an answer and turns its stall, trickle and chunk settings into a content provider. The Add
 * functions are short forms of Route(). m_lock guards the routes, the record and the stop flag,
 * which also ends pauses early.
 */
#include "tools/fakeweb/FakeWebServer.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace {

// Limit for a single wait on the socket, and for the sum of the short sleeps in PeekHead().
constexpr int kIoTimeoutMs = 5000;

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    // For " gzip " the first kept position is 1 and the last is 4, so 4 - 1 + 1 = 4 characters
    // remain.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool PollFor(int sock, short events, int timeoutMs)
{
    pollfd fd{sock, events, 0};
    // A hang-up or socket error also counts as ready, and the following recv() or send() then
    // reports it. A time-out and a failed poll both give false.
    return ::poll(&fd, 1, timeoutMs) > 0;
}

// What one connection's handler needs to know of it: the header block as it arrived, and
// whether the answer is to be a reset instead.
struct CConnection {
    int sock = -1;
    std::string rawHead;
    // Set by the route handler, then read by the stream to drop the answer and by CServer to
    // choose how to close.
    bool reset = false;
    bool noContentType = false;
};

// cpp-httplib gives every body a Content-Type; an answer that must have none carries this
// one, which the stream takes out again.
const std::string kNoContentType = "x-fakeweb/none";
// Must match the header line byte for byte as the library writes it, or the stream will not find
// it.
const std::string kNoContentTypeLine = "Content-Type: " + kNoContentType + "\r\n";

// The library hands a route handler only the request and the response, so this is how it reaches
// its connection; both run on the same pool thread. It stays null on the TLS server, which does
// not go through CServer.
thread_local CConnection* t_connection = nullptr;

// Waits until the request's header block has arrived and returns it without consuming it.
std::string PeekHead(int sock)
{
    std::string buffer(64 * 1024, '\0');
    // Counts the 2 ms sleeps, not the time spent in poll, which makes at most 2500 rounds. The
    // sleep is needed because peeked bytes stay in the socket, so poll returns at once while the
    // block is still incomplete.
    for (int waited = 0; waited < kIoTimeoutMs; waited += 2) {
        if (!PollFor(sock, POLLIN, kIoTimeoutMs)) return {};
        const ssize_t n = ::recv(sock, buffer.data(), buffer.size(), MSG_PEEK);
        if (n <= 0) return {};
        const size_t end = std::string_view(buffer.data(), static_cast<size_t>(n)).find("\r\n\r\n");
        // Keeps the line end of the last header and drops the blank line. In "GET / HTTP/1.1\r\nA:
        // b\r\n\r\n" the match is at 20, so 22 characters are returned.
        if (end != std::string::npos) return buffer.substr(0, end + 2);
        // A full buffer without the end of the block cannot improve, since the next peek would
        // return the same bytes.
        if (static_cast<size_t>(n) == buffer.size()) return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return {};
}

void SplitHead(const std::string& head, CFakeRequest& request)
{
    std::istringstream lines(head);
    std::string line;
    // Skips the request line, which is no header field.
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        request.headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
    }
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened looks the same as an empty one; AddFixture() answers 404 for
    // both.
    if (!in) return {};
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A socket stream for cpp-httplib that swallows the answer of a connection to be reset.
class CSocketStream : public httplib::Stream {
public:
    explicit CSocketStream(CConnection& connection) : m_conn(connection) {}
    bool is_readable() const override { return PollFor(m_conn.sock, POLLIN, kIoTimeoutMs); }
    bool is_writable() const override { return PollFor(m_conn.sock, POLLOUT, kIoTimeoutMs); }
    ssize_t read(char* ptr, size_t size) override
    {
        if (!is_readable()) return -1;
        return ::recv(m_conn.sock, ptr, size, 0);
    }
    ssize_t write(const char* ptr, size_t size) override
    {
        // Claims that all was sent, so the library finishes the request normally while the client
        // receives nothing.
        if (m_conn.reset) return static_cast<ssize_t>(size);
        if (m_conn.noContentType) {
            std::string data(ptr, size);
            // The search covers one write call, so the line has to lie whole within it. Calls
            // before the match go out unchanged.
            const size_t line = data.find(kNoContentTypeLine);
            if (line != std::string::npos) {
                data.erase(line, kNoContentTypeLine.size());
                // Cleared after the first match, so the same text in a body is left alone.
                m_conn.noContentType = false;
                // Reports the size the library passed in, not the shorter one sent; a smaller
                // number would look like a partial write and the tail would be sent again.
                return SendAll(data) ? static_cast<ssize_t>(size) : -1;
            }
        }
        if (!is_writable()) return -1;
        // Without MSG_NOSIGNAL, a client that has closed its end would kill the process with
        // SIGPIPE. A partial send is returned as it is, and the library continues from there.
        return ::send(m_conn.sock, ptr, size, MSG_NOSIGNAL);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(::getpeername, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { Address(::getsockname, ip, port); }
    socket_t socket() const override { return m_conn.sock; }

private:
    bool SendAll(const std::string& data)
    {
        // Repeats until all is out, because the caller can report only full success or failure for
        // the changed text.
        for (size_t sent = 0; sent < data.size();) {
            if (!is_writable()) return false;
            const ssize_t n = ::send(m_conn.sock, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    void Address(int (*query)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const
    {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        query(m_conn.sock, reinterpret_cast<sockaddr*>(&address), &length);
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
        ip = text;
        port = ntohs(address.sin_port);
    }

    CConnection& m_conn;
};

}  // namespace

// cpp-httplib's server with one request per connection, so that the raw header block of every
// request can be read before the library parses it.
class CFakeWebServer::CServer : public httplib::Server {
private:
    // Takes over the socket and closes it in both endings. The header block must be peeked before
    // process_request(), which consumes it.
    bool process_and_close_socket(socket_t sock) override
    {
        CConnection connection;
        connection.sock = sock;
        connection.rawHead = PeekHead(sock);
        t_connection = &connection;
        CSocketStream stream(connection);
        bool closed = false;
        // The answers are sent exactly as the routes give them: no compression of our own.
        const bool ok = process_request(stream, true, closed,
                                        [](httplib::Request& req) { req.headers.erase("Accept-Encoding"); });
        // The pool thread goes on to other connections, and this one is a local object, so the
        // pointer must not outlive it.
        t_connection = nullptr;
        if (connection.reset) {
            // Lingering with a time of zero makes close() discard unsent data and send a TCP reset
            // instead of the normal end.
            const linger abortive{1, 0};
            ::setsockopt(sock, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        } else {
            ::shutdown(sock, SHUT_RDWR);
        }
        ::close(sock);
        return ok;
    }
};

std::string CFakeRequest::Header(const std::string& name) const
{
    const std::string key = Lower(name);
    // Returns at the first match, so for a repeated field the later values are found only in
    // headers.
    for (const auto& [field, value] : headers)
        if (Lower(field) == key) return value;
    return {};
}

bool CFakeRequest::HasHeader(const std::string& name) const
{
    const std::string key = Lower(name);
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return Lower(h.first) == key; });
}

CFakeWebServer::CFakeWebServer(bool tls) : m_fTls(tls)
{
    if (tls)
        m_server = std::make_unique<httplib::SSLServer>((FixtureDir() + "tls/server.pem").c_str(),
                                                        (FixtureDir() + "tls/server.key").c_str());
    else
        m_server = std::make_unique<CServer>();
    // An answer that stalls or trickles holds its thread while it sleeps; with 32 threads, other
    // requests are still served beside it.
    m_server->new_task_queue = [] { return new httplib::ThreadPool(32); };
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        CFakeRequest request;
        request.method = req.method;
        request.target = req.target;
        request.path = req.path;
        const size_t q = req.target.find('?');
        if (q != std::string::npos) request.query = req.target.substr(q + 1);
        request.body = req.body;
        request.arrived = std::chrono::steady_clock::now();
        // The library keeps headers in a sorted map, so arrival order comes from the raw block;
        // without a connection pointer the map is all there is.
        if (t_connection) {
            request.rawHead = t_connection->rawHead;
            SplitHead(request.rawHead, request);
        } else {
            for (const auto& [field, value] : req.headers) request.headers.emplace_back(field, value);
        }
        // Logged before the answer is made, so a client that has seen its answer, a stall or a
        // reset finds its request in the record.
        Log(request);
        CFakeResponse answer = Dispatch(request);
        if (answer.reset) {
            if (t_connection) t_connection->reset = true;
            return;
        }
        res.status = answer.status;
        if (answer.contentType.empty() && t_connection) {
            answer.contentType = kNoContentType;
            t_connection->noContentType = true;
        }
        for (const auto& [field, value] : answer.headers) res.set_header(field.c_str(), value);
        // The library calls the provider after this handler has returned, so the body is shared
        // with it rather than held in a local.
        auto body = std::make_shared<std::string>(Expand(answer.body));
        // A pause point beyond the end moves to the end: 100 with a 10-byte body becomes 10.
        // Whether to stall is taken from the unclamped value, because the default would be clamped
        // as well.
        const size_t stallAfter = std::min(answer.stallAfter, body->size());
        const bool stalls = answer.stallAfter != std::string::npos;
        // Called repeatedly with the number of body bytes sent so far. With 10 bytes and a stall
        // after 4, offset 0 sends 4 bytes; offset 4 pauses, then either fails to close the
        // connection or sends the other 6.
        auto provide = [this, body, stallAfter, stalls, answer](size_t offset, httplib::DataSink& sink) {
            // Trickling goes before the stall rules while bytes remain: 5 bytes at 20 ms each take
            // at least 100 ms. A pause cut short by stopping returns false and ends the answer.
            if (answer.trickleMs > 0 && offset < body->size())
                return Sleep(answer.trickleMs) && sink.write(body->data() + offset, 1);
            if (stalls && offset < stallAfter) return sink.write(body->data() + offset, stallAfter - offset);
            if (stalls && offset == stallAfter && (!Sleep(answer.stallMs) || answer.stallThenClose)) return false;
            if (offset < body->size()) sink.write(body->data() + offset, body->size() - offset);
            // A chunked body has no announced length, so the end must be signalled; a sized one
            // ends when its bytes are out.
            if (answer.chunked) sink.done();
            return true;
        };
        if (answer.chunked) {
            res.set_chunked_content_provider(answer.contentType, provide);
        } else if (stalls || answer.trickleMs > 0) {
            // Announces the full length even when the answer will be cut, so the client can tell
            // that bytes are missing.
            res.set_content_provider(body->size(), answer.contentType,
                                     [provide](size_t offset, size_t, httplib::DataSink& sink) {
                                         return provide(offset, sink);
                                     });
        } else {
            res.set_content(*body, answer.contentType.c_str());
        }
    };
    // One pattern takes all paths, and Dispatch() does the real matching, so routes can change
    // while the library's own table stays fixed.
    m_server->Get(".*", handler);
    m_server->Post(".*", handler);
    // Binding happens here rather than in the thread, so the port is known when the constructor
    // returns.
    m_nPort = m_server->bind_to_any_port("127.0.0.1");
    // The wait that follows matters for the destructor: stop() has no effect on a server that is
    // not yet running, and the join would then never end.
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

CFakeWebServer::~CFakeWebServer()
{
    // Comes first, as the listening thread waits for its pool before it ends, and a sleeping
    // answer would delay the join by its whole pause.
    WakeStalls();
    m_server->stop();
    m_thread.join();
}

std::string CFakeWebServer::Origin() const
{
    return (m_fTls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(m_nPort);
}

std::string CFakeWebServer::Url(const std::string& target) const { return Origin() + target; }

std::string CFakeWebServer::Expand(const std::string& text) const
{
    static const std::string kOrigin = "{{ORIGIN}}";
    std::string out = text;
    for (size_t pos = out.find(kOrigin); pos != std::string::npos; pos = out.find(kOrigin, pos))
        out.replace(pos, kOrigin.size(), Origin());
    return out;
}

std::string CFakeWebServer::FixtureDir() { return std::string(ZB_FAKEWEB_FIXTURES) + "/"; }

std::string CFakeWebServer::TestCaFile() { return FixtureDir() + "tls/ca.pem"; }

void CFakeWebServer::Route(const std::string& path, FakeHandler handler)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_routes[path] = std::move(handler);
}

CFakeResponse CFakeWebServer::Dispatch(const CFakeRequest& request)
{
    // The handler is copied under the lock and called without it, so it may itself call Route() or
    // Requests(), and replacing the route meanwhile does not destroy the running copy.
    FakeHandler handler;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const auto it = m_routes.find(request.path);
        if (it != m_routes.end()) handler = it->second;
    }
    if (handler) return handler(request);
    CFakeResponse missing;
    missing.status = 404;
    missing.contentType = "text/html";
    missing.body = "<html><body>Not Found</body></html>";
    return missing;
}

void CFakeWebServer::Log(const CFakeRequest& request)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_requests.push_back(request);
}

// Returns true after the full pause and false when the server is stopping; the predicate also
// covers a stop that came before the wait.
bool CFakeWebServer::Sleep(int ms)
{
    std::unique_lock<std::mutex> guard(m_lock);
    return !m_stallWake.wait_for(guard, std::chrono::milliseconds(ms), [this] { return m_fStopping; });
}

void CFakeWebServer::WakeStalls()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Never set back, so pauses that begin later also end at once with false.
        m_fStopping = true;
    }
    m_stallWake.notify_all();
}

void CFakeWebServer::AddPage(const std::string& path, const std::string& body, const std::string& contentType,
                             int status)
{
    // Captures copies, because the handler outlives the arguments of this call.
    Route(path, [=](const CFakeRequest&) {
        CFakeResponse answer;
        answer.status = status;
        answer.contentType = contentType;
        answer.body = body;
        return answer;
    });
}

void CFakeWebServer::AddFixture(const std::string& path, const std::string& file, const std::string& contentType)
{
    // The empty check comes before the look at the first character; an absolute path is used as it
    // is.
    const std::string full = !file.empty() && file[0] == '/' ? file : FixtureDir() + file;
    Route(path, [=](const CFakeRequest&) {
        CFakeResponse answer;
        answer.contentType = contentType;
        answer.body = ReadWholeFile(full);
        if (answer.body.empty()) answer.status = 404;
        return answer;
    });
}

void CFakeWebServer::AddGzipPage(const std::string& path, const std::string& body, const std::string& contentType,
                                 CGzipFixture::EVariant variant, bool chunked)
{
    // The origin is filled in before compression, since the marker could not be found in the
    // packed bytes. This is done once, when the route is added.
    const std::string encoded = CGzipFixture::Make(Expand(body), variant);
    Route(path, [=](const CFakeRequest&) {
        CFakeResponse answer;
        answer.contentType = contentType;
        answer.body = encoded;
        answer.chunked = chunked;
        answer.headers.emplace_back("Content-Encoding", "gzip");
        return answer;
    });
}

void CFakeWebServer::AddStall(const std::string& path, const std::string& body, const std::string& contentType,
                              size_t afterBytes, int stallMs)
{
    Route(path, [=](const CFakeRequest&) {
        CFakeResponse answer;
        answer.contentType = contentType;
        answer.body = body;
        answer.stallAfter = afterBytes;
        answer.stallMs = stallMs;
        answer.stallThenClose = true;
        return answer;
    });
}

void CFakeWebServer::AddStatus(const std::string& path, int status, const std::string& body)
{
    AddPage(path, body, "text/html", status);
}

void CFakeWebServer::AddReset(const std::string& path)
{
    Route(path, [](const CFakeRequest&) {
        CFakeResponse answer;
        answer.reset = true;
        return answer;
    });
}

void CFakeWebServer::AddRedirect(const std::string& path, const std::string& location, int status)
{
    // The location needs its own expansion, as the general handler expands only the body.
    Route(path, [=, this](const CFakeRequest&) {
        CFakeResponse answer;
        answer.status = status;
        answer.headers.emplace_back("Location", Expand(location));
        return answer;
    });
}

// The target is the path itself, so following the redirect leads back here until the client gives
// up.
void CFakeWebServer::AddRedirectLoop(const std::string& path) { AddRedirect(path, path); }

void CFakeWebServer::AddSetCookie(const std::string& path, const std::string& cookie, const std::string& body)
{
    Route(path, [=](const CFakeRequest&) {
        CFakeResponse answer;
        answer.contentType = "text/html";
        answer.body = body;
        answer.headers.emplace_back("Set-Cookie", cookie);
        return answer;
    });
}

std::vector<CFakeRequest> CFakeWebServer::Requests() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_requests;
}

std::vector<CFakeRequest> CFakeWebServer::RequestsTo(const std::string& path) const
{
    std::vector<CFakeRequest> matching;
    // Requests() returns a copy that lives as long as the loop, so moving entries out of it leaves
    // the record untouched.
    for (CFakeRequest& request : Requests())
        if (request.path == path) matching.push_back(std::move(request));
    return matching;
}

size_t CFakeWebServer::CountOf(const std::string& path) const { return RequestsTo(path).size(); }

void CFakeWebServer::ClearRequests()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_requests.clear();
}
