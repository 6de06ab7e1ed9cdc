// This machine's record of its boots when it is full: the boot a start notes joins it and the
// oldest goes, but never a boot that a mark still present on the folder names (the lock file's,
// an unfinished import's journal's), which the start judges by that record.
#include "platform/BootRecord.h"
#include "platform/ProcessMark.h"
#include "support/OtherMachine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string ThisBoot()
{
    std::string boot;
    std::ifstream("/proc/sys/kernel/random/boot_id") >> boot;
    return boot;
}

// The boots FillFrom puts after the oldest: the kth of them.
std::string FilledBoot(int k)
{
    char boot[40];
    std::snprintf(boot, sizeof boot, "00000000-0000-4000-8000-1%011d", k);
    return boot;
}

} // namespace

// Noting this boot in a full record drops the oldest boots that none of the kept ones is: the
// record keeps its size, and a kept boot the record lacks is not added.
TEST(BootRecord, NotingABootInAFullRecordKeepsTheBootsAsked)
{
    const std::string oldest = zbtest::kOtherBootId;
    const std::string lacking = zbtest::kEarlierBootId;
    const struct {
        const char* name;
        std::vector<std::string> keep;
        std::vector<std::string> kept;      // boots of the full record still in it
        std::vector<std::string> dropped;   // boots gone from it
    } cases[] = {
        {"nothing kept", {}, {FilledBoot(1), FilledBoot(99)}, {oldest}},
        {"the oldest kept", {oldest}, {oldest, FilledBoot(2), FilledBoot(99)}, {FilledBoot(1)}},
        {"the two oldest kept", {FilledBoot(1), oldest}, {oldest, FilledBoot(1), FilledBoot(3)}, {FilledBoot(2)}},
        {"a boot the record lacks kept", {lacking}, {FilledBoot(1)}, {oldest, lacking}},
    };
    const std::string now = ThisBoot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zbtest::CTempDir folder;
        const zbtest::CBootRecordHere boots(folder.Path());
        boots.FillFrom(oldest);
        ASSERT_TRUE(CBootRecord::Note(now, c.keep));
        EXPECT_EQ(CBootRecord::Knows(now, now), CBootRecord::EKnown::Yes);
        for (const std::string& boot : c.kept)
            EXPECT_EQ(CBootRecord::Knows(boot, now), CBootRecord::EKnown::Yes) << boot;
        for (const std::string& boot : c.dropped)
            EXPECT_EQ(CBootRecord::Knows(boot, now), CBootRecord::EKnown::No) << boot;
        std::ifstream in(boots.Path());
        int lines = 0;
        for (std::string line; std::getline(in, line);)
            ++lines;
        EXPECT_EQ(lines, 1 + 100);   // the head and the boots it keeps
    }
}

// A mark of this machine's id from the oldest boot of a full record (this machine killed in an
// import long ago, many boots since): the start's own mark keeps that boot when the start names
// the mark, and the mark stays this machine's own from before a restart; a start that named
// nothing would judge it a clone's.
TEST(BootRecord, TheStartsOwnMarkKeepsTheBootOfAMarkItNames)
{
    std::string machine;
    std::ifstream("/etc/machine-id") >> machine;
    if (machine.size() != 32)
        GTEST_SKIP() << "this machine has no machine id";
    const std::string mark = "4242 17 zembrax-before " + std::string(zbtest::kOtherBootId) + " " + machine + "\n";
    for (const bool bNamed : {true, false}) {
        SCOPED_TRACE(bNamed ? "the mark named" : "no mark named");
        zbtest::CTempDir folder;
        const zbtest::CBootRecordHere boots(folder.Path());
        boots.FillFrom(zbtest::kOtherBootId);
        EXPECT_TRUE(CProcessMark::OtherMachineOf(mark).empty());
        const std::string own = bNamed ? CProcessMark::Own({mark, "no mark\n"}) : CProcessMark::Own();
        EXPECT_FALSE(own.empty());
        EXPECT_EQ(CProcessMark::OtherMachineOf(mark).empty(), bNamed) << CProcessMark::OtherMachineOf(mark);
        EXPECT_EQ(CProcessMark::SharesMachineId(mark), !bNamed);
        EXPECT_FALSE(CProcessMark::IsUnplaced(mark));
    }
}
