/*
 * Checks a store that keeps named integers and texts in the sections of an ini file. Many tests
 * write through one store, let it go, and then open another on the same path or read the raw
 * bytes, to see what really reached the file. Others lay the file down by hand, or put a link, a
 * folder or a pipe in its place, and check that it is read, converted or left alone. Where the
 * user should be told of a failure, a CScriptedUserServices made before the store collects the
 * messages.
 */
#include "platform/ProfileStore.h"

#include "platform/ScriptedUserServices.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using Kind = CProfileStore::Kind;

// Letter case is ignored in section names and value names alike, and a write under another
// spelling replaces the value in place.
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
    // A getter asked for the other kind answers its default and does not convert, even where the
    // text "12" would read as a number.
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
    // Each text has something a plain ini line could lose or misread: characters outside ASCII,
    // blanks at the ends, backslashes and quotes, a line break, nothing at all, or a beginning
    // like the marks the file itself uses for integers (dword:) and texts (sz:).
    const std::string texts[] = {"東証プライム", " lead and trail ", "back\\slash \"q\"", "two\nlines", "$HOME %x",
                                 "", "dword:5", "sz:x"};
    {
        // This store ends with its scope, so no live store is left to share its values with the
        // one that reads them back.
        CProfileStore store(dir.File("p.ini"));
        for (size_t i = 0; i < std::size(texts); ++i)
            ASSERT_TRUE(store.WriteString("Texts", "t" + std::to_string(i), texts[i]));
        // The lowest int checks that the sign survives the file's form for integers.
        store.WriteInt("Ints", "min", INT_MIN);
        store.WriteInt("Ints", "colour", 0x00FFEEDD);
        // A slash is an ordinary character in a section or value name, not a path separator.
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
    // Opens the file anew at each call, so it shows what is on the disk and not what the store
    // holds.
    auto fileText = [&] {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    {
        CProfileStore store(path);
        // Batches nest: two begins need two ends, and the file is written at the outer one.
        store.BeginBatch();
        store.BeginBatch();
        ASSERT_TRUE(store.WriteInt("Config", "A", 1));
        ASSERT_TRUE(store.WriteString("Config", "B", "株"));
        // Inside a batch the new values can already be read from the store, though the file does
        // not have them yet.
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
    // Both stores are already open here, so b must see a change made after its own construction.
    a.WriteString("S", "v", "from a");
    EXPECT_EQ(b.GetString("S", "V", ""), "from a");
    EXPECT_TRUE(b.DeleteValue("s", "V"));
    EXPECT_FALSE(a.HasValue("S", "v"));
    // The value is already gone through b, and deleting a missing value answers false.
    EXPECT_FALSE(a.DeleteValue("S", "v"));
}

TEST(ProfileStore, HandWrittenValuesAndBrokenIntegers)
{
    zbtest::CTempDir dir;
    {
        std::ofstream out(dir.File("p.ini"));
        // A value without a mark is a text. One marked dword: must be a whole number that fits:
        // 12x has a stray letter and 99999999999 needs more than 32 bits.
        out << "[Config]\nPlain=hello\nBad=dword:12x\nBig=dword:99999999999\n";
    }
    CProfileStore store(dir.File("p.ini"));
    EXPECT_EQ(store.GetString("config", "plain", ""), "hello");
    // A broken integer counts as no value at all; it is not handed out as the text "dword:12x".
    EXPECT_EQ(store.GetKind("Config", "Bad"), Kind::None);
    EXPECT_EQ(store.GetInt("Config", "Bad", 1), 1);
    EXPECT_EQ(store.GetInt("Config", "Big", 2), 2);
}

TEST(ProfileStore, LivesInTheProgramFolderWithZembraxHome)
{
    zbtest::CTempDir dir(true);
    {
        // Without a path the store takes Zembrax.ini in the program folder, which is the temporary
        // folder here.
        CProfileStore store;
        EXPECT_EQ(store.Path(), dir.File("Zembrax.ini"));
        store.WriteInt("Config", "x", 1);
    }
    EXPECT_TRUE(std::filesystem::exists(dir.File("Zembrax.ini")));
}

// A write that does not reach the file fails, and the user is told once which file and why
// (every caller need not say it again); a write that reaches it later is told again next time.
TEST(ProfileStore, AnUnwritableFileFailsTheWriteAndSaysWhy)
{
    CScriptedUserServices ui;
    zbtest::CTempDir dir;
    // The store does not create a missing folder, so the write fails with ENOENT, and the message
    // must carry that reason's text.
    const std::string path = dir.File("missing-folder/p.ini");
    CProfileStore store(path);
    EXPECT_FALSE(store.WriteInt("S", "v", 1));
    EXPECT_FALSE(store.WriteInt("S", "w", 2));
    std::vector<std::string> messages = ui.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(path), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find(std::strerror(ENOENT)), std::string::npos) << messages[0];

    std::filesystem::create_directory(dir.File("missing-folder"));
    // The write that succeeds ends the silence about this file: two failures gave one message, and
    // the failure after this success gives the second.
    EXPECT_TRUE(store.WriteInt("S", "v", 3));
    std::filesystem::remove_all(dir.File("missing-folder"));
    EXPECT_FALSE(store.WriteInt("S", "v", 4));
    EXPECT_EQ(ui.Messages().size(), 2u);
}

namespace {

// Gives the file's bytes with no conversion, and an empty text when it cannot be opened.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the whole file. The stream is a temporary, closed at the end of the statement, so the
// bytes are in the file before a store opens it.
void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

TEST(ProfileStore, HandWrittenFilesReadAsTheyStand)
{
    zbtest::CTempDir dir;
    // A byte order mark, backslashes in hand-written values, CRLF line ends, a comment.
    WriteBytes(dir.File("p.ini"), "\xEF\xBB\xBF[Path]\r\nData=C:\\dir\\new\r\n; note\r\nQuoted=\"a\\tb\"\r\n"
                                  "[Mine]\nText=sz:C:\\\\dir\\nx\nOdd=sz:a\\qb\n");
    CProfileStore store(dir.File("p.ini"));
    // Without a mark a value is taken literally: \n stays a backslash and an n, and quotes belong
    // to the value.
    EXPECT_EQ(store.GetString("Path", "Data", "?"), "C:\\dir\\new");
    EXPECT_EQ(store.GetString("Path", "Quoted", "?"), "\"a\\tb\"");
    // Behind sz: the escapes are decoded, a double backslash to one and \n to a line break. An
    // unknown one, like \q below, keeps both characters.
    EXPECT_EQ(store.GetString("Mine", "Text", "?"), "C:\\dir\nx");
    EXPECT_EQ(store.GetString("Mine", "Odd", "?"), "a\\qb");
    // Adding a value forces a rewrite of the file, which shows whether the lines around it
    // survive.
    ASSERT_TRUE(store.WriteInt("Path", "Count", 2));
    const std::string after = ReadBytes(dir.File("p.ini"));
    EXPECT_NE(after.find("Data=C:\\dir\\new\r\n; note\r\n"), std::string::npos) << after; // untouched lines stay as they were
    CProfileStore again(dir.File("p.ini"));
    EXPECT_EQ(again.GetString("Path", "Data", "?"), "C:\\dir\\new");
    EXPECT_EQ(again.GetInt("path", "count", 0), 2);
}

TEST(ProfileStore, LineEndsAndNamesWithSpacesSurviveARewrite)
{
    zbtest::CTempDir dir;
    // Only the last CR belongs to the line end; the one before it is part of the value and must
    // still be there after the rewrite.
    WriteBytes(dir.File("p.ini"), "[A]\r\nx=value\r\r\n");
    {
        CProfileStore store(dir.File("p.ini"));
        EXPECT_EQ(store.GetString("A", "x", "?"), "value\r");
        // Blanks at the end of a value name or the start of a section name are part of the name.
        // If the file's reader trimmed them, the lookups below would find nothing.
        ASSERT_TRUE(store.WriteString("A", "trail ", "t"));
        ASSERT_TRUE(store.WriteString(" lead", "k", "l"));
    }
    CProfileStore again(dir.File("p.ini"));
    EXPECT_EQ(again.GetString("A", "x", "?"), "value\r");
    EXPECT_EQ(again.GetString("A", "trail ", "?"), "t");
    EXPECT_EQ(again.GetString(" lead", "k", "?"), "l");
}

TEST(ProfileStore, ACp932ProfileIsConvertedOnceAndItsOriginalKept)
{
    zbtest::CTempDir dir;
    const std::string original = "[\x90\xDD\x92\xE8]\r\nName=\x8A\x94\x8E\xAE\r\nCount=dword:7\r\n"; // 設定, 株式
    // These bytes are not valid UTF-8, so the store reads the file as CP932.
    WriteBytes(dir.File("p.ini"), original);
    {
        // Nothing is written in this scope: opening and reading are enough to have the file
        // converted.
        CProfileStore store(dir.File("p.ini"));
        EXPECT_EQ(store.GetString("設定", "Name", "?"), "株式");
        EXPECT_EQ(store.GetInt("設定", "Count", 0), 7);
    }
    // The backup must equal the first file byte for byte, CRLF line ends included.
    EXPECT_EQ(ReadBytes(dir.File("p.ini.cp932.bak")), original);
    const std::string rewritten = ReadBytes(dir.File("p.ini"));
    EXPECT_NE(rewritten.find("株式"), std::string::npos) << rewritten;
    CProfileStore again(dir.File("p.ini"));
    EXPECT_EQ(again.GetString("設定", "Name", "?"), "株式");
    // By the second opening the file is UTF-8, so there is nothing to convert and no further
    // backup appears.
    EXPECT_FALSE(std::filesystem::exists(dir.File("p.ini.cp932.1.bak")));
}

TEST(ProfileStore, AFileThatCannotBeReadWholeIsNeverWrittenOver)
{
    CScriptedUserServices ui;
    zbtest::CTempDir dir;
    // A lone 0xFF, and a code point above U+10FFFF: neither UTF-8 nor CP932.
    for (const std::string bad : {"[Config]\nName=sz:\xFF\nCount=dword:5\nMore=sz:0123456789\n",
                                  "[Config]\nName=sz:\xF4\x90\x80\x80\n"}) {
        // The length makes a different name for each case: 52 bytes give p52.ini, which the
        // message check at the end looks for.
        const std::string path = dir.File("p" + std::to_string(bad.size()) + ".ini");
        WriteBytes(path, bad);
        {
            // Two stores are open at once and a third follows. None may write the file, not even
            // when it is destroyed, and the three together give one message.
            CProfileStore store(path);
            CProfileStore second(path);
            EXPECT_FALSE(store.WriteInt("Config", "New", 1));
            // Flush fails as well, so a caller that ignored the failed write still learns that
            // nothing was stored.
            EXPECT_FALSE(store.Flush());
        }
        CProfileStore later(path);
        EXPECT_FALSE(later.WriteInt("Config", "New", 1));
        EXPECT_EQ(ReadBytes(path), bad);
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
    }
    const std::vector<std::string> messages = ui.Messages();
    ASSERT_EQ(messages.size(), 2u); // once for each file
    EXPECT_NE(messages[0].find("p52.ini"), std::string::npos) << messages[0];
}

TEST(ProfileStore, AWrittenTextKeepsTheFileUtf8)
{
    zbtest::CTempDir dir;
    {
        CProfileStore store(dir.File("p.ini"));
        store.WriteString("S", "jp", "東証");
        store.WriteString("S", "bad", "a\xF4\x90\x80\x80z\xFF");
    }
    CProfileStore again(dir.File("p.ini"));
    EXPECT_EQ(again.GetString("S", "jp", "?"), "東証");
    // Each byte that is not part of valid UTF-8 becomes one U+FFFD: four for the sequence above
    // U+10FFFF and one for the 0xFF, with the a and the z kept.
    EXPECT_EQ(again.GetString("S", "bad", "?"), "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz\xEF\xBF\xBD");
}

// The profile may lie in a folder others may write: a link at its name is neither read nor
// written through but reported by name, and links planted at names a temporary might have are
// never followed.
TEST(ProfileStore, NoLinkIsReadOrWrittenThrough)
{
    zbtest::CTempDir dir;
    namespace fs = std::filesystem;
    fs::create_directory(dir.File("real"));
    // The file behind the link is a good profile, so a default answer below can only mean that the
    // link was not followed.
    WriteBytes(dir.File("real/p.ini"), "[S]\nold=sz:1\n");
    fs::create_symlink("real/p.ini", dir.File("p.ini"));
    WriteBytes(dir.File("victim"), "keep");
    fs::create_symlink(dir.File("victim"), dir.File("p.ini.tmp")); // a planted link at the old fixed name
    fs::create_symlink(dir.File("victim"), dir.File("real/p.ini.tmp"));
    {
        CScriptedUserServices ui;
        CProfileStore store(dir.File("p.ini"));
        // One message covers the refused read and the refused write together.
        EXPECT_EQ(store.GetString("S", "old", "none"), "none");
        EXPECT_FALSE(store.WriteInt("S", "new", 2));
        ASSERT_EQ(ui.Messages().size(), 1u);
        EXPECT_NE(ui.Messages()[0].find(dir.File("p.ini")), std::string::npos) << ui.Messages()[0];
        EXPECT_NE(ui.Messages()[0].find("シンボリックリンクです"), std::string::npos) << ui.Messages()[0];
    }
    // The failed write must not have replaced the link with a file of its own either.
    EXPECT_TRUE(fs::is_symlink(dir.File("p.ini")));
    EXPECT_EQ(ReadBytes(dir.File("real/p.ini")), "[S]\nold=sz:1\n");
    {
        // Opened by its real path the same file is written normally, although a link waits at the
        // name beside it that a temporary might take.
        CProfileStore store(dir.File("real/p.ini"));
        ASSERT_TRUE(store.WriteInt("S", "new", 2));
    }
    EXPECT_EQ(ReadBytes(dir.File("victim")), "keep");
    CProfileStore again(dir.File("real/p.ini"));
    EXPECT_EQ(again.GetInt("S", "new", 0), 2);
    EXPECT_EQ(again.GetString("S", "old", ""), "1");
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.File("real")))
        ++files;
    // The two entries are p.ini and the planted p.ini.tmp link, which the iterator counts like a
    // file.
    EXPECT_EQ(files, 2u) << "no temporary is left behind";
}

// A folder or a named pipe where the profile should be: the store reports it by name and
// leaves it as it is, without waiting for a writer that never comes.
TEST(ProfileStore, AFolderOrAPipeAtTheProfileIsReportedAndNeverWaitedFor)
{
    zbtest::CTempDir dir;
    const std::string folder = dir.File("folder.ini"), pipe = dir.File("pipe.ini");
    std::filesystem::create_directory(folder);
    // Opening a pipe for reading normally waits until someone opens it for writing, and nobody
    // does here.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& path : {folder, pipe}) {
        // The store runs in a child process, so one that blocks is ended by the alarm while the
        // test itself goes on and reports it.
        const pid_t child = ::fork();
        if (child == 0) {
            ::alarm(10); // a store that blocks dies here
            CScriptedUserServices ui;
            bool bWritten = true;
            {
                // The store is gone before the messages are counted, so a report made by its
                // destructor would count too.
                CProfileStore store(path);
                bWritten = store.WriteInt("Config", "New", 1);
            }
            // The child hands its verdict back as its exit code, 0 for success. _exit skips the
            // exit handlers and the stdio buffers copied from the test process, which would
            // otherwise run or print twice.
            const std::vector<std::string> messages = ui.Messages();
            ::_exit(!bWritten && messages.size() == 1 && messages[0].find(path) != std::string::npos ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child killed by the alarm has not exited normally, so WIFEXITED is false and the
        // signal number goes into the message.
        EXPECT_TRUE(WIFEXITED(status)) << path << " blocked the store (signal " << WTERMSIG(status) << ")";
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << path << ": written, or not reported by name";
    }
    // Refusing is not enough: the store must not have removed or replaced what stood at the path.
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}
