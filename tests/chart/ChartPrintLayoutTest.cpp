// Printed pages of a chart (paper table, page size and count, where each page's slice begins),
// the header and footer placeholders, the arrangement of chart windows and slide-show stepping.
#include "chart/model/ArrangeLayout.h"
#include "chart/model/AutoPageStepper.h"
#include "chart/model/ChartDocData.h"
#include "chart/model/ChartPrintLayout.h"

#include "platform/ProfileStore.h"
#include "platform/ScriptedUserServices.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using L = CChartPrintLayout;

TEST(ChartPrintLayout, PaperCodesPrinterFiguresAndRefusals)
{
    struct SCase {
        int code, width, length;
        bool ok;
        int expectWidth, expectLength;
        const char* error;
    };
    const SCase cases[] = {
        {9, 0, 0, true, 2100, 2970, ""},           // A4
        {10, 0, 0, true, 2100, 2970, ""},          // A4 small
        {13, 0, 0, true, 1820, 2570, ""},          // B5
        {12, 0, 0, true, 2500, 3540, ""},          // B4
        {4, 0, 0, true, 4318, 2794, ""},           // ledger lies across
        {1, 0, 0, true, 2159, 2794, ""},           // letter
        {7, 0, 0, true, 2159, 2794, ""},           // a code without a row of its own
        {41, 0, 0, true, 2159, 2794, ""},
        {256, 1000, 1500, true, 1000, 1500, ""},   // the printer's own figures
        {256, 1000, 0, false, 0, 0, "プリンターの設定値を正常に読み込むことが出来ませんでした(dmPaperLength:0)"},
        {0, -5, 1500, false, 0, 0, "プリンターの設定値を正常に読み込むことが出来ませんでした(dmPaperWidth:-5)"},
    };
    for (const SCase& c : cases) {
        L::SPaper paper;
        std::string error;
        EXPECT_EQ(L::PaperSize(c.code, c.width, c.length, paper, error), c.ok) << c.code;
        EXPECT_EQ(error, c.error) << c.code;
        if (c.ok) {
            EXPECT_EQ(paper.width, c.expectWidth) << c.code;
            EXPECT_EQ(paper.length, c.expectLength) << c.code;
        }
    }
}

TEST(ChartPrintLayout, PageSizeFollowsOrientationAtTheScreensResolution)
{
    const L::SPaper a4{2100, 2970};
    const L::SPage portrait = L::PageSize(a4, L::ORIENT_PORTRAIT, 96);
    EXPECT_EQ(portrait.width, 793);   // 2100 / 254 * 96 = 793.7
    EXPECT_EQ(portrait.height, 1122); // 2970 / 254 * 96 = 1122.5
    const L::SPage landscape = L::PageSize(a4, L::ORIENT_LANDSCAPE, 96);
    EXPECT_EQ(landscape.width, 1122);
    EXPECT_EQ(landscape.height, 793);
}

TEST(ChartPrintLayout, PagesRunFromTheNewestSliceBackwards)
{
    // A chart narrower than one page: one page, the chart at its right edge.
    EXPECT_EQ(L::PageCount(600, 1000), 1);
    EXPECT_EQ(L::PageOrigin(600, 1000, 1), -400);
    // 2.5 page widths: three pages, newest first, the third beginning left of the chart.
    EXPECT_EQ(L::PageCount(2500, 1000), 3);
    EXPECT_EQ(L::PageOrigin(2500, 1000, 1), 1500);
    EXPECT_EQ(L::PageOrigin(2500, 1000, 2), 500);
    EXPECT_EQ(L::PageOrigin(2500, 1000, 3), -500);
    // An exact multiple has no blank page.
    EXPECT_EQ(L::PageCount(3000, 1000), 3);
    EXPECT_EQ(L::PageOrigin(3000, 1000, 3), 0);
    // Degenerate sizes still print one page.
    EXPECT_EQ(L::PageCount(0, 1000), 1);
    EXPECT_EQ(L::PageCount(500, 0), 1);
}

TEST(ChartPrintLayout, EraYearChangesOnTheFirstDayOfAnEra)
{
    EXPECT_EQ(L::EraYear(CDateTime(2019, 4, 30)), 31);   // Heisei 31
    EXPECT_EQ(L::EraYear(CDateTime(2019, 5, 1)), 1);     // Reiwa 1
    EXPECT_EQ(L::EraYear(CDateTime(2026, 12, 15)), 8);
    EXPECT_EQ(L::EraYear(CDateTime(1989, 1, 8)), 1);
    EXPECT_EQ(L::EraYear(CDateTime(1989, 1, 7)), 64);    // Showa 64
}

class ChartPrintTextTest : public ::testing::Test {
protected:
    ChartPrintTextTest() : m_dir(true)
    {
        CProfileStore store;
        store.WriteString("Info", "Ver.", "1.98");
        m_doc = std::make_unique<CChartDocData>(store);
        m_doc->m_listCodes = {"7203", "9984"};
        m_doc->m_listNames = {"トヨタ自動車[東証1部(輸送用機器)]", "S&A&N工業[東証&F(電気機器)]"};
        m_doc->m_nPrintPage = 2;
        m_doc->m_nPrintPages = 3;
    }
    std::string Expand(const std::string& text) const
    {
        return L::ExpandPrintText(text, *m_doc, CDateTime(2026, 3, 4, 5, 6, 7));
    }

    zbtest::CTempDir m_dir;
    CScriptedUserServices m_ui;
    std::unique_ptr<CChartDocData> m_doc;
};

TEST_F(ChartPrintTextTest, DefaultHeaderAndFooterExpand)
{
    EXPECT_EQ(Expand(m_doc->m_strHeader), "7203:トヨタ自動車 (東証1部:輸送用機器) [2026(令和8)/03/04 05:06:07]");
    EXPECT_EQ(Expand(m_doc->m_strFooter), "- 2/3 -");
    EXPECT_EQ(Expand("頁なし & 記号 &Z &"), "頁なし & 記号 &Z &");
}

TEST_F(ChartPrintTextTest, ReplacedTextsAreNotReadAgain)
{
    m_doc->m_nListIndex = 1;
    EXPECT_EQ(Expand("&N|&A|&F|&C"), "S&A&N工業|東証&F|電気機器|9984");
    // A chart read from a file has no name, market or sector.
    m_doc->m_nReadMode = CChartDocData::READ_FILE;
    EXPECT_EQ(Expand("[&N&A&F]"), "[]");
}

TEST(ArrangeLayout, CellsGiveTheRemainderToTheLastColumnAndRow)
{
    const auto cells = CArrangeLayout::Cells({0, 0, 1919, 1039}, 2, 2);
    const std::vector<CArrangeLayout::SCell> expected{
        {0, 0, 959, 519}, {959, 0, 960, 519}, {0, 519, 959, 520}, {959, 519, 960, 520}};
    EXPECT_EQ(cells, expected);
    const auto two = CArrangeLayout::Cells({0, 0, 1001, 500}, 1, 2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].width, 500);
    EXPECT_EQ(two[1].width, 501);
    EXPECT_EQ(two[1].x, 500);
}

TEST(ArrangeLayout, HalvesSplitAtTheMiddleOfAnAreaAwayFromTheOrigin)
{
    // A work area beginning at (100, 40), as with a panel on the left and at the top.
    const CArrangeLayout::SRect area{100, 40, 1999, 1079};
    using R = CArrangeLayout::SRect;
    const R expected[] = {{100, 40, 1999, 1079}, {100, 40, 1049, 1079}, {1049, 40, 1999, 1079},
                          {100, 40, 1999, 559},  {100, 559, 1999, 1079}, {100, 40, 1049, 559},
                          {1049, 40, 1999, 559}, {100, 559, 1049, 1079}, {1049, 559, 1999, 1079}};
    for (int layout = 0; layout < CArrangeLayout::LAYOUT_COUNT; ++layout)
        EXPECT_EQ(CArrangeLayout::LayoutRect(layout, area), expected[layout]) << layout;
}

TEST(ArrangeLayout, MinimisedAndEmptySlotsArePassedOver)
{
    const auto cells = CArrangeLayout::Cells({0, 0, 999, 999}, 1, 3);
    using C = CArrangeLayout;
    // Slot 1 minimised keeps its place; slot 3 takes the second cell.
    const auto placed = C::Place(cells, {C::SLOT_OPEN, C::SLOT_MINIMISED, C::SLOT_EMPTY, C::SLOT_OPEN});
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].slot, 0);
    EXPECT_EQ(placed[1].slot, 3);
    EXPECT_EQ(placed[1].cell, cells[1]);
    // More charts than cells: the cells fill and the rest stay.
    EXPECT_EQ(C::Place(cells, std::vector<int>(16, C::SLOT_OPEN)).size(), 3u);
}

TEST(ArrangeLayout, CustomEdgesKeepAQuarterOfTheAreaApart)
{
    using C = CArrangeLayout;
    // Area 0..1919 across, a quarter 480.
    EXPECT_EQ(C::FixLowEdge(-20, 1919, 0, 480), 0);
    EXPECT_EQ(C::FixLowEdge(1600, 1919, 0, 480), 1439);
    EXPECT_EQ(C::FixLowEdge(300, 1919, 0, 480), 300);
    EXPECT_EQ(C::FixHighEdge(300, 500, 1919, 480), 780);
    EXPECT_EQ(C::FixHighEdge(300, 2500, 1919, 480), 1919);
    EXPECT_EQ(C::FixHighEdge(300, 1000, 1919, 480), 1000);
}

class CListTarget : public CAutoPageStepper::ITarget {
public:
    CListTarget(int index, int count) : m_index(index), m_count(count) {}
    int Index() const override { return m_index; }
    int Last() const override { return m_count - 1; }
    bool IsBusy() const override { return m_bBusy; }
    void Prev() override { m_index = m_index == 0 ? m_count - 1 : m_index - 1; }
    void Next() override { m_index = m_index == m_count - 1 ? 0 : m_index + 1; }
    int m_index, m_count;
    bool m_bBusy = false;
};

TEST(AutoPageStepper, WithoutLoopTheShowStopsAtTheEnds)
{
    struct SCase {
        int index;
        bool forward, loop;
        int expectIndex;
        bool goesOn;
    };
    const SCase cases[] = {
        {1, false, false, 0, false},  // from the second entry: shows the first, stops
        {0, false, false, 0, false},  // from the first: stops at once
        {3, false, false, 2, true},
        {0, false, true, 4, true},    // Loop wraps
        {3, true, false, 4, false},   // the last but one goes on to the last, then stops
        {4, true, false, 4, false},
        {1, true, false, 2, true},
        {4, true, true, 0, true},
    };
    for (const SCase& c : cases) {
        CListTarget list(c.index, 5);
        EXPECT_EQ(CAutoPageStepper::Step(list, c.forward, c.loop), c.goesOn) << c.index << c.forward << c.loop;
        EXPECT_EQ(list.m_index, c.expectIndex) << c.index << c.forward << c.loop;
    }
}

TEST(AutoPageStepper, ABusyChartIsPassedOver)
{
    CListTarget list(2, 5);
    list.m_bBusy = true;
    EXPECT_TRUE(CAutoPageStepper::Step(list, true, false));
    EXPECT_EQ(list.m_index, 2);
}

} // namespace
