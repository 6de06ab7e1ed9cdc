// Rows of a damaged table that its own tree no longer reaches: a lost root page, or an inner
// page that leads to them. Their leaf pages are often whole. The engine reads such a page when
// the schema names it as a table's root, so a scratch copy of the damaged file gets a table
// entry for each of those pages, and the rows are read from there through the engine.
//
//   CJetPageRescue rescue(damaged, scratch);
//   rescue.Find(src, {{"code", columns}}, wholeTables);  // the leaf pages no whole tree holds
//   rescue.Read(0, "rowid, \"name\"", [&](sqlite3_stmt* row) { ... });
//
// A page is given to the damaged table whose column count fits the first row on it, and only
// when one table fits. Pages in the free list or in a tree that reads whole are never used.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class CJetPageRescue {
public:
    struct SLostTable {
        std::string m_strName;
        std::vector<std::string> m_arrColumns;
    };

    // `source` is only read; `scratch` names the copy (removed again by the destructor).
    CJetPageRescue(std::string source, std::string scratch);
    ~CJetPageRescue();
    CJetPageRescue(const CJetPageRescue&) = delete;
    CJetPageRescue& operator=(const CJetPageRescue&) = delete;

    // Finds the leaf pages of the `lost` tables (by their index); `whole` names every table
    // and index of `src` that reads to its end. False when nothing can be rescued.
    bool Find(sqlite3* src, const std::vector<SLostTable>& lost, const std::vector<std::string>& whole);

    // Steps `row` through every row of the pages found for lost table `table`, with the result
    // columns `columns` (the rowid and the table's column names). A column that stands for the
    // rowid reads as null there: the page keeps its value as the rowid. False when the scratch
    // copy could not be made.
    bool Read(size_t table, const std::string& columns, const std::function<void(sqlite3_stmt* row)>& row);

private:
    struct SLeaf {
        uint32_t m_nPage;
        size_t m_nTable;
    };
    bool ReadFile();
    std::set<uint32_t> ClaimedPages(sqlite3* src, const std::vector<std::string>& whole) const;
    std::set<uint32_t> FreePages() const;
    int FirstRowColumns(uint32_t page) const;
    bool MakeScratch();

    std::string m_strSource;
    std::string m_strScratch;
    std::vector<unsigned char> m_arrFile;
    uint32_t m_nPageSize = 0;
    std::vector<SLostTable> m_arrLost;
    std::vector<SLeaf> m_arrLeaves;
    bool m_bScratchMade = false;
    bool m_bScratchFailed = false;
};
