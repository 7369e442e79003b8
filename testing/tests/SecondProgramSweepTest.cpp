// The sweep with a second program beside a run: a run that writes a file over from a read it did
// not hold is caught losing the other program's save; one that held the file from its read, or
// commits a file it did not read, loses nothing.

#include "testing/SecondProgramSweep.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/files/FileCommit.h"
#include "platform/files/FileIo.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/ShareMode.h"
#include "platform/files/WholeFile.h"
#include "testing/MachineRoot.h"

namespace qv::test {
namespace {

constexpr std::string_view kRead = "C:\\T\\F.DAT";
constexpr std::string_view kOther = "C:\\T\\G.DAT";

enum class Road {
    OverReadUnheld,  // reads F, then writes F whole from what it read
    OverReadHeld,    // the same, F held from its read to the commit
    OverAnother,     // reads F, writes G whole
};

struct Case {
    const char* name;
    Road road;
    int saved;
    int refused;
    int lost;
};

class SecondProgramSweepTest : public MachineRootTest, public ::testing::WithParamInterface<Case> {};

SweepOutcome RunRoad(Road road) {
    std::string bytes;
    int held = -1;
    if (road == Road::OverReadHeld) {
        held = files::HoldForRun(kRead);
        EXPECT_GE(held, 0);
        char buffer[64] = {};
        const ssize_t got = files::ReadAt(held, buffer, sizeof buffer, 0);
        if (got > 0) bytes.assign(buffer, static_cast<std::size_t>(got));
    } else {
        EXPECT_TRUE(files::ReadWholeFile(kRead, bytes));
    }
    files::ReplaceFile replace(std::string(road == Road::OverAnother ? kOther : kRead));
    if (held >= 0) replace.HoldsTarget(held);
    const bool written = replace.WriteWork(bytes + " and more") && replace.Commit();
    if (held >= 0) (void)files::CloseShared(held);
    return SweepOutcome{!written, {}, {}, {}};
}

TEST_P(SecondProgramSweepTest, FindsASaveLostUnderTheRunsCommit) {
    const Case& c = GetParam();
    SecondProgramSweep sweep;
    sweep.reset = [&] {
        machine.WriteFile(kRead, "read by the run");
        machine.WriteFile(kOther, "written by the run");
    };
    sweep.run = [&] { return RunRoad(c.road); };
    sweep.folders = {machine.Host("C:\\T\\")};
    if (c.lost > 0) sweep.stillLoses = "the run writes over a file it read unheld";
    const SecondProgramSummary summary = RunSecondProgramSweep(sweep);
    EXPECT_EQ(summary.commits, 1);
    EXPECT_EQ(summary.saved, c.saved);
    EXPECT_EQ(summary.refused, c.refused);
    EXPECT_EQ(summary.lost, c.lost);
}

INSTANTIATE_TEST_SUITE_P(Roads, SecondProgramSweepTest,
                         ::testing::Values(Case{"OverReadUnheld", Road::OverReadUnheld, 1, 0, 1},
                                           Case{"OverReadHeld", Road::OverReadHeld, 0, 1, 0},
                                           Case{"OverAnother", Road::OverAnother, 1, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv::test
