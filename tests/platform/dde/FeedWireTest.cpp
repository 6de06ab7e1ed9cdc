/*
 * Checks the wire format shared by the DDE client and its bridge, and the rules for where their
 * socket may live. Frames are encoded and decoded again, and damaged payloads have to be refused
 * with a reason. The folder tests work on a real directory, since owner rights and links can't be
 * judged from a name.
 */
#include "platform/dde/FeedWire.h"

#include "support/FeedFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace zb::dde;

namespace {

// Cuts off the 4-byte length in front, because DecodePayload takes the payload alone.
std::string Payload(const SFrame& frame)
{
    return EncodeFrame(frame).substr(4);
}

} // namespace

TEST(FeedWire, EveryFrameTypeRoundTrips)
{
    const SFrame frames[] = {
        {FrameType::Hello, 1, kProtocolVersion, "RSS", {}},
        {FrameType::Connect, 2, 0, "7203.T", {}},
        {FrameType::AdvStart, 3, 9, "最良売気配値１", {}},
        {FrameType::AdvStop, 4, 9, "現在値", {}},
        {FrameType::Request, 5, 9, "出来高", {}},
        {FrameType::Disconnect, 6, 9, {}, {}},
        {FrameType::Ack, 7, 12, {}, {}},
        {FrameType::Nak, 8, 0x400a, {}, {}},
        {FrameType::Data, 9, 0, {}, "1,234"},
        {FrameType::AdvData, 0, 9, "現在値時刻", "*10:59"},
        {FrameType::ConvEnd, 0, 9, {}, {}},
        {FrameType::Unregister, 0, 0, "RSS", {}},
    };
    for (const SFrame& f : frames) {
        const std::string bytes = EncodeFrame(f);
        // The length is stored with its high byte first. Reading its last two bytes is enough for
        // these short frames.
        ASSERT_EQ(bytes.size() - 4, (uint32_t(uint8_t(bytes[2])) << 8) | uint8_t(bytes[3]));
        std::string why;
        auto back = DecodePayload(bytes.substr(4), &why);
        ASSERT_TRUE(back) << why;
        EXPECT_EQ(back->type, f.type);
        EXPECT_EQ(back->req, f.req);
        EXPECT_EQ(back->conv, f.conv);
        EXPECT_EQ(back->text1, f.text1);
        EXPECT_EQ(back->text2, f.text2);
    }
}

TEST(FeedWire, PayloadsThatBreakTheProtocolAreRefused)
{
    const std::string good = Payload({FrameType::AdvData, 0, 9, "現在値", "1234"});
    // Each case breaks one rule. EncodeFrame doesn't check its texts, so it can build the bad
    // ones: C0 AF is a two-byte spelling of '/', ED A0 80 stands for the surrogate D800, and the
    // string with a zero inside needs its length of 3 spelled out to keep it.
    const std::string cases[] = {
        "",                                                   // empty
        std::string(1, '\x7f'),                               // unknown type
        good.substr(0, good.size() - 1),                      // text cut short
        good + "x",                                           // bytes after the last field
        Payload({FrameType::AdvData, 0, 9, "\xff\xfe", "1"}),  // not UTF-8
        Payload({FrameType::AdvData, 0, 9, "\xc0\xaf", "1"}),  // over-long form
        Payload({FrameType::AdvData, 0, 9, "\xed\xa0\x80", "1"}),   // surrogate
        Payload({FrameType::AdvData, 0, 9, std::string("a\0b", 3), "1"}),  // NUL inside
        std::string(kMaxPayload + 1, '\x90'),                 // too long
    };
    for (const std::string& payload : cases) {
        std::string why;
        EXPECT_FALSE(DecodePayload(payload, &why)) << payload.size();
        // A refusal has to say why, as the client passes a reason on when it cuts a server off.
        EXPECT_FALSE(why.empty());
    }
}

TEST(FeedWire, TheSocketFolderMustBeTheUsersAlone)
{
    zbtest::CRuntimeDir runtime;
    const std::string folder = SocketFolder();
    EXPECT_EQ(folder, runtime.Path() + "/zembrax-dde");
    EXPECT_NE(CheckPrivateFolder(folder), "");   // missing
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    EXPECT_EQ(CheckPrivateFolder(folder), "");
    // Access for the group is already too much; 0700 passes.
    chmod(folder.c_str(), 0750);
    EXPECT_NE(CheckPrivateFolder(folder), "");
    chmod(folder.c_str(), 0700);
    const std::string link = runtime.Path() + "/link";
    // The link leads to a folder that passes by itself, so the link is what gets refused.
    ASSERT_EQ(symlink(folder.c_str(), link.c_str()), 0);
    EXPECT_NE(CheckPrivateFolder(link), "");

    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(SocketFolder(), "");
}

TEST(FeedWire, ServiceNames)
{
    EXPECT_TRUE(IsValidServiceName("RSS"));
    EXPECT_TRUE(IsValidServiceName("feed_2-x"));
    EXPECT_FALSE(IsValidServiceName(""));
    EXPECT_FALSE(IsValidServiceName("../RSS"));
    EXPECT_FALSE(IsValidServiceName("R S"));
    // One character more than the 32 that this limit is tested against.
    EXPECT_FALSE(IsValidServiceName(std::string(33, 'a')));
}
