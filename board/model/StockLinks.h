// The web addresses of the stock popup's links and which of its items a stock allows. Each
// address is the origin of its site (CWebLinkSettings) followed by a fixed path; every code
// and name put into it is percent-encoded, so no stock text can change what is opened.
#pragma once

#include <string>
#include <vector>

class CVornTool;
struct CWebLinkSettings;

struct SLinkStock {
    std::string strCode;
    std::string strName;    // UTF-8
    std::string strMarket;
};

class CStockLinks {
public:
    // The popup's items that CPopMenu handles itself, in the order of the menu.
    static const std::vector<int>& OwnItems();
    // True for the link items (those that open an address built by MakeURL).
    static bool IsLinkItem(int nId);

    // The address link item nId opens for the stock; empty when the item opens nothing for
    // it (the Nikkei pages of TOPIX and JASDAQ) or is no link item. `tool` forms the site
    // codes and holds the index codes.
    static std::string MakeURL(int nId, const SLinkStock& stock, CVornTool& tool, const CWebLinkSettings& hosts);

    // The items of OwnItems that are disabled for a code: the stock links of the index
    // codes (and the Nikkei link of TOPIX and JASDAQ), every item but the new-window option
    // for an empty code.
    static std::vector<int> DisabledItems(const std::string& strCode, const CVornTool& tool);

    // The favourite's name as the menu shows it: "(名称未登録)" for an empty or blank name.
    static std::string FavoriteLabel(const std::string& strName);
};
