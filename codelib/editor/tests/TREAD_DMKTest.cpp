// The dialog that fills a code library from a task: the current task's files listed by tab,
// another task taken only with the same code structure, cancelling, and a current task without
// a code structure or with one that did not read.

#include "codelib/editor/TREAD_DMK.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QTabBar>

#include "codelib/tests/CodeLibraryFixture.h"
#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "core/context/TaskContext.h"
#include "core/helpers/PathHelpers.h"
#include "core/tasks/ScopedTaskFolders.h"
#include "core/tasks/TaskPaths.h"
#include "platform/text/Gb2312.h"
#include "testing/FormTest.h"
#include "testing/MachineRoot.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TaskListBuilder.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

using qv::Gb;

// Leaves each test with a current task and a second one, libraries of that layout in CODE and in
// the data folder, and no DAT.$$$ yet, so its absence later shows that nothing was written.
class TREAD_DMKTest : public qv::test::FormTest {
protected:
    void SetUp() override {
        qv::test::MakeUnitTaskCurrent(3);
        qv::test::WriteCodeStructure({{"代码", 6, 0}, {"名称", 20, 0}});
        layout = qv::CodeLibraryLayout::OfCurrentTask();
        other = qv::test::MakeTask("别的任务", 'C', "P", qv::kPeriodMonthly, "2004");
        qv::CreateTaskFolders(other);
        // The current task comes first and the other second, which is the order the tests rely on
        // in LYRW: index 0 is the current task and index 1 the other.
        qv::test::WriteItems(qv::Context().InstallRoot, "CONFIG.QVF", qv::kTaskRecordLength,
                             std::vector<qv::TaskRecord>{qv::Context().CurrentTask, other}, 1, 3);
        qv::test::WriteCodeLibrary(qv::Context().CodeFolder, "A.04C", layout, {{"A1"}});
        qv::test::WriteCodeLibrary(qv::Context().CodeFolder, "B.04C", layout, {{"B1"}, {"B2"}});
        qv::test::WriteCodeLibrary(qv::Context().DataFolder, "D.043", layout, {{"D1"}}, 1);
        qv::test::WriteCodeLibrary(qv::Context().DataFolder, "E.044", layout, {{"E1"}}, 1);
    }

    qv::CodeLibraryLayout layout;
    qv::TaskRecord other;
};

TEST_F(TREAD_DMKTest, TheCurrentTasksFilesAreListedByTabAndTheChosenLibraryCopied) {
    auto form = qv::ui::NewForm<TREAD_DMK>();
    // The script has to be in place before Execute, because the dialog is driven from inside that
    // call.
    dialogs.OnForm("TREAD_DMK", [&](qv::ui::TForm& f) {
        EXPECT_EQ(form->ListedFiles(), (std::vector<std::string>{"A.04C", "B.04C"}));
        qv::test::Find<qv::TCEOTabControl>(f, "BlockRead").TabBar()->setCurrentIndex(1);
        EXPECT_EQ(form->ListedFiles(), (std::vector<std::string>{"D.043"}));  // the current period only
        // Back to the first tab before choosing: row 2 is then B.04C, whereas the second tab lists
        // one file.
        qv::test::Find<qv::TCEOTabControl>(f, "BlockRead").TabBar()->setCurrentIndex(0);
        form->Grid().SetRow(2);
        qv::test::Click(f, "OK");
    });
    EXPECT_EQ(form->Execute("DAT.$$$"), 1);
    // B.04C holds two units and A.04C one, so the count tells which library was copied.
    EXPECT_EQ(qv::test::ReadCodeLibrary(qv::Context().CodeFolder, "DAT.$$$", layout).size(), 2U);
}

TEST_F(TREAD_DMKTest, AnotherTaskIsTakenOnlyWithTheSameStructure) {
    {
        // The block ends before the form is made, so the changed structure goes to the other task
        // and the current folders are in force again for the dialog.
        qv::ScopedTaskFolders scope;
        scope.PointAt(other);
        // The first field is 8 wide here and 6 in the current task; the names and the second field
        // agree, so the width alone makes the structures differ.
        qv::test::WriteCodeStructure({{"代码", 8, 0}, {"名称", 20, 0}});
    }
    auto form = qv::ui::NewForm<TREAD_DMK>();
    dialogs.Answer(qv::ui::mrOk);
    dialogs.OnForm("TREAD_DMK", [&](qv::ui::TForm& f) {
        // The refusal comes while the index is being set, so its answer is queued beforehand, and
        // the next line already finds the box back at 0.
        qv::test::Find<QComboBox>(f, "LYRW").setCurrentIndex(1);
        EXPECT_EQ(qv::test::Find<QComboBox>(f, "LYRW").currentIndex(), 0);
        EXPECT_EQ(form->SourceTask(), qv::Context().CurrentTask);
        qv::test::Click(f, "Exit");
    });
    EXPECT_EQ(form->Execute("DAT.$$$"), 0);
    ASSERT_EQ(dialogs.Messages().size(), 1U);
    EXPECT_NE(dialogs.Messages()[0].TextUtf8().find("企业代码结构不一致,请用“取基础代码库”"), std::string::npos);
    EXPECT_FALSE(qv::FileExistsIn("DAT.$$$", qv::Context().CodeFolder));
}

// Without a code structure, or with one there that did not read (named, not called missing),
// nothing is shown and nothing written.
TEST_F(TREAD_DMKTest, WithoutACodeStructureNothingIsShown) {
    const std::string path = qv::Context().ParaFolder + "DMJG.QVF";
    const std::string whole = machine.ReadFile(path);
    struct Case {
        const char* what;
        std::function<void()> damage;
        std::string message;  // UTF-8, within the text shown
    };
    const std::vector<Case> cases = {
        {"no fields", [] { qv::test::WriteCodeStructure({}); }, "当前任务没有企业代码结构"},
        {"did not read", [&] { machine.WriteFile(path, whole.substr(0, whole.size() - 10)); }, path + "读文件错!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases damage the same file, so the valid bytes are put back first; otherwise the
        // second would start from a structure without fields.
        machine.WriteFile(path, whole);
        c.damage();
        // Messages add up over the cases, so each one is checked against the count before it.
        const std::size_t said = dialogs.Messages().size();
        auto form = qv::ui::NewForm<TREAD_DMK>();
        dialogs.Answer(qv::ui::mrOk);
        EXPECT_EQ(form->Execute("DAT.$$$"), 0);
        ASSERT_EQ(dialogs.Messages().size(), said + 1);
        EXPECT_NE(dialogs.Messages().back().TextUtf8().find(c.message), std::string::npos);
    }
    EXPECT_TRUE(dialogs.Forms().empty());
    EXPECT_FALSE(qv::FileExistsIn("DAT.$$$", qv::Context().CodeFolder));
}

}  // namespace
}  // namespace orvenda
