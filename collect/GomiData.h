// Blocks of the broker tool's files that the program carries through unchanged.
#pragma once

#include "collect/DLJShareFunc.h"

#include <array>
#include <cstdint>
#include <vector>

class CMsArchive;

// The auxiliary list of a registration group: K entries of two texts and five integers.
// In the file: the K first texts, then per entry its five integers and its second text.
// K is stored by the owner.
class CGomiData2 {
public:
    void Create(int32_t count);
    bool SerializeGomi2(CMsArchive& ar);
    // Bytes in the file: per entry both texts' lengths + 28.
    int64_t GetDataSize() const;
    int32_t Count() const { return static_cast<int32_t>(m_first.size()); }

    // The least bytes one entry takes in a file.
    static constexpr size_t kMinEntryBytes = 28;

    std::vector<CTextBuf> m_first;
    std::vector<std::array<int32_t, 5>> m_values;
    std::vector<CTextBuf> m_second;
};

// An auxiliary entry of an intraday board page: five integers and one text.
class CGomiData {
public:
    bool SerializeGomi(CMsArchive& ar);
    int64_t GetDataSize() const { return 24 + int64_t(m_text.Length()); }

    static constexpr size_t kMinBytes = 24;

    std::array<int32_t, 5> m_values{};
    CTextBuf m_text;
};

// The tick block of an intraday board: 16 integers of which the first is a count C, C - 15
// further integers when C > 15, and a last integer.
class CDataTick {
public:
    bool SerializeTick(CMsArchive& ar);
    int32_t Count() const { return m_head[0]; }

    std::array<int32_t, 16> m_head{};
    std::vector<int32_t> m_overflow;
    int32_t m_last = 0;
};
