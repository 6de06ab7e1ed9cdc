/*
 * Checks the conversion of Shift-JIS bytes to percent-encoded UTF-8, and the text composed from
 * errno.
 */
#include "core/CodeConvert.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(CodeConvert, ShiftJisNameBecomesAPercentEncodedUtf8Query)
{
    CCodeConvert cc;
    const std::string sjis = "\x8A\x94\x89\xBF"; // 株価
    const std::string utf8 = cc.SJisToUTF8N(sjis.data(), sjis.size());
    EXPECT_EQ(utf8, "株価");
    // Two characters of three UTF-8 bytes each; UrlEncode turns every byte into three characters,
    // hence 18 below.
    EXPECT_EQ(utf8.size(), 6u);
    EXPECT_EQ(cc.UrlEncode(utf8).size(), 18u);
    EXPECT_EQ(cc.UrlEncode("abc"), "%61%62%63");
    EXPECT_EQ(cc.SJisToUTF8N("", 0), "");
    EXPECT_EQ(cc.UrlEncode(""), "");
}

TEST(CodeConvert, LastErrorText)
{
    CCodeConvert cc;
    errno = ENOENT;
    EXPECT_EQ(cc.LastErrorText("m.cpp", 4, "CMenu::Open"), "m.cpp(4) : CMenu::Open\nerr code:2\nNo such file or directory");
}
