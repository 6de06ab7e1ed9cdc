/*
 * Lets libcurl handles share one set of cookies held in memory: the constructor builds a share
 * handle whose lock callbacks lead back to this object, and Attach joins a handle to it.
 */
#include "platform/inet/CookieJar.h"

namespace zb {

CCookieJar& CCookieJar::Instance()
{
    static CCookieJar jar;
    return jar;
}

CCookieJar::CCookieJar()
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    m_share = curl_share_init();
    curl_share_setopt(m_share, CURLSHOPT_LOCKFUNC, &CCookieJar::Lock);
    curl_share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, &CCookieJar::Unlock);
    curl_share_setopt(m_share, CURLSHOPT_USERDATA, this);
    curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
}

CCookieJar::~CCookieJar() { curl_share_cleanup(m_share); }

void CCookieJar::Lock(CURL*, curl_lock_data data, curl_lock_access, void* self)
{
    // The kind of data indexes m_locks, so each kind has its own mutex.
    static_cast<CCookieJar*>(self)->m_locks[data].lock();
}

void CCookieJar::Unlock(CURL*, curl_lock_data data, void* self)
{
    static_cast<CCookieJar*>(self)->m_locks[data].unlock();
}

void CCookieJar::Attach(CURL* easy)
{
    curl_easy_setopt(easy, CURLOPT_SHARE, m_share);
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");   // switches the cookie engine on
}

void CCookieJar::Clear()
{
    // The cookies belong to the share, so a short-lived handle joined to it can erase them.
    CURL* easy = curl_easy_init();
    Attach(easy);
    curl_easy_setopt(easy, CURLOPT_COOKIELIST, "ALL");
    curl_easy_cleanup(easy);
}

}  // namespace zb
