/*
 * Keeps no state and leaves the conversions to the text helpers; a search address needs
 * SJisToUTF8N first and UrlEncode on its result.
 */
#include "core/CodeConvert.h"

#include "core/ErrorReporter.h"
#include "platform/Text.h"

#include <cerrno>

std::string CCodeConvert::SJisToUTF8N(const char* bytes, size_t count) const
{
    if (!bytes || count == 0)
        return {};
    return zb::Cp932ToUtf8(std::string_view(bytes, count));
}

std::string CCodeConvert::UrlEncode(const std::string& text) const { return zb::PercentEncode(text); }

std::string CCodeConvert::LastErrorText(const std::string& file, int line, const std::string& func) const
{
    // Read first, because building the text below can change errno.
    const int error = errno;
    return zb::Sprintf("%s(%d) : %s\nerr code:%d\n", file.c_str(), line, func.c_str(), error)
        + CErrorReporter::SystemErrorText(error);
}
