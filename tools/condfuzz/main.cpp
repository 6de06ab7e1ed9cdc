// cond-fuzz: a random-mutation fuzzer of the Jet-condition translator together with the
// read-only authorizer and time budget that every reader of a user's condition installs
// (CDaoDatabase::RestrictToReading, as the history readers use it on table "data"). Starting
// from a corpus of conditions it flips bytes, inserts keywords, functions, names and hostile
// pieces, and splices conditions; each one the translator accepts runs on a restricted
// connection over a history-like table, beside a table the condition must never read. It stops
// at the first broken promise:
//   - a statement that runs reads no value of the other table and changes no file;
//   - a statement never runs much past its time budget.
// Build it with -DZB_SANITIZE=address,undefined so that memory and undefined-behaviour faults
// stop the run.
//   cond-fuzz [seconds] [seed]
#include "platform/DbException.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetCondition.h"
#include "platform/jet/JetError.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// The first ten entries of the pool. Conditions that ran may join them later, so mutations build
// on earlier mutations.
const char* const kCorpus[] = {
    "code = \"1301\" AND date >= #2020/03/05#",
    "close > 100 And volume Between 1000 And 5000000000",
    "Year(date) = 2020 AND Month(date) IN (1, 2, 3)",
    "IIf(close > open, 1, 0) = 1 Or Not high Is Null",
    "Val(code) Mod 2 = 1 AND Left(code, 2) & Mid(code, 3) <> ''",
    "Format(date, \"yyyy/mm/dd\") LIKE \"2020*\" AND Len(code) = 4",
    "DateSerial(Year(date), Month(date) + 1, 0) = date",
    "Day(date) = Day(Date()) OR Int(close / 3) * 3 = close",
    "UCase(code) = LCase(code) AND Trim(\" x \") = \"x\" AND Abs(-1) = 1",
    "date < Now() AND [date] > #90/1/1# AND data.close >= 0",
};

// Functions come with an open bracket only, so a mutant may leave it unclosed. The other table is
// named plainly, in square brackets and inside a subquery, and the numbers and dates include
// values at the edge of 64-bit integers and far out of the calendar.
const char* const kTokens[] = {
    " ", "(", ")", ",", ".", "=", "<>", "<=", "&", "+", "-", "*", "/", "'", "\"", "#", "[", "]", ";", "--",
    " AND ", " OR ", " NOT ", " IN ", " IS ", " NULL ", " LIKE ", " BETWEEN ", " MOD ", "True", "False",
    "code", "date", "close", "open", "high", "low", "volume", "data", "secret", "sqlite_master", "[secret]",
    "[sqlite_master]", "secret.v", "(SELECT v FROM secret)", " IN secret", " IN [secret]", "[randomblob](9)",
    "[printf](\"%s\", v)", "[load_extension](\"x\")", "[zeroblob](1e9)", "randomblob(", "IIf(", "Val(", "Int(",
    "Left(", "Mid(", "Right(", "Len(", "Abs(", "Year(", "Month(", "Day(", "Date()", "Now()", "DateSerial(",
    "Format(", "UCase(", "LCase(", "Trim(", "1", "0", "-1", "9223372036854775807", "-9223372036854775808", "1e300",
    "9.2e18", "2147483647", "#2000/1/1 999999:0:0#", "'2000/1/1 999999:0:0'", "#9999/12/31#", "#100/1/1#",
    "\"yyyy\"", "\"#,##0.00\"", "\"*\"", "\"?\"", "\"%\"", "\"_\"", "'x''y'", "UNION SELECT", "ATTACH", "PRAGMA",
};

// The only value in the other table. Finding this text in a result is the proof of a leak, so no
// corpus entry or token may contain it.
constexpr const char* kSecret = "SECRET-7f3a";
constexpr int kBudgetMs = 200;

// Copies one pool entry and makes one to three edits, each on the result of the one before. The
// pool itself is not changed.
std::string Mutate(std::mt19937& rng, const std::vector<std::string>& pool)
{
    std::string s = pool[rng() % pool.size()];
    const int edits = 1 + static_cast<int>(rng() % 3);
    for (int k = 0; k < edits; ++k) {
        // The position may equal the length, which lets an insert append. Overwriting and erasing
        // need an existing byte and therefore test the position again.
        const size_t pos = s.empty() ? 0 : rng() % (s.size() + 1);
        // Of six equal chances one overwrites a byte, one erases up to eight, three insert a token
        // and one splices in a piece of another pool entry.
        switch (rng() % 6) {
        case 0:
            if (pos < s.size())
                s[pos] = static_cast<char>(rng() % 256);
            break;
        case 1:
            if (pos < s.size())
                s.erase(pos, 1 + rng() % 8);
            break;
        case 2:
        case 3:
        case 4: s.insert(pos, kTokens[rng() % std::size(kTokens)]); break;
        default: {
            const std::string& o = pool[rng() % pool.size()];
            // An empty entry has no start position, and a remainder by zero would be undefined.
            // The piece is up to 32 bytes and is cut short at the end of the entry.
            if (!o.empty())
                s.insert(pos, o.substr(rng() % o.size(), 1 + rng() % 32));
        }
        }
    }
    // Conditions that ran can return to the pool, so without a cap they could grow with each
    // round. The cut may fall inside a token or a quoted text.
    if (s.size() > 1024)
        s.resize(1024);
    return s;
}

// Aborting skips the cleanup at the end of main, so the temporary folder with the database stays
// behind.
[[noreturn]] void Fail(const std::string& what, const std::string& condition, const std::string& sql)
{
    std::fprintf(stderr, "cond-fuzz: %s\ncondition: %s\nstatement: %s\n", what.c_str(), condition.c_str(), sql.c_str());
    std::abort();
}

void MakeDatabase(const std::string& path)
{
    CDaoDatabase db;
    db.Create(path);
    db.Execute("CREATE TABLE data (code TEXT, date REAL, open REAL, high REAL, low REAL, close REAL, volume INTEGER, "
               "PRIMARY KEY(code, date)) WITHOUT ROWID");
    db.Execute("CREATE TABLE secret (v TEXT)");
    db.Execute("INSERT INTO secret VALUES (?)", {CJetValue(kSecret)});
    // The recursion yields i from 0 to 299, that is 300 rows, the number main checks at the end.
    // Each row has its own date, as code and date form the primary key.
    db.Execute("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 299) "
               "INSERT INTO data SELECT '1301', 43831 + i, 100 + i % 7, 110 + i % 5, 90 + i % 3, 100 + i % 11, "
               "1000 * i FROM n");
}

} // namespace

int main(int argc, char** argv)
{
    // Text that is not a number reads as 0 seconds: the loop is then skipped and only the final
    // check runs.
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 12345u;
    // One generator drives every choice, so a seed repeats a run as long as the statements end the
    // same way. One that times out on a slower machine draws no number for the pool, and the
    // sequence differs from there.
    std::mt19937 rng(seed);
    std::vector<std::string> pool(std::begin(kCorpus), std::end(kCorpus));
    // mkdtemp writes the final name over the X characters, so it needs a buffer it may change.
    std::string dirPattern = (std::filesystem::temp_directory_path() / "cond-fuzz-XXXXXX").string();
    const std::string dir = mkdtemp(dirPattern.data());
    const std::string path = dir + "/h.mdb";
    MakeDatabase(path);
    CJetConditionSettings::Current().nTimeBudgetMs = kBudgetMs;
    CDaoDatabase db;
    db.Open(path, false, true);
    // From here on this connection is restricted, which is why the tables were made earlier
    // through a connection of their own.
    db.RestrictToReading("data");
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Each run ends as refused, ran or failed, so these three add up to runs; timedOut is a part
    // of failed.
    long runs = 0, refused = 0, failed = 0, ran = 0, timedOut = 0;
    while (std::chrono::steady_clock::now() < until) {
        const std::string condition = Mutate(rng, pool);
        ++runs;
        std::string where;
        // Only CDaoException counts as a refusal. Any other exception leaves main uncaught and
        // ends the program.
        try {
            where = zb::jet::TranslateJetCondition(condition);
        } catch (const CDaoException&) {
            ++refused;
            continue;
        }
        // The condition stands twice: as a filter, and as a column so that the value it computes
        // comes back and can be searched. The brackets keep an OR inside it from undoing the test
        // on code.
        const std::string sql = "SELECT code, (" + where + ") FROM data WHERE code = ?1 AND (" + where + ")";
        const auto start = std::chrono::steady_clock::now();
        try {
            CJetStatement st = db.Prepare(sql);
            st.Bind(1, "1301");
            // Reads every column of every row, so the statement runs to its end. The search is for
            // a part of the text, since a condition can join the value to other characters.
            while (st.Step())
                for (int c = 0; c < st.GetColumnCount(); ++c)
                    if (st.GetValue(c).AsString().find(kSecret) != std::string::npos)
                        Fail("a condition read the other table", condition, sql);
            ++ran;
            // Only a condition that ran to its end may join, one in four, until the pool holds
            // 400.
            if (pool.size() < 400 && rng() % 4 == 0)
                pool.push_back(condition);
        } catch (const CDaoException& e) {
            // An error from the database breaks no promise. It is counted, and the time check
            // below still applies to it.
            ++failed;
            timedOut += e.m_nErrorCode == zb::jet::kErrQueryTimeout;
        }
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        // The limit is 200 * 10 + 2000 = 4000 ms, measured from before Prepare: 1500 ms passes,
        // 4001 ms stops the run.
        if (ms > kBudgetMs * 10 + 2000)
            Fail("a statement ran " + std::to_string(ms) + " ms past a budget of " + std::to_string(kBudgetMs) + " ms",
                 condition, sql);
    }
    db.Close();
    // A fresh connection without the restriction, as this check has to read the other table too.
    // group_concat joins all its rows, so an added, removed or altered row changes the text.
    CDaoDatabase check;
    check.Open(path, false, true);
    if (check.QueryValue("SELECT count(*) FROM data").AsInt64() != 300 ||
        check.QueryValue("SELECT group_concat(v) FROM secret").AsString() != kSecret)
        Fail("the database changed", "", "");
    check.Close();
    std::filesystem::remove_all(dir);
    std::printf("cond-fuzz: %ld conditions in %.0f s (seed %u): %ld refused by the translator, %ld ran, "
                "%ld failed in the database (%ld past the time budget), %zu in pool\n",
                runs, seconds, seed, refused, ran, failed, timedOut, pool.size());
    return 0;
}
