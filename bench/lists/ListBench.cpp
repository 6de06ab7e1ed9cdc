// A result list of 50,000 rows on the screen (run under a virtual display:
// xvfb-run build/bench/bench_lists): the query, a scroll to the last row with its cells drawn,
// one sort with 1,000 rows selected, and the CSV and HTML exports.
#include "app/model/ZembraxAppCore.h"
#include "board/lists/MyListCtrl3.h"
#include "db/ZembraxDB.h"
#include "platform/ScriptedUserServices.h"
#include "tests/support/TempDir.h"

#include <wx/frame.h>
#include <wx/wx.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <memory>

namespace {

// Must agree with the insert in Run, whose recursion stops at i = 49999 and so makes rows 0 to
// 49999; the last row index and the export figures rest on it.
constexpr int kRows = 50000;

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// Lets the list paint what it shows now.
void Settle(wxWindow* pWindow)
{
    // Update paints the invalid area at once and wxYield then handles the queued events, so a time
    // read after this call includes the drawing.
    pWindow->Update();
    wxYield();
}

// The order counts: ColumnSort(4) in Run means the fifth entry, ratio, and the insert there uses
// these column names.
std::vector<SInfoFields> Fields()
{
    std::vector<SInfoFields> f(8);
    f[0].Set("ｺｰﾄﾞ", "code", "TEXT(16)", 0, 0, "", false, true, -1, 0, "");
    f[1].Set("銘柄名", "name", "TEXT(64)", 1, 0, "", false, true, -1, 3, "");
    f[2].Set("市場", "market", "TEXT(32)", 2, 0, "", false, true, -1, 2, "");
    f[3].Set("終値", "valend", "DOUBLE", 3, 1, "", false, true, -1, 5, "");
    f[4].Set("騰落率", "ratio", "DOUBLE", 4, 1, "%+.2f", true, true, -1, 11, "");
    f[5].Set("騰落差", "diff", "DOUBLE", 5, 1, "%+.1f", true, true, -1, 10, "");
    f[6].Set("出来高", "sell", "LONG", 6, 1, "", false, true, -1, 9, "");
    f[7].Set("日付", "hit", "DOUBLE", 7, 1, "%.8g", false, true, -1, -1, "");
    return f;
}

void Run()
{
    // Declared first so that it is destroyed last, after the core has gone.
    zbtest::CTempDir home(true);
    CScriptedUserServices ui;
    // SetAppCore gets a bare pointer while this unique_ptr keeps ownership, so the pointer is
    // cleared at the end of Run, before the core is destroyed.
    auto core = std::make_unique<CZembraxAppCore>();
    SetAppCore(core.get());
    core->CheckDataBase();

    auto* pFrame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(900, 700));
    auto* pList = new CMyListCtrl3(pFrame, wxID_ANY);
    pFrame->Show();
    const auto fields = Fields();
    pList->Init(static_cast<int>(fields.size()), fields.data(), "bench_result", 1, nullptr, nullptr);
    // The values are computed from i, so every run sorts the same data. For i = 1 the ratio is
    // (7919 % 2001 - 1000) / 100 = 9.16; ratios span -10.00 to 10.00, and each is shared by 24 or
    // 25 rows, so the sort meets many ties.
    pList->Model().m_pDB->ZBDBExecute(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 49999) "
        "INSERT INTO bench_result (code, name, market, valend, ratio, diff, sell, hit) "
        "SELECT 100000 + i, '銘柄' || i, '東証P', 100 + (i * 37) % 9000, ((i * 7919) % 2001 - 1000) / 100.0, "
        "((i * 104729) % 501 - 250) / 10.0, (i * 7907) % 10000000, i / 7.0 FROM n");
    // Finishes the window's first paint before any clock starts.
    Settle(pFrame);

    Clock::time_point t0 = Clock::now();
    pList->Model().DoQuery("");
    std::printf("the query alone (rows read into the model): %.1f ms\n", MsSince(t0));
    t0 = Clock::now();
    // Repeats the query just timed, now through the control and with painting, so the gap between
    // the two figures is roughly the cost of display.
    pList->DoQuery("");
    Settle(pList);
    std::printf("query of %d rows, first page drawn: %.1f ms\n", pList->GetItemCount(), MsSince(t0));

    t0 = Clock::now();
    pList->EnsureVisible(kRows - 1);
    Settle(pList);
    std::printf("scroll to the last row, page drawn: %.1f ms\n", MsSince(t0));

    // A step of 50 selects rows 0, 50, ... 49950, which is 1,000 rows, before the clock starts.
    for (int r = 0; r < kRows; r += kRows / 1000)
        pList->SetItemState(r, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    t0 = Clock::now();
    pList->ColumnSort(4);
    Settle(pList);
    // Counted after the sort, so the printed number shows how many rows are still selected.
    int nSelected = pList->GetSelectedItemCount();
    std::printf("sort by a number column with %d rows selected, page drawn: %.1f ms\n", nSelected, MsSince(t0));

    t0 = Clock::now();
    pList->Model().ExportCsv(home.File("bench.csv"), nullptr);
    std::printf("CSV export of %d rows: %.1f ms\n", kRows, MsSince(t0));
    t0 = Clock::now();
    pList->Model().ExportHtm(home.File("bench.html"), nullptr);
    std::printf("HTML export of %d rows: %.1f ms\n", kRows, MsSince(t0));
    t0 = Clock::now();
    pList->ExportTo(home.File("bench2.csv"));
    std::printf("CSV export through the list (input disabled, status shown): %.1f ms\n", MsSince(t0));

    pFrame->Destroy();
    SetAppCore(nullptr);
}

class CBenchApp : public wxApp {
public:
    bool OnInit() override
    {
        // Run is queued until the main loop is running, because ExitMainLoop has no loop to end
        // while OnInit is still executing.
        CallAfter([this] {
            Run();
            ExitMainLoop();
        });
        return true;
    }
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(CBenchApp);

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C.UTF-8");
    // Must come from the heap: wxEntry uses an instance already set and deletes it during cleanup.
    wxApp::SetInstance(new CBenchApp);
    return wxEntry(argc, argv);
}
