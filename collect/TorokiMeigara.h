// The broker tool's registered-stock file ("ESJP3005.dat2" and the my-page files
// "ESJP9" + n + "00.dat2"): read whole, one registration group read or changed, written back
// whole. Everything but the stock records of the chosen group is carried through unchanged.
//
//   header int32, N int32, then per group: name text, block size int32 (bytes after it),
//   K int32, M int32, the auxiliary list of K entries, M stock records.
#pragma once

#include "collect/DLJShareFunc.h"
#include "collect/GomiData.h"
#include "collect/SymbolZAJP3023.h"

#include <string>
#include <vector>

class CErrorReporter;
class CMsArchive;

class CTorokiMeigara {
public:
    // Results of AddSymbol.
    enum { kAdded = 1, kPresent = 0, kRefused = -1, kNoMarket = -2 };
    static constexpr int kMaxStocks = 30;

    CTorokiMeigara(std::string path, std::string version, CErrorReporter& reporter);

    bool DataRead();
    bool DataWrite();
    // False after the message when the file has no group of that index.
    bool HasGroup(int group) const;
    int GroupCount() const { return static_cast<int>(m_groups.size()); }
    int StockCount(int group) const;

    // kAdded, kPresent, kRefused (limit reached after its message, empty code, no such group)
    // or kNoMarket (a market name the tool has no code for, after its message).
    int AddSymbol(int group, const std::string& code, const std::string& name, const std::string& market);
    // 1 when the code is not in the group, 0 when it is, -1 for an empty code or no such group.
    int CheckNewSymbol(int group, const std::string& code) const;
    bool GetSymbol(int group, int n, std::string& code, std::string& name, std::string& market) const;
    void ClearGroup(int group);

    // The bytes the file would be written with.
    bool Store(std::string& bytes);
    // Reads the file's bytes.
    bool Load(const std::string& bytes);

private:
    struct SGroup {
        CTextBuf m_name;
        int32_t m_nSize = 0;
        CGomiData2 m_gomi;
        std::vector<CSymbolZAJP3023> m_symbols;
    };
    bool Serialize(CMsArchive& ar);
    bool SerializeGroup(CMsArchive& ar, SGroup& group);

    std::string m_strPath;
    std::string m_strVersion;
    CErrorReporter& m_reporter;
    int32_t m_nHeader = 0;
    std::vector<SGroup> m_groups;
    std::string m_trailing;   // bytes after the last group, carried through
};
