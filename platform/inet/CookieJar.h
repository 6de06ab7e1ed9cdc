#pragma once
// The process-wide in-memory cookie jar that HTTP requests share (a libcurl share handle
// guarded by one lock per shared kind of data).

#include <curl/curl.h>

#include <mutex>

namespace zb {

class CCookieJar {
public:
    static CCookieJar& Instance();

    // Lets an easy handle send and store cookies through the jar.
    void Attach(CURL* easy);
    // Forgets every cookie.
    void Clear();

    CCookieJar(const CCookieJar&) = delete;
    CCookieJar& operator=(const CCookieJar&) = delete;

private:
    CCookieJar();
    ~CCookieJar();

    static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* self);
    static void Unlock(CURL*, curl_lock_data data, void* self);

    CURLSH* m_share = nullptr;
    std::mutex m_locks[CURL_LOCK_DATA_LAST];
};

}  // namespace zb
