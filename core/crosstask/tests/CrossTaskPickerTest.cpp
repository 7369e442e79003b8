// The cross-task picker: which tasks it offers, what marking and leaving hand back.

#include "core/crosstask/TPICK_NN.h"

#include "core/taskmgr/tests/TaskFormsFixture.h"
#include "core/tasks/CurrentTask.h"
#include "platform/files/FileIo.h"

namespace qv::orvenda {
namespace {

using namespace ui;
using test::MakeSet;
using test::MakeTask;

// Stores two sets and five tasks chosen so that each condition has a task on either side of it:
// three belong to LR, one of them spelled "lr", one belongs to CB and one to no set. Two tasks,
// JIA and WAI, share the year 2004 but not the set. Task 1 is made current, which makes LR the
// current set for the picks with year 0.
class CrossTaskPickerTest : public test::TaskFormsTest {
protected:
    void SetUp() override {
        TaskFormsTest::SetUp();
        WriteSets({MakeSet("利润集", "LR", 'N'), MakeSet("成本集", "CB", 'N')});
        MakeTasks({MakeTask("甲", 'C', "JIA", 'N', "2004", "LR"), MakeTask("外集", 'C', "WAI", 'N', "2004", "CB"),
                   MakeTask("无集", 'C', "WU", 'N', "2004"), MakeTask("乙", 'C', "YI", 'N', "2003", "lr"),
                   MakeTask("丙", 'C', "BING", 'N', "2002", "LR")},
                  1);
        ASSERT_EQ(LoadCurrentTask(), 1);
    }

    std::vector<std::string> Ids(const std::vector<TaskRecord>& tasks) {
        std::vector<std::string> ids;
        for (const TaskRecord& task : tasks) ids.push_back(task.FolderId);
        return ids;
    }

    // A form is built for each pick, so no marks or rows carry over. The pick returns only when
    // the form closes, so the handler given to dialogs.OnForm must be in place before and must end
    // the showing itself.
    std::int32_t Pick(std::int32_t year, std::vector<TaskRecord>& chosen) {
        auto form = NewForm<TPICK_NN>();
        return form->PickTasks(year, chosen);
    }
};

TEST_F(CrossTaskPickerTest, TheCurrentSetsTasksAreMarkedAndReturnedInListOrder) {
    std::vector<std::string> ids, sets, numbers;
    std::string label, shown;
    dialogs.OnForm("TPICK_NN", [&](TForm& form) {
        ids = Column(form, "XzRw", 3);
        sets = Column(form, "XzRw", 6);
        label = text::ToUtf8(test::Text(form, "Label"));
        shown = text::ToUtf8(test::Text(form, "JList"));
        auto& grid = test::Find<TMyStringGrid>(form, "XzRw");
        // The last row is marked before the first, to show that the numbers in column 0 and the
        // returned records go by row and not by the order of marking.
        grid.SetXzNum(2);
        grid.SetXzNum(0);
        grid.DisplayMark();
        numbers = Column(form, "XzRw", 0);
        test::Click(form, "OK");
    });
    std::vector<TaskRecord> chosen;
    EXPECT_EQ(Pick(0, chosen), 2);
    EXPECT_EQ(Ids(chosen), (std::vector<std::string>{"JIA", "BING"}));
    // BING is the third row but the fifth stored record, index 4; comparing the whole record shows
    // that the row was matched to its own task.
    EXPECT_EQ(chosen[1], StoredList().Tasks[4]);
    EXPECT_EQ(ids, (std::vector<std::string>{"JIA", "YI", "BING"}));
    EXPECT_EQ(sets, (std::vector<std::string>{"LR", "lr", "LR"}));
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "", "2"}));
    EXPECT_EQ(label, " 当前集 ");
    // The name takes 6 bytes in GB2312 and is padded to 20, which gives 14 blanks, and the format
    // adds one more before the identifier: 15 in all. Trim takes off the leading blank and the
    // padding after LR.
    EXPECT_EQ(text::Trim(Gb(shown)), Gb("利润集               LR"));
}

TEST_F(CrossTaskPickerTest, AYearListsItsTasksOfEverySetAndLeavingReturnsNothing) {
    std::vector<std::string> ids;
    std::string label, shown;
    dialogs.OnForm("TPICK_NN", [&](TForm& form) {
        ids = Column(form, "XzRw", 3);
        label = text::ToUtf8(test::Text(form, "Label"));
        shown = text::ToUtf8(test::Text(form, "JList"));
        test::Click(form, "AllChiose");
        test::SendKey(test::FindControl(form, "XzRw"), Qt::Key_Escape);
    });
    // A record from before is put in, to show that chosen is emptied even when the form is left.
    std::vector<TaskRecord> chosen{MakeTask("旧", 'C', "OLD", 'N', "2000")};
    EXPECT_EQ(Pick(2004, chosen), 0);
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(ids, (std::vector<std::string>{"JIA", "WAI"}));
    EXPECT_EQ(label, "当前年度");
    EXPECT_EQ(shown, " 2004年");

    // The same through the button: marks that are set count for nothing unless the form is
    // confirmed.
    dialogs.OnForm("TPICK_NN", [&](TForm& form) {
        test::Click(form, "AllChiose");
        test::Click(form, "Exit");
    });
    EXPECT_EQ(Pick(2004, chosen), 0);
}

TEST_F(CrossTaskPickerTest, ATaskInNoSetIsOfferedNothingAndConfirmingGivesNone) {
    // Task 3, the one in no set, becomes current, so the current set's identifier is empty. The
    // task list still has five records, so the form opens, but it has no row to mark.
    WriteTasks(StoredList().Tasks, 3);
    ASSERT_EQ(LoadCurrentTask(), 1);
    ASSERT_TRUE(Context().CurrentTaskSet.SetId.empty());
    int rows = -1;
    dialogs.OnForm("TPICK_NN", [&](TForm& form) {
        rows = test::Find<TMyStringGrid>(form, "XzRw").AvRow();
        test::Click(form, "OK");
    });
    std::vector<TaskRecord> chosen;
    EXPECT_EQ(Pick(0, chosen), 0);
    EXPECT_EQ(rows, 0);
}

TEST_F(CrossTaskPickerTest, AnEmptyOrMissingTaskListShowsNoForm) {
    std::vector<TaskRecord> chosen;
    // The empty list is tried with a year and the missing one with year 0; neither may reach the
    // form.
    WriteTasks({});
    EXPECT_EQ(Pick(2004, chosen), 0);
    std::filesystem::remove(Host(Context().InstallRoot + "CONFIG.QVF"));
    EXPECT_EQ(Pick(0, chosen), 0);
    EXPECT_TRUE(dialogs.Forms().empty());
}

// A list that is there but did not open or is cut inside its header is named: offered as one of
// no tasks, it would choose none unsaid.
TEST_F(CrossTaskPickerTest, ATaskListThereThatDidNotReadIsNamedAndShowsNoForm) {
    const std::filesystem::path list = Host(Context().InstallRoot + "CONFIG.QVF");
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut inside its header" : "its open failing");
        dialogs.AnswerEveryMessage(mrOk);
        const std::size_t said = Said().size();
        const std::uintmax_t size = std::filesystem::file_size(list);
        // The bytes are kept before the list is damaged, so that the end of the pass can put it
        // back whole.
        const std::string bytes = machine.ReadFile(Context().InstallRoot + "CONFIG.QVF");
        if (cut) {
            std::filesystem::resize_file(list, 40);
        } else {
            files::FaultInjector::FailNth(files::FileOp::Open, 1);
        }
        std::vector<TaskRecord> chosen;
        EXPECT_EQ(Pick(2004, chosen), 0);
        // Cleared right after the pick, so that an injected failure cannot reach the file
        // operations that follow.
        files::FaultInjector::Clear();
        EXPECT_TRUE(chosen.empty());
        EXPECT_TRUE(dialogs.Forms().empty());
        // Exactly one message more than before: the fault is told once, not again by a later step.
        ASSERT_EQ(Said().size(), said + 1);
        EXPECT_NE(Said().back().find("CONFIG.QVF"), std::string::npos) << Said().back();
        EXPECT_NE(Said().back().find("已损坏"), std::string::npos) << Said().back();
        machine.WriteFile(Context().InstallRoot + "CONFIG.QVF", bytes);
        EXPECT_EQ(std::filesystem::file_size(list), size);
    }
}

TEST_F(CrossTaskPickerTest, EveryQualifyingTaskIsListedAndReturnedHoweverMany) {
    std::vector<TaskRecord> tasks;
    for (int i = 0; i < 260; ++i) {
        // Even numbers go to CB and odd ones to LR, 130 each, so a pick by year must gather both
        // sets. 260 is also more than a one-byte count could hold.
        tasks.push_back(MakeTask("任务", 'C', "T" + std::to_string(i), 'N', "2005", i % 2 ? "LR" : "CB"));
    }
    WriteTasks(tasks);
    int rows = 0;
    dialogs.OnForm("TPICK_NN", [&](TForm& form) {
        rows = test::Find<TMyStringGrid>(form, "XzRw").AvRow();
        test::Click(form, "AllChiose");
        test::Click(form, "OK");
    });
    std::vector<TaskRecord> chosen;
    EXPECT_EQ(Pick(2005, chosen), 260);
    EXPECT_EQ(rows, 260);
    EXPECT_EQ(chosen.back().FolderId, "T259");
}

}  // namespace
}  // namespace qv::orvenda
