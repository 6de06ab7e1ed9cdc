// Rows of a damaged database file that no tree of its schema reaches any more: a lost root or
// inner page, a lost schema, a page size field that makes no sense. Their leaf pages are often
// whole. The file is read a page at a time (never whole, never copied) and each table leaf
// page that no whole tree claims is decoded after the file format: its cells, their records and
// their overflow chains. A page goes to the one table whose layout fits every row on it.
//
//   CJetPageRescue rescue(damaged);
//   if (rescue.Open()) {
//       rescue.Claim(page);                       // pages of trees that read whole
//       rescue.Scan(layouts, sink);               // the rows of every other table leaf page
//   }
//
// A row whose overflow chain is broken (a page out of the file, one met twice, a chain of the
// wrong length) or whose text is not valid UTF-8 is not handed on as a row: it is told as a
// broken row of its page's table. Pages of the free list are never used.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CJetPageRescue {
public:
    // One column of a table as the engine keeps it: its type affinity ('T' text, 'I' integer,
    // 'R' real, 'N' numeric, 'B' none) and whether it stands for the rowid or refuses null.
    struct SColumn {
        char m_cAffinity = 'B';
        bool m_bNotNull = false;
        bool m_bRowid = false;
    };
    struct SLayout {
        std::string m_strName;
        std::vector<SColumn> m_arrColumns;
    };
    // One value of a record.
    struct SValue {
        enum EType { Null, Integer, Real, Text, Blob } m_eType = Null;
        int64_t m_nInt = 0;
        double m_dReal = 0;
        std::string m_strBytes; // text (UTF-8) or blob
    };
    struct SRow {
        int64_t m_nRowid = 0;
        std::vector<SValue> m_arrValues;
        bool m_bBroken = false; // its overflow chain or its text cannot be trusted
    };
    // Where the rows go. `present` tells whether the table already holds `count` rows with
    // rowids from `first` to `last`: a page whose rows it all holds is passed over.
    struct SSink {
        std::function<bool(size_t table, int64_t first, int64_t last, int64_t count)> present;
        std::function<bool(size_t table, int64_t rowid)> holds;      // the rowid is the table's already
        std::function<void(size_t table, const SRow& row)> row;      // a whole row of the table
        std::function<void(size_t table, int64_t rowid)> broken;     // a row of the table that is not whole
        std::function<void(int64_t rows)> unplaced;                  // rows of a page no table fits alone
    };

    explicit CJetPageRescue(std::string path);
    ~CJetPageRescue();
    CJetPageRescue(const CJetPageRescue&) = delete;
    CJetPageRescue& operator=(const CJetPageRescue&) = delete;

    // Opens the file and reads its header: the page size (worked out from the pages where the
    // header's makes no sense), the free list. False when the file cannot be read as pages.
    bool Open();

    // The page belongs to a tree that reads whole (or to the free list): it is never scanned.
    void Claim(uint32_t page);

    // Decodes every table leaf page not claimed and hands its rows to `sink` under the index
    // of the one layout that fits them all (see Fits).
    void Scan(const std::vector<SLayout>& layouts, const SSink& sink);

    // The record of `row` can be a row of a table of `layout`: no more values than columns,
    // each of a storage class the column's affinity keeps, null where the rowid stands in and
    // nowhere a column refuses it.
    static bool Fits(const SLayout& layout, const SRow& row);

private:
    bool ReadPage(uint32_t page, std::vector<unsigned char>& into) const;
    uint32_t GuessPageSize() const;
    void ClaimFreeList(uint32_t trunk);
    bool ReadCell(const std::vector<unsigned char>& page, uint32_t offset, SRow& row) const;
    bool ReadOverflow(uint32_t first, size_t bytes, std::string& payload) const;
    void ScanPage(const std::vector<unsigned char>& bytes, const std::vector<SLayout>& layouts, const SSink& sink);
    size_t Owner(const std::vector<SRow>& rows, const std::vector<SLayout>& layouts, const SSink& sink) const;

    std::string m_strPath;
    int m_fd = -1;
    uint32_t m_nPageSize = 0;
    uint32_t m_nUsable = 0;
    uint32_t m_nPageCount = 0;
    std::vector<bool> m_arrClaimed; // by page number
};
