// The live mode of the board: while it is on, one feed client advises sixteen quote items
// for every stock tile of the page on show, and each new value updates the stock's board
// entry and redraws its tile; a change of the current price makes the tile flash. This is the
// board view's side of the feed without windows: the view gives it tile redraws and timers.
#pragma once

#include "board/model/RSS2.h"

#include <string>

class CZembraxDocData;

// What the live board needs of the board window.
class IRssBordView {
public:
    virtual ~IRssBordView() = default;
    // Redraws the tile's rectangle.
    virtual void InvalidateTile(int nTile) = 0;
    // Redraws the whole board.
    virtual void InvalidateBord() = 0;
    // Starts (or starts over) the tile's 500 ms flash timer 10000 + nTile; when it fires the
    // view calls CRssBord::OnTimer.
    virtual void StartTickTimer(int nTile) = 0;
    // Copies the entry's prices into every live chart of its stock.
    virtual bool RSSUpdateChart(int nEntry) = 0;
};

class CRssBord : public IRssOwner {
public:
    static constexpr int kTickTimerBase = 10000;
    static constexpr int kTickMs = 500;

    // post queues a call on the interface thread (the feed's values arrive through it).
    CRssBord(CZembraxDocData& doc, IRssBordView& view, zb::dde::Dispatcher post);
    ~CRssBord() override;

    // The "RSS(&R)" command: turns the live mode on or off.
    void OnRss2Start();
    // The page on show was set again while the mode is on (another page, or other stocks on
    // the same page): advise the stocks it shows now instead.
    void RestartForPage();
    bool IsLive() const;

    // Applies one value; 1, or 0 for a current-price time of an index entry.
    int OnRssAdvData(int i) override;
    int OnRssAllReceived(int i) override;
    void OnRssDisconnected() override;
    // A flash timer fired: the tile of the page on show loses its tick colour.
    void OnTimer(int nTimer);

    // hours x 100 + minutes of a time text ("*", ":" and blanks removed, leading integer).
    static int TimeOfText(const std::string& strTime);
    // No trade yet since the market opened or reopened after its midday break.
    static bool IsPreTrade(bool bIndex, double dOpen, int nUpdateTime, int nPriceTime);

private:
    void Abandon();
    bool IsIndexCode(const std::string& strCode) const;
    int ApplyValue(const SRSSItem& item, int nEntry);

    CZembraxDocData& m_doc;
    IRssBordView& m_view;
    zb::dde::Dispatcher m_post;
};
