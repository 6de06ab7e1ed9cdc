/*
 * Exercises Gunzip, which decodes a gzip body in place under a size limit, on bodies built by
 * CGzipFixture and on a few written out byte by byte. The tests hold it to one contract: success
 * puts the decoded data in the body, while a failure or an exceeded limit leaves the input bytes
 * as they were.
 */
#include "core/GzipDecoder.h"

#include "tools/fakeweb/GzipFixture.h"

#include <gtest/gtest.h>

namespace {

const std::string kPage = "<html><body>" + std::string(5000, 'x') + "株価</body></html>";
constexpr size_t kCap = 1 << 20;

}  // namespace

TEST(GzipDecoder, WellFormedMembersDecode)
{
    struct Case {
        const char* name;
        CGzipFixture::EVariant variant;
        std::string data;
    } cases[] = {
        {"plain", CGzipFixture::GZ_PLAIN, kPage},
        {"FEXTRA FNAME FCOMMENT FHCRC", CGzipFixture::GZ_ALL_FIELDS, kPage},
        {"second member not read", CGzipFixture::GZ_TWO_MEMBERS, kPage},
        {"empty member", CGzipFixture::GZ_PLAIN, ""},
    };
    for (const Case& c : cases) {
        std::string body = CGzipFixture::Make(c.data, c.variant);
        EXPECT_EQ(CGzipDecoder::Gunzip(body, kCap), CGzipDecoder::GZ_OK) << c.name;
        EXPECT_EQ(body, c.data) << c.name;
    }
}

TEST(GzipDecoder, BrokenMembersFailAndLeaveTheBody)
{
    // The last two bodies are given with a length because they hold zero bytes. The first is a
    // 10-byte header plus "name" without a closing zero; the second announces 255 extra bytes (ff
    // 00, low byte first) and then ends.
    struct Case {
        const char* name;
        std::string body;
    } cases[] = {
        {"method 9", CGzipFixture::Make(kPage, CGzipFixture::GZ_BAD_METHOD)},
        {"reserved flag 0x20", CGzipFixture::Make(kPage, CGzipFixture::GZ_RESERVED_FLAG)},
        {"cut inside the deflate data", CGzipFixture::Make(kPage, CGzipFixture::GZ_TRUNCATED)},
        {"not gzip at all", "<html>plain text that is long enough</html>"},
        {"FNAME without its end", std::string("\x1f\x8b\x08\x08\0\0\0\0\0\x03name", 14)},
        {"FEXTRA longer than the body", std::string("\x1f\x8b\x08\x04\0\0\0\0\0\x03\xff\x00", 12)},
    };
    for (const Case& c : cases) {
        std::string body = c.body;
        EXPECT_EQ(CGzipDecoder::Gunzip(body, kCap), CGzipDecoder::GZ_FAILED) << c.name;
        EXPECT_EQ(body, c.body) << c.name;
    }
}

TEST(GzipDecoder, ShortBodyStaysAsItIs)
{
    // Seven bytes cannot hold the 10-byte gzip header, and such a body counts as GZ_OK, not as a
    // failure.
    std::string body("\x1f\x8b\x08\x00\x00\x00\x00", 7);
    const std::string before = body;
    EXPECT_EQ(CGzipDecoder::Gunzip(body, kCap), CGzipDecoder::GZ_OK);
    EXPECT_EQ(body, before);
}

TEST(GzipDecoder, DecodedSizeIsCapped)
{
    const std::string big(100000, 'a');
    std::string body = CGzipFixture::Make(big, CGzipFixture::GZ_PLAIN);
    const std::string before = body;
    EXPECT_EQ(CGzipDecoder::Gunzip(body, 50000), CGzipDecoder::GZ_TOO_LARGE);
    EXPECT_EQ(body, before);
    // The limit is inclusive: 100000 bytes pass under a limit of exactly 100000.
    EXPECT_EQ(CGzipDecoder::Gunzip(body, big.size()), CGzipDecoder::GZ_OK);
    EXPECT_EQ(body, big);
}
