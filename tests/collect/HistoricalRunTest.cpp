// The historical download run: which download each stock gets, where its file goes, the
// restoration of the second source's split-adjusted bars, and whole runs against the local
// fake server with their cancel question and clean-up.
#include "collect/HistoricalRun.h"

#include "HistFixture.h"
#include "collect/model/CollectMark.h"
#include "core/VornHttpSettings.h"
#include "tools/collectrun/MakerService.h"
#include "tools/fakeweb/FakeWebServer.h"
#include "web/HistPages.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <functional>

using zbtest::CHistFixture;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using EChoice = CHistoricalRun::EChoice;

namespace {

CDateTime Day(int y, int m, int d) { return CDateTime(y, m, d, 0, 0, 0); }

TEST(HistoricalChoice, FirstRowThatAppliesDecides)
{
    SHistLimits limits;
    limits.nRows = 1000;
    limits.nPause1 = 1500;
    limits.refDate = Day(2000, 1, 4);
    SHistLimits negative = limits;
    negative.nPause1 = -1;
    const CDateTime ref = Day(2000, 1, 4), other = Day(2001, 1, 4);
    struct SCase {
        const char* what;
        bool recent20;
        const SHistLimits* limits;
        int64_t estimate;
        CDateTime start;
        const char* market;
        const char* code;
        EChoice choice;
    } const cases[] = {
        {"newest page only", true, &negative, 0, ref, "東証P", "1301", EChoice::Nearest},
        {"first pause negative", false, &negative, 0, ref, "東証P", "1301", EChoice::YahooPause2},
        {"estimate below the budget", false, &limits, 999, ref, "東証P", "1301", EChoice::YahooUnpaced},
        {"negative estimate is not below", false, &limits, -5, ref, "東証P", "1301", EChoice::SplitLookup},
        {"start is not the reference date", false, &limits, 5000, other, "東証P", "1301", EChoice::YahooPause2},
        {"JQ market", false, &limits, 5000, ref, "JQS", "1301", EChoice::YahooPause1},
        {"neither 東 nor マ", false, &limits, 5000, ref, "名証", "1301", EChoice::YahooPause1},
        {"マザーズ", false, &limits, 5000, ref, "マザーズ", "1301", EChoice::SplitLookup},
        {"listed exception", false, &limits, 5000, ref, "東証P", "5802", EChoice::YahooPause1},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(CHistoricalRun::Choose(c.recent20, *c.limits, c.estimate, c.start, c.market, c.code), c.choice)
            << c.what;
    // 31 days (5/7 of them trading days) for two stocks; end before start gives a negative one.
    EXPECT_EQ(CHistoricalRun::Estimate(Day(2024, 1, 1), Day(2024, 2, 1), 2), 44);
    EXPECT_EQ(CHistoricalRun::Estimate(Day(2024, 2, 1), Day(2024, 1, 1), 2), -44);
}

TEST(HistoricalFiles, CodesNameTheirFolderAndFile)
{
    struct SCase {
        const char* code;
        const char* folder;
        const char* file;
    } const cases[] = {
        {"1332.T", "1000", "1332_T"}, {"1499", "1000", "1499"}, {"1500", "1500", "1500"},
        {"9999", "9500", "9999"},     {"999", "other", "999"},  {"10000", "other", "10000"},
        {"A123", "other", "A123"},    {"CON", "other", "CON_"}, {"cOm1", "other", "cOm1_"},
        {"NIKKEI_AVE", "other", "NIKKEI_AVE"},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(CHistoricalRun::GetCodeFolder(c.code), c.folder) << c.code;
        EXPECT_EQ(CHistoricalRun::FileCode(c.code), c.file) << c.code;
    }
}

// A view that records what the run shows; its status window takes the engine's texts.
class CRecordingView : public IHistoricalRunView {
public:
    void ShowStatus(const std::string& text) override { statuses.push_back(text); }
    void ShowTitle(const std::string& text) override { title = text; }
    void StockAdded(const std::string& code) override { added.push_back(code); }
    IHttpStatusWindow* StatusWindow() override { return nullptr; }

    std::vector<std::string> statuses, added;
    std::string title;
};

// User services whose event pump also runs a hook, as a cancel button would.
class CHookedServices : public CScriptedUserServices {
public:
    void PumpEvents() override
    {
        CScriptedUserServices::PumpEvents();
        if (m_hook)
            m_hook();
    }
    std::function<void()> m_hook;
};

class HistoricalRun : public CHistFixture {
protected:
    HistoricalRun() : m_saved(CVornHttpSettings::Current()), m_run(*m_pCore, m_view)
    {
        CVornHttpSettings& s = CVornHttpSettings::Current();
        s.strPortalOrigin = m_web.Origin();
        s.strHistoryOrigin = m_web.Origin();
        s.strGoogleFinanceUrl = m_web.Url("/finance");
        s.strMakerOrigin = m_web.Origin();
        m_run.m_fnKeepAwake = [this] {
            ++m_nHeld;
            return std::shared_ptr<void>(nullptr, [this](void*) { --m_nHeld; });
        };
        AddStock("1301", "極洋");
        AddStock("1332", "ニッスイ");
        AddStock("1333", "マルハニチロ");
    }
    ~HistoricalRun() override { CVornHttpSettings::Current() = m_saved; }

    // The newest page of a stock: two days from 2024/3/29, prices from `base`.
    void ServeNearest(const std::string& code, int base) { ServeDays(code, zbtest::HistDays(2024, 3, 29, 2, base)); }
    void ServeDays(const std::string& code, const std::vector<zbtest::SHistDay>& days)
    {
        m_web.Route("/quote/" + code + ".T/history", [this, days](const CFakeRequest&) {
            EXPECT_EQ(m_nHeld, 1) << "the machine is kept awake while pages are fetched";
            return CFakeResponse{200, "text/html; charset=utf-8",
                                 zbtest::NewerPage(days, zbtest::EPager::ButtonNext, false, m_web.Origin())};
        });
    }
    std::vector<SHistStock> Stocks(std::initializer_list<const char*> codes)
    {
        std::vector<SHistStock> stocks;
        for (const char* code : codes)
            stocks.push_back({code, std::string("名") + code, "水産・農林業", "東証P"});
        return stocks;
    }
    void RunPeriodWithBothSources();
    bool DownFolderGone() const { return !std::filesystem::exists(m_pCore->m_strAppDir + "downfile"); }

    CVornHttpSettings m_saved;
    CHookedServices m_hooked;   // installed over the fixture's services
    CFakeWebServer m_web;
    CRecordingView m_view;
    CHistoricalRun m_run;
    int m_nHeld = 0;
};

} // namespace

TEST_F(HistoricalRun, NewestPagesOfSeveralStocksAreAddedAndEveryFileIsRemoved)
{
    const std::string outside = WriteFile("list.txt", "keep");
    ServeNearest("1301", 1000);
    ServeNearest("1332", 500);
    m_run.Run(Stocks({"1301", "1332"}));
    EXPECT_EQ(Bar("1301", Day(2024, 3, 29))->close, 1000.5);
    EXPECT_EQ(Bar("1332", Day(2024, 3, 28))->volume, 1001000);
    EXPECT_THAT(m_view.added, ElementsAre("1301", "1332"));
    EXPECT_EQ(m_view.statuses.back(), "データ追加作業は終了しました。");
    EXPECT_EQ(m_view.title, "データ追加作業は終了しました。");
    EXPECT_TRUE(DownFolderGone());
    EXPECT_EQ(m_nHeld, 0);
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
}

TEST_F(HistoricalRun, CancelAsksWhetherToAddWhatWasFetched)
{
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
        m_web.ClearRequests();
        ServeNearest("1301", 1000);
        m_web.Route("/quote/1332.T/history", [](const CFakeRequest&) {
            CFakeResponse r{200, "text/html; charset=utf-8", "<html>"};
            r.stallAfter = 0;
            r.stallMs = 3000;
            return r;
        });
        bool pressed = false;
        m_hooked.m_hook = [&] {
            if (!pressed && m_web.CountOf("/quote/1332.T/history") > 0) {
                pressed = true;
                m_run.Abort();
            }
        };
        m_hooked.QueueAnswer(answer);
        m_run.Run(Stocks({"1301", "1332", "1333"}));
        m_hooked.m_hook = nullptr;
        EXPECT_THAT(m_hooked.Messages(), ElementsAre("既に取込んだデータをdatabaseに追加しますか?"));
        EXPECT_THAT(m_view.statuses, ::testing::Contains("code:1332のデータ取込を中断しました。"));
        EXPECT_EQ(BarCount("1301"), answer == IDYES ? 2 : 0);
        EXPECT_EQ(BarCount("1332"), 0);
        EXPECT_EQ(m_web.CountOf("/quote/1333.T/history"), 0u);
        EXPECT_TRUE(DownFolderGone());
        EXPECT_EQ(m_nHeld, 0);
        m_hooked.Clear();
        m_web.WakeStalls();
    }
}

TEST_F(HistoricalRun, AFailedDownloadNamesItsCodeAndNoLeavesNothing)
{
    ServeNearest("1301", 1000);
    m_web.AddStatus("/quote/1332.T/history", 404);
    m_hooked.QueueAnswer(IDNO);
    m_run.Run(Stocks({"1301", "1332"}));
    EXPECT_THAT(m_view.statuses, ::testing::Contains("code:1332のデータ取込に失敗しました。"));
    EXPECT_EQ(BarCount("1301"), 0);
    EXPECT_TRUE(DownFolderGone());
}

TEST_F(HistoricalRun, APeriodDownloadTakesTheSecondSourceOnTheReferenceDate)
{
    // 1301 has a split in the period: the portal's listing; 1332 has none: the second source.
    AddSplit("1301", Day(2024, 3, 1), 1, 2);
    m_web.Route("/quote/1301.T/history", [](const CFakeRequest&) {
        return CFakeResponse{200, "text/html; charset=utf-8",
                             zbtest::NewerPage(zbtest::HistDays(2024, 3, 29, 1), zbtest::EPager::ButtonLast)};
    });
    m_web.AddPage("/finance/historical", zbtest::GooglePage(zbtest::HistDays(2024, 3, 28, 3, 400)),
                  "text/html; charset=utf-8");
    m_run.m_bRecent20 = false;
    m_run.m_dtStart = Day(2024, 1, 1);
    m_run.m_dtEnd = Day(2024, 3, 31);
    m_run.m_limits.nRows = 10;
    m_run.m_limits.nPause1 = 10;
    m_run.m_limits.refDate = Day(2024, 1, 1);
    m_run.Run(Stocks({"1301", "1332"}));
    EXPECT_EQ(m_web.CountOf("/finance/historical"), 1u);
    EXPECT_EQ(Bar("1301", Day(2024, 3, 29))->close, 1000.5);
    EXPECT_EQ(Bar("1332", Day(2024, 3, 28))->close, 400.5);
    EXPECT_EQ(BarCount("1332"), 3);
    EXPECT_TRUE(DownFolderGone());
}

// A period download of 1301 and 1332, both on the portal and on the second source.
void HistoricalRun::RunPeriodWithBothSources()
{
    for (const char* code : {"1301", "1332"})
        m_web.AddPage(std::string("/quote/") + code + ".T/history",
                      zbtest::NewerPage(zbtest::HistDays(2024, 3, 29, 1), zbtest::EPager::ButtonLast),
                      "text/html; charset=utf-8");
    m_web.AddPage("/finance/historical", zbtest::GooglePage(zbtest::HistDays(2024, 3, 28, 3, 400)),
                  "text/html; charset=utf-8");
    m_run.m_bRecent20 = false;
    m_run.m_dtStart = Day(2024, 1, 1);
    m_run.m_dtEnd = Day(2024, 3, 31);
    m_run.Run(Stocks({"1301", "1332"}));
}

TEST_F(HistoricalRun, TheServicesDirectiveGivesTheLimitsAndTheSplitList)
{
    // A small row budget and the run's start as reference date let the second source be tried;
    // the split list named by the directive puts a split into 1301's period.
    CMakerService maker(m_web);
    maker.ServeText("/ZBData/ZBCollect.txt", "ZBCollect,1,\ndata2," + maker.Url(CMakerService::kData2Path)
                                                 + ",\nbunkatu," + maker.Url(CMakerService::kBunkatuPath)
                                                 + ",\nmaster,,\nrows,10,\npause1,0,\npause2,0,\nrefdate,2024/1/1,\n");
    maker.ServeText(CMakerService::kBunkatuPath, "1301,2024/3/1,1,2,\n");
    m_pCore->m_settings.m_Import.m_nWait = 15;   // the profile's defaults
    m_pCore->m_settings.m_Import.m_nBuff = 1024;
    RunPeriodWithBothSources();
    EXPECT_EQ(m_web.CountOf(CMakerService::kBunkatuPath), 1u);
    EXPECT_EQ(m_web.CountOf("/finance/historical"), 1u) << "1332 has no split in the period";
    EXPECT_EQ(m_web.CountOf("/quote/1332.T/history"), 0u);
    EXPECT_EQ(BarCount("1332"), 3);
    EXPECT_EQ(BarCount("1301"), 1);
}

TEST_F(HistoricalRun, WithoutADirectiveThePublishedDefaultsHold)
{
    // The default row budget is far above this run's estimate: every stock from the portal, unpaced.
    RunPeriodWithBothSources();
    EXPECT_EQ(m_web.CountOf("/ZBData/ZBCollect.txt"), 1u);
    EXPECT_EQ(m_web.CountOf("/finance/historical"), 0u);
    EXPECT_EQ(BarCount("1301"), 1);
    EXPECT_EQ(BarCount("1332"), 1);
    EXPECT_THAT(m_pCore->m_errReporter.m_arrReport, ::testing::Contains(HasSubstr("no collection directive")));
    EXPECT_TRUE(DownFolderGone());
}

TEST_F(HistoricalRun, SecondSourceBarsGetTheirSplitsMultipliedBackIn)
{
    AddSplit("1301", Day(2024, 1, 10), 1, 2);
    AddSplit("1301", Day(2024, 1, 20), 1, 3);
    AddSplit("1301", Day(2099, 1, 1), 1, 10);   // not yet in effect
    // Lines in either order; a bar dated on a split's day takes no part of it.
    for (const char* text : {"2024/01/25,123.44,123.45,100,100,1000,\n2024/01/20,100,100,100,100,900,\n"
                             "2024/01/15,100,100,100,100,900,\n2024/01/05,100.04,100,100,100,6001,\n",
                             "2024/01/05,100.04,100,100,100,6001,\n2024/01/15,100,100,100,100,900,\n"
                             "2024/01/20,100,100,100,100,900,\n2024/01/25,123.44,123.45,100,100,1000,\n"}) {
        ASSERT_TRUE(m_run.AddDataG("1301", "極洋", text));
        m_pHist->CloseDB();
        EXPECT_EQ(Bar("1301", Day(2024, 1, 25))->open, 123.4);
        EXPECT_EQ(Bar("1301", Day(2024, 1, 25))->high, 123.5);
        EXPECT_EQ(Bar("1301", Day(2024, 1, 20))->close, 100);
        EXPECT_EQ(Bar("1301", Day(2024, 1, 15))->close, 300);
        EXPECT_EQ(Bar("1301", Day(2024, 1, 15))->volume, 300);
        EXPECT_EQ(Bar("1301", Day(2024, 1, 5))->open, 600.2);
        EXPECT_EQ(Bar("1301", Day(2024, 1, 5))->volume, 1000);
    }
    // The portal's bars are taken as they are.
    ASSERT_TRUE(m_run.AddDataY("1332", "ニッスイ", "2024/1/5,123.44,123.45,100,100,5000000000,\r\n"));
    EXPECT_EQ(Bar("1332", Day(2024, 1, 5))->open, 123.44);
    EXPECT_EQ(Bar("1332", Day(2024, 1, 5))->volume, 5000000000LL);
}

// A downloaded line whose numbers the history files cannot hold is refused with a report
// naming code, date and field; the stock's other lines are added.
TEST_F(HistoricalRun, LinesWithNumbersAFileCannotHoldAreRefused)
{
    const std::pair<std::string, const char*> lines[] = {
        {"2024/01/09,NaN,1,1,1,1,", "始値"},
        {"2024/01/10,1,inf,1,1,1,", "高値"},
        {"2024/01/11,1,1,1e309,1,1,", "安値"},
        {"2024/01/12,1,1,1,-9.3e14,1,", "終値"},
        {"2024/01/15,1,1,1,9.3e14,1,", "終値"},
        {"2024/01/16,1,1,1,1,9223372036854775808,", "出来高"},
        {std::string("2024/01/17,1,1,1,1") + '\0' + "5,1,", "終値"},
        {"2024/01/18,1,1,1," + std::string(400, '9') + ",1,", "終値"},
        {"2024/01/19,1,1,1,,1,", "終値"},
    };
    std::string text = "2024/01/05,100,110,90,105,1000,\n";
    for (const auto& [line, field] : lines) text += line + "\n";
    text += "2024/01/22,101,111,91,106,1001,\n";
    ASSERT_TRUE(m_run.AddDataY("1301", "極洋", text));
    EXPECT_EQ(BarCount("1301"), 2);
    EXPECT_EQ(Bar("1301", Day(2024, 1, 22))->close, 106);
    std::string reports;
    for (const std::string& r : m_pCore->m_errReporter.m_arrReport) reports += r;
    for (const auto& [line, field] : lines) {
        const std::string day = "2024/01/" + line.substr(8, 2);
        EXPECT_THAT(reports, HasSubstr("code:1301 日付:" + day + " 項目:" + field));
    }
    // A split-adjusted price that the split factor takes out of range is refused as well.
    AddSplit("1332", Day(2024, 1, 10), 1, 10);
    ASSERT_TRUE(m_run.AddDataG("1332", "ニッスイ", "2024/01/5,100000000000000,1,1,1,1,\n2024/1/11,1,1,1,1,1,\n"));
    EXPECT_EQ(BarCount("1332"), 1);
}

TEST_F(HistoricalRun, AnUnreadableDateStopsTheStockWithABox)
{
    EXPECT_FALSE(m_run.AddDataY("1301", "極洋", "2024/1/8,1,1,1,1,1,\nyesterday,1,1,1,1,1,\n2024/1/5,1,1,1,1,1,\n"));
    EXPECT_THAT(m_hooked.Messages(), ElementsAre("日付の変換に失敗しました。[1301(極洋):yesterday]\n"));
    EXPECT_EQ(m_view.title, "エラーが発生して中断しました。");
    EXPECT_EQ(BarCount("1301"), 1);
    // Text after the last line feed is not a whole line.
    EXPECT_TRUE(m_run.AddDataY("1332", "ニッスイ", "2024/1/5,1,1,1,1,1,"));
    EXPECT_EQ(BarCount("1332"), 0);
}

// A stock whose bars cannot be added (its history file is damaged) ends the phase: the status
// names the stock and then closes the phase as every add phase ends.
TEST_F(HistoricalRun, AFailedStockStillEndsTheStatusWithTheClosingLine)
{
    ServeNearest("1301", 1000);
    m_pHist->CloseDB();
    std::ofstream(m_pHist->GetHistDBPath("1301"), std::ios::binary | std::ios::trunc) << "no history file";
    m_run.Run(Stocks({"1301"}));
    EXPECT_EQ(m_view.title, "エラーが発生して中断しました。");
    ASSERT_GE(m_view.statuses.size(), 2u);
    EXPECT_THAT(std::vector<std::string>(m_view.statuses.end() - 2, m_view.statuses.end()),
                ElementsAre("1301のデータ追加に失敗しました。履歴は元のままです。", "データ追加作業は終了しました。"));
    EXPECT_TRUE(m_view.added.empty());
}

// "中止" at the overwrite question of a later stock keeps the stocks added before it, and the
// status says how many bars stayed; the stored bar of the stopped stock is as it was.
TEST_F(HistoricalRun, AStoppedAddKeepsTheBarsAddedBeforeIt)
{
    int mode = HIST_ADD_OVERWRITE_ALL;
    ASSERT_EQ(m_pHist->AddNew(&mode, "ニッスイ", "1332", Day(2024, 3, 29), 1, 1, 1, 1, 1), HIST_ADD_ADDED);
    ASSERT_TRUE(m_pHist->CloseDB());
    const std::string before1332 = Rows("1332");
    SetAddWarningAsk([](CAddWarning& w) { w.m_nChoice = ADDWARN_ABORT; });
    ServeNearest("1301", 1000);
    ServeNearest("1332", 500);
    m_run.Run(Stocks({"1301", "1332"}));
    const int64_t kept = BarCount("1301");
    EXPECT_GT(kept, 0);
    EXPECT_EQ(Rows("1332"), before1332);
    EXPECT_EQ(m_view.added, std::vector<std::string>{"1301"});
    EXPECT_THAT(m_view.statuses, ::testing::Contains("1332で中断しました。それまでに追加した" + std::to_string(kept) +
                                                     "件のデータは残しました。"));
    EXPECT_EQ(m_view.statuses.back(), "データ追加作業は終了しました。");
}

// Days an interrupted collection left without some stocks, made whole by the offered download.
// A stock leaves a day's list only when the day is stored for it, or when its bars run over the
// day without one on it; the download goes on past a stock the portal cannot serve and names it,
// and the user may give the day up for the stocks still without it.
TEST_F(HistoricalRun, AMarkedDayGoesOnlyForTheStocksWhoseDownloadBroughtOrPassedIt)
{
    const CDateTime stored = Day(2024, 3, 29), noTrades = Day(2024, 3, 27), beyond = Day(2024, 4, 1);
    {
        CDaoDatabase db;
        db.Open(m_pCore->m_strMdbPath);
        for (const CDateTime& day : {stored, noTrades, beyond})
            CCollectMark::Begin(db, day);
    }
    ASSERT_EQ(CCollectMark::Survey(m_pCore->m_strMdbPath, *m_pHist).size(), 3u);
    std::vector<zbtest::SHistDay> days = zbtest::HistDays(2024, 3, 29, 5);   // 3/29 .. 3/25
    days.erase(days.begin() + 2);                                            // no bar on 3/27
    ServeDays("1301", days);
    m_web.AddStatus("/quote/1332.T/history", 404);
    ServeNearest("1333", 500);                                               // 3/29 and 3/28
    const std::set<std::string> codes{"1301", "1332", "1333"};
    const auto lacking = [&] {
        std::string text;
        for (const CCollectMark::SLacking& day : CCollectMark::StillLacking(m_pCore->m_strMdbPath, codes)) {
            text += day.m_day.Format("%m/%d") + ":";
            for (const std::string& code : day.m_codes)
                text += " " + code;
            text += "\n";
        }
        return text;
    };

    m_run.m_bMarkedDays = true;
    m_hooked.QueueAnswer(IDNO);   // the day is not given up yet
    m_run.Run(Stocks({"1301", "1332", "1333"}));
    EXPECT_EQ(BarCount("1301"), 4);
    EXPECT_EQ(BarCount("1333"), 2);   // fetched after 1332 failed
    EXPECT_EQ(m_view.statuses.back(), "code:1332のデータ取込に失敗しました。");
    EXPECT_EQ(lacking(), "03/27: 1332 1333\n03/29: 1332\n04/01: 1301 1332 1333\n");
    ASSERT_EQ(m_hooked.Messages().size(), 1u);
    EXPECT_EQ(m_hooked.Messages()[0], "ダウンロードできなかった銘柄: 1332\n"
                                      "2024/03/27のデータがない銘柄: 1332, 1333\n"
                                      "2024/03/29のデータがない銘柄: 1332\n"
                                      "2024/04/01のデータがない銘柄: 1301, 1332, 1333\n" +
                                          std::string(CCollectMark::kGiveUp));

    // Offered again, the user gives the days up for the stocks the download cannot bring.
    m_hooked.Clear();
    m_hooked.QueueAnswer(IDYES);
    m_run.Run(Stocks({"1332"}));
    EXPECT_EQ(lacking(), "03/27: 1333\n04/01: 1301 1333\n");
    m_hooked.Clear();
    m_hooked.QueueAnswer(IDYES);
    m_run.Run(Stocks({"1301", "1333"}));
    EXPECT_EQ(lacking(), "");
    EXPECT_FALSE(CCollectMark::Pending(m_pCore->m_strMdbPath));
}

// The download the user chose (not the offered one) still stops at its first failure.
TEST_F(HistoricalRun, AChosenDownloadStopsAtItsFirstFailure)
{
    m_web.AddStatus("/quote/1301.T/history", 404);
    ServeNearest("1332", 500);
    m_hooked.QueueAnswer(IDNO);
    m_run.Run(Stocks({"1301", "1332"}));
    EXPECT_EQ(m_web.CountOf("/quote/1332.T/history"), 0u);
    EXPECT_THAT(m_hooked.Messages(), ElementsAre("既に取込んだデータをdatabaseに追加しますか?"));
}
