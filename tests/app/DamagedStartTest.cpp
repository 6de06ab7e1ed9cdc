// The program's start on a program folder whose main database has its page 2 (the root of the
// table of stocks) overwritten and whose settings file is 5,000 random bytes, run by the real
// application object; every box is answered with its second button (for the damaged database:
// go on with what can be read).
#include "StartedTestApp.h"
#include "app/ZembraxApp.h"
#include "app/model/ZembraxAppCore.h"
#include "chart/model/ChartDocData.h"
#include "platform/ProgramPaths.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetTransaction.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/wx.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

constexpr int kStocks = 50;
constexpr int kTrades = 30;
constexpr int kMemos = 10;

// A main database as an earlier start left it, with stocks, trades and memos, and its page 2
// overwritten.
void MakeDamagedMainDatabase()
{
    CZembraxAppCore core;
    SetAppCore(&core);
    if (!core.CheckDataBase() || !core.AddMdbTable(core.m_strMdbPath))
        std::abort();
    {
        CDaoDatabase db;
        db.Open(core.m_strMdbPath);
        CJetTransaction tr(db);
        for (int n = 0; n < kStocks; ++n) {
            const std::string code = std::to_string(1300 + n);
            db.Execute("INSERT INTO code (code, name) VALUES (?, ?)", {CJetValue(code), CJetValue("銘柄" + code)});
            if (n < kTrades)
                db.Execute("INSERT INTO history (date, code, price, unit, kind) VALUES (?, ?, 250, 100, '買')",
                           {CJetValue::Date(43000 + n), CJetValue(code)});
            if (n < kMemos)
                db.Execute("INSERT INTO memo (code, date, memo) VALUES (?, 43000, 'メモ')", {CJetValue(code)});
        }
        tr.Commit();
        if (db.QueryValue("SELECT rootpage FROM sqlite_master WHERE name = 'code'").AsInt64() != 2)
            std::abort();
    }
    SetAppCore(nullptr);
    std::fstream f(core.m_strMdbPath, std::ios::in | std::ios::out | std::ios::binary);
    unsigned char head[18] = {};
    f.read(reinterpret_cast<char*>(head), sizeof head);
    const int size = head[16] * 256 + head[17];
    f.seekp(size);
    const std::string fill(static_cast<size_t>(size), '\xA5');
    f.write(fill.data(), size);
}

void MakeRandomProfile()
{
    std::mt19937 gen(90);
    std::string bytes(5000, '\0');
    for (char& b : bytes)
        b = static_cast<char>(gen() & 0xff);
    bytes[0] = '\xff'; // no byte order mark, no UTF-8 text
    std::ofstream(ProfilePath(), std::ios::binary) << bytes;
}

bool Shown(const std::string& part)
{
    for (const std::string& text : zbtest::g_shownTexts)
        if (text.find(part) != std::string::npos)
            return true;
    return false;
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(zbtest::CStartedTestApp);

TEST(DamagedStart, TheDamagedMainDatabaseIsAskedAboutAndTheStartGoesOnWithWhatCouldBeRead)
{
    ASSERT_TRUE(zbtest::g_bStarted);
    const CZembraxAppCore& core = GetZembraxApp()->Core();
    ASSERT_GE(zbtest::g_shownTexts.size(), 2u);
    EXPECT_NE(zbtest::g_shownTexts[0].find(core.m_strMdbPath + " は壊れています"), std::string::npos)
        << zbtest::g_shownTexts[0];
    EXPECT_NE(zbtest::g_shownTexts[0].find("バックアップのコピー"), std::string::npos) << zbtest::g_shownTexts[0];
    EXPECT_NE(zbtest::g_shownTexts[1].find("code（銘柄名リスト）"), std::string::npos) << zbtest::g_shownTexts[1];
    int aside = 0;
    for (const auto& e : std::filesystem::directory_iterator(core.m_strAppDir)) {
        const std::string name = e.path().filename().string();
        aside += name.rfind("ZembraxJ.mdb.damaged-", 0) == 0 && !name.ends_with("-wal") && !name.ends_with("-shm");
    }
    EXPECT_EQ(aside, 1);
    CDaoDatabase db;
    db.Open(core.m_strMdbPath);
    EXPECT_EQ(db.QueryValue("SELECT count(*) FROM code").AsInt64(), 0);
    EXPECT_EQ(db.QueryValue("SELECT count(*) FROM history").AsInt64(), kTrades);
    EXPECT_EQ(db.QueryValue("SELECT count(*) FROM memo").AsInt64(), kMemos);
    EXPECT_EQ(db.QueryValue("PRAGMA quick_check").AsString(), "ok");
    ASSERT_NE(GetZembraxApp()->GetMainFrame(), nullptr);
    EXPECT_TRUE(GetZembraxApp()->GetMainFrame()->IsShown());
}

// The settings file cannot be read: its box, and no box about an older version, neither at the
// start nor before a chart opens (each chart document reads its settings as it is made; a box
// it shows is answered by the program's user here).
TEST(DamagedStart, AnUnreadableProfileBringsNoVersionBox)
{
    for (int chart = 0; chart < 2; ++chart) {
        CChartDocData doc;
        EXPECT_EQ(doc.m_param.m_nCandleWidth, 5);
    }
    EXPECT_TRUE(Shown("読み込めませんでした"));
    EXPECT_FALSE(Shown("バージョンはサポートしていません"));
}

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C.UTF-8");
    ::testing::InitGoogleTest(&argc, argv);
    zbtest::CTempDir home(true);
    MakeDamagedMainDatabase();
    MakeRandomProfile();
    zbtest::g_nButton = 1;
    wxLog::SetActiveTarget(new wxLogStderr);
    wxApp::SetInstance(new zbtest::CStartedTestApp);
    wxDISABLE_DEBUG_SUPPORT();
    return wxEntry(argc, argv);
}
