// Task folder paths, the record check, folder creation and the period letter.

#include <filesystem>

#include "core/tasks/TaskPaths.h"
#include "core/tasks/tests/TaskFixture.h"

namespace qv {
namespace {

using test::MakeTask;

// Checks how a task record turns into folder paths, which records are accepted, which folders get
// created and which letter a period has. The path functions write into a string passed by the
// caller, so tests preset it with "old" to tell a replaced path from an untouched one. Install
// root and current period come from the shared Context(). The creation tests look at the real
// directories behind the fixture's drives.
class TaskPathsTest : public test::TaskFixture {};

TEST_F(TaskPathsTest, UnitPathsOfBothLocations) {
    // The install root is on C: while the tasks name D:, so the expected paths show that only the
    // folder part of the root is used and the drive comes from the record.
    Context().InstallRoot = "C:\\QV3\\";
    const TaskRecord root = MakeTask("A", 'D', "ABC", 'Y', "2004");
    const TaskRecord installed = MakeTask("A", 'D', "ABC", 'Y', "2004", "", kLocationInstallRoot);
    const std::string tasks = "D:\\QV3\\" + Gb("分户任务") + "\\ABC.QF3\\";
    const struct {
        int kind;
        std::string rootPath;
        std::string installedPath;
    } cases[] = {
        {kTaskFolderPath, "D:\\ABC.QF3\\", tasks},
        {kParaPath, "D:\\ABC.QF3\\PARA\\", tasks + "PARA\\"},
        {kDataPath, "D:\\ABC.QF3\\DATA\\", tasks + "DATA\\"},
        {kCodePath, "D:\\ABC.QF3\\CODE\\", tasks + "CODE\\"},
        {kJstjPath, "D:\\ABC.QF3\\JSTJ\\", tasks + "JSTJ\\"},
        {kAnalPath, "D:\\ABC.QF3\\ANAL\\", tasks + "ANAL\\"},
    };
    for (const auto& c : cases) {
        std::string path = "old";
        UnitTaskPaths(root, path, c.kind);
        EXPECT_EQ(path, c.rootPath) << c.kind;
        // The string still holds the path of the previous call, so this also shows that the result
        // replaces the text and is not appended.
        UnitTaskPaths(installed, path, c.kind);
        EXPECT_EQ(path, c.installedPath) << c.kind;
    }
}

TEST_F(TaskPathsTest, AggregationPaths) {
    Context().InstallRoot = "C:\\QV3\\";
    const TaskRecord root = MakeTask("A", 'E', "H1", 'N', "2004");
    const TaskRecord installed = MakeTask("A", 'E', "H1", 'N', "2004", "", kLocationInstallRoot);
    // Aggregation tasks differ from unit tasks in the parent folder below the install root and in
    // the extension, QH3 in place of QF3.
    const std::string tasks = "E:\\QV3\\" + Gb("汇总任务") + "\\H1.QH3\\";
    const struct {
        int kind;
        std::string rootPath;
        std::string installedPath;
    } cases[] = {
        {kTaskFolderPath, "E:\\H1.QH3\\", tasks},
        {kParaPath, "E:\\H1.QH3\\PARA\\", tasks + "PARA\\"},
        {kDataPath, "E:\\H1.QH3\\DATA\\", tasks + "DATA\\"},
        {kSingPath, "E:\\H1.QH3\\SING\\", tasks + "SING\\"},
    };
    for (const auto& c : cases) {
        std::string path;
        AggTaskPaths(root, path, c.kind);
        EXPECT_EQ(path, c.rootPath) << c.kind;
        AggTaskPaths(installed, path, c.kind);
        EXPECT_EQ(path, c.installedPath) << c.kind;
    }
    std::string path = "old";
    AggTaskPaths(root, path, kAnalPath);  // no such kind for an aggregation task
    EXPECT_EQ(path, "old");
}

// A cleared record is a case of its own: it empties the path for each kind, whereas a record with
// a bad identifier leaves the caller's path alone.
TEST_F(TaskPathsTest, ClearedRecordGivesEmptyPaths) {
    for (int kind = kTaskFolderPath; kind <= kAnalPath; ++kind) {
        std::string path = "old";
        UnitTaskPaths(TaskRecord{}, path, kind);
        EXPECT_EQ(path, "") << kind;
    }
}

TEST_F(TaskPathsTest, UnknownKindLocationOrBadRecordLeavesThePath) {
    const TaskRecord good = MakeTask("A", 'D', "ABC", 'Y', "2004");
    TaskRecord location2 = good;
    location2.Location = 2;
    TaskRecord traversal = good;
    traversal.FolderId = "..";
    const struct {
        TaskRecord task;
        // Kinds 6 and -1 lie outside the known ones, and location 2 is neither the drive root nor
        // the install root. In each case a caller that does not check keeps its former path.
        int kind;
    } cases[] = {{good, 6}, {good, -1}, {location2, kDataPath}, {traversal, kDataPath}};
    for (const auto& c : cases) {
        std::string path = "old";
        UnitTaskPaths(c.task, path, c.kind);
        EXPECT_EQ(path, "old") << c.task.FolderId << " " << c.kind;
    }
}

// A valid record has a drive from 'A' to 'Z' in upper case and an identifier of one to eight ASCII
// letters or digits, in either case. '[' is the character right after 'Z', and "A1234567" and
// "A12345678" stand on both sides of the length limit. Dots, slashes and backslashes are refused
// because the identifier becomes part of a path.
TEST_F(TaskPathsTest, RecordCheck) {
    const struct {
        char drive;
        std::string id;
        bool valid;
    } cases[] = {
        {'D', "ABC", true},       {'Z', "A1234567", true}, {'A', "abc9", true},
        {'d', "ABC", false},      {'[', "ABC", false},     {'1', "ABC", false},
        {0, "ABC", false},        {'D', "", false},        {'D', "A12345678", false},
        {'D', "..", false},       {'D', "A\\B", false},    {'D', "A.B", false},
        {'D', "A B", false},      {'D', "A/B", false},     {'D', Gb("任务"), false},
    };
    for (const auto& c : cases) {
        TaskRecord task = MakeTask("A", c.drive, "", 'Y', "2004");
        task.FolderId = c.id;
        // The drive is printed as a number because one of the cases is the zero character.
        EXPECT_EQ(IsValidTaskFolder(task), c.valid) << static_cast<int>(c.drive) << " " << c.id;
    }
}

TEST_F(TaskPathsTest, CreatesTheTreeInTheDriveRoot) {
    // Folders are not created on an absent drive, so D has to be set up before the call.
    machine.Drive('D');
    CreateTaskFolders(MakeTask("A", 'D', "ABC", 'Y', "2004"));
    // The empty name stands for the task folder itself.
    for (const char* sub : {"", "PARA", "DATA", "CODE", "JSTJ", "ANAL"}) {
        EXPECT_TRUE(std::filesystem::is_directory(machine.Drive('D') / "ABC.QF3" / sub)) << sub;
    }
}

TEST_F(TaskPathsTest, CreatesTheTreeUnderTheInstallRootOnAnotherDrive) {
    machine.Drive('E');
    // Only the bare drive E exists at this point, so the folders above the task folder must be
    // created as well.
    CreateTaskFolders(MakeTask("A", 'E', "ABC", 'Y', "2004", "", kLocationInstallRoot));
    const std::string folder = "E:\\QV3\\" + Gb("分户任务") + "\\ABC.QF3\\";
    for (const char* sub : {"", "PARA", "DATA", "CODE", "JSTJ", "ANAL"}) {
        EXPECT_TRUE(std::filesystem::is_directory(machine.Host(folder + sub))) << sub;
    }
}

TEST_F(TaskPathsTest, CreatesNothingForAMissingDriveOrABadRecord) {
    CreateTaskFolders(MakeTask("A", 'Q', "ABC", 'Y', "2004"));  // drive Q absent
    TaskRecord bad = MakeTask("A", 'C', "X", 'Y', "2004");
    bad.FolderId = "..";
    CreateTaskFolders(bad);
    TaskRecord location2 = MakeTask("A", 'C', "ABC", 'Y', "2004");
    location2.Location = 2;
    CreateTaskFolders(location2);
    // The path is built from Root() and not with Drive('Q'), because the other tests use Drive to
    // set a drive up.
    EXPECT_FALSE(std::filesystem::exists(machine.Root() / "Q"));
    EXPECT_FALSE(std::filesystem::exists(machine.Drive('C') / "ABC.QF3"));
    EXPECT_FALSE(std::filesystem::exists(machine.Root() / "..QF3"));
    EXPECT_FALSE(std::filesystem::exists(machine.Drive('C') / "..QF3"));
}

// Periods 1 to 9 give their own digit, 10 gives '0', 11 and 12 give 'A' and 'B'. Everything else,
// such as 0, 13 or -1, falls back to 'D'.
TEST_F(TaskPathsTest, PeriodLetters) {
    const struct {
        int period;
        char letter;
    } cases[] = {{0, 'D'}, {1, '1'}, {9, '9'}, {10, '0'}, {11, 'A'}, {12, 'B'}, {13, 'D'}, {-1, 'D'}};
    for (const auto& c : cases) {
        Context().CurrentPeriod = c.period;
        EXPECT_EQ(PeriodLetter(), c.letter) << c.period;
    }
}

}  // namespace
}  // namespace qv
