// The task-set manager and its set dialog as a person uses them: moving tasks in and out of a
// set, making, changing and deleting sets, and the question on closing.

#include "core/taskmgr/TJGL.h"
#include "core/taskmgr/TZSJI.h"

#include <algorithm>
#include <iterator>

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include "core/taskops/TaskSetBook.h"
#include "core/taskmgr/tests/TaskFormsFixture.h"

namespace qv::orvenda {
namespace {

using namespace ui;
using test::MakeSet;
using test::MakeTask;

// Runs the set manager and the set dialog against set and task lists written to the test machine's
// files. Each test registers a script for a form before opening it, and the script clicks and
// types while the form is up. The answer to a message has to be queued before the click or key
// that raises it, because the message comes up inside that call. What the script sees is mostly
// gathered into vectors and compared after the form closes, along with the messages said and the
// lists as stored.
class TaskSetFormTest : public test::TaskFormsTest {
protected:
    void SetUp() override {
        TaskFormsTest::SetUp();
        WriteSets({MakeSet("年报集", "NB", 'N'), MakeSet("季报集", "JB", 'J')});
        // Each task has a part to play against the annual set NB. N2003 is its only member, N2004
        // is free to join, M2003 has the right kind but a year already taken, and J2003 is
        // quarterly. Task number 2, N2004, is the current one.
        MakeTasks({MakeTask("年2003", 'C', "N2003", 'N', "2003", "NB"), MakeTask("年2004", 'C', "N2004", 'N', "2004"),
                   MakeTask("又2003", 'C', "M2003", 'N', "2003"), MakeTask("季2003", 'C', "J2003", 'J', "2003")},
                  2, 0);
        sets = FileBytes("C:\\QV3\\SET.QVF");
        tasks = FileBytes("C:\\QV3\\CONFIG.QVF");
    }
    // Expects the manager to open, so a test in which it must stay closed has to call ShowIfRead
    // itself.
    void RunManager(const std::function<void(TJGL&)>& script) {
        dialogs.OnForm("TJGL", [script](TForm& form) { script(dynamic_cast<TJGL&>(form)); });
        EXPECT_EQ(NewForm<TJGL>()->ShowIfRead(), 1);
    }
    bool FilesUnchanged() const {
        return FileBytes("C:\\QV3\\SET.QVF") == sets && FileBytes("C:\\QV3\\CONFIG.QVF") == tasks;
    }

    // The bytes of both lists as SetUp left them. They are taken after both writes, so any later
    // difference comes from the test.
    std::string sets, tasks;
};

TEST_F(TaskSetFormTest, TasksMoveInAndOutOfTheSelectedSetByItsRules) {
    std::vector<std::vector<std::string>> outside, inside;
    RunManager([&](TJGL& form) {
        EXPECT_EQ(EntryText(form), "年报集                   NB   年度集");
        outside.push_back(Column(form, "XzRw", 1));
        inside.push_back(Column(form, "DqRw", 1));
        // J2003 is refused for its kind and M2003 for its year, since N2003 already holds 2003 in
        // the set. Neither may leave the outside list, which is why only N2004 is missing from the
        // next snapshot.
        for (const char* refused : {"J2003", "M2003"}) {
            ChooseRow(form, "XzRw", 1, refused);
            dialogs.Answer(mrOk);
            test::Click(form, "Right");
        }
        ChooseRow(form, "XzRw", 1, "N2004");
        test::Click(form, "Right");
        outside.push_back(Column(form, "XzRw", 1));
        inside.push_back(Column(form, "DqRw", 1));
        // N2003 comes back at the head of the outside list, its place in the task list, and not at
        // the end.
        ChooseRow(form, "DqRw", 1, "N2003");
        test::Click(form, "Left");
        outside.push_back(Column(form, "XzRw", 1));
        inside.push_back(Column(form, "DqRw", 1));
        test::Click(form, "OK");  // saves without asking
    });
    EXPECT_EQ(Said(), (std::vector<std::string>{"类别不同,不能移入该集", "该年任务已存在,不能移入"}));
    EXPECT_EQ(outside, (std::vector<std::vector<std::string>>{
                           {"N2004", "M2003", "J2003"}, {"M2003", "J2003"}, {"N2003", "M2003", "J2003"}}));
    EXPECT_EQ(inside, (std::vector<std::vector<std::string>>{{"N2003"}, {"N2003", "N2004"}, {"N2004"}}));
    // Moving a task changes its set identifier but not its position, so current number 2 still
    // means N2004.
    EXPECT_EQ(StoredIds(), (std::vector<std::string>{"N2003", "N2004", "M2003", "J2003"}));
    EXPECT_EQ(StoredList().Tasks[1].SetId, "NB");
    EXPECT_EQ(StoredList().Tasks[0].SetId, "");
    EXPECT_EQ(StoredList().CurrentTaskNumber, 2);
    // The current task is now in the set, and the caption says so.
    EXPECT_EQ(text::ToUtf8(Context().MainCaption), "zozurazo [年报集::年2004(2004年)]");
}

TEST_F(TaskSetFormTest, SetsAreMadeChangedAndDeletedThroughTheSetDialog) {
    std::vector<std::string> entries;
    // One script serves both ADD and XG. The identifier box tells them apart: it is empty for a
    // new set and filled for an existing one.
    dialogs.OnForm("TZSJI", [&](TForm& form) {
        if (test::Text(form, "Jiid").empty()) {  // a new set
            test::SetText(form, "Jimc", Gb("月报集"));
            // Lower-case jb has to clash with the stored JB. The dialog stays open after the
            // refusal, so the same pass can go on to enter yb, which is kept as YB.
            test::SetText(form, "Jiid", "jb");
            test::Choose(form, "Jilb", Gb(" Y:月份任务集"));
            dialogs.Answer(mrOk);
            test::Click(form, "OK");  // an identifier of another set
            test::SetText(form, "Jiid", "yb");
        } else {                      // the annual set: a new identifier, its own kind
            test::SetText(form, "Jiid", "NX");
        }
        test::Click(form, "OK");
    });
    std::vector<std::string> afterDelete;
    RunManager([&](TJGL& form) {
        test::Click(form, "ADD");
        entries.push_back(EntryText(form));
        ChooseEntry(form, 0);
        test::Click(form, "XG");
        entries.push_back(EntryText(form));
        // The member follows its set from NB to NX. If tasks kept the old identifier, N2003 would
        // drop out of this list.
        EXPECT_EQ(Column(form, "DqRw", 1), std::vector<std::string>{"N2003"});
        dialogs.Answer(mrYes);
        test::Click(form, "Del");
        // Deleting the set frees its member and leaves the task itself alone, so all four tasks
        // are now outside.
        afterDelete = Column(form, "XzRw", 1);
        test::Click(form, "OK");
    });
    EXPECT_EQ(entries, (std::vector<std::string>{"月报集                   YB   月份集",
                                                 "年报集                   NX   年度集"}));
    EXPECT_EQ(Said(), (std::vector<std::string>{"集标识符已存在", "确实要删除集:(年报集)吗?"}));
    EXPECT_EQ(afterDelete, (std::vector<std::string>{"N2003", "N2004", "M2003", "J2003"}));
    const auto stored = ReadTaskSets();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, (std::vector<TaskSetRecord>{MakeSet("季报集", "JB", 'J'), MakeSet("月报集", "YB", 'Y')}));
    // Neither NB nor NX may remain here, as no stored set has either identifier any more.
    EXPECT_EQ(StoredList().Tasks[0].SetId, "");
}

TEST_F(TaskSetFormTest, ClosingWithChangesAsksWhetherToSave) {
    std::vector<bool> open;
    RunManager([&](TJGL& form) {
        test::Click(form, "Exit");  // nothing changed: nothing asked
    });
    EXPECT_TRUE(Said().empty());
    RunManager([&](TJGL& form) {
        ChooseRow(form, "XzRw", 1, "N2004");
        test::Click(form, "Right");
        // Cancel keeps the form open with the move still pending, so Escape then raises the same
        // question a second time. No closes the form and drops the move.
        dialogs.Answer(mrCancel);
        test::Click(form, "Exit");
        open.push_back(form.isVisible());
        dialogs.Answer(mrNo);
        test::SendKey(test::FindControl(form, "XzRw"), Qt::Key_Escape);
        open.push_back(form.isVisible());
    });
    EXPECT_EQ(open, (std::vector<bool>{true, false}));
    EXPECT_EQ(Said(), (std::vector<std::string>{"任务集有调整,是否存盘?", "任务集有调整,是否存盘?"}));
    EXPECT_TRUE(FilesUnchanged());
    // The move is made again because the earlier No left the files as they were. This time Yes
    // must write it.
    RunManager([&](TJGL& form) {
        ChooseRow(form, "XzRw", 1, "N2004");
        test::Click(form, "Right");
        dialogs.Answer(mrYes);
        test::Click(form, "Exit");
    });
    EXPECT_EQ(StoredList().Tasks[1].SetId, "NB");
}

// A set list that did not read is said, naming it, and the manager does not open over it.
TEST_F(TaskSetFormTest, ASetListThatCannotBeReadIsSaidAndTheManagerDoesNotOpen) {
    {
        // Puts a list of one 20-byte record of x's in place of the set list. The inner block ends
        // the writer's life before the file's bytes are taken for comparison.
        r_open odd("SET.QVF", kModeCreate, kRecordVersion, kTypePlain, 20, "C:\\QV3\\");
        std::string record(20, 'x');
        ASSERT_EQ(odd.WriteRecord(1, record.data()), 20);
    }
    const std::string before = FileBytes("C:\\QV3\\SET.QVF");
    dialogs.Answer(mrOk);
    EXPECT_EQ(NewForm<TJGL>()->ShowIfRead(), 0);
    ASSERT_EQ(Said().size(), 1u);
    EXPECT_NE(Said()[0].find("SET.QVF"), std::string::npos);
    EXPECT_EQ(FileBytes("C:\\QV3\\SET.QVF"), before);
}

// The set dialog as the aggregation program's set manager calls it: the sets given as a count
// and an array, 0 to add and 1 to change.
TEST_F(TaskSetFormTest, EditTaskSetChecksTheIdentifierAndAlwaysWritesKindK) {
    const TaskSetRecord existing[] = {MakeSet("年报集", "NB", 'N'), MakeSet("季报集", "JB", 'J')};
    std::vector<bool> open;
    dialogs.OnForm("TZSJI", [&](TForm& form) {
        EXPECT_EQ(test::Text(form, "Jilb"), Gb(" N:年度任务集"));
        auto& id = test::Find<QLineEdit>(form, "Jiid");
        id.setFocus();
        // Sent as single keys to exercise the filter on typing: 1, minus and space are dropped,
        // and y and b arrive as YB.
        for (const int key : {Qt::Key_1, Qt::Key_Minus, Qt::Key_Space, Qt::Key_Y, Qt::Key_B}) test::SendKey(id, key);
        EXPECT_EQ(test::Text(form, "Jiid"), "YB") << "only letters, upper-cased";
        // Blanks alone count as no identifier, and nb matches the existing NB despite its case.
        // Both refusals must leave the dialog open.
        for (const char* refused : {"   ", "nb"}) {
            test::SetText(form, "Jiid", refused);
            dialogs.Answer(mrOk);
            test::Click(form, "OK");
            open.push_back(form.isVisible());
        }
        // An empty name is accepted, unlike an empty identifier. The blank inside "y b" is removed
        // and the letters are raised, giving YB.
        test::SetText(form, "Jimc", "");
        test::SetText(form, "Jiid", "y b");
        test::Choose(form, "Jilb", Gb(" Y:月份任务集"));
        test::Click(form, "OK");
    });
    TaskSetRecord added;
    // The result is 1 when the dialog is accepted and 0 when it is left.
    EXPECT_EQ(NewForm<TZSJI>()->EditTaskSet(added, 2, 0, existing), 1);
    EXPECT_EQ(open, (std::vector<bool>{true, true}));
    EXPECT_EQ(Said(), (std::vector<std::string>{"集标识符错", "集标识符已存在"}));
    EXPECT_EQ(added, MakeSet("", "YB", 'Y'));

    // Changing a set that keeps its identifier, whatever its kind letter was: accepted, kind K.
    TaskSetRecord changed = existing[1];
    // The dialog still shows the quarterly kind with X here, so the kind box is not filled from
    // Mark.
    changed.Mark = 'X';
    dialogs.OnForm("TZSJI", [](TForm& form) {
        EXPECT_EQ(test::Text(form, "Jiid"), "JB");
        EXPECT_EQ(test::Text(form, "Jilb"), Gb(" J:季度任务集"));
        test::SetText(form, "Jimc", Gb("季报"));
        test::Click(form, "OK");
    });
    EXPECT_EQ(NewForm<TZSJI>()->EditTaskSet(changed, 2, 1, existing), 1);
    EXPECT_EQ(changed, MakeSet("季报", "JB", 'J'));

    // Left with 退出: the record stays as it was.
    dialogs.OnForm("TZSJI", [](TForm& form) {
        test::SetText(form, "Jiid", "ZZ");
        test::Click(form, "Exit");
    });
    TaskSetRecord kept = existing[0];
    EXPECT_EQ(NewForm<TZSJI>()->EditTaskSet(kept, 2, 1, existing), 0);
    EXPECT_EQ(kept, existing[0]);
}

}  // namespace
}  // namespace qv::orvenda
