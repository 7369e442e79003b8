// The definition form's commands beside saving: the participating tasks declared at the caret,
// the header page following a type change to and from C, the blank table refused while a page
// is modified or a header is missing, and checking refused while the title is modified.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QTabBar>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>

#include "analysis/estimationdefinition/TCSBDY.h"
#include "controls/lists/ParaEditGrid.h"
#include "controls/lists/TMyStringGrid.h"
#include "controls/richedit/KvlRichEdit.h"
#include "controls/small/TCEOTabControl.h"
#include "core/context/TaskContext.h"
#include "core/store/r_open.h"
#include "platform/ui/QtText.h"
#include "testing/EstimationTaskBuilder.h"
#include "testing/FormTest.h"

namespace orvenda {
namespace {

using namespace qv::test::form_names;

// Fixture whose tests pass a script to Run. The script acts on the open form and queues the
// answers to its questions, while the messages of the whole test collect in dialogs.
class TCSBDYCommandsTest : public qv::test::FormTest {
protected:
    void SetUp() override {
        qv::test::MakeEstimationTasks(3);
        // Covers plain notices; a yes/no question needs its own Answer, queued before the click
        // that raises it.
        dialogs.AnswerEveryMessage(qv::ui::mrOk);
    }
    // The script is registered before Execute, since it has to act while the form is open. The
    // record is a local copy, so what the form hands back is dropped and tests must look at the
    // controls, files or messages instead.
    void Run(int table, int startPage, const std::function<void(TCSBDY&)>& script) {
        Drive<TCSBDY>("TCSBDY", script);
        qv::TableParamRecord record;
        {
            // The inner block closes the directory before the form opens and works on the same
            // file.
            qv::r_open directory(qv::kEstimationTableDirectory, qv::Context().AnalFolder, qv::kAccessRead);
            if (directory.IsOpen()) (void)qv::ReadTableParams(directory, table, record);  // a table not there stays blank
        }
        qv::ui::NewForm<TCSBDY>()->Execute(table, record, startPage);
    }
    static void ChooseCommandsTab(TCSBDY& f, int tab) {
        Find<qv::TCEOTabControl>(f, "CsdyTab").TabBar()->setCurrentIndex(tab);
        // Lets pending events run, so that the page has switched before the script goes on.
        QCoreApplication::processEvents();
    }
    // Returns the messages of every Run so far in the test, in the order shown.
    std::vector<std::string> Said() {
        std::vector<std::string> texts;
        for (const qv::test::ShownMessage& m : dialogs.Messages()) texts.push_back(Utf8(m.Trimmed()));
        return texts;
    }
};

TEST_F(TCSBDYCommandsTest, ChosenTasksAreDeclaredAboveTheCaretLine) {
    // Scope 10000 is a cross-task code below kScopeYears, so XzRwClick offers tasks of the current
    // year instead of passing year 0.
    qv::test::WriteEstimationTable(1, qv::test::EstimationTable('H', 2, 2, 10000));
    qv::test::WriteAnalLines("CSBGET.001", {"AA(1,1)=A(1,1)", "AA(1,2)=A(1,2)"});
    Run(1, 5, [&](TCSBDY& f) {
        auto& editor = Find<qv::KvlRichEdit>(f, "GsBox");
        // Block numbers start at 0, so this is the second line. Two declarations go in at index 1
        // and the caret moves to 1 + 2 = 3, where its old line now stands.
        QTextCursor caret(editor.document()->findBlockByNumber(1));
        editor.setTextCursor(caret);
        dialogs.OnForm("TPICK_NN", [](TForm& p) {
            Click(p, "AllChiose");
            Click(p, "OK");
        });
        Click(f, "XzRw");
        const QStringList lines = editor.toPlainText().split('\n');
        ASSERT_EQ(lines.size(), 4) << editor.toPlainText().toStdString();
        EXPECT_EQ(lines[0].toStdString(), "AA(1,1)=A(1,1)");
        EXPECT_EQ(lines[1], qv::ui::ToQString("$$S1.2004:[" + Gb("测试任务") + "]"));
        EXPECT_EQ(lines[2], qv::ui::ToQString("$$S2.2004:[" + Gb("他集任务") + "]")) << "the tasks of the year in any set";
        EXPECT_EQ(lines[3].toStdString(), "AA(1,2)=A(1,2)");
        EXPECT_EQ(editor.textCursor().blockNumber(), 3) << "the caret stays on its line";
        EXPECT_EQ(f.EditState().Modified(), TCSBDY::kExtractionPage);
        // The inserted lines leave the page modified; this answers the question asked when the
        // form closes.
        dialogs.Answer(qv::ui::mrNo);
    });
}

TEST_F(TCSBDYCommandsTest, TheHeaderPageFollowsATypeChangeToAndFromC) {
    qv::test::WriteEstimationTable(1, qv::test::EstimationTable('H', 2, 2, 0));
    Run(1, 1, [&](TCSBDY& f) {
        // Item numbers follow kTypeLetters in TitleScope.cpp: 2 is H, 3 is C.
        Find<QComboBox>(f, "BtBblx").setCurrentIndex(3);  // C
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "Save");
        // SaveTitle has already reloaded the header pages, because the old and new type differ in
        // being C, so this tab now reads from the other file.
        ChooseCommandsTab(f, TCSBDY::kColumnsPage);
        EXPECT_EQ(Find<qv::ParaEditGrid>(f, "SzTable").GetCells(1, 1), "") << "CSBHBTC.001 does not exist yet";
        EXPECT_FALSE(qv::test::FindControl(f, "Page_Add").isEnabled()) << "no pages for type C";
        ChooseCommandsTab(f, TCSBDY::kTitlePage);
        Find<QComboBox>(f, "BtBblx").setCurrentIndex(2);  // H again
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "Save");
        ChooseCommandsTab(f, TCSBDY::kColumnsPage);
        EXPECT_EQ(Utf8(Find<qv::ParaEditGrid>(f, "SzTable").GetCells(1, 1)), "项目") << "CSBHBT.001 is still there";
        EXPECT_TRUE(qv::test::FindControl(f, "Page_Add").isEnabled());
    });
}

TEST_F(TCSBDYCommandsTest, TheBlankTableAndTheCheckWaitForTheModifiedPage) {
    qv::test::WriteEstimationTable(1, qv::test::EstimationTable('H', 2, 2, 0));
    // Table 2 has no row header: none counted, no file.
    qv::test::WriteEstimationTable(2, qv::test::EstimationTable('H', 0, 2, 0));
    // Deleted after the table is written, so the directory still lists table 2 while its row
    // header file is gone.
    std::filesystem::remove(machine.Host(qv::Context().AnalFolder + "CSBZBT.002"));
    Run(1, 1, [&](TCSBDY& f) {
        // The title stays modified through the whole script: DKBB is refused at once, whereas
        // Check and Save are refused because another page is showing.
        qv::test::SetText(f, "BtFbt", Gb("副"));
        Click(f, "DKBB");
        ChooseCommandsTab(f, TCSBDY::kColumnsPage);
        Click(f, "Check");
        Click(f, "Save");
        // Answers the question on closing, the fourth text expected below; the typed subtitle is
        // dropped.
        dialogs.Answer(qv::ui::mrNo);
    });
    // Nothing is modified here, so the refusal comes from the absent row header alone.
    Run(2, 1, [&](TCSBDY& f) { Click(f, "DKBB"); });
    EXPECT_THAT(Said(), ElementsAre("参数正在修改,不能打印空白表", "报表标题正在修改,不能检查", "报表标题正在修改,不能存盘",
                                    "标题被修改,存盘吗?", "没有纵表头,不能打印空白表"));
}

}  // namespace
}  // namespace orvenda
