// Time of the settings load at start: a full profile (every entry present, the usual case) read
// by a fresh store and the loader, the version recorded in the main database;
// and the first start on an empty profile, which writes every default back.
#include "app/model/ProfileLoader.h"
#include "app/model/SettingsMigration.h"
#include "app/model/ZembraxSettings.h"
#include "core/ErrorReporter.h"
#include "platform/ProfileStore.h"
#include "platform/ScriptedUserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Builds the store, settings, migration and loader anew on each call, so nothing held in memory
// carries over from one run to the next. A caller that times the call also pays for destroying
// these four objects. The result is the loader's own code, which main compares with LOAD_NORMAL.
int LoadOnce(const std::string& profile, const std::string& mdb, bool bNewDatabase, CErrorReporter& rep)
{
    CProfileStore store(profile);
    CZembraxSettings settings;
    CSettingsMigration migration(store, mdb, rep);
    CProfileLoader loader(store, settings, migration, {"1.98y", "/opt/zembrax/", mdb, bNewDatabase});
    return loader.LoadProfile();
}

// Takes the vector by value because it sorts it; the caller's samples keep their order. The vector
// must not be empty. With 5 runs the median is element 2, the true middle; with 50 it is element
// 25, the upper of the two middle ones.
void Print(const char* what, std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    std::printf("%-52s median %7.3f ms  min %7.3f ms  max %7.3f ms  (%zu runs)\n", what, v[v.size() / 2], v.front(),
                v.back(), v.size());
}

} // namespace

int main()
{
    CScriptedUserServices user;
    CErrorReporter rep;
    const zbtest::CTempDir temp;
    const std::filesystem::path dir = temp.Path();
    const std::string mdb = (dir / "ZembraxJ.mdb").string();
    {
        // The inner scope ends this connection before the first timed load uses the same file.
        CDaoDatabase db;
        db.Create(mdb);
        db.Execute("CREATE TABLE infomation (Version VARCHAR(50))");
        db.Execute("INSERT INTO infomation (Version) VALUES ('1.98y')");
    }

    std::vector<double> first;
    for (int i = 0; i < 5; ++i) {
        // A new file name for each run, since the load before it has already written the defaults
        // into its own profile.
        const std::string profile = (dir / ("first" + std::to_string(i) + ".ini")).string();
        const auto t0 = Clock::now();
        LoadOnce(profile, mdb, true, rep);
        first.push_back(Ms(t0));
    }

    const std::string profile = (dir / "full.ini").string();
    LoadOnce(profile, mdb, true, rep);   // every entry present from now on
    std::vector<double> full, open, dbStep;
    for (int i = 0; i < 50; ++i) {
        auto t0 = Clock::now();
        // The comma expression prints the message and then yields 1 as the exit code.
        if (LoadOnce(profile, mdb, false, rep) != CProfileLoader::LOAD_NORMAL)
            return std::printf("load failed\n"), 1;
        full.push_back(Ms(t0));
        // The clock restarts here, so the two partial times come from a separate pass and are not
        // slices of the full load measured above.
        t0 = Clock::now();
        {
            CProfileStore store(profile);
            open.push_back(Ms(t0));
            CSettingsMigration migration(store, mdb, rep);
            // Restarted once more to keep the construction of the migration out of both partial
            // figures.
            t0 = Clock::now();
            migration.WriteDbVersion("1.98y");
            dbStep.push_back(Ms(t0));
        }
    }
    // The size is read from the file, but 372 is fixed text and has to be edited by hand when the
    // number of entries changes.
    std::printf("Settings load (%ju bytes of profile, 372 entries)\n",
                static_cast<uintmax_t>(std::filesystem::file_size(profile)));
    Print("start with a full profile (version recorded in the db)", full);
    Print("  of which opening and parsing the profile file", open);
    Print("  of which recording the version in the db", dbStep);
    Print("first start: empty profile, every default written", first);
    return 0;
}
