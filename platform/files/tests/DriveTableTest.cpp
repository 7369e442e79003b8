/*
 * Checks how drive letters and network shares become host folders, with and without a drives.ini
 * in the machine root. A test lays out folders, often writes a drives.ini, and then asks the one
 * shared DriveTable for folders, kinds and present letters. Mappings stay as they were last
 * loaded, while the existence of a folder is looked at with each question. A test that deletes the
 * file or changes the environment therefore has to call Reload before the table shows it.
 */
#include "platform/files/DriveTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "platform/files/HostPath.h"
#include "testing/EachReadFailing.h"
#include "testing/MachineRoot.h"

namespace qv::files {
namespace {

namespace fs = std::filesystem;

class DriveTableTest : public test::MachineRootTest {
protected:
    // The table is one instance for the whole process, so what a test loads into it outlives the
    // fixture.
    DriveTable& table = DriveTable::Instance();
};

TEST_F(DriveTableTest, UnmappedLettersAreFoldersUnderTheRoot) {
    EXPECT_EQ(table.MachineRoot(), machine.Root());
    EXPECT_EQ(table.ProgramDrive(), 'C');
    EXPECT_EQ(table.DriveFolder('C'), machine.Root() / "C");
    EXPECT_EQ(table.DriveFolder('d'), machine.Root() / "D");  // either case, folder upper case
    // No value means that the character is no drive letter. A letter without a folder still gets a
    // path, as D does above, and only Kind tells that the drive is absent.
    EXPECT_EQ(table.DriveFolder('1'), std::nullopt);
    EXPECT_EQ(table.Kind('C'), DriveKind::Fixed);
    EXPECT_EQ(table.Kind('c'), DriveKind::Fixed);
    EXPECT_EQ(table.Kind('D'), DriveKind::Absent);  // no folder yet
    EXPECT_EQ(table.Kind('?'), DriveKind::Absent);
    EXPECT_EQ(table.PresentDrives(), "C");

    machine.Drive('A');
    machine.Drive('B');
    machine.Drive('D');
    // Without a mapping the kind follows from the letter: A and B are removable, while C and D are
    // fixed.
    EXPECT_EQ(table.Kind('A'), DriveKind::Removable);
    EXPECT_EQ(table.Kind('B'), DriveKind::Removable);
    EXPECT_EQ(table.Kind('D'), DriveKind::Fixed);
    EXPECT_EQ(table.PresentDrives(), "ABCD");

    // A plain file in place of the folder is no drive.
    std::ofstream(machine.Root() / "E") << "x";
    EXPECT_EQ(table.Kind('E'), DriveKind::Absent);
}

TEST_F(DriveTableTest, ReadsMappingsAndSkipsWhatItCannotRead) {
    const fs::path usb = machine.Root() / "media" / "usb0";
    const fs::path net = machine.Root() / "net";
    const fs::path cd = machine.Root() / "cd";
    const fs::path data = machine.Root() / "data";
    for (const auto& p : {usb, net, cd, data}) fs::create_directories(p);
    // F and G get folders under the root because their lines below are ignored; the fallback then
    // shows as a fixed drive and not as an absent one.
    machine.Drive('F');
    machine.Drive('G');

    // Mixes CRLF and LF line ends, blanks around '=' and ':', and both cases for letters and
    // kinds; none of these may change the meaning of a line.
    machine.WriteDrivesIni(
        "; machine layout\r\n"
        "# another comment\n"
        "\n"
        "   program = d  \n"
        "A=removable:" + usb.string() + "\n"
        "n = REMOTE : " + net.string() + "\r\n"
        "E=cdrom:" + cd.string() + "\n"
        "D=fixed:" + data.string() + "\n"
        "F=tape:/nowhere\n"          // unknown kind: line ignored, F stays the root's folder
        "G=fixed\n"                  // no folder: ignored
        "H=fixed:" + (machine.Root() / "missing").string() + "\n"
        "garbage line\n"
        "=fixed:/x\n"
        "XY=fixed:/x\n");

    EXPECT_EQ(table.ProgramDrive(), 'D');
    // H and F differ on purpose. H has a valid line whose folder is missing, so it keeps the
    // mapped path but is absent; F has an unknown kind, so its line counts for nothing and the
    // root's folder is used.
    struct Case {
        char letter;
        DriveKind kind;
        fs::path folder;
    } cases[] = {
        {'A', DriveKind::Removable, usb},
        {'N', DriveKind::Remote, net},
        {'E', DriveKind::CdRom, cd},
        {'D', DriveKind::Fixed, data},
        {'F', DriveKind::Fixed, machine.Root() / "F"},
        {'G', DriveKind::Fixed, machine.Root() / "G"},
        {'H', DriveKind::Absent, machine.Root() / "missing"},
        {'B', DriveKind::Absent, machine.Root() / "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.letter));
        EXPECT_EQ(table.Kind(c.letter), c.kind);
        EXPECT_EQ(table.DriveFolder(c.letter), c.folder);
    }
    // C is in the list though no line names it, because its folder exists under the root. H and B
    // have no folder and are left out.
    EXPECT_EQ(table.PresentDrives(), "ACDEFGN");
}

// A drives.ini whose read fails, at whichever read, maps no drive at all: a removable or
// network drive it lists must not turn into a local folder under the root, nor may the
// letters it leaves out.
TEST_F(DriveTableTest, ADriveTableThatDoesNotReadLeavesEveryDriveAbsent) {
    const fs::path usb = machine.Root() / "usb";
    fs::create_directories(usb);
    // A and C exist as local folders, so a wrong fallback to the root would show up as a present
    // drive.
    machine.Drive('A');
    machine.Drive('C');
    // The long comment line puts A and N far apart, so that the file takes more than one read. A
    // failure can then come after the line for A has been read, and even so A must not stay
    // mapped.
    machine.WriteDrivesIni("A=removable:" + usb.string() + "\n" + std::string(70000, ';') + "\nN=remote:net\n");
    const int reads = test::FailEachReadInTurn(
        [&] {
            // The reload belongs inside the callback: it is what reads drives.ini, and so what can
            // meet the failing read.
            table.Reload();
            EXPECT_FALSE(table.Unread());
            EXPECT_EQ(table.DriveFolder('A'), usb);
        },
        [&](int) {
            table.Reload();
            EXPECT_TRUE(table.Unread());
            for (const char letter : {'A', 'C', 'N'}) {
                EXPECT_EQ(table.DriveFolder(letter), std::nullopt) << letter;
                EXPECT_EQ(table.Kind(letter), DriveKind::Absent) << letter;
            }
            EXPECT_EQ(table.PresentDrives(), "");
            EXPECT_FALSE(table.CreateProgramDrive());
            // The way back fails as well: a host path below C gets no drive path while the table
            // is unread.
            EXPECT_FALSE(ToWindowsPath(machine.Root() / "C" / "X").has_value());
        });
    EXPECT_GT(reads, 1) << "the fixture spans several reads";
    // A failed read does not stick: the next good reload clears the Unread mark and brings the
    // mappings back.
    table.Reload();
    EXPECT_FALSE(table.Unread());
    EXPECT_EQ(table.DriveFolder('A'), usb);
}

TEST_F(DriveTableTest, MappedDriveWithoutItsFolderIsAbsentEvenIfTheRootHasOne) {
    machine.Drive('D');
    machine.WriteDrivesIni("D=fixed:" + (machine.Root() / "unmounted").string() + "\n");
    // The root has a D folder of its own, but a mapped letter does not fall back to it. Otherwise
    // files meant for an unmounted disk would end up in a local folder.
    EXPECT_EQ(table.Kind('D'), DriveKind::Absent);
    fs::create_directories(machine.Root() / "unmounted");
    EXPECT_EQ(table.Kind('D'), DriveKind::Fixed);  // looked at each time, no reload needed
}

TEST_F(DriveTableTest, RelativeFolderIsTakenFromTheMachineRoot) {
    fs::create_directories(machine.Root() / "disks" / "d");
    // A relative folder is joined to the machine root, so the result does not depend on the
    // directory the program was started in.
    machine.WriteDrivesIni("D=fixed:disks/d\n");
    EXPECT_EQ(table.DriveFolder('D'), machine.Root() / "disks" / "d");
    EXPECT_EQ(table.Kind('D'), DriveKind::Fixed);
}

TEST_F(DriveTableTest, SharesAreFoundWhateverTheirCase) {
    const fs::path share = machine.Root() / "share";
    // This key ends in a backslash and has mixed case. The lookups below leave the backslash out,
    // add it, or use a slash between server and share, and all reach the same folder.
    machine.WriteDrivesIni("\\\\Server\\Reports\\ = " + share.string() + "\n"
                           "\\\\lonely=/x\n"            // no share part: ignored
                           "\\\\a\\b\\c=/x\n");         // a folder is no share: ignored
    EXPECT_EQ(table.ShareFolder("\\\\SERVER\\REPORTS"), share);
    EXPECT_EQ(table.ShareFolder("\\\\server\\reports\\"), share);
    EXPECT_EQ(table.ShareFolder("\\\\server/reports"), share);
    EXPECT_EQ(table.ShareFolder("\\\\SERVER\\OTHER"), std::nullopt);
    EXPECT_EQ(table.ShareFolder("\\\\LONELY"), std::nullopt);
    EXPECT_EQ(table.ShareFolder("\\\\A\\B\\C"), std::nullopt);
    EXPECT_EQ(table.Shares().size(), 1u);
}

TEST_F(DriveTableTest, ReloadForgetsTheOldTable) {
    fs::create_directories(machine.Root() / "data");
    machine.WriteDrivesIni("program=D\nD=remote:" + (machine.Root() / "data").string() + "\n");
    EXPECT_EQ(table.Kind('D'), DriveKind::Remote);
    // The mappings are already loaded, so removing the file is followed by a reload to make the
    // table forget them. The program drive then returns to C, and D to its path under the root.
    fs::remove(machine.Root() / "drives.ini");
    table.Reload();
    EXPECT_EQ(table.ProgramDrive(), 'C');
    EXPECT_EQ(table.DriveFolder('D'), machine.Root() / "D");
}

// Sets an environment variable for the life of the object.
class EnvOverride {
public:
    // Keeps the pointer and not a copy of the name, so the name must outlive the object; string
    // literals do.
    EnvOverride(const char* name, const char* value) : name_(name) {
        // Copies the old value at once, because the text getenv points to may change or go away
        // when the variable is set.
        if (const char* old = std::getenv(name)) old_ = old;
        // A null value removes the variable for the time being, which is not the same as setting
        // it to an empty text.
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~EnvOverride() {
        // No stored value means that the variable did not exist before, so it is removed again
        // rather than left empty.
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(DriveTableTest, WithoutQvMachineTheRootIsInTheHomeFolder) {
    {
        // HOME points into the test's own root, so the path worked out from it is known and stays
        // away from the user's real home folder.
        EnvOverride home("HOME", machine.Root().c_str());
        EnvOverride noMachine("QV_MACHINE", nullptr);
        // The machine root is worked out at a reload, so this must run while both overrides are
        // alive.
        table.Reload();
        EXPECT_EQ(table.MachineRoot(), machine.Root() / ".local" / "share" / "qv");
    }
    // The block has ended and both variables are restored; without this reload the shared table
    // would keep the home-based root for later tests.
    table.Reload();
    EXPECT_EQ(table.MachineRoot(), machine.Root());
}

}  // namespace
}  // namespace qv::files
