// The start's check of the main database: a quick check shows nothing; one that lasts is shown
// through the view while it runs on a thread of its own, and a second start can read meanwhile
// which file the holder of the lock checks; the user may stop it, and the start then learns so at
// once, however long the check would still take; without a view it runs on the calling thread.
#include "app/model/StartCheckView.h"
#include "db/StartCheck.h"
#include "db/StartCheckMark.h"
#include "platform/ProcessMark.h"
#include "support/StateWait.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

constexpr const char* kName = "ZembraxJ";

// Records what it is asked to show; a check can wait until it has been shown and moved.
class CFakeView : public IStartCheckView {
public:
    void ShowChecking(const std::string& strPath) override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_shown.push_back(strPath);
        m_changed.notify_all();
    }
    bool Pump() override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        ++m_nPumps;
        m_changed.notify_all();
        return !m_bStop;
    }
    void EndChecking() override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        ++m_nEnds;
    }
    // Waits until the view has been shown and moved once: false when it was not within the
    // tests' wait for a state.
    bool WaitUntilMoved()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(zbtest::kStateWaitMs),
                                  [this] { return !m_shown.empty() && m_nPumps > 0; });
    }

    std::vector<std::string> m_shown;
    int m_nPumps = 0;
    int m_nEnds = 0;
    bool m_bStop = false;   // the user closes the window at the first pump

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

void WriteFile(const std::string& strPath, const std::string& strText)
{
    std::ofstream(strPath, std::ios::binary) << strText;
}

// The mark of another process of this machine, in the program's exact form.
std::string OtherProcessMark()
{
    const std::string own = CProcessMark::Own();
    return std::to_string(::getppid()) + own.substr(own.find(' '));
}

} // namespace

TEST(StartCheck, ACheckIsShownOnlyWhileItLastsAndTheHolderOfTheLockTellsWhatItChecks)
{
    enum class EKind { Quick, Lasting, LastingAndFailing, Headless };
    struct SCase {
        const char* name;
        EKind kind;
    };
    const SCase cases[] = {{"quick", EKind::Quick},
                           {"lasting", EKind::Lasting},
                           {"lasting and failing", EKind::LastingAndFailing},
                           {"without a display", EKind::Headless}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        zbtest::CTempDir folder;
        const std::string mdb = folder.File("ZembraxJ.mdb");
        // This process holds the lock: the lock file holds its mark.
        WriteFile(folder.File("ZembraxJ.lock"), CProcessMark::Own());
        CFakeView view;
        // A quick check never waits as long as this; a lasting one is shown at the program's time.
        const int nShowAfter = c.kind == EKind::Quick ? zbtest::kStateWaitMs : CStartCheck::kShowAfterMs;
        const CStartCheck check(mdb, folder.Path(), kName, c.kind == EKind::Headless ? nullptr : &view, nShowAfter);
        const std::thread::id caller = std::this_thread::get_id();
        std::thread::id checker;
        std::string checkedMeanwhile;
        const auto run = [&] {
            return check.Run([&] {
                checker = std::this_thread::get_id();
                if (c.kind == EKind::Lasting || c.kind == EKind::LastingAndFailing) {
                    EXPECT_TRUE(view.WaitUntilMoved());
                    checkedMeanwhile = CStartCheckMark::CheckedBy(folder.Path(), kName);
                }
                if (c.kind == EKind::LastingAndFailing)
                    throw std::runtime_error("disk failed");
                return std::string("Page 2 is never used");
            });
        };
        if (c.kind == EKind::LastingAndFailing)
            EXPECT_THROW(run(), std::runtime_error);
        else
            EXPECT_EQ(run(), "Page 2 is never used");
        const bool lasting = c.kind == EKind::Lasting || c.kind == EKind::LastingAndFailing;
        EXPECT_EQ(view.m_shown, lasting ? std::vector<std::string>{mdb} : std::vector<std::string>{});
        EXPECT_EQ(view.m_nEnds, lasting ? 1 : 0);
        EXPECT_EQ(checker == caller, c.kind == EKind::Headless);
        EXPECT_EQ(checkedMeanwhile, lasting ? mdb : "");
        // Nothing is left to mislead a later start.
        EXPECT_FALSE(std::filesystem::exists(CStartCheckMark::PathOf(folder.Path(), kName)));
        EXPECT_EQ(CStartCheckMark::CheckedBy(folder.Path(), kName), "");
    }
}

TEST(StartCheck, AStoppedCheckEndsTheWaitAtOnceAndLeavesNothingBehind)
{
    zbtest::CTempDir folder;
    const std::string mdb = folder.File("ZembraxJ.mdb");
    WriteFile(folder.File("ZembraxJ.lock"), CProcessMark::Own());
    CFakeView view;
    view.m_bStop = true;
    // The check holds until the test lets it go: only the stop can end the wait before that.
    auto letGo = std::make_shared<std::promise<void>>();
    auto ended = std::make_shared<std::promise<void>>();
    std::shared_future<void> goOn = letGo->get_future().share();
    std::future<void> checkEnded = ended->get_future();
    const CStartCheck check(mdb, folder.Path(), kName, &view, CStartCheck::kShowAfterMs);
    const std::optional<std::string> result = check.Run([goOn, ended] {
        goOn.wait();
        ended->set_value();
        return std::string("never seen");
    });
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(view.m_shown, std::vector<std::string>{mdb});
    EXPECT_EQ(view.m_nPumps, 1);
    EXPECT_EQ(view.m_nEnds, 1);
    EXPECT_FALSE(std::filesystem::exists(CStartCheckMark::PathOf(folder.Path(), kName)));
    // The check left behind ends by itself once its work is done.
    letGo->set_value();
    EXPECT_EQ(checkEnded.wait_for(std::chrono::milliseconds(zbtest::kStateWaitMs)), std::future_status::ready);
}

TEST(StartCheckMark, OnlyTheHolderOfTheLockTellsThatItChecks)
{
    struct SCase {
        const char* name;
        std::string lockMark;      // the lock file's content when the mark is made
        bool written;              // the mark file is written
        std::string laterLockMark; // the lock file's content when a second start reads
        std::string checking;      // what the second start reads
    };
    const std::string own = CProcessMark::Own(), other = OtherProcessMark();
    const std::string mdb = "/home/u/データ/ZembraxJ.mdb";
    const SCase cases[] = {
        {"this process holds the lock", own, true, own, mdb},
        {"nobody holds the lock (a start that skipped it)", "", false, "", ""},
        {"another process holds the lock", other, false, other, ""},
        {"left by a killed start, another holds the lock now", own, true, other, ""},
        {"left by a killed start, nobody holds the lock", own, true, "", ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        zbtest::CTempDir folder;
        const std::string lock = folder.File("ZembraxJ.lock");
        const std::string file = CStartCheckMark::PathOf(folder.Path(), kName);
        EXPECT_EQ(file, folder.File("ZembraxJ.checking"));
        WriteFile(lock, c.lockMark);
        const CStartCheckMark mark(folder.Path(), kName, mdb);
        EXPECT_EQ(std::filesystem::exists(file), c.written);
        WriteFile(lock, c.laterLockMark);
        EXPECT_EQ(CStartCheckMark::CheckedBy(folder.Path(), kName), c.checking);
    }
    // A file of no mark, or cut short, tells nothing.
    zbtest::CTempDir folder;
    WriteFile(folder.File("ZembraxJ.lock"), own);
    for (const std::string& text : {std::string("garbage\n"), own, own + mdb, std::string()}) {
        WriteFile(CStartCheckMark::PathOf(folder.Path(), kName), text);
        EXPECT_EQ(CStartCheckMark::CheckedBy(folder.Path(), kName), "") << text;
    }
}
