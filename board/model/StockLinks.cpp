/*
 * Builds the web addresses behind a stock's link commands and decides which commands are
 * unavailable for a given code. MakeURL joins a base address from the settings with a path and the
 * stock's code or name, encoded for use in a URL. The three index codes held by CVornTool get
 * special treatment, since pages about companies do not fit them. The command lists here must be
 * kept in step: a new link needs its case in MakeURL and its entry in both OwnItems and
 * IsLinkItem, and in DisabledItems if it makes no sense for an index.
 */
#include "board/model/StockLinks.h"

#include "app/model/WebLinkSettings.h"
#include "app/model/WebServices.h"
#include "core/VornTool.h"
#include "res/CommandIds.h"

#include <algorithm>

namespace {

// Site numbers of CVornTool::ChangeSiteCode.
constexpr int kSitePortal = 0;
constexpr int kSiteReuters = 7;
constexpr int kSiteRakuten = 8;

std::string Enc(const std::string& strText) { return CWebServices::EncodeUrlValue(strText); }

// The code is first put into the form the site expects, then encoded; the other way round, the
// conversion would be given escaped text.
std::string Site(CVornTool& tool, const SLinkStock& s, int nSite)
{
    return Enc(tool.ChangeSiteCode(s.strCode, s.strMarket, nSite));
}

// The portal's message board number of the index pages.
std::string BoardNumber(const SLinkStock& s, const CVornTool& tool)
{
    // The indexes have fixed board numbers in place of a code; other stocks use their own code.
    if (s.strCode == tool.m_strIdxNikkei)
        return "998407";
    if (s.strCode == tool.m_strIdxTopix)
        return "998405";
    if (s.strCode == tool.m_strIdxJasdaq)
        return "23337";
    return Enc(s.strCode);
}

} // namespace

const std::vector<int>& CStockLinks::OwnItems()
{
    using namespace cmd;
    // Built on the first call and shared from then on, so callers get a reference that stays
    // valid. DisabledItems derives its list for an empty code from this one, so a command added
    // here is also disabled when no stock is chosen.
    static const std::vector<int> s_items{
        ID_LINK_QUOTE_PORTAL, ID_LINK_QUOTE_RAKUTEN, ID_LINK_QUOTE_NIKKEI, ID_LINK_QUOTE_REUTERS,
        ID_EDINET_SECURITIES, ID_EDINET_HOLDINGS, ID_EDINET_OTHERS,
        ID_LINK_NEWS_PORTAL, ID_LINK_NEWS_RAKUTEN, ID_LINK_NEWS_REUTERS, ID_LINK_NEWS_NIKKEI,
        ID_LINK_NEWS_SEARCH, ID_LINK_GOOGLE_NEWS, ID_LINK_GOOGLE_WEB,
        ID_LINK_PROFILE_PORTAL, ID_LINK_PROFILE_RAKUTEN, ID_LINK_FINANCE_RAKUTEN,
        ID_LINK_RATING_IFIS, ID_LINK_RATING_RAKUTEN, ID_LINK_BOARD_PORTAL,
        kFavorite[0], kFavorite[1], kFavorite[2], ID_NEW_BROWSER, ID_COPY_CODE, ID_COPY_NAME};
    return s_items;
}

bool CStockLinks::IsLinkItem(int nId)
{
    using namespace cmd;
    // The same 17 commands that have a case in MakeURL. The EDINET, favourite, new browser and
    // copy commands of OwnItems are left out, and MakeURL gives an empty string for them.
    static const int kLinks[] = {
        ID_LINK_QUOTE_PORTAL, ID_LINK_QUOTE_RAKUTEN, ID_LINK_QUOTE_NIKKEI, ID_LINK_QUOTE_REUTERS,
        ID_LINK_NEWS_PORTAL, ID_LINK_NEWS_RAKUTEN, ID_LINK_NEWS_REUTERS, ID_LINK_NEWS_NIKKEI,
        ID_LINK_NEWS_SEARCH, ID_LINK_GOOGLE_NEWS, ID_LINK_GOOGLE_WEB, ID_LINK_PROFILE_PORTAL,
        ID_LINK_PROFILE_RAKUTEN, ID_LINK_FINANCE_RAKUTEN, ID_LINK_RATING_IFIS, ID_LINK_RATING_RAKUTEN,
        ID_LINK_BOARD_PORTAL};
    return std::find(std::begin(kLinks), std::end(kLinks), nId) != std::end(kLinks);
}

// An empty result means there is no page for that command and stock, so the caller must test for
// it before opening anything. The base addresses are joined as they are and the paths start with a
// slash, so a base must not end in one.
std::string CStockLinks::MakeURL(int nId, const SLinkStock& s, CVornTool& tool, const CWebLinkSettings& h)
{
    using namespace cmd;
    const std::string& code = s.strCode;
    const bool bNikkei = code == tool.m_strIdxNikkei;
    const bool bTopix = code == tool.m_strIdxTopix;
    const bool bJasdaq = code == tool.m_strIdxJasdaq;
    switch (nId) {
    case ID_LINK_QUOTE_PORTAL:
        return h.strPortalQuote + "/quote/" + Site(tool, s, kSitePortal);
    case ID_LINK_QUOTE_RAKUTEN:
        // TOPIX and the Nikkei average have fixed pages here; JASDAQ has none and takes the normal
        // path with its converted code.
        if (bTopix)
            return h.strRakuten + "/web/market/data/topx.html";
        if (bNikkei)
            return h.strRakuten + "/web/market/data/n225.html";
        return h.strRakuten + "/web/market/search/quote.html?ric=" + Site(tool, s, kSiteRakuten);
    case ID_LINK_QUOTE_NIKKEI:
        if (bNikkei)
            return h.strNikkei + "/markets/worldidx/chart/nk225/";
        // No page for these two indexes; DisabledItems disables the command for the same pair, and
        // the two places must agree.
        if (bTopix || bJasdaq)
            return {};
        return h.strNikkei + "/nkd/company/?scode=" + Enc(code);
    case ID_LINK_QUOTE_REUTERS:
        if (bTopix)
            return h.strReuters + "/quote/.TOPX";
        if (bNikkei)
            return h.strReuters + "/quote/.N225";
        return h.strReuters + "/companies/" + Site(tool, s, kSiteReuters);
    case ID_LINK_NEWS_PORTAL:
        return h.strPortalQuote + "/quote/" + Enc(code) + "/news";
    case ID_LINK_NEWS_RAKUTEN:
        return h.strRakuten + "/web/market/search/news.html?ric=" + Site(tool, s, kSiteRakuten);
    case ID_LINK_NEWS_REUTERS:
        return h.strReuters + "/companies/" + Site(tool, s, kSiteReuters) + "/news";
    case ID_LINK_NEWS_NIKKEI:
        return h.strNikkei + "/nkd/company/news/?scode=" + Enc(code) + "&ba=1";
    case ID_LINK_NEWS_SEARCH:
        // The searches look for the stock's name, not its code; Enc is needed because names may
        // hold Japanese characters, blanks or an ampersand.
        return h.strPortalNews + "/search?p=" + Enc(s.strName) + "&ei=utf-8";
    case ID_LINK_GOOGLE_NEWS:
        return h.strGoogleNews + "/search?pz=1&hl=ja&q=" + Enc(s.strName) + "&gl=JP&ceid=JP:ja";
    case ID_LINK_GOOGLE_WEB:
        return h.strGoogleWeb + "/search?q=" + Enc(s.strName) + "&sclient=gws-wiz-serp";
    case ID_LINK_PROFILE_PORTAL:
        return h.strPortalProfile + "/fundamental/" + Enc(code);
    case ID_LINK_PROFILE_RAKUTEN:
        return h.strRakuten + "/web/market/search/profile.html?ric=" + Site(tool, s, kSiteRakuten);
    case ID_LINK_FINANCE_RAKUTEN:
        return h.strRakuten + "/web/market/search/performance.html?ric=" + Site(tool, s, kSiteRakuten);
    case ID_LINK_RATING_IFIS:
        return h.strIfis + "/index.php?id=100&action=tp1&sa=report&bcode=" + Enc(code);
    case ID_LINK_RATING_RAKUTEN:
        return h.strRakuten + "/web/market/search/forecast.html?ric=" + Site(tool, s, kSiteRakuten);
    case ID_LINK_BOARD_PORTAL:
        // Goes through BoardNumber, so the command also works for an index and is missing from the
        // disabled list on purpose of that mapping.
        return h.strPortalBoard + "/rd/finance/" + BoardNumber(s, tool);
    default:
        return {};
    }
}

std::vector<int> CStockLinks::DisabledItems(const std::string& strCode, const CVornTool& tool)
{
    using namespace cmd;
    // Without a stock only the new browser command remains usable, as it needs neither code nor
    // name.
    if (strCode.empty()) {
        std::vector<int> items;
        for (int nId : OwnItems())
            if (nId != ID_NEW_BROWSER)
                items.push_back(nId);
        return items;
    }
    const bool bTopixOrJasdaq = strCode == tool.m_strIdxTopix || strCode == tool.m_strIdxJasdaq;
    // An ordinary stock has nothing disabled.
    if (strCode != tool.m_strIdxNikkei && !bTopixOrJasdaq)
        return {};
    // Commands about a single company: its news, profile, results, ratings and filings. The quote,
    // search and message board commands stay available for an index.
    std::vector<int> items{ID_LINK_NEWS_PORTAL, ID_LINK_NEWS_RAKUTEN, ID_LINK_NEWS_REUTERS,
                           ID_LINK_PROFILE_PORTAL, ID_LINK_PROFILE_RAKUTEN, ID_LINK_FINANCE_RAKUTEN,
                           ID_LINK_RATING_IFIS, ID_LINK_RATING_RAKUTEN, ID_EDINET_SECURITIES,
                           ID_EDINET_HOLDINGS, ID_EDINET_OTHERS};
    // The Nikkei average keeps this command because MakeURL has a chart page for it.
    if (bTopixOrJasdaq)
        items.push_back(ID_LINK_QUOTE_NIKKEI);
    return items;
}

std::string CStockLinks::FavoriteLabel(const std::string& strName)
{
    // A single blank counts as no name, just like an empty text; a name of two blanks would be
    // shown as it is.
    return strName.empty() || strName == " " ? "(名称未登録)" : strName;
}
