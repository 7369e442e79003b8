// The source-task picker: its list, the checks of each mode, and leaving it.

#include "core/taskmgr/TXZLYRW.h"

#include "core/taskops/SourceTaskCheck.h"
#include "core/taskmgr/tests/TaskFormsFixture.h"
#include "core/tasks/CurrentTask.h"

namespace qv::orvenda {
namespace {

using namespace ui;
using test::MakeTask;

// The list holds CUR (number 1, current in period 2), QUA of another period kind, and SRC (number
// 3), the one task given a code library structure. A pick of SRC therefore returns 3, its place in
// the list counted from 1.
class SourcePickerTest : public test::TaskFormsTest {
protected:
    void SetUp() override {
        TaskFormsTest::SetUp();
        source = MakeTask("来源", 'C', "SRC", 'Y', "2002");
        MakeTasks({MakeTask("当前", 'C', "CUR", 'Y', "2003"), MakeTask("季", 'C', "QUA", 'J', "2003"), source}, 1, 2);
        ASSERT_EQ(LoadCurrentTask(), 1);
        {
            // The enclosing braces end this r_open before a test lets the picker look at the file.
            r_open structure("DMJG.QVF", kModeCreate, kRecordVersion, kTypePlain, 16, FolderOf(source, kParaPath));
            std::string record(16, 'x');
            ASSERT_EQ(structure.WriteRecord(1, record.data()), 16);
        }
        machine.WriteFile(FolderOf(source, kCodePath) + "BASE.02C", "library");
    }

    TaskRecord source;
};

TEST_F(SourcePickerTest, ACodeLibrarySourceIsCheckedBeforeItIsTaken) {
    std::vector<std::string> rows;
    std::string hint;
    std::vector<bool> open;
    // The form is gone once PickSourceTask has returned, so the script copies out what is compared
    // later.
    dialogs.OnForm("TXZLYRW", [&](TForm& form) {
        rows = Column(form, "XZRW", 2);
        hint = text::ToUtf8(test::Text(form, "HintPanel"));
        for (const char* refused : {"CUR", "QUA"}) {
            ChooseRow(form, "XZRW", 2, refused);
            // The refusal comes up while the key is being handled, so its answer has to be set
            // beforehand. The form must still be visible afterwards.
            dialogs.Answer(mrOk);
            test::SendKey(test::FindControl(form, "XZRW"), Qt::Key_Return);
            open.push_back(form.isVisible());
        }
        ChooseRow(form, "XZRW", 2, "SRC");
        test::Click(form, "OK");
    });
    TaskRecord chosen;
    EXPECT_EQ(NewForm<TXZLYRW>()->PickSourceTask(chosen, kSourceCodeLibrary), 3);
    EXPECT_EQ(chosen, source);
    EXPECT_EQ(rows, (std::vector<std::string>{"CUR", "QUA", "SRC"}));
    EXPECT_EQ(hint, "当前任务:当前");
    EXPECT_EQ(open, (std::vector<bool>{true, true}));
    EXPECT_EQ(Said(), (std::vector<std::string>{"不能选择当前任务", "来源任务没有代码库结构"}));
}

TEST_F(SourcePickerTest, APeriodKindTargetHasTheCurrentTasksKindAndLeavingReturnsNothing) {
    dialogs.OnForm("TXZLYRW", [&](TForm& form) {
        form.SetCaption(Gb("增加项目指标--选择来源任务"));
        // QUA is of kind J and the current task of kind Y, so OK is refused and the form stays
        // open for Esc.
        ChooseRow(form, "XZRW", 2, "QUA");
        dialogs.Answer(mrOk);
        test::Click(form, "OK");
        test::SendKey(test::FindControl(form, "XZRW"), Qt::Key_Escape);
    });
    // Filled with values unlike those of the listed tasks, so that a write to it on leaving would
    // show.
    TaskRecord untouched = MakeTask("不动", 'C', "KEEP", 'N', "2000");
    const TaskRecord before = untouched;
    EXPECT_EQ(NewForm<TXZLYRW>()->PickSourceTask(untouched, kSourceSamePeriodKind), 0);
    EXPECT_EQ(untouched, before);
    EXPECT_EQ(Said(), std::vector<std::string>{"任务类别不同"});

    // The second run needs a script of its own. SRC passes with year 2002 against the current
    // task's 2003, since its kind Y is the same.
    dialogs.OnForm("TXZLYRW", [&](TForm& form) {
        ChooseRow(form, "XZRW", 2, "SRC");
        test::SendKey(test::FindControl(form, "XZRW"), Qt::Key_Return);
    });
    EXPECT_EQ(NewForm<TXZLYRW>()->PickSourceTask(untouched, kSourceSamePeriodKind), 3);
    EXPECT_EQ(untouched, source);
}

}  // namespace
}  // namespace qv::orvenda
