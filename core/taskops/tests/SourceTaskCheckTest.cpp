// Which tasks the source-task picker lets through in each of its modes.

#include "core/taskops/SourceTaskCheck.h"

#include <gtest/gtest.h>

#include "core/taskops/tests/TaskManagerFixture.h"
#include "testing/MessageScript.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

using test::MakeTask;

// Runs CheckSourceTask in two modes and checks both its verdict and the message it shows. SetUp
// makes CUR, of kind Y and year 2003, the current task in the shared Context, and each test passes
// in a candidate to be judged against it. Messages pile up in `messages`, and Said reads the last
// one, so a test clears them before it expects silence.
class SourceTaskCheckTest : public test::TaskManagerTest {
protected:
    void SetUp() override {
        TaskManagerTest::SetUp();
        messages.AcceptNotices();
        Context().CurrentTaskNumber = 1;
        Context().CurrentTask = MakeTask("当前", 'C', "CUR", 'Y', "2003");
    }
    // A code structure of `records` records in the task's PARA folder.
    void WriteCodeStructure(const TaskRecord& task, int records) {
        // Records are numbered from 1; with `records` 0 the loop writes nothing and the created
        // file holds none.
        r_open file("DMJG.QVF", kModeCreate, kRecordVersion, kTypePlain, 16, FolderOf(task, kParaPath));
        ASSERT_TRUE(file.IsOpen());
        std::string record(16, 'x');
        for (int n = 1; n <= records; ++n) ASSERT_EQ(file.WriteRecord(n, record.data()), 16);
    }
    std::string Said() const {
        return messages.Shown().empty() ? "" : text::ToUtf8(messages.Shown().back().Trimmed());
    }

    test::MessageScript messages;
};

TEST_F(SourceTaskCheckTest, TheCurrentTaskIsNeverAChoice) {
    for (int mode : {kSourceSamePeriodKind, kSourceCodeLibrary}) {
        // The identifier differs from CUR only in case, so the match must ignore case.
        EXPECT_FALSE(CheckSourceTask(MakeTask("当前", 'C', "cur", 'Y', "2003"), mode));
        EXPECT_EQ(Said(), "不能选择当前任务");
    }
}

TEST_F(SourceTaskCheckTest, ACodeLibrarySourceNeedsAStructureAndALibraryOfItsYear) {
    const TaskRecord source = MakeTask("来源", 'C', "SRC", 'N', "2002");
    MakeTaskFolder(source);
    // The steps share one folder and run in order: the first needs DMJG.QVF still absent, and
    // LIB.03C is still there when LIB.02C arrives. The source's year 2002 matches .02C; .03C is
    // refused although 2003 is the current task's year.
    struct Step {
        int structureRecords;     // -1: no DMJG.QVF
        const char* library;      // a file put in CODE, nullptr: none
        const char* refusal;      // nullptr: accepted
        ui::MessageIcon icon;
    } steps[] = {
        {-1, nullptr, "来源任务没有代码库结构", ui::MessageIcon::Stop},
        {0, nullptr, "来源任务没有代码库结构", ui::MessageIcon::Stop},
        {2, "LIB.03C", "来源任务代码库不存在", ui::MessageIcon::Information},
        {2, "LIB.02C", nullptr, ui::MessageIcon::None},
    };
    for (const Step& step : steps) {
        messages.Clear();
        if (step.structureRecords >= 0) WriteCodeStructure(source, step.structureRecords);
        if (step.library != nullptr) machine.WriteFile(FolderOf(source, kCodePath) + step.library, "lib");
        EXPECT_EQ(CheckSourceTask(source, kSourceCodeLibrary), step.refusal == nullptr);
        if (step.refusal != nullptr) {
            EXPECT_EQ(Said(), step.refusal);
            EXPECT_EQ(messages.Shown().back().icon, step.icon);
        } else {
            EXPECT_TRUE(messages.Shown().empty());
        }
    }
}

TEST_F(SourceTaskCheckTest, APeriodKindSourceHasTheCurrentTasksKind) {
    // Year and drive equal the current task's, so kind J against Y is the only ground tested.
    EXPECT_FALSE(CheckSourceTask(MakeTask("季", 'C', "QUART", 'J', "2003"), kSourceSamePeriodKind));
    EXPECT_EQ(Said(), "任务类别不同");
    messages.Clear();
    // Its folder is not looked at in this mode.
    EXPECT_TRUE(CheckSourceTask(MakeTask("月", 'E', "MONTH", 'Y', "2001"), kSourceSamePeriodKind));
    EXPECT_TRUE(messages.Shown().empty());
}

}  // namespace
}  // namespace qv
