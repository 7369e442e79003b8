// The outside-data block editor offscreen: the name asked until it names a present drive and a
// name that stays in its folder, the block in TEMP written and read back under the same name,
// blocks of another shape, unreadable blocks refused before anything is shown, Ctrl+click marks
// on rows and columns (compute still reading a marked row in its place) and the block a save
// with marks writes, a failed save keeping the old block, the print under the table's own
// compiling unit, and formulas reading the previous period passed over since a block has none.

#include "aggregation/tables/editor/THZBWJBJ.h"

#include <algorithm>
#include <deque>
#include <filesystem>

#include <QtPrintSupport/QPrinter>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>

#include "aggregation/core/print/SumbrantPreForm.h"
#include "aggregation/tables/data/OutsideDataBlockFile.h"
#include "aggregation/tables/editor/tests/AggEditorFixture.h"
#include "platform/files/FileIo.h"
#include "platform/print/PrintTarget.h"
#include "platform/print/SharedPrinter.h"
#include "platform/ui/QtText.h"
#include "testing/GridText.h"
#include "testing/PdfText.h"
#include "testing/ReadFaultSweep.h"

namespace qv::sumbrant {
namespace {

// Each test first queues what the dialogs are to answer and then opens the editor, because name
// prompts, save questions and the editor form all appear while ShowOutsideDataEditor is still
// running. TypeNames therefore comes before EditBlock, and the file checks come after EditBlock
// has returned.
class THZBWJBJTest : public test::AggEditorFixture {
protected:
    // The injector is static and outlives the fixture. An ASSERT that leaves a test early would
    // otherwise pass a failing write on to the next test.
    void TearDown() override { files::FaultInjector::Clear(); }

    // The names typed into the name prompt, one a showing; "" cancels.
    void TypeNames(std::vector<std::string> names) {
        typed = std::deque<std::string>(names.begin(), names.end());
        dialogs.OnForm("TGET_FILE_NAME", [this](ui::TForm& prompt) {
            // Calling front() on an empty deque is undefined, so one prompt too many must leave
            // the handler here.
            ASSERT_FALSE(typed.empty()) << "asked once more than expected";
            EXPECT_EQ(prompt.Caption(), Gb("汇总表编辑"));
            const std::string name = typed.front();
            typed.pop_front();
            if (name.empty()) {
                test::Click(prompt, "Cancel");
            } else {
                test::SetText(prompt, "Edit", name);
                test::Click(prompt, "OK");
            }
        });
    }
    // Opens the block editor on table `table`, runs `script` and closes it (No to a save question).
    void EditBlock(int table, const std::function<void(THZBWJBJ&)>& script) {
        dialogs.OnForm("THZBWJBJ", [&](ui::TForm& f) {
            QCoreApplication::processEvents();
            auto& editor = dynamic_cast<THZBWJBJ&>(f);
            script(editor);
            // The answer is queued before Close, since Close is what raises the save question. It
            // is queued only for a modified grid, so no unused answer is left over, and a script
            // that has closed the form itself skips both steps.
            if (f.isVisible() && Grid(editor).MyModify()) dialogs.Answer(ui::mrNo);
            if (f.isVisible()) f.Close();
        });
        ui::NewForm<THZBWJBJ>()->ShowOutsideDataEditor(table);
    }
    static void CtrlClick(TKvlDataGrid& grid, int col, int row) {
        // The click lands 3 pixels inside the cell's top left corner, in viewport coordinates, so
        // that it hits this cell and not its border.
        const ui::TRect cell = grid.CellRect(col, row);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier,
                          QPoint(cell.Left + 3, cell.Top + 3));
    }
    std::string TempPath(const char* name) const { return Context().TempFolder + name; }
    // Cells come back row by row, so with 2 columns row 3, column 2 is index 5. The requested
    // shape is filled whatever shape the file has: missing cells read as zero and extra ones are
    // dropped. A match therefore does not prove the file's own size.
    std::vector<double> Block(const std::string& path, int rows, int columns) const {
        std::vector<double> cells;
        bool perRow = false;
        // An ASSERT cannot stand here, because it returns without a value and this method returns
        // a vector.
        EXPECT_EQ(OutsideDataBlockFile::Read(path, rows, columns, cells, perRow), OutsideDataBlockFile::State::Read);
        return cells;
    }
    // Collects every message of the test so far, in the order shown, as UTF-8 so that it compares
    // with plain literals.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& m : dialogs.Messages()) texts.push_back(text::ToUtf8(m.Trimmed()));
        return texts;
    }
    // Returns a copy, since Texts() builds a new vector at each call, and covers the case of no
    // message, where back() would be undefined.
    std::string Said() const { return Texts().empty() ? std::string() : Texts().back(); }

    // A member and not a local of TypeNames, because the prompt handler uses it after TypeNames
    // has returned.
    std::deque<std::string> typed;
};

TEST_F(THZBWJBJTest, ABlockInTempIsTypedSavedAndOpenedAgainUnderTheSameName) {
    TypeNames({"blk 1"});
    EditBlock(1, [&](THZBWJBJ& f) {
        // The typed "blk 1" loses its space and is put in capitals, and without a drive or folder
        // it goes to TEMP.
        EXPECT_EQ(f.BlockPath(), TempPath("BLK1"));
        auto& units = test::Find<QComboBox>(f, "DWList");
        ASSERT_EQ(units.count(), 1);
        EXPECT_EQ(ui::FromQString(units.itemText(0)), Gb("运行单位之外数据:BLK1"));
        EXPECT_FALSE(units.isEnabled()) << "the unit list cannot be opened";
        TKvlDataGrid& g = Grid(f);
        EXPECT_EQ(g.FixedRows(), 2);
        EXPECT_EQ(g.FixedCols(), 2);
        EXPECT_EQ(g.GetCells(2, 1), "1");
        EXPECT_EQ(g.GetCells(3, 1), "2");
        EXPECT_EQ(g.GetCells(1, 2), "") << "the heading row has no number";
        EXPECT_EQ(g.GetCells(1, 5), "3");
        EXPECT_EQ(g.GetCells(2, 3), "0.00") << "a new block is zeros";
        // Type takes the grid column first, then the row. With two fixed columns and a heading in
        // grid row 2, cell (2,3) is row 1, column 1, and (3,5) is row 3, column 2, which are the
        // first and last of the six values checked below.
        Type(f, 2, 3, "1.5");
        Type(f, 3, 5, "9");
        test::Click(f, "OK");
        EXPECT_FALSE(g.MyModify());
    });
    EXPECT_EQ(Block(TempPath("BLK1"), 3, 2), (std::vector<double>{1.5, 0, 0, 0, 0, 9}));
    const std::string bytes = machine.ReadFile(TempPath("BLK1"));
    // The signature starts after two leading bytes, which the check leaves open.
    EXPECT_EQ(bytes.substr(2, 10), "KVLDATALIB");
    // The other spelling must reach the same file, which shows that the name is normalised before
    // it is looked up.
    TypeNames({"BLK1"});
    EditBlock(1, [&](THZBWJBJ& f) {
        EXPECT_EQ(Grid(f).GetCells(2, 3), "1.50");
        EXPECT_EQ(Grid(f).GetCells(3, 5), "9.00");
    });
    EXPECT_EQ(ReadValues("HZBDATA.03A", 1)[0], 11) << "no running unit's values touched";
}

TEST_F(THZBWJBJTest, ATableWithoutRowNumbersGetsTheMarkColumn) {
    TypeNames({"B1"});
    EditBlock(2, [&](THZBWJBJ& f) {
        TKvlDataGrid& g = Grid(f);
        ASSERT_EQ(g.FixedCols(), 2);
        ASSERT_EQ(g.ColCount(), 4);
        // A Chinese character takes two bytes in GB encoding, so a width of 4 holds two of them
        // and the four-character title breaks in the middle.
        EXPECT_EQ(g.GetCells(1, 0), Gb("裁行") + "\r" + Gb("标记")) << "split to its width of 4";
        EXPECT_EQ(g.GetCells(0, 2), Gb("干部"));
        EXPECT_EQ(g.GetCells(1, 2), "1");
        EXPECT_EQ(g.GetCells(1, 3), "2");
        EXPECT_EQ(g.GetCells(2, 1), "1") << "the columns numbered";
        Type(f, 3, 3, "8");
        // Marks row 1, so only row 2 is saved: the untouched 0 and the 8 typed in its second
        // column.
        CtrlClick(g, 1, 2);
        test::Click(f, "OK");
    });
    EXPECT_EQ(Block(TempPath("B1"), 1, 2), (std::vector<double>{0, 8})) << "row 工人 alone";
}

TEST_F(THZBWJBJTest, AnotherTableReadsTheSameBlockIntoItsShape) {
    ASSERT_TRUE(OutsideDataBlockFile::Write(TempPath("BOTH"), 3, 2, std::vector<double>{1, 2, 3, 4, 5, 6}, true));
    TypeNames({"BOTH"});
    EditBlock(1, [&](THZBWJBJ& f) {
        Type(f, 2, 3, "7");
        // Queued before the list changes, because the question comes up inside setCurrentIndex.
        // Yes saves the 7, so the new table finds it in the block.
        dialogs.Answer(ui::mrYes);  // the block's save question
        test::Find<QComboBox>(f, "BBList").setCurrentIndex(1);
        EXPECT_EQ(f.ShownTable(), 2);
        TKvlDataGrid& g = Grid(f);
        EXPECT_EQ(g.FixedCols(), 2) << "still numbered";
        EXPECT_EQ(g.FixedRows(), 2);
        EXPECT_EQ(g.RowCount(), 4);
        // The block now holds 7, 2, 3, 4, 5, 6 in rows of two. This table has two rows and no
        // heading row, so it shows 7, 2 and 3, 4 from grid row 2 on and leaves out the third row.
        EXPECT_EQ(g.GetCells(2, 2), "7");
        EXPECT_EQ(g.GetCells(3, 2), "2");
        EXPECT_EQ(g.GetCells(2, 3), "3");
        EXPECT_FALSE(g.MyModify());
    });
    EXPECT_TRUE(Contains(Texts().front(), "BOTH)数据被修改,存盘吗?")) << Texts().front();
}

TEST_F(THZBWJBJTest, TheNameIsAskedAgainUntilItNamesAPresentDriveAndStaysInItsFolder) {
    // Drives A and D exist, so names on them get past the drive check and are judged by their
    // folder. Q is left out on purpose to give the drive error.
    std::filesystem::create_directories(machine.Drive('A'));
    std::filesystem::create_directories(machine.Drive('D'));
    // Three names are refused with one message each and the fourth is accepted. The queue is then
    // empty, so a further prompt would fail the test.
    TypeNames({"Q:X", "..\\CONFIG.QVH", "D:\\SUB\\X", "A:\\BLK2"});
    dialogs.AnswerEveryMessage(ui::mrOk);
    EditBlock(1, [&](THZBWJBJ& f) { EXPECT_EQ(f.BlockPath(), "A:\\BLK2"); });
    EXPECT_EQ(Texts(), (std::vector<std::string>{"盘符错", "(..\\CONFIG.QVH)文件名错", "(D:\\SUB\\X)文件名错"}));
    // The refused name would have led out of TEMP to this file, so nothing may have been created
    // there.
    EXPECT_FALSE(std::filesystem::exists(machine.Host(Context().InstallRoot + "CONFIG.QVH")));

    // A cancelled name shows nothing.
    TypeNames({""});
    ui::NewForm<THZBWJBJ>()->ShowOutsideDataEditor(1);
    // The one form counted is from the EditBlock above; the cancelled prompt must not add a
    // second.
    EXPECT_EQ(std::count(dialogs.Forms().begin(), dialogs.Forms().end(), "THZBWJBJ"), 1);
}

TEST_F(THZBWJBJTest, FloatingTablesAndUnreadableBlocksShowNoForm) {
    dialogs.AnswerEveryMessage(ui::mrOk);
    ui::NewForm<THZBWJBJ>()->ShowOutsideDataEditor(3);
    EXPECT_EQ(Said(), "浮动表不能使用该功能");

    // Plain text has no block header, so reading it must fail, and the file must stay the same
    // byte for byte.
    machine.WriteFile(TempPath("TEXT"), "1,2,3\r\n");
    const std::string before = machine.ReadFile(TempPath("TEXT"));
    TypeNames({"TEXT"});
    ui::NewForm<THZBWJBJ>()->ShowOutsideDataEditor(1);
    EXPECT_EQ(Said(), TempPath("TEXT") + "读文件错!") << "the block is named";
    EXPECT_EQ(std::count(dialogs.Forms().begin(), dialogs.Forms().end(), "THZBWJBJ"), 0)
        << "a grid of zeros would be saved over the file";
    EXPECT_EQ(machine.ReadFile(TempPath("TEXT")), before);
}

TEST_F(THZBWJBJTest, AWiderBlockIsCutAndAShorterOneLeavesZeros) {
    ASSERT_TRUE(OutsideDataBlockFile::Write(TempPath("WIDE"), 4, 3, std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, true));
    TypeNames({"WIDE"});
    // The 4 by 3 block gives its first two columns of the first three rows: 1, 2, then 4, 5, then
    // 7, 8. The leading "1", "2" are the column numbers and the two empty texts are the heading
    // row. Column 1 shows 2, 0 and 1 decimals in its three rows, column 2 shows 2 throughout.
    EditBlock(1, [&](THZBWJBJ& f) { EXPECT_EQ(CellsA(f), (std::vector<std::string>{"1", "2", "", "", "1.00", "2.00", "4", "5.00", "7.0", "8.00"})); });
    ASSERT_TRUE(OutsideDataBlockFile::Write(TempPath("SHORT"), 1, 1, std::vector<double>{6}, false));
    TypeNames({"SHORT"});
    // Only the first cell has a value in the file; the other five are filled with zeros in each
    // cell's own decimals.
    EditBlock(1, [&](THZBWJBJ& f) { EXPECT_EQ(CellsA(f), (std::vector<std::string>{"1", "2", "", "", "6.00", "0.00", "0", "0.00", "0.0", "0.00"})); });
}

TEST_F(THZBWJBJTest, CtrlClicksMarkRowsAndColumnsAndASaveLeavesThemOut) {
    // The first index is the row and the second the column, so this sets row 3 to the sum of rows
    // 1 and 2 in column 1.
    WriteCompute(1, {"A(3,1)=A(1,1)+A(2,1)"});
    ASSERT_TRUE(OutsideDataBlockFile::Write(TempPath("MARKS"), 3, 2, std::vector<double>{1, 2, 3, 4, 5, 6}, true));
    TypeNames({"MARKS"});
    EditBlock(1, [&](THZBWJBJ& f) {
        TKvlDataGrid& g = Grid(f);
        // Table A: grid rows 3 to 5 hold rows 1 to 3, grid row 2 is a heading.
        CtrlClick(g, 2, 0);
        // The click was on the caption in grid row 0, but the mark replaces the number in grid row
        // 1. The next click, on the number itself, takes it away again.
        EXPECT_EQ(g.GetCells(2, 1), "**");
        EXPECT_FALSE(g.GetEditCol(2));
        EXPECT_TRUE(g.MyModify());
        CtrlClick(g, 2, 1);
        EXPECT_EQ(g.GetCells(2, 1), "1") << "a second click gives the number back";
        EXPECT_TRUE(g.GetEditCol(2));

        QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(g.CellRect(1, 4).Left + 3, g.CellRect(1, 4).Top + 3));
        EXPECT_EQ(g.GetCells(1, 4), "2") << "a click without Ctrl marks nothing";
        CtrlClick(g, 1, 4);
        EXPECT_EQ(g.GetCells(1, 4), "**");
        EXPECT_FALSE(g.GetEditRow(4));
        CtrlClick(g, 0, 2);
        EXPECT_EQ(g.GetCells(1, 2), "") << "a heading row holds no values to leave out";
        EXPECT_FALSE(g.GetEditRow(2));
        // Compute reads a marked row in its place: row 3 = row 1 + row 2.
        dialogs.Answer(ui::mrYes);
        test::Click(f, "CMP");
        // Column 1 holds 1 and 3 in rows 1 and 2, so the result is 4 although row 2 is marked.
        // Leaving out or renumbering the marked row would give another sum.
        EXPECT_EQ(g.GetCells(2, 5), "4.0");
        EXPECT_EQ(g.GetCells(2, 4), "3");
        // Column 1 is marked only now, after the compute. With row 2 still marked, the save is
        // left with column 2 of rows 1 and 3.
        CtrlClick(g, 2, 1);
        test::Click(f, "OK");
    });
    // Rows 1 and 3 of column 2.
    EXPECT_EQ(Block(TempPath("MARKS"), 2, 1), (std::vector<double>{2, 6}));
    std::vector<double> cells;
    bool perRow = false;
    // Reading with the table's full shape shows the size of the file: a block of two rows and one
    // column fills only the first cell of rows 1 and 2, while a larger one would bring other
    // values in.
    ASSERT_EQ(OutsideDataBlockFile::Read(TempPath("MARKS"), 3, 2, cells, perRow), OutsideDataBlockFile::State::Read);
    EXPECT_EQ(cells, (std::vector<double>{2, 0, 6, 0, 0, 0})) << "exactly the unmarked rows and columns";
    EXPECT_TRUE(perRow) << "the block keeps one record per row";
}

TEST_F(THZBWJBJTest, AFailedSaveSaysSoAndKeepsTheOldBlockAndTheGridModified) {
    ASSERT_TRUE(OutsideDataBlockFile::Write(TempPath("KEEP"), 3, 2, std::vector<double>{1, 2, 3, 4, 5, 6}, false));
    const std::string old = machine.ReadFile(TempPath("KEEP"));
    TypeNames({"KEEP"});
    EditBlock(1, [&](THZBWJBJ& f) {
        Type(f, 2, 3, "99");
        // Set after the typing, so that the first write it meets belongs to the save.
        files::FaultInjector::FailNth(files::FileOp::Write, 1, true);
        dialogs.Answer(ui::mrOk);
        EXPECT_EQ(f.SaveUnitRecord(false), 'C');
        // Cleared before the checks, so that the reads and the closing below run without faults.
        files::FaultInjector::Clear();
        EXPECT_EQ(Said(), TempPath("KEEP") + "写文件错!") << "the block not written is named";
        EXPECT_TRUE(Grid(f).MyModify());
        EXPECT_EQ(machine.ReadFile(TempPath("KEEP")), old);

        // Closing asks about the block by its path; Cancel stays.
        dialogs.Answer(ui::mrCancel);
        f.Close();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(Said(), "(" + text::ToUtf8(TempPath("KEEP")) + ")数据被修改,存盘吗?");
    });
}

TEST_F(THZBWJBJTest, PrintingKeepsTheTablesOwnCompilingUnit) {
    const std::filesystem::path pdf = machine.Root() / "block.pdf";
    qv::print::PrintIntoFile(print::SharedPrinter(), pdf);
    ASSERT_TRUE(OutsideDataBlockFile::Write(TempPath("PRN1"), 3, 2, std::vector<double>{1, 2, 3, 4, 5, 6}, false));
    TypeNames({"PRN1"});
    EditBlock(1, [&](THZBWJBJ& f) {
        // The block holds 4 in this cell, so 4,321.50 in the PDF can only come from the typed
        // value.
        Type(f, 3, 4, "4321.5");
        // Registered before PRN is clicked, because the preview opens during the click. OKClick
        // starts the print, then the preview is closed.
        dialogs.OnForm("TPreForm", [](ui::TForm& p) {
            dynamic_cast<TPreForm&>(p).OKClick();
            p.Close();
        });
        test::Click(f, "PRN");
    });
    const std::string text = test::PdfText(pdf);
    EXPECT_TRUE(Contains(text, "4,321.50")) << text;
    EXPECT_TRUE(Contains(text, "编制处")) << "no running unit names the compiling unit";
}

TEST_F(THZBWJBJTest, ABlockHasNoPreviousPeriodSoFormulasReadingItArePassedOver) {
    // The first formula would compare the block's 1 with 100 from the previous period. The second
    // fails on the block's own 2, since 2 < 0 is false, which shows that the audit still ran.
    WriteAudit(1, {{"A(1,1)>=A0(1,1)", "低于上期", "A0(1,1)"}, {"A(1,2)<0", "累计为负", ""}});
    // The previous period's file is present and readable, so a missing file cannot be the reason
    // the first formula is passed over.
    WriteValues("HZBDATA.02A", 3, 2, 3, [](int, int) { return 100.0; });
    ASSERT_TRUE(OutsideDataBlockFile::Write(TempPath("AUDIT"), 3, 2, std::vector<double>{1, 2, 3, 4, 5, 6}, false));
    TypeNames({"AUDIT"});
    EditBlock(1, [&](THZBWJBJ& f) {
        // The answers are used in order: Yes to the failed formula, then OK to the count of
        // formulas passed over.
        dialogs.Answer(ui::mrYes);
        dialogs.Answer(ui::mrOk);
        test::Click(f, "RLT");
        ASSERT_EQ(Texts().size(), 2u) << "unit 1's previous period (100) would fail 低于上期";
        EXPECT_TRUE(Contains(Texts()[0], "累计为负"));
        EXPECT_EQ(Texts()[1], "(A)表有1条审核公式没有上期数据,未审核");
    });
}

// 存盘, 运算, 审核 and 打印 over a block in TEMP, with each read failing in turn and each file of
// the task and of TEMP damaged: the editor names what did not read and changes nothing, or
// saves, computes, asks and prints what the clean run does.
class THZBWJBJSweepTest : public THZBWJBJTest {
protected:
    // Sets up one task and one block, then gives the sweep a closure that opens the editor,
    // presses `button` and reports failure, messages and result. The closure is run many times, so
    // it must carry nothing over from one run to the next.
    void SweepButton(const std::string& button) {
        WriteCompute(1, {"A(3,2)=A(1,1)+A(2,2)"});
        // With 1 in row 1 and 3 in row 2 this formula fails, so the run without faults has a
        // question for the others to be compared with.
        WriteAudit(1, {{"A(1,1)>A(2,1)", "一大于二", "A(1,1);A(2,1)"}});
        ASSERT_TRUE(OutsideDataBlockFile::Write(TempPath("SWP"), 3, 2, std::vector<double>{1, 2, 3, 4, 5, 6}, false));
        const std::filesystem::path pdf = machine.Root() / "block.pdf";
        qv::print::PrintIntoFile(print::SharedPrinter(), pdf);
        const std::filesystem::path task = machine.Drive('D') / "T1.QH3";
        const std::filesystem::path temp = machine.Host(Context().TempFolder);
        test::ReadFaultSweep sweep;
        test::SweepFolders(sweep, {task / "DATA", task / "PARA", temp});
        sweep.run = [&] {
            // A PDF left by an earlier run would make a failed print look like a finished one.
            std::filesystem::remove(pdf);
            test::ScriptedDialogs run;
            run.AnswerEveryMessageGoingOn();  // 是否运算? and 是否继续 Yes
            // Starts as failed, so a run in which a fault keeps the editor from showing counts as
            // a failure without further code.
            test::SweepOutcome outcome{true, {}, ""};
            // The forms are optional here, since a fault may end the run before any of them
            // appears.
            run.OnFormIfShown("TGET_FILE_NAME", [](ui::TForm& prompt) {
                test::SetText(prompt, "Edit", "SWP");
                test::Click(prompt, "OK");
            });
            run.OnFormIfShown("TPreForm", [](ui::TForm& p) {
                dynamic_cast<TPreForm&>(p).OKClick();
                p.Close();
            });
            run.OnFormIfShown("THZBWJBJ", [&](ui::TForm& shown) {
                auto& f = dynamic_cast<THZBWJBJ&>(shown);
                TKvlDataGrid& grid = Grid(f);
                if (button == "OK") {
                    Type(f, 2, 3, "7");
                    test::Click(f, "OK");
                    // A save that went through clears the modified flag, so a grid still modified
                    // means it failed. The other buttons are judged by CommandRan.
                    outcome.failed = grid.MyModify();
                } else {
                    test::Click(f, button);
                    outcome.failed = !f.CommandRan();
                }
                outcome.result = test::GridText(grid);
                // The flag is cleared after it has been read, so that Close asks no save question
                // that would add a message to the outcome.
                grid.SetMyModify(false);
                f.Close();
            });
            ui::NewForm<THZBWJBJ>()->ShowOutsideDataEditor(1);
            outcome.messages = test::MessageTexts(run.Messages());
            // For a print the PDF decides, so this replaces what the form handler stored. It waits
            // until the editor has returned.
            if (button == "PRN") {
                outcome.failed = !std::filesystem::exists(pdf);
                outcome.result = outcome.failed ? "" : test::PdfText(pdf);
            }
            return outcome;
        };
        // Names the block as a file the run itself writes, since OK saves over it.
        sweep.written = {machine.Host(TempPath("SWP"))};
        test::RunReadFaultSweep(sweep);
    }
};

TEST_F(THZBWJBJSweepTest, SavingSaysWhatDidNotReadOrSavesAsWithoutFaults) { SweepButton("OK"); }

TEST_F(THZBWJBJSweepTest, ComputingSaysWhatDidNotReadOrComputesAsWithoutFaults) { SweepButton("CMP"); }

TEST_F(THZBWJBJSweepTest, TheAuditSaysWhatDidNotReadOrAsksAsWithoutFaults) { SweepButton("RLT"); }

TEST_F(THZBWJBJSweepTest, PrintingSaysWhatDidNotReadOrPrintsAsWithoutFaults) { SweepButton("PRN"); }

}  // namespace
}  // namespace qv::sumbrant
