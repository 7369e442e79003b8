/*
 * Checks that replacing a file leaves either the whole old content or the whole new content, never
 * a mixture or a stray work file. The fixture puts kOld in the target before each test. Tests then
 * either call WriteFileReplacing for the whole job or take the steps by hand: construct a
 * ReplaceFile, write to its WorkPath, then Commit. Outcomes are judged from the target's content
 * and from a listing of its folder. FaultInjector is shared static state, so it is cleared around
 * each test.
 */
#include "platform/files/ReplaceFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "testing/MachineRoot.h"

namespace qv::files {
namespace {

namespace fs = std::filesystem;

const std::string kTarget = "C:\\QV3\\TASKS.DAT";
const std::string kOld = "old content that must survive";

// "~QV", five upper-case letters or digits, ".$$$", in `folder`.
bool IsWorkName(const std::string& path, const std::string& folder) {
    if (!path.starts_with(folder)) return false;
    const std::string name = path.substr(folder.size());
    // The size test comes first because it keeps begin() + 8 below in range: 3 bytes of prefix, 5
    // of name and 4 of extension make 12.
    if (name.size() != 12 || !name.starts_with("~QV") || !name.ends_with(".$$$")) return false;
    return std::all_of(name.begin() + 3, name.begin() + 8, [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

class ReplaceFileTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        FaultInjector::Clear();
        machine.WriteFile(kTarget, kOld);
    }
    void TearDown() override { FaultInjector::Clear(); }

    // Names in the target's folder.
    std::vector<std::string> Folder() const {
        // A leftover work file shows up here as an extra name. The names are sorted because
        // directory iteration has no fixed order.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(machine.Root() / "C" / "QV3")) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // Comes to 9890 bytes: 7 fixed bytes in each of 1000 lines plus 2890 digits. The disk-full
    // test sets its limits from this size.
    static std::string NewContent() {
        std::string s;
        for (int i = 0; i < 1000; ++i) s += "line " + std::to_string(i) + "\r\n";
        return s;
    }
};

TEST_F(ReplaceFileTest, WritesNewFilesAndReplacesOldOnes) {
    EXPECT_TRUE(WriteFileReplacing("C:\\QV3\\NEW.DAT", "fresh"));
    EXPECT_EQ(machine.ReadFile("C:\\QV3\\NEW.DAT"), "fresh");
    EXPECT_TRUE(WriteFileReplacing(kTarget, NewContent()));
    EXPECT_EQ(machine.ReadFile(kTarget), NewContent());
    EXPECT_TRUE(WriteFileReplacing(kTarget, ""));
    EXPECT_EQ(machine.ReadFile(kTarget), "");
    EXPECT_EQ(Folder(), (std::vector<std::string>{"NEW.DAT", "TASKS.DAT"}));
}

TEST_F(ReplaceFileTest, ReplacesAnExistingFileOfAnotherCaseInPlace) {
    EXPECT_TRUE(WriteFileReplacing("c:\\qv3\\tasks.dat", "new"));
    // On a case-sensitive host, writing under the name as given would add a second entry,
    // tasks.dat, beside this one.
    EXPECT_EQ(Folder(), std::vector<std::string>{"TASKS.DAT"});
    EXPECT_EQ(machine.ReadFile(kTarget), "new");
}

TEST_F(ReplaceFileTest, WorkFileIsAFreshEightThreeNameBesideTheTarget) {
    ReplaceFile first(kTarget);
    ReplaceFile second(kTarget);
    EXPECT_EQ(first.Target(), kTarget);
    EXPECT_TRUE(IsWorkName(first.WorkPath(), "C:\\QV3\\")) << first.WorkPath();
    // Both objects are alive for the same target, so a shared name would let one overwrite or
    // remove the other's work file.
    EXPECT_NE(first.WorkPath(), second.WorkPath());
    // The folder part is kept exactly as written, down to nothing for a bare name or just "D:" for
    // a drive-relative one.
    EXPECT_TRUE(IsWorkName(ReplaceFile("X.DAT").WorkPath(), ""));
    EXPECT_TRUE(IsWorkName(ReplaceFile("D:X.DAT").WorkPath(), "D:"));
    EXPECT_TRUE(IsWorkName(ReplaceFile("/srv/qv/X.DAT").WorkPath(), "/srv/qv/"));
}

TEST_F(ReplaceFileTest, UncommittedWorkFileIsRemoved) {
    std::string work;
    {
        ReplaceFile replace(kTarget);
        work = replace.WorkPath();
        machine.WriteFile(work, "half written");
        // Proves the file was there, so its absence after the block is the destructor's doing.
        EXPECT_TRUE(fs::exists(machine.Host(work)));
    }
    EXPECT_FALSE(fs::exists(machine.Host(work)));
    EXPECT_EQ(machine.ReadFile(kTarget), kOld);
}

TEST_F(ReplaceFileTest, CommitMovesTheWorkFileOverTheTargetOnce) {
    ReplaceFile replace(kTarget);
    machine.WriteFile(replace.WorkPath(), "new");
    ASSERT_TRUE(replace.Commit());
    EXPECT_EQ(machine.ReadFile(kTarget), "new");
    EXPECT_EQ(Folder(), std::vector<std::string>{"TASKS.DAT"});
    // A commit succeeds once per object; a repeat reports failure and leaves the new content
    // alone.
    EXPECT_FALSE(replace.Commit());
    EXPECT_EQ(machine.ReadFile(kTarget), "new");
}

TEST_F(ReplaceFileTest, CommitWithoutAWorkFileLeavesTheTarget) {
    ReplaceFile replace(kTarget);
    EXPECT_FALSE(replace.Commit());
    EXPECT_EQ(machine.ReadFile(kTarget), kOld);
}

TEST_F(ReplaceFileTest, RefusesWhereThereIsNoFolderOrDrive) {
    EXPECT_FALSE(WriteFileReplacing("C:\\NOFOLDER\\X.DAT", "x"));
    EXPECT_FALSE(fs::exists(machine.Root() / "C" / "NOFOLDER"));
    EXPECT_FALSE(WriteFileReplacing("Q:\\X.DAT", "x"));
    // Refused for the ".." itself, although the drive and the folder named before it exist.
    EXPECT_FALSE(WriteFileReplacing("C:\\QV3\\..\\X.DAT", "x"));
    // A folder in the target's place is not replaced by a file.
    fs::create_directories(machine.Root() / "C" / "QV3" / "SUB");
    EXPECT_FALSE(WriteFileReplacing("C:\\QV3\\SUB", "x"));
    EXPECT_TRUE(fs::is_directory(machine.Root() / "C" / "QV3" / "SUB"));
    EXPECT_EQ(Folder(), (std::vector<std::string>{"SUB", "TASKS.DAT"}));
}

// Fails the Nth operation of a kind, N = 1, 2, ... until the replacement gets through; after each
// failure the old file must be whole and no work file left behind.
TEST_F(ReplaceFileTest, AFailureAtAnyStepLeavesTheOldFile) {
    for (FileOp op : {FileOp::Any, FileOp::Write, FileOp::Sync, FileOp::Rename}) {
        for (bool persistent : {false, true}) {
            int n = 1;
            for (;; ++n) {
                SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(op) << " n " << n
                                                << (persistent ? " persistent" : ""));
                ASSERT_LT(n, 20) << "never got through";
                // Needed on each round: the previous fault kind ended with a success, which left
                // the new content in the target.
                machine.WriteFile(kTarget, kOld);
                FaultInjector::Clear();
                FaultInjector::FailNth(op, n, persistent);
                const bool ok = WriteFileReplacing(kTarget, NewContent());
                // Holds for both outcomes, so it is checked before looking at ok.
                EXPECT_EQ(Folder(), std::vector<std::string>{"TASKS.DAT"});
                if (ok) {
                    EXPECT_EQ(machine.ReadFile(kTarget), NewContent());
                    break;
                }
                EXPECT_EQ(machine.ReadFile(kTarget), kOld);
            }
            // The loop ends at the first n beyond the operations made: with three of a kind, n = 1
            // to 3 fail and n = 4 gets through. Ending at 1 would mean that no fault was ever hit.
            EXPECT_GT(n, 1) << "the first operation of the kind was not reached";
        }
    }
}

TEST_F(ReplaceFileTest, AFullDiskLeavesTheOldFile) {
    const std::string content = NewContent();
    // One byte short, 9889 of 9890, so the failure comes at the very end of the content.
    FaultInjector::DiskFullAfter(static_cast<long long>(content.size()) - 1);
    EXPECT_FALSE(WriteFileReplacing(kTarget, content));
    EXPECT_EQ(machine.ReadFile(kTarget), kOld);
    EXPECT_EQ(Folder(), std::vector<std::string>{"TASKS.DAT"});

    // A limit of exactly the content's size must be enough, and the bytes of the failed attempt
    // must not count against it.
    FaultInjector::DiskFullAfter(static_cast<long long>(content.size()));
    EXPECT_TRUE(WriteFileReplacing(kTarget, content));
    EXPECT_EQ(machine.ReadFile(kTarget), content);
}

}  // namespace
}  // namespace qv::files
