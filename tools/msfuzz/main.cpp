// ms-fuzz: a random-mutation fuzzer of the broker tool's file readers. Starting from files
// built from the record layouts (registered stocks, both intraday board formats) it flips
// bytes, plants huge or negative counts, splices and cuts files, then reads each result with
// every reader. A file that reads must store, read again and store to the same bytes, and its
// stocks must be listed within the page limits. It stops at the first broken promise. Build it
// with -DZB_SANITIZE=address,undefined so that memory and undefined-behaviour faults stop the
// run too.
//   ms-fuzz [seconds] [seed]
#include "collect/TorokiMeigara.h"
#include "collect/ZAJP3023Dat2.h"
#include "core/ErrorReporter.h"
#include "platform/ScriptedUserServices.h"
#include "tests/collect/MsFileBuilder.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// Callers rely on this not returning when a promise is broken. The whole input goes out in hex
// first, because abort leaves no other record of the mutated bytes.
void Require(bool ok, const char* what, const std::string& input)
{
    if (ok) return;
    std::fprintf(stderr, "ms-fuzz: %s\ninput (%zu bytes): ", what, input.size());
    for (unsigned char c : input) std::fprintf(stderr, "%02X", c);
    std::fprintf(stderr, "\n");
    std::abort();
}

std::vector<std::string> Corpus()
{
    using namespace zbtest;
    // Of the 50 slots just 0, 21 and 44 are filled, so the built files have both empty and filled
    // ones.
    std::vector<std::vector<std::string>> stocks(50);
    stocks[0] = {"7203", "6758"};
    stocks[21] = {"1301", "1332", "1333"};
    stocks[44] = {"9984"};
    return {
        BuildToroki({}),
        BuildToroki({{"g1", 2, {"7203", "6758"}}, {"", 0, {}}, {"g3", 1, {"9984"}}}),
        BuildBoards(3, stocks, false),
        BuildBoards(5, stocks, false),
        BuildBoards(5, stocks, true),
    };
}

// Edge values that random byte edits would seldom hit: small numbers, neighbours such as 146 and
// 147, and both ends of the int32_t range.
const int32_t kCounts[] = {0, 1, -1, 15, 16, 30, 31, 146, 147, 0x7fffffff, int32_t(0x80000000), 0x10000, -8192};

std::string Mutate(std::mt19937& rng, const std::vector<std::string>& pool)
{
    std::string s = pool[rng() % pool.size()];
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < edits; ++k) {
        // An earlier edit may have emptied the string; pos is then 0, which equals the size, so
        // the overwriting and erasing cases skip it.
        const size_t pos = s.empty() ? 0 : rng() % s.size();
        switch (rng() % 6) {
        case 0:
            if (pos < s.size()) s[pos] = static_cast<char>(rng() % 256);
            break;
        case 1: {   // a count or length planted on a 4-byte boundary
            const auto v = static_cast<uint32_t>(kCounts[rng() % (sizeof kCounts / sizeof kCounts[0])]);
            // Rounds down to a multiple of 4, so 14 becomes 12. The value goes in low byte first
            // (-8192 as 00 E0 FF FF) and is cut short at the end of the file.
            const size_t at = pos & ~size_t(3);
            for (int i = 0; i < 4 && at + i < s.size(); ++i) s[at + i] = static_cast<char>(v >> (8 * i));
            break;
        }
        case 2:
            if (pos < s.size()) s.erase(pos, 1 + rng() % 16);
            break;
        case 3:
            s.resize(pos);
            break;
        case 4: {
            const std::string& other = pool[rng() % pool.size()];
            if (!other.empty()) s.insert(pos, other.substr(rng() % other.size(), 1 + rng() % 200));
            break;
        }
        default:
            if (pos < s.size()) s.insert(pos, s.substr(pos, 1 + rng() % 32));
        }
    }
    if (s.size() > 65536) s.resize(65536);
    return s;
}

// Returns false when the reader refuses the input, which is a fair outcome; true means it was read
// and the checks held.
template <class TFile>
bool CheckBoards(CErrorReporter& reporter, const std::string& input)
{
    TFile file(reporter);
    if (!file.Load(input, "fuzz")) return false;
    std::string once, twice;
    Require(file.Store(once), "board file does not store", input);
    TFile again(reporter);
    // The two stored texts are compared with each other, not with the input, since a reader may
    // accept bytes that it stores differently. The operands run left to right, so twice is filled
    // before the comparison.
    Require(again.Load(once, "fuzz") && again.Store(twice) && once == twice, "board file round trip", input);
    std::string code, name, market;
    for (int p = 0; p < TFile::kPages; ++p) {
        int n = 0;
        while (file.GetSymbol(p, n, code, name, market)) ++n;
        Require(n <= TFile::Capacity(p), "page listed beyond its capacity", input);
    }
    // The page comes from the input's size and not from the generator, so a reported input is
    // tried on the same page again.
    const int page = static_cast<int>(input.size() % TFile::kPages);
    file.ClearPage(page);
    Require(file.AddSymbol(page, "7203", "トヨタ自動車", "東証PRM") == 1, "add to a cleared page", input);
    Require(file.Store(once), "edited board file does not store", input);
    return true;
}

bool CheckToroki(CErrorReporter& reporter, const std::string& input)
{
    CTorokiMeigara file("fuzz", "5", reporter);
    if (!file.Load(input)) return false;
    std::string once, twice;
    Require(file.Store(once), "registered stocks do not store", input);
    CTorokiMeigara again("fuzz", "5", reporter);
    Require(again.Load(once) && again.Store(twice) && once == twice, "registered stocks round trip", input);
    std::string code, name, market;
    // There is no limit to test here; reading each entry gives a sanitized build the chance to
    // catch a bad access.
    for (int g = 0; g < file.GroupCount(); ++g)
        for (int n = 0; file.GetSymbol(g, n, code, name, market); ++n) {}
    if (file.GroupCount() > 0) {
        file.ClearGroup(0);
        Require(file.AddSymbol(0, "7203", "トヨタ自動車", "東証PRM") == 1, "add to a cleared group", input);
        Require(file.Store(once), "edited registered stocks do not store", input);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 12345u;
    std::mt19937 rng(seed);
    std::vector<std::string> pool = Corpus();
    CScriptedUserServices ui;
    CErrorReporter reporter;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    long runs = 0, read = 0;
    while (std::chrono::steady_clock::now() < until) {
        const std::string input = Mutate(rng, pool);
        // The single | makes all three readers run; with || a file accepted by one reader would
        // not reach the next.
        const bool any = CheckToroki(reporter, input) | CheckBoards<CZAJP3023Dat2_2>(reporter, input) |
                         CheckBoards<CZAJP3023Dat2_600>(reporter, input);
        if (any) {
            ++read;
            // Files that read go back in, so later edits pile up on inputs that already pass a
            // reader's checks; the limit of 200 bounds the pool.
            if (pool.size() < 200) pool.push_back(input);
        }
        // Cleared each round, or reports would pile up over the run.
        reporter.m_arrReport.clear();
        ui.Clear();
        ++runs;
    }
    std::printf("ms-fuzz: %ld files in %.0f s (seed %u): %ld read by a reader, %zu in pool\n", runs, seconds, seed,
                read, pool.size());
    return 0;
}
