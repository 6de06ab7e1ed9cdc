// The chart defaults sheet's values without windows: the display bit of a check box in each
// period, the range check of the indicator scales, and the profile write-back with every entry
// in the sheet's order (a golden list).
#include "app/model/ChartDefaultsData.h"

#include "platform/ProfileStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using D = CChartDefaultsData;

const D::SDispBox& Box(const std::vector<D::SDispBox>& boxes, int nId)
{
    for (const D::SDispBox& box : boxes)
        if (box.nId == nId)
            return box;
    throw std::runtime_error("no box");
}

TEST(ChartDefaultsData, ABoxSetsAndClearsOnlyItsPeriodsBit)
{
    D data;
    data.m_chart.m_Ichimoku.m_nDisp = 0xFEFEFE;
    const D::SDispBox& cloud2 = Box(D::ChartBoxes(), 1804);   // "雲2"
    EXPECT_EQ(D::Mask(cloud2, 2), 1u << 23);
    EXPECT_TRUE(data.IsChecked(cloud2, 2));
    data.SetChecked(cloud2, 2, false);
    EXPECT_EQ(data.m_chart.m_Ichimoku.m_nDisp, 0x7EFEFE);
    EXPECT_TRUE(data.IsChecked(cloud2, 0));
    EXPECT_TRUE(data.IsChecked(cloud2, 1));
    // The master switch of the week is bit 8 of the word; the one-element families use bit p.
    const D::SDispBox& master = Box(D::ChartBoxes(), 1801);
    EXPECT_FALSE(data.IsChecked(master, 1));
    data.SetChecked(master, 1, true);
    EXPECT_EQ(data.m_chart.m_Ichimoku.m_nDisp, 0x7EFFFE);
    EXPECT_EQ(D::Mask(Box(D::ChartBoxes(), 1795), 2), 4u);
    EXPECT_EQ(D::Mask(Box(D::IndexBoxes(), 1841), 1), 1u << 5);   // slow %D of the week
}

TEST(ChartDefaultsData, ScalesOutsideTheirRangeAreRefused)
{
    EXPECT_EQ(D::CheckRange(150, 0, 100), "0 から 100 までの数値を入力してください。");
    EXPECT_EQ(D::CheckRange(100, 0, 100), "");
    EXPECT_EQ(D::CheckRange(-1000, -1000, 1000), "");
    EXPECT_NE(D::CheckRange(-0.5, 0, 100), "");
    const auto& groups = D::ScaleGroups();
    ASSERT_EQ(groups.size(), 8u);
    EXPECT_STREQ(groups[2].pszName, "RSI");
    EXPECT_EQ(groups[2].hi, 100);
}

TEST(ChartDefaultsData, EveryEntryIsWrittenInTheSheetsOrder)
{
    D data;
    CZembraxSettings& s = data.m_chart;
    s.m_nOpt[0][0] = 2;
    s.m_nOpt[3][2] = 8;
    s.m_nScaleTerm[1] = 120;
    s.m_Rsi.m_Scale.m_dMax[0] = 10;
    s.m_Rsi.m_Scale.m_dWidth[2] = 12.5;
    s.m_Ichimoku.m_nDisp = 0x7EFEFE;
    s.m_Ichimoku.m_nTermSenko[1] = 26;
    s.m_nMHabaWeek = 3;
    s.m_Macd.m_nTermEma1[2] = 26;
    s.m_nVrCalOpt[1] = 2;
    std::ostringstream out;
    data.WriteProfile([&out](const char* section, const std::string& entry, const std::string* text, int value) {
        out << section << "/" << entry << "=" << (text ? *text : std::to_string(value)) << "\n";
    });
    std::ifstream in(std::string(ZB_SOURCE_DIR) + "/tests/app/model/fixtures/chart_defaults_entries.txt");
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(out.str(), golden.str());
}

TEST(ChartDefaultsData, CommitStoresTheSettingsAndTheProfile)
{
    zbtest::CTempDir dir(true);
    CProfileStore store;
    store.WriteInt("Ichimoku", "Disp", 0xFF);
    CZembraxSettings settings;
    settings.m_Ichimoku.m_nDisp = 0xFEFEFE;
    settings.m_Rsi.m_nDisp = 63;
    D data;
    data.Fill(settings, store);
    // The chart page's words come from the profile, the indicator page's from the settings.
    EXPECT_EQ(data.m_chart.m_Ichimoku.m_nDisp, 0xFF);
    EXPECT_EQ(data.m_chart.m_Rsi.m_nDisp, 63);
    data.m_chart.m_Rsi.m_Scale.m_dMax[0] = 10;
    ASSERT_TRUE(data.Commit(settings, store));
    EXPECT_EQ(settings.m_Ichimoku.m_nDisp, 0xFF);
    EXPECT_EQ(settings.m_Rsi.m_Scale.m_dMax[0], 10);
    EXPECT_EQ(store.GetString("Rsi", "MaxDay", ""), "10.000000");
    EXPECT_EQ(store.GetInt("Opt1", "day", -1), 0);
    EXPECT_EQ(store.GetKind("Opt2", "Day"), CProfileStore::Kind::Int);
}

} // namespace
