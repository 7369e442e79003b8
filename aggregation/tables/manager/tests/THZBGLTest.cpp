// The table manager driven offscreen with scripted dialogs through the main window's entry: the
// lists of every tab, the edit tab's editors and refusals, the batch audit of units 3 and 7 shown
// in the error list and deleted, the batch compute rolling the subtotals up, and one table of one
// unit previewed while two units print as one job after the print settings, each with its
// compiling unit.

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QTabBar>

#include "aggregation/core/formula/AggFormulaCompiler.h"
#include "aggregation/core/print/SumbrantPreForm.h"
#include "aggregation/core/units/RunningUnitFile.h"
#include "aggregation/shell/FormEntries.h"
#include "aggregation/tables/data/AggValueFile.h"
#include "aggregation/tables/data/FloatingTableFile.h"
#include "aggregation/tables/manager/THZBGL.h"
#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "core/context/TaskContext.h"
#include "core/database/AuditReportFile.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "core/text/FormatText.h"
#include "platform/files/FileIo.h"
#include "platform/messagebox/MessageBox.h"
#include "platform/print/PrintTarget.h"
#include "platform/print/SharedPrinter.h"
#include "testing/FormTest.h"
#include "testing/Keyboard.h"
#include "testing/PdfText.h"
#include "testing/PrintSweep.h"
#include "testing/ReadFaultSweep.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TaskListBuilder.h"

namespace qv::sumbrant {
namespace {

using namespace qv::test::form_names;

// Builds a small task on a simulated D: drive, opens the manager through its registered
// main-window entry and works it by scripts, then judges the result by the messages said, the
// files left and the text of the printed PDF. Each case first writes the table directory, units,
// headers and values, because the manager fills its lists as it opens. Dialog answers and form
// scripts have to be in place before the click that needs them, since the forms are modal. The
// context, the editor table, the form entries and the printer are shared by the whole program, so
// the fixture sets them up for every case.
constexpr std::string_view kHzbglPara = "D:\\T1.QH3\\PARA\\";
constexpr std::string_view kHzbglData = "D:\\T1.QH3\\DATA\\";

// Holds the simulated task and the writers of its files. The writers use the file names of table
// letter and period directly, so they depend on the folders and period set in SetUp.
class THZBGLTest : public qv::test::FormTest {
protected:
    void SetUp() override {
        machine.Drive('D');
        std::filesystem::create_directories(machine.Host(kHzbglPara));
        std::filesystem::create_directories(machine.Host(kHzbglData));
        TaskContext& c = Context();
        c.ParaFolder = kHzbglPara;
        c.DataFolder = kHzbglData;
        c.CurrentYearText = "2004";
        c.CurrentTask.PeriodKind = kPeriodMonthly;
        // Period 3 is the "03" in value file names such as HZBDATA.03A and HZBF003.03A; another
        // period here would make the manager look for other files.
        c.CurrentPeriod = 3;
        std::filesystem::create_directories(machine.Host(c.TempFolder));
        pdf = machine.Root() / "print.pdf";
        QPrinter& printer = print::SharedPrinter();
        // Printing goes into a file, so a case can read back the text of what was printed.
        qv::print::PrintIntoFile(printer, pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        RegisterAggTableManager();
    }
    void TearDown() override {
        // The editors set by a case are lambdas that capture its local variables by reference, so
        // they must not outlive it.
        TableEditors() = {};
        Forms().AggTableManager = nullptr;
    }

    // The script is registered before the entry is called: the form is shown modally, so the call
    // returns only after the form has closed.
    void Run(const std::function<void(THZBGL&)>& script) {
        Drive<THZBGL>("THZBGL", script);
        Forms().AggTableManager();
    }
    // Switches through the tab bar, as a user would, and lets pending events run so the lists are
    // those of the new tab before the script goes on.
    static void ChooseTab(THZBGL& f, int tab) {
        Find<TCEOTabControl>(f, "HzbGlTab").TabBar()->setCurrentIndex(tab);
        QCoreApplication::processEvents();
    }
    // Takes the text of column 1 from row 1 on, leaving out grid row 0. Marks, in contrast, are
    // set by an index from 0.
    static std::vector<std::string> Rows(TMyStringGrid& grid) {
        std::vector<std::string> texts;
        for (int r = 1; r <= grid.AvRow(); ++r) texts.push_back(Utf8(grid.GetCells(1, r)));
        return texts;
    }

    // Tables of (type, rows, columns); titles "表<letter>", report numbers "R<n>".
    static void WriteTables(const std::vector<std::tuple<char, int, int>>& tables) {
        std::vector<TableParamRecord> records;
        for (const auto& [type, rows, columns] : tables) {
            TableParamRecord record;
            // The size before the push gives the letter and the number: the first record is "表A"
            // with "R1", the second "表B" with "R2".
            record.MainTitle = Gb("表") + static_cast<char>('A' + records.size());
            record.ReportNumber = "R" + std::to_string(records.size() + 1);
            // The table's own compiling unit, which a print shows when the unit's name supplies
            // none.
            record.CompilingUnit = Gb("原单位");
            // Type 0 writes an empty slot in the directory, one that the lists still show by its
            // letter alone.
            record.Structure = type == 0 ? 0 : 'N';
            record.Type = type;
            record.Rows = static_cast<std::int16_t>(rows);
            record.Columns = static_cast<std::int16_t>(columns);
            records.push_back(record);
        }
        test::WriteItems(kHzbglPara, kAggregationTableDirectory, kTableParamLength, records);
    }
    static void WriteUnits(const std::vector<std::string>& names) {
        std::vector<RunningUnitRecord> units;
        for (const std::string& name : names) units.push_back({Gb(name), "U" + std::to_string(units.size() + 1), 0});
        // A failed ASSERT leaves this helper, not the case that called it; gtest allows it here
        // because the function returns void.
        ASSERT_TRUE(WriteRunningUnitFile(kHzbglPara, units));
    }
    static void WriteUnitCount(int count) {
        std::vector<std::string> names;
        for (int n = 1; n <= count; ++n) names.push_back("单位" + std::to_string(n));
        WriteUnits(names);
    }
    // An X or F table's column header: a W column, then F columns of `decimals`.
    static void WriteColumns(char letter, const std::vector<int>& decimals, bool rowNumbers = false) {
        std::vector<HeaderColumnItem> columns{{Gb("项目"), 1, 0, 'W', 20}};
        if (rowNumbers) columns.push_back({Gb("序号"), 1, 0, 'L', 4});
        // One 'F' column is added per entry, so {2, 0} gives the text column and two value columns
        // with 2 and 0 decimals.
        for (int d : decimals) columns.push_back({Gb("金额"), 1, static_cast<std::int16_t>(d), 'F', 12});
        test::WriteItems(kHzbglPara, std::string("HZBHBT.04") + letter, kHeaderColumnItemLength, columns);
    }
    // Row header of a fixed table; the floating one goes to a file with another name, HZBZBTF
    // instead of HZBZBT.
    static void WriteRows(char letter, int rows) {
        std::vector<HeaderRowItem> items;
        for (int r = 1; r <= rows; ++r) items.push_back({Gb("行") + std::to_string(r), std::to_string(r), 0, 0});
        test::WriteItems(kHzbglPara, std::string("HZBZBT.04") + letter, kHeaderRowItemLength, items);
    }
    // Each item is (text, level, number of children): {"合计", 1, 1} followed by {"甲", 2, 0} makes 甲
    // the one child of 合计.
    static void WriteFloatingRows(char letter, const std::vector<std::tuple<std::string, int, int>>& items) {
        std::vector<HeaderRowItem> rows;
        for (const auto& [text, level, children] : items) {
            rows.push_back({Gb(text), std::to_string(level), static_cast<std::int16_t>(children), 0});
        }
        test::WriteItems(kHzbglPara, std::string("HZBZBTF.04") + letter, kHeaderRowItemLength, rows);
    }
    // Each record is (group field, text, values). A negative field marks the subtotal of that
    // header row, -2 being the second; in these cases the records below a subtotal are numbered 1,
    // 2 and so on.
    static void WriteFloating(const std::string& name, const std::vector<std::tuple<int, std::string, std::vector<double>>>& records) {
        // The first record decides the value count for the file, so the list must not be empty and
        // no later record may have fewer values.
        const int values = static_cast<int>(std::get<2>(records.front()).size());
        FloatingTableFile file('F', values);
        for (const auto& [field, text, v] : records) {
            const int i = file.AppendSubtotal(1, Gb(text));
            // Every record is appended as a subtotal and then given its real group field, which
            // turns the positive ones into ordinary records.
            file.SetGroupField(i, field);
            for (int k = 0; k < values; ++k) file.SetValue(i, k, v[static_cast<std::size_t>(k)]);
        }
        ASSERT_TRUE(file.Write(name, kHzbglData));
    }
    // Compiles the rule with the program's own compiler, so the manager reads what it would read
    // in use. The cases write tables and headers first, as the compiler is loaded with the table
    // sizes.
    void WriteRule(const std::string& name, const std::string& text) const {
        AggFormulaCompiler compiler;
        ResetAggFormulaCompiler(compiler);
        LoadAggTableSizes(compiler, 0, true);
        std::string source = text;
        std::string compiled;
        ASSERT_EQ(CompileAggFormula(compiler, source, compiled, name.find("RLT") != std::string::npos ? 1 : 2), 1);
        std::string bytes = compiled + "\r\n";
        // An audit rule file, known by "RLT" in its name, also carries the source text after the
        // compiled line; the audit report then shows that text next to a failing row.
        if (name.find("RLT") != std::string::npos) bytes += text + "\r\n\r\n";
        machine.WriteFile(std::string(kHzbglPara) + name, bytes);
    }
    // Splits the report at each line end and drops an unfinished last line. It must be called
    // while the error list is showing, because the manager deletes the report afterwards.
    std::vector<std::string> ReportLines() const {
        const std::string bytes = machine.ReadFile(AuditReportFile::Path());
        std::vector<std::string> lines;
        for (std::size_t start = 0; start < bytes.size();) {
            const std::size_t end = bytes.find("\r\n", start);
            if (end == std::string::npos) break;
            lines.push_back(Utf8(bytes.substr(start, end - start)));
            start = end + 2;
        }
        return lines;
    }
    // Returns every message since the case began, in order. Cases that open the manager repeatedly
    // therefore compare with a count taken beforehand.
    std::vector<std::string> Said() const {
        std::vector<std::string> texts;
        for (const auto& m : dialogs.Messages()) texts.push_back(Utf8(m.Trimmed()));
        return texts;
    }

    std::filesystem::path pdf;
};

// The unit list shows "甲厂" without its bracket, and an empty table slot keeps its letter, " C.",
// so the letters after it do not shift.
TEST_F(THZBGLTest, EachTabListsItsRowsAndMarksAsItSays) {
    WriteTables({{'X', 2, 2}, {'F', 1, 2}, {0, 0, 0}});
    WriteUnits({"甲厂[编制甲]", "乙厂"});
    Run([&](THZBGL& f) {
        EXPECT_EQ(f.CurrentTab(), THZBGL::kEditTab);
        EXPECT_EQ(Rows(f.Units()), (std::vector<std::string>{Utf8(FormatText(" %03d. %-40s", 1, Gb("甲厂").c_str())),
                                                              Utf8(FormatText(" %03d. %-40s", 2, Gb("乙厂").c_str())),
                                                              " 003. 运行单位之外数据"}));
        EXPECT_EQ(Rows(f.Tables()), (std::vector<std::string>{" A.R1 表A", " B.R2 表B", " C."}));
        EXPECT_FALSE(f.Units().MultiSelect);
        EXPECT_TRUE(f.Periods().isVisible());
        ChooseTab(f, THZBGL::kAuditTab);
        EXPECT_EQ(Rows(f.Units()).size(), 2u) << "the outside-data row belongs to the edit tab";
        EXPECT_EQ(Rows(f.Tables()).front(), " @.表间");
        EXPECT_TRUE(f.Units().MultiSelect);
        ChooseTab(f, THZBGL::kPrintTab);
        EXPECT_EQ(Rows(f.Tables()).front(), " A.R1 表A") << "no inter-table row for printing";
    });
}

// Escape closes the manager from either list and on every tab, as the other managers close.
TEST_F(THZBGLTest, EscapeClosesTheManagerOnEveryTab) {
    WriteTables({{'X', 2, 2}});
    WriteUnits({"甲厂", "乙厂"});
    for (const int tab : {THZBGL::kEditTab, THZBGL::kAuditTab, THZBGL::kPrintTab}) {
        SCOPED_TRACE(tab);
        Run([&](THZBGL& f) {
            ChooseTab(f, tab);
            // Puts the keys in the table list, so the loop checks Escape there; the unit list,
            // which has the focus on opening, is checked by the last run.
            f.Tables().setFocus();
            test::PressOnForm(f, Qt::Key_Escape);
            EXPECT_FALSE(f.isVisible());
        });
    }
    Run([&](THZBGL& f) {
        EXPECT_EQ(&test::KeyboardFocus(f), &f.Units()) << "the unit list has the keys first";
        test::PressOnForm(f, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(THZBGLTest, TheEditTabOpensTheEditorOfTheTablesTypeOrSaysWhyNot) {
    WriteTables({{'X', 1, 1}, {'F', 1, 1}, {'X', 1, 1}});
    WriteUnitCount(2);
    WriteColumns('A', {0});
    WriteRows('A', 1);
    WriteColumns('B', {0});
    WriteFloatingRows('B', {{"甲", 1, 0}});
    std::vector<std::string> opened;
    TableEditors().Fixed = [&](int table, int unit, const std::string& result) {
        // The result name is appended to the entry, so the expected "X1/2" also proves that it was
        // empty.
        opened.push_back("X" + std::to_string(table) + "/" + std::to_string(unit) + result);
    };
    TableEditors().FloatingRows = [&](int table, int unit) {
        opened.push_back("F" + std::to_string(table) + "/" + std::to_string(unit));
    };
    TableEditors().OutsideData = [&](int table) { opened.push_back("outside" + std::to_string(table)); };
    dialogs.AnswerEveryMessage(ui::mrOk);
    Run([&](THZBGL& f) {
        f.Units().GridINI(2);
        f.Tables().GridINI(1);
        Click(f, "Start");
        f.Tables().GridINI(2);
        Click(f, "Start");
        f.Tables().GridINI(3);  // table C has no headers
        Click(f, "Start");
        // With two units, row 3 is the outside-data row. Table C is still selected, and its block
        // opens although the table has just been refused for having no headers.
        f.Units().GridINI(3);  // the outside-data row
        Click(f, "Start");
    });
    // Four clicks give three entries: the third, on table C, opened nothing and left the one
    // message checked below.
    EXPECT_EQ(opened, (std::vector<std::string>{"X1/2", "F2/2", "outside3"}));
    EXPECT_EQ(Said(), std::vector<std::string>{"报表参数不全"});
}

// The table directory's header or the chosen table's record not reading as 开始 opens an editor:
// the directory is named and no editor opens (it was taken for a table without parameters).
TEST_F(THZBGLTest, TheEditTabNamesATableDirectoryThatDidNotReadAndOpensNoEditor) {
    WriteTables({{'X', 1, 1}});
    WriteUnitCount(1);
    WriteColumns('A', {0});
    WriteRows('A', 1);
    int opened = 0;
    TableEditors().Fixed = [&](int, int, const std::string&) { ++opened; };
    dialogs.AnswerEveryMessage(ui::mrOk);
    for (const int failing : {1, 2}) {  // the directory's header, then table A's record
        SCOPED_TRACE(failing);
        const std::size_t before = dialogs.Messages().size();
        Run([&](THZBGL& f) {
            f.Units().GridINI(1);
            f.Tables().GridINI(1);
            // Armed inside the script, after the lists were filled, so the count starts at the
            // click; armed earlier, it would hit the reads made while opening.
            files::FaultInjector::FailNth(files::FileOp::Read, failing);
            Click(f, "Start");
            EXPECT_EQ(files::FaultInjector::FailedFile().filename(), "BT.HZB");
            // Cleared before the form closes, so nothing after the click meets the fault.
            files::FaultInjector::Clear();
        });
        ASSERT_EQ(Said().size(), before + 1);
        EXPECT_EQ(Said().back(), "D:\\T1.QH3\\PARA\\BT.HZB读文件错!");
    }
    EXPECT_EQ(opened, 0);
    // No rows are chosen this time: the form opens on the first unit and the first table, which is
    // the same choice as above.
    Run([&](THZBGL& f) { Click(f, "Start"); });
    EXPECT_EQ(opened, 1) << "the same click without the fault opens it";
}

// A DATA that does not list is named and the manager does not open: its results would be offered
// as none.
TEST_F(THZBGLTest, ADataFolderThatDoesNotListIsNamed) {
    WriteTables({{'X', 1, 1}});
    WriteUnitCount(1);
    dialogs.AnswerEveryMessage(ui::mrOk);
    files::FaultInjector::FailNth(files::FileOp::List, 1, true);
    // Called directly and without a script, because the form is expected not to appear and a
    // script would have nothing to drive.
    Forms().AggTableManager();
    files::FaultInjector::Clear();
    EXPECT_TRUE(dialogs.Forms().empty());
    EXPECT_EQ(Said(), std::vector<std::string>{text::ToUtf8(Context().DataFolder) + "读文件错!"});
}

TEST_F(THZBGLTest, NothingMarkedIsSaidAndTheAuditOfUnitsThreeAndSevenIsShownThenDeleted) {
    WriteTables({{'F', 1, 2}});
    WriteUnitCount(8);
    WriteColumns('A', {0, 0});
    WriteFloatingRows('A', {{"甲", 1, 0}});
    // Unit 3's record 企业 holds 5 and 6, so 6 <= 5 fails; its subtotal holds 9 where the single
    // record adds up to 5, so the sum check fails as well. Unit 7 holds 5 and 1 in both places and
    // passes.
    WriteRule("HZBRLTJG.04A", "A(2)<=A(1)");
    WriteFloating("HZBF003.03A", {{-1, "甲", {9, 1}}, {1, "企业", {5, 6}}});
    WriteFloating("HZBF007.03A", {{-1, "甲", {5, 1}}, {1, "企业", {5, 1}}});
    dialogs.AnswerEveryMessage(ui::mrOk);
    std::vector<std::string> report;
    Run([&](THZBGL& f) {
        ChooseTab(f, THZBGL::kAuditTab);
        // Nothing is marked, and the units are the first thing asked for. The next click has units
        // but no table, which gives the second message.
        Click(f, "Start");
        // The first argument is the row index from 0 and the second the order of marking, so
        // indexes 2 and 6 are units 3 and 7.
        f.Units().SetXzMark(2, 1);
        f.Units().SetXzMark(6, 2);
        Click(f, "Start");
        f.Tables().SetXzMark(1, 1);  // table A, below the inter-table row
        // The report is copied while the error list is open; after the click has returned, its
        // file is gone.
        dialogs.OnForm("TErrOut", [&](TForm& form) {
            report = ReportLines();
            form.Close();
        });
        Click(f, "Start");
        EXPECT_EQ(f.Units().XzNum(), 0) << "the marks are cleared after the run";
    });
    EXPECT_EQ(Said(), (std::vector<std::string>{"没有选择运行单位", "没有选择报表"}));
    // Stops here if the report is too short, since the next lines index into it directly.
    ASSERT_GE(report.size(), 20u);
    EXPECT_EQ(report[2].rfind("  单位:单位3 [", 0), 0u) << report[2];
    EXPECT_EQ(report[5], "    企业: A(2)<=A(1)");
    EXPECT_NE(std::find(report.begin(), report.end(), "    1栏甲=基层数之和"), report.end());
    const auto seventh = std::find_if(report.begin(), report.end(), [](const std::string& l) { return l.rfind("  单位:单位7", 0) == 0; });
    ASSERT_NE(seventh, report.end());
    EXPECT_EQ(*(seventh + 3), "  全部正确");
    EXPECT_FALSE(std::filesystem::exists(machine.Host(AuditReportFile::Path()))) << "deleted after showing";
}

// The stored subtotals are 0 and the rule sets column 1 to itself, so a 9 in the file can come
// only from the rolling up: 4 + 5 gives 甲 = 9, and 甲 alone gives 合计 = 9.
TEST_F(THZBGLTest, TheComputeTabRollsTheSubtotalsUp) {
    WriteTables({{'F', 1, 1}});
    WriteUnitCount(1);
    WriteColumns('A', {0});
    WriteFloatingRows('A', {{"合计", 1, 1}, {"甲", 2, 0}});
    WriteRule("HZBCMPJG.04A", "A(1)=A(1)");
    WriteFloating("HZBF001.03A", {{-1, "合计", {0}}, {-2, "甲", {0}}, {1, "e", {4}}, {2, "f", {5}}});
    Run([&](THZBGL& f) {
        ChooseTab(f, THZBGL::kComputeTab);
        f.Units().SetXzMark(0, 1);
        f.Tables().SetXzMark(1, 1);
        Click(f, "Start");
    });
    // Reads the file again from the disk, so the check covers what was saved and not what the form
    // had in memory.
    FloatingTableFile file;
    ASSERT_EQ(file.Read("HZBF001.03A", kHzbglData, 'F'), FloatingTableFile::State::Open);
    EXPECT_EQ(file.Value(0, 0), 9);
    EXPECT_EQ(file.Value(1, 0), 9);
}

TEST_F(THZBGLTest, OneTableOfOneUnitIsPreviewedAndTwoUnitsPrintAsOneJob) {
    WriteTables({{'X', 1, 1}});
    WriteUnits({"甲厂[编制甲]", "乙厂", "丙厂[]"});
    WriteColumns('A', {2});
    WriteRows('A', 1);
    // Creates the value file for 1 row, 1 column and 3 units; the units are then written one at a
    // time and have to be closed before the manager reads them.
    ASSERT_EQ(AggValueFile::Fit(1, 1, 3, "HZBDATA.03A", kHzbglData), 1);
    {
        AggValueFile file;
        ASSERT_EQ(file.Open("HZBDATA.03A", kHzbglData, true), AggValueFile::State::Open);
        file.WriteUnit(1, std::vector<double>{1234.5});
        file.WriteUnit(2, std::vector<double>{678.25});
        file.WriteUnit(3, std::vector<double>{42});
        ASSERT_TRUE(file.Close());
    }
    Run([&](THZBGL& f) {
        ChooseTab(f, THZBGL::kPrintTab);
        f.Units().SetXzMark(0, 1);
        // The print tab has no inter-table row, so index 0 is table A; on the audit and compute
        // tabs table A is index 1.
        f.Tables().SetXzMark(0, 1);
        // One table of one unit opens the preview, which prints nothing by itself: the script
        // presses its button to get the PDF and then closes it.
        dialogs.OnForm("TPreForm", [](TForm& p) {
            dynamic_cast<TPreForm&>(p).OKClick();
            p.Close();
        });
        Click(f, "Start");
    });
    const std::string one = test::PdfText(pdf);
    EXPECT_NE(one.find("1,234.50"), std::string::npos) << one;
    EXPECT_NE(one.find("编制甲"), std::string::npos) << "the bracket gives the compiling unit";

    // Removed so that the text read next cannot be that of the first print.
    std::filesystem::remove(pdf);
    Run([&](THZBGL& f) {
        ChooseTab(f, THZBGL::kPrintTab);
        f.Units().SetXzMark(1, 1);
        f.Units().SetXzMark(2, 2);
        f.Tables().SetXzMark(0, 1);
        // Two units make a batch, so the print settings come up in place of the preview and are
        // accepted as they stand.
        dialogs.OnForm("TDYJCHJ2", [](TForm& p) { Click(p, "OK"); });
        Click(f, "Start");
    });
    const std::string two = test::PdfText(pdf);
    EXPECT_NE(two.find("678.25"), std::string::npos) << two;
    EXPECT_NE(two.find("42.00"), std::string::npos) << "both units in the one file";
    EXPECT_NE(two.find("乙厂"), std::string::npos) << "a name without a bracket is the compiling unit";
    // The text comes from 丙厂, whose bracket is empty: 乙厂 prints its own name, so no other page of
    // this run would carry it.
    EXPECT_NE(two.find("原单位"), std::string::npos) << "an empty bracket keeps the table's own";
}

// A damaged value file (cut inside a record, or its signature overwritten) in a run of two tables
// for two units: the file is named as damaged and nothing of the run is printed, the PDF there
// before is left as it was (the table printed as zeros); printed alone, no preview shows, for
// the unit before the cut as for the one it falls in.
TEST_F(THZBGLTest, AValueFileThatDidNotReadIsNamedAndNothingOfTheRunIsPrinted) {
    // The damage is in table B, the second one, so table A has already gone through for both units
    // when the fault is met. That makes the case check that finished pages are dropped too.
    WriteTables({{'X', 1, 1}, {'X', 1, 1}});
    WriteUnitCount(2);
    for (const char letter : {'A', 'B'}) {
        WriteColumns(letter, {2});
        WriteRows(letter, 1);
        const std::string name = std::string("HZBDATA.03") + letter;
        ASSERT_EQ(AggValueFile::Fit(1, 1, 2, name, kHzbglData), 1);
        AggValueFile file;
        ASSERT_EQ(file.Open(name, kHzbglData, true), AggValueFile::State::Open);
        ASSERT_TRUE(file.WriteUnit(1, std::vector<double>{11.5}));
        ASSERT_TRUE(file.WriteUnit(2, std::vector<double>{22.5}));
        ASSERT_TRUE(file.Close());
    }
    const std::string b = std::string(kHzbglData) + "HZBDATA.03B";
    const std::string whole = machine.ReadFile(b);
    struct Case {
        const char* what;
        std::string bytes;
        const char* said;
    };
    std::string signature = whole;
    // Inverting the byte is certain to change it, whatever its value was.
    signature[3] = static_cast<char>(~signature[3]);
    const Case cases[] = {
        {"cut inside unit 2's record", whole.substr(0, whole.size() - 3), "(D:\\T1.QH3\\DATA\\HZBDATA.03B)文件已损坏"},
        {"its signature overwritten", signature, "(D:\\T1.QH3\\DATA\\HZBDATA.03B)文件已损坏"},
    };
    const std::string earlier = "%PDF-1.4 an earlier print";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        machine.WriteFile(b, c.bytes);
        // The temporary stream is closed at the end of the statement, so the earlier print is
        // complete on the disk before the run starts.
        std::ofstream(pdf, std::ios::binary) << earlier;
        const std::size_t before = dialogs.Messages().size();
        // One answer is prepared, matching the single message expected; the run must stop at the
        // first fault and not repeat it for unit 2.
        dialogs.Answer(ui::mrOk);
        Run([&](THZBGL& f) {
            ChooseTab(f, THZBGL::kPrintTab);
            f.Units().SetXzMark(0, 1);
            f.Units().SetXzMark(1, 2);
            f.Tables().SetXzMark(0, 1);
            f.Tables().SetXzMark(1, 2);
            dialogs.OnForm("TDYJCHJ2", [](TForm& p) { Click(p, "OK"); });
            Click(f, "Start");
        });
        ASSERT_EQ(Said().size(), before + 1);
        EXPECT_EQ(Said().back(), c.said);
        std::ifstream in(pdf, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), earlier);

        // Each unit of table B alone: no preview.
        for (const int unit : {1, 2}) {
            SCOPED_TRACE(unit);
            const std::size_t alone = Said().size();
            dialogs.Answer(ui::mrOk);
            Run([&](THZBGL& f) {
                ChooseTab(f, THZBGL::kPrintTab);
                f.Units().SetXzMark(unit - 1, 1);
                f.Tables().SetXzMark(1, 1);
                Click(f, "Start");
            });
            ASSERT_EQ(Said().size(), alone + 1);
            EXPECT_EQ(Said().back(), c.said);
        }
    }
}

// A unit's floating file whose signature is overwritten is named and shows no preview: it was
// printed as figures.
TEST_F(THZBGLTest, AFloatingFileWhoseSignatureIsOverwrittenIsNamedAndNotPrinted) {
    WriteTables({{'F', 1, 2}});
    WriteUnitCount(1);
    WriteColumns('A', {2, 2});
    WriteFloatingRows('A', {{"甲", 1, 0}});
    WriteFloating("HZBF001.03A", {{-1, "甲", {9, 1}}, {1, "企业", {5, 6}}});
    const std::string path = std::string(kHzbglData) + "HZBF001.03A";
    std::string bytes = machine.ReadFile(path);
    // Ten bytes replace ten, so the length and the records stay as they were and the signature is
    // the one thing wrong.
    bytes.replace(2, 10, "XXXXXXXXXX");
    machine.WriteFile(path, bytes);
    dialogs.Answer(ui::mrOk);
    Run([&](THZBGL& f) {
        ChooseTab(f, THZBGL::kPrintTab);
        f.Units().SetXzMark(0, 1);
        f.Tables().SetXzMark(0, 1);
        Click(f, "Start");
    });
    EXPECT_EQ(Said(), std::vector<std::string>{"(" + path + ")文件已损坏"});
    // The damaged file must be left as found, neither repaired nor rewritten by the attempt to
    // print it.
    EXPECT_EQ(machine.ReadFile(path), bytes);
}

// Three tables (two fixed, one floating) of three units printed as one job from the manager, with
// each read failing in turn and each file of the task damaged: it says the file that did not
// read and prints nothing, or prints what the clean run prints. No value of the fixture is zero.
TEST_F(THZBGLTest, APrintOfSeveralTablesAndUnitsSaysWhatDidNotReadOrPrintsAsWithoutFaults) {
    WriteTables({{'X', 2, 2}, {'F', 1, 2}, {'X', 1, 1}});
    WriteUnits({"甲厂[编制甲]", "乙厂", "丙厂"});
    WriteColumns('A', {2, 0});
    WriteRows('A', 2);
    WriteColumns('B', {0, 1});
    WriteFloatingRows('B', {{"甲", 1, 0}});
    WriteColumns('C', {1});
    WriteRows('C', 1);
    // Rows are worked out as cells / columns: table A has 4 / 2 = 2 rows of 2 columns, table C has
    // 1 row of 1.
    for (const auto& [name, columns, cells] : {std::tuple{"HZBDATA.03A", 2, 4}, std::tuple{"HZBDATA.03C", 1, 1}}) {
        ASSERT_EQ(AggValueFile::Fit(cells / columns, columns, 3, name, kHzbglData), 1);
        AggValueFile file;
        ASSERT_EQ(file.Open(name, kHzbglData, true), AggValueFile::State::Open);
        for (int unit = 1; unit <= 3; ++unit) {
            std::vector<double> values;
            // Each cell has a value of its own: unit 2 gets 201.25 to 204.25 in table A. A value
            // lost or taken from another unit therefore changes the printed text.
            for (int k = 1; k <= cells; ++k) values.push_back(unit * 100 + k + 0.25);
            ASSERT_TRUE(file.WriteUnit(unit, values));
        }
        ASSERT_TRUE(file.Close());
    }
    for (int unit = 1; unit <= 3; ++unit) {
        // Unit 2 gets 21 and 22 on the subtotal and 2.5 and 7 on its record, so the units differ
        // here as well.
        WriteFloating(FloatingTableFile::Name('F', unit, 3, 'B'),
                      {{-1, "甲", {unit * 10.0 + 1, unit * 10.0 + 2}}, {1, "企业" + std::to_string(unit), {unit + 0.5, 7}}});
    }

    test::ReadFaultSweep sweep;
    test::PrintSweepFolders(sweep, {machine.Host(kHzbglPara), machine.Host(kHzbglData)}, pdf);
    sweep.run = test::PrintSweepRun(
        pdf,
        [](test::ScriptedDialogs& d) {
            // "IfShown", because a fault during opening can keep the manager or the settings from
            // appearing, and that is an accepted outcome of a pass.
            d.OnFormIfShown("THZBGL", [](TForm& f) {
                auto& manager = dynamic_cast<THZBGL&>(f);
                ChooseTab(manager, THZBGL::kPrintTab);
                for (int i = 0; i < 3; ++i) {
                    // Marks all three units and all three tables in list order, which makes nine
                    // prints in one job.
                    manager.Units().SetXzMark(i, i + 1);
                    manager.Tables().SetXzMark(i, i + 1);
                }
                Click(f, "Start");
                // Closes the manager itself, so each pass of the sweep ends whether the print went
                // through or stopped at a fault.
                f.Close();
            });
            d.OnFormIfShown("TDYJCHJ2", [](TForm& p) { Click(p, "OK"); });
        },
        [] { Forms().AggTableManager(); });
    // Requires at least one pass in which a fault was said; without it the sweep could succeed
    // although no fault ever reached the print.
    EXPECT_GT(test::RunReadFaultSweep(sweep).saidFailed, 0);
}

}  // namespace
}  // namespace qv::sumbrant
