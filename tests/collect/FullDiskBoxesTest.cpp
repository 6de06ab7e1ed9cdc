// A full disk under an import or a deletion over several history files is one failure: the user
// sees one box for it, not one per file, and every file's report still goes into the report
// list (and so the report log). The disk is full below the files: every flush of a log fails
// with ENOSPC.
#include "collect/CsvBarImport.h"

#include "HistFixture.h"
#include "support/FlushFaults.h"

#include <gtest/gtest.h>

#include <cerrno>

using zbtest::CFlushFaults;
using zbtest::CHistFixture;

namespace {

CDateTime Day(int y, int m, int d) { return CDateTime(y, m, d, 0, 0, 0); }

class CQuietView : public ICsvImportView {
public:
    void ShowFile(int, int, const std::string&) override {}
    void ShowStock(const std::string&, const std::string&) override {}
    void ShowDate(const CDateTime&) override {}
    void ShowOutcome(const std::string&) override {}
};

class FullDisk : public CHistFixture {
protected:
    FullDisk()
    {
        for (const char* code : kCodes)
            AddStock(code, std::string("株") + code);
        int mode = HIST_ADD_ASK;
        for (const char* code : kCodes)
            EXPECT_EQ(m_pHist->AddNew(&mode, "", code, Day(2024, 1, 4), 5, 5, 5, 5, 5), HIST_ADD_ADDED);
        EXPECT_TRUE(m_pHist->CloseDB());
    }
    ~FullDisk() override { CFlushFaults::Heal(); }

    // The boxes shown while `run` runs on the full disk.
    std::vector<std::string> BoxesOf(const std::function<void()>& run)
    {
        const size_t nBefore = m_ui.Messages().size();
        CFlushFaults::Fail(".mdb-wal", ENOSPC, -1);
        run();
        CFlushFaults::Heal();
        const std::vector<std::string> all = m_ui.Messages();
        return std::vector<std::string>(all.begin() + long(nBefore), all.end());
    }

    static constexpr const char* kCodes[] = {"1301", "5401", "9984"};   // three history files
};

} // namespace

TEST_F(FullDisk, AnImportShowsOneBox)
{
    std::string csv;
    for (const char* code : kCodes)
        csv += std::string("2024/01/05,") + code + ",100,110,95,105,1000\n";
    const std::vector<std::string> files = {WriteFile("all.csv", csv)};
    const size_t nReports = m_pHist->m_arrReport.size();
    std::string text;
    const std::vector<std::string> boxes = BoxesOf([&] {
        CQuietView view;
        std::atomic<bool> cancel{false};
        CCsvBarImport import(*m_pHist, m_pCore->m_errReporter, m_pCore->m_strMdbPath);
        text = import.Run(files, view, cancel);
    });
    EXPECT_EQ(text.rfind(CCsvBarImport::kFailed, 0), 0u) << text;
    EXPECT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
    EXPECT_GT(m_pHist->m_arrReport.size(), nReports);
}
