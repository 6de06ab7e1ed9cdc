#include "platform/ProfileStore.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using Kind = CProfileStore::Kind;

TEST(ProfileStore, NamesCompareWithoutCase)
{
    zbtest::CTempDir dir;
    CProfileStore store(dir.File("p.ini"));
    EXPECT_TRUE(store.WriteInt("Opt1", "day", 3));
    EXPECT_EQ(store.GetInt("Opt1", "Day", -1), 3);
    EXPECT_EQ(store.GetInt("OPT1", "DAY", -1), 3);
    EXPECT_TRUE(store.WriteInt("opt1", "Day", 5)); // the same value, not a second one
    EXPECT_EQ(store.GetInt("Opt1", "day", -1), 5);
    std::ifstream in(dir.File("p.ini"));
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().find("Day"), std::string::npos) << text.str(); // the first spelling stays
}

TEST(ProfileStore, IntegersAndTextsAreKeptApart)
{
    zbtest::CTempDir dir;
    CProfileStore store(dir.File("p.ini"));
    store.WriteInt("Config", "Count", 12);
    store.WriteString("Config", "Rate", "12");
    EXPECT_EQ(store.GetKind("Config", "Count"), Kind::Int);
    EXPECT_EQ(store.GetKind("Config", "Rate"), Kind::String);
    EXPECT_EQ(store.GetKind("Config", "None"), Kind::None);
    EXPECT_EQ(store.GetString("Config", "Count", "def"), "def");
    EXPECT_EQ(store.GetInt("Config", "Rate", -7), -7);
    store.WriteString("Config", "Count", "x"); // a write changes the kind
    EXPECT_EQ(store.GetKind("Config", "Count"), Kind::String);
    EXPECT_EQ(store.GetInt("Config", "Missing", 42), 42);
    EXPECT_EQ(store.GetString("Missing", "Missing", "d"), "d");
}

TEST(ProfileStore, ValuesSurviveTheFileAndKeepEveryCharacter)
{
    zbtest::CTempDir dir;
    const std::string texts[] = {"東証プライム", " lead and trail ", "back\\slash \"q\"", "two\nlines", "$HOME %x",
                                 "", "dword:5", "sz:x"};
    {
        CProfileStore store(dir.File("p.ini"));
        for (size_t i = 0; i < std::size(texts); ++i)
            ASSERT_TRUE(store.WriteString("Texts", "t" + std::to_string(i), texts[i]));
        store.WriteInt("Ints", "min", INT_MIN);
        store.WriteInt("Ints", "colour", 0x00FFEEDD);
        store.WriteInt("Odd/Section", "a/b", 9);
    }
    CProfileStore again(dir.File("p.ini"));
    for (size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(again.GetString("Texts", "t" + std::to_string(i), "?"), texts[i]) << i;
    EXPECT_EQ(again.GetInt("Ints", "min", 0), INT_MIN);
    EXPECT_EQ(again.GetInt("Ints", "colour", 0), 0x00FFEEDD);
    EXPECT_EQ(again.GetInt("odd/section", "A/B", 0), 9);
    EXPECT_EQ(again.GetKind("Texts", "t0"), Kind::String);
}

TEST(ProfileStore, ABatchWritesTheFileOnceWhenItEnds)
{
    zbtest::CTempDir dir;
    const std::string path = dir.File("p.ini");
    auto fileText = [&] {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    {
        CProfileStore store(path);
        store.BeginBatch();
        store.BeginBatch();
        ASSERT_TRUE(store.WriteInt("Config", "A", 1));
        ASSERT_TRUE(store.WriteString("Config", "B", "株"));
        EXPECT_EQ(store.GetInt("config", "a", 0), 1);
        EXPECT_TRUE(store.EndBatch());
        EXPECT_EQ(fileText().find("株"), std::string::npos) << "an inner batch must not write";
        EXPECT_TRUE(store.EndBatch());
        EXPECT_NE(fileText().find("株"), std::string::npos);

        store.BeginBatch();
        ASSERT_TRUE(store.WriteInt("Config", "C", 3));
    } // the store goes away with its batch open: the change still reaches the file
    CProfileStore again(path);
    EXPECT_EQ(again.GetInt("Config", "C", 0), 3);
}

TEST(ProfileStore, StoresOnOneFileShareTheirValues)
{
    zbtest::CTempDir dir;
    CProfileStore a(dir.File("p.ini"));
    CProfileStore b(dir.File("p.ini"));
    a.WriteString("S", "v", "from a");
    EXPECT_EQ(b.GetString("S", "V", ""), "from a");
    EXPECT_TRUE(b.DeleteValue("s", "V"));
    EXPECT_FALSE(a.HasValue("S", "v"));
    EXPECT_FALSE(a.DeleteValue("S", "v"));
}

TEST(ProfileStore, HandWrittenValuesAndBrokenIntegers)
{
    zbtest::CTempDir dir;
    {
        std::ofstream out(dir.File("p.ini"));
        out << "[Config]\nPlain=hello\nBad=dword:12x\nBig=dword:99999999999\n";
    }
    CProfileStore store(dir.File("p.ini"));
    EXPECT_EQ(store.GetString("config", "plain", ""), "hello");
    EXPECT_EQ(store.GetKind("Config", "Bad"), Kind::None);
    EXPECT_EQ(store.GetInt("Config", "Bad", 1), 1);
    EXPECT_EQ(store.GetInt("Config", "Big", 2), 2);
}

TEST(ProfileStore, LivesInTheProgramFolderWithZembraxHome)
{
    zbtest::CTempDir dir(true);
    {
        CProfileStore store;
        EXPECT_EQ(store.Path(), dir.File("Zembrax.ini"));
        store.WriteInt("Config", "x", 1);
    }
    EXPECT_TRUE(std::filesystem::exists(dir.File("Zembrax.ini")));
}

TEST(ProfileStore, AnUnwritableFileFailsTheWrite)
{
    zbtest::CTempDir dir;
    CProfileStore store(dir.File("missing-folder/p.ini"));
    EXPECT_FALSE(store.WriteInt("S", "v", 1));
}
