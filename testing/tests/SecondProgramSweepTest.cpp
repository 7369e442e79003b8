// The sweep with a second program beside a run: a run that writes a file over from a read it did
// not hold is caught losing the other program's saves, in place and whole; one that writes back in
// place what it showed, after a press, loses the save made in place meanwhile; one that held the
// file from its read, or commits a file it did not read, loses nothing; the new file made in the
// folder a commit changes stays. A commit claims its targets before the second program saves, so
// a save whole over a target, or a new file below a folder removed, is refused; the save in place
// into a file of the folder removed is lost with it. A second save over what a run read, where a
// first save put its marker, keeps the first. An editor that checks at its save that the file is
// as shown refuses once the press's save changed it; run again with saves at its commit only, it
// is caught writing over the save made as its commit starts unless it held the file since the
// check. A run that makes a file where none was, looking for it between two progresses (and making
// nothing where it finds one), is run again with the second program making that file at the first
// step of the second, the last before the commit: one that took no claim at its look commits over
// it and is caught; one that claimed it at the look refuses the second program there, as its
// commit's claim refuses it as the commit starts.

#include "testing/SecondProgramSweep.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/helpers/ShownContent.h"
#include "core/helpers/WorkCopies.h"
#include "core/progress/TSTEP.h"
#include "platform/files/FileCommit.h"
#include "platform/files/FileIo.h"
#include "platform/files/FileInfo.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/ShareMode.h"
#include "platform/files/WholeFile.h"
#include "platform/files/WorkNames.h"
#include "testing/CommandSweep.h"
#include "testing/MachineRoot.h"

namespace qv::test {
namespace {

constexpr std::string_view kRead = "C:\\T\\F.DAT";
constexpr std::string_view kOther = "C:\\T\\G.DAT";
constexpr std::string_view kNew = "C:\\T\\N.DAT";

enum class Road {
    OverReadUnheld,    // reads F, then writes F whole from what it read
    OverReadHeld,      // the same, F held from its read to the commit
    OverAnother,       // reads F, writes G whole
    BackUnheld,        // shows F, and at a press writes it back in place
    BackHeld,          // the same, F held from the show to the write
    RemovesTheFolder,  // reads F, removes the folder T with it
    ShowsAndPresses,   // reads F asking for more than it holds, presses twice, writes nothing
    ChecksUnheld,      // shows F; at its save finds F as shown, lets it go, writes it whole
    ChecksHeld,        // the same, F held from the check to the commit
    RefusesAlways,     // shows F; at its save says F changed, whatever it finds
    MakesUnclaimed,    // steps a progress, looks for N, finds none, steps another, commits N made
    MakesClaimed,      // the same, N claimed at its look until the commit
};

struct Case {
    const char* name;
    Road road;
    int saved;
    int refused;
    int lost;  // each of them in the table of saves still lost
};

// The saves a road still loses: the table as a program's sweep keeps it.
const std::vector<StillLosesASave> kStillLost = {
    {"OverReadUnheld", SaveWay::InPlace, "C/T/F.DAT", "writes over a file it read unheld"},
    {"BackUnheld", SaveWay::InPlace, "C/T/F.DAT", "writes back what it showed unheld"},
    {"RemovesTheFolder", SaveWay::InPlace, "C/T/F.DAT", "the folder goes with what was saved into it"},
    {"ChecksUnheld", SaveWay::InPlace, "C/T/F.DAT", "lets the file go between its check and its commit"},
    {"MakesUnclaimed", SaveWay::Target, "C/T/N.DAT", "claims no file it found missing"},
};

class SecondProgramSweepTest : public MachineRootTest, public ::testing::WithParamInterface<Case> {};

// An editor's save: F shown (noted, nothing held), the save pressed, F found as shown and
// written whole with what was typed; refused, said, where F changed.
SweepOutcome ShowAndSave(Road road) {
    ShownContent shown;
    std::string bytes;
    EXPECT_EQ(shown.Note(std::string(kRead)), ShownContent::Found::Present);
    EXPECT_TRUE(files::ReadWholeFile(kRead, bytes));
    BeforePressing("OK");
    int held = files::HoldForRun(kRead);
    EXPECT_GE(held, 0);
    if (road == Road::RefusesAlways || shown.CompareHeld(held) != ShownContent::Compared::Same) {
        (void)files::CloseShared(held);
        return SweepOutcome{true, {ShownContent::ChangedText(kRead, false)}, {}, {}};
    }
    if (road == Road::ChecksUnheld) {
        (void)files::CloseShared(held);
        held = -1;
    }
    files::ReplaceFile replace{std::string(kRead)};
    if (held >= 0) replace.HoldsTarget(held);
    const bool written = replace.WriteWork(bytes + " typed") && replace.Commit();
    if (held >= 0) (void)files::CloseShared(held);
    return SweepOutcome{!written, {}, {}, {}};
}

// One step of a progress window of the run's.
void StepAProgress() {
    const std::unique_ptr<TSTEP> step = ui::NewForm<TSTEP>();
    step->Start("", 1, false);
    (void)step->Step();
    step->End();
}

// A run making N (in `folder`) where it found none, a progress window stepped before its look and
// another between the look and its commit: unclaimed, a plain look and a commit of a file written
// beside it; claimed, the look of WorkCopies::Keep and that run's commit. N found, it makes none.
SweepOutcome MakeNew(Road road, const std::filesystem::path& folder) {
    StepAProgress();
    WorkCopies holds;
    const bool missing = road == Road::MakesClaimed ? holds.Keep(std::string(kNew)) == WorkCopies::Made::Missing
                                                    : files::LookUpPath(std::string(kNew)).Missing();
    if (!missing) return SweepOutcome{};
    StepAProgress();
    const std::string bytes = "made by the run";
    if (road == Road::MakesClaimed) {
        files::ReplaceFile& made = holds.Fresh(std::string(kNew));
        return SweepOutcome{!(made.WriteWork(bytes) && holds.Commit()), {}, {}, {}};
    }
    const std::filesystem::path work = folder / files::RandomWorkName(folder);
    const int fd = files::OpenShared(work, files::Access::Write, files::Disposition::CreateAlways, files::Share::DenyNone);
    const bool whole = fd >= 0 && files::WriteAt(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
    if (fd >= 0) (void)files::CloseShared(fd);
    files::FileCommit commit;
    commit.Replace(folder / "N.DAT", work);
    return SweepOutcome{!(whole && commit.Run()), {}, {}, {}};
}

SweepOutcome RunRoad(Road road, const std::filesystem::path& read, const std::filesystem::path& folder) {
    if (road == Road::ChecksUnheld || road == Road::ChecksHeld || road == Road::RefusesAlways) return ShowAndSave(road);
    if (road == Road::MakesUnclaimed || road == Road::MakesClaimed) return MakeNew(road, folder);
    std::string bytes;
    int held = -1;
    const bool holds = road == Road::OverReadHeld || road == Road::BackHeld;
    if (road == Road::ShowsAndPresses) {
        // Saved into at the first press at the file's end, and at the last over what was read:
        // the file's end again, where the first press's saves stand.
        const int fd = files::OpenShared(read, files::Access::Read, files::Disposition::OpenExisting, files::Share::DenyNone);
        char buffer[256] = {};
        EXPECT_GT(files::ReadAt(fd, buffer, sizeof buffer, 0), 0);
        (void)files::CloseShared(fd);
        BeforePressing("Print", false);
        BeforePressing("OK");
        return SweepOutcome{};
    }
    if (holds) {
        held = files::HoldForRun(kRead);
        EXPECT_GE(held, 0);
        char buffer[64] = {};
        const ssize_t got = files::ReadAt(held, buffer, sizeof buffer, 0);
        if (got > 0) bytes.assign(buffer, static_cast<std::size_t>(got));
    } else {
        EXPECT_TRUE(files::ReadWholeFile(kRead, bytes));
    }
    bool written = false;
    if (road == Road::BackUnheld || road == Road::BackHeld) {
        BeforePressing("OK");
        int fd = held;
        if (fd < 0) {
            fd = files::OpenShared(read, files::Access::ReadWrite, files::Disposition::OpenExisting, files::Share::DenyNone);
        }
        written = fd >= 0 && files::WriteAt(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
        if (fd >= 0 && fd != held) (void)files::CloseShared(fd);
    } else if (road == Road::RemovesTheFolder) {
        files::FileCommit commit;
        commit.RemoveFolder(folder);
        written = commit.Run();
    } else {
        files::ReplaceFile replace(std::string(road == Road::OverAnother ? kOther : kRead));
        if (held >= 0) replace.HoldsTarget(held);
        written = replace.WriteWork(bytes + " and more") && replace.Commit();
    }
    if (held >= 0) (void)files::CloseShared(held);
    return SweepOutcome{!written, {}, {}, {}};
}

TEST_P(SecondProgramSweepTest, FindsASaveLostBesideTheRun) {
    const Case& c = GetParam();
    SecondProgramSweep sweep;
    sweep.reset = [&] {
        std::error_code ec;
        std::filesystem::remove_all(machine.Host("C:\\T\\"), ec);
        machine.WriteFile(kRead, "read by the run, a record or two long");
        machine.WriteFile(kOther, "written by the run");
    };
    sweep.run = [&] { return RunRoad(c.road, machine.Host(kRead), machine.Host("C:\\T")); };
    sweep.folders = {machine.Host("C:\\T\\")};
    sweep.name = c.name;
    sweep.stillLoses = kStillLost;
    const SecondProgramSummary summary = RunSecondProgramSweep(sweep);
    const bool backs = c.road == Road::BackUnheld || c.road == Road::BackHeld;
    const bool presses = c.road == Road::ShowsAndPresses;
    // Refused at the press, then run again with saves at the commit only.
    const bool checks = c.road == Road::ChecksUnheld || c.road == Road::ChecksHeld;
    const bool makes = c.road == Road::MakesUnclaimed || c.road == Road::MakesClaimed;
    EXPECT_EQ(summary.passesAtCommits, checks ? 1 : 0);
    EXPECT_EQ(summary.passesMakingTargets, makes ? 1 : 0);
    EXPECT_EQ(summary.commits, backs || presses ? 0 : makes ? 2 : 1);
    EXPECT_EQ(summary.presses, presses || checks ? 2 : backs ? 1 : 0);
    EXPECT_EQ(summary.saved, c.saved);
    EXPECT_EQ(summary.refused, c.refused);
    EXPECT_EQ(summary.lost, c.lost);
    EXPECT_EQ(summary.stillLost, c.lost);
}

class SecondProgramSweepTableTest : public MachineRootTest {
protected:
    // The road `road` swept as "OverReadHeld", whose line (unless `lined` is false) says it loses
    // its save in place.
    void Sweep(Road road = Road::OverReadHeld, bool lined = true, bool commits = false) {
        static constexpr StillLosesASave kLine[] = {{"OverReadHeld", SaveWay::InPlace, "C/T/F.DAT", "not yet held"}};
        SecondProgramSweep sweep;
        sweep.reset = [&] {
            machine.WriteFile(kRead, "read by the run, a record or two long");
            std::filesystem::remove(machine.Host(kNew));
        };
        sweep.run = [&, road] { return RunRoad(road, machine.Host(kRead), machine.Host("C:\\T")); };
        sweep.folders = {machine.Host("C:\\T\\")};
        sweep.name = "OverReadHeld";
        if (lined) sweep.stillLoses = kLine;
        sweep.commits = commits;
        (void)RunSecondProgramSweep(sweep);
    }
};

INSTANTIATE_TEST_SUITE_P(Roads, SecondProgramSweepTest,
                         ::testing::Values(Case{"OverReadUnheld", Road::OverReadUnheld, 2, 1, 1},
                                           Case{"OverReadHeld", Road::OverReadHeld, 1, 2, 0},
                                           Case{"OverAnother", Road::OverAnother, 3, 0, 0},
                                           Case{"BackUnheld", Road::BackUnheld, 2, 0, 1},
                                           Case{"BackHeld", Road::BackHeld, 0, 2, 0},
                                           Case{"RemovesTheFolder", Road::RemovesTheFolder, 1, 2, 1},
                                           Case{"ShowsAndPresses", Road::ShowsAndPresses, 4, 0, 0},
                                           Case{"ChecksUnheld", Road::ChecksUnheld, 4, 1, 1},
                                           Case{"ChecksHeld", Road::ChecksHeld, 3, 2, 0},
                                           Case{"MakesUnclaimed", Road::MakesUnclaimed, 2, 1, 1},
                                           Case{"MakesClaimed", Road::MakesClaimed, 1, 2, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A line of the table whose save is kept fails, naming it: the mend landed, the line goes.
TEST_F(SecondProgramSweepTableTest, ALineWhoseSaveIsKeptFails) {
    EXPECT_NONFATAL_FAILURE(Sweep(), "OverReadHeld, saved in place, C/T/F.DAT is no longer lost");
}

// A save lost that no line names fails, naming the row, the way and the file.
TEST_F(SecondProgramSweepTableTest, ASaveLostThatNoLineNamesFails) {
    EXPECT_NONFATAL_FAILURE(Sweep(Road::OverReadUnheld, false), "OverReadHeld, saved in place, C/T/F.DAT: another program's save");
}

// An editor refused at the press for the press's save, whose commit then writes over the save
// made as it starts, fails, naming the pass.
TEST_F(SecondProgramSweepTableTest, AnEditorsCommitOverASaveFails) {
    EXPECT_NONFATAL_FAILURE(Sweep(Road::ChecksUnheld, false),
                            "OverReadHeld, saved in place, C/T/F.DAT: another program's save as commit #1 started, none "
                            "saved at the presses");
}

// A file the run makes, made meanwhile by the second program at a progress's first step and then
// committed over, fails, naming the row, the way and the file.
TEST_F(SecondProgramSweepTableTest, ATargetMadeAtTheFirstStepAndCommittedOverFails) {
    EXPECT_NONFATAL_FAILURE(Sweep(Road::MakesUnclaimed, false),
                            "OverReadHeld, a target made, C/T/N.DAT: another program's save at the first step of the run's "
                            "progress #2");
}

// A row that commits, refusing its save though nothing was saved before its commit, tests nothing.
TEST_F(SecondProgramSweepTableTest, ARowStillCommittingNothingFails) {
    EXPECT_NONFATAL_FAILURE(Sweep(Road::RefusesAlways, false, true),
                            "commits nothing and writes into no file that was there with the second program saving at its "
                            "commits only");
}

}  // namespace
}  // namespace qv::test
