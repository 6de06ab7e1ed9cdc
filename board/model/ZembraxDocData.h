// The board document's state without its window side: the shown board of up to 5000 entries,
// what the board shows, the page, the group and slide-show state, the code-list paths and the
// entries a list window hands over before it opens a chart. CZembraxDoc adds the toolkit's
// document on top; everything here is testable without a display.
#pragma once

#include "board/model/RSS2.h"
#include "db/DownData.h"

#include <memory>
#include <string>
#include <vector>

class CErrorReporter;

class CZembraxDocData {
public:
    static constexpr int kMaxEntries = 5000;

    // Slide-show bar rectangle, as the bar reports it.
    struct SSlideRect {
        int left = 0, top = 0, right = 0, bottom = 0;
    };

    explicit CZembraxDocData(std::string strAppDir);
    virtual ~CZembraxDocData();

    // Reloads the board with every stock of table code in code order, each entry dated with
    // the latest collected data. An empty table leaves the board as it was.
    void ReseachNameCount();

    // The text of the live feed's first item of kind nKind on conversation hConv; empty (and
    // a line in the report list) when there is none.
    std::string RSSGetItemStr(HCONV hConv, int nKind) const;
    // Works out an indicative price of entry nEntry from the best quotes of conversation
    // hConv; true when it stored one (with its tick state, change and change rate).
    bool RSSSetPrice(HCONV hConv, int nEntry);

    // The list source of OpenChart that pages through m_ListData, which the caller fills first.
    static constexpr int kSourceList = 1;
    // Opens a chart of `code` (period 0 daily, 1 weekly, 2 monthly) whose list comes from the
    // board (source 0), m_ListData (1) or the trade history (2), or of the quote file at the
    // path `code` (3); the slot, -1 when none. The board document with its windows shows the
    // chart; this state alone has no window to show it in, so it opens none.
    virtual int OpenChart(int nSource, int nMode, const std::string& code, int nSelectedOnly);

    // The live feed client while the live mode is on.
    std::unique_ptr<CRSS2> m_pRSS;

    bool m_bSlideDefaultPos = true;
    SSlideRect m_rcSlide;
    int m_nSlideSec = 3;
    std::string m_strListPath;
    std::string m_strListDir;
    bool m_bBusy = false;
    std::string m_strBordTitle;
    int m_nPage = 0;
    int m_nTradeTable = -1;
    int m_nBordGroup = 0;
    bool m_bGroupBord = false;
    bool m_bGroupOrder = true;
    int m_NameCount = 0;
    std::vector<CDownData> m_ListData;
    // The rows the list that last filled m_ListData covers, and its title (the trade history's
    // "売買管理:<table>"); the board's own count and title stay as they are.
    int m_nListCount = 0;
    std::string m_strListTitle;
    std::vector<CDownData> m_BordData;

private:
    const std::string* FindRssItem(HCONV hConv, int nKind) const;
};
