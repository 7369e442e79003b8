// Converting task lists of the older 47-byte layout.

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "core/tasks/TaskList.h"
#include "core/tasks/TaskListConversion.h"
#include "core/tasks/tests/TaskFixture.h"
#include "platform/files/FileIo.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/ShareMode.h"

namespace qv {
namespace {

using test::kInstallRoot;
using test::MakeTask;

// Runs ConvertTaskList against task lists written into a temporary install root and checks what it
// leaves on disk. A typical test writes an old-layout list, makes some of the task folders,
// converts, then compares the list, its backup beside it, the one-task CONFIG.OLD copies in the
// folders and the recorded messages. Other tests make writes fail, hold the list open as a second
// program would, or fork several converters at once. The wait set with SetConversionWait outlasts
// the call that sets it, so a test that changes it has to put it back.
std::string OldRecord(std::string_view name, char drive, std::string_view id, char kind, std::string_view year) {
    return test::EncodedOldLayout(MakeTask(name, drive, id, kind, year));
}

class TaskListConversionTest : public test::TaskFixture {
protected:
    // The trailing 2 and 4 go into user integers 1 and 2, the current task and the period. They
    // differ from each other, and the records differ in drive, id, kind and year, so swapped
    // fields or records show up in a comparison.
    void WriteOldList(std::string_view name) {
        WriteRecordFile(name, kOldTaskRecordLength,
                        {OldRecord("TASK A", 'D', "A1", 'Y', "2003"), OldRecord("TASK B", 'E', "B2", 'J', "2004"),
                         OldRecord("TASK C", 'D', "C3", 'N', "2002")},
                        2, 4);
    }
    // The three old records in the new layout.
    static std::vector<TaskRecord> Converted() {
        // Must be kept in step with WriteOldList, which passes the same arguments. Whole records
        // are compared, so a field that the conversion has to fill in must come out as MakeTask
        // leaves it.
        return {MakeTask("TASK A", 'D', "A1", 'Y', "2003"), MakeTask("TASK B", 'E', "B2", 'J', "2004"),
                MakeTask("TASK C", 'D', "C3", 'N', "2002")};
    }
    // Looks only at the direct entries of the install root, not inside the task folders.
    bool NoWorkFilesLeft() const {
        for (const auto& entry : std::filesystem::directory_iterator(machine.Drive('C') / "QV3")) {
            if (entry.path().extension() == ".$$$") return false;
        }
        return true;
    }
};

TEST_F(TaskListConversionTest, ConvertsTheUnitList) {
    WriteOldList("CONFIG.QVF");
    // Taken before the conversion, because the list is replaced under the same name and the backup
    // must match these bytes exactly.
    const std::string old = machine.ReadFile("C:\\QV3\\CONFIG.QVF");
    MakeTaskFolder('D', "A1.QF3");
    MakeTaskFolder('E', "B2.QF3");
    MakeTaskFolder('D', "C3.QF3");

    ConvertTaskList(kUnitTaskList);

    const Listed list = ReadList(kInstallRoot, "CONFIG.QVF");
    // ReadList decodes no tasks when the record length is not the current one, so a wrong length
    // also shows as an empty list in the next check.
    EXPECT_EQ(list.length, kTaskRecordLength);
    EXPECT_EQ(list.tasks, Converted());
    EXPECT_EQ(list.userInt1, 2);
    EXPECT_EQ(list.userInt2, 4);
    EXPECT_EQ(machine.ReadFile("C:\\QV3\\CONFIG.OLF"), old);
    const struct {
        const char* folder;
        int task;
    } copies[] = {{"D:\\A1.QF3\\", 0}, {"E:\\B2.QF3\\", 1}, {"D:\\C3.QF3\\", 2}};
    for (const auto& copy : copies) {
        EXPECT_EQ(ReadList(copy.folder, "CONFIG.OLD").tasks, std::vector<TaskRecord>{list.tasks[copy.task]})
            << copy.folder;
    }
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_TRUE(NoWorkFilesLeft());

    // A converted list is never converted again.
    const std::string converted = machine.ReadFile("C:\\QV3\\CONFIG.QVF");
    // The backup is compared again as well: a second conversion could replace the only copy of the
    // old bytes with the new layout.
    ConvertTaskList(kUnitTaskList);
    EXPECT_EQ(machine.ReadFile("C:\\QV3\\CONFIG.QVF"), converted);
    EXPECT_EQ(machine.ReadFile("C:\\QV3\\CONFIG.OLF"), old);
}

TEST_F(TaskListConversionTest, ConvertsTheAggregationListIntoQh3Folders) {
    WriteOldList("CONFIG.QVH");
    const std::string old = machine.ReadFile("C:\\QV3\\CONFIG.QVH");
    // Only the first task has a .QH3 folder here, so one copy is expected although the list has
    // three tasks.
    MakeTaskFolder('D', "A1.QH3");
    MakeTaskFolder('D', "C3.QF3");  // a per-unit folder of the same name gets nothing

    ConvertTaskList(kAggTaskList);

    EXPECT_EQ(ReadList(kInstallRoot, "CONFIG.QVH").tasks, Converted());
    EXPECT_EQ(machine.ReadFile("C:\\QV3\\CONFIG.OLH"), old);
    EXPECT_EQ(ReadList("D:\\A1.QH3\\", "CONFIG.OLD").tasks.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(machine.Drive('D') / "C3.QF3" / "CONFIG.OLD"));
    // The two lists have backups of different names, so converting one must not touch the other's.
    EXPECT_FALSE(std::filesystem::exists(machine.Drive('C') / "QV3" / "CONFIG.OLF"));
}

TEST_F(TaskListConversionTest, MissingFoldersGetNoCopyAndTheListIsStillConverted) {
    WriteOldList("CONFIG.QVF");
    MakeTaskFolder('D', "A1.QF3");
    ConvertTaskList(kUnitTaskList);
    EXPECT_EQ(ReadList(kInstallRoot, "CONFIG.QVF").tasks, Converted());
    EXPECT_TRUE(std::filesystem::exists(machine.Drive('D') / "A1.QF3" / "CONFIG.OLD"));
    // The conversion may write into folders that exist but must not create any: tasks B and C have
    // none before the run and none after.
    EXPECT_FALSE(std::filesystem::exists(machine.Drive('E') / "B2.QF3"));
    EXPECT_FALSE(std::filesystem::exists(machine.Drive('D') / "C3.QF3"));
}

TEST_F(TaskListConversionTest, MissingOrCurrentListIsLeftAlone) {
    // First run without any list: nothing may be created in its place.
    ConvertTaskList(kUnitTaskList);
    EXPECT_FALSE(std::filesystem::exists(machine.Drive('C') / "QV3" / "CONFIG.QVF"));
    WriteList("CONFIG.QVF", {MakeTask("A", 'D', "A1", 'Y', "2004")}, 1, 1);
    const std::string before = machine.ReadFile("C:\\QV3\\CONFIG.QVF");
    ConvertTaskList(kUnitTaskList);
    EXPECT_EQ(machine.ReadFile("C:\\QV3\\CONFIG.QVF"), before);
    EXPECT_FALSE(std::filesystem::exists(machine.Drive('C') / "QV3" / "CONFIG.OLF"));
    // Messages are not cleared between the two runs, so this covers both the missing and the
    // current list.
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(TaskListConversionTest, UnknownRecordLengthsAreRefused) {
    // 46 and 48 lie one byte either side of the old length of 47, and 71 and 73 either side of 72,
    // so a length that nearly fits must be refused like one far off.
    for (int length : {1, 46, 48, 71, 73, 200}) {
        WriteRecordFile("CONFIG.QVF", length, {std::string(static_cast<std::size_t>(length), 'D')}, 1, 1);
        const std::string before = machine.ReadFile("C:\\QV3\\CONFIG.QVF");
        // Without this the messages would add up, and the check for exactly one would fail from
        // the second length on.
        messages.Clear();
        ConvertTaskList(kUnitTaskList);
        EXPECT_EQ(machine.ReadFile("C:\\QV3\\CONFIG.QVF"), before) << length;
        EXPECT_FALSE(std::filesystem::exists(machine.Drive('C') / "QV3" / "CONFIG.OLF")) << length;
        // Stops the test here on a mismatch, since the next line indexes the first message.
        ASSERT_EQ(messages.Shown().size(), 1u) << length;
        EXPECT_NE(messages.Shown()[0].text.find("CONFIG.QVF"), std::string::npos);
    }
}

TEST_F(TaskListConversionTest, BadOldRecordsStayInTheListButNeverBecomePaths) {
    WriteRecordFile("CONFIG.QVF", kOldTaskRecordLength,
                    {OldRecord("EVIL", 'D', "..\\..\\X", 'Y', "2003"), OldRecord("GOOD", 'D', "G1", 'Y', "2004")}, 2,
                    1);
    // The valid record comes second, so its copy also proves that the bad one before it does not
    // end the run.
    MakeTaskFolder('D', "G1.QF3");
    ConvertTaskList(kUnitTaskList);
    const Listed list = ReadList(kInstallRoot, "CONFIG.QVF");
    ASSERT_EQ(list.tasks.size(), 2u);
    EXPECT_EQ(list.tasks[0].FolderId, "..\\..\\X");
    EXPECT_TRUE(std::filesystem::exists(machine.Drive('D') / "G1.QF3" / "CONFIG.OLD"));
    // The id's two steps upwards would lead out of the drive's folder, so the machine root and its
    // parent are searched for the folder it would name.
    EXPECT_FALSE(std::filesystem::exists(machine.Root() / "X.QF3"));
    EXPECT_FALSE(std::filesystem::exists(machine.Root().parent_path() / "X.QF3"));
}

TEST_F(TaskListConversionTest, DamagedOldListIsRefused) {
    WriteOldList("CONFIG.QVF");
    // Cut the file in the middle of record 2.
    const auto host = machine.Host("C:\\QV3\\CONFIG.QVF");
    // 96 header bytes, 47 for record 1 and 10 of record 2 leave 153 bytes, while the header still
    // counts three records.
    std::filesystem::resize_file(host, 96 + kOldTaskRecordLength + 10);
    const std::string before = machine.ReadFile("C:\\QV3\\CONFIG.QVF");
    ConvertTaskList(kUnitTaskList);
    EXPECT_EQ(machine.ReadFile("C:\\QV3\\CONFIG.QVF"), before);
    EXPECT_EQ(messages.Shown().size(), 1u);
}

TEST_F(TaskListConversionTest, FailedWritesLeaveTheOldList) {
    WriteOldList("CONFIG.QVF");
    MakeTaskFolder('D', "A1.QF3");
    const std::string old = machine.ReadFile("C:\\QV3\\CONFIG.QVF");
    bool converted = false;
    // Fails write 1, then write 2 and so on. If the list is replaced after k writes, runs 1 to k
    // leave it old and run k+1 changes it, which ends the loop; the bound of 50 keeps a conversion
    // that never succeeds from looping forever. Each run starts from whatever the failed one
    // before it left behind.
    for (int nth = 1; nth < 50 && !converted; ++nth) {
        messages.Clear();
        files::FaultInjector::FailNth(files::FileOp::Write, nth);
        ConvertTaskList(kUnitTaskList);
        // Cleared at once, so a fault that the run did not reach cannot strike a later write.
        files::FaultInjector::Clear();
        const std::string now = machine.ReadFile("C:\\QV3\\CONFIG.QVF");
        converted = now != old;
        if (!converted) {
            ASSERT_EQ(messages.Shown().size(), 1u) << nth;
            // The folder copies may only follow a replaced list; otherwise a failed run would
            // leave copies of a conversion that did not happen.
            EXPECT_FALSE(std::filesystem::exists(machine.Drive('D') / "A1.QF3" / "CONFIG.OLD")) << nth;
        }
        EXPECT_TRUE(NoWorkFilesLeft()) << nth;
    }
    EXPECT_TRUE(converted);
    EXPECT_EQ(ReadList(kInstallRoot, "CONFIG.QVF").tasks, Converted());
    // The failed runs before the successful one must not have spoilt the backup either.
    EXPECT_EQ(machine.ReadFile("C:\\QV3\\CONFIG.OLF"), old);
}

TEST_F(TaskListConversionTest, ListHeldByAnotherConverterIsLeftWithAMessage) {
    WriteOldList("CONFIG.QVF");
    const std::string old = machine.ReadFile("C:\\QV3\\CONFIG.QVF");
    // Plays the other converter: the open handle denies writing to everyone else until
    // CloseShared.
    const int held = files::OpenShared(machine.Host("C:\\QV3\\CONFIG.QVF"), files::Access::ReadWrite,
                                       files::Disposition::OpenExisting, files::Share::DenyWrite);
    ASSERT_GE(held, 0);
    // A short limit, so the converter gives up quickly instead of holding up the test.
    SetConversionWait(std::chrono::milliseconds(100), {});
    ConvertTaskList(kUnitTaskList);
    SetConversionWait({}, {});
    EXPECT_EQ(files::CloseShared(held), 0);
    EXPECT_EQ(machine.ReadFile("C:\\QV3\\CONFIG.QVF"), old);
    EXPECT_EQ(messages.Shown().size(), 1u);
    // With the handle closed the same call succeeds, so giving up leaves nothing behind that
    // blocks a later attempt.
    ConvertTaskList(kUnitTaskList);
    EXPECT_EQ(ReadList(kInstallRoot, "CONFIG.QVF").tasks, Converted());
}

TEST_F(TaskListConversionTest, WaitsForAnotherConverterAndThenLeavesItsWork) {
    WriteOldList("CONFIG.QVF");
    // Another program holds the list while converting it ...
    const int held = files::OpenShared(machine.Host("C:\\QV3\\CONFIG.QVF"), files::Access::ReadWrite,
                                       files::Disposition::OpenExisting, files::Share::DenyWrite);
    ASSERT_GE(held, 0);
    // The second waits as long as the test needs, and says when it has begun to wait.
    std::promise<void> waiting;
    // A promise can be set only once, so this counts on the callback running once during the wait.
    SetConversionWait(std::chrono::seconds(60), [&] { waiting.set_value(); });
    // Restores the wait on every way out, FAIL included. Being declared after the promise, it is
    // destroyed first, so the callback that refers to the promise is dropped while the promise
    // still exists.
    struct Reset {
        ~Reset() { SetConversionWait({}, {}); }
    } reset;
    std::thread second([] { ConvertTaskList(kUnitTaskList); });
    // The list may be replaced only once the second converter is waiting. If it started later it
    // would simply find a finished list, and the wait would go untested.
    if (waiting.get_future().wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        (void)files::CloseShared(held);  // failing already: only let the second converter go
        second.join();
        FAIL() << "the second converter never waited";
    }
    // ... and finishes: its list and backup are in place when it lets go.
    machine.WriteFile("C:\\QV3\\CONFIG.OLF", "backup of the first");
    TaskList list;
    list.Tasks = Converted();
    // Written under its own hold, which its commit takes as the run's.
    files::ReplaceFile work("C:\\QV3\\CONFIG.QVF");
    work.HoldsTarget(held);
    ASSERT_TRUE(WriteTaskListWork(list, work) && work.Commit());
    // Read while the list is still held, so these are the first converter's bytes and not
    // something the second wrote.
    const std::string converted = machine.ReadFile("C:\\QV3\\CONFIG.QVF");
    EXPECT_EQ(files::CloseShared(held), 0);
    second.join();
    EXPECT_EQ(machine.ReadFile("C:\\QV3\\CONFIG.QVF"), converted);
    // The marker text is no real list, so a backup made by the second converter would be noticed.
    // The second saw an old list when it began to wait and must look again once it gets hold of
    // it.
    EXPECT_EQ(machine.ReadFile("C:\\QV3\\CONFIG.OLF"), "backup of the first");
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(TaskListConversionTest, ProgramsConvertingAtOnceConvertOnce) {
    MakeTaskFolder('D', "A1.QF3");
    // Each waits for the others however slow the machine: giving up is another test's case.
    SetConversionWait(std::chrono::seconds(600), {});
    struct Reset {
        ~Reset() { SetConversionWait({}, {}); }
    } reset;
    for (int round = 0; round < 10; ++round) {
        // Removes the previous round's backup, so the check below can only pass on one made in
        // this round.
        std::filesystem::remove(machine.Drive('C') / "QV3" / "CONFIG.OLF");
        WriteOldList("CONFIG.QVF");
        const std::string old = machine.ReadFile("C:\\QV3\\CONFIG.QVF");
        // A starting gate: each child blocks reading one byte until all four have been forked.
        int start[2];
        ASSERT_EQ(::pipe(start), 0);
        std::vector<pid_t> children;
        for (int i = 0; i < 4; ++i) {
            // The children inherit the long wait set above. Their recorded messages and failed
            // expectations are lost when they exit, so the parent judges by exit status and files
            // alone.
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                char go;
                ::close(start[1]);
                // A child closes its own writing end first; if the parent goes away without
                // writing, the read then returns 0 and the child leaves instead of hanging.
                if (::read(start[0], &go, 1) != 1) ::_exit(2);
                ::usleep(static_cast<useconds_t>(i * 400 + round * 50));  // overlap in varied ways
                // Child 3 in round 2 gets here 3 * 400 + 2 * 50 = 1300 microseconds after its
                // byte. It then leaves by _exit, so the test framework's clean-up does not run in
                // the child.
                ConvertTaskList(kUnitTaskList);
                ::_exit(0);
            }
            children.push_back(pid);
        }
        ::close(start[0]);
        // One byte for each child; the count has to match the number of forks, or a child would
        // find nothing to read.
        ASSERT_EQ(::write(start[1], "GGGG", 4), 4);
        ::close(start[1]);
        for (pid_t pid : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            // WEXITSTATUS means something only after a normal exit, hence the order.
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        const Listed list = ReadList(kInstallRoot, "CONFIG.QVF");
        EXPECT_EQ(list.tasks, Converted()) << round;
        EXPECT_EQ(list.userInt1, 2);
        // A second conversion in the same round would have backed up the new layout, so the old
        // bytes here show that one process did the work.
        EXPECT_EQ(machine.ReadFile("C:\\QV3\\CONFIG.OLF"), old) << round;
        EXPECT_EQ(ReadList("D:\\A1.QF3\\", "CONFIG.OLD").tasks.size(), 1u);
        EXPECT_TRUE(NoWorkFilesLeft()) << round;
    }
}

}  // namespace
}  // namespace qv
