// The simple-table editor driven offscreen with scripted dialogs over results that generation
// wrote: an edit in the 40th row kept after scrolling and saved, inserting, copying the row
// above, deleting and renumbering through the grid's block commands, a sort through 行栏运算,
// the table change with Cancel, No and Yes (and a result of another record length refused
// before the current result is touched), the print read back, and a save that fails kept.

#include <filesystem>

#include <gmock/gmock.h>

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QLabel>

#include "analysis/simpleform/TJBBBJ.h"
#include "analysis/simpleform/tests/SimpleFormFixture.h"
#include "controls/grid/TKvlInplaceEdit.h"
#include "controls/lists/ParaEditGrid.h"
#include "core/layout/FieldValue.h"
#include "core/store/RecordFileFormat.h"
#include "platform/text/RecordBytes.h"
#include "platform/files/FileIo.h"
#include "platform/ui/QtText.h"
#include "printing/preview/TPreForm.h"
#include "platform/ui/ScreenFit.h"
#include "testing/EditorSweep.h"
#include "testing/FormGeometry.h"
#include "testing/Keyboard.h"
#include "testing/PdfText.h"
#include "testing/ReadFaultSweep.h"
#include "testing/TypedCellCases.h"
#include "testing/XlsxCells.h"

namespace orvenda {
namespace {

using namespace qv::test::form_names;
using ::testing::ElementsAre;

class TJBBBJTest : public test::SimpleFormFixture {
protected:
    void Run(int table, const std::string& name, const std::function<void(TJBBBJ&)>& script) {
        Drive<TJBBBJ>("TJBBBJ", script);
        qv::ui::NewForm<TJBBBJ>()->Execute(20, table, name);
    }
    static qv::ParaEditGrid& Grid(TJBBBJ& f) { return Find<qv::ParaEditGrid>(f, "SzTable"); }
    static void Type(TJBBBJ& f, int col, int row, const char* text) {
        auto& grid = Grid(f);
        QApplication::setActiveWindow(&f);
        grid.setFocus();
        grid.FocusCell(col, row, true);
        // Each key to the widget that has the focus then: the first one opens the cell's editor.
        for (const char* ch = text; *ch != 0; ++ch) QTest::keyClicks(QApplication::focusWidget(), QString(QChar(*ch)));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    static void Block(TJBBBJ& f, qv::TClipValue value, int row) {
        auto& grid = Grid(f);
        grid.FocusCell(1, row, true);
        grid.MyClip(value);
        QCoreApplication::processEvents();
    }
    // The result's records: name and the three numbers as texts.
    static std::vector<std::string> Names(const std::string& name) {
        std::vector<std::string> names;
        qv::r_open file(name, qv::Context().JstjFolder, qv::kAccessRead);
        std::vector<std::uint8_t> record(file.RecordLength());
        for (int n = 1; n <= file.RecordCount(); ++n) {
            EXPECT_EQ(file.ReadRecord(n, record.data()), file.RecordLength());
            names.push_back(Utf8(std::string(reinterpret_cast<const char*>(record.data()))));
        }
        return names;
    }
    static std::vector<int> Numbers(const std::string& name) {
        std::vector<int> numbers;
        qv::r_open file(name, qv::Context().JstjFolder, qv::kAccessRead);
        std::vector<std::uint8_t> record(file.RecordLength());
        for (int n = 1; n <= file.RecordCount(); ++n) {
            EXPECT_EQ(file.ReadRecord(n, record.data()), file.RecordLength());
            numbers.push_back(qv::le::GetInt32(record.data() + 11));
        }
        return numbers;
    }
    static double Income(const std::string& name, int n) {
        qv::r_open file(name, qv::Context().JstjFolder, qv::kAccessRead);
        std::vector<std::uint8_t> record(file.RecordLength());
        EXPECT_EQ(file.ReadRecord(n, record.data()), file.RecordLength());
        return qv::le::GetDouble(record.data() + 15);
    }
    // Table 2 has a name and one value; table 3's header was made wider after its result.
    void ThreeTables() {
        qv::TableParamRecord second = SimpleRecord("乙表");
        second.Columns = 2;
        WriteTables({SimpleRecord("甲表"), second, SimpleRecord("丙表")});
        WriteTable(1);
        WriteTable(2, {qv::test::ColumnItem("名称", 1, 'W', 10), qv::test::ColumnItem("收入", 1, 'F', 12, 2)});
        WriteJstj("JBBGETJG.002", {"[Z2]", "[#001]"});
        WriteTable(3);
        Generate({1, 2, 3}, {WriteDatabase("QY", 3)});
        std::vector<qv::HeaderColumnItem> wider = {qv::test::ColumnItem("名称", 1, 'W', 12), qv::test::ColumnItem("序号", 1, 'L', 4),
                                                   qv::test::ColumnItem("收入", 1, 'F', 12, 2), qv::test::ColumnItem("户数", 1, 'N', 8, 0)};
        qv::test::WriteItemFile(qv::Context().JstjFolder, "JBBHBT.003", qv::kHeaderColumnItemLength, wider);
    }
};

TEST_F(TJBBBJTest, AnEditInTheFortiethRowIsKeptAfterScrollingAndSaved) {
    WriteTables({SimpleRecord("甲表")});
    WriteTable(1);
    Generate({1}, {WriteDatabase("QY", 60)});
    Run(1, "qy.001", [&](TJBBBJ& f) {
        EXPECT_EQ(Utf8(f.Caption()), "检素简表编辑");
        EXPECT_EQ(Utf8(qv::ui::FromQString(Find<QLabel>(f, "Zbt").text())), "甲表");
        EXPECT_EQ(f.ResultName(), "QY.001") << "the name as listed";
        auto& grid = Grid(f);
        ASSERT_EQ(grid.FixedRows(), 2) << "structure Y numbers the data columns";
        EXPECT_EQ(grid.GetCells(3, 1), "3");
        EXPECT_EQ(grid.RowCount(), 2 + 61);
        Type(f, 3, 41, "777");
        EXPECT_TRUE(f.Modified());
        grid.SetTopRow(30);
        EXPECT_EQ(Utf8(grid.GetCells(1, 45)), "  单位43");
        grid.SetTopRow(2);
        EXPECT_EQ(grid.GetCells(3, 41), "777.00");
        Click(f, "OK");
        EXPECT_FALSE(f.Modified());
    });
    EXPECT_EQ(Income("QY.001", 40), 777.0);
    EXPECT_FALSE(Exists("DAT.$$$")) << "the copy goes when the editor closes";
}

// A result that is there but damaged is not called missing: it is said to be damaged, and the
// result stays as it was.
TEST_F(TJBBBJTest, AResultThatIsThereButDoesNotOpenSaysWhatIsWrong) {
    WriteTables({SimpleRecord("甲表")});
    WriteTable(1);
    Generate({1}, {WriteDatabase("QY", 3)});
    const std::string path = qv::Context().JstjFolder + "QY.001";
    const std::string whole = machine.ReadFile(path);
    std::string damaged = whole;
    std::fill_n(damaged.begin(), qv::kRecordHeaderSize, '\0');
    machine.WriteFile(path, damaged);
    dialogs.AnswerEveryMessage(qv::ui::mrOk);
    qv::ui::NewForm<TJBBBJ>()->Execute(20, 1, "QY.001");  // refused before it shows
    machine.WriteFile(path, whole);
    dialogs.AnswerEveryMessage(qv::ui::mrNone);
    EXPECT_EQ(Said(), std::vector<std::string>{"(QY.001)结果文件已损坏"});
    EXPECT_EQ(machine.ReadFile(path), whole);

    // A whole result on a disk too full for the editor's work copy: the copy is named as not
    // written, the result not blamed.
    dialogs.AnswerEveryMessage(qv::ui::mrOk);
    qv::files::FaultInjector::DiskFullAfter(0);
    qv::ui::NewForm<TJBBBJ>()->Execute(20, 1, "QY.001");
    qv::files::FaultInjector::Clear();
    dialogs.AnswerEveryMessage(qv::ui::mrNone);
    EXPECT_EQ(Said().back(), Utf8(qv::Context().JstjFolder) + "DAT.$$$写文件错!");
    EXPECT_FALSE(Exists("DAT.$$$"));
    EXPECT_EQ(machine.ReadFile(path), whole);
}

// Enter or an arrow ends the edit, and what was typed shows as it will be saved: a number with
// its column's decimals, a V number as the whole number, a name as typed.
TEST_F(TJBBBJTest, ATypedCellShowsAsItWillBeSavedOnceEnterOrAnArrowLeavesIt) {
    WriteTables({SimpleRecord("甲表")});
    WriteTable(1);
    Generate({1}, {WriteDatabase("QY", 6)});
    // Columns: 名称 (C), 序号 (V), 收入 (F, 2 decimals), 户数 (N, none).
    const qv::test::TypedCellCase cases[] = {
        {3, 3, "200", Qt::Key_Return, "200.00"}, {3, 4, "7.456", Qt::Key_Down, "7.46"},
        {4, 3, "2.5", Qt::Key_Return, "3"},      {2, 3, "08", Qt::Key_Return, "8"},
        {1, 3, "12", Qt::Key_Up, "12"},
    };
    Run(1, "QY.001", [&](TJBBBJ& f) {
        qv::test::TypeCellCases(f, Grid(f), cases);
        EXPECT_FALSE(Grid(f).InplaceEditor() != nullptr && Grid(f).InplaceEditor()->Visible()) << "no cell left open";
        Click(f, "OK");
    });
    EXPECT_EQ(Income("QY.001", 2), 200.0);
    EXPECT_EQ(Income("QY.001", 3), 7.46);
    EXPECT_EQ(Numbers("QY.001")[1], 8);
    EXPECT_EQ(Names("QY.001")[1], "12");
}

// The result list shows the chosen result whole, its date included, and nothing on the form is cut.
// Enter formats the cell and moves on in the entry direction the form set as it was shown
// (down), and in the one the arrow turns to next (left, then up).
TEST_F(TJBBBJTest, EnterMovesOnInTheEntryDirection) {
    WriteTables({SimpleRecord("甲表")});
    WriteTable(1);
    Generate({1}, {WriteDatabase("QY", 6)});
    Run(1, "QY.001", [&](TJBBBJ& f) {
        auto& grid = Grid(f);
        Type(f, 3, 3, "5");
        EXPECT_EQ(grid.GetCells(3, 3), "5.00");
        EXPECT_EQ(std::make_pair(grid.Col(), grid.Row()), std::make_pair(3, 4)) << "down";
        qv::test::SendClick(Find<QToolButton>(f, "Arrow"));
        Type(f, 3, 4, "6");
        EXPECT_EQ(grid.GetCells(3, 4), "6.00");
        EXPECT_EQ(std::make_pair(grid.Col(), grid.Row()), std::make_pair(2, 4)) << "left";
        Click(f, "OK");
    });
    EXPECT_EQ(Income("QY.001", 2), 5.0);
    EXPECT_EQ(Income("QY.001", 3), 6.0);
}

TEST_F(TJBBBJTest, TheResultListShowsItsEntryWholeOnAFormThatFits) {
    WriteTables({SimpleRecord("甲表")});
    WriteTable(1);
    Generate({1}, {WriteDatabase("QYWIDEST", 6)});
    Run(1, "QYWIDEST.001", [&](TJBBBJ& f) {
        EXPECT_TRUE(Find<QComboBox>(f, "JGList").currentText().startsWith(QStringLiteral(" QYWIDEST.001 ")));
        const std::vector<std::string> faults = qv::test::LayoutFaults(f, qv::test::ScreenArea());
        EXPECT_TRUE(faults.empty()) << qv::test::FaultLines(faults);
        f.Close();
    });
}

// The editor takes the whole screen as the other table editors do, its grid down to the bottom.
TEST_F(TJBBBJTest, TheEditorFillsTheScreen) {
    WriteTables({SimpleRecord("甲表")});
    WriteTable(1);
    Generate({1}, {WriteDatabase("QY", 60)});
    Run(1, "QY.001", [&](TJBBBJ& f) {
        const QRect area = qv::test::ScreenArea();
        const QMargins usual = qv::ui::UsualFrame(96);
        EXPECT_TRUE(area.contains(f.frameGeometry()));
        EXPECT_EQ(f.frameGeometry().topLeft(), area.topLeft());
        EXPECT_GE(f.width(), area.width() - usual.left() - usual.right());
        EXPECT_GE(f.height(), area.height() - usual.top() - usual.bottom());
        const auto& grid = Grid(f);
        // The grid keeps to whole rows.
        EXPECT_LE(grid.geometry().bottom(), f.height() - 5);
        EXPECT_GT(grid.geometry().bottom(), f.height() - 5 - grid.DefaultRowHeight() - 1);
        EXPECT_EQ(grid.width(), f.width() - 2);
        EXPECT_EQ(Find<QComboBox>(f, "JGList").geometry().right(), f.width() - 3);
        f.Close();
    });
}

// Escape leaves the editor at once: straight away with nothing changed, through the save question
// after a value typed, whether entered (the next cell open for typing) or still in its cell.
TEST_F(TJBBBJTest, EscapeClosesAtOnceAskingFirstAboutATypedValue) {
    WriteTables({SimpleRecord("甲表")});
    WriteTable(1);
    Generate({1}, {WriteDatabase("QY", 6)});
    for (const std::string typed : {"", "55\r", "55"}) {
        SCOPED_TRACE(typed);
        Run(1, "QY.001", [&](TJBBBJ& f) {
            const qv::test::EscapeOutcome outcome =
                qv::test::EscapeAfterTyping(dialogs, f, typed, typed.empty() ? qv::ui::mrNone : qv::ui::mrNo);
            EXPECT_TRUE(outcome.closed) << "the first Escape";
            EXPECT_EQ(outcome.messages, typed.empty() ? std::vector<std::string>{}
                                                      : std::vector<std::string>{"(QY.001)被修改,存盘吗?"});
        });
    }
}

TEST_F(TJBBBJTest, BlockCommandsRenumberingAndASortAreSavedOnClosing) {
    WriteTables({SimpleRecord("甲表")});
    WriteTable(1);
    Generate({1}, {WriteDatabase("QY", 6)});
    Run(1, "QY.001", [&](TJBBBJ& f) {
        Block(f, qv::clipInsertRow, 3);  // an empty record before 单位1
        Block(f, qv::clipCopyAbove, 5);  // 单位1 again before 单位2
        Grid(f).GridINI(4);
        Block(f, qv::clipCopy, 4);  // 单位1 to the clip file
        Block(f, qv::clipPaste, 8);  // before 单位4
        Grid(f).XzMarkClear();
        Grid(f).SelectRow(10, 11);
        Grid(f).MyClip(qv::clipDelete);  // 单位5 and 单位6
        EXPECT_EQ(Grid(f).RowCount(), 2 + 8);
        dialogs.OnForm("TGET_HLYSGS", [](TForm& d) {
            qv::test::SetText(d, "HYLYML", "MJ3{4~6}");
            Click(d, "OK");
        });
        f.HLYSClick();  // 单位1, 单位2, 单位3 by income, the largest first
        Type(f, 2, 3, "5");
        Grid(f).FocusCell(2, 3, true);
        f.PHHClick();
        dialogs.Answer(qv::ui::mrYes);
        f.Close();
    });
    EXPECT_THAT(Said(), ElementsAre("(QY.001)被修改,存盘吗?"));
    EXPECT_THAT(Names("QY.001"), ElementsAre("合    计", "", "  单位1", "  单位3", "  单位2", "  单位1", "  单位1", "  单位4"));
    EXPECT_THAT(Numbers("QY.001"), ElementsAre(0, 5, 6, 7, 8, 9, 10, 11)) << "5 then 6, 7, 8 across every row after it";
}

TEST_F(TJBBBJTest, ChangingTheTableAsksAboutTheEditsAndHonoursTheAnswer) {
    ThreeTables();
    Run(1, "QY.001", [&](TJBBBJ& f) {
        auto& tables = Find<QComboBox>(f, "BBList");
        ASSERT_EQ(tables.count(), 3);
        Type(f, 3, 3, "1");
        tables.setCurrentIndex(2);
        f.BBListChange();
        EXPECT_EQ(f.Table(), 1) << "a result of another length is refused first";
        EXPECT_EQ(tables.currentIndex(), 0);
        EXPECT_TRUE(f.Modified()) << "the edits untouched";
        EXPECT_EQ(Grid(f).GetCells(3, 3), "1.00") << "shown as it will be saved once Enter ended the edit";
        dialogs.Answer(qv::ui::mrCancel);
        tables.setCurrentIndex(1);
        f.BBListChange();
        EXPECT_EQ(f.Table(), 1);
        EXPECT_EQ(tables.currentIndex(), 0);
        EXPECT_EQ(Grid(f).GetCells(3, 3), "1.00");
        dialogs.Answer(qv::ui::mrNo);
        tables.setCurrentIndex(1);
        f.BBListChange();
        EXPECT_EQ(f.Table(), 2);
        EXPECT_EQ(f.ResultName(), "QY.002");
        EXPECT_EQ(Grid(f).ColCount(), 3);
        EXPECT_FALSE(f.Modified());
        Type(f, 2, 3, "2");
        dialogs.Answer(qv::ui::mrYes);
        tables.setCurrentIndex(0);
        f.BBListChange();
        EXPECT_EQ(f.Table(), 1);
        EXPECT_EQ(Grid(f).GetCells(3, 3), "11.00") << "No kept table 1's result as it was";
    });
    EXPECT_THAT(Said(), ElementsAre("结果文件与参数不符", "(QY.001)被修改,存盘吗?", "(QY.001)被修改,存盘吗?",
                                    "(QY.002)被修改,存盘吗?"));
    EXPECT_EQ(Income("QY.001", 2), 11.0);
    qv::r_open second("QY.002", qv::Context().JstjFolder, qv::kAccessRead);
    std::vector<std::uint8_t> record(second.RecordLength());
    ASSERT_EQ(second.ReadRecord(2, record.data()), second.RecordLength());
    EXPECT_EQ(qv::le::GetDouble(record.data() + 11), 2.0) << "Yes saved table 2's own result";
}

TEST_F(TJBBBJTest, ASaveThatFailsSaysSoAndKeepsTheEdits) {
    WriteTables({SimpleRecord("甲表")});
    WriteTable(1);
    Generate({1}, {WriteDatabase("QY", 2)});
    Run(1, "QY.001", [&](TJBBBJ& f) {
        Type(f, 3, 3, "5");
        qv::files::FaultInjector::FailNth(qv::files::FileOp::Write, 1, true);
        Click(f, "OK");
        qv::files::FaultInjector::Clear();
        EXPECT_TRUE(f.Modified()) << "the edits kept for another try";
        EXPECT_EQ(Grid(f).GetCells(3, 3), "5.00");
        Click(f, "OK");
        EXPECT_FALSE(f.Modified());
    });
    ASSERT_EQ(Said().size(), 1U);
    EXPECT_NE(Said()[0].find("写文件错"), std::string::npos) << Said()[0];
    EXPECT_EQ(Income("QY.001", 2), 5.0);
}

TEST_F(TJBBBJTest, ThePrintReadsTheEditsFromItsCopy) {
    WriteTables({SimpleRecord("甲表")});
    WriteTable(1);
    Generate({1}, {WriteDatabase("QY", 2)});
    Run(1, "QY.001", [&](TJBBBJ& f) {
        Type(f, 3, 3, "4321");
        dialogs.OnForm("TPreForm", [](TForm& p) {
            dynamic_cast<TPreForm&>(p).OKClick();
            p.Close();
        });
        Click(f, "PRN");
        EXPECT_TRUE(f.Modified()) << "printing saves nothing";
        dialogs.Answer(qv::ui::mrNo);
        f.Close();
    });
    const std::string all = qv::test::PdfText(pdf);
    EXPECT_NE(all.find("4,321.00"), std::string::npos) << all;
    EXPECT_NE(all.find("单位2"), std::string::npos);
    EXPECT_EQ(Income("QY.001", 2), 11.0);
}

TEST_F(TJBBBJTest, TheWorkbookHoldsTheTitleTheHeaderLevelsAndEveryRecord) {
    WriteTables({SimpleRecord("甲表")});
    WriteTable(1, {qv::test::ColumnItem("名称", 1, 'W', 10), qv::test::ColumnItem("收支", 1, 'Z', 24),
                   qv::test::ColumnItem("收入", 2, 'F', 12, 2), qv::test::ColumnItem("户数", 2, 'N', 8, 0),
                   qv::test::ColumnItem("序号", 1, 'L', 4)});
    Generate({1}, {WriteDatabase("QY", 2)});
    const std::string book = "C:\\QV3\\TEMP\\JB.xlsx";
    Run(1, "QY.001", [&](TJBBBJ& f) {
        Type(f, 2, 3, "8.5");  // an edit still in the window goes into the workbook
        dialogs.AnswerFile(book);
        Click(f, "WriExcel");
        dialogs.Answer(qv::ui::mrNo);
        f.Close();
    });
    const qv::test::XlsxBook read = qv::test::ReadXlsxCells(machine.Host(book));
    if (!read.available) GTEST_SKIP() << "openpyxl is not installed";
    ASSERT_TRUE(read.opened) << read.error;
    ASSERT_EQ(read.sheets.size(), 1U);
    const qv::test::XlsxSheet& sheet = read.sheets[0];
    EXPECT_EQ(sheet.name, "检索简表");
    auto text = [&](int column, int row) {
        const qv::test::XlsxCell* cell = sheet.At(column, row);
        return cell == nullptr ? std::string("-") : cell->text;
    };
    EXPECT_EQ(text(1, 0), "甲表");
    EXPECT_EQ(text(0, 1), "名称");
    EXPECT_EQ(text(1, 1), "收支") << "a group stands above the next column";
    EXPECT_EQ(text(1, 2), "收入");
    EXPECT_EQ(text(2, 2), "户数");
    EXPECT_EQ(text(3, 1), "序号");
    EXPECT_EQ(text(0, 3), "合    计") << "two levels: the records from row 3";
    EXPECT_EQ(text(0, 4), "  单位1");
    ASSERT_NE(sheet.At(1, 4), nullptr);
    EXPECT_EQ(sheet.At(1, 4)->kind, 'n');
    EXPECT_EQ(sheet.At(1, 4)->number, 8.5);
    EXPECT_EQ(sheet.At(2, 5)->number, 22.0);
    EXPECT_EQ(sheet.At(3, 5)->number, 2.0) << "the row number as a number";
    EXPECT_EQ(sheet.At(0, 6), nullptr) << "no more records";
}

// The fixture of the sweeps: table 1 with its result QY.001 of three units (no value zero), and
// the sweep over the simple tables' folder, the result and the editor's copy written at most.
class TJBBBJSweepTest : public TJBBBJTest {
protected:
    void SetUp() override {
        TJBBBJTest::SetUp();
        WriteTables({SimpleRecord("甲表")});
        WriteTable(1);
        Generate({1}, {WriteDatabase("QY", 3)});
        folder = machine.Host(qv::Context().JstjFolder);
        qv::test::SweepFolders(sweep, {folder});
        sweep.written = {folder / "QY.001", folder / "DAT.$$$"};
    }
    static void Open() { qv::ui::NewForm<TJBBBJ>()->Execute(20, 1, "QY.001"); }

    std::filesystem::path folder;
    qv::test::ReadFaultSweep sweep;
};

// A result opened, a value typed and saved, with each read failing in turn and each file of the
// table damaged: the editor says what did not read and saves nothing from it, or shows and saves
// what a clean run does.
TEST_F(TJBBBJSweepTest, OpeningAndSavingAResultSaysWhatDidNotReadOrWorksAsWithoutFaults) {
    sweep.run = [&] {
        return qv::test::EditAndSave<TJBBBJ>("TJBBBJ", Open, [](TJBBBJ& f) { Type(f, 3, 3, "777"); });
    };
    qv::test::RunReadFaultSweep(sweep);
}

// The table list that did not read whole is not shown with empty slots: said, naming BT.JBB,
// and the editor does not open.
TEST_F(TJBBBJSweepTest, ATableListThatDidNotReadIsSaidAndNothingOpens) {
    qv::test::ScriptedDialogs run;
    run.AnswerEveryMessage(qv::ui::mrOk);
    qv::files::FaultInjector::FailNth(qv::files::FileOp::Read, 2);  // the directory's first record
    Open();
    EXPECT_EQ(qv::files::FaultInjector::FailedFile().filename(), "BT.JBB");
    qv::files::FaultInjector::Clear();
    ASSERT_EQ(run.Messages().size(), 1U);
    EXPECT_EQ(Utf8(run.Messages()[0].Trimmed()), Utf8(qv::Context().JstjFolder) + "BT.JBB读文件错!");
    EXPECT_TRUE(run.Forms().empty());
}

// 写文件 the same way: what did not read is said and no workbook is written, or the workbook
// holds what a clean run's does (the typed value with the result's other records).
TEST_F(TJBBBJSweepTest, TheWorkbookSaysWhatDidNotReadOrHoldsWhatACleanRunWrites) {
    const std::string book = qv::Context().TempFolder + "JB.XLSX";
    const std::filesystem::path bookHost = machine.Host(book);
    if (!qv::test::ReadXlsxCells(bookHost).available) GTEST_SKIP() << "python3-openpyxl is not installed";
    sweep.reset = [restore = sweep.reset, bookHost] {
        restore();
        std::filesystem::remove(bookHost);
    };
    sweep.run = [&] {
        qv::test::SweepOutcome outcome = qv::test::EditAndWriteWorkbook<TJBBBJ>(
            "TJBBBJ", Open, [](TJBBBJ& f) { Type(f, 3, 3, "777"); }, book, bookHost);
        // Compared by its cells (in the result) and taken away: a workbook's bytes carry the time
        // it was made. So it counts among the files written, and a message naming it names its
        // work file too.
        std::filesystem::remove(bookHost);
        return outcome;
    };
    sweep.written.push_back(bookHost);
    qv::test::RunReadFaultSweep(sweep);
}

}  // namespace
}  // namespace orvenda
