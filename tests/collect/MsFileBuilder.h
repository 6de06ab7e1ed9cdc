// Builds the broker tool's files byte by byte from their record layouts, independently of the
// readers: 32-bit little-endian integers, length-prefixed texts, stock records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zbtest {

class CMsFileBuilder {
public:
    CMsFileBuilder& Int(int32_t v)
    {
        const auto u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<char>(u >> (8 * i)));
        return *this;
    }
    CMsFileBuilder& Text(const std::string& cp932)
    {
        Int(static_cast<int32_t>(cp932.size()));
        m_bytes += cp932;
        return *this;
    }
    CMsFileBuilder& Raw(const std::string& bytes)
    {
        m_bytes += bytes;
        return *this;
    }
    // A stock record: L = 147 + tail size, a carried integer, type, code, name, reserved (filled
    // with a recognisable pattern), the market field and the tail.
    CMsFileBuilder& Record(const std::string& code, const std::string& name, char market = '1',
                           const std::string& tail = std::string(20, '\0'))
    {
        Int(147 + static_cast<int32_t>(tail.size()));
        Int(-8192);
        m_bytes += Field("STK", 5) + Field(code, 9) + Field(name, 10);
        for (int i = 0; i < 90; ++i) m_bytes.push_back(static_cast<char>(i * 7));
        m_bytes.push_back(market);
        for (int i = 1; i < 29; ++i) m_bytes.push_back(static_cast<char>(0x40 + i));
        m_bytes += tail;
        return *this;
    }
    static int32_t RecordSize(size_t tail = 20) { return static_cast<int32_t>(4 + 147 + tail); }
    static std::string Field(const std::string& text, size_t width)
    {
        std::string f = text.substr(0, width);
        f.resize(width, '\0');
        return f;
    }
    const std::string& Bytes() const { return m_bytes; }
    size_t Size() const { return m_bytes.size(); }

private:
    std::string m_bytes;
};

// A registered-stock file: header 77 and the groups, each with an auxiliary list of k entries
// and the given stock codes (markets '1').
struct SGroupSpec {
    std::string name;
    int k = 0;
    std::vector<std::string> codes;
};

inline std::string BuildToroki(const std::vector<SGroupSpec>& groups)
{
    CMsFileBuilder b;
    b.Int(77).Int(static_cast<int32_t>(groups.size()));
    for (const SGroupSpec& g : groups) {
        CMsFileBuilder body;
        for (int j = 0; j < g.k; ++j) body.Text("first" + std::to_string(j));
        for (int j = 0; j < g.k; ++j) body.Int(j).Int(-j).Int(1000).Int(0x7fffffff).Int(5).Text(j % 2 ? "" : "2nd");
        for (const std::string& code : g.codes) body.Record(code, "N" + code);
        b.Text(g.name).Int(static_cast<int32_t>(8 + body.Size())).Int(g.k).Int(static_cast<int32_t>(g.codes.size()));
        b.Raw(body.Bytes());
    }
    return b.Bytes();
}

// An intraday board file with block sizes as the tool writes them. Board b's tick block has
// count 15 + 5 * b (15 and 20 on the first two boards); page p holds stocks[p] when given.
inline std::string BuildBoards(int boards, const std::vector<std::vector<std::string>>& stocks, bool finalValue)
{
    CMsFileBuilder b;
    b.Int(300).Int(-1);
    for (int board = 0; board < boards; ++board) {
        const int c = 15 + 5 * board;
        const std::string boardName = "Board" + std::to_string(board + 1);
        CMsFileBuilder tick;
        tick.Int(c);
        for (int i = 1; i < 16; ++i) tick.Int(i * 3);
        for (int i = 15; i < c; ++i) tick.Int(-i);
        tick.Int(42);
        CMsFileBuilder pages;
        int64_t pageNameLens = 0, pageSizes = 0;
        for (int i = 0; i < 10; ++i) {
            const int p = board * 10 + i;
            const std::vector<std::string> codes = p < static_cast<int>(stocks.size()) ? stocks[p] : std::vector<std::string>{};
            const int k = p % 3;
            CMsFileBuilder body;
            for (int j = 0; j < k; ++j) body.Text("t" + std::to_string(j));
            for (int j = 0; j < k; ++j) body.Int(1).Int(2).Int(3).Int(4).Int(5).Text(j ? "gomi" : "");
            for (const std::string& code : codes) body.Record(code, "\x83\x67\x83\x88\x83\x5E", '2', std::string(3, 'x'));
            const std::string pageName = "P" + std::to_string(p + 1);
            const int32_t size = static_cast<int32_t>(8 + body.Size());
            pages.Text(pageName).Int(size).Int(k).Int(static_cast<int32_t>(codes.size())).Raw(body.Bytes());
            pageNameLens += static_cast<int64_t>(pageName.size());
            pageSizes += size;
        }
        const int64_t boardSize = pageNameLens + pageSizes + static_cast<int64_t>(boardName.size()) + 4 * c + (boards > 3 ? 108 : 92);
        b.Int(static_cast<int32_t>(boardSize)).Text(boardName).Raw(tick.Bytes()).Raw(pages.Bytes());
        if (boards > 3) b.Int(board).Int(board * 2).Int(-board).Int(0x1234);
    }
    if (finalValue) b.Int(0x5a5a);
    return b.Bytes();
}

} // namespace zbtest
