// The board document without windows: reloading the board from the table of stocks.
#include "board/model/ZembraxDocData.h"
#include "board/StockFixture.h"
#include "platform/ScriptedUserServices.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ZembraxDocDataTest : public ::testing::Test {
protected:
    // The core goes in as a raw pointer, so the destructor takes it back before m_core frees the
    // object.
    ZembraxDocDataTest() : m_dir(true), m_core(std::make_unique<CZembraxAppCore>())
    {
        SetAppCore(m_core.get());
        EXPECT_EQ(zbtest::StartDatabases(*m_core, false), 1);
    }
    ~ZembraxDocDataTest() override { SetAppCore(nullptr); }

    // Fills every entry of the board with a leftover of an earlier board.
    void FillWithLeftovers(CZembraxDocData& doc)
    {
        // Every field that a reload must overwrite or clear gets a value that no fixture stock
        // leaves by chance.
        for (CDownData& entry : doc.m_BordData) {
            entry.m_code = "9999";
            entry.m_bStatus = true;
            entry.m_bSelected = true;
        }
        doc.m_NameCount = CZembraxDocData::kMaxEntries;
    }

    // Members are destroyed in reverse order: the core goes first, while the folder with its
    // database still exists.
    zbtest::CTempDir m_dir;
    CScriptedUserServices m_ui;
    std::unique_ptr<CZembraxAppCore> m_core;
};

} // namespace

TEST_F(ZembraxDocDataTest, ReloadTakesEveryStockInCodeOrderAndClearsTheRest)
{
    // Codes run on from 1000, so entry n holds code 1000 + n and the last one, entry 3799, holds
    // 4799.
    zbtest::FillStocks(m_core->m_strMdbPath, 3800);
    CZembraxDocData doc(m_core->m_strAppDir);
    FillWithLeftovers(doc);
    doc.ReseachNameCount();

    EXPECT_EQ(doc.m_NameCount, 3800);
    EXPECT_EQ(doc.m_BordData[0].m_code, "1000");
    EXPECT_EQ(doc.m_BordData[3799].m_code, "4799");
    const zbtest::SFixtureStock s = zbtest::FixtureStock(123);
    const CDownData& e = doc.m_BordData[123];
    EXPECT_EQ(e.m_name, s.name);
    EXPECT_DOUBLE_EQ(e.m_valend, s.close);
    EXPECT_DOUBLE_EQ(e.m_ratio, s.ratio);
    EXPECT_EQ(e.m_sell, s.volume);
    EXPECT_TRUE(e.m_bStatus);
    EXPECT_FALSE(e.m_bSelected);
    // ASSERT ends the test at the first stale entry; EXPECT could report up to 1,200 entries three
    // times over.
    for (int n = 3800; n < CZembraxDocData::kMaxEntries; ++n) {
        ASSERT_TRUE(doc.m_BordData[n].m_code.empty()) << n;
        ASSERT_FALSE(doc.m_BordData[n].m_bStatus) << n;
        ASSERT_FALSE(doc.m_BordData[n].m_bSelected) << n;
    }
    // Depth 0 means that each busy state begun during the reload was also ended.
    EXPECT_EQ(m_ui.BusyDepth(), 0);
}

TEST_F(ZembraxDocDataTest, EmptyTableOfStocksLeavesTheBoardAsItWas)
{
    // No FillStocks here: the table has no rows, and the reload must then keep both the old count
    // and the old entries, without a message.
    CZembraxDocData doc(m_core->m_strAppDir);
    FillWithLeftovers(doc);
    doc.ReseachNameCount();
    EXPECT_EQ(doc.m_NameCount, CZembraxDocData::kMaxEntries);
    EXPECT_EQ(doc.m_BordData[4999].m_code, "9999");
    EXPECT_TRUE(m_ui.Messages().empty());
}

TEST_F(ZembraxDocDataTest, MoreThan5000StocksFillTheBoardOnly)
{
    // Three stocks more than the board holds: entry 4999 takes code 5999, and 6000 to 6002 are
    // left out.
    zbtest::FillStocks(m_core->m_strMdbPath, 5003);
    CZembraxDocData doc(m_core->m_strAppDir);
    doc.ReseachNameCount();
    EXPECT_EQ(doc.m_NameCount, 5000);
    EXPECT_EQ(doc.m_BordData[4999].m_code, "5999");
}

TEST(ZembraxDocData, ConstructionDefaults)
{
    CZembraxDocData doc("/prog/");
    EXPECT_EQ(doc.m_strListDir, "/prog/");
    EXPECT_EQ(doc.m_nSlideSec, 3);
    EXPECT_TRUE(doc.m_bSlideDefaultPos);
    EXPECT_TRUE(doc.m_bGroupOrder);
    EXPECT_FALSE(doc.m_bGroupBord);
    EXPECT_EQ(doc.m_NameCount, 0);
    EXPECT_EQ(doc.m_BordData.size(), 5000u);
    EXPECT_EQ(doc.m_ListData.size(), 5000u);
}
