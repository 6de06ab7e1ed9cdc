#pragma once
// Small text helpers of the download engine's status lines and logs.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

// printf-style formatting of the engine's fixed texts (never of outside text).
template <typename... Args>
std::string VornFormat(const char* fmt, Args... args)
{
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

inline std::string VornLower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}
