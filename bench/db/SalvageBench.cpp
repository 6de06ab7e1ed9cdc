// Prints the time and the peak memory of 読み取れる内容で続ける (CJetSalvage::CopyReadable with the
// program's own schema) on a main database of 50,000 and 300,000 leaf pages of memos with one
// leaf page in their middle overwritten, beside two anchors on the same file: a plain copy of
// the file, and the salvage of its sound copy (the copy of every row through the engine that
// the salvage did before its page rescue; a damaged file adds the rescue of the damaged table's
// pages to it). Each run is a process of its own, so its peak memory is its own; the file is
// made once per size in a temporary program folder.
//
//   build/bench/db/bench_salvage [leaf pages ...]
#include "app/model/ZembraxAppCore.h"
#include "db/MainDbRecovery.h"
#include "platform/ScriptedUserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetSalvage.h"
#include "platform/jet/JetTransaction.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct SRun {
    double seconds = 0;
    long peakMb = 0;
    bool ok = false;
};

// Runs `work` in a child process: its wall time and its peak resident memory.
SRun InChild(const std::function<bool()>& work)
{
    std::fflush(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const bool ok = work();
        std::fflush(nullptr);
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    rusage usage {};
    ::wait4(child, &status, 0, &usage);
    SRun run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakMb = usage.ru_maxrss / 1024;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// Fills the memo table until it has `leaves` leaf pages; the middle one.
long long FillMemos(const std::string& path, long long leaves)
{
    CDaoDatabase db;
    db.Open(path);
    const std::string text(1900, 'm'); // two memos a page
    for (long long done = 0; done < leaves * 2;) {
        CJetTransaction tr(db);
        CJetStatement st = db.Prepare("INSERT INTO memo (code, date, memo) VALUES (?, 43000, ?)");
        for (int i = 0; i < 20000; ++i, ++done) {
            st.Bind(1, std::to_string(1300 + done % 8000));
            st.Bind(2, text);
            st.Execute();
        }
        tr.Commit();
    }
    return db
        .QueryValue("SELECT pageno FROM dbstat WHERE name = 'memo' AND pagetype = 'leaf' ORDER BY pageno "
                    "LIMIT 1 OFFSET (SELECT count(*) / 2 FROM dbstat WHERE name = 'memo' AND pagetype = 'leaf')")
        .AsInt64();
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<long long> sizes = {50000, 300000};
    if (argc > 1) {
        sizes.clear();
        for (int i = 1; i < argc; ++i)
            sizes.push_back(std::atoll(argv[i]));
    }
    std::string pattern = (fs::temp_directory_path() / "zbbench-XXXXXX").string();
    const std::string folder = ::mkdtemp(pattern.data());
    setenv("ZEMBRAX_HOME", folder.c_str(), 1);
    CScriptedUserServices ui;
    std::printf("%10s %8s %8s %8s %10s %10s %10s %10s\n", "leaves", "file MB", "copy s", "copy MB", "sound s",
                "sound MB", "damaged s", "damaged MB");
    for (const long long leaves : sizes) {
        CZembraxAppCore app;
        SetAppCore(&app);
        fs::remove(app.m_strMdbPath);
        if (!app.CheckDataBase() || !app.AddMdbTable(app.m_strMdbPath)) {
            std::fprintf(stderr, "could not make the main database\n");
            return 1;
        }
        const long long page = FillMemos(app.m_strMdbPath, leaves);
        const std::string sound = folder + "/sound.mdb";
        fs::copy_file(app.m_strMdbPath, sound);
        {
            std::fstream f(app.m_strMdbPath, std::ios::in | std::ios::out | std::ios::binary);
            f.seekp((page - 1) * 4096);
            const std::string garbage(4096, '\xA5');
            f.write(garbage.data(), 4096);
        }
        const std::vector<SJetSchemaEntry> own = CMainDbRecovery::OwnSchema(app);
        const std::string copy = folder + "/copy.mdb";
        const std::string fresh = folder + "/fresh.mdb";
        const SRun plain = InChild([&] { return fs::copy_file(app.m_strMdbPath, copy); });
        const auto salvageOf = [&](const std::string& path) {
            return InChild([&] {
                const SJetSalvage kept = CJetSalvage::CopyReadable(path, fresh, own);
                for (const SJetSalvagedTable& t : kept.m_arrTables)
                    if (t.m_strName == "memo")
                        std::printf("  %s: memo rows kept %lld of %lld\n", path.c_str(), static_cast<long long>(t.m_nRows),
                                    leaves * 2);
                return true;
            });
        };
        const SRun whole = salvageOf(sound);
        fs::remove(fresh);
        const SRun salvage = salvageOf(app.m_strMdbPath);
        std::printf("%10lld %8lld %8.2f %8ld %10.2f %10ld %10.2f %10ld%s\n", leaves,
                    static_cast<long long>(fs::file_size(app.m_strMdbPath) >> 20), plain.seconds, plain.peakMb,
                    whole.seconds, whole.peakMb, salvage.seconds, salvage.peakMb,
                    plain.ok && whole.ok && salvage.ok ? "" : "  (a run failed)");
        for (const std::string& f : {copy, fresh, sound, app.m_strMdbPath})
            fs::remove(f);
        SetAppCore(nullptr);
    }
    fs::remove_all(folder);
    return 0;
}
