#pragma once
// One HTTP or HTTPS exchange over libcurl: the caller's own header block, redirects followed,
// no content decoding (the body arrives as the server sent it), an in-memory cookie jar on
// request, and a caller-controlled abort (checked by libcurl's progress callback, so a
// request stops within a second of being asked to).

#include <curl/curl.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zb {

struct CUrlParts {
    std::string scheme;   // "http" or "https", lower case
    std::string host;
    std::string object;   // path and query
    uint16_t port = 0;
    bool https = false;
};

// Splits an absolute http or https URL; false for anything else.
bool SplitHttpUrl(const std::string& url, CUrlParts& parts);
// Where an http or https URL leads, as a report names it: its host, with the port when that is
// not the scheme's own ("127.0.0.1:8080"); anything else whole.
std::string UrlAddress(const std::string& url);

struct CInetRequestInfo {
    std::string url;
    std::vector<std::string> headers;   // header lines in the order they are sent, no line ends
    bool post = false;
    std::string body;                   // sent with its own length when post
    bool cookies = false;               // send and store cookies through the process jar
    uint32_t readSize = 2048;           // bytes per read
    std::string caFile;                 // extra trust anchors; empty: the system's
    long maxRedirects = 20;
    // The origin is configured as local: it may redirect to this machine or the private network
    // (otherwise only to its own address and port there).
    bool localRedirects = false;
    // When set, asked for the URL of each followed redirect before its request is sent; false
    // refuses the redirect (RedirectFailed) and nothing is sent there.
    std::function<bool(const std::string& url)> allowRedirect;
};

enum class EInetOutcome {
    Ok,
    Reset,            // the connection was reset (or closed) before an answer arrived
    RedirectFailed,   // redirect loop, to a scheme other than http(s), to a local address or by allowRedirect refused
    SendFailed,       // any other failure before an answer arrived
    ReadFailed,       // the answer broke off while its body was read
    BodyTooLarge,     // the body sink refused more bytes
    Aborted,          // the caller asked to stop
};

enum class EInetPhase { Resolving, Connected, Receiving, Complete };

struct CInetResult {
    EInetOutcome outcome = EInetOutcome::Ok;
    int code = 0;                     // libcurl's result code
    std::string message;              // libcurl's text for a failure
    long status = 0;                  // HTTP status of the final answer, 0 without one
    std::string contentType;          // empty when the server sent none
    std::string contentEncoding;
    std::string rawHeaders;           // status line and header lines of the final answer, CR LF each
    // A redirect the program refused: where it led (the address, or the address and port) and
    // whether it was refused as a local address.
    std::string refusedTarget;
    bool bRefusedAsLocal = false;
};

// What failed, as the user reads it: Japanese, naming the host ("ホストが見つかりません（example.jp）").
// The library's own text stays in the result for the logs.
std::string InetFailureText(const CInetResult& result, const std::string& host);
// An answer with an error status, in the same words.
std::string HttpStatusText(long status, const std::string& host);

class IInetEvents {
public:
    virtual ~IInetEvents() = default;
    // Receives the body chunk by chunk; false refuses it (the request ends BodyTooLarge).
    virtual bool OnBody(const char* data, size_t size) = 0;
    // Polled during the exchange; false stops it (Aborted).
    virtual bool KeepGoing() = 0;
    virtual void OnPhase(EInetPhase phase, const std::string& detail) {}
};

class CInetRequest {
public:
    CInetRequest();
    ~CInetRequest();
    CInetRequest(const CInetRequest&) = delete;
    CInetRequest& operator=(const CInetRequest&) = delete;

    CInetResult Perform(const CInetRequestInfo& info, IInetEvents& events);

private:
    struct Exchange;
    static size_t OnWrite(char* data, size_t size, size_t count, void* exchange);
    static size_t OnHeader(char* data, size_t size, size_t count, void* exchange);
    static int OnProgress(void* exchange, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    static curl_socket_t OnOpenSocket(void* exchange, curlsocktype purpose, curl_sockaddr* address);
    static int OnPrereq(void* exchange, char* ip, char*, int, int);
    static bool RedirectAllowed(const Exchange& exchange);
    void Configure(const CInetRequestInfo& info, Exchange& exchange, curl_slist* headers);
    static CInetResult Classify(CURL* easy, CURLcode code, const Exchange& exchange);

    CURL* m_easy = nullptr;
    char m_error[CURL_ERROR_SIZE] = {};
};

}  // namespace zb
