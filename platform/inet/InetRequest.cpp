/*
 * Runs blocking HTTP and HTTPS exchanges on a libcurl handle kept between calls. Perform builds an
 * Exchange on its stack and Configure hands its address to the callbacks, which run inside
 * curl_easy_perform, report to the caller's IInetEvents and record why they stopped a transfer.
 * Classify reads those records before libcurl's own code, since a code alone cannot tell a refused
 * redirect from a failed connection. The text functions word a result for the user.
 */
#include "platform/inet/InetRequest.h"

#include "platform/inet/CookieJar.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>

namespace zb {

namespace {

std::string Lower(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 0x7F can be.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Trim(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return std::string(text);
}

// A part the URL does not have comes back as an empty string, so callers cannot tell it from a
// failed lookup. libcurl allocates the value, hence the copy and the curl_free.
std::string UrlPart(CURLU* url, CURLUPart part)
{
    char* value = nullptr;
    if (curl_url_get(url, part, &value, 0) != CURLUE_OK || !value) return {};
    std::string text(value);
    curl_free(value);
    return text;
}

}  // namespace

bool SplitHttpUrl(const std::string& text, CUrlParts& parts)
{
    std::unique_ptr<CURLU, void (*)(CURLU*)> url(curl_url(), curl_url_cleanup);
    if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return false;
    const std::string scheme = Lower(UrlPart(url.get(), CURLUPART_SCHEME));
    if (scheme != "http" && scheme != "https") return false;
    parts.scheme = scheme;
    parts.https = scheme == "https";
    parts.host = UrlPart(url.get(), CURLUPART_HOST);
    if (parts.host.empty()) return false;
    const std::string port = UrlPart(url.get(), CURLUPART_PORT);
    // libcurl has already rejected a port that is not a number up to 65535, so stoi has digits to
    // read and the cast loses nothing.
    parts.port = port.empty() ? (parts.https ? 443 : 80) : static_cast<uint16_t>(std::stoi(port));
    parts.object = UrlPart(url.get(), CURLUPART_PATH);
    const std::string query = UrlPart(url.get(), CURLUPART_QUERY);
    if (!query.empty()) parts.object += "?" + query;
    return true;
}

std::string UrlAddress(const std::string& url)
{
    CUrlParts parts;
    if (!SplitHttpUrl(url, parts)) return url;
    return parts.port == (parts.https ? 443 : 80) ? parts.host : parts.host + ":" + std::to_string(parts.port);
}

// Covers loopback, private, link-local, shared and unspecified ranges, working on the binary
// address so that different spellings of one address compare alike.
static bool IsLocalAddress(const std::string& ip)
{
    unsigned char a[16] = {};
    if (inet_pton(AF_INET, ip.c_str(), a) == 1) {
        return a[0] == 127 || a[0] == 10 || a[0] == 0 || (a[0] == 172 && (a[1] & 0xF0) == 16) ||
               (a[0] == 192 && a[1] == 168) || (a[0] == 169 && a[1] == 254) || (a[0] == 100 && (a[1] & 0xC0) == 64);
    }
    if (inet_pton(AF_INET6, ip.c_str(), a) != 1) return true;   // not an address: never trusted
    static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    if (std::equal(a, a + 12, mapped)) {
        char v4[INET_ADDRSTRLEN];
        return inet_ntop(AF_INET, a + 12, v4, sizeof v4) == nullptr || IsLocalAddress(v4);
    }
    const bool zeroHead = std::all_of(a, a + 15, [](unsigned char b) { return b == 0; });
    // Matches :: and ::1, then fc00::/7 (0xFD & 0xFE is 0xFC), then fe80::/10.
    return (zeroHead && a[15] <= 1) || (a[0] & 0xFE) == 0xFC || (a[0] == 0xFE && (a[1] & 0xC0) == 0x80);
}

// "address port" of a socket address libcurl is about to connect to.
static std::string PeerOf(const curl_sockaddr& address)
{
    char text[INET6_ADDRSTRLEN] = {};
    int port = 0;
    if (address.family == AF_INET) {
        const auto& in = reinterpret_cast<const sockaddr_in&>(address.addr);
        inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
        port = ntohs(in.sin_port);
    } else if (address.family == AF_INET6) {
        const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address.addr);
        inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
        port = ntohs(in6.sin6_port);
    }
    // Another address family leaves the text empty and yields " 0"; OnOpenSocket then passes an
    // empty address to IsLocalAddress, which counts it as local.
    return std::string(text) + " " + std::to_string(port);
}

// State of one Perform call, shared by the callbacks through their opaque pointer. It holds
// references to the caller's events and info, so it must not outlive that call.
struct CInetRequest::Exchange {
    IInetEvents& events;
    const CInetRequestInfo& info;
    CURL* easy;
    std::string rawHeaders;
    std::string contentEncoding;
    std::set<std::string> firstPeers;   // "address port" of the first request's connections
    bool redirectRefused = false;
    std::string refusedTarget{};        // the address of the refused redirect
    bool refusedAsLocal = false;
    // Set when OnBody turns a chunk down; aborted below is set when KeepGoing says stop during a
    // progress call. Classify needs both, because libcurl only reports that a callback failed.
    bool refused = false;
    bool aborted = false;
    // Keeps the Receiving phase to one report per exchange, at the first call of OnWrite.
    bool receiving = false;
};

CInetRequest::CInetRequest()
{
    CCookieJar::Instance();   // makes sure libcurl is initialised before the first handle
    m_easy = curl_easy_init();
}

CInetRequest::~CInetRequest() { curl_easy_cleanup(m_easy); }

size_t CInetRequest::OnWrite(char* data, size_t size, size_t count, void* opaque)
{
    auto& exchange = *static_cast<Exchange*>(opaque);
    const size_t bytes = size * count;
    if (!exchange.receiving) {
        exchange.receiving = true;
        exchange.events.OnPhase(EInetPhase::Receiving, {});
    }
    // libcurl takes a return value other than the byte count as a write error and ends the
    // transfer. An empty chunk returns 0 as its true count, so it is not a refusal.
    if (bytes == 0 || exchange.events.OnBody(data, bytes)) return bytes;
    exchange.refused = true;
    return 0;
}

// Keeps the header block of the latest answer: a status line starts a new block
// (a followed redirect or an interim answer).
size_t CInetRequest::OnHeader(char* data, size_t size, size_t count, void* opaque)
{
    auto& exchange = *static_cast<Exchange*>(opaque);
    const std::string_view line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
        exchange.rawHeaders.clear();
        exchange.contentEncoding.clear();
    }
    const std::string trimmed = Trim(line);
    // The blank line that ends a header block is not stored. The full original size is still
    // returned, since a smaller count would make libcurl fail the transfer.
    if (trimmed.empty()) return line.size();
    exchange.rawHeaders.append(trimmed).append("\r\n");
    const size_t colon = trimmed.find(':');
    // Header names are compared in lower case because HTTP treats them as case-insensitive; the
    // value keeps its case.
    if (colon != std::string::npos && Lower(trimmed.substr(0, colon)) == "content-encoding")
        exchange.contentEncoding = Trim(std::string_view(trimmed).substr(colon + 1));
    return line.size();
}

int CInetRequest::OnProgress(void* opaque, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto& exchange = *static_cast<Exchange*>(opaque);
    if (exchange.events.KeepGoing()) return 0;
    // The nonzero return ends the transfer with a general callback error, so the flag tells
    // Classify that the caller asked for it.
    exchange.aborted = true;
    return 1;
}

// The URL libcurl is about to request once it followed a redirect, put to the caller's rule.
bool CInetRequest::RedirectAllowed(const Exchange& exchange)
{
    if (!exchange.info.allowRedirect) return true;
    const char* url = nullptr;
    curl_easy_getinfo(exchange.easy, CURLINFO_EFFECTIVE_URL, &url);
    // Without a URL to show the rule, the redirect is refused.
    return url && exchange.info.allowRedirect(url);
}

// A page may redirect to its own server, but only a page of an origin configured as local may
// send the program to this machine or the private network: a spoofed page must not make the
// program query local services. The address is put to that rule before the socket is opened,
// so a refused redirect never reaches the local service, not even with a bare connection.
curl_socket_t CInetRequest::OnOpenSocket(void* opaque, curlsocktype purpose, curl_sockaddr* address)
{
    auto& exchange = *static_cast<Exchange*>(opaque);
    const std::string peer = PeerOf(*address);
    long redirects = 0;
    curl_easy_getinfo(exchange.easy, CURLINFO_REDIRECT_COUNT, &redirects);
    if (purpose == CURLSOCKTYPE_IPCXN && redirects == 0) {
        exchange.firstPeers.insert(peer);
    } else if (!exchange.info.localRedirects && exchange.firstPeers.count(peer) == 0 &&
               IsLocalAddress(peer.substr(0, peer.rfind(' ')))) {
        exchange.redirectRefused = true;
        exchange.refusedAsLocal = true;
        const char* url = nullptr;
        curl_easy_getinfo(exchange.easy, CURLINFO_EFFECTIVE_URL, &url);
        exchange.refusedTarget = url && *url ? url : peer;
        // libcurl sees this as a socket that could not be opened and reports a connection failure;
        // the flags set above let Classify report a refused redirect instead.
        return CURL_SOCKET_BAD;
    }
    return socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// Redirects that the caller's own rule refuses are refused before their request is sent.
int CInetRequest::OnPrereq(void* opaque, char* ip, char*, int, int)
{
    auto& exchange = *static_cast<Exchange*>(opaque);
    long redirects = 0;
    curl_easy_getinfo(exchange.easy, CURLINFO_REDIRECT_COUNT, &redirects);
    // The count is 0 for the first request, whose URL the caller chose itself, so the rule is
    // asked only about followed redirects.
    if (redirects > 0 && !RedirectAllowed(exchange)) {
        exchange.redirectRefused = true;
        const char* url = nullptr;
        curl_easy_getinfo(exchange.easy, CURLINFO_EFFECTIVE_URL, &url);
        exchange.refusedTarget = url ? url : "";
        return CURL_PREREQFUNC_ABORT;
    }
    // Runs before each request is sent, so a followed redirect reports Connected again, with the
    // new peer's address.
    exchange.events.OnPhase(EInetPhase::Connected, ip ? ip : "");
    return exchange.events.KeepGoing() ? CURL_PREREQFUNC_OK : CURL_PREREQFUNC_ABORT;
}

void CInetRequest::Configure(const CInetRequestInfo& info, Exchange& exchange, curl_slist* headers)
{
    // Returns the options to their defaults, so that a body, CA file or callback pointer of an
    // earlier Perform does not carry over. It has to come before every other option.
    curl_easy_reset(m_easy);
    // Perform takes an empty buffer to mean that libcurl left no text, so an old message must not
    // remain.
    m_error[0] = '\0';
    curl_easy_setopt(m_easy, CURLOPT_ERRORBUFFER, m_error);
    curl_easy_setopt(m_easy, CURLOPT_URL, info.url.c_str());
    curl_easy_setopt(m_easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(m_easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(m_easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(m_easy, CURLOPT_MAXREDIRS, info.maxRedirects);
    curl_easy_setopt(m_easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, headers);
    // The body reaches OnBody still compressed if the server compressed it; contentEncoding in the
    // result tells the caller how to decode it.
    curl_easy_setopt(m_easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
    // A readSize of 2048 is passed on as it is, while 100 is raised to 1024.
    curl_easy_setopt(m_easy, CURLOPT_BUFFERSIZE, static_cast<long>(std::max<uint32_t>(info.readSize, 1024)));
    if (info.post) {
        curl_easy_setopt(m_easy, CURLOPT_POST, 1L);
        // The explicit size lets the body contain zero bytes, which would otherwise end it early.
        // libcurl does not copy POSTFIELDS, so info.body must stay unchanged until the transfer
        // ends.
        curl_easy_setopt(m_easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(info.body.size()));
        curl_easy_setopt(m_easy, CURLOPT_POSTFIELDS, info.body.data());
    } else {
        curl_easy_setopt(m_easy, CURLOPT_HTTPGET, 1L);
    }
    if (info.cookies) CCookieJar::Instance().Attach(m_easy);
    if (!info.caFile.empty()) curl_easy_setopt(m_easy, CURLOPT_CAINFO, info.caFile.c_str());
    curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &CInetRequest::OnWrite);
    curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(m_easy, CURLOPT_HEADERFUNCTION, &CInetRequest::OnHeader);
    curl_easy_setopt(m_easy, CURLOPT_HEADERDATA, &exchange);
    // Progress reporting is off by default, and OnProgress would then never be called, leaving no
    // way to stop a stalled transfer.
    curl_easy_setopt(m_easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(m_easy, CURLOPT_XFERINFOFUNCTION, &CInetRequest::OnProgress);
    curl_easy_setopt(m_easy, CURLOPT_XFERINFODATA, &exchange);
    curl_easy_setopt(m_easy, CURLOPT_OPENSOCKETFUNCTION, &CInetRequest::OnOpenSocket);
    curl_easy_setopt(m_easy, CURLOPT_OPENSOCKETDATA, &exchange);
    curl_easy_setopt(m_easy, CURLOPT_PREREQFUNCTION, &CInetRequest::OnPrereq);
    curl_easy_setopt(m_easy, CURLOPT_PREREQDATA, &exchange);
}

std::string InetFailureText(const CInetResult& result, const std::string& host)
{
    // A refused redirect is the program's own refusal: it names where the page led and why.
    if (result.outcome == EInetOutcome::RedirectFailed && !result.refusedTarget.empty())
        return "転送先を拒否しました（" + result.refusedTarget +
               (result.bRefusedAsLocal ? "：このコンピュータか内部ネットワークのアドレスです）"
                                       : "：許可されていない転送先です）");
    const char* what = "通信に失敗しました";
    // The libcurl code picks the wording first, and the outcome counts only for codes not listed.
    // A body cut short with CURLE_PARTIAL_FILE, for example, reaches the default branch and is
    // worded as ReadFailed.
    switch (result.code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: what = "ホストが見つかりません"; break;
    case CURLE_COULDNT_CONNECT: what = "接続できません（拒否されたか到達できません）"; break;
    case CURLE_OPERATION_TIMEDOUT: what = "時間内に応答がありません"; break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_USE_SSL_FAILED: what = "TLS（暗号化通信）の接続に失敗しました"; break;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR: what = "接続が途中で切れました"; break;
    default:
        if (result.outcome == EInetOutcome::RedirectFailed) what = "許可されていない転送先です";
        else if (result.outcome == EInetOutcome::ReadFailed) what = "受信が途中で切れました";
        break;
    }
    return std::string(what) + "（" + host + "）";
}

// An error status does not fail the transfer: a complete 404 answer leaves Perform with outcome
// Ok, so the caller has to look at the status itself.
std::string HttpStatusText(long status, const std::string& host)
{
    return "サーバーがエラーを返しました（HTTP " + std::to_string(status) + ": " + host + "）";
}

CInetResult CInetRequest::Classify(CURL* easy, CURLcode code, const Exchange& exchange)
{
    CInetResult result;
    result.code = code;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.status);
    const char* type = nullptr;
    // The string belongs to the handle, so it is copied into the result before Perform may destroy
    // that handle.
    if (curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) result.contentType = type;
    result.contentEncoding = exchange.contentEncoding;
    result.rawHeaders = exchange.rawHeaders;
    if (code == CURLE_OK) return result;

    long redirects = 0;
    curl_easy_getinfo(easy, CURLINFO_REDIRECT_COUNT, &redirects);
    if (exchange.redirectRefused) {
        result.outcome = EInetOutcome::RedirectFailed;
        result.refusedTarget = exchange.refusedTarget;
        result.bRefusedAsLocal = exchange.refusedAsLocal;
    }
    else if (exchange.aborted)
        result.outcome = EInetOutcome::Aborted;
    else if (exchange.refused)
        result.outcome = EInetOutcome::BodyTooLarge;
    else if (code == CURLE_TOO_MANY_REDIRECTS || (code == CURLE_UNSUPPORTED_PROTOCOL && redirects > 0))
        result.outcome = EInetOutcome::RedirectFailed;
    else if (result.status != 0)
        result.outcome = EInetOutcome::ReadFailed;
    else if (code == CURLE_GOT_NOTHING || code == CURLE_RECV_ERROR || code == CURLE_SEND_ERROR)
        result.outcome = EInetOutcome::Reset;
    else
        result.outcome = EInetOutcome::SendFailed;
    return result;
}

CInetResult CInetRequest::Perform(const CInetRequestInfo& info, IInetEvents& events)
{
    // The members not listed keep their default initialisers, so every flag starts false.
    Exchange exchange{events, info, m_easy, {}, {}, {}};
    curl_slist* headers = nullptr;
    for (const std::string& line : info.headers) headers = curl_slist_append(headers, line.c_str());
    headers = curl_slist_append(headers, "Expect:");   // no 100-continue round trip for POST
    Configure(info, exchange, headers);

    CUrlParts parts;
    // A URL that does not split is still handed to libcurl, which reports the failure; the phase
    // then shows the whole URL.
    events.OnPhase(EInetPhase::Resolving, SplitHttpUrl(info.url, parts) ? parts.host : info.url);
    const CURLcode code = curl_easy_perform(m_easy);
    CInetResult result = Classify(m_easy, code, exchange);
    if (code != CURLE_OK) result.message = m_error[0] ? m_error : curl_easy_strerror(code);
    // The handle outlives the list, so it must let go of the pointer before the list is freed.
    curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    if (code == CURLE_OK) {
        events.OnPhase(EInetPhase::Complete, {});
    } else {
        // A handle that failed is not used again: libcurl 7.88 can crash on the next
        // transfer of a handle whose redirect was refused.
        curl_easy_cleanup(m_easy);
        m_easy = curl_easy_init();
    }
    return result;
}

}  // namespace zb
