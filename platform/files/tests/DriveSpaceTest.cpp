// A drive's free bytes: the test capacity less the files rounded to 512, a real query otherwise,
// and the write probe that tells a protected disk from one that cannot be written for another reason.

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/files/DriveSpace.h"
#include "testing/MachineRoot.h"
#include "testing/Unprivileged.h"

namespace qv::files {
namespace {

class DriveSpaceTest : public test::MachineRootTest {
protected:
    // The capacity set for a test is not held by the fixture object, so it is taken back here,
    // also when an assertion ended the test early. Otherwise later tests would get the made-up
    // figure for drive A.
    ~DriveSpaceTest() override { SetDriveCapacityForTests('A', std::nullopt); }
    void Write(const std::filesystem::path& path, std::size_t bytes) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
    }
};

TEST_F(DriveSpaceTest, CapacityLessFilesRoundedTo512) {
    const auto a = machine.Drive('A');
    // Set with a small letter and read with a capital one: both mean the same drive.
    SetDriveCapacityForTests('a', 10000);
    EXPECT_EQ(DriveFreeBytes('A').freeBytes, 10000);
    Write(a / "ONE", 1);
    Write(a / "TWO", 512);
    Write(a / "SUB" / "THREE", 513);
    // One byte takes a full 512, 512 bytes take just 512, and 513 take 1024, so 10000 - 2048 =
    // 7952 is left. THREE lies in a subfolder, so the count goes down the tree.
    EXPECT_EQ(DriveFreeBytes('A').freeBytes, 10000 - 512 - 512 - 1024);
    Write(a / "BIG", 20000);
    EXPECT_EQ(DriveFreeBytes('A').freeBytes, 0) << "a disk over its capacity has no room, not a negative one";
    SetDriveCapacityForTests('A', std::nullopt);
    // With the capacity taken back, the figure comes from the host, which must have some room left
    // for this check to pass.
    EXPECT_GT(DriveFreeBytes('A').freeBytes, 0);
}

TEST_F(DriveSpaceTest, AbsentDriveIsAnError) {
    EXPECT_NE(DriveFreeBytes('Q').error, 0);
    EXPECT_EQ(ProbeWritable("Q:\\$$$.$$$"), ENOENT);
}

TEST_F(DriveSpaceTest, ProbeLeavesNothingAndReportsProtection) {
    const auto a = machine.Drive('A');
    EXPECT_EQ(ProbeWritable("A:\\$$$.$$$"), 0);
    EXPECT_FALSE(std::filesystem::exists(a / "$$$.$$$"));
    // Reading and entering stay allowed, so the probe reaches the folder and fails only at making
    // its file.
    std::filesystem::permissions(a, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                        std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    test::RunUnprivileged(machine, [] {
        const int error = ProbeWritable("A:\\$$$.$$$");
        // Hosts may refuse a write with different codes, so each of the three that mean protection
        // is accepted.
        EXPECT_TRUE(error == EACCES || error == EPERM || error == EROFS) << error;
    });
    std::filesystem::permissions(a, std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace qv::files
