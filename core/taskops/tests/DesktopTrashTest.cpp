// The desktop's trash: where an entry goes, what its .trashinfo says, names already taken, the
// trash at the top of another file system, and a move that fails.

#include "core/taskops/DesktopTrash.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <regex>

#include <gtest/gtest.h>

#include "core/taskops/tests/TaskManagerFixture.h"
#include "platform/files/FileIo.h"

namespace qv::files {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DesktopTrashTest : public test::TaskManagerTest {};

TEST_F(DesktopTrashTest, AFolderGoesToTheHomeTrashWithItsInfo) {
    machine.WriteFile(Gb("C:\\QV3\\分户任务\\ABC.QF3\\DATA\\A.03D"), "data");
    const fs::path original = fs::absolute(Host(Gb("C:\\QV3\\分户任务\\ABC.QF3")));
    EXPECT_EQ(TrashFolderFor(original), HomeTrash());

    ASSERT_TRUE(MoveToTrash(Gb("C:\\QV3\\分户任务\\ABC.QF3\\")));
    EXPECT_FALSE(fs::exists(original));
    EXPECT_EQ(Slurp(HomeTrash() / "files" / "ABC.QF3" / "DATA" / "A.03D"), "data");
    const std::string info = Slurp(HomeTrash() / "info" / "ABC.QF3.trashinfo");
    // The original path, absolute, with the bytes outside the plain set percent-encoded.
    const std::string expectedPath = (original.parent_path().parent_path() / "%E5%88%86%E6%88%B7%E4%BB%BB%E5%8A%A1" /
                                      "ABC.QF3").string();
    EXPECT_TRUE(std::regex_match(info, std::regex("\\[Trash Info\\]\nPath=(.*)\nDeletionDate=2004-03-07T09:05:00\n")))
        << info << " (the test moment, testing/TestClock.h)";
    EXPECT_NE(info.find("Path=" + expectedPath + "\n"), std::string::npos) << info;
}

TEST_F(DesktopTrashTest, ANameTakenInTheTrashGetsANumber) {
    for (int i = 0; i < 3; ++i) {
        machine.WriteFile("C:\\ABC.QF3\\X.TXT", std::to_string(i));
        ASSERT_TRUE(MoveToTrash("C:\\ABC.QF3"));
    }
    EXPECT_EQ(Slurp(HomeTrash() / "files" / "ABC.QF3" / "X.TXT"), "0");
    EXPECT_EQ(Slurp(HomeTrash() / "files" / "ABC.QF3.2" / "X.TXT"), "1");
    EXPECT_EQ(Slurp(HomeTrash() / "files" / "ABC.QF3.3" / "X.TXT"), "2");
    EXPECT_TRUE(fs::exists(HomeTrash() / "info" / "ABC.QF3.3.trashinfo"));
}

TEST_F(DesktopTrashTest, ATrashAtTheTopOfAFileSystemRecordsARelativePathAndIsPrivate) {
    machine.Drive('D');
    machine.WriteFile("D:\\ABC.QF3\\X.TXT", "x");
    const fs::path top = machine.Root() / "D";
    const fs::path trash = top / (".Trash-" + std::to_string(::getuid()));
    ASSERT_TRUE(MoveIntoTrash(top / "ABC.QF3", trash, "ABC.QF3"));
    EXPECT_EQ(Slurp(trash / "files" / "ABC.QF3" / "X.TXT"), "x");
    EXPECT_NE(Slurp(trash / "info" / "ABC.QF3.trashinfo").find("\nPath=ABC.QF3\n"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(trash.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(DesktopTrashTest, AMoveThatFailsLeavesTheEntryAndNoInfo) {
    machine.WriteFile("C:\\ABC.QF3\\X.TXT", "x");
    FaultInjector::FailNth(FileOp::Rename, 1);
    EXPECT_FALSE(MoveToTrash("C:\\ABC.QF3"));
    EXPECT_EQ(machine.ReadFile("C:\\ABC.QF3\\X.TXT"), "x");
    EXPECT_TRUE(fs::is_empty(HomeTrash() / "info"));
    EXPECT_FALSE(MoveToTrash("C:\\NONE.QF3"));
}

// The entry's note that could not be made is said as not written, naming it; the entry stays.
TEST_F(DesktopTrashTest, ANoteThatCouldNotBeMadeIsSaidAsNotWritten) {
    machine.WriteFile("C:\\ABC.QF3\\X.TXT", "x");
    ASSERT_TRUE(MoveToTrash("C:\\ABC.QF3"));  // the trash's folders are there; the name is taken
    machine.WriteFile("C:\\ABC.QF3\\X.TXT", "y");
    FaultInjector::FailNth(FileOp::Open, 1);
    const TrashMove moved = MoveToTrash("C:\\ABC.QF3");
    FaultInjector::Clear();
    ASSERT_FALSE(moved);
    EXPECT_EQ(machine.ReadFile("C:\\ABC.QF3\\X.TXT"), "y");
    EXPECT_FALSE(fs::exists(HomeTrash() / "files" / "ABC.QF3.2"));
    EXPECT_FALSE(fs::exists(HomeTrash() / "info" / "ABC.QF3.2.trashinfo"));
    const std::string said = TrashFaultText(moved);
    EXPECT_NE(said.find("ABC.QF3"), std::string::npos) << said;
    EXPECT_NE(said.find(".trashinfo" + Gb("写文件错!")), std::string::npos) << said;
}

// Each look-up of a move failing in turn: moved as without the fault (under its own name, never
// a numbered one for a name whose look-up failed), or not moved, the entry in place, no
// .trashinfo left, and the path that did not read named.
TEST_F(DesktopTrashTest, ALookUpThatFailsIsSaidNamingWhatDidNotRead) {
    int unread = 0;
    for (int nth = 1;; ++nth) {
        SCOPED_TRACE(nth);
        fs::remove_all(HomeTrash());
        machine.WriteFile("C:\\ABC.QF3\\X.TXT", "x");
        FaultInjector::FailNth(FileOp::Info, nth);
        const TrashMove moved = MoveToTrash("C:\\ABC.QF3");
        const bool fired = FaultInjector::Count(FileOp::Info) >= nth;
        FaultInjector::Clear();
        if (moved) {
            EXPECT_EQ(Slurp(HomeTrash() / "files" / "ABC.QF3" / "X.TXT"), "x");
            EXPECT_TRUE(moved.unread.empty());
        } else {
            ++unread;
            EXPECT_EQ(machine.ReadFile("C:\\ABC.QF3\\X.TXT"), "x");
            EXPECT_TRUE(!fs::exists(HomeTrash() / "info") || fs::is_empty(HomeTrash() / "info"));
            const std::string said = TrashFaultText(moved);
            ASSERT_FALSE(said.empty()) << "a move stopped by a look-up names what did not read";
            const std::string name = moved.unread.empty() ? "ABC.QF3" : moved.unread.filename().string();
            EXPECT_NE(said.find(name), std::string::npos) << said;
            EXPECT_NE(said.find(Gb("读文件错!")), std::string::npos) << said;
        }
        if (!fired) break;
    }
    EXPECT_GT(unread, 0);
}

}  // namespace
}  // namespace qv::files
