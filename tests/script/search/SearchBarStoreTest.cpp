// The per-screening bar store: the bars it gives out equal a read of exactly that many, and the
// functions of a stock read the history file once per reach, not once per call.
#include "tests/script/search/SearchFixture.h"

#include "series/HistBarStream.h"

namespace zbtest {
namespace {

class SearchBarStoreTest : public SearchObjectTest {
protected:
    SearchBarStoreTest() { m_folder.AddRising("7203", 300); }
};

TEST_F(SearchBarStoreTest, KeptReadsGiveTheBarsOfAnExactRead)
{
    CSearchBarStore store;
    CHistBarStream stream;
    CHistQuotes2 got, exact;
    for (int period : {0, 1, 2}) {
        // A first read of few bars, then deeper ones, then smaller ones served from the kept read.
        for (int need : {3, 150, 0, 40, 1}) {
            store.Read(got, "7203", period, CDateTime(0.0), false, need);
            stream.Read(exact, "7203", period, CDateTime(0.0), CDateTime(0.0), false, need);
            ASSERT_EQ(got.m_dqQuote.size(), exact.m_dqQuote.size()) << period << "/" << need;
            for (size_t k = 0; k < got.m_dqQuote.size(); ++k) {
                EXPECT_EQ(got.m_dqQuote[k].date, exact.m_dqQuote[k].date) << period << "/" << need << "/" << k;
                EXPECT_EQ(got.m_dqQuote[k].close, exact.m_dqQuote[k].close);
                EXPECT_EQ(got.m_dqQuote[k].volume, exact.m_dqQuote[k].volume);
            }
        }
    }
    // A base date is part of what is kept.
    store.Read(got, "7203", 0, CDateTime(2026, 12, 4), false, 1);
    EXPECT_EQ(got.m_dqQuote[0].close, 1000.0 + 294);
}

TEST_F(SearchBarStoreTest, FunctionsOfAStockReadTheHistoryOncePerReach)
{
    ASSERT_TRUE(Init("7203"));
    const size_t atStart = Obj().Store().FileReads();
    Eval("ZBClose(0) + ZBMAClose(0, 25) + ZBSTDClose(3, 50)");
    EXPECT_EQ(Obj().Store().FileReads(), atStart);   // within the first read
    Eval("ZBMACD(0, 12, 26, 9, 0, 1)");
    const size_t afterMacd = Obj().Store().FileReads();
    EXPECT_EQ(afterMacd, atStart + 1);
    const double macd = Eval("ZBMACD(0, 12, 26, 9, 0, 1)");
    Eval("ZBMACD(5, 12, 26, 9, 2, 1) + ZBMACD(9, 12, 26, 9, 1, 0) + ZBMAClose(200, 50) + ZBClose(1)");
    EXPECT_EQ(Obj().Store().FileReads(), afterMacd);
    EXPECT_EQ(Obj().m_strError, "OK");
    // The MACD line of rising closes by 1 a bar: EMA12 - EMA26 settles at (26 - 12) / 2.
    EXPECT_NEAR(macd, 7.0, 1e-6);

    // A second code named by every stock's expression stays kept from stock to stock.
    ASSERT_TRUE(Init("1301"));
    Eval("ZBBetaVal(0, 20, \"7203\")");
    const size_t before = Obj().Store().FileReads();
    ASSERT_TRUE(Init("1301"));
    Eval("ZBBetaVal(0, 20, \"7203\")");
    EXPECT_EQ(Obj().Store().FileReads(), before);

    // The end of a screening forgets every kept read.
    Obj().EndSearch();
    ASSERT_TRUE(Init("1301"));
    EXPECT_EQ(Obj().Store().FileReads(), 1u);
}

} // namespace
} // namespace zbtest
