// The aggregation program's formula source dialogs. 公式来源 (TREAD_GS): another aggregation
// task's audit formulas into an audit page with their message lines and into a compute page
// without, the inter-table row, inserting at the caret, the formula choice per tab, text blocks
// and sources that cannot be read. 单表公式来源 (TREAD_DB_GS): another task's single-table
// formulas by the page's kind, its list and controls, and text blocks.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>

#include "aggregation/core/sources/TREAD_DB_GS.h"
#include "aggregation/core/sources/TREAD_GS.h"
#include "aggregation/core/sources/tests/AggSourceFixture.h"
#include "controls/lists/TMyStringGrid.h"
#include "controls/richedit/KvlRichEdit.h"
#include "core/sources/RadioGroup.h"
#include "core/sources/tests/SourceDialogScript.h"
#include "platform/ui/QtText.h"

namespace qv::sumbrant {
namespace {

using namespace ui;
using Lines = std::vector<std::string>;

// Drives two modal dialogs through scripts and compares what they leave in a shared editor. A test
// hands a script to Copy or CopySingle, which registers it under the form's name before the form
// is created and run; the script then picks task, table and formula choice and ends with OK, Exit
// or Escape. The source files come from SetUp or from the test itself and must exist before the
// dialog opens. A result of 1 goes with changed text and 0 with an untouched editor.
constexpr int kAggFormulaTab = 4;
constexpr int kFormulaBlockTab = 5;

class AggFormulaSourceTest : public test::AggSourceFixture {
protected:
    // The base class has to run first: it creates the task folders and the context that the writes
    // below rely on.
    void SetUp() override {
        AggSourceFixture::SetUp();
        // The two tasks hold different tables, so a list shows which task it was read from.
        WriteTables(test::kHzPara, "BT.HZB", {Table("本甲")});
        WriteTables(test::kHz2Para, "BT.HZB", {Table("甲"), Table("乙")});
        // The suffix 06B joins the task's year 2006 and table B. After the marker line the text
        // falls into groups of three: a formula and two message lines. Here the first group's
        // third line is blank, and the second group is A2>0, //NOTE, X3.
        machine.WriteFile("C:\\HZ2.QH3\\PARA\\HZBRLT.06B",
                          "//SHGS.$$$\nA1 = B1\nA1 must equal B1\n\nA2>0\n//NOTE\nX3\n");
        WriteTables(test::kHzSing, "BT.DBB", {Table("本单")});
        // &1 and &3 are places for year and month. The list test expects the year filled in and
        // the month left empty.
        WriteTables(test::kHz2Sing, "BT.DBB", {Table("单&1年&3月", "D1"), Table("单二")});
        // Three different contents for table 2, one per formula kind, so reading the wrong file
        // shows up in the copied text.
        machine.WriteFile("C:\\HZ2.QH3\\SING\\DBBRLT.002", "R1 > 0\nR2\n");
        machine.WriteFile("C:\\HZ2.QH3\\SING\\DBBCMP.002", "C1  =  2\n");
        machine.WriteFile("C:\\HZ2.QH3\\SING\\DBBGET.002", "G1\n\nG3\n");
    }

    Lines EditorText() const {
        Lines lines;
        editor.GetGbLines(lines);
        return lines;
    }

    // Kind 410 is an audit page and 420 a compute page. The script runs before this returns, so it
    // may capture the caller's locals by reference.
    int Copy(int kind, std::function<void(TForm&)> script) {
        dialogs.OnForm("TREAD_GS", std::move(script));
        return NewForm<TREAD_GS>()->CopyAggFormulas(kind, &editor);
    }

    int CopySingle(int kind, std::function<void(TForm&)> script) {
        dialogs.OnForm("TREAD_DB_GS", std::move(script));
        return NewForm<TREAD_DB_GS>()->CopySingleTableFormulas(kind, &editor);
    }

    // One editor serves a whole test, so text from one case is still there for the next unless the
    // case resets or overwrites it.
    KvlRichEdit editor;
    test::ScriptedDialogs dialogs;
};

// The audit page gets message lines numbered by their place in the group, 2 or 3, with the number
// after the slashes in //2:NOTE; blank ones are dropped. The compute page gets bare formulas with
// their spaces removed.
TEST_F(AggFormulaSourceTest, AnotherTasksAuditFormulasKeepTheirMessagesOnlyInAnAuditPage) {
    const struct {
        int kind;
        Lines lines;
    } cases[] = {
        {410, {"A1 = B1", "2:A1 must equal B1", "A2>0", "//2:NOTE", "3:X3"}},
        {420, {"A1=B1", "A2>0"}},
    };
    Lines listed;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        editor.SetGbLines({"L0", "L1"});
        const int result = Copy(c.kind, [&](TForm& f) {
            test::Choose(f, "HZRW", Gb("汇总任务二"));
            listed = test::ListColumn(f);
            // Selects the audit formulas explicitly, because a page of kind 420 opens on the
            // second choice.
            test::Check(f, "GSXZ0", true);
            // Row 1 is the inter-table entry, so table B is row 3, not row 2.
            test::ChooseListRow(f, 3);
            test::Click(f, "OK");
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(EditorText(), c.lines);
        EXPECT_EQ(editor.GetCurrentLine(), 0);
    }
    EXPECT_EQ(listed, (Lines{Gb(" @.表间"), Gb(" A. 甲"), Gb(" B. 乙")}));
}

TEST_F(AggFormulaSourceTest, TheInterTableRowReadsTheAtFileAndInsertGoesInAtTheCaretLine) {
    machine.WriteFile("C:\\HZ1.QH3\\PARA\\HZBCMP.05@", "P1 = 1\nP2\n  P3\n");
    // A decoy: if row 1 were taken for the first table, this text would turn up in the editor.
    machine.WriteFile("C:\\HZ1.QH3\\PARA\\HZBCMP.05A", "WRONG\n");
    Lines ten;
    for (int i = 1; i <= 10; ++i) ten.push_back("L" + std::to_string(i));
    editor.SetGbLines(ten);
    // Lines count from 0, so the caret stands on L4 and the new lines go in before it, after L3.
    editor.SetCurrentLine(3);
    const int result = Copy(420, [](TForm& f) {
        test::Check(f, "Mode", false);
        test::ChooseListRow(f, 1);
        test::Click(f, "OK");
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(EditorText(), (Lines{"L1", "L2", "L3", "P1=1", "P2", "P3", "L4", "L5", "L6", "L7", "L8", "L9", "L10"}));
}

TEST_F(AggFormulaSourceTest, TheFormulaChoiceFollowsTheTabWithinItsItems) {
    // The state is copied out because the form no longer exists when the expectations are checked.
    struct Seen {
        Lines items;
        int chosen;
        bool enabled, visible;
    };
    std::vector<Seen> seen;
    const auto look = [&](TForm& f) {
        RadioGroup& choice = test::Find<RadioGroup>(f, "GSXZ");
        Lines items;
        for (int i = 0; i < choice.Count(); ++i) items.push_back(choice.ItemText(i));
        // isVisibleTo asks about the control's own state relative to the form, whether or not the
        // form itself is shown.
        seen.push_back({items, choice.ItemIndex(), choice.isEnabled(), choice.isVisibleTo(&f)});
    };
    Copy(420, [&](TForm& f) {
        look(f);
        // Ends on the opening tab again, to show that its items and choice come back after tabs
        // with fewer items or none.
        for (int tab : {1, 2, 3, kFormulaBlockTab, kAggFormulaTab}) {
            test::ClickTab(f, tab);
            look(f);
        }
        test::Click(f, "Exit");
    });
    const Lines audit = {Gb("审核公式"), Gb("运算公式")};
    // Must stop the test on a mismatch, since the loop below indexes expected by the same count.
    ASSERT_EQ(seen.size(), 6u);
    // The opening state, then tabs 1, 2, 3, 5 and 4. A tab with one item selects index 0, and one
    // without items selects -1.
    const Seen expected[] = {
        {audit, 1, true, true},
        {{Gb("提取公式")}, 0, false, true},
        {{Gb("提取公式"), Gb("运算公式"), Gb("统计口径")}, 1, true, true},
        {{}, -1, false, true},
        {{}, -1, true, false},
        {audit, 1, true, true},
    };
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].items, expected[i].items);
        EXPECT_EQ(seen[i].chosen, expected[i].chosen);
        EXPECT_EQ(seen[i].enabled, expected[i].enabled);
        EXPECT_EQ(seen[i].visible, expected[i].visible);
    }
}

// With the marker as first line a block is read in groups of three, so MSG is a message and Q2 the
// next formula. Without it each line is a formula, even //P1.
TEST_F(AggFormulaSourceTest, TextBlocksAreAuditFormulasOnlyWithTheirMarker) {
    machine.WriteFile("C:\\QV3\\TEMP\\F.LST", "//SHGS.$$$\nQ1\nMSG\n\nQ2\n");
    machine.WriteFile("C:\\QV3\\TEMP\\G.LST", "//P1\nP2\nP3\n");
    const struct {
        int kind, row;
        Lines lines;
    } cases[] = {
        {410, 1, {"Q1", "2:MSG", "Q2"}},
        {420, 1, {"Q1", "Q2"}},
        {410, 2, {"//P1", "P2", "P3"}},
        {420, 2, {"//P1", "P2", "P3"}},
    };
    // The editor is not reset here: overwriting has to remove the previous case's lines.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " row " + std::to_string(c.row));
        const int result = Copy(c.kind, [&](TForm& f) {
            test::ClickTab(f, kFormulaBlockTab);
            EXPECT_FALSE(test::Find<QCheckBox>(f, "Mode").isChecked());
            EXPECT_TRUE(test::Find<QPushButton>(f, "FindFile").isVisibleTo(&f));
            test::Check(f, "Mode", true);
            test::ChooseListRow(f, c.row);
            test::Click(f, "OK");
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(EditorText(), c.lines);
    }
}

TEST_F(AggFormulaSourceTest, ASourceThatCannotBeReadLeavesTheEditorEvenWhenOverwriting) {
    editor.SetGbLines({"K1", "K2"});
    const struct {
        const char* what;
        std::function<void(TForm&)> script;
    } cases[] = {
        {"no audit file of table A", [](TForm& f) {
             // With overwriting on, an editor cleared before the file was read would lose K1 and
             // K2. Row 2 is table A, which has no audit file in the current task.
             test::Check(f, "Mode", true);
             test::ChooseListRow(f, 2);
             test::Click(f, "OK");
         }},
        {"cancel", [](TForm& f) { test::Click(f, "Exit"); }},
        {"escape", [](TForm& f) { test::SendKey(test::FindControl(f, "XZBB"), Qt::Key_Escape); }},
        {"a browse cancelled", [this](TForm& f) {
             test::ClickTab(f, kFormulaBlockTab);
             // The answer must be in place before the click, because the click opens the file
             // dialog.
             dialogs.AnswerFile(std::nullopt);
             test::Click(f, "FindFile");
             test::Click(f, "Exit");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Copy(410, c.script), 0);
        EXPECT_EQ(EditorText(), (Lines{"K1", "K2"}));
    }
}

TEST_F(AggFormulaSourceTest, AnotherTasksSingleTableFormulasByThePagesKind) {
    const struct {
        int kind;
        Lines lines;
    } cases[] = {
        {510, {"R1>0", "R2"}},
        {520, {"C1=2"}},
        {530, {"G1", "", "G3"}},
    };
    Lines own, listed;
    std::string caption, unitTask;
    // Starts at the opposite of the expected value, so the check below passes only if the script
    // really read the control.
    bool unitEnabled = true;
    int chosen = -1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        editor.SetGbLines({"OLD"});
        const int result = CopySingle(c.kind, [&](TForm& f) {
            caption = f.Caption();
            // Read before the task is switched, so it holds the current task's own table.
            own = test::ListColumn(f);
            unitTask = FromQString(test::Find<QComboBox>(f, "FHRW").currentText());
            unitEnabled = test::Find<QComboBox>(f, "FHRW").isEnabled();
            chosen = test::Find<RadioGroup>(f, "GSXZ").ItemIndex();
            test::Choose(f, "HZRW", Gb("汇总任务二"));
            listed = test::ListColumn(f);
            test::ChooseListRow(f, 2);
            test::Click(f, "OK");
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(EditorText(), c.lines);
        // The page kind fixes the opening choice: 510 gives 10 / 10 - 1 = 0, 520 gives 1 and 530
        // gives 2.
        EXPECT_EQ(chosen, c.kind % 100 / 10 - 1);
    }
    EXPECT_EQ(caption, Gb("单表公式来源"));
    EXPECT_EQ(own, Lines{Gb(" 001. 本单")});
    // The titles name the chosen aggregation task's year.
    EXPECT_EQ(listed, (Lines{Gb(" 001.D1 单2006年月"), Gb(" 002. 单二")}));
    EXPECT_TRUE(unitTask.empty());
    EXPECT_FALSE(unitEnabled);
}

TEST_F(AggFormulaSourceTest, ADoubleClickOnTheSingleTableListChoosesNothing) {
    bool stillOpen = false;
    const int result = CopySingle(520, [&](TForm& f) {
        auto& list = test::Find<TMyStringGrid>(f, "XZBB");
        const TRect cell = list.CellRect(1, 1);
        // The event goes to the viewport, whose coordinates CellRect is taken to use; the offset
        // of 5 lands inside the cell, clear of its border.
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(cell.Left + 5, cell.Top + 5));
        // Checked inside the script, since a double click that accepted the row would already have
        // closed the form.
        stillOpen = f.isVisible();
        test::Click(f, "Exit");
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(result, 0);
}

// Even an audit page of a single table gets no messages: from the marked block Q1 and Q2=3 remain,
// while MSG and M2 are dropped.
TEST_F(AggFormulaSourceTest, TextBlocksGiveASingleTablePageTheirFormulaLinesOnly) {
    machine.WriteFile("C:\\QV3\\TEMP\\A.LST", "//SHGS.$$$\nQ1\nMSG\n\nQ2 = 3\nM2\n");
    machine.WriteFile("C:\\QV3\\TEMP\\B.LST", "P1\nP2\n");
    const struct {
        int row;
        Lines lines;
    } cases[] = {
        {1, {"Q1", "Q2=3", "OLD"}},
        {2, {"P1", "P2", "OLD"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        editor.SetGbLines({"OLD"});
        editor.SetCurrentLine(0);
        const int result = CopySingle(510, [&](TForm& f) {
            // The text blocks are tab 1 in this dialog, unlike kFormulaBlockTab in the other.
            test::ClickTab(f, 1);
            test::ChooseListRow(f, c.row);
            test::Click(f, "OK");
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(EditorText(), c.lines);
    }
}

TEST_F(AggFormulaSourceTest, ASingleTableFormulaFileThatIsNotThereLeavesTheEditor) {
    editor.SetGbLines({"K1"});
    const int result = CopySingle(530, [](TForm& f) {
        // Overwriting is on, so K1 survives only if the missing file is noticed before the editor
        // is touched.
        test::Check(f, "Mode", true);
        test::Click(f, "OK");  // table 1 of the current task has no extraction formulas
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(EditorText(), Lines{"K1"});
}

}  // namespace
}  // namespace qv::sumbrant
