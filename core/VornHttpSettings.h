#pragma once
// Settings of the HTTP download engine. An engine copies them when it is built, so a change
// affects engines built afterwards. The waits are the engine's fixed pauses; tests shorten them.

#include <cstddef>
#include <string>
#include <vector>

class CErrorReporter;
class CProfileStore;

struct CVornHttpSettings {
    // Origins (scheme, host and port) of the outside services; tests point them at a local
    // server. Every address of a service is its origin followed by a fixed path.
    // The finance portal: a 999 answer from it means that it restricts our access.
    std::string strPortalOrigin = "https://finance.yahoo.co.jp";
    // The portal's older history listing and its stocks pages.
    std::string strHistoryOrigin = "https://info.finance.yahoo.co.jp";
    std::string strStocksOrigin = "https://stocks.finance.yahoo.co.jp";
    // The maker's data service (date file, lists, version file).
    std::string strMakerOrigin = "https://data.zembrax.jp";
    // The exchange's pages (index table, quote template).
    std::string strExchangeOrigin = "https://www.jpx.co.jp";
    // The newspaper's stock search.
    std::string strNewspaperOrigin = "https://www.asahi.com";
    // The news sites whose latest-news lists the headline window shows; their list pages and
    // the links of their relative items are under these origins.
    std::string strNewsNikkeiOrigin = "https://www.nikkei.com";
    std::string strNewsMainichiOrigin = "http://mainichi.jp";
    std::string strNewsAsahiOrigin = "http://www.asahi.com";
    std::string strNewsYomiuriOrigin = "http://www.yomiuri.co.jp";
    std::string strNewsSankeiOrigin = "http://www.sankei.com";
    std::string strNewsYahooOrigin = "https://news.yahoo.co.jp";
    // A 503 answer from an address under this one stops the batch.
    std::string strGoogleFinanceUrl = "https://www.google.com/finance";
    // Cap on the received body and on its decoded form.
    size_t nMaxBodyBytes = 64u << 20;
    // Extra trust anchors for HTTPS (a PEM file); empty: the system's.
    std::string strCaFile;
    long nMaxRedirects = 20;
    // The longest one run of a request may take, however slowly its body arrives; past it the
    // run ends as a stalled one does (restarted up to the request's time-out retries). 0: none.
    int nRequestDeadlineSec = 600;
    // Origins ("scheme://host:port") whose pages may redirect to this machine or the private
    // network; any other page may only redirect there to its own server.
    std::vector<std::string> localOrigins;

    int nResetPauseMs = 4000;       // before reconnecting after a connection reset
    int nSendFailPauseMs = 3000;    // before reopening after another send failure
    int nStatus500PauseMs = 4000;   // before resending after status 500
    int nGzipPauseMs = 3000;        // before resending after a body that could not be decoded
    int nStallStopWaitMs = 6000;    // for a stalled worker to stop
    int nAbortGraceSec = 5;         // for a worker to finish by itself during an abort
    int nAbortStopWaitMs = 5000;    // for an aborted worker to stop
    int nAbortNowStopWaitMs = 300;  // the same for a stop at once; then it is left to end alone

    bool IsLocalOrigin(const std::string& url) const;

    // The profile section that may name other origins for the outside services, so that a
    // user can point the program at any service that speaks the same protocol.
    static constexpr const char* kServicesSection = "Services";
    // Takes the origins that section names (keys Maker, Portal, History, Stocks, Exchange,
    // Newspaper, NewsNikkei, NewsMainichi, NewsAsahi, NewsYomiuri, NewsSankei, NewsYahoo); a
    // value that is not an http or https origin (scheme, host, optional port, nothing after)
    // is refused with a report and the built-in origin stays. Writes nothing.
    void ReadOrigins(const CProfileStore& store, CErrorReporter& reporter);

    // The settings new engines take.
    static CVornHttpSettings& Current();
    // True when `url` lies under `base` (an origin, or an origin with a path): the same
    // scheme, host and port, and `base`'s path continued only at a "/", "?" or "#".
    static bool IsUnder(const std::string& url, const std::string& base);
};
