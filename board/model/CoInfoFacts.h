// What the company window lists of a stock: its fundamentals from the table of stocks and its
// stock splits, as label and value rows, and the business-composition text.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct SCoInfoFacts {
    std::vector<std::pair<std::string, std::string>> rows;
    std::string strComposition;
};

class CCoInfoFacts {
public:
    // False when the code has no row in the table of stocks. Throws CDaoException.
    static bool Read(const std::string& strCode, SCoInfoFacts& facts);
};
