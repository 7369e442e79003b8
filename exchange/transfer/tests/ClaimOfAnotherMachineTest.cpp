// On a machine root without byte locks, a claim of a program of another machine stands until a
// program there finds it ended, refusing what it claims: every delete it stops says that machine,
// as the refusal of a save does, however it names the file.

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/context/TaskContext.h"
#include "core/picklists/ReceivedFileList.h"
#include "core/taskops/TaskOperations.h"
#include "core/tasks/TaskList.h"
#include "core/tasks/TaskPaths.h"
#include "exchange/transfer/AskAndDelete.h"
#include "exchange/transfer/tests/TransferFixture.h"
#include "platform/files/ProcessOwner.h"
#include "platform/text/Gb2312.h"
#include "testing/TaskListBuilder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr const char* kWhose = "它正被另一台计算机(another-machine.example)上的程序写盘,不能确定那次写盘是否仍在进行,"
                               "在它结束前不能写入。请关闭那台计算机上的程序后重新启动";

class ClaimOfAnotherMachineTest : public test::TransferFixture {
protected:
    ClaimOfAnotherMachineTest() {
        messages.AcceptNotices();
        files::RefuseByteLocks(true);
    }
    ~ClaimOfAnotherMachineTest() override {
        fs::remove_all(Claims());
        files::RefuseByteLocks(false);
    }
    fs::path Claims() const { return machine.Root() / ".claims"; }
    // The claim of `winPath` a program of another machine left, as it writes one.
    void ClaimAsAnotherMachine(const std::string& winPath) const {
        fs::create_directories(Claims());
        std::ofstream(Claims() / "0000000000000001-1-0.QVA", std::ios::binary)
            << "O\tanother-machine.example\t0c0c0c0c\t4242\t99\nT\t" << machine.Host(winPath).string() << "\nEND\n";
    }
    std::string LastSaid() const {
        return messages.Shown().empty() ? std::string("<nothing said>") : text::ToUtf8(messages.Shown().back().Trimmed());
    }
};

TEST_F(ClaimOfAnotherMachineTest, EveryDeleteItStopsNamesThatMachine) {
    const std::string data = Context().DataFolder;
    const TaskRecord task = test::MakeTask("甲", 'C', "ABC", 'N', "2003");
    std::string taskFolder;
    UnitTaskPaths(task, taskFolder, kTaskFolderPath);
    const struct {
        const char* road;
        std::string claimed;                  // the file of another machine's claim
        std::function<void()> put;            // what stands before the delete
        std::function<std::string()> remove;  // the delete; what it said (UTF-8)
        std::string said;
        std::string stays;  // a file the delete left
    } cases[] = {
        {"files chosen in the delete tab",
         data + "Q.043",
         [&] { PutIn(data, "Q.043", "q"); },
         [&] {
             messages.Answer(ui::mrYes);
             EXPECT_EQ(AskAndDelete({"Q.043"}, data, false), DeleteOutcome::Failed);
             return LastSaid();
         },
         text::ToUtf8(data) + "Q.043正被其它程序使用," + kWhose + "\n(Q.043)不能删除",
         data + "Q.043"},
        {"received files",
         "C:\\RECV\\R.DAT",
         [&] { machine.WriteFile("C:\\RECV\\R.DAT", "r"); },
         [&] {
             const auto list = dialserver::ListReceivedFiles("C:\\RECV\\");
             return text::ToUtf8(dialserver::DeleteReceivedFiles("C:\\RECV\\", list.value_or(std::vector<dialserver::ReceivedFile>{})));
         },
         std::string("(R.DAT)正被其它程序使用,不能删除,所选文件都没有删除,") + kWhose,
         "C:\\RECV\\R.DAT"},
        {"a task with a file claimed below its folder",
         taskFolder + "DATA\\A.03D",
         [&] {
             CreateTaskFolders(task);
             ASSERT_TRUE(WriteTaskCopy(task, taskFolder));
             machine.WriteFile(taskFolder + "DATA\\A.03D", "data");
             TaskList list;
             list.Tasks = {task};
             ASSERT_TRUE(WriteTaskList(kUnitTaskList, list));
         },
         [&] {
             EXPECT_FALSE(DeleteTask(task));
             return LastSaid();
         },
         taskFolder.substr(0, taskFolder.size() - 1) + "正被其它程序使用,没有写入!" + kWhose + "\n任务没有删除",
         taskFolder + "DATA\\A.03D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        messages.Clear();
        c.put();
        ClaimAsAnotherMachine(c.claimed);
        EXPECT_EQ(c.remove(), c.said);
        EXPECT_TRUE(fs::exists(machine.Host(c.stays)));
        fs::remove_all(Claims());
    }
}

}  // namespace
}  // namespace qv
