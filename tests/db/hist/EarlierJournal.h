// A journal of today's layout turned into the one the build before wrote (tag ZBHJ6, the same
// layout): that build wrote its record of failed commits as naming no file and changed it only
// when a commit failed, so a kill in between left a record that names none.
#pragma once

#include "db/hist/HistJournalWriter.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

// False when the file is no journal of today's layout.
inline bool MakeJournalOfTheBuildBefore(const std::string& path)
{
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The record of failed commits: its tag, the mask and its complement, after the checksum.
    constexpr size_t kRecord = 8 + 2 * sizeof(uint64_t);
    if (bytes.size() < kRecord + sizeof(uint64_t) || bytes.compare(0, 4, "ZBHJ") != 0 || (bytes[4] != '7' && bytes[4] != '6'))
        return false;
    bytes[4] = '6';
    const size_t sumAt = bytes.size() - kRecord - sizeof(uint64_t);
    const uint64_t sum = CHistJournalWriter::Sum(CHistJournalWriter::kSumBasis, bytes.data(), sumAt);
    const uint64_t none = 0, complement = ~none;
    std::memcpy(bytes.data() + sumAt, &sum, sizeof sum);
    std::memcpy(bytes.data() + bytes.size() - 2 * sizeof(uint64_t), &none, sizeof none);
    std::memcpy(bytes.data() + bytes.size() - sizeof(uint64_t), &complement, sizeof complement);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return true;
}
