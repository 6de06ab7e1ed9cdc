// The program's application object. It owns the headless application core (paths, version,
// error reporter, databases, settings), the window user services, the document manager with
// the board template, and the single-instance lock; InitInstance starts the program.
#pragma once

#include "app/InstanceLock.h"
#include "app/StartCheckWindow.h"
#include "app/WxClipboard.h"
#include "chart/model/ChartSlots.h"

#include <wx/app.h>

#include <memory>
#include <string>

class CHistDB;
class CMainFrame;
class CWxUserServices;
class CZembraxAppCore;
class CZembraxDoc;
class wxDocManager;
class wxDocTemplate;

class CZembraxApp : public wxApp {
public:
    CZembraxApp();
    ~CZembraxApp() override;

    bool OnInit() override;
    int OnExit() override;

    // The start-up; false ends the program before the message loop.
    bool InitInstance();
    int ExitInstance();

    // Command 57600 (Ctrl+N): the board's document is made anew in the main window.
    void OnFileNew();
    // Command 57664: the about box.
    void OnAppAbout();

    CZembraxAppCore& Core() { return *m_pCore; }
    // The sixteen chart slots; a chart is open when one of them holds a document.
    CChartSlots& ChartSlots() { return m_chartSlots; }
    bool IsChartOpen() const { return m_chartSlots.IsChartOpen(); }
    CMainFrame* GetMainFrame() const { return m_pMainFrame; }
    // The main window is going: nobody may reach it through the application any more.
    void ForgetMainFrame(const CMainFrame* pFrame)
    {
        if (m_pMainFrame == pFrame)
            m_pMainFrame = nullptr;
    }
    CZembraxDoc* GetBordDoc() const;

    // Creates the chart image folders and the history folder below the program folder; an
    // existing folder is fine, any other failure is reported and gives false.
    static bool MakeDataFolders(CZembraxAppCore& core);
    // A program folder where no file can be made gives one message that names it; false
    // ends the start-up before anything else tries to write there.
    static bool CheckProgramFolder(const CZembraxAppCore& core);
    static std::string ReadOnlyFolderText(const std::string& strFolder);
    // The refusal of a second start while the program runs on the same folder.
    static std::string AlreadyRunningText(const std::string& strMutexName);
    // The refusal of a second start while the first is still checking the main database at
    // strDbPath.
    static std::string StillCheckingText(const std::string& strMutexName, const std::string& strDbPath);
    // What the user reads when the lock is not taken: another copy runs (strChecked: the
    // database it is still checking at its start, if any), or the lock file cannot be used (its
    // own words, naming the file and the cause).
    static std::string InstanceLockText(const std::string& strMutexName, const CInstanceLock& lock,
                                        const std::string& strChecked = "");
    // The start's question on a lock file whose mark this machine cannot place (Problem says why).
    static std::string StartQuestionText(const CInstanceLock& lock);
    // Why a start with Shift and Ctrl deletes nothing: another copy runs on the folder, or the
    // lock file cannot tell.
    static std::string DeleteRefusedText(const std::string& strMutexName, const CInstanceLock& lock);
    // The report log's line for a program folder whose file system keeps no locks.
    static std::string NoLocksText(const std::string& strFolder);
    // The name of the single-instance lock: "Zembrax" + the market letter.
    static std::string MutexName(const CZembraxAppCore& core) { return "Zembrax" + MarketOf(core); }

    int m_nBarHeight = 0;     // heights of the main window's dialog bar and status bar
    int m_nStatusHeight = 0;
    wxDocTemplate* m_pBordTemplate = nullptr;

    // A collection that ended while storing its day says so at the start (see CCollectMark).
    void ShowInterruptedCollection();

private:
    static std::string MarketOf(const CZembraxAppCore& core);
    // The windows that code without windows asks through: the overwrite question of the
    // history files, the condition name, the trade-table conversion.
    static void InstallAskers();
    // Takes the instance lock, or says why not (bDeleting: for the deletion of the databases).
    bool CheckInstance(bool bDeleting);
    // Acquire, asking the user about a mark that this machine cannot place.
    bool AcquireInstanceLock(const std::string& strName);
    // Makes the history files, creates or recovers the main database, brings its layout up to
    // date and converts an old single-file database.
    bool PrepareDatabases();
    // Loads every setting; the loader's status (0 first start, 1 normal, negative failures).
    int LoadProfile();
    // Failed statuses show their message; false ends the start-up.
    bool AcceptProfileStatus(int nStatus);
    bool CreateMainWindow();
    void ShowFirstStart();

    std::unique_ptr<CZembraxAppCore> m_pCore;
    std::unique_ptr<CHistDB> m_pHistDB;
    std::unique_ptr<CWxUserServices> m_pUserServices;
    std::unique_ptr<wxDocManager> m_pDocManager;
    CInstanceLock m_instanceLock;
    CStartCheckWindow m_startCheckWindow;
    CWxClipboard m_clipboard;
    CChartSlots m_chartSlots;
    CMainFrame* m_pMainFrame = nullptr;
};

// The running program's application object; null when the running application is another
// one (the window tests).
CZembraxApp* GetZembraxApp();
