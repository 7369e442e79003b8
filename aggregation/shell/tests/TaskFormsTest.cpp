// The task forms over the aggregation list, from Sumbrant's main window: the task-set manager
// (its refusals, its question on leaving, both lists written whole or not at all, damaged set
// lists), the task manager adding and choosing a task with its .QH3 folders, and the picker.

#include <QtWidgets/QMenu>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

#include "aggregation/shell/TJGL.h"
#include "aggregation/shell/TPICK_RW.h"
#include "aggregation/shell/TRWGL.h"
#include "aggregation/shell/tests/SumbrantFixture.h"
#include "core/taskops/TaskSetBook.h"
#include "platform/files/FileIo.h"
#include "testing/DamagedFiles.h"

namespace qv::sumbrant {
namespace {

using namespace ui;
using files::FaultInjector;
using files::FileOp;
using test::MakeSet;
using test::MakeTask;

class TaskFormsTest : public test::SumbrantTest {
protected:
    void SetUp() override {
        SumbrantTest::SetUp();
        WriteAggSets({MakeSet("月报集", "YB", 'Y')});
        WriteAggTasks({MakeTask("月2003", 'C', "M2003", 'Y', "2003", "YB"), MakeTask("又2003", 'C', "N2003", 'Y', "2003"),
                       MakeTask("季2003", 'C', "J2003", 'J', "2003"), MakeTask("月2004", 'C', "M2004", 'Y', "2004")},
                      4, 2);
        sets = FileBytes("C:\\QV3\\SET.QVH");
        tasks = FileBytes("C:\\QV3\\CONFIG.QVH");
        LoadAggregationTask();
    }
    void RunSets(const std::function<void(TForm&)>& script) {
        dialogs.OnForm("TJGL", script);
        window->CommandAction(6, 1)->trigger();
    }
    bool FilesUnchanged() const {
        return FileBytes("C:\\QV3\\SET.QVH") == sets && FileBytes("C:\\QV3\\CONFIG.QVH") == tasks;
    }

    std::string sets, tasks;
};

TEST_F(TaskFormsTest, TheSetManagerRefusesMovesByTheRulesAndSavesBothLists) {
    MakeWindow();
    RunSets([&](TForm& form) {
        EXPECT_EQ(form.HelpContext(), 26100);
        for (const char* refused : {"J2003", "N2003"}) {
            ChooseRow(form, "XzRw", 1, refused);
            dialogs.Answer(mrOk);
            test::Click(form, "Right");
        }
        ChooseRow(form, "XzRw", 1, "M2004");
        test::Click(form, "Right");
        EXPECT_EQ(Column(form, "DqRw", 1), (std::vector<std::string>{"M2003", "M2004"}));
        test::Click(form, "OK");
    });
    EXPECT_EQ(Said(), (std::vector<std::string>{"类别不同,不能移入该集", "该年任务已存在,不能移入"}));
    const TaskList stored = StoredAggList();
    EXPECT_EQ(stored.Tasks.at(3).SetId, "YB");
    EXPECT_EQ(stored.CurrentTaskNumber, 4);
    EXPECT_EQ(stored.CurrentPeriod, 2);
    EXPECT_EQ(ReadTaskSets(kAggTaskList), std::vector<TaskSetRecord>{MakeSet("月报集", "YB", 'Y')});
    EXPECT_EQ(Utf8(window->Caption()), "汇总报表管理系统 [月报集::月2004(2004年2月)]");
    // The per-unit program's lists are not touched.
    EXPECT_FALSE(std::filesystem::exists(Host("C:\\QV3\\SET.QVF")));
    EXPECT_FALSE(std::filesystem::exists(Host("C:\\QV3\\CONFIG.QVF")));
}

TEST_F(TaskFormsTest, LeavingAfterChangesAsksWhetherToDropThem) {
    MakeWindow();
    std::vector<bool> open;
    RunSets([&](TForm& form) {
        ChooseRow(form, "XzRw", 1, "M2004");
        test::Click(form, "Right");
        dialogs.Answer(mrNo);
        test::SendKey(test::FindControl(form, "XzRw"), Qt::Key_Escape);
        open.push_back(form.isVisible());
        dialogs.Answer(mrYes);
        test::Click(form, "Exit");
        open.push_back(form.isVisible());
    });
    EXPECT_EQ(open, (std::vector<bool>{true, false}));
    EXPECT_EQ(Said(), (std::vector<std::string>{"任务集有调整,是否放弃?", "任务集有调整,是否放弃?"}));
    for (const test::ShownMessage& shown : dialogs.Messages()) EXPECT_EQ(shown.buttons, MessageButtons::YesNo);
    EXPECT_TRUE(FilesUnchanged());
    RunSets([&](TForm& form) { test::Click(form, "Exit"); });  // nothing changed: nothing asked
    EXPECT_EQ(Said().size(), 2u);
}

// Every write, rename and remove of 确定 failing in turn: the lists are both old or both new,
// each whole, and a failure keeps the form's changes with a message.
TEST_F(TaskFormsTest, ConfirmingWritesBothListsWholeOrNeither) {
    int failed = 0;
    for (int nth = 1; nth <= 12; ++nth) {
        for (const FileOp op : {FileOp::Write, FileOp::Rename, FileOp::Sync}) {
            TaskSetBook book(kAggTaskList);
            ASSERT_TRUE(book.Load());
            ASSERT_TRUE(book.Join(3, 0));
            test::MessageScript messages;
            messages.AcceptNotices();
            FaultInjector::Clear();
            FaultInjector::FailNth(op, nth);
            const bool saved = book.Save();
            FaultInjector::Clear();
            const auto storedSets = ReadTaskSets(kAggTaskList);
            ASSERT_TRUE(storedSets.has_value());
            EXPECT_EQ(storedSets->size(), 1u);
            if (saved) {
                EXPECT_EQ(StoredAggList().Tasks.at(3).SetId, "YB");
                machine.WriteFile("C:\\QV3\\CONFIG.QVH", tasks);
                machine.WriteFile("C:\\QV3\\SET.QVH", sets);
                continue;
            }
            ++failed;
            EXPECT_TRUE(FilesUnchanged()) << nth;
            EXPECT_TRUE(book.Changed());
            ASSERT_EQ(messages.Shown().size(), 1u);
            EXPECT_NE(text::ToUtf8(messages.Shown()[0].Trimmed()).find("不能写入"), std::string::npos);
        }
    }
    EXPECT_GE(failed, 3);
}

// The damaged set lists of the task library as SET.QVH: a list that cannot be read is shown
// and never replaced; one that reads lists its sets.
TEST_F(TaskFormsTest, DamagedSetListsAreNeverReplaced) {
    MakeWindow();
    for (const test::DamagedFile& file : test::ReadDamagedFiles(QV_SET_LIST_CORPUS)) {
        SCOPED_TRACE(file.name);
        machine.WriteFile("C:\\QV3\\SET.QVH", file.bytes);
        const bool refused = file.name.starts_with("refused-");
        if (refused) dialogs.Answer(mrOk);
        // A list that did not read is said, and the manager does not open over it.
        bool shown = false;
        dialogs.OnFormIfShown("TJGL", [&](TForm& form) {
            shown = true;
            test::Click(form, "OK");
        });
        window->CommandAction(6, 1)->trigger();
        EXPECT_EQ(shown, !refused);
        EXPECT_EQ(FileBytes("C:\\QV3\\SET.QVH"), file.bytes);
        EXPECT_EQ(FileBytes("C:\\QV3\\CONFIG.QVH"), tasks);
    }
}

// The damaged task lists of the task library as CONFIG.QVH: a list that cannot be read is never
// replaced; one that reads keeps its tasks through 确定.
TEST_F(TaskFormsTest, DamagedTaskListsAreNeverReplaced) {
    MakeWindow();
    for (const test::DamagedFile& file : test::ReadDamagedFiles(QV_TASK_LIST_CORPUS)) {
        SCOPED_TRACE(file.name);
        machine.WriteFile("C:\\QV3\\CONFIG.QVH", file.bytes);
        machine.WriteFile("C:\\QV3\\SET.QVH", sets);
        const auto before = ReadTaskList(kAggTaskList);
        dialogs.AnswerEveryMessage(mrOk);
        bool shown = false;
        dialogs.OnFormIfShown("TJGL", [&](TForm& form) {
            shown = true;
            test::Click(form, "OK");
        });
        window->CommandAction(6, 1)->trigger();
        // A list that did not read whole, or whose current task or period is damage, is said,
        // and the manager does not open over it.
        EXPECT_EQ(shown, before.has_value() && before->Whole && before->HeaderSound);
        if (!before.has_value()) {
            EXPECT_EQ(FileBytes("C:\\QV3\\CONFIG.QVH"), file.bytes);
            continue;
        }
        // What was said to be left out stays out; every task that was valid is kept in its order.
        std::vector<TaskRecord> valid;
        for (const TaskRecord& task : before->Tasks) {
            if (IsValidTaskRecord(task)) valid.push_back(task);
        }
        const auto after = ReadTaskList(kAggTaskList);
        ASSERT_TRUE(after.has_value());
        ASSERT_EQ(after->Tasks.size(), valid.size());
        for (std::size_t i = 0; i < valid.size(); ++i) {
            EXPECT_EQ(after->Tasks[i].Name, valid[i].Name) << i;
            EXPECT_EQ(after->Tasks[i].FolderId, valid[i].FolderId) << i;
        }
        EXPECT_TRUE(ReadTaskSets(kAggTaskList).has_value());
    }
    dialogs.AnswerEveryMessage(mrNone);
}

TEST_F(TaskFormsTest, TheTaskManagerAddsAnAggregationTaskAndMakesItCurrent) {
    ShowWindow();
    std::vector<std::string> caption;
    dialogs.OnForm("TRWGL", [&](TForm& form) {
        caption.push_back(Utf8(form.Caption()));
        EXPECT_EQ(form.HelpContext(), TRWGL::kHelpContext);
        EXPECT_TRUE(test::FindControl(form, "XZ").isVisible()) << "寻找 is offered";
        ChooseEntry(form, 0);  // 月报集
        test::Click(form, "ADD");
        EXPECT_EQ(Column(form, "XzRw", 3), (std::vector<std::string>{"NEW05", "M2003"}));
        test::SendKey(test::FindControl(form, "XzRw"), Qt::Key_Return);
    });
    dialogs.OnForm("TZSXRW", [](TForm& form) {
        test::SetText(form, "Rwmc", Gb("新任务"));
        test::SetText(form, "Rwid", "NEW05");
        test::Choose(form, "Rwlb", Gb("Y:月份任务"));
        test::Find<QSpinBox>(form, "Rwnd").setValue(2005);
        test::Choose(form, "Rwpf", "C:");
        test::Check(form, "ML1", true);
        test::Click(form, "OK");
    });
    test::Click(*window, "SpeedButton15");
    ProcessEvents();

    EXPECT_EQ(caption, std::vector<std::string>{"汇总任务管理"});
    const std::string folder = "C:\\QV3\\" + Gb("汇总任务") + "\\NEW05.QH3\\";
    for (const char* sub : {"PARA", "DATA", "SING"}) EXPECT_TRUE(std::filesystem::is_directory(Host(folder + sub))) << sub;
    EXPECT_FALSE(std::filesystem::exists(Host(folder + "CODE")));
    const TaskList stored = StoredAggList();
    ASSERT_EQ(stored.Tasks.size(), 5u);
    EXPECT_EQ(stored.Tasks[0].FolderId, "NEW05");  // the newest year first
    EXPECT_EQ(stored.Tasks[0].SetId, "YB");
    EXPECT_EQ(stored.CurrentTaskNumber, 1);
    EXPECT_EQ(Context().DataFolder, folder + "DATA\\");
    EXPECT_EQ(Utf8(window->Caption()), "汇总报表管理系统 [月报集::新任务(2005年2月)]");
    EXPECT_TRUE(Menu(*window, "YF").isVisible());
    Menu(*window, "YF").hide();
    EXPECT_FALSE(std::filesystem::exists(Host("C:\\QV3\\CONFIG.QVF")));
}

TEST_F(TaskFormsTest, ThePickerChoosesFromTheAggregationList) {
    ShowWindow();
    auto picker = NewForm<TPICK_RW>();
    PICK_RW = picker.get();
    dialogs.OnForm("TPICK_RW", [](TForm& form) {
        ChooseEntry(form, 2);  // 所有任务
        ChooseRow(form, "XzRw", 3, "J2003");
        test::Click(form, "OK");
    });
    test::Click(*window, "Gbrw");
    ProcessEvents();
    PICK_RW = nullptr;
    EXPECT_EQ(Context().CurrentTask.FolderId, "J2003");
    EXPECT_EQ(StoredAggList().Tasks.at(static_cast<std::size_t>(StoredAggList().CurrentTaskNumber - 1)).FolderId,
              "J2003");
    EXPECT_EQ(StoredAggList().CurrentPeriod, 2);
    EXPECT_EQ(Utf8(window->Caption()), "汇总报表管理系统 [没有入集的其他任务::季2003(2003年2季度)]");
    EXPECT_TRUE(Menu(*window, "JD").isVisible());
    Menu(*window, "JD").hide();
}

}  // namespace
}  // namespace qv::sumbrant
