/*
 * Checks joining, splitting and classifying of Windows-style paths. The join and split tests work
 * on strings alone and need no files. The kind and existence tests look up Windows paths in a
 * small tree that SetUp builds on drive C before each test, so its entries decide the expected
 * values. One test also writes a drive table, which leads other drive letters and a share to
 * folders of its own.
 */
#include "core/helpers/PathHelpers.h"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

TEST(JoinPathTest, PutsOneBackslashBetweenFolderAndName) {
    EXPECT_EQ(JoinPath("A.TXT", ""), "A.TXT");
    EXPECT_EQ(JoinPath("A.TXT", "C:\\X"), "C:\\X\\A.TXT");
    EXPECT_EQ(JoinPath("A.TXT", "C:\\X\\"), "C:\\X\\A.TXT");
    EXPECT_EQ(JoinPath("A.TXT", "/mnt/x/"), "/mnt/x/A.TXT");
    // An empty name still gets the separator, so the result is a folder ready for a name to be
    // appended.
    EXPECT_EQ(JoinPath("", "C:\\X"), "C:\\X\\");
    // The second byte of a double-byte character may be 0x5C; it is no separator.
    EXPECT_EQ(JoinPath("A.TXT", "C:\\\x81\x5C"), "C:\\\x81\x5C\\A.TXT");
}

TEST(FolderPartTest, KeepsTheSeparator) {
    EXPECT_EQ(FolderPart("C:\\X\\*.TMP"), "C:\\X\\");
    // A drive colon ends the folder part too, and no backslash is added: "C:" and "C:\" are
    // different folders in Windows.
    EXPECT_EQ(FolderPart("C:*.TMP"), "C:");
    EXPECT_EQ(FolderPart("*.TMP"), "");
    EXPECT_EQ(FolderPart("\\\\S\\SH\\A"), "\\\\S\\SH\\");
}

class PathKindTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        machine.WriteFile("C:\\QV3\\PLAIN.TXT", "x");
        machine.WriteFile("C:\\QV3\\LOCKED.TXT", "x");
        fs::permissions(machine.Host("C:\\QV3\\LOCKED.TXT"), fs::perms::owner_write, fs::perm_options::remove);
        fs::create_directories(machine.Host("C:\\QV3\\DATA"));
        fs::create_directories(machine.Drive('C') / "QV3" / "RO");
        fs::permissions(machine.Drive('C') / "QV3" / "RO", fs::perms::owner_write, fs::perm_options::remove);
    }
    // Takes the path by value because GetPathKind changes its argument; the case table's literals
    // stay as written.
    static int Kind(std::string path, bool withFolders) { return GetPathKind(path, withFolders); }
};

TEST_F(PathKindTest, ReportsEachKindOfEntry) {
    struct Case {
        const char* path;
        bool withFolders;
        int kind;
    };
    // Without folders asked for, a folder counts as missing, also when a wildcard finds it: D?TA
    // matches DATA but gives kPathFolder only with the flag set.
    const Case cases[] = {
        {"", true, kPathEmpty},
        {"C:\\QV3\\PLAIN.TXT", false, kPathNormal},
        {"c:\\qv3\\plain.txt", true, kPathNormal},
        {"C:\\QV3\\LOCKED.TXT", false, kPathReadOnly},
        {"C:\\QV3\\DATA", true, kPathFolder},
        {"C:\\QV3\\DATA", false, kPathMissing},
        {"C:\\QV3\\RO", true, kPathFolder},  // a read-only folder is still a folder
        {"C:\\QV3", true, kPathFolder},
        {"C:\\QV3\\NONE.TXT", true, kPathMissing},
        {"C:\\QV3\\P*.TXT", false, kPathNormal},
        {"C:\\QV3\\D?TA", true, kPathFolder},
        {"C:\\QV3\\D?TA", false, kPathMissing},
        {"C:\\QV3\\*.DBF", true, kPathMissing},
        {"Q:\\QV3", true, kPathMissing},  // absent drive
        {"\\\\SERVER\\SHARE\\X", true, kPathMissing},  // unconnected share
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Kind(c.path, c.withFolders), c.kind) << c.path << " " << c.withFolders;
    }
}

TEST_F(PathKindTest, UpperCasesThePathInPlace) {
    // Both bytes of a GB2312 character lie above 0x7F, so upper-casing may change the ASCII
    // letters only.
    std::string path = "c:\\qv3\\" + Gb("数据");
    GetPathKind(path, true);
    EXPECT_EQ(path, "C:\\QV3\\" + Gb("数据"));
}

TEST_F(PathKindTest, FollowsTheDriveTable) {
    const fs::path usb = machine.Root() / "usb0";
    const fs::path share = machine.Root() / "share";
    fs::create_directories(usb / "OUT");
    fs::create_directories(share / "DATA");
    // A drive's line gives its type before the host folder, a share's line the folder alone.
    machine.WriteDrivesIni("A=removable:" + usb.string() + "\nN=remote:" + share.string() +
                           "\nD=fixed:" + (machine.Root() / "missing").string() + "\n\\\\SERVER\\SHARE=" +
                           share.string() + "\n");
    EXPECT_EQ(Kind("A:\\OUT", true), kPathFolder);
    EXPECT_EQ(Kind("N:\\DATA", true), kPathFolder);
    // The share is found whatever its case: the table has it in capitals.
    EXPECT_EQ(Kind("\\\\server\\share\\data", true), kPathFolder);
    EXPECT_EQ(Kind("\\\\SERVER\\SHARE", true), kPathFolder);
    EXPECT_EQ(Kind("D:\\", true), kPathMissing);  // mapped, but its folder is not there
}

TEST_F(PathKindTest, FileExistsInSeesFilesAndFolders) {
    EXPECT_TRUE(FileExistsIn("PLAIN.TXT", "C:\\QV3"));
    EXPECT_TRUE(FileExistsIn("plain.txt", "C:\\QV3\\"));
    EXPECT_TRUE(FileExistsIn("DATA", "C:\\QV3"));
    EXPECT_FALSE(FileExistsIn("NONE.TXT", "C:\\QV3"));
    EXPECT_FALSE(FileExistsIn("PLAIN.TXT", "Q:\\QV3"));
}

}  // namespace
}  // namespace qv
