// The chart window's document commands without a window: update rules, the display toggles
// with the hints they send, the axis steps, the export against a golden file, removing a
// chart-list entry, copying the chart list onto the board, and the broadcast to all charts.
#include "chart/model/ChartDocCommands.h"

#include "board/model/ZembraxDocData.h"
#include "chart/model/ChartDocData.h"
#include "chart/model/ChartFrameLink.h"
#include "chart/model/ChartSlots.h"
#include "res/ChartCommandIds.h"

#include "chart/ChartFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace cmd;

namespace {

// Stands in for the chart window. Only list selection and view updates are recorded, as text in
// call order; the other calls do nothing, so the hint lists below need not mention icons, buttons
// or titles.
class CHintFrame : public IChartFrameLink {
public:
    void SelectListEntry(int index) override { m_calls.push_back("select " + std::to_string(index)); }
    void ShowAreaKinds() override {}
    void SetButtonIcon(int, int) override {}
    void SetChoiceButton(int, bool) override {}
    void UpdateViews(int hint) override { m_calls.push_back("update " + std::to_string(hint)); }
    void ShowTitle(const std::string&) override {}
    // Hands over the calls so far and leaves the record empty, so each expectation sees only what
    // came after the previous Take.
    std::vector<std::string> Take() { return std::exchange(m_calls, {}); }
    std::vector<std::string> m_calls;
};

// Binary mode keeps the line ends as they are on disk, so the golden file is compared byte for
// byte. A file that cannot be opened gives an empty string.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ChartDocCommandsTest : public ::testing::Test {
protected:
    // Needs m_folder built first, since the board takes its directory from the folder's core.
    ChartDocCommandsTest() : m_board(m_folder.m_core->m_strAppDir)
    {
        m_folder.AddRising("7203", 300);
        m_folder.AddRising("6758", 50);
        m_folder.AddRising("1301", 3);
        // 9984 gets a row in the code table but no price bars, which makes it a known stock
        // without a chart. "0000", used further down, gets neither.
        for (const char* code : {"7203", "6758", "1301", "9984"})
            m_folder.Execute("INSERT INTO code (code, name, field, market) VALUES (?, ?, '業種', '東証P')",
                             {std::string(code), std::string("株") + code});
        m_doc = std::make_unique<CChartDocData>();
        m_doc->m_pFrame = &m_frame;
        // Blank tiles up to the limit, so that the tests can set tiles by index.
        m_board.m_BordData.assign(CZembraxDocData::kMaxEntries, CDownData());
    }
    // Puts the codes in the chart list, points the list index at the shown one and loads it. The
    // ASSERT only leaves this helper, not the calling test. The hints of the load itself are
    // dropped at the end.
    void Open(std::initializer_list<const char*> codes, const std::string& shown)
    {
        for (const char* code : codes) {
            m_doc->m_listCodes.push_back(code);
            m_doc->m_listNames.push_back(std::string("株") + code + "[東証P(業種)]");
            if (code == shown)
                m_doc->m_nListIndex = m_doc->GetListCount() - 1;
        }
        ASSERT_TRUE(m_doc->LoadChart(shown, CChartDocData::READ_BOARD));
        m_frame.Take();
    }
    // The board in memory, blank tiles left out; a gap between tiles would not show here.
    std::vector<std::string> BoardCodes() const
    {
        std::vector<std::string> codes;
        for (const CDownData& tile : m_board.m_BordData)
            if (!tile.m_code.empty())
                codes.push_back(tile.m_code);
        return codes;
    }
    // The board as stored, read over a connection of its own in the order the rows were inserted.
    // Comparing it with BoardCodes shows that memory and table agree.
    std::vector<std::string> BordTable()
    {
        CDaoDatabase db;
        db.Open(m_folder.m_core->m_strMdbPath);
        std::vector<std::string> codes;
        CJetStatement st = db.Prepare("SELECT code FROM bord ORDER BY rowid");
        while (st.Step())
            codes.push_back(st.GetText(0));
        return codes;
    }

    // The order of the members matters: m_board is built from m_folder, and m_doc, being last, is
    // destroyed before the frame it points to.
    zbtest::CChartFolder m_folder;
    CZembraxDocData m_board;
    CHintFrame m_frame;
    std::unique_ptr<CChartDocData> m_doc;
};

TEST_F(ChartDocCommandsTest, UpdateRules)
{
    Open({"7203"}, "7203");
    CChartDocCommands commands(*m_doc);
    // With a single entry there is nowhere to step and nothing that may be removed. The choice in
    // force (daily, volume in shares) is checked but disabled, while plain switches stay enabled
    // whether on or off.
    struct {
        int nId;
        bool bEnabled, bChecked;
    } const kOneDailyEntry[] = {
        {ID_CHART_PREV, false, false},  {ID_CHART_NEXT, false, false},  {ID_LIST_REMOVE, false, false},
        {ID_CHART_DAY, false, true},    {ID_CHART_WEEK, true, false},   {ID_CHART_MONTH, true, false},
        {ID_VOLUME_SHARES, false, true}, {ID_VOLUME_VALUE, true, false}, {ID_SCALE_DOWN, true, false},
        {ID_SHOW_CANDLES, true, true},  {ID_SHOW_CLOSE_LINE, true, false}, {ID_AUTO_SCALE, true, true},
        {ID_SPLIT_ADJUST, true, false}, {ID_SHOW_CROSS, true, true},
    };
    for (const auto& c : kOneDailyEntry) {
        const CChartDocCommands::SState state = commands.GetState(c.nId);
        EXPECT_EQ(state.bEnabled, c.bEnabled) << c.nId + kCommandBase;
        EXPECT_EQ(state.bChecked, c.bChecked) << c.nId + kCommandBase;
    }
    // Nothing is loaded for the second entry: the states follow the length of the list at the time
    // of the call.
    m_doc->m_listCodes.push_back("6758");
    m_doc->m_listNames.push_back("");
    for (int nId : {ID_CHART_PREV, ID_CHART_NEXT, ID_LIST_REMOVE})
        EXPECT_TRUE(commands.GetState(nId).bEnabled) << nId + kCommandBase;
}

TEST_F(ChartDocCommandsTest, TogglesSendTheirHints)
{
    Open({"7203"}, "7203");
    CChartDocCommands commands(*m_doc);
    CChartParam& param = m_doc->m_param;
    struct {
        int nId;
        std::vector<std::string> hints;
    } const kCases[] = {
        {ID_SHOW_CANDLES, {"update 4"}},
        {ID_SHOW_AVERAGES, {"update 4"}},
        {ID_SHOW_ICHIMOKU, {"update 2"}},
        // volume averages are on: the pane stays, only it repaints
        {ID_SHOW_VOLUME, {"update 9", "update 9"}},
    };
    // The cases run on one document and keep their effect: afterwards candles and volume are off
    // on the daily chart, which the checks after the loop build on.
    for (const auto& c : kCases) {
        const bool before = commands.GetState(c.nId).bChecked;
        EXPECT_TRUE(commands.Run(c.nId));
        EXPECT_NE(commands.GetState(c.nId).bChecked, before) << c.nId + kCommandBase;
        EXPECT_EQ(m_frame.Take(), c.hints) << c.nId + kCommandBase;
    }
    ASSERT_FALSE(param.IsDispVol());
    EXPECT_TRUE(commands.Run(ID_SHOW_VOLUME_AVERAGES));   // neither left: the pane goes
    EXPECT_EQ(m_frame.Take(), (std::vector<std::string>{"update 2"}));
    EXPECT_TRUE(commands.Run(ID_SHOW_VOLUME));            // and comes back
    EXPECT_EQ(m_frame.Take(), (std::vector<std::string>{"update 9", "update 2"}));
    // The switches are the current period's own.
    ASSERT_TRUE(commands.Run(ID_CHART_WEEK));
    // Candles were switched off on the daily chart by the first case; the weekly chart still has
    // its own switch on.
    EXPECT_TRUE(commands.GetState(ID_SHOW_CANDLES).bChecked);
}

TEST_F(ChartDocCommandsTest, PeriodCycleAndVolumeMode)
{
    Open({"7203"}, "7203");
    CChartDocCommands commands(*m_doc);
    // Starts from daily (0), so three runs go to weekly, to monthly and back to daily.
    for (int expected : {1, 2, 0}) {
        EXPECT_TRUE(commands.Run(ID_PERIOD_CYCLE));
        EXPECT_EQ(m_doc->m_param.GetPeriod(), expected);
    }
    m_frame.Take();
    // Choosing the mode already in force returns false and sends no hint, so nothing is repainted
    // for it.
    EXPECT_FALSE(commands.Run(ID_VOLUME_SHARES));   // already shown
    EXPECT_TRUE(m_frame.Take().empty());
    EXPECT_TRUE(commands.Run(ID_VOLUME_CYCLE));
    EXPECT_EQ(m_doc->m_param.m_nVolMode, 1);
    EXPECT_EQ(m_frame.Take(), (std::vector<std::string>{"update 9"}));
    EXPECT_FALSE(commands.GetState(ID_VOLUME_VALUE).bEnabled);
    EXPECT_TRUE(commands.Run(ID_VOLUME_SHARES));
    EXPECT_EQ(m_doc->m_param.m_nVolMode, 0);
}

TEST_F(ChartDocCommandsTest, PriceAxisSteps)
{
    Open({"7203"}, "7203");
    CChartDocCommands commands(*m_doc);
    ASSERT_EQ(m_doc->m_dScaleStep, 50.0);
    // The axis moves as a whole by one step of 50: the lower end goes from 1100 to 1150, the upper
    // end from 1350 to 1400.
    EXPECT_TRUE(commands.Run(ID_SCALE_UP));
    EXPECT_EQ(m_doc->m_dScaleMin, 1150.0);
    EXPECT_EQ(m_doc->m_dScaleMax, 1400.0);
    // 40 - 50 would be -10. The step is refused outright and the axis stays at 40; it is not cut
    // off at 0.
    m_doc->m_dScaleMin = 40.0;   // one more step down would go below 0
    EXPECT_FALSE(commands.GetState(ID_SCALE_DOWN).bEnabled);
    EXPECT_FALSE(commands.Run(ID_SCALE_DOWN));
    EXPECT_EQ(m_doc->m_dScaleMin, 40.0);
    // 50 - 50 is exactly 0, which is still allowed.
    m_doc->m_dScaleMin = 50.0;
    EXPECT_TRUE(commands.Run(ID_SCALE_DOWN));
    EXPECT_EQ(m_doc->m_dScaleMin, 0.0);
    m_doc->m_bManualScale = true;
    m_frame.Take();
    // Rescaling drops the manual axis and works it out from the bars again, so the lower end
    // returns to 1100 whatever was set before.
    EXPECT_TRUE(commands.Run(ID_RESCALE));
    EXPECT_FALSE(m_doc->m_bManualScale);
    EXPECT_EQ(m_doc->m_dScaleMin, 1100.0);
    EXPECT_EQ(m_frame.Take(), (std::vector<std::string>{"update 4", "update 9"}));
}

TEST_F(ChartDocCommandsTest, ExportWritesTheGoldenFileNewestFirst)
{
    Open({"1301"}, "1301");
    CChartDocCommands commands(*m_doc);
    EXPECT_EQ(commands.DefaultExportName(), "1301");
    const std::string path = m_folder.m_dir.File("1301.csv");
    ASSERT_TRUE(commands.ExportSeries(path));
    EXPECT_EQ(ReadBytes(path), ReadBytes(std::string(ZB_SOURCE_DIR) + "/tests/chart/fixtures/export-1301.csv"));
    // The export folder is held without a closing slash, unlike the path of the test directory.
    EXPECT_EQ(m_folder.m_core->m_strExportDir + "/", m_folder.m_dir.Path());
    const auto entries = m_folder.m_ui.Entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().caption, "ファイル出力");
    // The count is the number of bars written, 3 for this stock, and the folder is named apart
    // from the file.
    EXPECT_EQ(entries.back().text, "保存しました。(データ数:3)\nファイル名: 1301.csv\n場所: " + m_folder.m_core->m_strExportDir + "\n");

    // The extension's letter case does not matter.
    ASSERT_TRUE(commands.ExportSeries(m_folder.m_dir.File("OUT.HTM")));
    // rfind from position 0 can only match at the very start, so this asks whether the text begins
    // with the tag.
    EXPECT_EQ(ReadBytes(m_folder.m_dir.File("OUT.HTM")).rfind("<!DOCTYPE HTML", 0), 0u);

    // A folder that does not exist: the failure is told, nothing is left behind.
    EXPECT_FALSE(commands.ExportSeries(m_folder.m_dir.File("none/x.csv")));
    EXPECT_EQ(m_folder.m_ui.Entries().back().text.rfind("保存に失敗しました。(データ数:0)", 0), 0u);

    // A CSV chart is named after its file.
    m_doc->m_nReadMode = CChartDocData::READ_FILE;
    // In file mode the code holds the whole path; the folder and the extension are taken off for
    // the name.
    m_doc->m_strCode = "/data/quotes/トヨタ.csv";
    EXPECT_EQ(commands.DefaultExportName(), "トヨタ");
}

TEST_F(ChartDocCommandsTest, RemovingEntriesAsksAboutDrawingsFirst)
{
    Open({"7203", "6758", "1301"}, "6758");
    CChartDocCommands commands(*m_doc);
    // An unsaved line is what makes the removal ask. Cancel must leave the list whole, as the
    // count of 3 shows.
    m_doc->m_lines.emplace_back();
    m_doc->m_bDrawModified = true;
    m_folder.m_ui.QueueAnswer(IDCANCEL);
    EXPECT_FALSE(commands.Run(ID_LIST_REMOVE));
    EXPECT_EQ(m_doc->GetListCount(), 3);
    EXPECT_EQ(m_folder.m_ui.Messages().back(), "図形データが変更されていますが、保存されていません。\n保存しますか？\n");

    // No gives up the drawing and goes on. Entry 1 (6758) leaves, 1301 moves from place 2 to place
    // 1, and the chart shows what now stands there.
    m_folder.m_ui.QueueAnswer(IDNO);
    EXPECT_TRUE(commands.Run(ID_LIST_REMOVE));
    EXPECT_EQ((std::vector<std::string>(m_doc->m_listCodes.begin(), m_doc->m_listCodes.end())),
              (std::vector<std::string>{"7203", "1301"}));
    EXPECT_EQ(m_doc->m_strCode, "1301");   // the entry that moved into the place
    EXPECT_EQ(m_frame.Take().back(), "update 1");
    // The last entry removed: the one before it shows; one left disables the steps.
    EXPECT_TRUE(commands.Run(ID_LIST_REMOVE));
    EXPECT_EQ(m_doc->m_strCode, "7203");
    for (int nId : {ID_CHART_PREV, ID_CHART_NEXT, ID_LIST_REMOVE})
        EXPECT_FALSE(commands.GetState(nId).bEnabled) << nId + kCommandBase;
    // The last remaining entry cannot be removed, so the chart always keeps a stock to show.
    EXPECT_FALSE(commands.Run(ID_LIST_REMOVE));
}

TEST_F(ChartDocCommandsTest, CopyToBordReplacesOrAppendsEachCodeOnce)
{
    Open({"7203", "6758", "1301"}, "7203");
    CChartDocCommands commands(*m_doc);
    // The board already holds 6758, which is also in the chart list, so the append has one
    // duplicate to pass over.
    m_board.m_BordData[0].m_code = "9984";
    m_board.m_BordData[1].m_code = "6758";
    m_board.m_strBordTitle = "検索";
    m_board.m_bGroupBord = true;

    // Appending keeps the two tiles where they are and adds the missing codes in list order: 2
    // tiles and 2 new ones make 4, with 6758 present once.
    ASSERT_TRUE(commands.CopyToBord(m_board, true));
    EXPECT_EQ(BordTable(), (std::vector<std::string>{"9984", "6758", "7203", "1301"}));
    EXPECT_EQ(BoardCodes(), (std::vector<std::string>{"9984", "6758", "7203", "1301"}));
    EXPECT_EQ(m_board.m_NameCount, 4);
    // The tile gets the plain name from the code table, not the chart list's label with market and
    // field.
    EXPECT_EQ(m_board.m_BordData[2].m_name, "株7203");
    EXPECT_EQ(m_board.m_strBordTitle, "チャートリスト");
    EXPECT_FALSE(m_board.m_bGroupBord);

    // Replacing drops 9984, which is not in the chart list, and takes over the list's own order.
    ASSERT_TRUE(commands.CopyToBord(m_board, false));
    EXPECT_EQ(BoardCodes(), (std::vector<std::string>{"7203", "6758", "1301"}));
    EXPECT_EQ(BordTable(), BoardCodes());

    // No known stock at all: the board stays as it was.
    m_doc->m_listCodes.assign({"0000"});
    EXPECT_FALSE(commands.CopyToBord(m_board, false));
    EXPECT_EQ(BoardCodes(), (std::vector<std::string>{"7203", "6758", "1301"}));
}

TEST_F(ChartDocCommandsTest, BroadcastPassesOverClosedSlots)
{
    CChartSlots slots;
    CHintFrame frames[3];
    int nFramed = 0;
    // Each new chart gets the next frame in order of creation; returning true reports that its
    // window was made.
    slots.m_fnMakeFrame = [&](CChartDocData& doc, int) {
        doc.m_pFrame = &frames[nFramed++];
        return true;
    };
    for (const char* code : {"7203", "6758", "1301"}) {
        // Every chart starts from a fresh board with its own code first and 7203 last, so one step
        // forward over 9984 ends at 7203.
        m_board.m_BordData.assign(CZembraxDocData::kMaxEntries, CDownData());
        m_board.m_BordData[0].m_code = code;
        m_board.m_BordData[1].m_code = "9984";   // no bars: passed over by the steps
        m_board.m_BordData[2].m_code = "7203";
        ASSERT_GE(slots.CreatChartView2(m_board, CChartDocData::READ_BOARD, 0, code, false), 0);
    }
    std::vector<std::pair<int, int>> viewActions;
    // Turns the document back into its slot number, so the record tells which charts were reached
    // and in which order.
    slots.m_fnViewAction = [&](CChartDocData& doc, int code) {
        for (int n = 0; n < 3; ++n)
            if (slots.GetDoc(n) == &doc)
                viewActions.emplace_back(n, code);
    };
    slots.GetDoc(0)->m_pFrame = nullptr;
    slots.CloseChart(0);
    // Code 1 steps each remaining chart to its next stock, code 2 back to the one before; both
    // pass over 9984.
    slots.UpdateAllCharts(1);
    EXPECT_EQ(slots.GetDoc(1)->m_strCode, "7203");
    EXPECT_EQ(slots.GetDoc(2)->m_strCode, "7203");
    slots.UpdateAllCharts(2);
    EXPECT_EQ(slots.GetDoc(1)->m_strCode, "6758");
    slots.UpdateAllCharts(16);
    slots.UpdateAllCharts(12);   // ends at the first chart
    slots.UpdateAllCharts(99);
    // Only code 16 reaches the views, once for each open chart in slot order. Codes 12 and 99
    // leave no entry.
    EXPECT_EQ(viewActions, (std::vector<std::pair<int, int>>{{1, 16}, {2, 16}}));
    slots.UpdateAllCharts(4);
    EXPECT_EQ(slots.GetDoc(2)->m_param.GetPeriod(), CChartParam::PERIOD_WEEK);
    // A chart without its window ends the walk.
    slots.GetDoc(1)->m_pFrame = nullptr;
    slots.UpdateAllCharts(3);
    // Slot 1 now has no window and comes first, so code 3 does not get as far as slot 2, which
    // keeps the weekly period that code 4 gave it.
    EXPECT_EQ(slots.GetDoc(2)->m_param.GetPeriod(), CChartParam::PERIOD_WEEK);
}

} // namespace
