// Origins (scheme and host, optionally a port) of the outside pages that the stock popup and
// the document search open. Each is one setting with its default; tests point them at a local
// server. The paths and query keys that follow an origin are fixed by their users.
#pragma once

#include <string>

struct CWebLinkSettings {
    std::string strPortalQuote = "https://finance.yahoo.co.jp";      // quotes and news of a stock
    std::string strPortalProfile = "https://profile.yahoo.co.jp";    // company profiles
    std::string strPortalNews = "https://news.yahoo.co.jp";          // news search
    std::string strPortalBoard = "http://textream.yahoo.co.jp";      // message boards
    std::string strRakuten = "https://www.rakuten-sec.co.jp";
    std::string strNikkei = "https://www.nikkei.com";
    std::string strReuters = "https://jp.reuters.com";
    std::string strGoogleWeb = "https://www.google.com";
    std::string strGoogleNews = "https://news.google.com";
    std::string strIfis = "http://kabuyoho.ifis.co.jp";
    // The statutory document search (its root page and the search under it).
    std::string strEdinet = "https://disclosure.edinet-fsa.go.jp";
    // The longest wait of the document search for one page; past it the search ends.
    int nPageWaitSec = 60;
    // The pause before another look for a search field that a page adds late.
    int nFieldRetryMs = 500;

    // The settings every caller reads.
    static CWebLinkSettings& Current();
};
