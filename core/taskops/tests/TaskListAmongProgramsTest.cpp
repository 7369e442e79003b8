// The task list and the set list beside another program of the machine (a forked child): a save
// of the other program while a change of ours stands between its read of a list and its commit
// is refused (or stays on disk), and a list the other program holds for writing refuses the
// change before anything is written, saying the list is in use.

#include <cerrno>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/context/TaskContext.h"
#include "core/store/RecordFileFormat.h"
#include "core/tasks/TaskList.h"
#include "core/taskops/TaskFolderMove.h"
#include "core/taskops/TaskOperations.h"
#include "core/taskops/TaskSetBook.h"
#include "core/taskops/tests/TaskManagerFixture.h"
#include "platform/files/CommitRecovery.h"
#include "platform/files/FileCommit.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/ShareMode.h"
#include "platform/files/WorkNames.h"
#include "testing/AnotherProgramsSave.h"
#include "testing/OtherProgram.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::MakeSet;
using test::MakeTask;
using test::OpenAsWriter;
using test::WriterSave;
using test::SaveAsAnotherProgram;

const std::string kList = "C:\\QV3\\CONFIG.QVF";
const std::string kSets = "C:\\QV3\\SET.QVF";

class TaskListAmongProgramsTest : public test::TaskMessagesTest {
protected:
    void SetUp() override {
        TaskMessagesTest::SetUp();
        WriteSets({MakeSet("年报集", "NB", 'N')});
        MakeTasks({a, b}, 1, 3);
    }
    void TearDown() override {
        files::SetBeforeCommitHook({});
        TaskMessagesTest::TearDown();
    }

    // Each save of the other program, made into `files` as the run's first commit starts, is
    // refused or still on disk after the run.
    void ExpectNoSaveLost(const std::vector<std::string>& files, const std::function<bool()>& run) {
        std::vector<WriterSave> saves;
        files::SetBeforeCommitHook([&](const std::vector<fs::path>&) {
            if (!saves.empty()) return;
            for (std::size_t k = 0; k < files.size(); ++k) saves.push_back(SaveAsAnotherProgram(Host(files[k]), Marker(k)));
        });
        EXPECT_TRUE(run());
        files::SetBeforeCommitHook({});
        ASSERT_EQ(saves.size(), files.size()) << "the run committed nothing";
        for (std::size_t k = 0; k < files.size(); ++k) {
            SCOPED_TRACE(files[k]);
            EXPECT_NE(saves[k], WriterSave::Failed);
            if (saves[k] == WriterSave::Saved) {
                EXPECT_NE(FileBytes(files[k]).find(Marker(k)), std::string::npos) << "the other program's save is gone";
            }
        }
    }
    static std::string Marker(std::size_t k) { return "<saved by another program " + std::to_string(k) + ">"; }

    const TaskRecord a = MakeTask("甲", 'C', "AAA", 'N', "2004");
    const TaskRecord b = MakeTask("乙", 'C', "BBB", 'N', "2003");
};

struct Change {
    const char* what;
    std::function<bool(const TaskRecord& a, const TaskRecord& b)> run;
};

const Change kChanges[] = {
    {"增加", [](const TaskRecord&, const TaskRecord&) { return AddTask(MakeTask("丙", 'C', "CCC", 'N', "2005")); }},
    {"入集", [](const TaskRecord& a, const TaskRecord&) { return JoinSetAfterAdd(MakeSet("年报集", "NB", 'N'), false, a.FolderId).has_value(); }},
    {"修改", [](const TaskRecord& a, const TaskRecord&) {
         TaskRecord after = a;
         after.Name = Gb("甲改");
         return ModifyTask(a, after);
     }},
    {"删除", [](const TaskRecord&, const TaskRecord& b) { return DeleteTask(b); }},
};

TEST_F(TaskListAmongProgramsTest, ASaveIntoTheListBetweenAChangesReadAndItsCommitIsNeverLost) {
    for (const Change& change : kChanges) {
        SCOPED_TRACE(change.what);
        MakeTasks({a, b}, 1, 3);
        ExpectNoSaveLost({kList}, [&] { return change.run(a, b); });
    }
}

// The manager shows the list, another program saves into it, then a change is made: the change
// reads the list again under its hold and changes only its own fields, so that what the other
// program wrote past the records and in the bytes of a record that no field carries stays.
TEST_F(TaskListAmongProgramsTest, ASaveIntoTheListBetweenItsShowAndAChangeStaysAroundTheChange) {
    const std::string inRecord = "OTHR";  // the first record's last four bytes, of no field
    for (const Change& change : kChanges) {
        SCOPED_TRACE(change.what);
        MakeTasks({a, b}, 1, 3);
        ASSERT_TRUE(ReadTaskList(kUnitTaskList).has_value());  // the show
        const fs::path list = Host(kList);
        ASSERT_EQ(SaveAsAnotherProgram(list, Marker(0)), WriterSave::Saved);
        {
            test::OtherProgram other([&] {
                const int fd = OpenAsWriter(list);
                if (fd >= 0) (void)!files::WriteAt(fd, inRecord.data(), inRecord.size(), kRecordHeaderSize + 68);
            });
            ASSERT_TRUE(other.WaitReady());
        }
        ASSERT_NE(FileBytes(kList).find(inRecord), std::string::npos);
        messages.Clear();
        ASSERT_TRUE(change.run(a, b)) << ::testing::PrintToString(Said());
        const std::string after = FileBytes(kList);
        EXPECT_NE(after.find(Marker(0)), std::string::npos) << "the save past the records is gone";
        EXPECT_NE(after.find(inRecord), std::string::npos) << "the save into a record is gone";
        EXPECT_EQ(StoredList().Tasks.size(), change.what == std::string("增加") ? 3u : change.what == std::string("删除") ? 1u : 2u);
    }
}

TEST_F(TaskListAmongProgramsTest, AChangeOfAListAnotherProgramHoldsForWritingIsRefusedNamingIt) {
    for (const Change& change : kChanges) {
        SCOPED_TRACE(change.what);
        MakeTasks({a, b}, 1, 3);
        messages.Clear();
        const std::string before = FileBytes(kList);
        const fs::path list = Host(kList);
        test::OtherProgram other([&] { (void)OpenAsWriter(list); });  // kept open until released
        ASSERT_TRUE(other.WaitReady());
        EXPECT_FALSE(change.run(a, b));
        other.Release();
        EXPECT_EQ(FileBytes(kList), before);
        const std::vector<std::string> said = Said();
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find("正被其它程序使用"), std::string::npos) << said[0];
        EXPECT_NE(said[0].find("CONFIG.QVF"), std::string::npos) << said[0];
    }
}

// The set manager holds both lists from its load while the person works, to its save.
TEST_F(TaskListAmongProgramsTest, TheSetManagerHoldsBothListsFromItsLoadToItsSave) {
    TaskSetBook book;
    ASSERT_TRUE(book.Load());
    book.AddSet(MakeSet("新集", "XJ", 'N'));
    ASSERT_TRUE(book.Join(1, 0));
    const WriterSave intoList = SaveAsAnotherProgram(Host(kList), Marker(0));
    const WriterSave intoSets = SaveAsAnotherProgram(Host(kSets), Marker(1));
    ASSERT_TRUE(book.Save());
    EXPECT_EQ(intoList, WriterSave::Refused);
    EXPECT_EQ(intoSets, WriterSave::Refused);
    EXPECT_EQ(ReadTaskSets()->size(), 2u);
    EXPECT_EQ(StoredList().Tasks[1].SetId, "NB");
    // Let go with the save: the other program saves again.
    EXPECT_EQ(SaveAsAnotherProgram(Host(kList), Marker(2)), WriterSave::Saved);

    // Either list another program holds for writing keeps the book from loading, said in use at
    // the load (nothing was to be written there).
    for (const std::string& held : {kSets, kList}) {
        SCOPED_TRACE(held);
        messages.Clear();
        test::OtherProgram other([&] { (void)OpenAsWriter(Host(held)); });
        ASSERT_TRUE(other.WaitReady());
        TaskSetBook refused;
        EXPECT_FALSE(refused.Load());
        other.Release();
        EXPECT_EQ(Said(), std::vector<std::string>{held + "正被其它程序使用,不能打开!"});
    }
}

// A save of another program into the folder of a task being deleted, while the delete copies the
// folder for the trash (stopped just after its first file reached the copy, the delete run as a
// program of its own) or as its commit starts: a database saved whole (its own commit), one saved
// in place (with the trash copy made of second names, or of copies where the file system has
// none), a new file made beside it. Each is refused and said in use, or reaches the trash with the
// task (or stays with the task when the delete does not go): never removed with the folder unsaid.
TEST_F(TaskListAmongProgramsTest, ASaveIntoADeletedTasksFolderBeforeItsCommitIsRefusedOrGoesToTheTrash) {
    const std::string saved = "<saved by another program>";
    const auto wholeSave = [saved](const std::string& path) {
        files::ReplaceFile whole(path);
        return whole.WriteWork(saved) && whole.Commit() ? test::SaveEnd::Written : test::SaveEnd::Refused;
    };
    const auto inPlace = [saved, this](const std::string& path) {
        const int fd = OpenAsWriter(Host(path));
        if (fd < 0) return fd == -EACCES ? test::SaveEnd::Refused : test::SaveEnd::SaidOtherwise;
        const bool written = files::WriteAt(fd, saved.data(), saved.size(), 4) == static_cast<ssize_t>(saved.size());
        return files::CloseShared(fd) == 0 && written ? test::SaveEnd::Written : test::SaveEnd::SaidOtherwise;
    };
    const auto made = [saved, this](const std::string& path) {
        const int fd = files::OpenShared(Host(path), files::Access::Write, files::Disposition::CreateAlways, files::Share::DenyNone);
        if (fd < 0) return fd == -EACCES ? test::SaveEnd::Refused : test::SaveEnd::SaidOtherwise;
        const bool written = files::WriteAt(fd, saved.data(), saved.size(), 0) == static_cast<ssize_t>(saved.size());
        return files::CloseShared(fd) == 0 && written ? test::SaveEnd::Written : test::SaveEnd::SaidOtherwise;
    };
    enum class When { DuringTheCopy, AtTheCommit };
    const struct {
        const char* what;
        When when;
        std::function<test::SaveEnd(const std::string&)> save;
        bool made;    // a new file beside the one saved into
        bool copies;  // the trash copy is made of copies, not second names
    } cases[] = {
        {"saved whole during the copy", When::DuringTheCopy, wholeSave, false, false},
        {"saved in place during the copy", When::DuringTheCopy, inPlace, false, false},
        {"saved in place during the copy, copied", When::DuringTheCopy, inPlace, false, true},
        {"a new file during the copy", When::DuringTheCopy, made, true, false},
        {"saved whole at the commit", When::AtTheCommit, wholeSave, false, false},
        {"saved in place at the commit", When::AtTheCommit, inPlace, false, false},
        {"saved in place at the commit, copied", When::AtTheCommit, inPlace, false, true},
        {"a new file at the commit", When::AtTheCommit, made, true, false},
    };
    const fs::path task = Host(TaskFolderOf(b, kUnitTaskList));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(HomeTrash());
        fs::remove_all(task);
        MakeTasks({a, b}, 1, 3);
        messages.Clear();
        // The file the other program saves into (or makes), below the task's folder.
        fs::path below = fs::path("DATA") / (c.made ? "NEW.03D" : "A.03D");
        std::optional<test::OtherSave> other;
        const auto saveNow = [&] {
            const std::optional<std::string> path = files::ToWindowsPath(task / below);
            if (!path) return;
            other = test::SaveInAnotherProgram(*path, [&] {
                files::SetBeforeCommitHook({});  // its own commit calls no other program
                files::ForgetTouchedFolders();   // a program of its own, that looks at the commits itself
                return c.save(*path);
            });
        };
        bool deleted = false;
        if (c.when == When::AtTheCommit) {
            files::SetBeforeCommitHook([&](const std::vector<fs::path>&) {
                if (!other) saveNow();
            });
            // No second names: each file of the folder is copied.
            if (c.copies) files::FaultInjector::FailNth(files::FileOp::Link, 1, true, EPERM);
            deleted = DeleteTask(b);
            files::FaultInjector::Clear();
            files::SetBeforeCommitHook({});
        } else {
            // The delete as a program of its own, stopped as it is about to copy its second file:
            // the first is in the trash copy, the others not yet.
            int told[2];
            ASSERT_EQ(::pipe(told), 0);
            test::OtherProgram deleting([&] {
                files::FaultInjector::StopNth(files::FileOp::Link, 2);
                if (c.copies) files::FaultInjector::FailNth(files::FileOp::Link, 1, true, EPERM);
                const char result = DeleteTask(b) ? 'D' : 'K';
                (void)!::write(told[1], &result, 1);
            });
            ::close(told[1]);
            if (!deleting.WaitStopped()) {
                ::close(told[0]);
                FAIL() << "the delete ended before it copied a second file";
            }
            std::vector<fs::path> copied;
            for (const auto& entry : fs::directory_iterator(task.parent_path())) {
                if (!entry.is_directory() || !files::IsWorkFileName(entry.path().filename().string())) continue;
                const fs::path tree = entry.path() / task.filename();
                for (const auto& file : fs::recursive_directory_iterator(tree)) {
                    if (file.is_regular_file()) copied.push_back(file.path().lexically_relative(tree));
                }
            }
            if (copied.size() != 1u) {
                deleting.Continue();
                ::close(told[0]);
                FAIL() << "stopped with " << copied.size() << " files in the trash copy, not one";
            }
            below = c.made ? copied[0].parent_path() / "NEW.03D" : copied[0];
            files::ForgetTouchedFolders();
            saveNow();
            deleting.Continue();
            char result = 0;
            EXPECT_EQ(::read(told[0], &result, 1), 1);
            ::close(told[0]);
            deleting.Release();
            files::ForgetTouchedFolders();
            deleted = result == 'D';
        }
        ASSERT_TRUE(other && other->Ran) << "the other program never saved";
        const fs::path inTrash = HomeTrash() / "files" / task.filename() / below;
        const fs::path inTask = task / below;
        if (other->Written) {
            const fs::path kept = deleted ? inTrash : inTask;
            std::ifstream in(kept, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_NE(bytes.find(saved), std::string::npos) << "the other program's save is gone from " << kept;
        } else {
            EXPECT_TRUE(other->SaidInUse) << "refused, but not said in use";
            EXPECT_TRUE(deleted) << testing::PrintToString(Said());
        }
    }
}

}  // namespace
}  // namespace qv
