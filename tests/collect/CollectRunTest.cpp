// The collection run without windows, against the fake maker service and written detail
// pages: the choice of source, the threshold, the question about an old list, the storing
// rules, cancels and the version check.
#include "collect/model/CollectRun.h"

#include "app/model/ZembraxAppCore.h"
#include "board/StockFixture.h"
#include "board/model/ZembraxDocData.h"
#include "core/ParamHttp.h"
#include "core/SystemFixture.h"
#include "core/ReportLog.h"
#include "core/VornHttpSettings.h"
#include "db/hist/AddWarning.h"
#include "db/hist/HistDB.h"
#include "platform/ProgramPaths.h"
#include "platform/ScriptedUserServices.h"
#include "platform/Text.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/DaoTableDef.h"
#include "support/TempDir.h"
#include "tools/collectrun/MakerService.h"
#include "tools/fakeweb/FakeWebServer.h"
#include "web/DetailPages.h"
#include "web/ExtraDataBuf.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

using ::testing::HasSubstr;

namespace {

const char* const kDay = "2024/12/13 18:00";

class CHookedServices : public CScriptedUserServices {
public:
    void PumpEvents() override
    {
        CScriptedUserServices::PumpEvents();
        ++m_nPumps;
        if (m_hook) m_hook(m_nPumps);
    }
    std::function<void(int)> m_hook;
    int m_nPumps = 0;
};

class CRecordingOwner : public ICollectRunOwner {
public:
    explicit CRecordingOwner(const std::string& appDir) : m_doc(appDir) {}
    void SetCaption(const std::string& text) override
    {
        if (text.rfind("[リストの更新]", 0) != 0) m_captions.push_back(text);
    }
    void RunStarted(const CDateTime&) override { ++m_nStarted; }
    void StopClock() override {}
    void RunEnded() override { ++m_nEnded; }
    void ClearBoard() override { ++m_nCleared; }
    void ReloadBoard() override
    {
        ++m_nReloads;
        m_doc.ReseachNameCount();
    }
    void ShowTooFew(int count) override { m_nTooFew = count; }
    void ShowNewVersion(const std::string& used, const std::string& published) override
    {
        m_strVersions = used + "|" + published;
    }
    void OfferHistorical(const std::string& text) override { m_offers.push_back(text); }
    std::string Last() const { return m_captions.empty() ? "" : m_captions.back(); }

    CZembraxDocData m_doc;
    std::vector<std::string> m_captions, m_offers;
    int m_nStarted = 0, m_nEnded = 0, m_nCleared = 0, m_nReloads = 0, m_nTooFew = -1;
    std::string m_strVersions;
};

struct CLine : IHttpStatusWindow {
    void SetWindowText(const std::string& text) override { m_text = text; }
    std::string m_text;
};

class CollectRunTest : public ::testing::Test {
protected:
    CollectRunTest() : m_saved(CVornHttpSettings::Current()), m_core(std::make_unique<CZembraxAppCore>())
    {
        CVornHttpSettings::Current().strMakerOrigin = m_web.Origin();
        CVornHttpSettings::Current().strPortalOrigin = m_web.Origin();
        CVornHttpSettings::Current().strExchangeOrigin = m_web.Origin();
        SetAppCore(m_core.get());
        EXPECT_EQ(zbtest::StartDatabases(*m_core, false), 1);
        std::filesystem::create_directories(m_core->m_strHistDir);
        m_hist = std::make_unique<CHistDB>();
        EXPECT_TRUE(m_hist->MakeHistDBJ());
        m_core->m_pHistDB = m_hist.get();
        m_core->m_settings.m_Import.m_nWait = 15;
        m_core->m_settings.m_Import.m_nBuff = 2048;
        m_core->m_settings.m_nBunkatu2 = 1;
        NewRun();
    }
    ~CollectRunTest() override
    {
        m_run.reset();
        m_core->m_pHistDB = nullptr;
        m_hist.reset();
        SetAppCore(nullptr);
        CVornHttpSettings::Current() = m_saved;
    }

    // A fresh run object and owner, as a new opening of the dialog would have.
    void NewRun()
    {
        m_owner = std::make_unique<CRecordingOwner>(m_core->m_strAppDir);
        m_run = std::make_unique<CCollectRun>(*m_core, *m_owner,
                                              std::array<IHttpStatusWindow*, 3>{&m_line[0], &m_line[1], &m_line[2]});
        m_run->m_nSessions = 1;
        m_run->m_bVerCheck = false;
        m_run->m_fnNow = [this] { return m_now; };
    }
    int64_t Count(const std::string& sql)
    {
        CDaoDatabase db;
        db.Open(m_core->m_strMdbPath);
        return db.QueryValue(sql).AsInt64();
    }
    // Bars of the day in each history file.
    std::vector<int64_t> BarsOfDay(const CDateTime& day)
    {
        std::vector<int64_t> counts;
        for (const std::string& path : m_hist->m_strHistPath) {
            CDaoDatabase db;
            db.Open(path, false, true);
            counts.push_back(db.QueryValue("SELECT count(*) FROM data WHERE \"date\" = ?",
                                           {CJetValue::Date(day.GetDate())})
                                 .AsInt64());
        }
        return counts;
    }
    int64_t AllBarsOfDay(const CDateTime& day)
    {
        int64_t all = 0;
        for (const int64_t n : BarsOfDay(day)) all += n;
        return all;
    }
    std::string Reports() const
    {
        std::string all;
        for (const std::string& report : m_core->m_errReporter.m_arrReport) all += report + "\n";
        return all;
    }
    // The portal's TOPIX page dated by the time of day (today by the run's clock).
    void ServeTradingDate(bool good)
    {
        if (good)
            m_web.AddPage("/stocks/detail/", zbtest::IndexPage("15:00", m_web.Origin()), "text/html; charset=utf-8");
        else
            m_web.AddStatus("/stocks/detail/", 404);
        m_web.AddStatus("/jpx/template/quote.cgi", 404);
    }
    void ServeStockPage(const std::string& code, bool good)
    {
        zbtest::SPage page;
        page.code = code;
        page.title = "銘柄" + code + "【" + code + "】";
        if (!good) page.price.clear();
        m_web.AddPage("/quote/" + code + ".T", zbtest::StockPage(page, m_web.Origin()), "text/html; charset=utf-8");
    }

    zbtest::CTempDir m_dir{true};
    CHookedServices m_ui;
    CVornHttpSettings m_saved;
    CFakeWebServer m_web;
    CMakerService m_maker{m_web};
    std::unique_ptr<CZembraxAppCore> m_core;
    std::unique_ptr<CHistDB> m_hist;
    std::unique_ptr<CRecordingOwner> m_owner;
    CLine m_line[3];
    std::unique_ptr<CCollectRun> m_run;
    CDateTime m_now = CDateTime(2024, 12, 13, 10, 0);
};

}  // namespace

// More than 3660 valid rows are stored and the board shows them with the new date; 3660 are
// not: the notice shows the count and the board comes back from the stored table. Another
// connection reading the main database does not stop the storing.
TEST_F(CollectRunTest, ThresholdOfValidRows)
{
    struct Case {
        int valid;
        bool stored;
    };
    for (const Case c : {Case{3660, false}, Case{3661, true}}) {
        SCOPED_TRACE(c.valid);
        zbtest::FillStocks(m_core->m_strMdbPath, 3);
        NewRun();
        ServeTradingDate(false);
        m_maker.ServeDirective();
        m_maker.ServeText(CMakerService::kData2Path, CMakerService::Data2Line("1001") + "\n");
        m_maker.ServeDateFile(kDay);
        m_maker.ServeMaster(3700, c.valid, kDay);

        CDaoDatabase other;   // a chart or a list reading table code meanwhile
        other.Open(m_core->m_strMdbPath);
        CJetStatement reading = other.Prepare("SELECT code FROM code");
        ASSERT_TRUE(reading.Step());
        m_run->RunCollect();
        reading.Reset();

        const CDateTime day(2024, 12, 13);
        EXPECT_EQ(m_owner->m_nReloads, 1);
        EXPECT_EQ(m_owner->m_nCleared, 1);
        EXPECT_EQ(m_owner->m_nEnded, 1);
        if (c.stored) {
            EXPECT_EQ(m_owner->m_nTooFew, -1);
            EXPECT_EQ(Count("SELECT count(*) FROM code"), 3661) << Reports();
            EXPECT_EQ(AllBarsOfDay(day), 3661);
            EXPECT_GT(Count("SELECT count(*) FROM ComposeWord"), 0);
            EXPECT_EQ(m_owner->m_doc.m_NameCount, 3661);
            EXPECT_EQ(m_owner->m_doc.m_BordData[0].m_strDateTime, "2024/12/13");
            EXPECT_THAT(m_owner->m_captions, ::testing::Contains("データの追加は終了しました。"));
            EXPECT_EQ(m_owner->Last(), "データ収集は終了しました。");
        } else {
            EXPECT_EQ(m_owner->m_nTooFew, 3660);
            EXPECT_EQ(Count("SELECT count(*) FROM code"), 3);
            EXPECT_EQ(AllBarsOfDay(day), 0);
            EXPECT_EQ(m_owner->m_doc.m_NameCount, 3);
            EXPECT_EQ(m_owner->Last(), "データ収集に失敗しました。");
        }
        EXPECT_EQ(m_run->CountValidRows(), c.valid);
        EXPECT_TRUE(m_ui.Messages().empty()) << m_ui.Messages()[0];
    }
}

// Rows of the maker's list whose bar the history files cannot hold, or whose name carries a
// control character, are refused with a report naming code, date and field: neither table code
// nor the history files get them, and the rest of the day is stored.
TEST_F(CollectRunTest, MakerRowsTheHistoryCannotHoldAreRefused)
{
    struct Bad {
        int row;
        int field;   // of the master line: 3 name, 5 close, 6 open, 7 high, 8 low, 9 volume
        std::string text;
        const char* label;
    };
    const Bad bad[] = {
        {1, 5, "-930000000000000", "終値"},
        {2, 5, "930000000000000", "終値"},
        {3, 5, std::string(400, '9'), "終値"},
        {4, 9, "9223372036854775808", "出来高"},
        {5, 6, "-99999999999999999999", "始値"},
        {6, 7, "99999999999999999999", "高値"},
        {7, 3, "銘柄\x01改", "銘柄名"},
        {0, 8, "-930000000000000", "安値"},   // the index too
    };
    const auto field = [](std::string line, int k, const std::string& text) {
        size_t at = 0;
        for (int i = 0; i < k; ++i) at = line.find(',', at) + 1;
        return line.replace(at, line.find(',', at) - at, text);
    };
    std::string master = std::string(kDay) + "\r\n";
    for (int i = 0; i < 3700; ++i) {
        std::string line = CMakerService::MasterLine(i);
        for (const Bad& b : bad)
            if (b.row == i) line = field(line, b.field, b.text);
        master += line + "\r\n";
    }
    ServeTradingDate(false);
    m_maker.ServeDirective();
    m_maker.ServeText(CMakerService::kData2Path, CMakerService::Data2Line("1001") + "\n");
    m_maker.ServeDateFile(kDay);
    m_maker.ServeText(CMakerService::kMasterPath, master);
    m_run->RunCollect();

    const CDateTime day(2024, 12, 13);
    const int64_t kept = 3700 - static_cast<int64_t>(std::size(bad));
    EXPECT_EQ(Count("SELECT count(*) FROM code"), kept) << Reports();
    EXPECT_EQ(AllBarsOfDay(day), kept);
    for (const Bad& b : bad) {
        const std::string code = CMakerService::Code(b.row);
        EXPECT_EQ(Count("SELECT count(*) FROM code WHERE code = '" + code + "'"), 0) << code;
        EXPECT_THAT(Reports(), HasSubstr("code:" + code + " 日付:2024/12/13 項目:" + std::string(b.label)));
    }
    EXPECT_EQ(m_owner->Last(), "データ収集は終了しました。");
}

// A refused row keeps its stock in table code with the values stored before, and gives no bar
// of the day: the stock neither leaves the board nor gets yesterday's figures as today's bar.
TEST_F(CollectRunTest, ARefusedMakerRowKeepsItsStockWithItsLastValues)
{
    {
        CDaoDatabase db;
        db.Open(m_core->m_strMdbPath);
        for (int row : {1, 2})
            db.Execute("INSERT INTO code (code, name, market, valend, sell) VALUES (?, '前日の名', '東証P', 777, 5)",
                       {CMakerService::Code(row)});
    }
    std::string master = std::string(kDay) + "\r\n";
    for (int i = 0; i < 3700; ++i) {
        std::string line = CMakerService::MasterLine(i);
        if (i == 1 || i == 3) {   // the close of rows 1 and 3 is out of range
            size_t at = 0;
            for (int k = 0; k < 5; ++k) at = line.find(',', at) + 1;
            line.replace(at, line.find(',', at) - at, "-930000000000000");
        }
        master += line + "\r\n";
    }
    ServeTradingDate(false);
    m_maker.ServeDirective();
    m_maker.ServeText(CMakerService::kData2Path, CMakerService::Data2Line("1001") + "\n");
    m_maker.ServeDateFile(kDay);
    m_maker.ServeText(CMakerService::kMasterPath, master);
    m_run->RunCollect();

    const CDateTime day(2024, 12, 13);
    const std::string kept = CMakerService::Code(1), unknown = CMakerService::Code(3);
    EXPECT_EQ(Count("SELECT count(*) FROM code"), 3699) << Reports();   // row 3 was never stored
    EXPECT_EQ(Count("SELECT count(*) FROM code WHERE code = '" + kept + "' AND valend = 777 AND name = '前日の名'"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM code WHERE code = '" + unknown + "'"), 0);
    EXPECT_EQ(AllBarsOfDay(day), 3698);
    EXPECT_EQ(m_owner->Last(), "データ収集は終了しました。");
}

// The maker's lists are Shift_JIS unless the response names another charset: a list whose
// bytes do not read in its charset (a list written in UTF-8 and served as Shift_JIS) is refused
// with a report and the cause, and nothing is stored; the same list that says it is UTF-8 is
// read as such.
TEST_F(CollectRunTest, AMakerListThatDoesNotReadInItsCharsetIsRefused)
{
    zbtest::FillStocks(m_core->m_strMdbPath, 3);
    std::string master = std::string(kDay) + "\r\n";
    for (int i = 0; i < 3700; ++i) master += CMakerService::MasterLine(i) + "\r\n";
    for (const char* type : {"text/plain", "text/plain; charset=utf-8"}) {
        SCOPED_TRACE(type);
        NewRun();
        m_ui.Clear();
        ServeTradingDate(false);
        m_maker.ServeDirective();
        m_maker.ServeText(CMakerService::kData2Path, CMakerService::Data2Line("1001") + "\n");
        m_maker.ServeDateFile(kDay);
        m_web.AddPage(CMakerService::kMasterPath, master, type);
        m_run->RunCollect();
        if (std::string(type) == "text/plain") {
            EXPECT_EQ(Count("SELECT count(*) FROM code"), 3);
            EXPECT_EQ(m_owner->Last(), "データ収集に失敗しました。");
            EXPECT_THAT(Reports(), HasSubstr("Shift_JIS"));
            EXPECT_THAT(m_line[2].m_text, HasSubstr("銘柄リストの文字コードが不正です"));
        } else {
            EXPECT_EQ(Count("SELECT count(*) FROM code"), 3700) << Reports();
            CDaoDatabase db;
            db.Open(m_core->m_strMdbPath);
            const std::string line = CMakerService::MasterLine(5);
            size_t a = 0;
            for (int k = 0; k < 3; ++k) a = line.find(',', a) + 1;   // the name is the fourth field
            EXPECT_EQ(db.QueryValue("SELECT name FROM code WHERE code = ?", {CMakerService::Code(5)}).AsString(),
                      line.substr(a, line.find(',', a) - a));
        }
    }
}

// A list that lacks more than 2 % of the stored stocks (a list cut at a line end) does not
// replace them: a reserved run refuses it, an interactive one asks with the counts.
TEST_F(CollectRunTest, AListThatDropsStoredStocksIsRefusedOrAskedAbout)
{
    struct Case {
        const char* name;
        int stored;        // stocks 1000.. in table code; the list has TOPIX and 1001..4699
        bool reserved;
        int answer;        // of the question, 0: none expected
        bool replaced;
    };
    const Case cases[] = {
        {"7.5 % lacking, reserved", 4000, true, 0, false},   // 1000 and 4700..4999: 301 of 4000
        {"7.5 % lacking, answered no", 4000, false, IDNO, false},
        {"1.4 % lacking", 3750, true, 0, true},              // 51 of 3750
        {"7.5 % lacking, answered yes", 4000, false, IDYES, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zbtest::FillStocks(m_core->m_strMdbPath, c.stored);
        NewRun();
        m_run->m_bReserved = c.reserved;
        m_ui.Clear();
        if (c.answer) m_ui.QueueAnswer(c.answer);
        ServeTradingDate(false);
        m_maker.ServeDirective();
        m_maker.ServeText(CMakerService::kData2Path, CMakerService::Data2Line("1001") + "\n");
        m_maker.ServeDateFile(kDay);
        m_maker.ServeMaster(3700, 3700, kDay);
        m_run->RunCollect();

        const std::string counts = zb::Sprintf("保存されている%d銘柄のうち%d銘柄", c.stored, c.stored == 4000 ? 301 : 51);
        if (c.answer) {
            ASSERT_EQ(m_ui.Messages().size(), 1u);
            EXPECT_THAT(m_ui.Messages()[0], HasSubstr(counts));
        } else {
            EXPECT_TRUE(m_ui.Messages().empty());
        }
        EXPECT_EQ(Count("SELECT count(*) FROM code"), c.replaced ? 3700 : c.stored);
        if (c.replaced) {
            EXPECT_EQ(AllBarsOfDay(CDateTime(2024, 12, 13)), 3700);
        } else {
            EXPECT_EQ(AllBarsOfDay(CDateTime(2024, 12, 13)), 0);
            EXPECT_EQ(m_owner->Last(), "データ収集に失敗しました。");
            EXPECT_THAT(m_line[2].m_text, HasSubstr(c.reserved ? counts : "中止しました。"));
        }
    }
}

// A maker list that trickles in (hours for the master list, longer than a run may take for the
// split list) ends with the run's deadline or with 中断, stores nothing and says why.
TEST_F(CollectRunTest, ATricklingListEndsAtTheDeadlineOrTheCancel)
{
    zbtest::FillStocks(m_core->m_strMdbPath, 3);
    std::string master = std::string(kDay) + "\r\n";
    for (int i = 0; i < 3700; ++i) master += CMakerService::MasterLine(i) + "\r\n";
    std::string split;
    for (int i = 1; i < 30; ++i) split += CMakerService::Code(i) + ",2024/12/1,1,2,\r\n";
    const struct {
        const char* name;
        const char* path;
        const std::string& body;
    } cases[] = {{"master list", CMakerService::kMasterPath, master},
                 {"split list", CMakerService::kBunkatuPath, split}};
    for (const auto& c : cases) {
        m_web.Route(c.path, [&](const CFakeRequest&) {
            CFakeResponse response;
            response.contentType = "text/plain";
            response.body = c.body;
            response.trickleMs = 50;
            return response;
        });
    }
    m_maker.ServeDateFile(kDay);
    for (const auto& c : cases) {
        m_maker.ServeDirective(c.path == std::string(CMakerService::kBunkatuPath) ? c.path : "",
                               CMakerService::kMasterPath);
        for (const bool deadline : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (deadline ? ": deadline" : ": cancel"));
            NewRun();
            m_web.ClearRequests();
            if (deadline) {
                m_run->m_nDeadlineSec = 1;
            } else {
                m_ui.m_hook = [&](int) {
                    if (m_web.CountOf(c.path) > 0) m_run->Abort();
                };
            }
            m_run->RunCollect();
            m_ui.m_hook = nullptr;
            EXPECT_EQ(Count("SELECT count(*) FROM code"), 3);
            EXPECT_EQ(Count("SELECT count(*) FROM bunkatu"), 0);
            EXPECT_EQ(AllBarsOfDay(CDateTime(2024, 12, 13)), 0);
            EXPECT_EQ(m_web.CountOf(c.path), 1u);   // not asked again
            // What to check: the time limit, or nothing but that the user stopped it.
            EXPECT_THAT(m_line[0].m_text, HasSubstr(deadline ? "）の[Import]にあるDeadline（収集の制限時間、分）"
                                                             : "\n収集を止めたため、データは追加していません。"));
            if (deadline) {
                EXPECT_EQ(m_line[2].m_text, "[*]:収集の制限時間（1秒）を過ぎたため中止しました。");
                EXPECT_EQ(m_owner->Last(), "データ収集に失敗しました。");
            }
        }
    }
}

// What a failed run asks the user to check, under the failure in the first status line, fits
// its cause: only a service that was not reached points to the network and the origins.
TEST_F(CollectRunTest, TheFailureNamesTheCheckThatFitsItsCause)
{
    CVornHttpSettings::Current().nSendFailPauseMs = 10;
    CVornHttpSettings::Current().nResetPauseMs = 10;
    const std::string unreached = "確認：ネットワークの接続、設定ファイル（" + ProfilePath() + "）の[Services]にある接続先";
    const std::string again = "時間をおいてもう一度収集してください";
    const struct {
        const char* name;
        int stored;            // stocks in table code
        int rows;              // of the maker's list, 0: the service is not reached
        const char* listDay;   // of the maker's list
        int answer;            // to the question about a list cut short, 0: a reserved run
        const char* cause;     // the start of the third status line
        std::string hint;      // the first status line's second line on
    } cases[] = {
        {"not reached", 3, 0, kDay, 0, "[*]:収集指示が取り込めません", unreached},
        {"too few stocks", 3, 5, kDay, 0, "[*]:収集できた銘柄が少なすぎます（5件）",
         "確認：サービスは応答しましたが、銘柄が少なすぎました。" + again +
             "\n（設定ファイルの[Services]で接続先を変えている場合は、その接続先も）"},
        {"list cut short", 4000, 3700, kDay, 0, "[*]:保存されている4000銘柄のうち301銘柄",
         "確認：サービスの銘柄一覧が途中で切れているようです。" + again},
        {"list cut short, stopped", 4000, 3700, kDay, IDNO, "[*]:中止しました。",
         "収集を止めたため、データは追加していません。［ﾃﾞｰﾀ収集］でもう一度収集できます"},
        {"dates that disagree", 3, 5, "2024/12/12 18:00", 0, "[*]:日付が不整合です。",
         "確認：サービスのデータの日付が合いません。" + again},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zbtest::FillStocks(m_core->m_strMdbPath, c.stored);
        NewRun();
        m_run->m_bReserved = c.answer == 0;
        m_ui.Clear();
        if (c.answer) m_ui.QueueAnswer(c.answer);
        CVornHttpSettings::Current().strMakerOrigin = c.rows ? m_web.Origin() : "http://127.0.0.1:1";
        ServeTradingDate(true);
        m_maker.ServeDirective();
        m_maker.ServeText(CMakerService::kData2Path, CMakerService::Data2Line("1001") + "\n");
        m_maker.ServeDateFile(kDay);
        m_maker.ServeMaster(c.rows, c.rows, c.listDay);
        m_run->RunCollect();

        EXPECT_EQ(m_owner->Last(), "データ収集に失敗しました。");
        EXPECT_EQ(m_line[2].m_text.rfind(c.cause, 0), 0u) << m_line[2].m_text;
        const size_t lineEnd = m_line[0].m_text.find('\n');
        ASSERT_NE(lineEnd, std::string::npos) << m_line[0].m_text;
        EXPECT_EQ(m_line[0].m_text.substr(lineEnd + 1), c.hint);
    }
    CVornHttpSettings::Current().strMakerOrigin = m_web.Origin();
}

// The maker's list or the quote pages: by the latest trading date against the maker's date.
TEST_F(CollectRunTest, ChoiceOfSource)
{
    struct Case {
        const char* name;
        bool useVorn;
        bool tradingDate;        // the portal gives today's date
        CDateTime now;
        bool dateFile;
        const char* masterDay;
        bool brokenPage;         // the second quote page cannot be read
        bool quotePages;         // the quote pages were requested
        bool masterList;         // the maker's list was requested
        int tooFew;              // the notice's count, -1 none
        const char* status;      // the third status line
        const char* box;         // the start of a box shown, "" none
    };
    const CDateTime later(2024, 12, 16, 10, 0), same(2024, 12, 13, 10, 0);
    const Case cases[] = {
        {"later trading day", true, true, later, true, kDay, false, true, false, 2,
         "[*]:収集できた銘柄が少なすぎます（2件）", ""},
        {"same day", true, true, same, true, kDay, false, false, true, 5, "[*]:収集できた銘柄が少なすぎます（5件）", ""},
        {"no trading day", true, false, same, true, kDay, false, false, true, 5,
         "[*]:収集できた銘柄が少なすぎます（5件）", ""},
        {"no date at all", true, false, same, false, kDay, false, false, false, -1,
         "[*]:TOPIXから日付が取り込めませんでした", ""},
        {"pages only, no day", false, false, same, true, kDay, false, false, false, -1,
         "[*]:TOPIXから日付が取り込めませんでした", ""},
        {"mismatch", true, true, same, true, "2024/12/12 18:00", false, false, true, -1, "[*]:日付が不整合です。",
         "日付が不整合です。\ndate:2024/12/12 18:00:00\ndateZBDate:2024/12/13 18:00:00\n"},
        {"broken page", true, true, later, true, kDay, true, true, false, -1, "[*]:1002の株価ページが読めません", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zbtest::FillStocks(m_core->m_strMdbPath, 3);
        NewRun();
        m_ui.Clear();
        m_web.ClearRequests();
        m_now = c.now;
        m_run->m_bUseVornData = c.useVorn;
        ServeTradingDate(c.tradingDate);
        m_maker.ServeDirective();
        m_maker.ServeText(CMakerService::kData2Path,
                          CMakerService::Data2Line("1001") + "\n" + CMakerService::Data2Line("1002") + "\n");
        ServeStockPage("1001", true);
        ServeStockPage("1002", !c.brokenPage);
        if (c.dateFile)
            m_maker.ServeDateFile(kDay);
        else
            m_web.AddStatus("/ZBData/ZBVornDate2.txt", 404);
        m_maker.ServeMaster(5, 5, c.masterDay);
        m_run->RunCollect();

        EXPECT_EQ(m_web.CountOf("/quote/1001.T") > 0, c.quotePages);
        EXPECT_EQ(m_web.CountOf(CMakerService::kMasterPath) > 0, c.masterList);
        EXPECT_EQ(m_owner->m_nTooFew, c.tooFew);
        EXPECT_EQ(m_line[2].m_text, c.status);
        if (c.tooFew < 0) {
            EXPECT_EQ(m_owner->Last(), "データ収集に失敗しました。");
        }
        if (*c.box) {
            EXPECT_THAT(m_ui.Messages(), ::testing::Contains(HasSubstr(c.box)));
        }
        // Whatever happened, table code is as it was and the board shows it again.
        EXPECT_EQ(Count("SELECT count(*) FROM code"), 3);
        EXPECT_EQ(m_owner->m_doc.m_NameCount, 3);
    }
}

// A master list named by the directive of a day not newer than the stored one asks first.
TEST_F(CollectRunTest, QuestionWhenTheStoredDayIsNotOlder)
{
    struct Case {
        CDateTime stored;
        int answer;        // 0: not asked
        bool result;
    };
    const Case cases[] = {
        {CDateTime(2024, 12, 13), IDNO, false},
        {CDateTime(2024, 12, 13), IDYES, true},
        {CDateTime(2024, 12, 12), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.Format("%Y/%m/%d") + " " + std::to_string(c.answer));
        m_hist->CommitBars();
        int mode = HIST_ADD_OVERWRITE_ALL;
        ASSERT_EQ(m_hist->AddNew(&mode, "TOPIX", "TOPIX", c.stored, 1, 1, 1, 1, 0), HIST_ADD_ADDED);
        ASSERT_TRUE(m_hist->CloseDB());
        zbtest::FillStocks(m_core->m_strMdbPath, 3);
        NewRun();
        m_ui.Clear();
        m_maker.ServeDirective("", CMakerService::kMasterPath);
        m_maker.ServeMaster(3700, 3700, kDay);
        if (c.answer) m_ui.QueueAnswer(c.answer);
        // The stored TOPIX bar differs from the list's: the storing overwrites it.
        SetAddWarningAsk([](CAddWarning& w) { w.m_nChoice = ADDWARN_OVERWRITE_ALL; });
        m_run->RunCollect();
        SetAddWarningAsk(nullptr);

        const bool asked = !m_ui.Messages().empty();
        EXPECT_EQ(asked, c.answer != 0);
        if (asked) {
            EXPECT_EQ(m_ui.Messages()[0], "今回取得したデータは2024/12/13 18:00のデータです。\nこのまま処理を続けますか?\n");
        }
        EXPECT_EQ(Count("SELECT count(*) FROM code"), c.result ? 3700 : 3);
        EXPECT_EQ(m_line[2].m_text, c.result ? "[2]" : "[*]:中止しました。");
        EXPECT_EQ(m_web.CountOf("/ZBData/ZBVornDate2.txt"), 0u);   // the directive's list is taken as it is
        // Leave the histories without the day for the next case.
        ASSERT_TRUE(m_hist->ExecuteForAll("DELETE FROM data", false, false, nullptr));
    }
}

// The stored row: the split day's change, the row rules, cuts, nulls and 64-bit volumes.
TEST_F(CollectRunTest, AddListRules)
{
    {
        CDaoDatabase db;
        db.Open(m_core->m_strMdbPath);
        const double day = CDateTime(2024, 12, 13).GetDate(), before = CDateTime(2024, 12, 12).GetDate();
        db.Execute("INSERT INTO bunkatu (code, \"date\", ratio1, ratio2) VALUES ('1001', ?, 1, 2), ('1002', ?, 0, 2),"
                   " ('1003', ?, 1, 2)",
                   {CJetValue::Date(day), CJetValue::Date(day), CJetValue::Date(before)});
    }
    m_run->m_pResultBuf = std::make_unique<CExtraDataBuf>('J', &m_core->m_errReporter);
    CExtraDataBuf& buf = *m_run->m_pResultBuf;
    std::string name70;
    for (int i = 0; i < 35; ++i) name70 += "株";   // 70 CP932 bytes
    struct Row {
        const char* code;
        std::string name;
        const char* close;
        const char* diff;
        const char* ratio;
        const char* volume;
        const char* sss;
        const char* valid;
    };
    const Row rows[] = {
        {"1001", "分割", "510", "10", "2.0", "100", "1.5", "1"},
        {"1002", "比率なし", "300", "5", "1.7", "100", "1.5", "1"},
        {"1003", "前日分割", "400", "8", "2.0", "5000000000", "12.5", "1"},
        {"1004", "空白付き", "100", "1", "1.0", "100", "1", "1 "},
        {"1001", "二度目", "999", "9", "9.0", "100", "1", "1"},
        {"1005", name70, "200", "2", "1.0", "100", "-", "1"},
    };
    uint32_t r = 0;
    for (const Row& row : rows) {
        buf.SetData(0, r, row.code);
        buf.SetData(3, r, row.name);
        buf.SetData(5, r, row.close);
        buf.SetData(10, r, row.diff);
        buf.SetData(11, r, row.ratio);
        buf.SetData(9, r, row.volume);
        buf.SetData(24, r, row.sss);
        buf.SetData(22, r, row.valid);
        ++r;
    }
    m_run->m_dateData = CDateTime(2024, 12, 13, 18, 0);
    ASSERT_TRUE(m_run->AddList()) << Reports();

    CDaoDatabase db;
    db.Open(m_core->m_strMdbPath);
    CJetStatement st = db.Prepare("SELECT code, name, diff, ratio, sell, sell2, sss FROM code ORDER BY code");
    std::vector<std::string> stored;
    while (st.Step())
        stored.push_back(zb::Sprintf("%s %s %.0f %.4g %lld %.0f %s", st.GetText(0).c_str(), st.GetText(1).c_str(),
                                     st.GetDouble(2), st.GetDouble(3), static_cast<long long>(st.GetInt64(4)),
                                     st.GetDouble(5), st.GetValue(6).IsNull() ? "null" : st.GetText(6).c_str()));
    const std::string cut = zb::CutCp932(name70, 64);
    EXPECT_EQ(stored, (std::vector<std::string>{
                          "1001 分割 260 104 100 51 1.5",            // previous (510 - 10) / 2 = 250
                          "1002 比率なし 5 1.7 100 30 1.5",          // a ratio of 0 is no split
                          "1003 前日分割 8 2 5000000000 2000000000 12.5",
                          "1005 " + cut + " 2 1 100 20 null",
                      }));
    EXPECT_THAT(Reports(), HasSubstr("bad split ratio 1002"));
    EXPECT_THAT(Reports(), HasSubstr("over field size(64) " + name70));
    EXPECT_TRUE(m_ui.Messages().empty());
}

// A cancel in a storing step keeps the previous table; the history files keep whole days.
TEST_F(CollectRunTest, CancelKeepsWhatWasThere)
{
    zbtest::FillStocks(m_core->m_strMdbPath, 1200);   // codes 1000..2199: files 01, 02, 03
    {
        CDaoDatabase db;
        db.Open(m_core->m_strMdbPath);
        db.Execute("UPDATE code SET composition = '鉄鋼50、化学50'");
        CDaoTableDef td(&db);
        ASSERT_TRUE(m_core->AddMdbTableComposeWord(db, td, true));
        db.Execute("INSERT INTO ComposeWord (keyword) VALUES ('旧')");
    }
    m_run->m_pResultBuf = std::make_unique<CExtraDataBuf>('J', &m_core->m_errReporter);
    for (uint32_t i = 0; i < 50; ++i) {
        m_run->m_pResultBuf->SetData(0, i, std::to_string(5000 + i));
        m_run->m_pResultBuf->SetData(22, i, "1");
    }
    m_run->m_dateData = CDateTime(2024, 12, 13);
    struct Case {
        const char* name;
        std::function<bool()> step;
        int pump;
    };
    const Case cases[] = {
        {"AddList", [&] { return m_run->AddList(); }, 10},
        {"AddKeyword", [&] { return m_run->AddKeyword(); }, 10},
        {"AddData", [&] { return m_run->AddData(); }, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_ui.m_nPumps = 0;
        m_ui.m_hook = [&](int n) {
            if (n == c.pump) m_run->Abort();
        };
        EXPECT_FALSE(c.step());
        m_ui.m_hook = nullptr;
        EXPECT_FALSE(m_run->m_bCancel.load());
        EXPECT_THAT(m_owner->m_captions, ::testing::Contains("キャンセルしました。"));
    }
    EXPECT_EQ(Count("SELECT count(*) FROM code"), 1200);
    EXPECT_EQ(Count("SELECT count(*) FROM ComposeWord"), 1);
    // File 01 (1000..1499) was committed before the cancel; file 02 had begun and holds none.
    const std::vector<int64_t> bars = BarsOfDay(CDateTime(2024, 12, 13));
    EXPECT_EQ(bars[1], 500);
    EXPECT_EQ(bars[2], 0);
    EXPECT_EQ(bars[3], 0);

    // The whole keyword table after a run that is not cancelled.
    ASSERT_TRUE(m_run->AddKeyword());
    EXPECT_EQ(Count("SELECT count(*) FROM ComposeWord"), 2);
}

TEST_F(CollectRunTest, AddDataWithoutStocks)
{
    {
        CDaoDatabase db;
        db.Open(m_core->m_strMdbPath);
        db.Execute("DELETE FROM code");
    }
    EXPECT_FALSE(m_run->AddData());
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_THAT(m_ui.Messages()[0], HasSubstr("追加するデータがありません"));
    EXPECT_EQ(m_owner->Last(), "データ更新に失敗終了しました。");
}

TEST_F(CollectRunTest, VersionComparison)
{
    struct Case {
        const char* used;
        const char* published;
        bool newer;
    };
    const Case cases[] = {
        {"1.60", "1.60a", true},   {"1.60b", "1.60a", false}, {"1.60β2", "1.60β3", true},
        {"1.60", "1.60β3", false}, {"1.98y", "1.99", true},   {"1.99", "1.98y", false},
        {"1.60", "1.6", false},    {"1.60", "", false},       {"1.60a", "1.60a", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCollectRun::IsNewerVersion(c.used, c.published), c.newer) << c.used << " " << c.published;
}

// The version file: only a 200 answer counts, its first line trimmed and capped at 32 bytes.
TEST_F(CollectRunTest, VersionCheck)
{
    struct Case {
        int status;
        std::string body;
        std::string notice;   // "" none
    };
    m_core->m_strVersion = "1.98y";
    const Case cases[] = {
        {200, "  1.99a \r\nnotes\r\n", "使用バージョン：1.98y|公開バージョン：1.99a"},
        {200, "1.98y\n", ""},
        {404, "1.99", ""},
        {203, "2.00", ""},
        {200, "2.00" + std::string(40, 'x') + "\n", "使用バージョン：1.98y|公開バージョン：2.00" + std::string(28, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        NewRun();
        m_run->m_bStock = false;
        m_run->m_bVerCheck = true;
        m_web.AddPage("/ZBData/jinfo.txt", c.body, "text/plain", c.status);
        m_run->RunCollect();
        EXPECT_EQ(m_owner->m_strVersions, c.notice);
        EXPECT_EQ(m_owner->m_nReloads, 0);
        EXPECT_EQ(m_owner->Last(), "データ収集は終了しました。");
    }
    EXPECT_EQ(m_run->m_strPubVersion, "2.00" + std::string(28, 'x'));
}

// The chart step runs only when its (hidden) box is ticked and the quotes went well, and it
// always fails with its box; the captions tell the chart's failure last.
TEST_F(CollectRunTest, ChartStepSaysChartsAreNotCollected)
{
    const char* const kUnsupported = "チャート収集機能は現在サポートされていません。";
    struct Case {
        const char* name;
        bool stock;   // quotes asked for; the directive is not served, so they fail
        bool chart;
        std::vector<std::string> captions;
        bool box;
    };
    const Case cases[] = {
        {"chart only", false, true,
         {"日中足チャートの収集を行っています", "チャート収集に失敗しました。", "データ収集は終了しました。",
          "チャート収集は失敗しました。"},
         true},
        {"quotes failed first", true, true,
         {"データ収集を行っています", "データ収集に失敗しました。", "データ収集は終了しました。",
          "データ収集に失敗しました。", "チャート収集は失敗しました。"},
         false},
        {"box not ticked", false, false, {"データ収集は終了しました。"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewRun();
        m_ui.Clear();
        m_run->m_bStock = c.stock;
        m_run->m_bChart = c.chart;
        m_line[2].m_text.clear();
        m_run->RunCollect();
        EXPECT_EQ(m_owner->m_captions, c.captions);
        const std::vector<std::string> boxes = m_ui.Messages();
        ASSERT_EQ(boxes.size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_THAT(boxes[0], HasSubstr(kUnsupported));
        }
        EXPECT_EQ(m_owner->m_nEnded, 1);
    }
    EXPECT_THAT(Reports(), HasSubstr("CDlgInport0::DownloadChart2"));
}

// Work kind 1 registers a chart image, 16 needs nothing, any other kind goes to the error
// list without a box; the answer is always 0.
TEST_F(CollectRunTest, FinishedRequestsByWorkKind)
{
    struct Case {
        int kind;
        bool reported;
        bool saved;
    };
    const Case cases[] = {{1, false, true}, {16, false, false}, {0, true, false}, {5, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CParamHttp request;
        request.workKind = c.kind;
        request.m_strFile = m_core->m_strAppDir + "chart/20241213/7203y241213150.gif";
        request.m_nStatusCode = 200;
        const size_t before = m_core->m_errReporter.m_arrReport.size();
        EXPECT_EQ(m_run->OnBrowseSuccess2(&request), 0);
        const size_t after = m_core->m_errReporter.m_arrReport.size();
        EXPECT_EQ(after - before, c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_THAT(m_core->m_errReporter.m_arrReport.back(), HasSubstr("CDlgInport WORK_KINDが指定されていない"));
        }
        EXPECT_EQ(Count("SELECT count(*) FROM ChartList"), c.saved ? 1 : 0);
        CDaoDatabase db;
        db.Open(m_core->m_strMdbPath);
        db.Execute("DELETE FROM ChartList");
    }
    EXPECT_TRUE(m_ui.Messages().empty());
}

// A chart image's stored name, stock code and site letter from its file name.
TEST_F(CollectRunTest, ChartFileNames)
{
    struct Case {
        const char* file;
        const char* relative;
        const char* code;
        const char* site;
    };
    const Case cases[] = {
        {"/z/chart/20241213/7203y241213150.gif", "chart\\20241213\\7203y241213150.gif", "7203", "y"},
        {"/z/chart/72030k241213150.png", "chart\\72030k241213150.png", "72030", "k"},
        {"/z/chart/d/.7203y241213150", "chart\\d\\.7203y241213150", ".7203", "y"},
        {"/z/chart/d/7203y24.12.13", "chart\\d\\7203y24.12.13", "", "7"},
        {"/z/chart/d/ab.gif", "chart\\d\\ab.gif", "", "a"},
    };
    for (const Case& c : cases) {
        const CCollectRun::SChartFile file = CCollectRun::ChartFileOf("/z/", c.file);
        EXPECT_EQ(file.m_strRelative, c.relative) << c.file;
        EXPECT_EQ(file.m_strCode, c.code) << c.file;
        EXPECT_EQ(file.m_strSite, c.site) << c.file;
    }
}

// The first download of an image adds its row; a later one of the same file updates it.
// Names with quotes are stored as they are.
TEST_F(CollectRunTest, SaveChartAddsThenUpdates)
{
    m_run->m_dateData = CDateTime(2024, 12, 13);
    struct Case {
        const char* file;
        int status;
        const char* strstatus;
        int stored;
    };
    const Case cases[] = {
        {"chart/20241213/7203y241213150.gif", 200, "ok", 0},
        {"chart/20241213/7203y241213150.gif", 404, "faild(404)", 404},
        {"chart/20241213/72'3y241213150.gif", 500, "faild(500)", 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CParamHttp request;
        request.m_strFile = m_core->m_strAppDir + c.file;
        request.m_nStatusCode = c.status;
        m_run->SaveChart2(request);
        const std::string name = CCollectRun::ChartFileOf(m_core->m_strAppDir, request.m_strFile).m_strRelative;
        CDaoDatabase db;
        db.Open(m_core->m_strMdbPath);
        CJetStatement st = db.Prepare("SELECT code, site, type, status, strstatus, \"date\" FROM ChartList WHERE filename = ?");
        st.Bind(1, name);
        ASSERT_TRUE(st.Step()) << Reports();
        EXPECT_EQ(st.GetText(1), "y");
        EXPECT_EQ(st.GetText(2), "d");
        EXPECT_EQ(st.GetInt64(3), c.stored);
        EXPECT_EQ(st.GetText(4), c.strstatus);
        EXPECT_DOUBLE_EQ(st.GetDouble(5), CDateTime(2024, 12, 13).GetDate());
    }
    EXPECT_EQ(Count("SELECT count(*) FROM ChartList"), 2);
    EXPECT_TRUE(m_core->m_errReporter.m_arrReport.empty()) << Reports();
}

// Each failing step of a run names its cause on the third status line, the first line points
// to the report log (which holds the cause too), and table code and the histories stay as they
// were. A split list that arrives but is refused only says so on the second line: the day is
// stored and the split table is kept.
TEST_F(CollectRunTest, EachFailingStepSaysWhy)
{
    // A machine with the program's browser engine and without Microsoft Edge.
    CSystemFixture system;
    system.Packages({{"libwebkit2gtk-4.1-0", "2.44.0-1"}});
    zbtest::CTempDir logDir;
    const std::string log = logDir.File("report.log");
    CReportLog::Open(log);
    struct SLogOff {
        ~SLogOff() { CReportLog::Open(""); }
    } off;
    CVornHttpSettings::Current().nSendFailPauseMs = 10;
    CVornHttpSettings::Current().nResetPauseMs = 10;
    const std::string closedPort = "http://127.0.0.1:1";
    struct Case {
        const char* name;
        std::function<void()> serve;
        const char* status2;   // the second status line ("" no split list text)
        const char* status3;   // the third status line ("" as reset)
        bool stored;
    };
    const Case cases[] = {
        {"bad directive", [&] { m_maker.ServeText("/ZBData/ZBCollect.txt", "ZBCollect,1,\nrows,x,\n"); }, "",
         "[*]:収集指示の値が不正です", false},
        {"five-digit code in the code-check list",
         [&] {
             m_maker.ServeDirective();
             m_maker.ServeText(CMakerService::kData2Path,
                               CMakerService::Data2Line("1001") + "\n" + CMakerService::Data2Line("12345") + "\n");
         },
         "", "[*]:コードチェックリストの2行目が不正です", false},
        {"refused split list",
         [&] {
             m_maker.ServeDirective(CMakerService::kBunkatuPath, CMakerService::kMasterPath);
             m_maker.ServeText(CMakerService::kBunkatuPath, "");
             m_maker.ServeMaster(3700, 3700, kDay);
         },
         "[1]:分割データがありません。分割データは更新しませんでした。", "", true},
        {"quote page without its price",
         [&] {
             m_run->m_bUseVornData = false;
             ServeTradingDate(true);
             m_maker.ServeDirective();
             m_maker.ServeText(CMakerService::kData2Path,
                               CMakerService::Data2Line("1001") + "\n" + CMakerService::Data2Line("1002") + "\n");
             ServeStockPage("1001", true);
             ServeStockPage("1002", false);
         },
         "", "[*]:1002の株価ページが読めません", false},
        {"service that cannot be reached", [&] { CVornHttpSettings::Current().strMakerOrigin = closedPort; }, "",
         "[*]:収集指示が取り込めません：接続できません（拒否されたか到達できません）（127.0.0.1:1）", false},
    };
    const CDateTime day(2024, 12, 13);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zbtest::FillStocks(m_core->m_strMdbPath, 3);
        {
            CDaoDatabase db;
            db.Open(m_core->m_strMdbPath);
            db.Execute("DELETE FROM bunkatu");
            db.Execute("INSERT INTO bunkatu (code, \"date\", ratio1, ratio2) VALUES ('1001', 45000, 1, 2)");
        }
        m_web.ClearRequests();
        CVornHttpSettings::Current().strMakerOrigin = m_web.Origin();
        NewRun();
        c.serve();
        m_run->RunCollect();

        // Without a login manager the second line says the machine may sleep; a refusal replaces it.
        if (*c.status2) {
            EXPECT_EQ(m_line[1].m_text, c.status2);
        }
        EXPECT_EQ(m_line[1].m_text.find("分割"), *c.status2 ? 4u : std::string::npos);
        EXPECT_EQ(m_line[2].m_text, *c.status3 ? c.status3 : "[2]");
        EXPECT_EQ(Count("SELECT count(*) FROM bunkatu"), 1);
        if (c.stored) {
            EXPECT_EQ(m_owner->Last(), "データ収集は終了しました。");
            EXPECT_EQ(Count("SELECT count(*) FROM code"), 3700);
            EXPECT_EQ(AllBarsOfDay(day), 3700);
            m_hist->ExecuteForAll("DELETE FROM data", false, false, nullptr);
            continue;
        }
        EXPECT_EQ(m_owner->Last(), "データ収集に失敗しました。");
        // What to look at: the network, the service's origin in the profile, the report log.
        EXPECT_EQ(m_line[0].m_text, "[*]:データ収集に失敗しました。詳しくはレポート（" + log + "）をご覧ください\n"
                                    "確認：ネットワークの接続、設定ファイル（" + ProfilePath() + "）の[Services]にある接続先");
        EXPECT_EQ(Count("SELECT count(*) FROM code"), 3);
        EXPECT_EQ(AllBarsOfDay(day), 0);
        std::ifstream in(log);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_THAT(text, HasSubstr(std::string(c.status3).substr(4)));
        // The log names sources from the project's root and tells nothing about an absent browser.
        EXPECT_EQ(text.find("../"), std::string::npos) << text;
        EXPECT_EQ(text.find("microsoft-edge"), std::string::npos) << text;
    }
    EXPECT_TRUE(m_ui.Messages().empty()) << m_ui.Messages()[0];
}
