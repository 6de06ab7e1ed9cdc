// The board document's state without its window side: the shown board of up to 5000 entries,
// what the board shows, the page, the group and slide-show state, the code-list paths and the
// entries a list window hands over before it opens a chart. CZembraxDoc adds the toolkit's
// document on top; everything here is testable without a display.
#pragma once

#include "db/DownData.h"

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
    std::vector<CDownData> m_BordData;
};
