// The import dialogs reached from the main window's menu under the virtual display: the bars
// they add can be read back as a quote series. A run that would never end by itself (a site that
// answers a byte at a time, a file that never ends) stops at a real click on 中止 and at the
// window's close box, and says what it kept.
#include "app/DialogLayout.h"
#include "board/BordWindow.h"
#include "board/InModal.h"
#include "collect/imports/DlgHistorical.h"
#include "collect/imports/DlgInport3.h"
#include "board/lists/MyListCtrl3.h"
#include "platform/ui/WxUserServices.h"
#include "core/VornHttpSettings.h"
#include "db/hist/HistDB.h"
#include "res/CommandIds.h"
#include "series/HistQuotes2.h"
#include "support/ActInRun.h"
#include "support/PumpUntil.h"
#include "support/TempDir.h"
#include "tools/fakeweb/FakeWebServer.h"
#include "web/HistPages.h"

#include <gtest/gtest.h>
#include <wx/wx.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

// A file that never ends: a named pipe that a thread fills with the same lines again and again
// whenever a reader opens it, until End(); from then on a reader finds it empty.
class CEndlessFile {
public:
    CEndlessFile(std::string strPath, std::string strLines) : m_strPath(std::move(strPath))
    {
        ::signal(SIGPIPE, SIG_IGN);
        EXPECT_EQ(::mkfifo(m_strPath.c_str(), 0600), 0);
        m_writer = std::thread([this, lines = std::move(strLines)] {
            while (!m_bGone) {
                const int fd = ::open(m_strPath.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd < 0) {   // no reader yet
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    continue;
                }
                ::fcntl(fd, F_SETFL, 0);
                while (!m_bEnd && ::write(fd, lines.data(), lines.size()) == ssize_t(lines.size())) {
                }
                ::close(fd);
            }
        });
    }
    ~CEndlessFile()
    {
        m_bEnd = true;
        m_bGone = true;
        m_writer.join();
    }
    void End() { m_bEnd = true; }
    const std::string& Path() const { return m_strPath; }

private:
    std::string m_strPath;
    std::atomic<bool> m_bEnd{false};
    std::atomic<bool> m_bGone{false};
    std::thread m_writer;
};

// The number N of a text that ends "（取込N行は残しました）"; -1 when it does not.
long KeptLines(const std::string& text)
{
    const std::string head = "（取込";
    const size_t at = text.rfind(head);
    return at == std::string::npos ? -1 : std::atol(text.c_str() + at + head.size());
}

class ImportDialogs : public ::testing::Test {
protected:
    ImportDialogs() : m_home(true), m_window(3)
    {
        std::filesystem::create_directories(m_window.m_pCore->m_strHistDir);
        m_hist.MakeHistDBJ();
        m_window.m_pCore->m_pHistDB = &m_hist;
    }
    ~ImportDialogs() override
    {
        m_window.m_ui.SetPump(nullptr);
        m_hist.CloseDB();
        m_window.m_pCore->m_pHistDB = nullptr;
    }
    // The stored closes of a stock, oldest first, read as a chart reads them.
    std::vector<double> Closes(const std::string& code)
    {
        CHistQuotes2 series;
        series.ReadMdb(m_hist.DBHistQuotesOpen(code, 0, CDateTime(), CDateTime()), false, 0, 0);
        std::vector<double> closes;
        for (const auto& bar : series.m_dqQuote)
            closes.push_back(bar.close);
        m_hist.CloseDB();
        return closes;
    }

    // The runs pump as the program does: waiting events run, and user input reaches only the
    // window of the run.
    void PumpAsTheProgram() { m_window.m_ui.SetPump([this] { m_programPump.PumpEvents(); }); }

    // The address answers `body` a byte at a time, for far longer than any test runs.
    static void RouteTrickling(CFakeWebServer& web, const std::string& path, std::string body, const char* type)
    {
        web.Route(path, [body = std::move(body), type](const CFakeRequest&) {
            CFakeResponse answer;
            answer.contentType = type;
            answer.body = body;
            answer.trickleMs = 20;
            return answer;
        });
    }

    // What the historical window said after each of two stops of its run while `path` trickles:
    // 中止 clicked while it is asked for once, then, started again, the window closed while it is
    // asked for the second time; and whether the window closed after that run.
    struct SStops {
        std::string stopped, closed;
        bool bClosed = false;
    };
    static SStops StopByClickThenByClose(CDlgHistorical& d, CFakeWebServer& web, const std::string& path)
    {
        const auto trickling = [&web, &path](size_t n) { return [&web, &path, n] { return web.CountOf(path) == n; }; };
        SStops stops;
        {
            zbtest::CActInRun act(trickling(1), [&] { zbtest::ClickOnScreen(d.FindWindow(CDlgHistorical::IDC_ABORT)); },
                                  [&] { web.WakeStalls(); });
            Click(d.FindWindow(CDlgHistorical::IDC_START));
        }
        stops.stopped = d.StatusText();
        {
            zbtest::CActInRun act(trickling(2), [&] { SendCloseRequest(&d); }, [&] { web.WakeStalls(); });
            Click(d.FindWindow(CDlgHistorical::IDC_START));
            stops.closed = d.StatusText();
            stops.bClosed = zbtest::PumpUntil([&] { return !d.IsModal(); });
        }
        if (d.IsModal())
            d.EndModal(wxID_OK);
        return stops;
    }

    zbtest::CTempDir m_home;
    zbtest::CBordWindow m_window;
    CHistDB m_hist;
    CWxUserServices m_programPump;   // not installed: only its pump is used
};

} // namespace

TEST_F(ImportDialogs, CsvImportFromTheMenuAddsTheFileToTheHistory)
{
    const std::string path = m_home.File("bars.csv");
    std::ofstream(path) << "2024/01/05,1000,100,110,95,105,1200\n"
                           "2024/01/08,1000,105,112,101,110,1300\n"
                           "not a line\n"
                           "2024/01/09,1000,abc,112,101,110,1300\n"
                           "2024/01/08,1001,50,51,49,50.5,10\n"
                           "2024/01/09,9999,50,51,49,50.5,10\n";
    std::string counter, code, date, result, help;
    std::vector<std::string> faults;
    bool bCloseEnabled = false;
    InModal<CDlgInport3>([&](CDlgInport3& d) {
        for (wxWindow* pText : d.FindWindow(CDlgInport3::IDC_GROUP)->GetChildren())
            help += pText->GetLabel().utf8_string() + "\n";
        d.m_fnChooseFiles = [&](wxWindow*) { return std::vector<std::string>{path}; };
        Click(d.FindWindow(CDlgInport3::IDC_BPATH));
        // The outcome, with its counts and the lines skipped, is there to be read in full.
        faults = zbtest::LayoutFaults(d);
        counter = d.Text(CDlgInport3::IDC_COUNTER);
        code = d.Text(CDlgInport3::IDC_CODE) + " " + d.Text(CDlgInport3::IDC_NAME);
        date = d.Text(CDlgInport3::IDC_DATE);
        result = d.Text(CDlgInport3::IDC_RESULT);
        bCloseEnabled = d.FindWindow(wxID_OK)->IsEnabled() && !d.FindWindow(CDlgInport3::IDC_ABORT)->IsEnabled();
        Click(d.FindWindow(wxID_OK));
    });
    m_window.Command(cmd::ID_CSV_IMPORT);
    EXPECT_EQ(counter, "[1/1]");
    EXPECT_EQ(code, "1001 株1");
    EXPECT_EQ(date, "24/01/08");
    // Three lines taken; the three skipped are counted and named, with the reasons they were.
    EXPECT_EQ(result, "データの追加は終了しました。（取込3行、読み飛ばし3行: bars.csv:3, bars.csv:4, bars.csv:6）\n"
                      "読めない行を2行読み飛ばしました。\n銘柄表にないコードの行を1行読み飛ばしました。");
    EXPECT_TRUE(bCloseEnabled);
    EXPECT_TRUE(faults.empty()) << faults.front();
    // The help says which dates the import reads.
    EXPECT_NE(help.find("・日付は 年/月/日 の形"), std::string::npos) << help;
    EXPECT_EQ(Closes("1000"), (std::vector<double>{105, 110}));
    EXPECT_EQ(Closes("1001"), (std::vector<double>{50.5}));
}

TEST_F(ImportDialogs, HistoricalDownloadFromTheMenuFetchesTheSelectedStocks)
{
    CFakeWebServer web;
    const CVornHttpSettings saved = CVornHttpSettings::Current();
    CVornHttpSettings::Current().strPortalOrigin = web.Origin();
    for (const auto& [code, base] : {std::pair{"1000", 100}, {"1001", 200}, {"1002", 300}})
        web.AddPage(std::string("/quote/") + code + ".T/history",
                    zbtest::NewerPage(zbtest::HistDays(2024, 3, 29, 2, base), zbtest::EPager::ButtonNext, false,
                                      web.Origin()),
                    "text/html; charset=utf-8");
    int rows = 0, selectedAfter = -1;
    bool bDatesEnabled = true, bStartEnabled = false;
    std::string status;
    InModal<CDlgHistorical>([&](CDlgHistorical& d) {
        Click(d.FindWindow(CDlgHistorical::IDC_ALL_STOCKS));
        rows = d.GetList()->GetItemCount();
        Click(d.FindWindow(CDlgHistorical::IDC_SELECT_ALL));
        bDatesEnabled = d.FindWindow(CDlgHistorical::IDC_START_DATE)->IsEnabled();
        Click(d.FindWindow(CDlgHistorical::IDC_START));
        status = d.StatusText();
        selectedAfter = d.GetList()->GetSelectedItemCount();
        bStartEnabled = d.FindWindow(CDlgHistorical::IDC_START)->IsEnabled() &&
                        !d.FindWindow(CDlgHistorical::IDC_ABORT)->IsEnabled();
        Click(d.FindWindow(wxID_OK));
    });
    m_window.Command(cmd::ID_HISTORICAL);
    CVornHttpSettings::Current() = saved;
    EXPECT_EQ(rows, 3);
    EXPECT_FALSE(bDatesEnabled);   // "直近20日" is ticked
    EXPECT_EQ(status, "データ追加作業は終了しました。");
    EXPECT_EQ(selectedAfter, 0);   // every added stock lost its selection
    EXPECT_TRUE(bStartEnabled);
    EXPECT_EQ(Closes("1000"), (std::vector<double>{101.5, 100.5}));
    EXPECT_EQ(Closes("1001"), (std::vector<double>{201.5, 200.5}));
    EXPECT_EQ(Closes("1002"), (std::vector<double>{301.5, 300.5}));
    EXPECT_FALSE(std::filesystem::exists(m_window.m_pCore->m_strAppDir + "downfile"));
}

TEST_F(ImportDialogs, AbortAndTheCloseBoxStopACsvImportOfAFileThatNeverEnds)
{
    constexpr int kDays = 200;
    std::string lines;
    for (int d = 0; d < kDays; ++d)
        lines += (CDateTime(2020, 1, 1) + d).Format("%Y/%m/%d") + ",1000,100,110,95," + std::to_string(100 + d % 7) +
                 ",1200\n";
    CEndlessFile endless(m_home.File("endless.csv"), lines);
    PumpAsTheProgram();
    std::string stopped, closedStatus;
    bool bClosed = false;
    InModal<CDlgInport3>([&](CDlgInport3& d) {
        d.m_fnChooseFiles = [&](wxWindow*) { return std::vector<std::string>{endless.Path()}; };
        {
            // The user clicks 中止 once the import has taken lines.
            zbtest::CActInRun act([&] { return !d.Text(CDlgInport3::IDC_DATE).empty(); },
                                  [&] { zbtest::ClickOnScreen(d.FindWindow(CDlgInport3::IDC_ABORT)); },
                                  [&] { endless.End(); });
            Click(d.FindWindow(CDlgInport3::IDC_BPATH));
        }
        stopped = d.Text(CDlgInport3::IDC_RESULT);
        {
            // Then imports again and closes the window meanwhile.
            zbtest::CActInRun act([&] { return d.FindWindow(CDlgInport3::IDC_ABORT)->IsEnabled(); },
                                  [&] { SendCloseRequest(&d); }, [&] { endless.End(); });
            Click(d.FindWindow(CDlgInport3::IDC_BPATH));
            closedStatus = d.Text(CDlgInport3::IDC_RESULT);
            bClosed = zbtest::PumpUntil([&] { return !d.IsModal(); });
        }
        if (d.IsModal())
            d.EndModal(wxID_CANCEL);
    });
    m_window.Command(cmd::ID_CSV_IMPORT);
    // The stop says how many lines it kept, and exactly those are in the history.
    EXPECT_EQ(stopped.rfind(CCsvBarImport::kCancelled, 0), 0u) << stopped;
    const long nKept = KeptLines(stopped);
    EXPECT_GT(nKept, 0) << stopped;
    EXPECT_LE(nKept, kDays) << stopped;
    // The closed window stopped its import first and closed after. The close request reaches the
    // window some lines into the run, so the stop says how many it kept: exactly those were added.
    EXPECT_EQ(closedStatus.rfind(CCsvBarImport::kCancelled, 0), 0u) << closedStatus;
    EXPECT_EQ(long(Closes("1000").size()), nKept + KeptLines(closedStatus)) << stopped << closedStatus;
    EXPECT_TRUE(bClosed);
}

TEST_F(ImportDialogs, AbortAndTheCloseBoxStopAHistoricalDownloadFromASiteThatTrickles)
{
    CFakeWebServer web;
    const CVornHttpSettings saved = CVornHttpSettings::Current();
    CVornHttpSettings::Current().strPortalOrigin = web.Origin();
    const auto page = [&](int base) {
        return zbtest::NewerPage(zbtest::HistDays(2024, 3, 29, 2, base), zbtest::EPager::ButtonNext, false, web.Origin());
    };
    // The list runs from the lowest code up: 1000 comes whole, 1001 a byte at a time for far
    // longer than any test runs.
    web.AddPage("/quote/1000.T/history", page(100), "text/html; charset=utf-8");
    web.AddPage("/quote/1002.T/history", page(300), "text/html; charset=utf-8");
    RouteTrickling(web, "/quote/1001.T/history", page(200) + std::string(1 << 20, ' '), "text/html; charset=utf-8");
    PumpAsTheProgram();
    SStops stops;
    InModal<CDlgHistorical>([&](CDlgHistorical& d) {
        Click(d.FindWindow(CDlgHistorical::IDC_ALL_STOCKS));
        Click(d.FindWindow(CDlgHistorical::IDC_SELECT_ALL));
        // Asked after each stop whether to add what came before it: はい after the click, いいえ
        // after the close.
        m_window.m_ui.Clear();
        m_window.m_ui.QueueAnswer(IDYES);
        m_window.m_ui.QueueAnswer(IDNO);
        stops = StopByClickThenByClose(d, web, "/quote/1001.T/history");
    });
    m_window.Command(cmd::ID_HISTORICAL);
    CVornHttpSettings::Current() = saved;
    EXPECT_EQ(m_window.m_ui.Messages(), (std::vector<std::string>(2, "既に取込んだデータをdatabaseに追加しますか?")));
    EXPECT_EQ(stops.stopped, "データ追加作業は終了しました。");
    EXPECT_EQ(stops.closed, "code:1001のデータ取込を中断しました。");
    EXPECT_TRUE(stops.bClosed);
    // 1000 was kept; the stopped 1001 and 1002 after it were not.
    EXPECT_EQ(Closes("1000"), (std::vector<double>{101.5, 100.5}));
    EXPECT_TRUE(Closes("1001").empty());
    EXPECT_TRUE(Closes("1002").empty());
    EXPECT_EQ(web.CountOf("/quote/1002.T/history"), 0u);
}

TEST_F(ImportDialogs, AbortAndTheCloseBoxStopAHistoricalDownloadWhileTheSplitListTrickles)
{
    // A period run reads the service's directive first and then its split list, which comes a
    // byte at a time for far longer than any test runs.
    CFakeWebServer web;
    const CVornHttpSettings saved = CVornHttpSettings::Current();
    CVornHttpSettings::Current().strPortalOrigin = web.Origin();
    CVornHttpSettings::Current().strMakerOrigin = web.Origin();
    web.AddPage("/ZBData/ZBCollect.txt",
                "ZBCollect,1,\ndata2," + web.Url("/ZBData/ZBData2.txt") + ",\nbunkatu," +
                    web.Url("/ZBData/ZBBunkatu.txt") + ",\nmaster,,\nrows,10,\npause1,0,\npause2,0,\nrefdate,2024/1/1,\n",
                "text/plain");
    RouteTrickling(web, "/ZBData/ZBBunkatu.txt", "1000,2024/3/1,1,2,\n" + std::string(1 << 20, '\n'), "text/plain");
    PumpAsTheProgram();
    SStops stops;
    InModal<CDlgHistorical>([&](CDlgHistorical& d) {
        Click(d.FindWindow(CDlgHistorical::IDC_ALL_STOCKS));
        Click(d.FindWindow(CDlgHistorical::IDC_SELECT_ALL));
        auto* pRecent20 = dynamic_cast<wxCheckBox*>(d.FindWindow(CDlgHistorical::IDC_RECENT20));
        ASSERT_NE(pRecent20, nullptr);
        zbtest::ClickOnScreen(pRecent20);   // a period run rather than the newest days
        if (!zbtest::PumpUntil([&] { return !pRecent20->GetValue(); })) {
            ADD_FAILURE() << "the click did not reach 直近20日";
            d.EndModal(wxID_CANCEL);   // the test fails rather than waits for ever
            return;
        }
        m_window.m_ui.Clear();
        stops = StopByClickThenByClose(d, web, "/ZBData/ZBBunkatu.txt");
    });
    m_window.Command(cmd::ID_HISTORICAL);
    CVornHttpSettings::Current() = saved;
    // Stopped before any stock: nothing to ask about, nothing fetched or added.
    EXPECT_TRUE(m_window.m_ui.Messages().empty());
    EXPECT_EQ(stops.stopped, "データ取込を中断しました。");
    EXPECT_EQ(stops.closed, "データ取込を中断しました。");
    EXPECT_TRUE(stops.bClosed);
    EXPECT_EQ(web.CountOf("/quote/1000.T/history"), 0u);
    EXPECT_TRUE(Closes("1000").empty());
}
