// The total-row page on the real definition grid, offscreen with scripted dialogs: rows typed
// key by key with the flag column's filter, an empty middle row kept, only "N" saving 1, the
// criteria's refusals with the compiler's message, deleting every row deleting the file, and
// rows taken from another task's simple table and from a block file through the source dialog.

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QVBoxLayout>

#include "analysis/simple/JB_HJH.h"
#include "analysis/simple/TotalRowFile.h"
#include "analysis/simpleform/TotalRowPageUi.h"
#include "controls/lists/ParaEditGrid.h"
#include "core/blocks/tests/SourceFixture.h"
#include "core/defpageui/tests/DefinitionGridWindow.h"
#include "core/messages/FormulaError.h"
#include "core/sources/tests/SourceDialogScript.h"
#include "platform/files/FileInfo.h"
#include "platform/text/Gb2312.h"
#include "testing/AnotherProgramsSave.h"
#include "testing/ScriptedDialogs.h"
#include "testing/UnitTaskBuilder.h"

namespace qv {
namespace {

using Texts = std::vector<std::string>;

// Positions of two tabs in the source dialog, counted as ClickTab expects them: another task's
// simple tables, and the block files.
constexpr int kSimpleTablesTab = 1;
constexpr int kBlocksTab = 6;

// The grid in its window, editing on.
class TotalRowGridWindow : public test::DefinitionGridWindow {
public:
    TotalRowGridWindow() { grid.SetOptions(grid.Options() << goEditing); }
};

// Pages are driven without the definition form: a test loads a JB_HJH, shows it in a grid, types
// or sets cells, and calls Save, which takes the rows from that grid. Files are checked on the
// host machine's disk and messages through the scripted dialogs.
class TotalRowPageTest : public test::SourceFixture {
protected:
    // The scope goes into ValueA, a 16-bit field; the codes used here, up to 20100, fit it.
    static TableParamRecord SimpleTable(int scope = 0) {
        TableParamRecord table = Table("简表");
        table.ValueA = static_cast<std::int16_t>(scope);
        table.ValueB = 10000;
        return table;
    }
    static std::optional<std::vector<TotalRowItem>> Stored(std::string_view folder = test::kAbcJstj) {
        return ReadTotalRowFile("JBBZBT.001", folder);
    }
    bool Exists(std::string_view winPath) const { return std::filesystem::exists(machine.Host(winPath)); }

    test::ScriptedDialogs dialogs;
};

TEST_F(TotalRowPageTest, RowsTypedIntoTheGridAreSavedAsTheyAreMeant) {
    WriteTables(test::kAbcJstj, "BT.JBB", {SimpleTable()});
    TotalRowGridWindow typed;
    JB_HJH page(JB_HJH::kSimpleTableKind);
    // Load returns the number of rows found, 0 here as no file exists yet, and 3 for the second
    // page further down.
    ASSERT_EQ(page.Load(1, SimpleTable()), 0);
    ShowInGrid(page, 96, typed.grid);
    // Column 0 is the grid's fixed one, followed by name, flag and criterion. An empty page still
    // has two rows: the headings and one blank row to type in.
    EXPECT_EQ(typed.grid.ColCount(), 4);
    EXPECT_EQ(typed.grid.RowCount(), 2);
    EXPECT_EQ(typed.grid.GetCells(1, 0), Gb("合计行名称"));
    EXPECT_EQ(typed.grid.ClipKind, 2);
    EXPECT_EQ(typed.grid.ClipCol, 1);
    // Makes room for rows 1 to 3, so that row 2 can be left empty between two filled ones.
    typed.grid.SetRowCount(4);
    typed.Type(1, 1, "QB");
    typed.Type(2, 1, "n");
    typed.Type(3, 1, "1 > 0");
    typed.Type(2, 2, "");
    typed.Type(1, 3, "DH");
    typed.Type(2, 3, "x");
    // The flag is changed to upper case as it is typed, but the criterion keeps its blanks in the
    // grid; those go only when the row is saved.
    EXPECT_EQ(typed.Row(1), (Texts{"QB", "N", "1 > 0"})) << "the flag upper-cased";
    EXPECT_EQ(typed.grid.GetCells(2, 3), "") << "a letter other than Y or N refused";
    typed.Type(2, 3, "y");

    ASSERT_EQ(page.Save(false), 0);
    EXPECT_TRUE(dialogs.Messages().empty());
    const auto rows = Stored();
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 3U) << "the empty middle row stays";
    EXPECT_EQ((*rows)[0].Text, "QB");
    EXPECT_EQ((*rows)[0].Num, 1);
    EXPECT_EQ((*rows)[0].Dec, "1>0") << "blanks removed";
    EXPECT_EQ((*rows)[1].Text, "");
    // An empty flag and a Y are both stored as 0, so the empty row comes back with Y in its flag
    // column when the file is shown again.
    EXPECT_EQ((*rows)[1].Num, 0);
    EXPECT_EQ((*rows)[2].Num, 0) << "only N saves 1";

    // Shown again, and then every row deleted: the file goes.
    TotalRowGridWindow shown;
    JB_HJH again(JB_HJH::kSimpleTableKind);
    ASSERT_EQ(again.Load(1, SimpleTable()), 3);
    ShowInGrid(again, 96, shown.grid);
    EXPECT_EQ(shown.Row(1), (Texts{"QB", "N", "1>0"}));
    EXPECT_EQ(shown.Row(2), (Texts{"", "Y", ""}));
    // Two grid rows are the headings and one data row; with that row blanked too nothing is left
    // to store, and the save removes the file instead of writing an empty one.
    shown.grid.SetRowCount(2);
    for (int c = 1; c <= 3; ++c) shown.grid.SetCells(c, 1, "");
    ASSERT_EQ(again.Save(false), 0);
    EXPECT_FALSE(Exists("C:\\ABC.QF3\\JSTJ\\JBBZBT.001"));
}

// Rows another program stored between the page's load and its save (in place, or whole through
// its own commit), or its removal of the file: the save says so, naming the file, and writes
// nothing over what the other program left.
TEST_F(TotalRowPageTest, WhatAnotherProgramDidToTheRowsSinceTheLoadIsSaidAndNotWrittenOver) {
    WriteTables(test::kAbcJstj, "BT.JBB", {SimpleTable()});
    const std::string path = std::string(test::kAbcJstj) + "JBBZBT.001";
    const std::string marker = "<saved by another program>";
    for (const test::ChangeMeanwhile how : test::kChangesMeanwhile) {
        SCOPED_TRACE(static_cast<int>(how));
        // Written again in each pass, as the previous change may have altered or removed the file.
        ASSERT_TRUE(WriteTotalRowFile("JBBZBT.001", test::kAbcJstj, {TotalRowItem{"QB", 1, "1>0"}}));
        JB_HJH page(JB_HJH::kSimpleTableKind);
        ASSERT_EQ(page.Load(1, SimpleTable()), 1);
        TotalRowGridWindow typed;
        ShowInGrid(page, 96, typed.grid);
        typed.Type(1, 1, "QC");
        // Has to come after Load, since the save compares the file with what the page found when
        // it was loaded.
        ASSERT_EQ(test::ChangeInAnotherProgram(how, path, machine.Host(path), marker),
                  test::WriterSave::Saved);
        const std::string left = Exists(path) ? machine.ReadFile(path) : "(none)";
        const std::size_t from = dialogs.Messages().size();
        dialogs.Answer(ui::mrOk);
        EXPECT_NE(page.Save(false), 0);
        EXPECT_EQ(Exists(path) ? machine.ReadFile(path) : "(none)", left);
        ASSERT_EQ(dialogs.Messages().size(), from + 1);
        EXPECT_EQ(text::ToUtf8(dialogs.Messages().back().Trimmed()), test::RefusedMeanwhileText(how, path));
    }
}

TEST_F(TotalRowPageTest, CriteriaThatCannotServeAreRefusedWithTheCompilersMessage) {
    // Each case gives the table's scope, a criterion, and the error state and message expected.
    // The second criterion is sound in itself, and is refused because its table crosses years in a
    // task that belongs to no set.
    struct Case {
        const char* what;
        int scope;
        std::string criterion;
        int state;
        std::string said;
    } const cases[] = {
        {"a qualifier line", 0, "$$S1.2004:", 38, "简表不允许出现$$说明"},
        {"a cross-year table of a task in no set", 20100, "1>0", 23, "当前任务没有入集,不能做跨年度简表"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TotalRowGridWindow typed;
        JB_HJH page(JB_HJH::kSimpleTableKind);
        page.Load(1, SimpleTable(c.scope));
        ShowInGrid(page, 96, typed.grid);
        typed.grid.SetCells(1, 1, "A");
        typed.grid.SetCells(3, 1, c.criterion);
        // Answers the compiler's error box. The file must be absent whatever caused the refusal.
        dialogs.Answer(ui::mrNo);
        EXPECT_EQ(page.Save(false), 1);
        EXPECT_EQ(FormulaErrorState, c.state);
        ASSERT_FALSE(dialogs.Messages().empty());
        EXPECT_NE(dialogs.Messages().back().Trimmed().find(Gb(c.said)), std::string::npos);
        EXPECT_FALSE(Exists("C:\\ABC.QF3\\JSTJ\\JBBZBT.001")) << "nothing saved";
    }
}

// The task's definitions there but not read are named, with no compiler message after them,
// and nothing is saved: read as none, a sound criterion naming them would be refused.
TEST_F(TotalRowPageTest, DefinitionsThatDidNotReadAreNamedAndNothingIsSaved) {
    dialogs.AnswerEveryMessage(ui::mrOk);
    test::WriteBaseTables({test::BaseTable("甲表", 2, 2)});
    test::WriteCodeStructure({{"代码", 6, 2}, {"名称", 20, 0}});
    for (const char* name : {"DMJG.QVF", "BT.FHB"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string(test::kAbcPara) + name;
        const std::string whole = machine.ReadFile(path);
        // Cutting ten bytes off the end leaves the file in place but incomplete, which must be
        // told apart from a file that does not exist.
        machine.WriteFile(path, whole.substr(0, whole.size() - 10));
        TotalRowGridWindow typed;
        JB_HJH page(JB_HJH::kSimpleTableKind);
        page.Load(1, SimpleTable());
        ShowInGrid(page, 96, typed.grid);
        typed.grid.SetCells(1, 1, "A");
        typed.grid.SetCells(3, 1, "1>0");
        const std::size_t before = dialogs.Messages().size();
        EXPECT_EQ(page.Save(false), 1);
        // No compile error may be recorded, because the criterion is sound and only the
        // definitions could not be read.
        EXPECT_EQ(FormulaErrorState, 0);
        ASSERT_EQ(dialogs.Messages().size(), before + 1);
        EXPECT_EQ(dialogs.Messages().back().Trimmed(), path + Gb("读文件错!"));
        EXPECT_FALSE(Exists("C:\\ABC.QF3\\JSTJ\\JBBZBT.001")) << "nothing saved";
        machine.WriteFile(path, whole);
        // The same page is saved again without reloading, so the refused save has kept the typed
        // row, and the definitions are read afresh instead of being remembered as failed.
        EXPECT_EQ(page.Save(false), 0) << "whole again, the row is saved";
        // Removed so that the next pass starts without a stored file; otherwise its check that
        // nothing was saved would find this one.
        ASSERT_TRUE(files::RemoveFile("C:\\ABC.QF3\\JSTJ\\JBBZBT.001"));
    }
}

TEST_F(TotalRowPageTest, RowsComeFromAnotherTasksTableAndFromABlockFile) {
    WriteTables("C:\\OTH.QF3\\JSTJ\\", "BT.JBB", {SimpleTable()});
    ASSERT_TRUE(WriteTotalRowFile("JBBZBT.001", "C:\\OTH.QF3\\JSTJ\\", {{Gb("他行"), 1, "1>0"}, {Gb("又一行"), 0, ""}}));

    TotalRowGridWindow window;
    JB_HJH page(JB_HJH::kSimpleTableKind);
    page.Load(1, SimpleTable());
    ShowInGrid(page, 96, window.grid);
    // Scripts the source dialog: the other task is chosen first, then its simple tables, then the
    // first one in the list.
    dialogs.OnForm("TDataSour", [](ui::TForm& f) {
        test::Choose(f, "FHRW", Gb("他任务"));
        test::ClickTab(f, kSimpleTablesTab);
        test::Check(f, "BTXZ1", true);
        test::ChooseListRow(f, 1);
        test::Click(f, "OK");
    });
    ASSERT_TRUE(GetFromSource(page));
    // Both rows arrive in the page and in the grid shown for it, with Num 1 displayed as N.
    EXPECT_EQ(page.Count(), 2);
    EXPECT_EQ(window.Row(1), (Texts{Gb("他行"), "N", "1>0"}));
    EXPECT_EQ(window.grid.Col(), 1);

    // Written out as a block and taken back into an empty page.
    dialogs.OnForm("TGET_FILE_NAME", [](ui::TForm& f) {
        test::SetText(f, "Edit", "hj");
        test::Click(f, "OK");
    });
    ASSERT_EQ(WriteTempFile(page), 1);
    EXPECT_TRUE(Exists("C:\\QV3\\TEMP\\HJ.BLK"));

    TotalRowGridWindow other;
    JB_HJH empty(JB_HJH::kSimpleTableKind);
    // Table number 2 this time, so the rows are saved to JBBZBT.002 and cannot be confused with a
    // file of table 1.
    empty.Load(2, SimpleTable());
    ShowInGrid(empty, 96, other.grid);
    dialogs.OnForm("TDataSour", [](ui::TForm& f) {
        test::ClickTab(f, kBlocksTab);
        test::ChooseListRow(f, 1);
        test::Click(f, "OK");
    });
    ASSERT_TRUE(GetFromSource(empty));
    // The second row had Num 0 and no criterion. It comes through the block file as Y and an empty
    // text, so a row with only a name is not lost on the way.
    EXPECT_EQ(other.Row(2), (Texts{Gb("又一行"), "Y", ""}));
    ASSERT_EQ(empty.Save(false), 0);
    const auto rows = ReadTotalRowFile("JBBZBT.002", test::kAbcJstj);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->size(), 2U);
}

}  // namespace
}  // namespace qv
