// The stock record of the broker tool's files. Only code, name and market byte mean anything
// here; every other byte is carried through as it was read.
//
//   offset  width      field
//   0       4          L: bytes of the record after this field (at least 147)
//   4       4          carried integer
//   8       5          security type
//   13      9          stock code (CP932, zero-terminated when shorter)
//   22      10         stock name (likewise)
//   32      90         reserved
//   122     29         market: byte 0 the market code, the rest carried
//   151     L - 147    tail
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CMsArchive;

class CSymbolZAJP3023 {
public:
    static constexpr size_t kTypeWidth = 5, kCodeWidth = 9, kNameWidth = 10, kReservedWidth = 90,
                            kMarketWidth = 29;
    static constexpr int32_t kFixedBytes = 4 + kTypeWidth + kCodeWidth + kNameWidth + kReservedWidth + kMarketWidth;
    // The smallest record in a file: L and the fixed fields.
    static constexpr size_t kMinFileBytes = 4 + kFixedBytes;

    CSymbolZAJP3023() { Init(); }
    void Init();
    bool SerializeSymbol2(CMsArchive& ar);
    void CopyFrom(const CSymbolZAJP3023& other) { *this = other; }

    // Code and name are UTF-8 here and CP932 in the field, cut on a character boundary.
    void SetCode(const std::string& code);
    void SetName(const std::string& name);
    std::string GetCode() const;
    std::string GetName() const;
    // True when the code field holds the code as SetCode would store it.
    bool HasCode(const std::string& code) const;
    // The tool's market byte for one of the program's market names; false after the message
    // when the name has none (the byte is unchanged).
    bool SetMarket(const std::string& market);
    std::string GetMarket() const;
    // The market byte for a name, 0 when there is none.
    static char MarketCode(const std::string& market);

    // The bytes of the record in the file after L.
    int32_t FileLength() const { return m_nLength; }

    int32_t m_nLength;
    int32_t m_nValue;
    unsigned char m_type[kTypeWidth];
    unsigned char m_code[kCodeWidth];
    unsigned char m_name[kNameWidth];
    unsigned char m_reserved[kReservedWidth];
    unsigned char m_market[kMarketWidth];
    std::string m_tail;
};

// The same record in the intraday board file of the tool's later versions.
class CSymbolZAJP3023_600 : public CSymbolZAJP3023 {};
