// The engine's check of the main database at the start reads the whole file: a blink for a
// small one, seconds for one of hundreds of megabytes. A check that lasts is shown to the user
// (IStartCheckView) while it runs on a thread of its own, and a second start of the program
// meanwhile learns that this one is still checking (CStartCheckMark). The user may stop a check
// that is shown: the start then ends without changing anything. A quick check shows nothing and
// writes nothing; without a view (no display) the check runs on the calling thread.
#pragma once

#include <functional>
#include <optional>
#include <string>

class CZembraxAppCore;
class IStartCheckView;

class CStartCheck {
public:
    // How long a check runs before it is shown.
    static constexpr int kShowAfterMs = 500;
    // How often the view moves while it is shown.
    static constexpr int kPumpMs = 50;
    // The named point (HistStep) on the check's thread just before the check.
    static constexpr const char* kStep = "check:start";
    // What the user is told when the start ends because the check was stopped.
    static constexpr const char* kStoppedText =
        "データベースの検査を中止しました。\nZembraxは何も変更せずに終了します。";

    // The check of core's main database, shown through core's view, told beside core's lock.
    explicit CStartCheck(const CZembraxAppCore& core);
    // The check of strDbPath, told beside the lock of strLockName in strFolder.
    CStartCheck(std::string strDbPath, std::string strFolder, std::string strLockName, IStartCheckView* pView,
                int nShowAfterMs = kShowAfterMs);

    // Runs check (the engine's findings on the file) and gives back what it gives, or throws
    // what it throws; nothing when the user stopped it. A stopped check is left to end by itself
    // on its thread (it only reads): check must own everything it uses.
    std::optional<std::string> Run(const std::function<std::string()>& check) const;

private:
    std::string m_strDbPath;
    std::string m_strFolder;
    std::string m_strLockName;
    IStartCheckView* m_pView;
    int m_nShowAfterMs;
};
