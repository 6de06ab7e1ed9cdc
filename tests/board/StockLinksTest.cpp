// The stock popup's web addresses and which of its items each kind of stock allows.
#include "app/model/WebLinkSettings.h"
#include "board/model/StockLinks.h"
#include "core/VornTool.h"
#include "res/CommandIds.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace cmd;

// Short origins, so that each address shows which setting it came from.
CWebLinkSettings Hosts()
{
    // News pages of a single stock are expected under the quote origin "pq"; "pn" appears only in
    // the search by name.
    CWebLinkSettings h;
    h.strPortalQuote = "https://pq";
    h.strPortalProfile = "https://pp";
    h.strPortalNews = "https://pn";
    h.strPortalBoard = "http://pb";
    h.strRakuten = "https://rk";
    h.strNikkei = "https://nk";
    h.strReuters = "https://rt";
    h.strGoogleWeb = "https://gw";
    h.strGoogleNews = "https://gn";
    h.strIfis = "http://if";
    return h;
}

// Each kana or kanji is three UTF-8 bytes and so three escapes, for example "ト" is %E3%83%88. The
// blank becomes %20, not "+", and the "&" becomes %26 so that it cannot start a new parameter.
const char* const kName = "%E3%83%88%E3%83%A8%E3%82%BF%20%E8%87%AA%E5%8B%95%E8%BB%8A%26"; // "トヨタ 自動車&"

} // namespace

TEST(StockLinks, AddressOfEveryLinkForStocksAndIndices)
{
    // Columns: a stock of the Prime market, NIKKEI_AVE, TOPIX, JASDAQ; all named "トヨタ 自動車&".
    struct {
        // The command whose address is made; the four columns after it hold the expected address
        // for each code, in the order of the codes array below.
        int nId;
        const char* stock;
        // The index has several spellings: 998407.O for the portal's quote, 998407 without suffix
        // for its board, n225 or .N225 elsewhere, and the plain code NIKKEI_AVE where no
        // translation is made.
        const char* nikkei;
        // An empty text means that no address exists, as for the Nikkei quote of TOPIX and JASDAQ.
        // Rakuten's quote page of TOPIX is a page of its own, topx.html, while its other pages
        // take ric=topix.
        const char* topix;
        // JASDAQ is the one index whose Rakuten quote uses the ordinary stock page, with ric=jds
        // instead of a code with ".T".
        const char* jasdaq;
    } cases[] = {
        {ID_LINK_QUOTE_PORTAL, "https://pq/quote/7203.T", "https://pq/quote/998407.O", "https://pq/quote/998405.T",
         "https://pq/quote/23337.T"},
        {ID_LINK_QUOTE_RAKUTEN, "https://rk/web/market/search/quote.html?ric=7203.T", "https://rk/web/market/data/n225.html",
         "https://rk/web/market/data/topx.html", "https://rk/web/market/search/quote.html?ric=jds"},
        {ID_LINK_QUOTE_NIKKEI, "https://nk/nkd/company/?scode=7203", "https://nk/markets/worldidx/chart/nk225/", "", ""},
        {ID_LINK_QUOTE_REUTERS, "https://rt/companies/7203.T", "https://rt/quote/.N225", "https://rt/quote/.TOPX",
         "https://rt/companies/.JSD"},
        {ID_LINK_NEWS_PORTAL, "https://pq/quote/7203/news", "https://pq/quote/NIKKEI_AVE/news",
         "https://pq/quote/TOPIX/news", "https://pq/quote/JASDAQ/news"},
        {ID_LINK_NEWS_RAKUTEN, "https://rk/web/market/search/news.html?ric=7203.T",
         "https://rk/web/market/search/news.html?ric=n225", "https://rk/web/market/search/news.html?ric=topix",
         "https://rk/web/market/search/news.html?ric=jds"},
        {ID_LINK_NEWS_REUTERS, "https://rt/companies/7203.T/news", "https://rt/companies/.N225/news",
         "https://rt/companies/.TOPX/news", "https://rt/companies/.JSD/news"},
        {ID_LINK_NEWS_NIKKEI, "https://nk/nkd/company/news/?scode=7203&ba=1",
         "https://nk/nkd/company/news/?scode=NIKKEI_AVE&ba=1", "https://nk/nkd/company/news/?scode=TOPIX&ba=1",
         "https://nk/nkd/company/news/?scode=JASDAQ&ba=1"},
        {ID_LINK_PROFILE_PORTAL, "https://pp/fundamental/7203", "https://pp/fundamental/NIKKEI_AVE",
         "https://pp/fundamental/TOPIX", "https://pp/fundamental/JASDAQ"},
        {ID_LINK_PROFILE_RAKUTEN, "https://rk/web/market/search/profile.html?ric=7203.T",
         "https://rk/web/market/search/profile.html?ric=n225", "https://rk/web/market/search/profile.html?ric=topix",
         "https://rk/web/market/search/profile.html?ric=jds"},
        {ID_LINK_FINANCE_RAKUTEN, "https://rk/web/market/search/performance.html?ric=7203.T",
         "https://rk/web/market/search/performance.html?ric=n225",
         "https://rk/web/market/search/performance.html?ric=topix",
         "https://rk/web/market/search/performance.html?ric=jds"},
        {ID_LINK_RATING_IFIS, "http://if/index.php?id=100&action=tp1&sa=report&bcode=7203",
         "http://if/index.php?id=100&action=tp1&sa=report&bcode=NIKKEI_AVE",
         "http://if/index.php?id=100&action=tp1&sa=report&bcode=TOPIX",
         "http://if/index.php?id=100&action=tp1&sa=report&bcode=JASDAQ"},
        {ID_LINK_RATING_RAKUTEN, "https://rk/web/market/search/forecast.html?ric=7203.T",
         "https://rk/web/market/search/forecast.html?ric=n225", "https://rk/web/market/search/forecast.html?ric=topix",
         "https://rk/web/market/search/forecast.html?ric=jds"},
        {ID_LINK_BOARD_PORTAL, "http://pb/rd/finance/7203", "http://pb/rd/finance/998407", "http://pb/rd/finance/998405",
         "http://pb/rd/finance/23337"},
    };
    CVornTool tool;
    const CWebLinkSettings hosts = Hosts();
    // The order must match the order of the columns, since k indexes both this array and expected.
    const char* const codes[] = {"7203", "NIKKEI_AVE", "TOPIX", "JASDAQ"};
    for (const auto& c : cases) {
        const char* const expected[] = {c.stock, c.nikkei, c.topix, c.jasdaq};
        for (int k = 0; k < 4; ++k) {
            // Code, name and market. The name is the same for all four, so a difference between
            // the columns can only come from the code.
            const SLinkStock stock{codes[k], "トヨタ 自動車&", "東証プライム"};
            EXPECT_EQ(CStockLinks::MakeURL(c.nId, stock, tool, hosts), expected[k]) << c.nId << " " << codes[k];
        }
    }
    // The name searches put in the name as UTF-8, percent-encoded, whatever the code.
    for (const char* code : codes) {
        // The market is left empty here: the searches depend on the name alone, and all four codes
        // must give the same address.
        const SLinkStock stock{code, "トヨタ 自動車&", ""};
        EXPECT_EQ(CStockLinks::MakeURL(ID_LINK_NEWS_SEARCH, stock, tool, hosts),
                  std::string("https://pn/search?p=") + kName + "&ei=utf-8");
        EXPECT_EQ(CStockLinks::MakeURL(ID_LINK_GOOGLE_NEWS, stock, tool, hosts),
                  std::string("https://gn/search?pz=1&hl=ja&q=") + kName + "&gl=JP&ceid=JP:ja");
        EXPECT_EQ(CStockLinks::MakeURL(ID_LINK_GOOGLE_WEB, stock, tool, hosts),
                  std::string("https://gw/search?q=") + kName + "&sclient=gws-wiz-serp");
    }
    // A code with characters that mean something in an address stays one value.
    EXPECT_EQ(CStockLinks::MakeURL(ID_LINK_QUOTE_NIKKEI, {"1&x=/..", "", ""}, tool, hosts),
              "https://nk/nkd/company/?scode=1%26x%3D%2F..");
    // An option rather than a link: for this id the answer is an empty address even with a valid
    // code.
    EXPECT_EQ(CStockLinks::MakeURL(ID_NEW_BROWSER, {"7203", "", ""}, tool, hosts), "");
}

TEST(StockLinks, ItemsDisabledByKindOfStock)
{
    CVornTool tool;
    // The items an index switches off. MakeURL still builds addresses for the link items among
    // them, as the table in the test above expects, so disabling is a separate decision and not a
    // result of an empty address.
    const std::vector<int> indexOff{ID_LINK_NEWS_PORTAL,     ID_LINK_NEWS_RAKUTEN,   ID_LINK_NEWS_REUTERS,
                                    ID_LINK_PROFILE_PORTAL,  ID_LINK_PROFILE_RAKUTEN, ID_LINK_FINANCE_RAKUTEN,
                                    ID_LINK_RATING_IFIS,     ID_LINK_RATING_RAKUTEN,  ID_EDINET_SECURITIES,
                                    ID_EDINET_HOLDINGS,      ID_EDINET_OTHERS};
    // TOPIX and JASDAQ lose one item more than NIKKEI_AVE: the Nikkei quote, for which MakeURL
    // returns an empty address.
    std::vector<int> indexNikkeiOff = indexOff;
    indexNikkeiOff.push_back(ID_LINK_QUOTE_NIKKEI);
    // With an empty code there is no stock to link to, so everything the popup owns is off except
    // the browser option, which needs no stock.
    std::vector<int> allButOption;
    for (int nId : CStockLinks::OwnItems())
        if (nId != ID_NEW_BROWSER)
            allButOption.push_back(nId);
    struct {
        const char* code;
        // The expected ids. "^DJI" expects none: it is not treated like the three indices above
        // but keeps all items, as an ordinary stock does.
        std::vector<int> off;
    } cases[] = {{"7203", {}}, {"NIKKEI_AVE", indexOff}, {"TOPIX", indexNikkeiOff},
                 {"JASDAQ", indexNikkeiOff}, {"", allButOption}, {"^DJI", {}}};
    // A non-const reference, because the expected list is sorted in place below.
    for (auto& c : cases) {
        std::vector<int> got = CStockLinks::DisabledItems(c.code, tool);
        // Both lists are sorted before the comparison, so the order in which DisabledItems returns
        // its ids is left open.
        std::sort(got.begin(), got.end());
        std::sort(c.off.begin(), c.off.end());
        EXPECT_EQ(got, c.off) << c.code;
    }
    // 26 items in all and 25 without the option: together the two counts prove that ID_NEW_BROWSER
    // is in the list exactly once. A new item in OwnItems means changing both numbers.
    EXPECT_EQ(CStockLinks::OwnItems().size(), 26u);
    EXPECT_EQ(allButOption.size(), 25u);
}

TEST(StockLinks, FavouriteLabels)
{
    EXPECT_EQ(CStockLinks::FavoriteLabel(""), "(名称未登録)");
    // A single blank counts as no name, just as the empty text does.
    EXPECT_EQ(CStockLinks::FavoriteLabel(" "), "(名称未登録)");
    EXPECT_EQ(CStockLinks::FavoriteLabel("四季報"), "四季報");
}
