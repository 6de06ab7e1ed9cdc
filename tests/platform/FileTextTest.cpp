// Which code a file's text is in, told from its bytes as read.
#include "platform/FileText.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <string>

TEST(FileText, TheCodeIsToldFromTheBytesAsRead)
{
    using zb::EFileCode;
    // The bytes never include the BOM itself; the flag says that one stood before them. Two-byte
    // sequences alone are ambiguous, because a pair of half-width katakana in CP932 can also be
    // valid UTF-8. Such text counts as CP932 unless a BOM or a longer sequence, as in Japanese,
    // speaks for UTF-8.
    const struct {
        const char* what;
        std::string bytes;
        bool bom;
        EFileCode code;
    } cases[] = {
        {"ASCII alone", "2020/01/06,10,12,9,11,100\r\n", false, EFileCode::Ascii},
        {"ASCII after a BOM", "2020/01/06,10\r\n", true, EFileCode::Ascii},
        {"nothing", "", false, EFileCode::Ascii},
        {"UTF-8 Japanese after ASCII", "2020/01/06," + std::string("日付"), false, EFileCode::Utf8},
        {"UTF-8 of two-byte sequences after a BOM", "caf\xC3\xA9", true, EFileCode::Utf8},
        {"UTF-8 of two-byte sequences alone", "caf\xC3\xA9", false, EFileCode::Cp932},
        {"CP932 half-width katakana that reads as UTF-8", zb::Utf8ToCp932("ﾃｽ"), false, EFileCode::Cp932},
        {"CP932 Japanese", zb::Utf8ToCp932("日付,始値"), false, EFileCode::Cp932},
        {"CP932 after a BOM", zb::Utf8ToCp932("日付"), true, EFileCode::Cp932},
        {"UTF-8 broken at the end", "日付" + std::string("\xE6\x97"), false, EFileCode::Cp932},
    };
    // One invalid sequence, even a character cut off at the end, rules UTF-8 out for the whole
    // text.
    for (const auto& c : cases)
        EXPECT_EQ(zb::FileCodeOf(c.bytes, c.bom), c.code) << c.what;
}
