// The entries of a list control held in one piece: texts (UTF-8) in order and the one chosen.
// A whole list is handed over at once, so a list of thousands of stocks costs one pass; the
// control that shows it draws only the rows on screen.
#pragma once

#include <string>
#include <vector>

class CEntryList {
public:
    // Replaces the entries; none is chosen.
    void Assign(std::vector<std::string> entries);
    // Adds an entry at the end; its index.
    int Append(std::string entry);

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // The text of entry n; empty outside the list.
    const std::string& GetEntry(int n) const;
    // The chosen entry, -1 for none.
    int GetSelection() const { return m_nSelection; }
    // Chooses entry n, or none with -1; false (and nothing changes) for an index outside the list.
    bool Select(int n);

    // The first entry that begins with the text, letters of either case alike; -1 when none.
    int FindPrefix(const std::string& text) const;
    // The entry `step` entries after the chosen one (before it for a negative step), held within
    // the list; without a chosen entry the first one. -1 for an empty list.
    int Stepped(int step) const;

private:
    std::vector<std::string> m_entries;
    int m_nSelection = -1;
};
