// The 3-D editor offscreen with scripted answers: a cell edited in the 工作表 slice is in the
// value file and in the 汇总表 and 明细表 slices after 存盘; No drops the edits and Cancel stays;
// after unit 5 and a tab change an edit goes to indicator 1; a block pasted across a heading row;
// a row/column command rounding to the cells' decimals; the captions, lists and refusals; a save
// whose read fails leaving the file as it was; the 工作表 and 明细表 slices of a cut file or of a
// read failing say so and close the editor.

#include "aggregation/single/crossunitforms/TSWBBJ.h"

#include <filesystem>

#include <gtest/gtest.h>

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QScrollBar>

#include "aggregation/shell/FormEntries.h"
#include "aggregation/single/crossunitforms/CrossUnitForms.h"
#include "aggregation/single/crossunitforms/tests/CrossUnitFixture.h"
#include "aggregation/tables/data/tests/AnotherProgramsUnitSave.h"
#include "controls/lists/TKvlDataGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "core/clipfiles/DataGridClipFile.h"
#include "core/text/TextHelpers.h"
#include "platform/files/FileIo.h"
#include "platform/ui/QtText.h"
#include "testing/EditorSweep.h"
#include "testing/GridText.h"
#include "testing/Keyboard.h"
#include "testing/OtherProgram.h"
#include "testing/ReadFaultSweep.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TypedCellCases.h"

namespace qv::sumbrant {
namespace {

using test::ColumnItem;
using test::RowItem;
using test::form_names::Utf8;

class CubeEditorTest : public test::CrossUnitTest {
protected:
    void SetUp() override {
        CrossUnitTest::SetUp();
        dialogs.AnswerEveryMessage(ui::mrNone);
        // Table A: rows 甲 (two decimals), a heading row 小计, 乙; columns 本年, 上年 (two
        // decimals), 户数.
        WriteRows({RowItem("甲", "1", 2), RowItem("小计", "0"), RowItem("乙", "2")});
        WriteUnits(6);
        units = 6;
        WriteValues(2, 3, 6);
        RegisterCrossUnitForms();
    }
    void TearDown() override { Forms() = FormEntries{}; }

    void Open(const std::function<void(TSWBBJ&)>& script, const std::string& result = "") {
        Drive<TSWBBJ>("TSWBBJ", script);
        Forms().Show3DTableEditor(1, result);
    }

    static TKvlDataGrid& Grid(TSWBBJ& f) { return test::Find<TKvlDataGrid>(f, "SzTable"); }
    static QComboBox& List(TSWBBJ& f) { return test::Find<QComboBox>(f, "ChioseList"); }
    // Types `text` into grid cell (col, row) as an edit does.
    static void Type(TSWBBJ& f, int col, int row, const std::string& text) {
        Grid(f).SetCells(col, row, text);
        Grid(f).SetMyModify(true);
    }
    static void ChangeTab(TSWBBJ& f, int tab) {
        bool allow = true;
        f.BjTabChanging(allow);
        if (!allow) return;
        test::Find<TCEOTabControl>(f, "BjTab").SetTabIndex(tab);
        f.BjTabChange();
    }
    // Unit n's cell (r, c) from 0 in the value file.
    double Stored(int n, int r, int c) const {
        AggValueFile file;
        EXPECT_EQ(file.Open("HZBDATA.03A", Context().DataFolder, false), AggValueFile::State::Open);
        std::vector<double> cells(6);
        EXPECT_TRUE(file.ReadUnit(n, cells));
        return cells[static_cast<std::size_t>(r * 3 + c)];
    }

    int units = 0;
};

TEST_F(CubeEditorTest, AnEditInTheColumnSliceIsInTheFileAndTheOtherSlices) {
    Open([&](TSWBBJ& f) {
        EXPECT_EQ(Utf8(f.Caption()), "三维表编辑--03季度报表");
        EXPECT_EQ(Utf8(test::Text(f, "Zbt")), "经营情况");
        ASSERT_EQ(List(f).count(), 6);
        EXPECT_EQ(Utf8(text::TrimRight(ui::FromQString(List(f).itemText(0)))), " 001.单位1");
        EXPECT_EQ(Grid(f).GetCells(1, 1), "100.00");
        EXPECT_EQ(Grid(f).GetCells(3, 3), "112") << "row 乙 after the heading row";
        ChangeTab(f, 1);
        ASSERT_EQ(List(f).count(), 3);
        EXPECT_EQ(Utf8(text::TrimRight(ui::FromQString(List(f).itemText(1)))), " 002.金额: 上年");
        List(f).setCurrentIndex(1);  // 上年 across the units
        EXPECT_EQ(Grid(f).ColCount(), 1 + units);
        EXPECT_EQ(Utf8(Grid(f).GetCells(4, 0)).find("单位4"), 0U);
        Type(f, 4, 3, "7.456");  // unit 4, row 乙
        test::Click(f, "OK");
        EXPECT_FALSE(Grid(f).MyModify());
        ChangeTab(f, 2);
        List(f).setCurrentIndex(1);  // row 乙 across the units
        EXPECT_EQ(Grid(f).GetCells(2, 4), "7.46") << "unit 4's 上年, rounded to the shown decimals";
        ChangeTab(f, 0);
        List(f).setCurrentIndex(3);
        EXPECT_EQ(Grid(f).GetCells(2, 3), "7.46");
    });
    EXPECT_DOUBLE_EQ(Stored(4, 1, 1), 7.456) << "the typed text as it stands";
    EXPECT_DOUBLE_EQ(Stored(4, 0, 1), 401) << "every other cell kept";
    EXPECT_DOUBLE_EQ(Stored(3, 1, 1), 311);
}

// What is typed shows, once the cell is left, with the slice's decimals for that cell, as it will
// be saved; the value file then holds what shows.
TEST_F(CubeEditorTest, ATypedNumberShowsAsItWillBeSavedOnceTheCellIsLeft) {
    // Unit 1's slice: columns 本年 and 上年 have two decimals, 户数 none.
    const test::TypedCellCase cases[] = {
        {1, 1, "610", Qt::Key_Return, "610.00"},
        {2, 3, "310.555", Qt::Key_Return, "310.56"},
        {1, 3, "7.456", Qt::Key_Up, "7.46"},
        {3, 3, "12", Qt::Key_Return, "12"},
    };
    Open([&](TSWBBJ& f) {
        test::TypeCellCases(f, Grid(f), cases);
        test::Click(f, "OK");
    });
    EXPECT_DOUBLE_EQ(Stored(1, 0, 0), 610);
    EXPECT_DOUBLE_EQ(Stored(1, 1, 1), 310.56);
    EXPECT_DOUBLE_EQ(Stored(1, 1, 0), 7.46);
    EXPECT_DOUBLE_EQ(Stored(1, 1, 2), 12);
}

TEST_F(CubeEditorTest, NoDropsTheEditsCancelStaysAndAfterATabChangeEditsGoToTheFirstIndicator) {
    Open([&](TSWBBJ& f) {
        Type(f, 1, 1, "5");
        dialogs.Answer(ui::mrCancel);
        List(f).setCurrentIndex(4);
        EXPECT_EQ(List(f).currentIndex(), 0) << "Cancel puts the list back";
        EXPECT_TRUE(Grid(f).MyModify());
        dialogs.Answer(ui::mrNo);
        List(f).setCurrentIndex(4);  // unit 5
        EXPECT_EQ(f.CurrentIndex(), 4);
        EXPECT_EQ(Grid(f).GetCells(1, 1), "500.00");
        ChangeTab(f, 1);
        EXPECT_EQ(f.CurrentIndex(), 0);
        Type(f, 2, 1, "9");  // unit 2 in indicator 1's slice
        dialogs.Answer(ui::mrYes);
        test::Click(f, "Exit");
    });
    EXPECT_DOUBLE_EQ(Stored(1, 0, 0), 100) << "No dropped the edit";
    EXPECT_DOUBLE_EQ(Stored(2, 0, 0), 9) << "indicator 1, not 5";
    EXPECT_DOUBLE_EQ(Stored(5, 0, 0), 500);
    ASSERT_EQ(dialogs.Messages().size(), 3U);
    EXPECT_EQ(Utf8(dialogs.Messages()[0].text).find(" 001.单位1"), 0U);
    EXPECT_NE(Utf8(dialogs.Messages()[0].text).find("(A)表数据被修改,存盘吗?"), std::string::npos);
}

// A column slice rewrites every unit's record: a block of them that did not read whole came back
// as zeros and was written back, every cell of those units lost. Now the save stops with a
// message naming the file, which is as it was, and the edit stays to be saved. A slice whose
// read failed is not shown (the editor goes): its zeros would overwrite the units' cells.
TEST_F(CubeEditorTest, ASaveWhoseReadFailsStopsAndLeavesTheFileAsItWas) {
    const std::string path = Context().DataFolder + "HZBDATA.03A";
    const std::string before = machine.ReadFile(path);
    Open([&](TSWBBJ& f) {
        ChangeTab(f, 1);
        Type(f, 4, 3, "7");
        // The header is the first read of the save; the units' block the second.
        files::FaultInjector::FailNth(files::FileOp::Read, 2, true);
        dialogs.Answer(ui::mrOk);  // 读文件错!
        test::Click(f, "OK");
        files::FaultInjector::Clear();
        EXPECT_TRUE(Grid(f).MyModify()) << "still to be saved";
        EXPECT_EQ(machine.ReadFile(path), before);

        dialogs.Answer(ui::mrNo);  // the edit dropped
        dialogs.Answer(ui::mrOk);  // 读文件错!
        files::FaultInjector::FailNth(files::FileOp::Read, 2, true);
        ChangeTab(f, 2);  // the row slice's units do not read: the editor goes
        files::FaultInjector::Clear();
        EXPECT_FALSE(f.isVisible()) << "no slice shown that did not read";
    });
    EXPECT_EQ(machine.ReadFile(path), before);
    std::vector<std::string> said;
    for (const auto& m : dialogs.Messages()) said.push_back(Utf8(m.text));
    const std::string fault = Utf8(path) + "读文件错!";
    ASSERT_EQ(said.size(), 3U);
    EXPECT_EQ(text::TrimRight(said[0]), fault) << "the save";
    EXPECT_NE(said[1].find("存盘吗"), std::string::npos);
    EXPECT_EQ(text::TrimRight(said[2]), fault) << "the row slice";
}

// A unit's save wrote its record in place and then the header: a write failing after the
// record went in left the unit's cells changed under a save that said it failed. Each write,
// flush and rename of the save failing in turn: the save is refused naming the file, the edit
// stays to be saved and the file is byte for byte as it was; with none failing the file holds it.
TEST_F(CubeEditorTest, AUnitSaveWhoseWriteFailsLeavesTheFileAsItWas) {
    dialogs.AnswerEveryMessage(ui::mrOk);
    const std::string path = Context().DataFolder + "HZBDATA.03A";
    std::string before = machine.ReadFile(path);
    Open([&](TSWBBJ& f) {
        for (const files::FileOp op : {files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
            for (int nth = 1;; ++nth) {
                SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(op) << " #" << nth);
                ASSERT_LT(nth, 50);
                Type(f, 2, 1, "9");
                const std::size_t said = dialogs.Messages().size();
                files::FaultInjector::FailNth(op, nth);
                test::Click(f, "OK");
                const bool fell = !files::FaultInjector::FailedFile().empty();
                files::FaultInjector::Clear();
                if (!fell) break;
                EXPECT_TRUE(Grid(f).MyModify()) << "still to be saved";
                EXPECT_EQ(machine.ReadFile(path), before);
                ASSERT_EQ(dialogs.Messages().size(), said + 1);
                EXPECT_EQ(text::TrimRight(Utf8(dialogs.Messages().back().text)), Utf8(path) + "写文件错!");
            }
            EXPECT_FALSE(Grid(f).MyModify());
            EXPECT_DOUBLE_EQ(Stored(1, 0, 1), 9);
            // The file as saved is the next kind's before: put back by hand it would be another
            // program's change since the show, which the save refuses.
            before = machine.ReadFile(path);
        }
    });
}

// Opening the editor fits a value file of another shape (here one unit short) to the units: the
// fitted file is written beside it and replaces it only when whole. Each write, flush and rename
// of the fit failing in turn: the editor says so, opens on nothing, and the file is as it was.
TEST_F(CubeEditorTest, AFitWhoseWriteFailsOpensNoEditorAndLeavesTheFileAsItWas) {
    const std::string path = Context().DataFolder + "HZBDATA.03A";
    std::filesystem::remove(machine.Host(path));
    WriteValues(2, 3, units - 1);
    dialogs.AnswerEveryMessage(ui::mrOk);
    const std::string before = machine.ReadFile(path);
    for (const files::FileOp op : {files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(op) << " #" << nth);
            ASSERT_LT(nth, 50);
            const std::size_t said = dialogs.Messages().size();
            files::FaultInjector::FailNth(op, nth);
            bool shown = false;
            dialogs.OnFormIfShown("TSWBBJ", [&](ui::TForm& f) {
                shown = true;
                f.Close();
            });
            Forms().Show3DTableEditor(1, "");
            const bool fell = !files::FaultInjector::FailedFile().empty();
            files::FaultInjector::Clear();
            if (!fell) {
                EXPECT_TRUE(shown);
                break;
            }
            EXPECT_FALSE(shown);
            EXPECT_EQ(machine.ReadFile(path), before);
            ASSERT_GT(dialogs.Messages().size(), said);
            EXPECT_EQ(text::TrimRight(Utf8(dialogs.Messages()[said].text)), Utf8(path) + "写文件错!");
        }
        EXPECT_NE(machine.ReadFile(path), before) << "fitted once nothing failed";
        machine.WriteFile(path, before);
    }
}

TEST_F(CubeEditorTest, ABlockPastedAcrossAHeadingRowAndARowColumnCommandRound) {
    DataGridClip block;
    block.rows = 2;
    block.cols = 2;
    block.values = {1.234, 2.5, 3.25, 4.125};
    machine.WriteFile(Context().TempFolder + kDataGridClipFileName, EncodeDataGridClip(block));
    Open([&](TSWBBJ& f) {
        Grid(f).FocusCell(2, 1, true);
        Grid(f).PasteClick();
        EXPECT_EQ(Grid(f).GetCells(2, 1), "1.23");
        EXPECT_EQ(Grid(f).GetCells(3, 1), "2.50");
        EXPECT_EQ(Grid(f).GetCells(2, 2), "") << "the heading row takes nothing";
        EXPECT_EQ(Grid(f).GetCells(2, 3), "3.25") << "上年's two decimals";
        EXPECT_EQ(Grid(f).GetCells(3, 3), "4");
        dialogs.OnForm("TGET_HLYSGS", [](ui::TForm& g) {
            test::SetText(g, "HYLYML", "L3=1/[3]");
            test::Click(g, "OK");
        });
        Grid(f).HLYSClick();
        EXPECT_EQ(Grid(f).GetCells(3, 1), "33.33") << "100 / 3 at two decimals";
        EXPECT_EQ(Grid(f).GetCells(3, 3), "37");
        test::Click(f, "OK");
    });
    EXPECT_DOUBLE_EQ(Stored(1, 0, 1), 1.23);
    EXPECT_DOUBLE_EQ(Stored(1, 0, 2), 33.33);
    EXPECT_DOUBLE_EQ(Stored(1, 1, 2), 37);
}

TEST_F(CubeEditorTest, RefusalsAreSaidAndShowNoForm) {
    struct Case {
        std::function<void()> prepare;
        const char* message;
    };
    const Case cases[] = {
        {[&] { ASSERT_TRUE(WriteRunningUnitFile(Context().ParaFolder, {})); }, "没有运行单位"},
        {[&] { WriteRows({}); }, "(A)表报表参数不全,不能编辑"},
        {[&] {
             table.Type = 'F';
             WriteTables({table});
         },
         "浮动表不能使用该功能"},
    };
    for (const Case& c : cases) {
        c.prepare();
        const std::size_t before = dialogs.Messages().size();
        dialogs.Answer(ui::mrOk);
        Forms().Show3DTableEditor(1, "");
        ASSERT_EQ(dialogs.Messages().size(), before + 1) << c.message;
        EXPECT_EQ(Utf8(dialogs.Messages().back().Trimmed()), c.message);
    }
    EXPECT_TRUE(dialogs.Forms().empty());
}

// The summary slice of a table too long for the grid: its columns fit beside the vertical bar,
// when the editor opens and when the slice is shown again after another.
TEST_F(CubeEditorTest, TheSummarySliceOfALongTableFitsBesideTheVerticalScrollBar) {
    table.Rows = 45;
    WriteTables({table});
    std::vector<HeaderRowItem> rows;
    for (int r = 1; r <= 45; ++r) rows.push_back(RowItem("行", std::to_string(r)));
    WriteRows(rows);
    const auto expectFitted = [](TKvlDataGrid& g) {
        EXPECT_TRUE(g.verticalScrollBar()->isVisible());
        EXPECT_FALSE(g.horizontalScrollBar()->isVisible());
        int right = 0;
        for (int c = 0; c < g.ColCount(); ++c) right += g.GetColWidths(c) + g.GridLineWidth();
        EXPECT_EQ(right, g.viewport()->width() - 1) << "the last column ends one pixel inside the grid";
    };
    Open([&](TSWBBJ& f) {
        ASSERT_EQ(Grid(f).RowCount(), 46);
        {
            SCOPED_TRACE("opened");
            expectFitted(Grid(f));
        }
        ChangeTab(f, 2);
        ChangeTab(f, 0);
        SCOPED_TRACE("shown again");
        expectFitted(Grid(f));
    });
}

// The 3-D editor opened, a value typed and saved, with each read failing in turn and with each
// file of the task damaged: it says what did not read and saves nothing from it, or shows and
// saves what a clean run does. No value of the fixture is zero.
TEST_F(CubeEditorTest, OpeningAndSavingSaysWhatDidNotReadOrWorksAsWithoutFaults) {
    const std::filesystem::path data = machine.Host(Context().DataFolder);
    test::ReadFaultSweep sweep;
    test::SweepFolders(sweep, {data, machine.Host(Context().ParaFolder)});
    sweep.run = [&] {
        return test::EditAndSave<TSWBBJ>("TSWBBJ", [] { Forms().Show3DTableEditor(1, ""); },
                                         [](TSWBBJ& f) { Type(f, 4, 3, "77"); });
    };
    sweep.written = {data / "HZBDATA.03A"};
    test::RunReadFaultSweep(sweep);
}

// The person clicks tab `tab` of the strip.
void ClickTab(TSWBBJ& f, int tab) {
    QTabBar& bar = *test::Find<TCEOTabControl>(f, "BjTab").TabBar();
    const QPointF at(bar.tabRect(tab).center());
    QMouseEvent press(QEvent::MouseButtonPress, at, bar.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&bar, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, bar.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&bar, &release);
}

// Every data cell of the grid is empty.
bool NoCellShown(TSWBBJ& f) {
    auto& grid = test::Find<TKvlDataGrid>(f, "SzTable");
    for (int r = grid.FixedRows(); r < grid.RowCount(); ++r) {
        for (int c = grid.FixedCols(); c < grid.ColCount(); ++c) {
            if (!grid.GetCells(c, r).empty()) return false;
        }
    }
    return true;
}

// A value file cut inside a record: the editor says it is damaged and does not open on cells it
// could not fill.
TEST_F(CubeEditorTest, ACutFileIsSaidAndOpensNoEditor) {
    const std::filesystem::path host = machine.Host(Context().DataFolder + "HZBDATA.03A");
    std::filesystem::resize_file(host, std::filesystem::file_size(host) - 20);
    dialogs.AnswerEveryMessage(ui::mrOk);
    Forms().Show3DTableEditor(1, "");
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].Trimmed(), Gb("(C:\\T1.QH3\\DATA\\HZBDATA.03A)文件已损坏"));
    EXPECT_TRUE(dialogs.Forms().empty());
}

// A read failing as the 工作表 or 明细表 slice is read, or the file cut while the editor is open:
// the slice showed no cell and took no typing, but the editor stayed open on it, and a cut file
// was said as a read that failed. The file is now named as it is (damaged when cut) and the
// editor closes, as it does not open on a slice that did not read; the file is as it was.
TEST_F(CubeEditorTest, ASliceThatDidNotReadIsSaidAndClosesTheEditor) {
    const std::filesystem::path host = machine.Host(Context().DataFolder + "HZBDATA.03A");
    const std::string whole = machine.ReadFile(Context().DataFolder + "HZBDATA.03A");
    const std::string unread = Gb("C:\\T1.QH3\\DATA\\HZBDATA.03A读文件错!");
    const std::string damaged = Gb("(C:\\T1.QH3\\DATA\\HZBDATA.03A)文件已损坏");
    const struct {
        const char* what;
        int tab;
        bool cut;  // else the slice's read of its block of units fails
    } cases[] = {
        {"工作表, a read failing", 1, false}, {"明细表, a read failing", 2, false},
        {"工作表, the file cut", 1, true},     {"明细表, the file cut", 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.AnswerEveryMessage(ui::mrOk);
        std::vector<std::string> said;
        bool open = true;
        Open([&](TSWBBJ& f) {
            const std::size_t before = dialogs.Messages().size();
            if (c.cut) {
                std::filesystem::resize_file(host, std::filesystem::file_size(host) - 20);
            } else {
                // The slice opens the file (its header) and reads its block of units.
                files::FaultInjector::FailNth(files::FileOp::Read, 2);
            }
            ClickTab(f, c.tab);
            files::FaultInjector::Clear();
            for (std::size_t i = before; i < dialogs.Messages().size(); ++i) said.push_back(dialogs.Messages()[i].Trimmed());
            open = f.isVisible();
        });
        EXPECT_EQ(said, std::vector<std::string>{c.cut ? damaged : unread});
        EXPECT_FALSE(open);
        if (!c.cut) EXPECT_EQ(machine.ReadFile(Context().DataFolder + "HZBDATA.03A"), whole);
        machine.WriteFile(Context().DataFolder + "HZBDATA.03A", whole);
    }
}

// The 工作表 and 明细表 tabs opened, with each read failing in turn and each file of the task
// damaged: a run that says what did not read as the tab opens shows none of the slice's cells,
// and one that says nothing shows what the clean run shows. No value of the fixture is zero.
TEST_F(CubeEditorTest, EachSliceTabSaysWhatDidNotReadOrShowsAsWithoutFaults) {
    const std::filesystem::path data = machine.Host(Context().DataFolder);
    for (const int tab : {1, 2}) {
        SCOPED_TRACE(tab);
        test::ReadFaultSweep sweep;
        test::SweepFolders(sweep, {data, machine.Host(Context().ParaFolder)});
        sweep.run = [&] {
            test::ScriptedDialogs run;
            run.AnswerEveryMessage(ui::mrOk);
            test::SweepOutcome outcome{true, {}, ""};
            run.OnFormIfShown("TSWBBJ", [&](ui::TForm& shown) {
                auto& f = dynamic_cast<TSWBBJ&>(shown);
                const std::size_t before = run.Messages().size();
                ClickTab(f, tab);
                const bool said = run.Messages().size() > before;
                if (said) EXPECT_FALSE(f.isVisible()) << "the editor left open on a slice that did not read";
                if (said) EXPECT_TRUE(NoCellShown(f)) << "cells shown beside what did not read";
                outcome.result = test::GridText(Grid(f));
                outcome.failed = said || f.CurrentTab() != tab;
                if (f.isVisible()) f.Close();
            });
            Forms().Show3DTableEditor(1, "");
            outcome.messages = test::MessageTexts(run.Messages());
            outcome.failed = outcome.failed || !outcome.messages.empty();
            return outcome;
        };
        sweep.written = {data / "HZBDATA.03A"};
        EXPECT_GT(test::RunReadFaultSweep(sweep).saidFailed, 0);
        sweep.reset();  // the next tab's sweep starts from the whole files, not the last damage
    }
}

// Unit n's record as the fixture writes it, with the cells `changed` (place, value) set.
std::vector<double> UnitCells(int n, const std::vector<std::pair<int, double>>& changed) {
    std::vector<double> cells;
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c) cells.push_back(n * 100 + r * 10 + c);
    }
    for (const auto& [at, value] : changed) cells[static_cast<std::size_t>(at)] = value;
    return cells;
}

// Two clerks at one table: another program's write of cells a slice does not show (another
// unit's record beside a unit slice, another column of a unit beside a column slice), between the
// show and the save, goes in beside the slice's save.
TEST_F(CubeEditorTest, AnotherProgramsWriteOfCellsTheSliceDoesNotShowStaysBesideItsSave) {
    struct Case {
        const char* what;
        int tab;
        int typedCol;  // the grid cell typed, in row 乙
        int unit;      // the unit the other program writes
        std::vector<std::pair<int, double>> theirs;
        int typedUnit;  // the typed cell's unit and column in the file
        int typedColumn;
    };
    const Case cases[] = {
        {"unit slice, another unit", 0, 1, 3, {{0, 1}, {4, 2}}, 1, 0},
        {"上年 slice, 本年 and 户数 of a unit", 1, 2, 3, {{0, 1}, {2, 2}, {3, 3}, {5, 4}}, 2, 1},
    };
    const std::string path = Context().DataFolder + "HZBDATA.03A";
    const std::string before = machine.ReadFile(path);
    dialogs.AnswerEveryMessage(ui::mrOk);
    for (const Case& c : cases) {
        for (const test::UnitWrite way : test::kUnitWrites) {
            SCOPED_TRACE(std::string(c.what) + ", " + test::UnitWriteName(way));
            machine.WriteFile(path, before);
            const std::size_t said = dialogs.Messages().size();
            const std::vector<double> theirs = UnitCells(c.unit, c.theirs);
            Open([&](TSWBBJ& f) {
                if (c.tab == 1) {
                    ChangeTab(f, 1);
                    List(f).setCurrentIndex(1);
                }
                Type(f, c.typedCol, 3, "7");
                ASSERT_TRUE(test::WriteUnitInAnotherProgram(way, "HZBDATA.03A", Context().DataFolder, c.unit, theirs));
                test::Click(f, "OK");
                EXPECT_FALSE(Grid(f).MyModify()) << "saved";
            });
            EXPECT_EQ(dialogs.Messages().size(), said) << "nothing refused";
            EXPECT_DOUBLE_EQ(Stored(c.typedUnit, 1, c.typedColumn), 7);
            for (int at = 0; at < 6; ++at) {
                EXPECT_DOUBLE_EQ(Stored(c.unit, at / 3, at % 3), theirs[static_cast<std::size_t>(at)])
                    << "the other program's cell " << at << " is kept";
            }
        }
    }
}

// Another program that changes a cell the slice shows (in place or whole) or removes the value
// file after the show keeps its change: the slice's save refuses, saying so and what to do, the
// typed figures still on screen; its own saves before went in.
TEST_F(CubeEditorTest, AChangeOfACellTheSliceShowsIsKeptAndTheSaveRefusedSayingWhatToDo) {
    const std::string path = Context().DataFolder + "HZBDATA.03A";
    const std::filesystem::path host = machine.Host(path);
    const std::string before = machine.ReadFile(path);
    dialogs.AnswerEveryMessage(ui::mrOk);
    for (const test::OtherChange way : test::kOtherChanges) {
        SCOPED_TRACE(test::OtherChangeName(way));
        machine.WriteFile(path, before);
        std::string theirs;
        std::size_t said = 0;
        Open([&](TSWBBJ& f) {
            ChangeTab(f, 1);
            List(f).setCurrentIndex(1);  // 上年 across the units
            Type(f, 1, 1, "77");
            test::Click(f, "OK");
            ASSERT_FALSE(Grid(f).MyModify()) << "its own save went in";
            Type(f, 2, 3, "99");
            if (way == test::OtherChange::Removed) {
                ASSERT_TRUE(test::ChangeAsAnotherProgram(way, host, "<saved by another program>"));
            } else {
                // Unit 5's 上年 in row 甲, a cell the slice shows.
                const auto write = way == test::OtherChange::InPlace ? test::UnitWrite::InPlace : test::UnitWrite::Whole;
                ASSERT_TRUE(test::WriteUnitInAnotherProgram(write, "HZBDATA.03A", Context().DataFolder, 5,
                                                            UnitCells(5, {{1, 5}})));
                theirs = machine.ReadFile(path);
            }
            said = dialogs.Messages().size();
            test::Click(f, "OK");
            EXPECT_TRUE(Grid(f).MyModify()) << "the typed figures stay, still to be saved";
            Grid(f).SetMyModify(false);
        });
        test::ExpectOtherChangeKept(way, host, theirs, [&] { return machine.ReadFile(path); });
        ASSERT_EQ(dialogs.Messages().size(), said + 1);
        EXPECT_EQ(text::TrimRight(Utf8(dialogs.Messages().back().text)),
                  test::RefusedOverChangeText(way, Utf8(path)) + "。重新打开即显示其它程序改变后的数据,请在其上再修改");
    }
}

}  // namespace
}  // namespace qv::sumbrant
