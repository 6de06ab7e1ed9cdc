// The room a compacted history file keeps after each stock's last bar, where the stock's next
// bars go: in a file packed full, the first collection after a compaction would split the page
// of every stock. The room is in proportion to the stock's history (a bar for every twenty, one
// to twenty), so a short history pays little for it, and it is cut down to what the file may
// grow by.
//
// It is made around a second packing of the copy: placeholder bars go in after each stock's last
// bar before it and come out after it, which leaves their places free in otherwise full pages.
// Where the packing put a page boundary among a stock's placeholders, the part of the room before
// the boundary is on the far side of where the stock's next bars go; such a stock gets its room
// again by placeholders added and taken out in the packed file, which split its page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CDaoDatabase;

class CHistRoom {
public:
    // The stocks of a history file (Throws CDaoException).
    explicit CHistRoom(CDaoDatabase& db);

    // Bars of room for a stock with nBars bars.
    static int RoomFor(int64_t nBars);
    // Cuts every stock's room down by the same share, so that the room takes at most
    // `budgetBytes` when a bar takes `barBytes`.
    void FitInto(double budgetBytes, double barBytes);
    bool IsEmpty() const;
    int64_t Bars() const { return m_nBars; }

    // Before the copy is packed again: a placeholder bar for each bar of room.
    void AddPlaceholders(CDaoDatabase& db) const;
    // After it: takes the placeholders out again.
    void TakeOutPlaceholders(CDaoDatabase& db) const;
    // Then makes the room of stocks that the packing left behind a page boundary once more.
    // `db` must keep a rollback journal that is emptied at the end of each transaction
    // (journal_mode TRUNCATE).
    void MakeRoomWhereMissing(CDaoDatabase& db) const;

private:
    struct SStock {
        std::string m_strCode;
        double m_dLast = 0; // date of the last bar
        int m_nRoom = 0;
    };
    // nBars placeholder bars after the stock's last bar.
    static void Add(CDaoDatabase& db, const SStock& stock, int nBars);
    static void TakeOut(CDaoDatabase& db, const SStock& stock);
    // The stocks whose next bars, as many as their room, would split a page.
    std::vector<const SStock*> Behind(CDaoDatabase& db) const;

    std::vector<SStock> m_stocks;
    int64_t m_nBars = 0;
};
