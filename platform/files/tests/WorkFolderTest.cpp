// A work folder is its process's while it lives: a first look at its folder leaves it; once the
// process has ended (a cut), the next start's first look removes it with what it holds, and never
// lists it.

#include "platform/files/WorkFolder.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/files/CommitRecovery.h"
#include "platform/files/DirectorySearch.h"
#include "platform/files/HostPath.h"
#include "platform/files/WorkNames.h"
#include "testing/MachineRoot.h"

namespace qv::files {
namespace {

namespace fs = std::filesystem;

class WorkFolderTest : public test::MachineRootTest {
protected:
    void SetUp() override { machine.WriteFile("C:\\T\\DATA\\A.043", "data"); }

    // The names in DATA after the next start's first look at it.
    std::vector<std::string> ListedAsNextStart() const {
        ForgetTouchedFolders();
        const DirListing listing = ListDirectory("C:\\T\\DATA\\*.*", true);
        EXPECT_FALSE(listing.Failed());
        std::vector<std::string> names;
        for (const DirEntry& e : listing.entries) names.push_back(e.name);
        return names;
    }
    std::vector<std::string> OnDisk() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(machine.Host("C:\\T\\DATA\\"))) names.push_back(e.path().filename().string());
        return names;
    }
};

TEST_F(WorkFolderTest, ItsOwnProcessKeepsItAndItGoesWhenDone) {
    std::string path;
    {
        const WorkFolder work("C:\\T\\DATA\\");
        ASSERT_TRUE(work.Made());
        path = work.Path();
        machine.WriteFile(path + "A.043", "on its way");
        EXPECT_TRUE(IsWorkFileName((machine.Host(path) / "").parent_path().filename().string())) << path;
        EXPECT_EQ(ListedAsNextStart(), std::vector<std::string>{"A.043"});
        EXPECT_EQ(machine.ReadFile(path + "A.043"), "on its way") << "a live work folder stays";
    }
    EXPECT_EQ(OnDisk(), std::vector<std::string>{"A.043"});
}

TEST_F(WorkFolderTest, OneLeftByAnEndedProcessIsRemovedAtTheNextStart) {
    const pid_t child = ::fork();
    if (child == 0) {
        const WorkFolder work("C:\\T\\DATA\\");
        machine.WriteFile(work.Path() + "A.043", "on its way");
        ::_exit(work.Made() ? 0 : 1);  // ended as a cut ends it: nothing removed
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(OnDisk().size(), 2u);
    EXPECT_EQ(ListedAsNextStart(), std::vector<std::string>{"A.043"});
    EXPECT_EQ(OnDisk(), std::vector<std::string>{"A.043"});
    EXPECT_EQ(machine.ReadFile("C:\\T\\DATA\\A.043"), "data");
}

}  // namespace
}  // namespace qv::files
