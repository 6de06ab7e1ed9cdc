// Board editing times, without a display (build/bench/bench_board_edit):
//   - the bulk registration of 5,000 selected stocks into an empty group, and into the same
//     group again with every stock a duplicate answered "以降全て上書き" (one transaction each)
//   - filling the board from a group of 5,000 stocks
#include "board/model/BordFill.h"
#include "board/model/GroupRegist.h"
#include "board/model/ZembraxDocData.h"
#include "platform/ScriptedUserServices.h"
#include "tests/board/StockFixture.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

// Times a single run. The return value of the work is dropped, so the callers' lambdas hand
// results out through captured references.
template <typename F>
double TimeMs(F&& work)
{
    const Clock::time_point t0 = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

} // namespace

int main()
{
    constexpr int kStocks = 5000;
    constexpr int kGroup = 4;
    // A writable array, because mkdtemp replaces the X characters in place with the name it
    // created.
    char folder[] = "/tmp/zbbench-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    // Set ahead of the core and the databases, so that code reading it from here on gets the
    // temporary folder.
    setenv("ZEMBRAX_HOME", folder, 1);
    {
        // The inner block destroys the document and the core before the folder is removed.
        CScriptedUserServices ui;
        auto pCore = std::make_unique<CZembraxAppCore>();
        SetAppCore(pCore.get());
        if (zbtest::StartDatabases(*pCore, false) < 0)
            return 1;
        zbtest::FillStocks(pCore->m_strMdbPath, kStocks);
        pCore->GetGroupInfo();

        CZembraxDocData doc(pCore->m_strAppDir);
        doc.ReseachNameCount();
        for (int n = 0; n < kStocks; ++n)
            doc.m_BordData[n].m_bSelected = true;
        const SRegistValues values;
        CGroupRegist regist(doc);
        int nAsked = 0;
        // Sets bAll on the first question; nAsked counts the calls over both runs, so a printed 1
        // means that one answer served all duplicates.
        const auto overwriteAll = [&nAsked](const std::string&, bool& bAll, bool& bSkip) {
            ++nAsked;
            bAll = true;
            bSkip = false;
            return true;
        };
        CGroupRegist::SAddCounts empty, full;
        // The order of the two runs matters: this one fills the group that the next one finds
        // full.
        const double dEmpty = TimeMs([&] { regist.SelAllAdd(kGroup, values, overwriteAll, &empty); });
        std::printf("SelAllAdd of %d selected stocks into an empty group: %.1f ms, %d added (target < 500)\n",
                    kStocks, dEmpty, empty.nAdded);
        const double dFull = TimeMs([&] { regist.SelAllAdd(kGroup, values, overwriteAll, &full); });
        std::printf("SelAllAdd of %d selected stocks into the full group, overwrite all: %.1f ms, %d overwritten, "
                    "%d question (target < 500)\n",
                    kStocks, dFull, full.nOverwritten, nAsked);

        CBordFill fill(doc);
        bool bFilled = false;
        const double dFill = TimeMs([&] { bFilled = fill.GroupExtra(kGroup); });
        std::printf("board filled from a group of %d stocks: %.1f ms, %d entries%s (target < 200)\n", kStocks, dFill,
                    doc.m_NameCount, bFilled ? "" : " FAILED");
        // Unregisters the core while it still exists, as pCore is destroyed at the end of the
        // block.
        SetAppCore(nullptr);
    }
    // With an error code remove_all reports a failure instead of throwing, so a failed removal
    // does not change the exit status.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
