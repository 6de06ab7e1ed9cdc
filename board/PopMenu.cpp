/*
 * Builds the stock popup, shows it and carries out the items that belong to it. LoadStockMenu
 * makes the menu, the owner may add items, and TrackMenu fills it, shows it and deletes it, so a
 * new load is needed before the next popup. The handlers bound to the menu just store the chosen
 * id in m_nChosen; OnCommand acts on it afterwards, for the stock that FillMenu put into m_stock.
 */
#include "board/PopMenu.h"

#include "app/EdinetSearch.h"
#include "app/model/Clipboard.h"
#include "app/model/WebLinkSettings.h"
#include "app/model/WebServices.h"
#include "app/model/ZembraxAppCore.h"
#include "core/VornTool.h"
#include "res/CommandIds.h"

#include <wx/control.h>
#include <wx/menu.h>
#include <wx/window.h>

#include <algorithm>
#include <array>
#include <utility>

namespace {

wxString U(const char* psz) { return wxString::FromUTF8(psz); }

struct SItem {
    int nId;
    const char* pszText;
};

wxMenu* SubMenu(std::initializer_list<SItem> items)
{
    auto* pMenu = new wxMenu;
    for (const SItem& item : items) {
        // Id 0 stands for a separator, whose text is ignored.
        if (item.nId == 0)
            pMenu->AppendSeparator();
        else
            pMenu->Append(item.nId, U(item.pszText));
    }
    return pMenu;
}

// The core must exist here, whereas the constructor also works without one.
CZembraxAppCore& Core() { return *GetAppCore(); }

} // namespace

CPopMenu::CPopMenu()
    : m_pTool(std::make_unique<CVornTool>(GetAppCore() ? &GetAppCore()->m_errReporter : nullptr))
{
    // The core is looked up when the link is opened, so this object can be constructed before the
    // core exists.
    m_fnOpenLink = [](const std::string& strAddress) { return CWebServices(Core()).OpenLink(strAddress); };
    m_fnOpenEdinet = [](const std::string& strCode, int nCount, const short* pFlags, wxWindow* pOwner) {
        return CEdinetSearch::OpenEdinet(Core(), strCode, nCount, pFlags, pOwner);
    };
}

CPopMenu::~CPopMenu() = default;

bool CPopMenu::Create(wxWindow* pOwner)
{
    // The first owner stays; a later call with another window does not replace it.
    if (!m_pOwner)
        m_pOwner = pOwner;
    return m_pOwner != nullptr;
}

wxMenu* CPopMenu::LoadStockMenu()
{
    using namespace cmd;
    // A menu loaded earlier and not shown is deleted here. The returned pointer stays owned by
    // this object, so the caller must not delete it.
    m_pMenu = std::make_unique<wxMenu>();
    wxMenu* p = m_pMenu.get();
    p->AppendSeparator();
    p->Append(ID_CO_INFO, U("簡易企業情報"));
    p->AppendSeparator();
    p->AppendSubMenu(SubMenu({{ID_LINK_QUOTE_PORTAL, "Yahoo"}, {ID_LINK_QUOTE_RAKUTEN, "楽天証券"},
                              {ID_LINK_QUOTE_NIKKEI, "NIKKEI NET"}, {ID_LINK_QUOTE_REUTERS, "REUTERS"}}),
                     U("株価情報"));
    p->AppendSubMenu(SubMenu({{ID_EDINET_SECURITIES, "書類種別：有価証券報告書"},
                              {ID_EDINET_HOLDINGS, "書類種別：大量保有報告書"}, {ID_EDINET_OTHERS, "書類種別：その他"}}),
                     U("ＥＤＩＮＥＴ"));
    p->AppendSubMenu(SubMenu({{ID_LINK_NEWS_PORTAL, "Yahoo Finance"}, {ID_LINK_NEWS_RAKUTEN, "楽天証券"},
                              {ID_LINK_NEWS_REUTERS, "REUTERS"}, {ID_LINK_NEWS_NIKKEI, "NIKKEI"}, {0, ""},
                              {ID_LINK_NEWS_SEARCH, "Yahoo News"}, {ID_LINK_GOOGLE_NEWS, "Google NEWS"},
                              {ID_LINK_GOOGLE_WEB, "Google Web"}}),
                     U("ニュース"));
    p->AppendSubMenu(SubMenu({{ID_LINK_PROFILE_PORTAL, "Yahoo"}, {ID_LINK_PROFILE_RAKUTEN, "楽天証券"}}), U("企業情報"));
    p->AppendSubMenu(SubMenu({{ID_LINK_FINANCE_RAKUTEN, "楽天証券"}}), U("財務情報"));
    p->AppendSubMenu(SubMenu({{ID_LINK_RATING_IFIS, "IFIS"}, {ID_LINK_RATING_RAKUTEN, "楽天証券"}}), U("レーティング"));
    p->AppendSubMenu(SubMenu({{ID_LINK_BOARD_PORTAL, "Yahoo"}}), U("掲示板"));
    p->AppendSubMenu(SubMenu({{kFavorite[0], "0"}, {kFavorite[1], "1"}, {kFavorite[2], "2"}}), U("お気に入り"));
    p->AppendSeparator();
    p->AppendCheckItem(ID_NEW_BROWSER, U("ブラウザを新規で開く"));
    p->AppendSeparator();
    auto* pGroups = new wxMenu;
    for (int g = 0; g < 20; ++g)
        pGroups->Append(kRegistToGroup[g], wxString::Format("%d", g));
    p->AppendSubMenu(pGroups, U("グループへ登録"));
    p->Append(ID_GROUP_DEL_UPDATE, U("グループﾟからの削除・更新"));
    p->AppendSeparator();
    p->AppendSubMenu(SubMenu({{ID_COPY_CODE, "コード"}, {ID_COPY_NAME, "銘柄名"}}), U("クリップボードへコピー"));
    return p;
}

void CPopMenu::FillMenu(const std::string& strCode, const std::string& strName, const std::string& strMarket)
{
    // The stock is stored even when no menu is loaded, because OnCommand works from it.
    m_stock = {strCode, strName, strMarket};
    if (!m_pMenu)
        return;
    m_pMenu->Check(cmd::ID_NEW_BROWSER, Core().m_bOldIE);
    const std::array<std::string, 3> names = CWebServices(Core()).GetFavoriteNames();
    // A stored name's "&" is text, not a mnemonic.
    for (int n = 0; n < 3; ++n)
        m_pMenu->SetLabel(cmd::kFavorite[n],
                          wxControl::EscapeMnemonics(wxString::FromUTF8(CStockLinks::FavoriteLabel(names[n]))));
    for (int nId : CStockLinks::DisabledItems(strCode, *m_pTool))
        m_pMenu->Enable(nId, false);
}

void CPopMenu::BindOwnItems(wxMenu* pMenu)
{
    // Handled on the menu itself, so the chosen item is only noted while the popup is open
    // and never reaches the owner.
    for (int nId : CStockLinks::OwnItems())
        pMenu->Bind(wxEVT_MENU, [this](wxCommandEvent& event) { m_nChosen = event.GetId(); }, nId);
    // Items in submenus need the same binding on their own menu, hence the recursion.
    for (wxMenuItem* pItem : pMenu->GetMenuItems())
        if (pItem->IsSubMenu())
            BindOwnItems(pItem->GetSubMenu());
}

void CPopMenu::TrackMenu(const std::string& strCode, const std::string& strName, const std::string& strMarket,
                         const wxPoint& ptClient)
{
    if (!m_pMenu || !m_pOwner)
        return;
    FillMenu(strCode, strName, strMarket);
    BindOwnItems(m_pMenu.get());
    m_nChosen = 0;
    m_pOwner->PopupMenu(m_pMenu.get(), ptClient);
    // The menu goes before the command runs, so a command that opens a window or loads another
    // popup does not find the old one.
    m_pMenu.reset();
    // The id is cleared before the call, so it cannot be carried out a second time.
    if (m_nChosen != 0)
        OnCommand(std::exchange(m_nChosen, 0));
}

bool CPopMenu::OnCommand(int nId)
{
    using namespace cmd;
    const std::vector<int>& own = CStockLinks::OwnItems();
    // False tells the caller that the id is not one of the popup's own and is still to be handled.
    if (std::find(own.begin(), own.end(), nId) == own.end())
        return false;
    if (CStockLinks::IsLinkItem(nId)) {
        const std::string strURL = CStockLinks::MakeURL(nId, m_stock, *m_pTool, CWebLinkSettings::Current());
        // An empty address means there is no page to open for this stock, and the item does
        // nothing.
        if (!strURL.empty())
            m_fnOpenLink(strURL);
    } else if (nId == ID_EDINET_SECURITIES || nId == ID_EDINET_HOLDINGS || nId == ID_EDINET_OTHERS) {
        // Exactly one of the three flags is set, in the order securities, holdings, others.
        const short flags[3] = {nId == ID_EDINET_SECURITIES, nId == ID_EDINET_HOLDINGS, nId == ID_EDINET_OTHERS};
        m_fnOpenEdinet(m_stock.strCode, 3, flags, m_pOwner);
    } else if (nId == ID_NEW_BROWSER) {
        // The check mark follows at the next FillMenu, which reads this flag.
        Core().m_bOldIE = !Core().m_bOldIE;
    } else if (nId == ID_COPY_CODE || nId == ID_COPY_NAME) {
        CAppClipboard::ToClip(nId == ID_COPY_CODE ? m_stock.strCode : m_stock.strName);
    } else {
        for (int n = 0; n < 3; ++n)
            if (nId == kFavorite[n])
                OpenFavorite(n);
    }
    return true;
}

void CPopMenu::OpenFavorite(int nNo)
{
    bool bFound = false;
    // The lookup tells through bFound whether the favourite has an address; without one nothing
    // opens.
    const std::string strURL = CWebServices(Core()).GetFavoriteURL(nNo, m_stock.strCode, &bFound);
    if (bFound)
        m_fnOpenLink(strURL);
}
