/*
 * Pins down the text helpers byte by byte: conversion between UTF-8 and CP932, length and cutting
 * measured in CP932 bytes, percent encoding, formatting, and the repair and check of UTF-8. The
 * expected values are written out as bytes where two mappings could look alike on the screen.
 * Broken input is part of the contract: the conversions and the repair replace it, while an
 * unknown charset name throws.
 */
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace zb;

TEST(Text, Cp932RoundTripIsByteExact)
{
    const std::string utf8 = "株価①～－∥";
    const std::string cp932 = Utf8ToCp932(utf8);
    // The Windows mappings: ～ 81 60, － 81 7C, ∥ 81 61, ① 87 40.
    EXPECT_EQ(cp932, "\x8A\x94\x89\xBF\x87\x40\x81\x60\x81\x7C\x81\x61");
    // The way back has to restore the same characters, or text would change a little each time it
    // is converted and read again.
    EXPECT_EQ(Cp932ToUtf8(cp932), utf8);
    EXPECT_EQ(Cp932ToUtf8(Utf8ToCp932("ｱｲｳ abc")), "ｱｲｳ abc");
}

// Towards CP932 the replacement is "?", one for a whole character even if it takes four UTF-8
// bytes. Towards UTF-8 it is U+FFFD, the bytes EF BF BD.
TEST(Text, ConversionReplacesWhatCannotBeConverted)
{
    EXPECT_EQ(Utf8ToCp932("a😀b"), "a?b");              // no CP932 form
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // escape.
    EXPECT_EQ(Utf8ToCp932("a\xFF" "b"), "a?b");           // broken UTF-8
    EXPECT_EQ(Cp932ToUtf8("a\x81"), "a\xEF\xBF\xBD");     // truncated double-byte character
    EXPECT_EQ(Utf8ToCp932(""), "");
    EXPECT_EQ(Cp932ToUtf8(""), "");
}

TEST(Text, Cp932LengthCountsBytesOfTheCp932Form)
{
    EXPECT_EQ(Cp932Length("abc"), 3u);
    EXPECT_EQ(Cp932Length("トヨタ"), 6u);
    EXPECT_EQ(Cp932Length("ﾄﾖﾀ"), 3u); // half-width katakana are single bytes
    // One byte for "A", two for the kanji and one for "1" make 4.
    EXPECT_EQ(Cp932Length("A株1"), 4u);
}

TEST(Text, CutNeverSplitsACharacter)
{
    // With a limit of 3 the first kanji takes 2 bytes and the second would reach 4, so one is
    // kept. With three half-width katakana and a limit of 4, one byte stays unused because the
    // next kanji needs two.
    struct Case {
        const char* text;
        size_t max;
        const char* expected;
    } cases[] = {
        {"株価abc", 3, "株"},   {"株価abc", 4, "株価"}, {"株価abc", 5, "株価a"}, {"株価abc", 0, ""},
        {"a株", 2, "a"},         {"ﾄﾖﾀ自動車", 4, "ﾄﾖﾀ"}, {"ﾄﾖﾀ自動車", 5, "ﾄﾖﾀ自"}, {"abc", 10, "abc"},
    };
    for (const Case& c : cases) {
        const std::string cut = CutCp932(c.text, c.max);
        EXPECT_EQ(cut, c.expected) << c.text << " / " << c.max;
        EXPECT_LE(Cp932Length(cut), c.max);
    }
}

// Letters that a URL could carry as they are get encoded too, so the result is three characters
// for each input byte.
TEST(Text, PercentEncodeEncodesEveryByteInUpperCase)
{
    EXPECT_EQ(PercentEncode(""), "");
    EXPECT_EQ(PercentEncode("abc"), "%61%62%63");
    EXPECT_EQ(PercentEncode("\n"), "%0A");
    EXPECT_EQ(PercentEncode("\x80\xff"), "%80%FF");
    // A two-character Japanese name: six UTF-8 bytes, 18 characters of percent text.
    const std::string encoded = PercentEncode(Cp932ToUtf8(Utf8ToCp932("株価")));
    EXPECT_EQ(encoded, "%E6%A0%AA%E4%BE%A1");
}

TEST(Text, SprintfFormatsLongTexts)
{
    EXPECT_EQ(Sprintf("%s(%d)", "a", 5), "a(5)");
    const std::string big(5000, 'x');
    // 5000 characters and the two brackets make 5002, so a long result must not be cut to a fixed
    // buffer.
    EXPECT_EQ(Sprintf("<%s>", big.c_str()).size(), 5002u);
    EXPECT_EQ(Sprintf("%s", ""), "");
}

TEST(Text, CharsetsAndBrokenUtf8BecomeWellFormedUtf8)
{
    // "中文" in Big5 and in GB2312, each followed by a broken lead byte.
    EXPECT_EQ(zb::CharsetToUtf8("\xA4\xA4\xA4\xE5" "a\xA4", "CP950"), "中文a\uFFFD");
    EXPECT_EQ(zb::CharsetToUtf8("\xD6\xD0\xCE\xC4", "CP936"), "中文");
    EXPECT_THROW(zb::CharsetToUtf8("x", "NO-SUCH-CHARSET"), std::runtime_error);

    // Each byte that cannot belong to a character gives its own U+FFFD: the cut-short E6 97
    // becomes two of them, the four bytes above the range become four.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain é 日本", "plain é 日本"},
        {"a\xC0\xAFz", "a\uFFFD\uFFFDz"},              // overlong "/"
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},      // surrogate
        {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
        {"\xE6\x97", "\uFFFD\uFFFD"},                  // cut short
        {"\xFF", "\uFFFD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zb::SanitizeUtf8(c.in), c.out) << c.in;
        // Text counts as valid exactly when the repair has nothing to change, which ties the two
        // functions together.
        EXPECT_EQ(zb::IsValidUtf8(c.in), std::string(c.in) == c.out) << c.in;
        EXPECT_TRUE(zb::IsValidUtf8(zb::SanitizeUtf8(c.in)));
    }
}

// The check of text read from a damaged database: valid UTF-8 only, as SQLite's own functions
// expect it, with runs of ASCII taken eight bytes at a time.
TEST(Text, IsValidUtf8TakesWellFormedTextOnly)
{
    // The lengths matter for a check in blocks of eight: the sixteen letters fill two blocks,
    // "abc" and its stray byte do not fill one, and the character cut short begins right after a
    // full block.
    const struct {
        const char* what;
        std::string bytes;
        bool valid;
    } cases[] = {
        {"ASCII longer than eight bytes", "abcdefghijklmnop", true},
        {"Japanese", "銘柄メモ", true},
        {"a four-byte character", "\xF0\x9F\x93\x88", true},
        {"a lone continuation byte", "abc\xA5", false},
        {"a character cut short", "abcdefgh\xE9\x8A", false},
        {"an overlong slash", "\xC0\xAF", false},
        {"an overlong three-byte form", "\xE0\x80\xAF", false},
        {"a surrogate", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"a byte no character begins with", "\xFF", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zb::IsValidUtf8(c.bytes), c.valid) << c.what;
}
