// Reading chart-script files: line ends, CP932 and UTF-8, refusals with the line at fault.
#include "script/host/ZbcReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

TEST(ZbcReader, DecodesLinesAndCharacterSets)
{
    const struct {
        const char* bytes;
        bool ok;
        const char* text;   // or the error
    } cases[] = {
        {"a = 1\r\nb = 2\r\n", true, "a = 1\nb = 2\n"},
        {"a = 1\r\nb = 2", true, "a = 1\nb = 2\n"},         // last line without a line end
        {"a = 1\nb = 2\n", true, "a = 1\nb = 2\n"},
        {"", true, ""},
        {"x = \"\x82\xA0\"\r\n", true, "x = \"あ\"\n"},      // CP932
        // CP932 half-width katakana that also happen to be well-formed (two-byte) UTF-8
        {"x = \"\xC3\xBD\"\r\n", true, "x = \"ﾃｽ\"\n"},
        {"x = \"\xC3\xBD\x82\xA0\"\r\n", true, "x = \"ﾃｽあ\"\n"},
        {"x = \"\xE3\x81\x82\"\n", true, "x = \"あ\"\n"},    // UTF-8
        {"\xEF\xBB\xBFx = 1\n", true, "x = 1\n"},           // UTF-8 with a byte-order mark
        {"\xEF\xBB\xBFx = \"\xC2\xBD\"\n", true, "x = \"½\"\n"},
        {"x = \"\xC2\xBD\xE3\x81\x82\"\n", true, "x = \"½あ\"\n"},  // UTF-8 without one
        {"a = 1\r\nx = \"\x82\xFF\"\r\n", false, "2行目の文字コードを読めません。"},
    };
    for (const auto& c : cases) {
        std::string text, error;
        EXPECT_EQ(CZbcReader::Decode(c.bytes, text, error), c.ok) << c.bytes;
        EXPECT_EQ(c.ok ? text : error, c.text) << c.bytes;
    }
}

TEST(ZbcReader, RefusesMissingAndOversizedFiles)
{
    std::string text, error;
    EXPECT_FALSE(CZbcReader::ReadFile("/nonexistent/x.zbc", text, error));
    EXPECT_EQ(error, "ファイルを開けません。");

    const std::string path = testing::TempDir() + "big.zbc";
    {
        std::ofstream out(path, std::ios::binary);
        out << std::string(CZbcReader::kMaxBytes + 1, '\'');
    }
    EXPECT_FALSE(CZbcReader::ReadFile(path, text, error));
    EXPECT_NE(error.find("大きすぎます"), std::string::npos);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "a = 1\r\nb = 2";
    }
    EXPECT_TRUE(CZbcReader::ReadFile(path, text, error));
    EXPECT_EQ(text, "a = 1\nb = 2\n");
    std::remove(path.c_str());
}
