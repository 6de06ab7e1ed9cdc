// The import dialogs reached from the main window's menu under the virtual display: the bars
// they add can be read back as a quote series.
#include "app/DialogLayout.h"
#include "board/BordWindow.h"
#include "board/InModal.h"
#include "collect/imports/DlgHistorical.h"
#include "collect/imports/DlgInport3.h"
#include "board/lists/MyListCtrl3.h"
#include "core/VornHttpSettings.h"
#include "db/hist/HistDB.h"
#include "res/CommandIds.h"
#include "series/HistQuotes2.h"
#include "support/TempDir.h"
#include "tools/fakeweb/FakeWebServer.h"
#include "web/HistPages.h"

#include <gtest/gtest.h>
#include <wx/wx.h>

#include <filesystem>
#include <fstream>

namespace {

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

    zbtest::CTempDir m_home;
    zbtest::CBordWindow m_window;
    CHistDB m_hist;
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
