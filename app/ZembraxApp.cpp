/*
 * Starts and ends the program. OnInit installs the toolkit-wide helpers and hands over to
 * InitInstance, which builds the core and the history database, connects them to the services with
 * windows, then passes through a row of checks: folder, other copies, databases, profile. Each
 * failed check returns false and ends the start, so later steps may rely on the earlier ones. The
 * core holds plain pointers and callbacks into this object, which therefore has to undo them when
 * it goes.
 */
#include "app/ZembraxApp.h"


#include "app/AboutDlg.h"
#include "app/MainFrame.h"
#include "app/ZembraxDoc.h"
#include "app/model/ProfileLoader.h"
#include "app/model/SettingsMigration.h"
#include "app/model/WebServices.h"
#include "app/model/ZembraxAppCore.h"
#include "board/DlgAddWarning.h"
#include "board/ZembraxView.h"
#include "chart/ChartFrame2.h"
#include "chart/HistoryReadSteps.h"
#include "collect/imports/DlgHistorical.h"
#include "collect/model/CollectMark.h"
#include "platform/DbException.h"
#include "collect/DaytimeDoc.h"
#include "core/ReportLog.h"
#include "core/VornHttpSettings.h"
#include "db/hist/DataTableConversion.h"
#include "db/hist/HistDB.h"
#include "db/StartCheckMark.h"
#include "screen/DlgInputScrCnd.h"
#include "screen/model/RosokuDebugRun.h"
#include "trade/DlgHistoryUpdate.h"
#include "board/ZembraxView.h"
#include "platform/ProfileStore.h"
#include "platform/ProgramPaths.h"
#include "platform/Text.h"
#include "platform/jet/FailedFrames.h"
#include "platform/ui/DialogEscape.h"
#include "platform/ui/FrameExtentsGuard.h"
#include "platform/ui/ModalFront.h"
#include "platform/ui/ProgramLocale.h"
#include "platform/ui/WxUserServices.h"
#include "res/CommandIds.h"

#include <wx/docview.h>
#include <wx/utils.h>

#include <sys/stat.h>

#include <cerrno>

namespace {

const char* const kInitInstance = "CZembraxApp::InitInstance";
// How long the end waits for a screening worker still inside a call.
constexpr int kWorkerExitWaitMs = 5000;

// Creates one folder; an existing one is fine.
bool MakeFolder(const std::string& strPath)
{
    return ::mkdir(strPath.c_str(), 0777) == 0 || errno == EEXIST;
}

} // namespace

CZembraxApp* GetZembraxApp()
{
    // Null when there is no application object or it is of another class.
    return dynamic_cast<CZembraxApp*>(wxTheApp);
}

CZembraxApp::CZembraxApp() = default;

CZembraxApp::~CZembraxApp()
{
    // The core only borrows the history database, so its pointer is cleared before the members are
    // destroyed.
    if (m_pCore)
        m_pCore->m_pHistDB = nullptr;
    // Takes back the global pointer only if it still points to this object's core.
    if (GetAppCore() == m_pCore.get())
        SetAppCore(nullptr);
}

std::string CZembraxApp::MarketOf(const CZembraxAppCore& core)
{
    return core.m_strMarket;
}

bool CZembraxApp::OnInit()
{
    // These come before InitInstance because its first checks can already show message boxes.
    CProgramLocale::SetUp();
    CFrameExtentsGuard::Install();
    CDialogEscape::Install();
    CModalFront::Install();
    SetAppName("Zembrax");
    SetAppDisplayName("Zembrax");
    return InitInstance();
}

int CZembraxApp::OnExit()
{
    return ExitInstance();
}

CZembraxDoc* CZembraxApp::GetBordDoc() const
{
    if (!m_pDocManager)
        return nullptr;
    const wxList& docs = m_pDocManager->GetDocuments();
    // Only the first document is looked at; the result is null when there is none or when it is of
    // another class.
    return docs.empty() ? nullptr : dynamic_cast<CZembraxDoc*>(docs.GetFirst()->GetData());
}

// Returns true when the start may go on. bDeleting changes only the text of the refusal.
bool CZembraxApp::CheckInstance(bool bDeleting)
{
    const std::string strName = MutexName(*m_pCore);
    if (!AcquireInstanceLock(strName)) {
        // A user who said that the copy still runs was told that the start ends.
        if (!m_instanceLock.AsksWhetherEnded())
            UserServices().MessageBox(
                bDeleting ? DeleteRefusedText(strName, m_instanceLock)
                          : InstanceLockText(strName, m_instanceLock,
                                             CStartCheckMark::CheckedBy(m_pCore->m_strAppDir, strName)));
        return false;
    }
    // A folder that cannot hold locks does not stop the start; it is only reported, without a box.
    if (m_instanceLock.WithoutLock())
        m_pCore->m_errReporter.Report(ZB_HERE, "CZembraxApp::CheckInstance", NoLocksText(m_pCore->m_strAppDir), false);
    return true;
}

// Tries the lock once, and a second time only if the user confirms that the recorded holder has
// ended. Any other failure is left to CheckInstance to explain.
bool CZembraxApp::AcquireInstanceLock(const std::string& strName)
{
    // The writers of an unfinished import's journals are judged by the record of boots after the
    // lock file's mark: this start's boot joining the record keeps theirs.
    const std::vector<std::string> writers = m_pHistDB->JournalWriters();
    if (m_instanceLock.Acquire(strName, m_pCore->m_strAppDir, writers))
        return true;
    if (!m_instanceLock.AsksWhetherEnded())
        return false;
    // This machine's id and a boot the record of boots cannot place: only the user can tell
    // whether that copy still runs.
    if (UserServices().MessageBox(StartQuestionText(m_instanceLock), "確認",
                                  MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return false;
    // Has to come before the second Acquire, which would otherwise meet the same doubtful holder.
    m_instanceLock.TakeHolderAsEnded();
    return m_instanceLock.Acquire(strName, m_pCore->m_strAppDir, writers);
}

std::string CZembraxApp::StartQuestionText(const CInstanceLock& lock)
{
    return lock.Problem() +
           "\n\nそのZembraxがもう動いていないとき（このコンピュータの再起動前のものなど）だけ、［はい］を押してください。"
           "\n起動を続け、途中で終わった取込があれば、このコンピュータで取り消します。"
           "\nほかのコンピュータでそのZembraxが動いているときは、［いいえ］を押してください。起動をやめます。"
           "\n\n起動を続けますか？";
}

std::string CZembraxApp::DeleteRefusedText(const std::string& strMutexName, const CInstanceLock& lock)
{
    // If no other copy holds the lock, the lock file itself is the trouble, and the general text
    // explains that.
    if (!lock.HeldElsewhere())
        return InstanceLockText(strMutexName, lock);
    return "ほかのZembraxがこのフォルダを使用中のため、データベースを削除しません。\n" + lock.Problem() +
           "\nそのZembraxを終了してから、もう一度ShiftキーとCtrlキーを押しながら起動してください。";
}

std::string CZembraxApp::InstanceLockText(const std::string& strMutexName, const CInstanceLock& lock,
                                          const std::string& strChecked)
{
    // strChecked is the database another copy is checking during its start. Empty means that the
    // copy is simply running; otherwise the user is asked to wait.
    if (lock.HeldElsewhere())
        return (strChecked.empty() ? AlreadyRunningText(strMutexName) : StillCheckingText(strMutexName, strChecked)) +
               lock.Problem();
    return "起動の確認に使うロックファイルを使えないため、起動できません。\n" + lock.Problem() +
           "\nこのファイルを取り除いてから、もう一度起動してください。";
}

std::string CZembraxApp::NoLocksText(const std::string& strFolder)
{
    return "フォルダ " + strFolder + " はロックを使えません（ロックのないファイルシステムです）。"
           "多重起動を確かめずに起動しました。";
}

bool CZembraxApp::CheckProgramFolder(const CZembraxAppCore& core)
{
    // Databases and settings are kept in this folder, so the start stops here rather than failing
    // at a later write.
    if (IsWritableFolder(core.m_strAppDir))
        return true;
    UserServices().MessageBox(ReadOnlyFolderText(core.m_strAppDir));
    return false;
}

std::string CZembraxApp::ReadOnlyFolderText(const std::string& strFolder)
{
    return "データフォルダ " + strFolder + " に書き込めません。\n"
           "Zembraxはこのフォルダにデータベースと設定を保存します。書き込み可能なフォルダにしてください。";
}

std::string CZembraxApp::AlreadyRunningText(const std::string& strMutexName)
{
    return zb::Sprintf("既に%sが起動しています。\nは多重起動はできません。\n", strMutexName.c_str());
}

std::string CZembraxApp::StillCheckingText(const std::string& strMutexName, const std::string& strDbPath)
{
    return "既に" + strMutexName + "が起動の途中で、データベース " + strDbPath +
           " を検査しています。\n検査が終わると、そのZembraxの画面が開きます。しばらくお待ちください。\n";
}

// Creates the chart folder, its subfolders and the history folder; folders that exist already are
// accepted, so it can run at every start. The first failure is reported and ends the start.
bool CZembraxApp::MakeDataFolders(CZembraxAppCore& core)
{
    // "chart" is appended directly, so m_strAppDir has to end with a separator.
    const std::string strChart = core.m_strAppDir + "chart";
    // Made on its own first, as the subfolders need their parent.
    if (!MakeFolder(strChart)) {
        core.m_errReporter.ReportLastError(ZB_HERE, kInitInstance, "err:" + strChart);
        return false;
    }
    std::vector<std::string> folders;
    // Gives 1000, 1500, 2000 and so on up to 9500, 18 folders in all.
    for (int n = 1000; n <= 9500; n += 500)
        folders.push_back(strChart + "/" + std::to_string(n));
    folders.push_back(strChart + "/other");
    folders.push_back(core.m_strHistDir);
    for (const std::string& strFolder : folders) {
        if (!MakeFolder(strFolder)) {
            core.m_errReporter.ReportLastError(ZB_HERE, kInitInstance, "");
            return false;
        }
    }
    return true;
}

bool CZembraxApp::CreateMainWindow()
{
    m_pDocManager = std::make_unique<wxDocManager>();
    // With a limit of one, the manager closes the open document before it creates another.
    m_pDocManager->SetMaxDocsOpen(1);
    // The template registers itself with the manager, which deletes it later; m_pBordTemplate is
    // not an owner.
    m_pBordTemplate = new wxDocTemplate(m_pDocManager.get(), "Zembrax", "*.*", "", "", "CZembraxDoc",
                                        "CZembraxView", wxCLASSINFO(CZembraxDoc), wxCLASSINFO(CZembraxView));
    CDaytimeDoc::RegisterTemplate(m_pDocManager.get());
    m_pMainFrame = new CMainFrame(m_pDocManager.get());
    SetTopWindow(m_pMainFrame);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnAppAbout(); }, wxID_ABOUT);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { m_pCore->OnDbDell(); }, cmd::ID_DB_DELL);
    if (!m_pDocManager->CreateNewDocument()) {
        // A top-level window is ended with Destroy, not delete. The null pointer then tells the
        // close callback of InitInstance that there is no window.
        m_pMainFrame->Destroy();
        m_pMainFrame = nullptr;
        return false;
    }
    return true;
}

bool CZembraxApp::InitInstance()
{
    m_pCore = std::make_unique<CZembraxAppCore>();
    // Made global at once, as code such as CWindowPlacer reaches the settings through GetAppCore.
    SetAppCore(m_pCore.get());
    m_pHistDB = std::make_unique<CHistDB>();
    // Both the history database and the jet layer get the same way to finish the chart's pending
    // history reads.
    m_pHistDB->m_fnFinishReads = [] { CHistoryReadSteps::FinishAll(); };
    zb::jet::SetOwnReadsFinisher([] { CHistoryReadSteps::FinishAll(); });
    m_pCore->m_pHistDB = m_pHistDB.get();
    InstallAskers();
    m_pUserServices = std::make_unique<CWxUserServices>();
    // Needed before CheckProgramFolder, the first step here that shows a message through
    // UserServices.
    SetUserServices(m_pUserServices.get());
    SetClipboard(&m_clipboard);
    m_pCore->m_fnIsChartOpen = [this] { return IsChartOpen(); };
    m_pCore->m_pStartCheckView = &m_startCheckWindow;
    // The callback is set long before the main window is created, hence the test for null.
    m_pCore->m_fnCloseMainWindow = [this] {
        if (m_pMainFrame)
            m_pMainFrame->Close();
    };

    if (!CheckProgramFolder(*m_pCore))
        return false;
    CReportLog::Start(ReportLogPath(), m_pCore->m_errReporter);
    // Shift skips the check for another copy; with Ctrl too the databases are deleted, which
    // never happens under a copy that runs on the folder.
    const bool bShift = wxGetKeyState(WXK_SHIFT);
    const bool bDelete = bShift && wxGetKeyState(WXK_CONTROL);
    // No keys: the check runs. Shift alone: it is skipped. Shift with Ctrl: it runs, and the
    // databases are deleted afterwards. Ctrl alone counts as a normal start.
    if ((!bShift || bDelete) && !CheckInstance(bDelete))
        return false;
    if (bDelete) {
        m_pCore->OnDbDell();
        // Returning false ends the program after the deletion, whether or not the user went
        // through with it.
        return false;
    }
    if (!m_pCore->CheckDao())
        return false;
    m_pCore->m_strBrowser = CWebServices::GetDefaultBrowser();
    if (!MakeDataFolders(*m_pCore))
        return false;
    m_pCore->RemoveStaleTemporaries();
    m_pHistDB->RemoveCompactionLeftovers();
    // Comes before LoadProfile, which hands the database path and the new-database flag to the
    // loader.
    if (!PrepareDatabases())
        return false;
    const int nStatus = LoadProfile();
    if (!AcceptProfileStatus(nStatus))
        return false;
    if (!CreateMainWindow())
        return false;
    // Shown and painted before the messages below, so that they appear over a finished window.
    m_pMainFrame->Show();
    m_pMainFrame->Update();
    if (nStatus == CProfileLoader::LOAD_FIRST_START)
        ShowFirstStart();
    ShowInterruptedCollection();
    m_pCore->GetGroupInfo();
    // Once the main window is up and painted: the first chart then opens as fast as the later.
    CallAfter([] { CChartFrame2::WarmUp(); });
    return true;
}

bool CZembraxApp::PrepareDatabases()
{
    // The history database is made ready first, the main database is checked next, and its tables
    // are extended only after that check succeeds. The last step's result decides whether the
    // start goes on.
    m_pHistDB->MakeHistDBJ();
    if (!m_pCore->CheckDataBase())
        return false;
    m_pCore->AddMdbTable(m_pCore->m_strMdbPath);
    return CDataTableConversion(*m_pHistDB, m_pCore->m_errReporter).IsDataTableinZembraxJ();
}

// Registers the dialogs behind questions asked by code that does not create windows itself.
void CZembraxApp::InstallAskers()
{
    SetAddWarningAsk(&CDlgAddWarning::Ask);
    CDlgInputScrCnd::Install();
    CDlgHistoryUpdate::Install();
}

int CZembraxApp::LoadProfile()
{
    CProfileStore store;
    // The loader works with this migration object, so both share one store and must stay alive
    // until LoadProfile returns.
    CSettingsMigration migration(store, m_pCore->m_strMdbPath, m_pCore->m_errReporter);
    CProfileLoader loader(store, m_pCore->m_settings, migration,
                          {m_pCore->m_strVersion, m_pCore->m_strAppDir, m_pCore->m_strMdbPath,
                           m_pCore->m_bNewDatabase});
    const int nStatus = loader.LoadProfile();
    // Read after the loader has finished with the store, so changes made by a migration are seen.
    CVornHttpSettings::Current().ReadOrigins(store, m_pCore->m_errReporter);
    return nStatus;
}

// Only a first start and a normal load let the program go on. A database of another version is
// reported and shown; any other status only gets a general message.
bool CZembraxApp::AcceptProfileStatus(int nStatus)
{
    if (nStatus == CProfileLoader::LOAD_FIRST_START || nStatus == CProfileLoader::LOAD_NORMAL)
        return true;
    if (nStatus == CProfileLoader::LOAD_DB_VERSION_FAILED) {
        const std::string strText = "データベースファイル(Zembrax.mdb)の仕様が異なります";
        m_pCore->m_errReporter.Report(ZB_HERE, kInitInstance, strText, false);
        UserServices().MessageBox(strText);
    } else {
        UserServices().MessageBox("その他のエラー。");
    }
    return false;
}

int CZembraxApp::ExitInstance()
{
    // A screening debug run the user stopped waiting for may still be inside a call: its end
    // comes before the program's data goes.
    CRosokuDebugRun::WaitForWorkers(kWorkerExitWaitMs);
    // Released after the wait above, so another copy cannot take the folder while a worker is
    // still being waited for.
    m_instanceLock.Release();
    // The global pointer refers to an object owned by this application, so it is cleared before
    // that object goes.
    SetUserServices(nullptr);
    // Another clipboard may have been installed in the meantime; only this object's own is
    // removed.
    if (GetClipboard() == &m_clipboard)
        SetClipboard(nullptr);
    // Documents and templates go while the toolkit still works, before the base class ends it.
    m_pDocManager.reset();
    return wxApp::OnExit();
}

void CZembraxApp::OnFileNew()
{
    m_pDocManager->CreateNewDocument();
}

void CZembraxApp::ShowFirstStart()
{
    UserServices().MessageBox(
        "最初にデータの取込みが必要です。\n"
        "場合によっては時系列データの補充作業も必要となります。\n"
        "詳細はヘルプを参照ください。\n"
        "(このダイアログは初回のみの表示です)\n\n"
        "[OK]ボタンを押すとヘルプが開きます。\n"
        "ヘルプはZembraxメニューの「ヘルプ(H)→ヘルプ(H)」より何時でも開くことが出来ます。\n");
    // The box above returns first, so the help opens after the user has read it.
    m_pMainFrame->OpenHelp(true);
}

// Lists the days whose collection was left unfinished and, if the user agrees, opens the
// historical import for what is lacking. With no such day it stays silent.
void CZembraxApp::ShowInterruptedCollection()
{
    if (!m_pCore->m_pHistDB) return;
    std::vector<CCollectMark::SDay> days;
    try {
        days = CCollectMark::Survey(m_pCore->m_strMdbPath, *m_pCore->m_pHistDB);
    } catch (const CDaoException& e) {
        // A database error here is reported without a box and the start goes on, since the survey
        // is only an offer to the user.
        m_pCore->m_errReporter.ReportDaoException(&e, ZB_HERE, "CZembraxApp::InitInstance", "CollectMark", false);
        return;
    }
    if (days.empty()) return;
    std::string text;
    // One line for each day, followed by the question itself.
    for (const CCollectMark::SDay& day : days) text += CCollectMark::InterruptedText(day) + "\n";
    if (UserServices().MessageBox(text + CCollectMark::kOffer, "確認", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    CDlgHistorical dlg(m_pMainFrame);
    // Has to be set before ShowModal, which returns only when the dialog is closed.
    dlg.m_bLackingOnly = true;
    dlg.ShowModal();
}

void CZembraxApp::OnAppAbout()
{
    CAboutDlg dlg(m_pMainFrame);
    // The version comes from the core, so the title is put together before the dialog is shown.
    dlg.m_strTitle = "Zembrax Version " + m_pCore->m_strVersion;
    dlg.ShowModal();
}
