// The data-collection dialog on the main window's board, against the fake maker service: opened
// through the toolbar's command, a run with its clocks and status lines, the board filled
// afterwards, closing refused while busy, and the reservation.
#include "collect/DlgInport0.h"

#include "board/BordWindow.h"
#include "board/InModal.h"
#include "core/VornHttpSettings.h"
#include "db/hist/HistDB.h"
#include "platform/ProfileStore.h"
#include "res/CommandIds.h"
#include "tools/collectrun/MakerService.h"
#include "tools/fakeweb/FakeWebServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

#include <filesystem>
#include <functional>

namespace {

// Event pumps during the run let the test act from inside it.
class CLiveServices : public CScriptedUserServices {
public:
    void PumpEvents() override
    {
        CScriptedUserServices::PumpEvents();
        if (m_hook) {
            auto hook = std::move(m_hook);
            m_hook = nullptr;
            hook();
        }
    }
    std::function<void()> m_hook;
};

class DlgInport0Test : public ::testing::Test {
protected:
    DlgInport0Test() : m_saved(CVornHttpSettings::Current())
    {
        CVornHttpSettings::Current().strMakerOrigin = m_web.Origin();
        CVornHttpSettings::Current().strPortalOrigin = m_web.Origin();
        CVornHttpSettings::Current().strExchangeOrigin = m_web.Origin();
        CMakerService maker(m_web);
        maker.ServeMaster(3700, 3700, "2024/12/13 18:00");
        maker.ServeDateFile("2024/12/13 18:00");
        maker.ServeDirective("", CMakerService::kMasterPath);
        m_window = std::make_unique<zbtest::CBordWindow>(3, [this](CZembraxAppCore& core) {
            std::filesystem::create_directories(core.m_strHistDir);
            m_hist = std::make_unique<CHistDB>();
            m_hist->MakeHistDBJ();
            core.m_pHistDB = m_hist.get();
            core.m_settings.m_Import.m_nVerCheck = 0;
            core.m_settings.m_Import.m_nTimer = 0;
            core.m_settings.m_Import.m_nChart = 1;   // never ticks the chart box
        });
        m_window->ShowStocks();
    }
    ~DlgInport0Test() override
    {
        m_window->m_pCore->m_pHistDB = nullptr;
        m_window.reset();
        m_hist.reset();
        CVornHttpSettings::Current() = m_saved;
    }
    static std::string Label(CDlgInport0& dlg, int id)
    {
        return dlg.FindWindow(id)->GetLabel().utf8_string();
    }
    // Waits (pumping events) until `done` or about `seconds`.
    static bool WaitFor(const std::function<bool()>& done, int seconds)
    {
        for (int n = 0; n < seconds * 100 && !done(); ++n) {
            wxYield();
            wxMilliSleep(10);
        }
        return done();
    }

    zbtest::CTempDir m_dir{true};
    CVornHttpSettings m_saved;
    CFakeWebServer m_web;
    std::unique_ptr<CHistDB> m_hist;
    std::unique_ptr<zbtest::CBordWindow> m_window;
};

}  // namespace

TEST_F(DlgInport0Test, RunFromTheToolbarFillsTheBoard)
{
    CLiveServices ui;
    m_window->m_pFrame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(m_window->m_pFrame->GetToolBar()->GetToolEnabled(cmd::ID_DATA_COLLECT));
    EXPECT_EQ(m_window->m_pDoc->m_NameCount, 3);

    bool checked = false;
    InModal<CDlgInport0>([&](CDlgInport0& dlg) {
        EXPECT_EQ(dlg.GetTitle().utf8_string(), "インターネットからのデータ収集");
        EXPECT_FALSE(dlg.FindWindow(CDlgInport0::IDC_ABORT)->IsEnabled());
        EXPECT_EQ(Label(dlg, CDlgInport0::IDC_STATUS3), "[2]");
        auto* pChart = dynamic_cast<wxCheckBox*>(dlg.FindWindow(CDlgInport0::IDC_CHART));
        ASSERT_NE(pChart, nullptr);
        EXPECT_FALSE(pChart->IsShown());
        EXPECT_FALSE(pChart->IsEnabled());
        EXPECT_FALSE(pChart->GetValue());
        // Inside the run: the main window refuses to close while the user keeps the run.
        ui.m_hook = [&] {
            EXPECT_TRUE(dlg.IsBusy());
            EXPECT_TRUE(dlg.FindWindow(CDlgInport0::IDC_ABORT)->IsEnabled());
            EXPECT_FALSE(dlg.FindWindow(CDlgInport0::IDC_BACK)->IsEnabled());
            ui.QueueAnswer(IDNO);
            EXPECT_FALSE(m_window->m_pFrame->Close());
            EXPECT_TRUE(dlg.IsModal());
            checked = true;
        };
        dlg.OnStart();
        EXPECT_TRUE(checked);
        EXPECT_FALSE(dlg.IsBusy());
        EXPECT_EQ(dlg.GetTitle().utf8_string(), "データ収集は終了しました。");
        EXPECT_NE(Label(dlg, CDlgInport0::IDC_START_TIME), "00:00:00");
        EXPECT_EQ(Label(dlg, CDlgInport0::IDC_STATUS1).rfind("[データ:追加] ", 0), 0u);
        EXPECT_EQ(Label(dlg, CDlgInport0::IDC_STATUS3), "[2]");
        EXPECT_TRUE(dlg.FindWindow(CDlgInport0::IDC_BACK)->IsEnabled());
        // Saving keeps the chart collection off whatever the profile held.
        dlg.OnSave();
        EXPECT_EQ(CProfileStore().GetInt("Import", "Chart", -1), 0);
        EXPECT_EQ(m_window->m_pCore->m_settings.m_Import.m_nChart, 0);
        // Closing the dialog during a run stops the run, and the dialog closes after it.
        bool bCloseRefused = false;
        ui.m_hook = [&] { bCloseRefused = !dlg.Close(); };
        dlg.OnStart();
        EXPECT_TRUE(bCloseRefused);
        EXPECT_FALSE(dlg.IsBusy());
        EXPECT_EQ(Label(dlg, CDlgInport0::IDC_STATUS3).rfind("[*]:", 0), 0u) << Label(dlg, CDlgInport0::IDC_STATUS3);
        if (!WaitFor([&] { return !dlg.IsModal(); }, 60))
            dlg.EndModal(CDlgInport0::IDC_BACK);
    });
    m_window->Command(cmd::ID_DATA_COLLECT);
    EXPECT_TRUE(checked);
    ASSERT_EQ(ui.Messages().size(), 2u);
    EXPECT_EQ(ui.Messages()[0].find("データ収集中です"), 0u);
    EXPECT_EQ(ui.Messages()[1], "設定を保存しました。");
    EXPECT_EQ(m_window->m_pDoc->m_NameCount, 3700);
    EXPECT_EQ(m_window->m_pDoc->m_BordData[0].m_strDateTime, "2024/12/13");
    EXPECT_EQ(m_window->m_pDoc->m_strBordTitle, "ダウンロードデータ");
    EXPECT_FALSE(m_window->m_pCore->m_fnMayCloseMainWindow);
}

TEST_F(DlgInport0Test, ReservationStartsTheRunOrWaitsForTomorrow)
{
    CLiveServices ui;
    InModal<CDlgInport0>([&](CDlgInport0& dlg) {
        dlg.m_chkTimer->SetValue(true);
        // A time that has passed today waits until tomorrow; 中断 ends the wait.
        const CDateTime now = CDateTime::Now();
        const CDateTime past = now - 1.0 / 1440;
        dlg.m_spinHour->SetValue(past.GetHour());
        dlg.m_spinMinute->SetValue(past.GetMinute());
        dlg.OnStart();
        EXPECT_EQ(dlg.GetTitle().utf8_string(), "タイマー予約待機中です");
        EXPECT_TRUE(dlg.IsBusy());
        EXPECT_GT(dlg.Reserve().Target() - now, 0.9);
        EXPECT_FALSE(dlg.Close());
        dlg.OnBAbort();
        EXPECT_FALSE(dlg.IsBusy());
        EXPECT_FALSE(dlg.Reserve().IsWaiting());
        EXPECT_TRUE(dlg.FindWindow(CDlgInport0::IDC_START)->IsEnabled());

        // A minute ahead: the run starts by itself.
        const CDateTime next = CDateTime::Now() + 1.0 / 1440;
        dlg.m_spinHour->SetValue(next.GetHour());
        dlg.m_spinMinute->SetValue(next.GetMinute());
        dlg.OnStart();
        // At most a minute ahead; a second of slack, as a start at hh:mm:00 lands on the minute
        // itself and the day fractions round.
        EXPECT_LE(dlg.Reserve().Target() - CDateTime::Now(), 1.0 / 1440 + 1.0 / 86400);
        EXPECT_TRUE(WaitFor([&] { return dlg.GetTitle().utf8_string() == "データ収集は終了しました。"; }, 60 + 180));
        EXPECT_FALSE(dlg.IsBusy());
        dlg.EndModal(CDlgInport0::IDC_BACK);
    });
    m_window->Command(cmd::ID_DATA_COLLECT);
    EXPECT_EQ(m_window->m_pDoc->m_NameCount, 3700);
}

// A user points the program at another data service through the profile: the origins the
// program reads at start take the profile's entry, and the dialog collects the day from there.
// An unreachable service ends with its cause in the dialog's body.
TEST_F(DlgInport0Test, AProfileEntryPointsTheRunAtAnotherService)
{
    CLiveServices ui;
    CVornHttpSettings::Current().strMakerOrigin = CVornHttpSettings().strMakerOrigin;
    {
        CProfileStore store;
        store.WriteString("Services", "Maker", "http://127.0.0.1:1");
        store.Flush();
    }
    CVornHttpSettings::Current().ReadOrigins(CProfileStore(), m_window->m_pCore->m_errReporter);
    ASSERT_EQ(CVornHttpSettings::Current().strMakerOrigin, "http://127.0.0.1:1");
    CVornHttpSettings::Current().nSendFailPauseMs = 10;
    std::string title, line1, line3;
    int nLine1Height = 0, nCharHeight = 0;
    InModal<CDlgInport0>([&](CDlgInport0& dlg) {
        Click(dlg.FindWindow(CDlgInport0::IDC_START));
        title = dlg.GetTitle().utf8_string();
        line1 = Label(dlg, CDlgInport0::IDC_STATUS1);
        nLine1Height = dlg.FindWindow(CDlgInport0::IDC_STATUS1)->GetSize().y;
        nCharHeight = dlg.FindWindow(CDlgInport0::IDC_STATUS1)->GetCharHeight();
        line3 = Label(dlg, CDlgInport0::IDC_STATUS3);
        dlg.EndModal(CDlgInport0::IDC_BACK);
    });
    m_window->Command(cmd::ID_DATA_COLLECT);
    EXPECT_EQ(title, "データ収集に失敗しました。");
    EXPECT_EQ(line1.rfind("[*]:データ収集に失敗しました。詳しくはレポート", 0), 0u) << line1;
    // The line of what to check shows under it.
    EXPECT_NE(line1.find("\n確認：ネットワークの接続、設定ファイル（"), std::string::npos) << line1;
    EXPECT_GE(nLine1Height, 2 * nCharHeight);
    EXPECT_EQ(line3, "[*]:収集指示が取り込めません：接続できません（拒否されたか到達できません）（127.0.0.1:1）");
    EXPECT_EQ(m_window->m_pDoc->m_NameCount, 3);

    {
        CProfileStore store;
        store.WriteString("Services", "Maker", m_web.Origin());
        store.Flush();
    }
    CVornHttpSettings::Current().ReadOrigins(CProfileStore(), m_window->m_pCore->m_errReporter);
    InModal<CDlgInport0>([&](CDlgInport0& dlg) {
        Click(dlg.FindWindow(CDlgInport0::IDC_START));
        title = dlg.GetTitle().utf8_string();
        line3 = Label(dlg, CDlgInport0::IDC_STATUS3);
        dlg.EndModal(CDlgInport0::IDC_BACK);
    });
    m_window->Command(cmd::ID_DATA_COLLECT);
    EXPECT_EQ(title, "データ収集は終了しました。");
    EXPECT_EQ(line3, "[2]");
    EXPECT_EQ(m_window->m_pDoc->m_NameCount, 3700);
    EXPECT_EQ(m_window->m_pDoc->m_BordData[0].m_strDateTime, "2024/12/13");
}
