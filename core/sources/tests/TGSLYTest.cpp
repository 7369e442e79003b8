// The formula source dialog: formulas of another task into an audit or compute page, insert and
// overwrite, the extraction grid's column, and a source that is not there.

#include "core/sources/TGSLY.h"

#include <gtest/gtest.h>

#include "controls/lists/ParaEditGrid.h"
#include "controls/richedit/KvlRichEdit.h"
#include "core/blocks/tests/SourceFixture.h"
#include "core/sources/tests/SourceDialogScript.h"

namespace qv {
namespace {

using namespace ui;
using Lines = std::vector<std::string>;

class TGSLYTest : public test::SourceFixture {
protected:
    void SetUp() override {
        SourceFixture::SetUp();
        WriteTables(test::kOthPara, "BT.FHB", {Table("甲"), Table("乙")});
        // After the marker line the text is read in groups of three: a formula and two message
        // lines. Here they are "A1 = B1", "A1 must equal B1", blank, then "A2>0", "//NOTE", "X3",
        // which covers a blank message and a commented one.
        machine.WriteFile("C:\\OTH.QF3\\PARA\\FHBRLT.03A",
                          "//SHGS.$$$\nA1 = B1\nA1 must equal B1\n\nA2>0\n//NOTE\nX3\n");
        editor.SetGbLines({"L0", "L1", "L2", "L3"});
    }

    Lines EditorText() const {
        Lines lines;
        editor.GetGbLines(lines);
        return lines;
    }

    // Copies table A's audit formulas of the other task into the editor for a page of `kind`.
    int CopyAuditOfOtherTask(int kind, bool overwrite) {
        // Registered before the call below, because the dialog is shown and closed inside
        // CopyFormulasToEditor.
        dialogs.OnForm("TGSLY", [overwrite](TForm& f) {
            test::Choose(f, "FHRW", Gb("他任务"));
            test::Check(f, "GSXZ0", true);
            test::Check(f, "Mode", overwrite);
            // Row 2 leads to FHBRLT.03A; row 1 is the entry for inter-table formulas.
            test::ChooseListRow(f, 2);
            test::Click(f, "OK");
        });
        return NewForm<TGSLY>()->CopyFormulasToEditor(kind, &editor);
    }

    KvlRichEdit editor;
    test::ScriptedDialogs dialogs;
};

TEST_F(TGSLYTest, AuditFormulasArriveWithTheirMessageLinesOnlyInAnAuditPage) {
    ASSERT_EQ(CopyAuditOfOtherTask(110, true), 1);
    // On a page of kind 110 the messages stay, marked 2: or 3: by their place in the group. The
    // mark goes behind a leading //, so //NOTE becomes //2:NOTE, and the blank third line of the
    // first group is dropped.
    EXPECT_EQ(EditorText(), (Lines{"A1 = B1", "2:A1 must equal B1", "A2>0", "//2:NOTE", "3:X3"}));
    EXPECT_EQ(editor.GetCurrentLine(), 0);
    ASSERT_EQ(CopyAuditOfOtherTask(120, true), 1);
    // Kind 120 takes just the first line of each group, with its spaces removed.
    EXPECT_EQ(EditorText(), (Lines{"A1=B1", "A2>0"}));
}

TEST_F(TGSLYTest, InsertModePutsTheLinesBeforeTheCaretLine) {
    // Lines count from 0, so the caret stands on L3.
    editor.SetCurrentLine(3);
    ASSERT_EQ(CopyAuditOfOtherTask(120, false), 1);
    EXPECT_EQ(EditorText(), (Lines{"L0", "L1", "L2", "A1=B1", "A2>0", "L3"}));
}

TEST_F(TGSLYTest, AMissingSourceOrACancelLeavesTheEditor) {
    dialogs.OnForm("TGSLY", [](TForm& f) {
        test::ChooseListRow(f, 1);  // the inter-table formulas of the current task: none written
        test::Click(f, "OK");
    });
    EXPECT_EQ(NewForm<TGSLY>()->CopyFormulasToEditor(110, &editor), 0);
    dialogs.OnForm("TGSLY", [](TForm& f) { test::SendKey(test::FindControl(f, "XZBB"), Qt::Key_Escape); });
    EXPECT_EQ(NewForm<TGSLY>()->CopyFormulasToEditor(110, &editor), 0);
    EXPECT_EQ(EditorText(), (Lines{"L0", "L1", "L2", "L3"}));
}

TEST_F(TGSLYTest, TheExtractionColumnIsReplacedBelowItsTitle) {
    WriteTables(test::kAbcAnal, "BT.CSB", {Table("测")});
    // The grid has four rows and row 0 is the title, so three lines fit: K4 is left out, the blank
    // line becomes a single space and "  K3 = 1" loses its spaces.
    machine.WriteFile("C:\\ABC.QF3\\ANAL\\CSBSTT.001", "K1\n\n  K3 = 1\nK4\n");
    ParaEditGrid grid;
    grid.SetColCount(3);
    grid.SetRowCount(4);
    grid.SetCells(2, 0, Gb("口径"));
    grid.SetCells(2, 1, "old");
    grid.SetCells(1, 1, "keep");
    Lines listed;
    dialogs.OnForm("TGSLY", [&](TForm& f) {
        listed = test::ListColumn(f);
        test::Click(f, "OK");
    });
    ASSERT_EQ(NewForm<TGSLY>()->CopyFormulasToGrid(330, &grid), 1);
    EXPECT_EQ(listed, Lines{Gb(" 001. 测")});
    EXPECT_EQ(grid.GetCols(2).Strings(), (Lines{Gb("口径"), "K1", " ", "K3=1"}));
    EXPECT_EQ(grid.GetCells(1, 1), "keep");

    // This second call finds no source and returns 0; K1 still being there shows that the column
    // is not cleared in that case.
    dialogs.OnForm("TGSLY", [](TForm& f) {
        test::Check(f, "GSXZ0", true);  // no extraction formulas written
        test::Click(f, "OK");
    });
    EXPECT_EQ(NewForm<TGSLY>()->CopyFormulasToGrid(330, &grid), 0);
    EXPECT_EQ(grid.GetCells(2, 1), "K1");
}

TEST_F(TGSLYTest, ATextBlockCountsAsAuditFormulasOnlyWithItsMarker) {
    machine.WriteFile("C:\\QV3\\TEMP\\F.LST", "//SHGS.$$$\nQ1\nMSG\n\n");
    machine.WriteFile("C:\\QV3\\TEMP\\G.LST", "P1\nP2\n");
    // With the marker, MSG is a message and gets 2:, and the blank line after it is dropped;
    // without the marker, P2 stays a line of its own.
    for (const auto& [row, expected] : std::vector<std::pair<int, Lines>>{{1, {"Q1", "2:MSG"}}, {2, {"P1", "P2"}}}) {
        dialogs.OnForm("TGSLY", [row = row](TForm& f) {
            test::ClickTab(f, 5);
            // Overwriting keeps the first block's lines out of the second round's result.
            test::Check(f, "Mode", true);
            test::ChooseListRow(f, row);
            test::Click(f, "OK");
        });
        ASSERT_EQ(NewForm<TGSLY>()->CopyFormulasToEditor(110, &editor), 1);
        EXPECT_EQ(EditorText(), expected);
    }
}

}  // namespace
}  // namespace qv
