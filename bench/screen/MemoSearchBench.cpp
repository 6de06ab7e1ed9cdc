// The memo search's keyword condition over 1,000 memos of 40 to 400 characters, Japanese with
// some ASCII: the rows found and read (code and memo) with jet_like, beside the anchor, SQLite's
// own LIKE of the same meaning over the same rows, and beside the condition the search had
// before (lower(memo) GLOB), for plain keywords and one with a star. Then keywords that no user
// types but a paste may hold: a list repeated 3,333 times before a letter (the anchor: LIKE of
// the same letters), over these memos and over 100 memos made of that letter, and 10,000 digit
// marks, which the condition before could not take. Prints
// the median and the slowest of the runs of each, and the ratio of the medians.
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetTransaction.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

constexpr int kMemos = 1000;
constexpr int kRuns = 21;

using Clock = std::chrono::steady_clock;

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

void FillMemos(CDaoDatabase& db)
{
    static const char* const kWords[] = {"決算", "上方修正", "増配", "株価", "出来高が増えた", "Q3 ", "EPS 12.5 ",
                                         "中期計画", "自社株買い", "PER ", "下方修正", "aa ", "配当性向30% ",
                                         "新工場", "受注残", "ROE "};
    db.Execute("CREATE TABLE memo (code TEXT, date REAL, memo TEXT)");
    CJetTransaction tr(db);
    unsigned seed = 12345;
    for (int i = 0; i < kMemos; ++i) {
        std::string memo;
        const int nWords = 8 + i % 60;
        for (int w = 0; w < nWords; ++w) {
            seed = seed * 1103515245 + 12345;
            memo += kWords[(seed >> 16) % std::size(kWords)];
        }
        db.Execute("INSERT INTO memo (code, date, memo) VALUES (?, ?, ?)",
                   {std::to_string(1300 + i % 400), 45000.0 + i, memo});
    }
    tr.Commit();
}

struct SFigures {
    double dMedianMs = 0;
    double dSlowestMs = 0;
    int nRows = 0;
    size_t nBytes = 0;   // of the texts read, so that the reads are not left out
};

// Runs the search kRuns times: the rows found, each row's code and memo read.
SFigures Search(CDaoDatabase& db, const std::string& condition, const std::string& param, int nRuns = kRuns,
                const char* pszTable = "memo")
{
    std::vector<double> ms;
    SFigures f;
    for (int r = 0; r < nRuns; ++r) {
        const auto t0 = Clock::now();
        CJetStatement st = db.Prepare("SELECT code, memo FROM " + std::string(pszTable) + " WHERE " + condition + " ORDER BY code");
        st.Bind(1, param);
        f.nRows = 0;
        f.nBytes = 0;
        while (st.Step()) {
            f.nBytes += st.GetText(0).size() + st.GetText(1).size();
            ++f.nRows;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    f.dMedianMs = ms[ms.size() / 2];
    f.dSlowestMs = ms.back();
    return f;
}

void Print(const char* pszWhat, const SFigures& f, const SFigures* pAnchor)
{
    std::printf("  %-34s %8.2f ms median %8.2f ms slowest %5d rows (%zu bytes read)", pszWhat, f.dMedianMs,
                f.dSlowestMs, f.nRows, f.nBytes);
    if (pAnchor)
        std::printf("   %.2fx the anchor", f.dMedianMs / pAnchor->dMedianMs);
    std::printf("\n");
}

} // namespace

int main()
{
    zbtest::CTempDir dir(true);
    CDaoDatabase db;
    db.Create(dir.File("memo.mdb"));
    FillMemos(db);
    std::printf("memo search over %d memos, %d runs each\n", kMemos, kRuns);
    for (const char* pszKeyword : {"決算", "上方修正", "eps 12", "roe", "配当性向30", "存在しない言葉"}) {
        const std::string keyword = pszKeyword;
        std::printf("keyword \"%s\"\n", pszKeyword);
        const SFigures like = Search(db, "memo LIKE ?", "%" + keyword + "%");
        Print("anchor: memo LIKE ?", like, nullptr);
        Print("jet_like(memo, ?)", Search(db, "jet_like(memo, ?)", "*" + keyword + "*"), &like);
        Print("before: lower(memo) GLOB ?", Search(db, "lower(memo) GLOB ?", "*" + keyword + "*"), &like);
    }
    std::printf("keyword \"上方*修正\"\n");
    const SFigures wild = Search(db, "memo LIKE ?", "%上方%修正%");
    Print("anchor: memo LIKE ?", wild, nullptr);
    Print("jet_like(memo, ?)", Search(db, "jet_like(memo, ?)", "*上方*修正*"), &wild);
    Print("before: lower(memo) GLOB ?", Search(db, "lower(memo) GLOB ?", "*上方*修正*"), &wild);
    std::printf("keyword \"[a]\" x 3,333 + \"b\"\n");
    const SFigures like = Search(db, "memo LIKE ?", "%" + Repeat("a", 3333) + "b%", 5);
    Print("anchor: memo LIKE ? (\"a\" x 3,333)", like, nullptr);
    Print("jet_like(memo, ?)", Search(db, "jet_like(memo, ?)", "*" + Repeat("[a]", 3333) + "b*", 5), &like);
    Print("before: lower(memo) GLOB ?", Search(db, "lower(memo) GLOB ?", "*" + Repeat("[a]", 3333) + "b*", 5), &like);
    // The list's worst case: 100 memos of 2,000 a's and a b, which the list reaches at every a.
    db.Execute("CREATE TABLE amemo AS SELECT code, date, ? AS memo FROM memo LIMIT 100", {Repeat("a", 2000) + "b"});
    std::printf("keyword \"[a]\" x 3,333 + \"b\" over 100 memos of \"a\" x 2,000 + \"b\"\n");
    const SFigures likeA = Search(db, "memo LIKE ?", "%" + Repeat("a", 3333) + "b%", 3, "amemo");
    Print("anchor: memo LIKE ? (\"a\" x 3,333)", likeA, nullptr);
    Print("jet_like(memo, ?)", Search(db, "jet_like(memo, ?)", "*" + Repeat("[a]", 3333) + "b*", 3, "amemo"), &likeA);
    Print("before: lower(memo) GLOB ?", Search(db, "lower(memo) GLOB ?", "*" + Repeat("[a]", 3333) + "b*", 3, "amemo"),
          &likeA);
    std::printf("keyword \"#\" x 10,000\n");
    Print("jet_like(memo, ?)", Search(db, "jet_like(memo, ?)", "*" + Repeat("#", 10000) + "*", 5), nullptr);
    try {
        Search(db, "lower(memo) GLOB ?", "*" + Repeat("[0-9]", 10000) + "*", 1);
    } catch (const std::exception& e) {
        std::printf("  %-34s refused: %s\n", "before: lower(memo) GLOB ?", e.what());
    }
    return 0;
}
