/*
 * Checks the figures behind a chart's axes on a document without a window. Bars are appended to
 * the quote series; the range functions find the highest and lowest figures in them, and the scale
 * functions turn those into a grid step and axis ends. The later tests cover which sub-panes are
 * shown, how a list name is taken apart and how the page setup travels through the profile store.
 * Each test starts with a new document and an empty series.
 */
#include "chart/model/ChartDocData.h"

#include "platform/ProfileStore.h"
#include "platform/ScriptedUserServices.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

namespace {

// The temporary directory is the first member, so it exists before the profile store is opened and
// is removed after the document has gone.
class ChartScaleTest : public ::testing::Test {
protected:
    ChartScaleTest() : m_dir(true)
    {
        CProfileStore store;
        store.WriteString("Info", "Ver.", "1.98");
        m_doc = std::make_unique<CChartDocData>(store);
    }
    // Appends a bar as the newest one, opening at its close. The traded value is volume times
    // close over 1000, so 90000 at 950 gives 85500.
    void AddBar(double high, double low, double close, int64_t volume = 100)
    {
        CQuoteRec q;
        q.high = high;
        q.low = low;
        q.close = q.open = close;
        q.volume = volume;
        q.value = static_cast<double>(volume) * close / 1000;
        m_doc->m_quotes.m_dqQuote.push_back(q);
    }

    zbtest::CTempDir m_dir;
    CScriptedUserServices m_ui;
    std::unique_ptr<CChartDocData> m_doc;
};

// The step is the largest rung not above range / divisions, with rungs at 1, 2, 2.5 and 5 times a
// power of ten: 1000 / 6 = 166.7 gives 100, and 150 / 6 = 25 gives 25 itself. Results stay between
// 1e-7 and 2e9, and divisions of zero or less give the upper limit.
TEST_F(ChartScaleTest, GridStepsComeFromTheLadder)
{
    const struct {
        double range, divisions, step;
    } cases[] = {
        {1000, 6, 100},  {35, 6, 5},        {100, 0, 2e9},    {100, -1, 2e9}, {1.5e10, 6, 2e9},
        {7e9, 6, 1e9},   {150, 6, 25},      {120, 6, 20},     {0.01, 6, 1e-3}, {1e-9, 6, 1e-7},
        {-5, 6, 1e-7},   {4e-6, 6, 5e-7}, {1e6, 5, 2e5},    {60, 6, 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CChartDocData::CalHaba(c.range, c.divisions), c.step) << c.range << " / " << c.divisions;
    // NaN compares false with every rung, so it has a fixed answer of its own, while infinity ends
    // at the upper limit.
    EXPECT_EQ(CChartDocData::CalHaba(std::nan(""), 6), 1e-5);
    EXPECT_EQ(CChartDocData::CalHaba(std::numeric_limits<double>::infinity(), 6), 2e9);
}

TEST_F(ChartScaleTest, EmptySeriesGivesTheFixedRanges)
{
    m_doc->CalcPriceRange();
    m_doc->CalcVolumeRange();
    EXPECT_EQ(m_doc->m_dPriceHigh, 10.0);
    EXPECT_EQ(m_doc->m_dPriceLow, 0.0);
    EXPECT_EQ(m_doc->m_dVolumeHigh, 100.0);
    m_doc->CalcPriceScale();
    m_doc->CalcVolumeScale();
    // The range 0 to 10 is cut into four steps of 2.5, and the axis reaches one step beyond it at
    // each end.
    EXPECT_EQ(m_doc->m_dScaleStep, 2.5);
    EXPECT_EQ(m_doc->m_dScaleMin, -2.5);
    EXPECT_EQ(m_doc->m_dScaleMax, 12.5);
    EXPECT_EQ(m_doc->m_dVolScaleMin, 0.0);
    EXPECT_GE(m_doc->m_dVolScaleMax, 100.0);
}

// CalcPriceRange is not called here: CalcPriceScale picks up the new bar by itself. The span of
// 100 gives steps of 25, and one step is added below 100 and above 200.
TEST_F(ChartScaleTest, PriceAxisHasFourOrFiveLines)
{
    AddBar(200, 100, 150);
    m_doc->CalcPriceScale();
    EXPECT_EQ(m_doc->m_dScaleStep, 25.0);
    EXPECT_EQ(m_doc->m_dScaleMin, 75.0);
    EXPECT_EQ(m_doc->m_dScaleMax, 225.0);
}

// The range itself stays at 100 to 100. Only the scale replaces the low by 0, since a span of zero
// would give no useful step.
TEST_F(ChartScaleTest, SingleFlatBarStartsTheAxisFromZero)
{
    AddBar(100, 100, 100);
    m_doc->CalcPriceRange();
    EXPECT_EQ(m_doc->m_dPriceHigh, 100.0);
    EXPECT_EQ(m_doc->m_dPriceLow, 100.0);
    m_doc->CalcPriceScale();
    // lo = 0: the axis runs one step below 0 up past 100.
    EXPECT_EQ(m_doc->m_dScaleStep, 25.0);
    EXPECT_EQ(m_doc->m_dScaleMin, -25.0);
    EXPECT_EQ(m_doc->m_dScaleMax, 125.0);
}

TEST_F(ChartScaleTest, BarsWithoutAPriceAreSkipped)
{
    AddBar(120, 80, 100);
    AddBar(5000, 1, 0);                         // no trade
    AddBar(5000, 1, NO_VALUE_MARK);
    AddBar(5000, 1, std::nan(""));
    // The close of 110 stands in for both figures, so the low of 0 is dropped as well; had it
    // counted, the lowest price would be 0 instead of 80.
    AddBar(std::numeric_limits<double>::infinity(), 0, 110);   // high and low fall back to the close
    m_doc->CalcPriceRange();
    EXPECT_EQ(m_doc->m_dPriceHigh, 120.0);
    EXPECT_EQ(m_doc->m_dPriceLow, 80.0);
}

// With a term of 2 only the last two bars count, which leaves out the far larger first one.
// Without automatic scaling all three count.
TEST_F(ChartScaleTest, ScaleTermLimitsTheWindowOnlyWithAutoScale)
{
    m_doc->m_param.m_period[0].m_nScaleTerm = 2;
    AddBar(1000, 900, 950, 90000);
    AddBar(120, 80, 100, 10);
    AddBar(130, 90, 110, 20);
    m_doc->CalcPriceRange();
    m_doc->CalcVolumeRange();
    EXPECT_EQ(m_doc->m_dPriceHigh, 130.0);
    EXPECT_EQ(m_doc->m_dPriceLow, 80.0);
    EXPECT_EQ(m_doc->m_dVolumeHigh, 20.0);
    m_doc->m_bAutoScale = false;
    m_doc->CalcPriceRange();
    m_doc->CalcVolumeRange();
    EXPECT_EQ(m_doc->m_dPriceHigh, 1000.0);
    EXPECT_EQ(m_doc->m_dVolumeHigh, 90000.0);
    // In this mode the axis measures traded value instead of volume: 90000 * 950 / 1000 = 85500.
    m_doc->m_param.m_nVolMode = 1;
    m_doc->CalcVolumeRange();
    EXPECT_EQ(m_doc->m_dVolumeHigh, 90000.0 * 950 / 1000);
}

// The axis ends at the first multiple of the step above the largest volume: 1234567 lies between
// 1000000 and 1500000, which makes lines at 0, 500000, 1000000 and 1500000.
TEST_F(ChartScaleTest, VolumeAxisHasThreeOrFourLines)
{
    AddBar(110, 90, 100, 1234567);
    m_doc->CalcVolumeScale();
    EXPECT_EQ(m_doc->m_dVolScaleStep, 500000.0);
    EXPECT_EQ(m_doc->m_dVolScaleMax, 1500000.0);
    EXPECT_EQ(m_doc->m_dVolScaleMin, 0.0);
}

TEST_F(ChartScaleTest, AnyFiniteRangeEndsAtOnce)
{
    // Near 1e15 neighbouring doubles are 0.125 apart, so a loop that climbed by a smaller step
    // would never move on.
    AddBar(1e15, 1e15, 1e15);
    AddBar(1e15 + 0.01, 1e15 + 0.01, 1e15 + 0.01);
    const auto t0 = std::chrono::steady_clock::now();
    m_doc->CalcPriceScale();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    EXPECT_TRUE(std::isfinite(m_doc->m_dScaleMax));
    EXPECT_LE(m_doc->m_dScaleMin, m_doc->m_dScaleMax);

    // With manual ends the bars no longer matter. The span of 1e300 meets the largest step there
    // is, 2e9, so the axis can't be found by counting steps one at a time.
    m_doc->m_bManualScale = true;
    m_doc->m_dManualHigh = 1e300;
    m_doc->m_dManualLow = 1e-300;
    m_doc->CalcPriceScale();
    EXPECT_EQ(m_doc->m_dScaleStep, 2e9);
    m_doc->m_dManualHigh = std::nan("");
    m_doc->CalcPriceScale();
    EXPECT_EQ(m_doc->m_dScaleMin, -25.0);   // as an empty range: 0 .. 100
}

// Kind 0 is a pane that is not shown, 1 one chosen by the settings and 2 one drawn by a script.
// The script takes over a pane only where its own area flag is set, and then supplies the title,
// numbered from 1, and the limits.
TEST_F(ChartScaleTest, PanesFollowTheSettingsOrTheScript)
{
    EXPECT_EQ(m_doc->GetPaneKind(0), 1);       // RCI
    EXPECT_EQ(m_doc->GetPaneKind(1), 0);
    EXPECT_EQ(m_doc->GetPaneKind(4), 1);
    EXPECT_EQ(m_doc->GetPaneKind(5), 1);
    EXPECT_EQ(m_doc->GetPaneKind(6), 0);
    EXPECT_EQ(m_doc->GetPaneTitle(0), "RCI");
    EXPECT_EQ(m_doc->GetScaleMin(0), -100.0);
    EXPECT_EQ(m_doc->GetScaleWidth(7), 0.0);
    m_doc->m_bScriptDrawn = true;
    m_doc->m_bAreaByScript[1] = true;
    m_doc->m_dScriptMax[1] = 3.0;
    EXPECT_EQ(m_doc->GetPaneKind(1), 2);
    EXPECT_EQ(m_doc->GetPaneTitle(1), "VBScript2");
    EXPECT_EQ(m_doc->GetScaleMax(1), 3.0);
    // Both settings are cleared before pane 5 is expected to disappear.
    m_doc->m_param.m_dwVol = 0;
    m_doc->m_param.m_dwIdouVol = 0;
    EXPECT_EQ(m_doc->GetPaneKind(5), 0);
}

} // namespace

namespace {

// A list name has the form name[market(sector)]. Missing parts come back empty, a market without
// its closing bracket runs to the end of the text, and an index past the list gives three empty
// strings.
TEST_F(ChartScaleTest, ListNamesSplitIntoNameMarketAndSector)
{
    m_doc->m_listNames = {"トヨタ自動車[東証P(輸送用機器)]", "名前だけ", "株[市場"};
    const struct {
        int index;
        const char *name, *market, *sector;
    } cases[] = {{0, "トヨタ自動車", "東証P", "輸送用機器"}, {1, "名前だけ", "", ""}, {2, "株", "市場", ""}, {5, "", "", ""}};
    for (const auto& c : cases) {
        std::string name, market, sector;
        m_doc->SplitListName(c.index, name, market, sector);
        EXPECT_EQ(name, c.name) << c.index;
        EXPECT_EQ(market, c.market) << c.index;
        EXPECT_EQ(sector, c.sector) << c.index;
    }
}

// Loading from a store without page settings gives the defaults. Changed values are then saved and
// read by a second document, so they can only have come through the store.
TEST_F(ChartScaleTest, PageSetupKeepsItsDefaultsAndValues)
{
    CProfileStore store;
    m_doc->LoadPageSetup(store);
    EXPECT_EQ(m_doc->m_nMarginTop, 1000);
    EXPECT_EQ(m_doc->m_nOrientation, 2);
    EXPECT_EQ(m_doc->m_nFooterPos, 1);
    EXPECT_EQ(m_doc->m_strHeader, "&C:&N (&A:&F) [&y(令和&Y)/&m/&d &H:&M:&S]");
    EXPECT_EQ(m_doc->m_strFooter, "- &p/&P -");
    m_doc->m_nMarginLeft = 500;
    m_doc->m_strFooter = "頁 &p";
    m_doc->m_crHeader = 0xFF00FF;
    m_doc->SavePageSetup(store);
    EXPECT_EQ(store.GetString("Settings", "Foot_str", ""), "頁 &p");
    CChartDocData other(store);
    other.LoadPageSetup(store);
    EXPECT_EQ(other.m_nMarginLeft, 500);
    EXPECT_EQ(other.m_strFooter, "頁 &p");
    EXPECT_EQ(other.m_crHeader, 0xFF00FFu);
}

} // namespace
