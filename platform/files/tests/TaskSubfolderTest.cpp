/*
 * Checks that writing a file into a missing sub-folder directly below a task folder makes that
 * sub-folder, whether by a shared open, a replacing write or a rename. The fixture provides two
 * task folders without sub-folders and one plain folder. Tables of cases then run the writers
 * against them, and a missing folder anywhere else must stay an error that leaves nothing behind.
 */
#include "platform/files/TaskSubfolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/ShareMode.h"
#include "testing/MachineRoot.h"

namespace qv::files {
namespace {

namespace fs = std::filesystem;

class TaskSubfolderTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        // Task folders that lost their empty sub-folders on the way; one of them in lower case.
        fs::create_directories(machine.Host("C:\\QV3\\TASKS\\T1.QF3"));
        // Made through the host path to keep the name in lower case; the cases ask for it as
        // T2.QH3, so the match must ignore case.
        fs::create_directories(machine.Root() / "C" / "t2.qh3");
        fs::create_directories(machine.Host("C:\\QV3\\PLAIN"));
    }
    bool IsFolder(std::string_view winPath) const { return fs::is_directory(machine.Host(winPath)); }
    bool Exists(std::string_view winPath) const { return fs::exists(machine.Host(winPath)); }
};

// Gives 0 on success, otherwise the negative errno of the open or the result of the close.
int CreateShared(std::string_view winPath) {
    const HostPath host = ToHostPath(winPath);
    const int fd = OpenShared(host.path, Access::ReadWrite, Disposition::CreateAlways, Share::DenyNone);
    return fd < 0 ? fd : CloseShared(fd);
}

bool Replace(std::string_view winPath) { return WriteFileReplacing(winPath, "new"); }

TEST_F(TaskSubfolderTest, TheFirstFileWrittenIntoAMissingSubfolderOfATaskMakesIt) {
    const struct {
        const char* name;
        const char* file;
        // A std::function, so that lambdas of different types and a plain function fit in one
        // table.
        std::function<bool(std::string_view)> write;
    } cases[] = {
        {"record file made in ANAL", "C:\\QV3\\TASKS\\T1.QF3\\ANAL\\BT.CSB", [](auto p) { return CreateShared(p) == 0; }},
        {"file replaced in JSTJ", "C:\\QV3\\TASKS\\T1.QF3\\JSTJ\\A.JBB", Replace},
        {"aggregation task in lower case", "C:\\T2.QH3\\SING\\BT.DBB", Replace},
        {"opened always in DATA", "C:\\T2.QH3\\DATA\\X.DAT",
         [](auto p) {
             const int fd = OpenShared(ToHostPath(p).path, Access::Write, Disposition::OpenAlways, Share::DenyNone);
             return fd >= 0 && CloseShared(fd) == 0;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.write(c.file));
        EXPECT_TRUE(Exists(c.file));
    }
}

TEST_F(TaskSubfolderTest, AMovedFileTakesItsMissingTaskSubfolderWithIt) {
    machine.WriteFile("C:\\QV3\\TEMP\\M.$$$", "member");
    ASSERT_EQ(RenameFile(machine.Host("C:\\QV3\\TEMP\\M.$$$"), machine.Host("C:\\QV3\\TASKS\\T1.QF3\\PARA\\BT.FHB")), 0);
    EXPECT_EQ(machine.ReadFile("C:\\QV3\\TASKS\\T1.QF3\\PARA\\BT.FHB"), "member");
}

TEST_F(TaskSubfolderTest, AMissingFolderElsewhereStaysAnError) {
    const struct {
        const char* name;
        const char* file;
        // The topmost folder that must not appear. For DATA\DATA that is the outer DATA: it could
        // be made by itself, but must not be left behind when the write below it fails.
        const char* notMade;
    } cases[] = {
        {"outside any task", "C:\\QV3\\PLAIN\\GONE\\X.DAT", "C:\\QV3\\PLAIN\\GONE"},
        {"the task folder itself missing", "C:\\QV3\\TASKS\\T9.QF3\\PARA\\X.DAT", "C:\\QV3\\TASKS\\T9.QF3"},
        {"two levels below the task", "C:\\QV3\\TASKS\\T1.QF3\\DATA\\DATA\\X.DAT", "C:\\QV3\\TASKS\\T1.QF3\\DATA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both ways of writing are tried on each path; only the shared open tells the reason,
        // Replace just gives false.
        EXPECT_EQ(CreateShared(c.file), -ENOENT);
        EXPECT_FALSE(Replace(c.file));
        EXPECT_FALSE(Exists(c.notMade));
    }
    // Reading a file that is not there makes nothing.
    EXPECT_EQ(OpenShared(ToHostPath("C:\\QV3\\TASKS\\T1.QF3\\CODE\\X.99C").path, Access::Read,
                         Disposition::OpenExisting, Share::DenyNone),
              -ENOENT);
    EXPECT_FALSE(Exists("C:\\QV3\\TASKS\\T1.QF3\\CODE"));
}

}  // namespace
}  // namespace qv::files
