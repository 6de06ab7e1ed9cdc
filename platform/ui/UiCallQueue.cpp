/*
 * Gathers calls under a mutex and runs them from a one-shot timer. The post that finds the queue
 * empty hands ArmTimer to the application's event loop; later ones only append until RunQueued
 * takes the batch.
 */
#include "platform/ui/UiCallQueue.h"

#include <wx/app.h>
#include <wx/timer.h>

#include <mutex>
#include <vector>

namespace zb::ui {

namespace {

std::mutex g_mutex;
std::vector<std::function<void()>> g_calls;

void RunQueued()
{
    // Swapped out so that the calls run unlocked: one that posts again lands in the next batch.
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard lock(g_mutex);
        calls.swap(g_calls);
    }
    for (auto& call : calls)
        call();
}

// Runs on the interface thread: the batch waits for its timer.
void ArmTimer()
{
    static wxTimer* s_pTimer = nullptr;
    if (!s_pTimer) {
        s_pTimer = new wxTimer();
        s_pTimer->Bind(wxEVT_TIMER, [](wxTimerEvent&) { RunQueued(); });
    }
    if (!s_pTimer->IsRunning())
        s_pTimer->StartOnce(kBatchMs);
}

} // namespace

void PostToInterface(std::function<void()> call)
{
    bool bFirst = false;
    {
        std::lock_guard lock(g_mutex);
        bFirst = g_calls.empty();
        g_calls.push_back(std::move(call));
    }
    if (bFirst && wxTheApp)
        wxTheApp->CallAfter(&ArmTimer);
}

} // namespace zb::ui
