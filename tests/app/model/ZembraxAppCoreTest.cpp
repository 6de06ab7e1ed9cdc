/*
 * Checks the application core without opening a window: the paths it takes from the program
 * folder, the global pointer to it, its version and number texts, and its clearing of leftover
 * temporaries. The text helpers are static and are called without an object. The other tests make
 * a temporary program folder first and then a core, which picks its paths up from there. The
 * pointer is shared by the whole process, so a test that sets it counts on the core's destruction
 * to clear it.
 */
#include "app/model/ZembraxAppCore.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>

using App = CZembraxAppCore;

TEST(ZembraxAppCore, PathsFollowTheProgramFolder)
{
    // Declared before the core, so the folder is in place when the core is built and outlives it.
    // Path() ends in a separator, which is why names are appended directly.
    zbtest::CTempDir dir(true);
    CZembraxAppCore core;
    EXPECT_EQ(core.m_strAppDir, dir.Path());
    EXPECT_EQ(core.m_strMdbPath, dir.Path() + "ZembraxJ.mdb");
    EXPECT_EQ(core.m_strHistDir, dir.Path() + "HistDBJ");
    EXPECT_EQ(core.m_errReporter.m_strProgramFolder, dir.Path());
    EXPECT_EQ(core.m_strIndexCode2, "TOPIX");
    EXPECT_EQ(core.m_nLenName, 64);
    EXPECT_EQ(core.m_nLenFileName, 255);
    EXPECT_EQ(core.m_strVersion, "1.98y");

    // Building a core does not register it; only SetAppCore does.
    EXPECT_EQ(GetAppCore(), nullptr);
    SetAppCore(&core);
    EXPECT_EQ(GetAppCore(), &core);
}

TEST(ZembraxAppCore, AppCoreIsClearedWhenItsObjectGoes)
{
    zbtest::CTempDir dir(true);
    {
        // The inner scope destroys the core while the test still runs, so the check after it sees
        // what destruction left in the pointer.
        CZembraxAppCore core;
        SetAppCore(&core);
    }
    EXPECT_EQ(GetAppCore(), nullptr);
}

TEST(ZembraxAppCore, VersionText)
{
    // The third field picks a letter, 25 giving "y", and the fourth a beta number. 27 lies past
    // "z" and 100 adds no beta, so "2.00" stands alone; with fewer than four fields the result is
    // "0.99".
    EXPECT_EQ(App::MakeVersionText("1,98,25,0"), "1.98y");
    EXPECT_EQ(App::MakeVersionText("1,98,1,3"), "1.98aβ3");
    EXPECT_EQ(App::MakeVersionText("2,00,27,100"), "2.00");
    EXPECT_EQ(App::MakeVersionText("1,98"), "0.99");
}

TEST(ZembraxAppCore, IntegerGrouping)
{
    EXPECT_EQ(App::AddComma(0), "0");
    EXPECT_EQ(App::AddComma(100), "100");
    EXPECT_EQ(App::AddComma(1000), "1,000");
    EXPECT_EQ(App::AddComma(1234567), "1,234,567");
    EXPECT_EQ(App::AddComma(-123), "-123");
    EXPECT_EQ(App::AddComma(-123456), "-123,456");
    // INT_MIN has no positive int counterpart, so negating it as an int before grouping would
    // overflow.
    EXPECT_EQ(App::AddComma(INT_MIN), "-2,147,483,648");
    EXPECT_EQ(App::AddComma64(-9223372036854775807LL - 1), "-9,223,372,036,854,775,808");
    EXPECT_EQ(App::AddComma64(12345678901LL), "12,345,678,901");
    EXPECT_EQ(App::AddCommaU64(1099511627776ULL), "1,099,511,627,776");
    EXPECT_EQ(App::AddCommaU64(18446744073709551615ULL), "18,446,744,073,709,551,615");
}

TEST(ZembraxAppCore, DoubleWithGFraction)
{
    struct Case {
        double value;
        const char* expected;
    } cases[] = {
        {1234.5, "1,234.5"}, {-1.25, "-1.25"}, {-0.25, "-0.25"}, {3.0, "3"}, {0.5, "0.5"}, {-0.5, "-0.5"},
        {0.0, "0"}, {-1234567.0, "-1,234,567"}, {1234.123456789, "1,234.123457"},
        {2147483648.5, "2,147,483,648.5"}, {0.9999999, "1"}, {-2.9999999, "-3"}, {1e-7, "0.0000001"},
    };
    // -0.25 must keep its sign though its whole part is 0, and 0.9999999 must carry into the whole
    // part to give "1".
    for (const Case& c : cases)
        EXPECT_EQ(App::AddCommaDbl(c.value), c.expected) << c.value;
}

TEST(ZembraxAppCore, DoubleWithTheCallersFormat)
{
    struct Case {
        double value;
        const char* fmt;
        const char* expected;
    } cases[] = {
        {1234.567, "%.1f", "1,234.6"},  {-0.25, "%.2f", "-0.25"},    {12.0, "%.2f", "12.00"},
        {0.999, "%.2f", "1.00"},        {2147483648.5, "%.1f", "2,147,483,648.5"},
        {-1234567.891, "%.2f", "-1,234,567.89"}, {1234.5, "%.0f", "1,234"}, {-0.4, "%.0f", "0"},
        {1234.5, "%g", "1,234.5"},      {1234.5, "%s", "1,234.5"},  {5.0, "%f", "5.000000"},
        {12345678.9, "%.0f", "12,345,679"}, {12345678.9, "%.2f", "12,345,678.90"},
    };
    // Rounding can carry, as 0.999 to "1.00", and -0.4 rounded to nothing loses its minus sign.
    // "%s" does not fit a double, yet gives the same text here as "%g".
    for (const Case& c : cases)
        EXPECT_EQ(App::AddCommaFmt(c.value, c.fmt), c.expected) << c.value << " " << c.fmt;
    // "%.0f" rounds as the C library does (to even at exactly .5).
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.0f", 2.5);
    EXPECT_EQ(App::AddCommaFmt(2.5, "%.0f"), buf);
}

TEST(ZembraxAppCore, PadLeftCountsCp932Bytes)
{
    EXPECT_EQ(App::PadLeft(6, "12"), "    12");
    EXPECT_EQ(App::PadLeft(2, "1234"), "1234");
    // Two kanji take four bytes in CP932, so two spaces fill the width of 6; counting their six
    // UTF-8 bytes would add none.
    EXPECT_EQ(App::PadLeft(6, "株価"), "  株価");
    EXPECT_EQ(App::PadLeft(-3, "a"), "a");
}

TEST(ZembraxAppCore, AStartRemovesWhatKilledWritersLeftInTheProgramsFolders)
{
    namespace fs = std::filesystem;
    zbtest::CTempDir dir(true);
    CZembraxAppCore core;
    fs::create_directories(dir.Path() + "chart/1000");
    fs::create_directories(dir.Path() + "HistDBJ");
    const std::vector<std::string> stale = {"Zembrax.ini.0123456789abcdef.zbtmp",
                                            "chart/1000/1301.00000000000000ff.zbtmp",
                                            "_YHistN1301.csv.00000000000000aa.zbtmp"};
    // A finished file, a name that merely contains the temporary's ending, and a temporary in
    // HistDBJ all stay.
    const std::vector<std::string> kept = {"chart/1000/1301", "notes.txt.0123456789abcdef.zbtmp.txt",
                                           "HistDBJ/01.mdb.0123456789abcdef.zbtmp"};
    for (const std::string& name : stale)
        std::ofstream(dir.Path() + name) << "x";
    for (const std::string& name : kept)
        std::ofstream(dir.Path() + name) << "x";
    EXPECT_EQ(core.RemoveStaleTemporaries(), 3);
    for (const std::string& name : stale)
        EXPECT_FALSE(fs::exists(dir.Path() + name)) << name;
    for (const std::string& name : kept)
        EXPECT_TRUE(fs::exists(dir.Path() + name)) << name;
}
