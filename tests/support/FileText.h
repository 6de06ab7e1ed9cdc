// The bytes a file holds, as a test reads them back after the program wrote or kept them.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace zbtest {

// Empty when the file cannot be read.
inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace zbtest
