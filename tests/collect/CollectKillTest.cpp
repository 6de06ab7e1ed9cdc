// A collection killed (SIGKILL) while it stores the day's bars: the main database and every
// history file stay sound, and each history file holds the whole day or none of it.
#include "platform/jet/DaoDatabase.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string Integrity(const std::string& path)
{
    CDaoDatabase db;
    db.Open(path, false, true);
    return db.QueryValue("PRAGMA integrity_check").AsString();
}

}  // namespace

TEST(CollectKill, KilledWhileStoringKeepsWholeDaysPerFile)
{
    zbtest::CTempDir home(true);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        execl(ZB_COLLECT_RUN, ZB_COLLECT_RUN, "--serve", "4000", "--pace", "1", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    // Bars are stored file by file (01: 1001..1499, 02: 1500..1999, ...): stop in file 02.
    FILE* in = fdopen(out[0], "r");
    char line[512];
    int bars = 0;
    while (bars < 700 && fgets(line, sizeof line, in))
        if (std::string(line).rfind("bar ", 0) == 0) ++bars;
    ASSERT_EQ(bars, 700);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    fclose(in);
    ASSERT_TRUE(WIFSIGNALED(status));

    EXPECT_EQ(Integrity(home.File("ZembraxJ.mdb")), "ok");
    CDaoDatabase mdb;
    mdb.Open(home.File("ZembraxJ.mdb"), false, true);
    EXPECT_EQ(mdb.QueryValue("SELECT count(*) FROM code").AsInt64(), 4000);
    std::map<std::string, int64_t> expected;   // file -> stocks of the day
    for (int code = 1001; code < 5000; ++code) {
        char name[16];
        std::snprintf(name, sizeof name, "%02d", (code - 1000) / 500 + 1);
        ++expected[name];
    }
    expected["00"] = 1;   // TOPIX
    int whole = 0;
    for (int n = 0; n < 19; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "%02d", n);
        const std::string path = home.File("HistDBJ/" + std::string(name) + ".mdb");
        EXPECT_EQ(Integrity(path), "ok") << name;
        CDaoDatabase db;
        db.Open(path, false, true);
        const int64_t count = db.QueryValue("SELECT count(*) FROM data").AsInt64();
        EXPECT_TRUE(count == 0 || count == expected[name]) << name << ": " << count;
        whole += count > 0;
    }
    // File 00 (TOPIX) and 01 were done; 02 was under way.
    EXPECT_EQ(whole, 2);
}
