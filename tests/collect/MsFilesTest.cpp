/*
 * Checks the reading, editing and writing of the tool's binary stock files against bytes built
 * independently of the classes under test. Most tests put built bytes in a temporary tool folder,
 * load them with a file class, perhaps edit them, write them back and compare the result with the
 * built bytes or a second read. The fixture registers that folder before each test, which the
 * board file classes need because their constructors take no path. Messages meant for the user are
 * read from the scripted services and logged failures from the reporter. The last tests feed
 * damaged input and force a write to fail.
 */
#include "collect/DLJShareFunc.h"
#include "collect/GomiData.h"
#include "core/MsArchive.h"
#include "collect/SymbolZAJP3023.h"
#include "collect/TorokiMeigara.h"
#include "collect/ZAJP3023Dat2.h"
#include "collect/MsFileBuilder.h"
#include "core/ErrorReporter.h"
#include "platform/ScriptedUserServices.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>

using zbtest::BuildBoards;
using zbtest::BuildToroki;
using zbtest::CMsFileBuilder;
using zbtest::SGroupSpec;

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the
// file, so a read that follows sees the complete content.
void WriteAll(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

class MsFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(m_dir.File("ms"));
        // The setting is static and outlives the fixture object. Each test has its own temporary
        // directory, so it must be set again here, or the board classes would look in the folder
        // of an earlier test.
        ASSERT_TRUE(CDLJShareFunc::SetMSPath(Folder(), "6.1.0.0"));
    }
    std::string Folder() const { return m_dir.File("ms"); }
    std::string FilePath(const std::string& name) const { return Folder() + "/" + name; }
    bool MessageShown(const std::string& text) const
    {
        for (const std::string& m : m_ui.Messages())
            if (m.find(text) != std::string::npos) return true;
        return false;
    }

    zbtest::CTempDir m_dir{true};
    CScriptedUserServices m_ui;
    CErrorReporter m_reporter;
};

// Lists a group's stocks in stored order as "code/market " items, each ending in a space. The loop
// ends at the first index GetSymbol refuses, so an empty group gives an empty string.
std::string CodesOf(const CTorokiMeigara& file, int group)
{
    std::string all, code, name, market;
    for (int n = 0; file.GetSymbol(group, n, code, name, market); ++n) all += code + "/" + market + " ";
    return all;
}

}  // namespace

// ---- primitives and records

TEST_F(MsFiles, ToolLocationAndMajorVersion)
{
    std::string folder, version;
    ASSERT_TRUE(CDLJShareFunc().GetMSPath(folder, version));
    EXPECT_EQ(folder, Folder());
    EXPECT_EQ(version, "6.1.0.0");
    // The separator may be a dot or a comma with a space. Two leading digits must be read as one
    // number, 10 and not 1, and an empty version counts as 0.
    for (auto [text, major] : {std::pair{"5, 2, 0, 3", 5}, {"10.0.0.1", 10}, {"6.1.0.0", 6}, {"", 0}})
        EXPECT_EQ(CDLJShareFunc::MajorVersion(text), major) << text;

    // SetMSPath accepts an empty or nonexistent folder; the refusal comes later, from GetMSPath.
    // Messages are cleared in between so that the count of one covers that call alone.
    for (const std::string& missing : {std::string(), m_dir.File("nowhere")}) {
        ASSERT_TRUE(CDLJShareFunc::SetMSPath(missing, "6"));
        m_ui.Clear();
        EXPECT_FALSE(CDLJShareFunc().GetMSPath(folder, version));
        ASSERT_EQ(m_ui.Messages().size(), 1u);
        EXPECT_NE(m_ui.Messages()[0].find("CDLJShareFunc::GetMSPath Market Speedが見つかりません。\n"), std::string::npos);
    }
}

TEST_F(MsFiles, NewRecordLayoutAndFixedFields)
{
    CSymbolZAJP3023 record;
    record.SetCode("7203");
    record.SetName("トヨタ自動車");   // 12 CP932 bytes: cut to whole characters in 10
    CMsArchive out("x", m_reporter);
    ASSERT_TRUE(record.SerializeSymbol2(out));
    const std::string& b = out.Bytes();
    // 4 bytes of length, 147 fixed bytes and a 20-byte tail make 171. The stored length leaves out
    // its own 4 bytes: 167, or A7 in the first byte. Next comes -8192, stored low byte first as 00
    // E0 FF FF.
    ASSERT_EQ(b.size(), 171u);
    EXPECT_EQ(b.substr(0, 8), std::string("\xA7\0\0\0\x00\xE0\xFF\xFF", 8));
    EXPECT_EQ(b.substr(8, 5), std::string("STK\0\0", 5));
    EXPECT_EQ(b.substr(13, 9), std::string("7203\0\0\0\0\0", 9));
    EXPECT_EQ(b.substr(22, 10), std::string("\x83\x67\x83\x88\x83\x5E\x8E\xA9\x93\xAE", 10));
    // The type starts at 8, the code at 13, the name at 22 and 90 reserved bytes at 32, which puts
    // the 29-byte market field at 122 and the tail at 151.
    EXPECT_EQ(b[122], '1');
    EXPECT_EQ(b.substr(151), std::string(20, '\0'));
    EXPECT_EQ(record.GetName(), "トヨタ自動");   // the full field: no terminator, nothing dropped

    // The code field holds 9 bytes, so 12 digits lose their last three and no room is left for a
    // terminator. Reading must therefore stop at the field width.
    record.SetCode("123456789012");
    EXPECT_EQ(record.GetCode(), "123456789");
    record.SetCode("12");   // a shorter code ends at its terminator
    EXPECT_EQ(record.GetCode(), "12");
}

TEST_F(MsFiles, MarketNames)
{
    const std::pair<const char*, char> cases[] = {
        {"東証", '1'},   {"東京２部", '1'}, {"マザーズ", '1'}, {"大証外国部", '2'}, {"大証２部", '2'},
        {"ヘラクレス", '5'}, {"ＨＣスタンダード", '5'}, {"JASDAQ", '1'}, {"ＮＥＯ", '1'}, {"東証PRM", '1'},
        {"東証STD", '1'}, {"東証GRT外国", '1'}, {"名証", 0},      {"福岡Q", 0},          {"", 0},
    };
    for (auto [name, code] : cases) EXPECT_EQ(CSymbolZAJP3023::MarketCode(name), code) << name;

    CSymbolZAJP3023 record;
    // A refused market must leave the record as it was: the new record still has its default code
    // '1', read back as 東証.
    EXPECT_FALSE(record.SetMarket("名証"));
    EXPECT_EQ(m_ui.Messages().back(), "[市場]データが不正です:名証");
    EXPECT_EQ(record.GetMarket(), "東証");
    ASSERT_TRUE(record.SetMarket("ヘラクレス"));
    EXPECT_EQ(record.GetMarket(), "ＮＪ");
    // SetMarket cannot store a code outside its table, so the byte is set directly. The message
    // shows it in decimal: 'Z' is 90.
    record.m_market[0] = 'Z';
    EXPECT_EQ(record.GetMarket(), "不明なコードです[90]");
}

TEST_F(MsFiles, CarriedBlocks)
{
    // The block is the count, fifteen integers, one more for each count above 15, and a closing
    // integer. Count 20 gives 1 + 15 + 5 + 1 = 22 integers, or 88 bytes. Count 3 does not shorten
    // the block: the fifteen remain, so it has 68 bytes like count 15.
    for (auto [count, bytes] : {std::pair{15, 68u}, {20, 88u}, {3, 68u}}) {
        CMsFileBuilder b;
        b.Int(count);
        for (int i = 1; i < 16; ++i) b.Int(i);
        for (int i = 15; i < count; ++i) b.Int(100 + i);
        b.Int(-5);
        ASSERT_EQ(b.Size(), bytes);
        CMsArchive in(b.Bytes(), "tick", m_reporter);
        CDataTick tick;
        ASSERT_TRUE(tick.SerializeTick(in));
        EXPECT_EQ(in.Remaining(), 0u);
        CMsArchive out("tick", m_reporter);
        ASSERT_TRUE(tick.SerializeTick(out));
        EXPECT_EQ(out.Bytes(), b.Bytes());
    }
    // An auxiliary list does not write its own count, which stands in the group or page header. A
    // list of zero entries therefore adds no bytes.
    CGomiData2 empty;
    empty.Create(0);
    CMsArchive out("gomi", m_reporter);
    ASSERT_TRUE(empty.SerializeGomi2(out));
    EXPECT_TRUE(out.Bytes().empty());
}

TEST_F(MsFiles, RecordLengths)
{
    CMsFileBuilder b;
    // The tail length is not fixed at 20. This record has 3 tail bytes, 147 + 3 = 150, and they
    // must come back unchanged.
    b.Record("1301", "x", '1', "abc");   // L = 150
    CMsArchive in(b.Bytes(), "rec", m_reporter);
    CSymbolZAJP3023 record;
    ASSERT_TRUE(record.SerializeSymbol2(in));
    CMsArchive out("rec", m_reporter);
    ASSERT_TRUE(record.SerializeSymbol2(out));
    EXPECT_EQ(out.Bytes(), b.Bytes());

    std::string shortRecord = b.Bytes();
    // 146 is one less than the fixed part of a record. Changing the lowest byte is enough, because
    // 150 also fits in one byte.
    shortRecord[0] = static_cast<char>(146);
    CMsArchive bad(shortRecord, "rec", m_reporter);
    EXPECT_FALSE(record.SerializeSymbol2(bad));
    EXPECT_EQ(m_ui.Messages().back(),
              "データサイズが不正です(ZAJP3023[r])。\nバージョンが違うかデータファイルが壊れている可能性があります。");

    std::string huge = b.Bytes();
    // The largest positive length passes the lower bound of 147 but far exceeds the 154 bytes
    // present, so the read must fail on the missing data.
    huge.replace(0, 4, std::string("\xFF\xFF\xFF\x7F", 4));
    CMsArchive hugeIn(huge, "rec", m_reporter);
    EXPECT_FALSE(record.SerializeSymbol2(hugeIn));
    EXPECT_FALSE(m_reporter.m_arrReport.empty());
}

// ---- registered-stock file

TEST_F(MsFiles, RegisteredStocksRoundTrip)
{
    const std::string path = FilePath("ESJP3005.dat2");
    // The groups cover an auxiliary list with several stocks, an entirely empty group with an
    // empty name, and a list with one stock.
    const std::string original = BuildToroki({{"銘柄1", 2, {"7203", "6758"}}, {"", 0, {}}, {"G3", 1, {"9984"}}});
    WriteAll(path, original);
    CTorokiMeigara file(path, "6", m_reporter);
    ASSERT_TRUE(file.DataRead());
    EXPECT_EQ(file.GroupCount(), 3);
    EXPECT_EQ(CodesOf(file, 0), "7203/東証 6758/東証 ");
    ASSERT_TRUE(file.DataWrite());
    EXPECT_EQ(ReadAll(path), original);
    EXPECT_FALSE(std::filesystem::exists(FilePath("ESJP3005.bak")));

    // Wrong block sizes are written corrected.
    std::string wrong = original;
    wrong[8 + 4 + 9] ^= 0x10;   // group 1's block size (after header, N and its 9-byte name text)
    WriteAll(path, wrong);
    CTorokiMeigara again(path, "6", m_reporter);
    // The read must accept the wrong size, since the counts and text lengths already show where
    // the group ends. The write then computes the size from the content.
    ASSERT_TRUE(again.DataRead());
    ASSERT_TRUE(again.DataWrite());
    EXPECT_EQ(ReadAll(path), original);

    WriteAll(path, BuildToroki({}));
    CTorokiMeigara none(path, "6", m_reporter);
    ASSERT_TRUE(none.DataRead());
    ASSERT_TRUE(none.DataWrite());
    EXPECT_EQ(ReadAll(path).size(), 8u);
}

TEST_F(MsFiles, RegisteredStocksEditing)
{
    const std::string path = FilePath("ESJP9000.dat2");
    WriteAll(path, BuildToroki({{"a", 0, {"1301"}}, {"b", 1, {}}}));
    CTorokiMeigara file(path, "5", m_reporter);
    ASSERT_TRUE(file.DataRead());
    // The code alone decides whether a stock is present: the differing name and market do not make
    // it a new one.
    EXPECT_EQ(file.AddSymbol(0, "1301", "x", "東証PRM"), CTorokiMeigara::kPresent);
    EXPECT_EQ(file.AddSymbol(0, "", "x", "東証PRM"), CTorokiMeigara::kRefused);
    EXPECT_EQ(file.AddSymbol(0, "8001", "x", "名証"), CTorokiMeigara::kNoMarket);
    EXPECT_EQ(file.AddSymbol(5, "8001", "x", "東証"), CTorokiMeigara::kRefused);
    // Groups are indexed from 0 but numbered from 1 in messages, so index 2 is reported as 3.
    EXPECT_FALSE(file.HasGroup(2));
    EXPECT_EQ(m_ui.Messages().back(), "登録番号3はデータファイルにありません(登録数:2)。");
    // One stock is already there, so 29 more reach the limit of 30. The last code added is 2028,
    // at index 29.
    for (int i = 0; i < 29; ++i) ASSERT_EQ(file.AddSymbol(0, std::to_string(2000 + i), "n", "東証STD"), 1) << i;
    EXPECT_EQ(file.StockCount(0), 30);
    EXPECT_EQ(file.AddSymbol(0, "9999", "n", "東証"), CTorokiMeigara::kRefused);
    EXPECT_EQ(m_ui.Messages().back(), "登録できる銘柄数は30です。これ以上は無視されます。");
    file.ClearGroup(1);
    ASSERT_TRUE(file.DataWrite());

    CTorokiMeigara back(path, "5", m_reporter);
    ASSERT_TRUE(back.DataRead());
    EXPECT_EQ(back.StockCount(0), 30);
    std::string code, name, market;
    ASSERT_TRUE(back.GetSymbol(0, 29, code, name, market));
    EXPECT_EQ(code, "2028");
    EXPECT_FALSE(back.GetSymbol(0, 30, code, name, market));
    EXPECT_FALSE(back.GetSymbol(2, 0, code, name, market));
}

// ---- intraday board file

template <class TFile>
void ExpectBoardRoundTrip(const std::string& path, const std::string& original, CErrorReporter& reporter)
{
    WriteAll(path, original);
    TFile file(reporter);
    ASSERT_TRUE(file.DataRead());
    ASSERT_TRUE(file.DataWrite());
    EXPECT_EQ(ReadAll(path), original);
}

TEST_F(MsFiles, BoardFileRoundTrips)
{
    const std::string path = FilePath("ZAJP3023.dat2");
    // Entry p belongs to page p, ten pages to a board. A three-board file uses pages 0 to 29, so
    // the stock on page 49 appears in the five-board files alone.
    std::vector<std::vector<std::string>> stocks(50);
    stocks[0] = {"7203", "6758"};
    stocks[12] = {"1301"};
    stocks[29] = {"8001", "8002", "8003"};
    stocks[49] = {"9984"};
    ExpectBoardRoundTrip<CZAJP3023Dat2_2>(path, BuildBoards(3, stocks, false), m_reporter);
    // With more than three boards, each board ends in four extra integers, and one final integer
    // may close the file. Both forms are valid and must be written back as they were read.
    ExpectBoardRoundTrip<CZAJP3023Dat2_600>(path, BuildBoards(5, stocks, false), m_reporter);
    ExpectBoardRoundTrip<CZAJP3023Dat2_600>(path, BuildBoards(5, stocks, true), m_reporter);

    WriteAll(path, BuildBoards(5, stocks, true));
    CZAJP3023Dat2_600 withFinal(m_reporter);
    ASSERT_TRUE(withFinal.DataRead());
    EXPECT_TRUE(withFinal.HasFinalValue());
    std::string code, name, market;
    ASSERT_TRUE(withFinal.GetSymbol(29, 2, code, name, market));
    // The name bytes in the built record are CP932 for トヨタ, and its market code '2' reads as 大証.
    EXPECT_EQ(code + name + market, "8003トヨタ大証");
}

TEST_F(MsFiles, BoardPageLimits)
{
    const std::string path = FilePath("ZAJP3023.dat2");
    std::vector<std::vector<std::string>> stocks(30);
    // Twelve stocks exceed the page's capacity of 9, yet the file is still read. Access stops at
    // index 8, and the page takes no new stock.
    for (int i = 0; i < 12; ++i) stocks[22].push_back(std::to_string(3000 + i));
    WriteAll(path, BuildBoards(3, stocks, false));
    CZAJP3023Dat2_2 file(m_reporter);
    ASSERT_TRUE(file.DataRead());
    std::string code, name, market;
    EXPECT_TRUE(file.GetSymbol(22, 8, code, name, market));
    EXPECT_FALSE(file.GetSymbol(22, 9, code, name, market));   // a small board gives 9
    EXPECT_EQ(file.CheckNewSymbol(22, "1"), -1);

    // The page must be emptied first, as it is already over its capacity. Page 3 was built without
    // stocks and needs no clearing.
    ASSERT_TRUE(file.ClearPage(22));
    for (int i = 0; i < 9; ++i) ASSERT_EQ(file.AddSymbol(22, std::to_string(4000 + i), "n", "東証"), 1);
    EXPECT_EQ(file.AddSymbol(22, "5000", "n", "東証"), CZAJP3023Dat2_2::kRefused);
    EXPECT_EQ(m_ui.Messages().back(), "登録できる銘柄数は9です。これ以上は無視されます。");
    for (int i = 0; i < 30; ++i) ASSERT_EQ(file.AddSymbol(3, std::to_string(6000 + i), "n", "JASDAQ"), 1);
    EXPECT_EQ(file.AddSymbol(3, "7000", "n", "東証"), CZAJP3023Dat2_2::kRefused);
    EXPECT_EQ(m_ui.Messages().back(), "登録できる銘柄数は30です。これ以上は無視されます。");
    ASSERT_TRUE(file.DataWrite());

    CZAJP3023Dat2_2 back(m_reporter);
    ASSERT_TRUE(back.DataRead());
    EXPECT_EQ(back.StockCount(22), 9);
    EXPECT_EQ(back.StockCount(3), 30);
    EXPECT_EQ(CZAJP3023Dat2_600::Capacity(42), 9);
    EXPECT_EQ(CZAJP3023Dat2_600::Capacity(32), 30);
}

TEST_F(MsFiles, DamagedFilesAreRefused)
{
    const std::string path = FilePath("ZAJP3023.dat2");
    std::vector<std::vector<std::string>> stocks(30);
    // The 31 entries exceed the limit of 30 by one. Page index 4 is reported as number 5.
    stocks[4] = std::vector<std::string>(31, "1");
    WriteAll(path, BuildBoards(3, stocks, false));
    CZAJP3023Dat2_2 tooMany(m_reporter);
    EXPECT_FALSE(tooMany.DataRead());
    EXPECT_EQ(m_ui.Messages().back(), "データファイルの登録銘柄数が多すぎます。\n[登録No:5, 件数:31]");

    // Every truncation of both files is refused, without a crash.
    stocks[4].resize(2);
    // The page is back to two stocks, so the full content is not refused for its count. The final
    // value is left out because a file cut just before it would still be complete.
    const std::string boards = BuildBoards(3, stocks, false);
    for (size_t n = 0; n < boards.size(); ++n) {
        CZAJP3023Dat2_2 file(m_reporter);
        EXPECT_FALSE(file.Load(boards.substr(0, n), path)) << n;
    }
    const std::string toroki = BuildToroki({{"g", 2, {"7203", "6758"}}});
    for (size_t n = 0; n < toroki.size(); ++n) {
        CTorokiMeigara file(path, "5", m_reporter);
        EXPECT_FALSE(file.Load(toroki.substr(0, n))) << n;
    }

    // Huge counts: N, K, M and a text length.
    const std::pair<size_t, const char*> patches[] = {{4, "\xFF\xFF\xFF\x7F"}, {4, "\xFF\xFF\xFF\xFF"},
                                                      {8, "\x00\x00\x00\x40"}, {17, "\xFF\xFF\xFF\x7F"},
                                                      {21, "\xFF\xFF\xFF\x7F"}, {25, "\xF0\xFF\xFF\x7F"}};
    // In this file N is at 4, the name length at 8, the one-byte name at 12, the block size at 13,
    // K at 17, M at 21 and the first auxiliary text's length at 25.
    for (auto [offset, value] : patches) {
        std::string bad = toroki;
        // The length is given explicitly because one of the values starts with zero bytes, which
        // would otherwise end the string at once.
        bad.replace(offset, 4, std::string(value, 4));
        CTorokiMeigara file(path, "5", m_reporter);
        EXPECT_FALSE(file.Load(bad)) << offset;
    }
}

TEST_F(MsFiles, FailedWriteLeavesTheTarget)
{
    const std::string path = FilePath("ESJP3005.dat2");
    std::vector<SGroupSpec> groups(1, {"g", 0, {}});
    for (int i = 0; i < 30; ++i) groups[0].codes.push_back(std::to_string(1000 + i));
    const std::string original = zbtest::BuildToroki(groups);   // about 5 kB
    WriteAll(path, original);
    // This object is read and edited before the limit is lowered and written after it is restored,
    // to show that the target can still be replaced.
    CTorokiMeigara file(path, "5", m_reporter);
    ASSERT_TRUE(file.DataRead());
    file.ClearGroup(0);
    ASSERT_EQ(file.AddSymbol(0, "9999", "n", "東証"), 1);

    // The file size limit stops writing the unchanged 5 kB content after 1 kB.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. When it is ignored, a write past the limit returns an
    // error that DataWrite can handle.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Just the soft limit is lowered; the hard limit stays, so the old value can be restored
    // without special rights.
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The unchanged content has thirty records of 171 bytes and cannot fit in 1024 bytes. The
    // edited content, with a single record, would fit and the write would not fail.
    CTorokiMeigara unchanged(path, "5", m_reporter);
    // The result is kept and checked later, because an ASSERT failing here would leave the test
    // with the limit and the signal setting still changed.
    const bool written = unchanged.Load(original) && unchanged.DataWrite();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadAll(path), original);
    // The failed write must clean up after itself as well as keep the old content.
    EXPECT_FALSE(std::filesystem::exists(FilePath("ESJP3005.bak")));
    EXPECT_FALSE(m_reporter.m_arrReport.empty());

    // Unchanged limits: the edited file replaces the target.
    ASSERT_TRUE(file.DataWrite());
    CTorokiMeigara back(path, "5", m_reporter);
    ASSERT_TRUE(back.DataRead());
    EXPECT_EQ(CodesOf(back, 0), "9999/東証 ");
}
