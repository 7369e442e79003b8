/*
 * Checks copying, appending, part copies, pattern copies and moves, with a 600000-byte source and
 * a short old target that SetUp writes afresh for each test. Most tests make one step fail through
 * FaultInjector and then ask the same questions: was 0 returned, does the target still hold its
 * old bytes, and is the folder free of work files. For moves there is one more: is the source
 * still there. The injector is state shared by the tests, with its faults and its counts, so it is
 * cleared around each test and between rounds inside one.
 */
#include "core/helpers/FileCopy.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/files/FileIo.h"
#include "platform/files/ShareMode.h"
#include "testing/CrashSweep.h"
#include "testing/FolderBytes.h"
#include "testing/MachineRoot.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using files::FaultInjector;
using files::FileOp;

// Bytes that show any shift or gap: 600000 of them span three copy chunks.
std::string Pattern(std::size_t size, char seed = 0) {
    std::string s(size, '\0');
    // i * 7 alone repeats every 256 bytes; i / 251 breaks the repeat. Bytes 251 and 507 would both
    // be 221, but come out as 222 and 223, so a block copied twice or left out changes the
    // content.
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 251 + seed) & 0xFF);
    return s;
}

class FileCopyTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        FaultInjector::Clear();
        machine.WriteFile("C:\\SRC\\BIG.DAT", big);
        machine.WriteFile("C:\\OUT\\OLD.DAT", old);
    }
    // A failed ASSERT leaves a test before its own Clear, so the faults are cleared here as well,
    // or they would hit the next test.
    void TearDown() override { FaultInjector::Clear(); }

    // Nothing but the expected names in a folder: no work file left behind.
    std::size_t EntriesIn(const std::string& winFolder) const {
        std::size_t n = 0;
        // Subfolders count as entries too, and the iterator throws if the folder does not exist.
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(machine.Host(winFolder))) ++n;
        return n;
    }

    const std::string big = Pattern(600000);
    const std::string old = "the old target, which a failed copy must leave alone";
};

// The steps build on each other: OLD.DAT is first replaced by the source, then gets it appended
// and holds it twice. Appending to FRESH.DAT, which is not there, makes it.
TEST_F(FileCopyTest, CopiesCreatesReplacesAndAppends) {
    EXPECT_EQ(CopyFileData("C:\\SRC\\BIG.DAT", "C:\\OUT\\NEW.DAT", false), 1);
    EXPECT_EQ(machine.ReadFile("C:\\OUT\\NEW.DAT"), big);
    EXPECT_EQ(CopyFileData("C:\\SRC\\BIG.DAT", "C:\\OUT\\OLD.DAT", false), 1);
    EXPECT_EQ(machine.ReadFile("C:\\OUT\\OLD.DAT"), big);
    EXPECT_EQ(AppendFile("BIG.DAT", "C:\\SRC", "OLD.DAT", "C:\\OUT"), 1);
    EXPECT_EQ(machine.ReadFile("C:\\OUT\\OLD.DAT"), big + big);
    EXPECT_EQ(AppendFile("BIG.DAT", "C:\\SRC", "FRESH.DAT", "C:\\OUT"), 1);
    EXPECT_EQ(machine.ReadFile("C:\\OUT\\FRESH.DAT"), big);
    // OLD.DAT, NEW.DAT and FRESH.DAT: a fourth entry would be a work file left behind.
    EXPECT_EQ(EntriesIn("C:\\OUT"), 3u);
}

// Source and target are one file, so the copy must end at the length the file had at the start:
// 1200000 bytes in all. Reading on into what was just appended would find no end.
TEST_F(FileCopyTest, AppendingAFileToItselfDoublesItOnce) {
    EXPECT_EQ(AppendFile("BIG.DAT", "C:\\SRC", "BIG.DAT", "C:\\SRC"), 1);
    EXPECT_EQ(machine.ReadFile("C:\\SRC\\BIG.DAT"), big + big);
}

TEST_F(FileCopyTest, FailsWhenAFileCannotBeOpened) {
    EXPECT_EQ(CopyFileData("C:\\SRC\\NONE.DAT", "C:\\OUT\\OLD.DAT", false), 0);
    EXPECT_EQ(CopyFileData("C:\\SRC\\BIG.DAT", "C:\\NOFOLDER\\X.DAT", false), 0);
    EXPECT_EQ(CopyFileData("C:\\SRC\\BIG.DAT", "Q:\\X.DAT", false), 0);
    EXPECT_EQ(CopyFileData("C:\\SRC\\BIG.DAT", "C:\\OUT", false), 0);  // a folder
    // Here the source is the folder. X.DAT must not be left behind empty, which the count of one
    // entry below confirms.
    EXPECT_EQ(CopyFileData("C:\\SRC", "C:\\OUT\\X.DAT", false), 0);
    EXPECT_EQ(machine.ReadFile("C:\\OUT\\OLD.DAT"), old);
    EXPECT_EQ(EntriesIn("C:\\OUT"), 1u);
}

TEST_F(FileCopyTest, ATargetThatAnotherProgramDeniesIsLeftAlone) {
    const int fd = files::OpenShared(machine.Host("C:\\OUT\\OLD.DAT"), files::Access::Read,
                                     files::Disposition::OpenExisting, files::Share::DenyWrite);
    // Without the hold both copies would succeed and the test would say nothing about a denied
    // target, so it stops here.
    ASSERT_GE(fd, 0);
    EXPECT_EQ(CopyFileData("C:\\SRC\\BIG.DAT", "C:\\OUT\\OLD.DAT", false), 0);
    EXPECT_EQ(CopyFileData("C:\\SRC\\BIG.DAT", "C:\\OUT\\OLD.DAT", true), 0);
    EXPECT_EQ(files::CloseShared(fd), 0);
    EXPECT_EQ(machine.ReadFile("C:\\OUT\\OLD.DAT"), old);
}

// Every read, write and flush of a copy failing in turn: the copy reports it, and the target
// keeps its old content with no work file left behind.
TEST_F(FileCopyTest, EveryFailedReadOrWriteIsReported) {
    for (FileOp op : {FileOp::Read, FileOp::Write, FileOp::Sync, FileOp::Rename}) {
        for (bool append : {false, true}) {
            // The number of operations is not written down: n rises until the fault no longer
            // fires. With three writes, n = 1, 2 and 3 each fail the copy; n = 4 is never reached,
            // the copy succeeds and the loop ends.
            for (int n = 1;; ++n) {
                FaultInjector::Clear();
                FaultInjector::FailNth(op, n);
                const int result = CopyFileData("C:\\SRC\\BIG.DAT", "C:\\OUT\\OLD.DAT", append);
                // Read before Clear, which sets the counts back to zero.
                const bool fired = FaultInjector::Count(op) >= n;
                FaultInjector::Clear();
                const std::string now = machine.ReadFile("C:\\OUT\\OLD.DAT");
                if (!fired) {
                    ASSERT_EQ(result, 1);
                    ASSERT_EQ(now, append ? old + big : big);
                    // The copy that succeeded has changed the target, so the old content is put
                    // back for the next mode or operation.
                    machine.WriteFile("C:\\OUT\\OLD.DAT", old);
                    break;
                }
                // The loop has no upper bound; an ASSERT leaves it at the first wrong round.
                ASSERT_EQ(result, 0) << static_cast<int>(op) << " " << append << " " << n;
                ASSERT_EQ(now, old) << static_cast<int>(op) << " " << append << " " << n;
                ASSERT_EQ(EntriesIn("C:\\OUT"), 1u);
            }
        }
    }
}

TEST_F(FileCopyTest, AFullDiskIsReported) {
    // Half of the source's 600000 bytes, so the copy runs out of room on the way. The limit stays
    // set for the append that follows.
    FaultInjector::DiskFullAfter(300000);
    EXPECT_EQ(CopyFileData("C:\\SRC\\BIG.DAT", "C:\\OUT\\OLD.DAT", false), 0);
    EXPECT_EQ(CopyFileData("C:\\SRC\\BIG.DAT", "C:\\OUT\\OLD.DAT", true), 0);
    FaultInjector::Clear();
    EXPECT_EQ(machine.ReadFile("C:\\OUT\\OLD.DAT"), old);
}

// A file put in place by a whole copy (the code editor's and the simple table editor's saves):
// a power cut at any step leaves the target old or new, and no work file.
TEST_F(FileCopyTest, AWholeCopyCutAtAnyStepLeavesTheTargetOldOrNew) {
    test::CrashSweep sweep;
    // Puts the old target back, since a run that got through has replaced it.
    sweep.reset = [&] { machine.WriteFile("C:\\OUT\\OLD.DAT", old); };
    sweep.run = [] { (void)CopyFileWhole("C:\\SRC\\BIG.DAT", "C:\\OUT\\OLD.DAT"); };
    sweep.files = [&] { return test::FolderBytes(machine, "C:\\OUT\\"); };
    sweep.folders = {"C:\\OUT\\"};
    const int cuts = test::RunCrashSweep(sweep);
    // Without this a sweep that found hardly a step to cut at would pass without having tested
    // anything.
    EXPECT_GT(cuts, 2);
    std::printf("whole copy: %d cut points\n", cuts);
}

TEST_F(FileCopyTest, CopiesOneFileOrEveryMatch) {
    machine.WriteFile("C:\\SRC\\A.TXT", "a");
    machine.WriteFile("C:\\SRC\\b.txt", "bb");
    fs::create_directories(machine.Host("C:\\SRC\\DIR.TXT"));
    fs::create_directories(machine.Drive('D') / "IN");
    // An empty target name lets each match keep its own. A.TXT and b.txt match whatever their
    // case, and the folder DIR.TXT is passed over, hence 2.
    EXPECT_EQ(CopyFiles("*.TXT", "C:\\SRC", "", "D:\\IN"), 2);
    EXPECT_EQ(machine.ReadFile("D:\\IN\\A.TXT"), "a");
    EXPECT_EQ(machine.ReadFile("D:\\IN\\b.txt"), "bb");
    EXPECT_EQ(CopyFiles("a.txt", "C:\\SRC", "COPY.TXT", "D:\\IN"), 1);
    EXPECT_EQ(machine.ReadFile("D:\\IN\\COPY.TXT"), "a");
    EXPECT_EQ(CopyFiles("*.DBF", "C:\\SRC", "", "D:\\IN"), 0);
    // The result is the number of files copied, so no match gives 0, for a pattern and for a plain
    // name alike.
    EXPECT_EQ(CopyFiles("NONE.TXT", "C:\\SRC", "X.TXT", "D:\\IN"), 0);
}

TEST_F(FileCopyTest, CopyingStopsAtTheFirstFailure) {
    machine.WriteFile("C:\\SRC\\A.TXT", "a");
    machine.WriteFile("C:\\SRC\\B.TXT", "b");
    machine.WriteFile("C:\\SRC\\C.TXT", "c");
    fs::create_directories(machine.Host("C:\\IN"));
    // Each of these one-byte files takes one write: A.TXT gets the first, B.TXT fails on the
    // second and C.TXT is not tried. The result is 1, the files copied before the failure.
    FaultInjector::FailNth(FileOp::Write, 2);
    EXPECT_EQ(CopyFiles("*.TXT", "C:\\SRC", "", "C:\\IN"), 1);
    FaultInjector::Clear();
    EXPECT_TRUE(fs::exists(machine.Host("C:\\IN\\A.TXT")));
    EXPECT_EQ(EntriesIn("C:\\IN"), 1u);
}

TEST_F(FileCopyTest, CopiesAPartClippedAtTheEnd) {
    // The first pair is what is asked for, the second the part of the source expected in the
    // target.
    struct Case {
        std::int64_t offset, length;
        std::size_t from, count;
    };
    // From 550000 only 50000 of the 100000 bytes asked for are left. An offset past the end or a
    // length of 0 gives an empty file and still returns 1. A negative offset counts as 0 with the
    // length kept, so -5 and 10 give the first 10 bytes.
    const Case cases[] = {
        {0, 600000, 0, 600000}, {300000, 250000, 300000, 250000}, {550000, 100000, 550000, 50000},
        {700000, 10, 0, 0},     {100, 0, 0, 0},                   {-5, 10, 0, 10},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(CopyFilePart("BIG.DAT", "C:\\SRC", "PART.DAT", "C:\\OUT", c.offset, c.length), 1);
        EXPECT_EQ(machine.ReadFile("C:\\OUT\\PART.DAT"), big.substr(c.from, c.count)) << c.offset << " " << c.length;
    }
    EXPECT_EQ(CopyFilePart("NONE.DAT", "C:\\SRC", "PART.DAT", "C:\\OUT", 0, 10), 0);
    // The first read succeeds, so the copy is already under way when it fails; the old target must
    // still stand.
    FaultInjector::FailNth(FileOp::Read, 2);
    EXPECT_EQ(CopyFilePart("BIG.DAT", "C:\\SRC", "OLD.DAT", "C:\\OUT", 0, 600000), 0);
    FaultInjector::Clear();
    EXPECT_EQ(machine.ReadFile("C:\\OUT\\OLD.DAT"), old);
}

// Adds nothing to the fixture: the moves run on the same source and old target.
class MoveFileTest : public FileCopyTest {};

TEST_F(MoveFileTest, RenamesOnTheSameDrive) {
    EXPECT_EQ(MoveFileTo("BIG.DAT", "C:\\SRC", "MOVED.DAT", "C:\\OUT"), 1);
    EXPECT_EQ(machine.ReadFile("C:\\OUT\\MOVED.DAT"), big);
    EXPECT_FALSE(fs::exists(machine.Host("C:\\SRC\\BIG.DAT")));
    // SetUp writes its files after clearing the counts, so the zero also shows that
    // machine.WriteFile is not counted as a write.
    EXPECT_EQ(FaultInjector::Count(FileOp::Write), 0);  // a rename, not a copy
}

TEST_F(MoveFileTest, ARenameOntoAnExistingFileIsReported) {
    // An existing target ends the move: it is not overwritten, and there is no fallback to a copy
    // as after other failed renames.
    EXPECT_EQ(MoveFileTo("BIG.DAT", "C:\\SRC", "OLD.DAT", "C:\\OUT"), 0);
    EXPECT_EQ(machine.ReadFile("C:\\SRC\\BIG.DAT"), big);
    EXPECT_EQ(machine.ReadFile("C:\\OUT\\OLD.DAT"), old);
    EXPECT_EQ(MoveFileTo("NONE.DAT", "C:\\SRC", "X.DAT", "C:\\OUT"), 0);
}

TEST_F(MoveFileTest, CopiesAcrossDrivesAndRemovesTheSourceLast) {
    fs::create_directories(machine.Drive('A'));
    EXPECT_EQ(MoveFileTo("BIG.DAT", "C:\\SRC", "BIG.DAT", "A:\\"), 1);
    EXPECT_EQ(machine.ReadFile("A:\\BIG.DAT"), big);
    EXPECT_FALSE(fs::exists(machine.Host("C:\\SRC\\BIG.DAT")));
    // A count above zero shows that the bytes were copied, in contrast to the move within one
    // drive.
    EXPECT_GT(FaultInjector::Count(FileOp::Write), 0);
}

// The source may go only once the copy stands whole at its target. The target folder already holds
// a file of that name, so each round also shows that this one survives the failure.
TEST_F(MoveFileTest, AFailedCopyKeepsTheSource) {
    fs::create_directories(machine.Drive('D') / "IN");
    machine.WriteFile("D:\\IN\\BIG.DAT", old);
    for (FileOp op : {FileOp::Read, FileOp::Write, FileOp::Sync, FileOp::Rename}) {
        FaultInjector::Clear();
        FaultInjector::FailNth(op, 1);
        EXPECT_EQ(MoveFileTo("BIG.DAT", "C:\\SRC", "BIG.DAT", "D:\\IN"), 0) << static_cast<int>(op);
        FaultInjector::Clear();
        EXPECT_EQ(machine.ReadFile("C:\\SRC\\BIG.DAT"), big);
        EXPECT_EQ(machine.ReadFile("D:\\IN\\BIG.DAT"), old);
    }
    EXPECT_EQ(MoveFileTo("BIG.DAT", "C:\\SRC", "BIG.DAT", "D:\\NOFOLDER"), 0);
    EXPECT_EQ(machine.ReadFile("C:\\SRC\\BIG.DAT"), big);
}

TEST_F(MoveFileTest, ACopyThatComesOutShortKeepsTheSourceAndTheTarget) {
    fs::create_directories(machine.Drive('D') / "IN");
    machine.WriteFile("D:\\IN\\OLD.DAT", old);
    // One target exists and one does not: the first must keep its old bytes, the second must not
    // appear.
    for (const char* name : {"OLD.DAT", "NEW.DAT"}) {
        SCOPED_TRACE(name);
        // The last of the three chunks reaches the disk only in part, and the disk says nothing.
        FaultInjector::Clear();
        FaultInjector::ShortWriteNth(3, 100);
        EXPECT_EQ(MoveFileTo("BIG.DAT", "C:\\SRC", name, "D:\\IN"), 0);
        // Exactly three writes: the short one was the last, and the move did not go on to write
        // the file again.
        EXPECT_EQ(FaultInjector::Count(FileOp::Write), 3);
        FaultInjector::Clear();
        EXPECT_EQ(machine.ReadFile("C:\\SRC\\BIG.DAT"), big);
        EXPECT_EQ(machine.ReadFile("D:\\IN\\OLD.DAT"), old);
        EXPECT_EQ(EntriesIn("D:\\IN"), 1u) << "neither a short copy nor a work file is left";
    }
}

TEST_F(MoveFileTest, AFailedRenameOnOneDriveFallsBackToACopy) {
    // Two host file systems may lie under one drive letter; a rename that fails for another
    // reason than an existing target becomes a copy.
    FaultInjector::FailNth(FileOp::Rename, 1);
    EXPECT_EQ(MoveFileTo("BIG.DAT", "C:\\SRC", "MOVED.DAT", "C:\\OUT"), 1);
    FaultInjector::Clear();
    EXPECT_EQ(machine.ReadFile("C:\\OUT\\MOVED.DAT"), big);
    EXPECT_FALSE(fs::exists(machine.Host("C:\\SRC\\BIG.DAT")));
}

}  // namespace
}  // namespace qv
