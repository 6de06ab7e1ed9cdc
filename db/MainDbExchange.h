// Puts the salvaged copy of a damaged main database in the damaged file's place, the damaged
// file (with its log) kept under a dated name. A kill or a power loss at any step leaves at the
// main database's name either the damaged file or the whole new one:
//   1. the new file is flushed whole under its own name (~ZembraxJ.mdb.salvage);
//   2. the dated name is made a second link to the damaged file (where the file system has no
//      links, the damaged file is moved there; the main name is then missing until step 4);
//   3. the damaged file's log moves to the dated name too;
//   4. the new file is renamed over the main name.
// A start that finds the copy beside a dated name that is the main file itself (or beside a
// dated file where the main file is missing) knows that steps 1 and 2 were done and finishes.
#pragma once

#include <string>
#include <vector>

class CMainDbExchange {
public:
    explicit CMainDbExchange(std::string path);

    // The salvaged copy's name beside the main database.
    const std::string& Fresh() const { return m_strFresh; }

    // Steps 1 to 4; empty when done, else why not (the damaged file is then back in its place).
    std::string Swap(const std::string& aside);
    // Steps 3 and 4 of an exchange cut short; empty when done, else why not.
    std::string Finish(const std::string& aside);

    // The dated name that is a second link to the main file (step 2 done), empty when none is.
    std::string LinkedAside() const;
    // The newest dated name of a damaged main database, empty when there is none.
    std::string NewestAside() const;
    // The salvaged copy opens and passes the engine's check.
    bool FreshIsWhole() const;
    // Removes the salvaged copy and what was left of its making.
    void RemoveFresh() const;

private:
    // The dated names of damaged main databases beside it (their logs left out).
    std::vector<std::string> Asides() const;
    void Undo(const std::string& aside, bool linked);

    std::string m_strPath;
    std::string m_strFresh;
};
