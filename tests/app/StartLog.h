// What the program's starts in a test did, a line each: each start runs as a process of its own,
// and the test reads their lines back from one file.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace zbtest {

inline std::string g_strLog; // the file the lines go to

inline void Log(const std::string& strLine)
{
    std::ofstream(g_strLog, std::ios::app) << strLine << "\n";
}

inline std::string ReadLog()
{
    std::ifstream in(g_strLog);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Logged(const std::string& strText)
{
    return ReadLog().find(strText) != std::string::npos;
}

} // namespace zbtest
