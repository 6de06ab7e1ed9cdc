// The stock popup of the board and of the chart views: links to the stock's pages on public
// finance sites, the statutory document search, the user's three favourite sites, the
// new-window option and copying the code or the name. The owner view loads the menu, adds its
// own items (charts, groups, the company window) and calls TrackMenu; the popup's own items
// are handled here after the popup has closed and the owner was told so, every other item
// reaches the owner through the usual command routing.
#pragma once

#include "board/model/StockLinks.h"

#include <wx/event.h>
#include <wx/gdicmn.h>

#include <functional>
#include <memory>
#include <string>

class CVornTool;
class wxMenu;
class wxWindow;

class CPopMenu : public wxEvtHandler {
public:
    CPopMenu();
    ~CPopMenu() override;

    // Remembers the owner window; true once it has one.
    bool Create(wxWindow* pOwner);
    bool HasOwner() const { return m_pOwner != nullptr; }

    // The popup's items in their places (a fresh menu each time: TrackMenu deletes it). The
    // owner adds its items to the returned menu.
    wxMenu* LoadStockMenu();
    wxMenu* GetMenu() const { return m_pMenu.get(); }

    // Fills and shows the loaded menu for the stock at a client point of the owner, deletes
    // it and then, the popup being closed, carries out the popup's own item if one was chosen.
    void TrackMenu(const std::string& strCode, const std::string& strName, const std::string& strMarket,
                   const wxPoint& ptClient);

    // The favourite names, the new-window check mark and the items the stock allows.
    void FillMenu(const std::string& strCode, const std::string& strName, const std::string& strMarket);

    // Carries out one of the popup's own items for the stock of the last popup; false for
    // any other item.
    bool OnCommand(int nId);

    // Opens an address (the application's browser launch; tests record it).
    std::function<bool(const std::string&)> m_fnOpenLink;
    // Starts the document search for a code with one of its three kinds set.
    std::function<bool(const std::string& strCode, int nCount, const short* pFlags, wxWindow* pOwner)> m_fnOpenEdinet;

    const SLinkStock& GetStock() const { return m_stock; }

private:
    void BindOwnItems(wxMenu* pMenu);
    void OpenFavorite(int nNo);

    std::unique_ptr<wxMenu> m_pMenu;
    SLinkStock m_stock;
    wxWindow* m_pOwner = nullptr;
    std::unique_ptr<CVornTool> m_pTool;
    int m_nChosen = 0;
};
