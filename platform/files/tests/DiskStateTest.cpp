// Floppy drives: a mapped removable drive holds a disk only while mounted, the machine root's
// own A and B folders whenever they exist, and a folder that cannot be read is a bad disk.


#include <filesystem>

#include <gtest/gtest.h>

#include "platform/files/DiskState.h"
#include "platform/files/DriveTable.h"
#include "testing/EachReadFailing.h"
#include "testing/MachineRoot.h"
#include "testing/Unprivileged.h"

namespace qv::files {
namespace {


class DiskStateTest : public test::MachineRootTest {};

TEST_F(DiskStateTest, MappedDrivesHoldADiskOnlyWhileMounted) {
    // The folder's name holds a blank, which a mount table writes as the octal escape \040.
    const std::filesystem::path usb = machine.Root() / "media" / "usb 0";
    std::filesystem::create_directories(usb);
    machine.WriteDrivesIni("A=removable:" + usb.string() + "\n");
    // Ends in usb\0400: the escape is exactly three digits, \040, and the last 0 belongs to the
    // name, giving "usb 0". A decoder that took all four digits would miss the folder.
    const std::string escaped = (machine.Root() / "media").string() + "/usb\\0400";
    struct Case {
        const char* what;
        std::string mounts;
        DiskState state;
    };
    // The third row mounts only the parent folder: the mount point has to be the mapped folder
    // itself, since a disk mounted above it says nothing of this drive.
    const Case cases[] = {
        {"nothing mounted", "proc /proc proc rw 0 0\n", DiskState::NotReady},
        {"mounted, blank escaped", "/dev/sdb1 " + escaped + " vfat rw 0 0\n", DiskState::Ready},
        {"a folder above it mounted", "/dev/sdb1 " + (machine.Root() / "media").string() + " vfat rw 0 0\n",
         DiskState::NotReady},
        {"empty table", "", DiskState::NotReady},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FloppyDiskState('A', c.mounts), c.state) << c.what;
        EXPECT_EQ(FloppyDiskState('a', c.mounts), c.state) << c.what;
    }
    // The mount line stays as in the Ready case and only the folder goes, so the missing folder
    // alone decides the answer.
    std::filesystem::remove(usb);
    EXPECT_EQ(FloppyDiskState('A', "/dev/sdb1 " + escaped + " vfat rw 0 0\n"), DiskState::NotReady)
        << "a mapped folder that is gone";
}

// A mount table that does not read says nothing of the disk: not "no disk in the drive".
TEST_F(DiskStateTest, AMountTableThatDoesNotReadIsNoMissingDisk) {
    const std::filesystem::path usb = machine.Root() / "media" / "usb0";
    std::filesystem::create_directories(usb);
    machine.WriteDrivesIni("A=removable:" + usb.string() + "\n");
    // The first callback holds the answer when the mount table reads, the second the answer when a
    // read of it fails.
    const int reads = test::FailEachReadInTurn([] { EXPECT_EQ(FloppyDiskState('A'), DiskState::NotReady) << "not mounted"; },
                                               [](int) { EXPECT_EQ(FloppyDiskState('A'), DiskState::Unreadable); });
    // With no read counted, the failing case would not have been checked at all and the test would
    // pass for nothing.
    EXPECT_GT(reads, 0);
}

TEST_F(DiskStateTest, TheRootsOwnFolderIsADiskWhenItExists) {
    // No drives.ini is written here, so the test reloads the table itself to have B stand for the
    // root's own folder.
    DriveTable::Instance().Reload();
    EXPECT_EQ(FloppyDiskState('B', ""), DiskState::NotReady);
    std::filesystem::create_directories(machine.Root() / "B");
    // The mount table is empty, yet the disk is ready: the root's own folder needs no mount. No
    // reload comes in between, so the folder is looked for at the time of the call.
    EXPECT_EQ(FloppyDiskState('B', ""), DiskState::Ready);
    EXPECT_EQ(FloppyDiskState('?', ""), DiskState::NotReady);
}

TEST_F(DiskStateTest, AFolderThatCannotBeReadIsABadDisk) {
    std::filesystem::create_directories(machine.Root() / "A");
    DriveTable::Instance().Reload();
    std::filesystem::permissions(machine.Root() / "A", std::filesystem::perms::none);
    // Permission bits do not stop a privileged user, so the check has to run without privileges or
    // the folder would still read.
    test::RunUnprivileged(machine, [] { EXPECT_EQ(FloppyDiskState('A', ""), DiskState::Unreadable); });
    // Gives the owner access again, without which an ordinary user could not empty the folder
    // afterwards.
    std::filesystem::permissions(machine.Root() / "A", std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace qv::files
