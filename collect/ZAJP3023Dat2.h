// The broker tool's intraday board file "ZAJP3023.dat2": boards of ten pages each, a page a
// list of at most 30 stocks. The first format (tool version 5 and lower) has three boards, the
// second five, with four trailer values per board and an optional final value. Read whole, one
// page read or changed, written back whole; everything else is carried through unchanged.
//
//   header value 1, header value 2
//   per board: block size, name text, tick block, its ten pages, [second format: 4 trailer values]
//   per page:  name text, block size, K, M, K texts, K auxiliary entries, M stock records
//   [second format: final value]
#pragma once

#include "collect/DLJShareFunc.h"
#include "collect/GomiData.h"
#include "collect/SymbolZAJP3023.h"

#include <array>
#include <string>
#include <vector>

class CErrorReporter;
class CMsArchive;

template <class TSymbol, int kBoards>
class CZAJP3023Dat2 {
public:
    enum { kAdded = 1, kPresent = 0, kRefused = -1, kNoMarket = -2 };
    static constexpr int kPages = kBoards * 10;
    static constexpr int kSlots = 30;
    static constexpr bool kSecondFormat = kBoards > 3;

    explicit CZAJP3023Dat2(CErrorReporter& reporter);

    bool DataRead();
    bool DataWrite();

    // How many stocks the program puts on or takes from page p (9 on the small boards).
    static int Capacity(int page);
    int StockCount(int page) const;
    // kAdded, kPresent, kRefused (page full after its message, empty code, no such page) or
    // kNoMarket (a market name the tool has no code for, after its message).
    int AddSymbol(int page, const std::string& code, const std::string& name, const std::string& market);
    // 1 not on the page, 0 on it, -1 for an empty code, no such page or a page over capacity.
    int CheckNewSymbol(int page, const std::string& code) const;
    // False when p or n is out of range: n must be below the page's count and its capacity.
    bool GetSymbol(int page, int n, std::string& code, std::string& name, std::string& market) const;
    bool ClearPage(int page);

    // The file's bytes in and out; path names the file in reports.
    bool Load(const std::string& bytes, const std::string& path);
    bool Store(std::string& bytes);
    bool HasFinalValue() const { return m_bHasFinal; }

private:
    struct SBoard {
        int32_t m_nSize = 0;
        CTextBuf m_name;
        CDataTick m_tick;
        std::array<int32_t, 4> m_trailer{};
    };
    struct SPage {
        CTextBuf m_name;
        int32_t m_nSize = 0;
        int32_t m_nCount = 0;   // M
        std::vector<CTextBuf> m_texts;
        std::vector<CGomiData> m_gomi;
        std::array<TSymbol, kSlots> m_slots;
    };
    static std::string ClassName();
    bool Serialize(CMsArchive& ar, const std::string& func);
    bool SerializePage(CMsArchive& ar, int p, const std::string& func);
    void ComputeSizes();

    CErrorReporter& m_reporter;
    std::string m_strPath;
    std::string m_strVersion;
    int32_t m_nHeader1 = 0, m_nHeader2 = 0;
    std::array<SBoard, kBoards> m_boards;
    std::vector<SPage> m_pages;
    int32_t m_nFinal = 0;
    bool m_bHasFinal = false;
    std::string m_trailing;   // bytes after the last value, carried through
};

class CZAJP3023Dat2_2 : public CZAJP3023Dat2<CSymbolZAJP3023, 3> {
public:
    using CZAJP3023Dat2::CZAJP3023Dat2;
};

class CZAJP3023Dat2_600 : public CZAJP3023Dat2<CSymbolZAJP3023_600, 5> {
public:
    using CZAJP3023Dat2::CZAJP3023Dat2;
};

extern template class CZAJP3023Dat2<CSymbolZAJP3023, 3>;
extern template class CZAJP3023Dat2<CSymbolZAJP3023_600, 5>;
