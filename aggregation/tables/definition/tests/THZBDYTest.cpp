// Sumbrant's table definition driven offscreen with scripted dialogs, from 汇总报表定义 of the main
// window: a new table held on its titles until they are saved, a header typed into the grid and
// saved while another page stays locked, the renumbering and the formulas it makes stale, a type
// changed from X to C, the last table deleted with the holes before it, a formula that does not
// compile keeping the form open, and the printouts read back from PDF.

#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include <QtPrintSupport/QPrinter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

#include "aggregation/shell/tests/SumbrantFixture.h"
#include "aggregation/tables/AggTableDirectory.h"
#include "aggregation/tables/definition/THZBDY.h"
#include "aggregation/tables/pickers/AggPickerEntries.h"
#include "controls/lists/ParaEditGrid.h"
#include "controls/richedit/KvlRichEdit.h"
#include "controls/small/TCEOTabControl.h"
#include "core/store/r_open.h"
#include "platform/print/PrintTarget.h"
#include "platform/print/SharedPrinter.h"
#include "platform/ui/QtText.h"
#include "testing/Keyboard.h"
#include "testing/OtherProgram.h"
#include "testing/PdfText.h"
#include "testing/TaskListBuilder.h"

namespace qv::sumbrant {
namespace {

using ::testing::ElementsAre;
using ui::TForm;

class THZBDYTest : public test::SumbrantTest {
protected:
    void SetUp() override {
        SumbrantTest::SetUp();
        WriteAggTasks({test::MakeTask("汇总甲", 'C', "HZA", 'N', "2004")}, 1, 0);
        // The task has to be written before it is loaded, and ParaFolder is read only then,
        // because it comes from the loaded context.
        LoadAggregationTask();
        para = Context().ParaFolder;
        RegisterAggPickers();
        RegisterAggTableDefinition();
    }

    static TableParamRecord Table(const char* title, int rows, int columns, char type = 'X') {
        TableParamRecord table;
        table.MainTitle = Gb(title);
        table.Structure = 'Y';
        table.Type = type;
        table.Rows = static_cast<std::int16_t>(rows);
        table.Columns = static_cast<std::int16_t>(columns);
        return table;
    }
    void WriteTables(std::vector<TableParamRecord> tables) const {
        AggDirectory directory;
        directory.Tables = std::move(tables);
        // Numbering before writing gives each stored table the ValueA and ValueB it would have
        // after a real save, so a test can tell what the form itself renumbered.
        NumberAggTables(directory);
        ASSERT_TRUE(WriteAggDirectory(directory));
    }
    static HeaderColumnItem Column(const char* caption, char attrib, int width = 10) {
        HeaderColumnItem item;
        item.Caption = Gb(caption);
        item.Layer = 1;
        item.Attrib = attrib;
        item.Width = static_cast<std::int16_t>(width);
        return item;
    }
    static HeaderRowItem Row(const char* caption, const char* number) {
        HeaderRowItem item;
        item.Caption = Gb(caption);
        item.Number = number;
        return item;
    }
    static TableParamRecord Stored(int n) {
        AggDirectory directory;
        EXPECT_TRUE(ReadAggDirectory(directory));
        // Tables count from 1, so n must be at least 1. A number past the end gives a blank
        // record, which is also what the form expects for a new table.
        return n <= static_cast<int>(directory.Tables.size()) ? directory.Tables[static_cast<std::size_t>(n - 1)]
                                                              : TableParamRecord{};
    }
    bool Exists(std::string_view name) const { return std::filesystem::exists(machine.Host(para + std::string(name))); }
    // The same line goes into each file, whatever its name says, so these files serve only to show
    // whether they are still there afterwards.
    void Touch(std::string_view name) const { machine.WriteFile(para + std::string(name), "A(1,1)>0\r\n"); }

    // Runs the form on table n (its stored record).
    void Run(int n, const std::function<void(THZBDY&)>& script) {
        // The script is registered before the form is shown, because the show call does not return
        // until the form has closed. That is also why the script can be captured by reference.
        dialogs.OnForm("THZBDY", [&](TForm& f) {
            QCoreApplication::processEvents();
            script(dynamic_cast<THZBDY&>(f));
            // A script may close the form itself. If it leaves changes behind, it must queue an
            // answer for the question this Close brings up, or the form cannot go away as
            // expected.
            if (f.isVisible()) f.Close();
            EXPECT_FALSE(f.isVisible());
        });
        TableParamRecord record = Stored(n);
        ui::NewForm<THZBDY>()->ShowAggTableDefinition(n, record);
    }
    static void ChooseTab(THZBDY& f, int tab) {
        // The form may refuse the switch and stay where it was, so tests that depend on it check
        // CurrentPage afterwards.
        test::Find<TCEOTabControl>(f, "HzdyTab").TabBar()->setCurrentIndex(tab);
        QCoreApplication::processEvents();
    }
    static std::string PanelText(THZBDY& f) { return Utf8(ui::FromQString(test::Find<QLabel>(f, "Panel").text())); }
    static bool Enabled(THZBDY& f, const char* name) { return test::FindControl(f, name).isEnabled(); }
    // Rows of the header grid from row 1, columns 1 up.
    static void FillGrid(THZBDY& f, const std::vector<std::vector<const char*>>& rows) {
        auto& grid = test::Find<ParaEditGrid>(f, "SzTable");
        for (std::size_t r = 0; r < rows.size(); ++r) {
            // Row 0 is the grid's heading, so data row r sits in grid row r + 1 and needs r + 2
            // rows in all: a third row (r = 2) needs four.
            if (grid.RowCount() <= static_cast<int>(r) + 1) grid.SetRowCount(static_cast<int>(r) + 2);
            for (std::size_t c = 0; c < rows[r].size(); ++c) {
                grid.SetCells(static_cast<int>(c) + 1, static_cast<int>(r) + 1, Gb(rows[r][c]));
            }
        }
    }
    std::string para;
};

TEST_F(THZBDYTest, ANewTableFromTheMenuIsHeldOnItsTitlesThenGetsItsHeaders) {
    int picks = 0;
    dialogs.OnForm("TPICK_BB", [&](TForm& picker) {
        // The picker comes back once the definition form has closed. The first time Return opens
        // table A, the second time Escape ends the command, hence the two picks expected at the
        // end.
        ++picks;
        if (picks == 1) {
            EXPECT_EQ(Utf8(picker.Caption()), "汇总报表定义--选择报表");
            test::SendKey(test::FindControl(picker, "XZBB"), Qt::Key_Return);  // the new table A
        } else {
            test::SendKey(test::FindControl(picker, "XZBB"), Qt::Key_Escape);
        }
    });
    dialogs.OnForm("THZBDY", [&](TForm& form) {
        auto& f = dynamic_cast<THZBDY&>(form);
        QCoreApplication::processEvents();
        EXPECT_EQ(Utf8(f.Caption()), "汇总报表定义--A.");
        ChooseTab(f, THZBDY::kColumnsPage);
        EXPECT_EQ(f.CurrentPage(), THZBDY::kTitlesPage) << "no structure yet";
        test::SetText(f, "BtZbt", Gb("&1年汇总"));
        test::SetText(f, "BtBzdw", Gb("统计局"));
        // Modified() names the one page that holds unsaved changes, here the titles.
        EXPECT_EQ(f.EditState().Modified(), THZBDY::kTitlesPage);
        // Answers are queued ahead of the click, since the question is asked and answered inside
        // it.
        dialogs.Answer(ui::mrYes);
        test::Click(f, "Save");
        EXPECT_FALSE(f.EditState().AnyModified());
        // The caption shows &1 replaced by the task's year, while the directory keeps the text as
        // typed, which the stored title is checked for at the end.
        EXPECT_EQ(Utf8(f.Caption()), "汇总报表定义--A.2004年汇总");

        // The horizontal header typed in the grid: the first caption by keys.
        ChooseTab(f, THZBDY::kColumnsPage);
        ASSERT_EQ(f.CurrentPage(), THZBDY::kColumnsPage);
        EXPECT_EQ(f.HelpContext(), 26320);
        EXPECT_TRUE(test::Find<QToolButton>(f, "Page_Auto").isEnabled());
        auto& grid = test::Find<ParaEditGrid>(f, "SzTable");
        // The first caption is left empty here and typed with real keys below, so that the grid's
        // own editing is what marks the page as modified.
        FillGrid(f, {{"", "1", "", "W", "20"}, {"本月", "1", "2", "F", "10"}, {"累计", "1", "2", "F", "10"}});
        grid.FocusCell(1, 1, false);
        test::TypeOnForm(f, "XM");
        test::PressOnForm(f, Qt::Key_Return);
        EXPECT_EQ(Utf8(grid.GetCells(1, 1)), "XM");
        EXPECT_EQ(f.EditState().Modified(), THZBDY::kColumnsPage);

        // Another page is locked and says which one holds the changes.
        ChooseTab(f, THZBDY::kAuditPage);
        EXPECT_TRUE(test::Find<KvlRichEdit>(f, "GsBox").isReadOnly());
        EXPECT_EQ(PanelText(f), "横表头正在修改,不能编辑!");
        ChooseTab(f, THZBDY::kColumnsPage);
        EXPECT_EQ(PanelText(f), "允许编辑");
        dialogs.Answer(ui::mrYes);
        test::Click(f, "Save");
        EXPECT_FALSE(f.EditState().AnyModified());
        // Three lines were entered, but the W line is the label column and does not count: only
        // the two F lines are data columns.
        EXPECT_EQ(f.Record().Columns, 2);

        ChooseTab(f, THZBDY::kRowsPage);
        EXPECT_TRUE(test::Find<QToolButton>(f, "PHH").isVisible());
        EXPECT_FALSE(test::Find<QToolButton>(f, "Page_Auto").isEnabled());
        FillGrid(f, {{"甲", "1", "0"}, {"乙", "2", "0"}, {"丙", "3", "0"}});
        dialogs.Answer(ui::mrYes);
        test::Click(f, "Save");
        EXPECT_EQ(f.Record().Rows, 3);
        // Everything has been saved, so closing asks nothing. The three questions checked below
        // are those of the three saves.
        f.Close();
    });
    MakeWindow().CommandAction(6, 3)->trigger();
    EXPECT_EQ(picks, 2);
    EXPECT_THAT(Said(), ElementsAre("确实要存盘吗?", "确实要存盘吗?", "确实要存盘吗?"));
    const TableParamRecord stored = Stored(1);
    EXPECT_EQ(Utf8(stored.MainTitle), "&1年汇总");
    EXPECT_EQ(Utf8(stored.CompilingUnit), "统计局");
    EXPECT_EQ(stored.Structure, 'Y');
    EXPECT_EQ(stored.Type, 'X');
    EXPECT_EQ(stored.Rows, 3);
    EXPECT_EQ(stored.Columns, 2);
    EXPECT_EQ(stored.ValueA, 1);
    EXPECT_EQ(stored.ValueB, 2);
    {
        r_open directory("BT.HZB", para, kAccessRead);
        EXPECT_EQ(directory.GetUserInt(2), 1);
    }
    // The extension is made of the year's last two digits and the table's letter, so table 1 of
    // 2004 has files ending in .04A.
    EXPECT_TRUE(Exists("HZBHBT.04A"));
    EXPECT_TRUE(Exists("HZBZBT.04A"));
}

// 报表编号 stands above 编制单位 on this form: the fields are made, and take the focus, in the
// order they stand.
TEST_F(THZBDYTest, TheTitleFieldsTakeTheFocusFromTheTopDown) {
    // The form is built but never shown: the positions and the order of the fields are settled in
    // the constructor.
    THZBDY f;
    const QWidget* panel = f.findChild<QWidget*>("BtZbt")->parentWidget();
    std::vector<std::string> names;
    int lastTop = -1;
    // Qt lists children in the order they were made, and the focus follows that order by default.
    // Each field must therefore also stand lower than the one before it.
    for (const QObject* child : panel->children()) {
        const auto* field = qobject_cast<const QWidget*>(child);
        // The panel holds labels as well; only the controls whose names start with Bt are title
        // fields.
        if (field == nullptr || !field->objectName().startsWith("Bt")) continue;
        names.push_back(field->objectName().toStdString());
        EXPECT_GT(field->y(), lastTop) << names.back();
        lastTop = field->y();
    }
    EXPECT_THAT(names, ElementsAre("BtZbt", "BtFbt", "BtBbbh", "BtBzdw", "BtJedw", "BtBbjg", "BtBblx"));
}

TEST_F(THZBDYTest, AResizeNumbersTheLaterTablesAndAsksForEveryStaleFormula) {
    WriteTables({Table("甲", 3, 4), Table("乙", 2, 5)});
    test::WriteItems(para, "HZBHBT.04B", kHeaderColumnItemLength,
                     std::vector<HeaderColumnItem>{Column("项目", 'W', 20), Column("一", 'F'), Column("二", 'F'),
                                                   Column("三", 'F'), Column("四", 'F'), Column("五", 'F')});
    // Names with JG are the compiled formulas, those without it their sources. The @ in place of a
    // table letter marks the task's inter-table formulas, which also refer to this table's cells.
    for (const char* name : {"HZBRLT.04B", "HZBRLTJG.04B", "HZBCMP.04B", "HZBCMPJG.04B", "HZBRLT.04@", "HZBRLTJG.04@",
                             "HZBCMP.04@", "HZBCMPJG.04@", "HZBRLTJG.04A"}) {
        Touch(name);
    }
    Run(2, [&](THZBDY& f) {
        ChooseTab(f, THZBDY::kColumnsPage);
        auto& grid = test::Find<ParaEditGrid>(f, "SzTable");
        EXPECT_EQ(Utf8(grid.GetCells(1, 6)), "五");
        // Row 1 is the label column, so row 6 is the fifth data column. Emptying all its cells
        // takes it out at the save, and the count falls from 5 to 4.
        for (int col = 1; col <= 5; ++col) grid.SetCells(col, 6, "");
        dialogs.Answer(ui::mrYes);
        // The second answer is for the message that follows the save, the one AfterResize shows
        // once the new size is in place.
        dialogs.Answer(ui::mrOk);
        test::Click(f, "Save");
        EXPECT_EQ(f.Record().Columns, 4);
    });
    EXPECT_THAT(Said(), ElementsAre("确实要存盘吗?", "增减项目,请调整(B)表审核,运算,及表间公式"));
    for (const char* gone : {"HZBRLTJG.04B", "HZBCMPJG.04B", "HZBRLTJG.04@", "HZBCMPJG.04@"}) {
        EXPECT_FALSE(Exists(gone)) << gone;
    }
    EXPECT_TRUE(Exists("HZBRLT.04B")) << "the sources stay";
    EXPECT_TRUE(Exists("HZBRLTJG.04A")) << "another table's compiled formulas stay";
    EXPECT_EQ(Stored(1).ValueA, 1);
    // Table A has 3 x 4 = 12 cells and starts at 1, so table B starts at 13. Its own loss of a
    // column does not move its start.
    EXPECT_EQ(Stored(2).ValueA, 13);
    EXPECT_EQ(Stored(2).ValueB, 14);
    EXPECT_EQ(Stored(2).Columns, 4);
}

TEST_F(THZBDYTest, ATypeChangedToCReadsTheFloatingColumnHeader) {
    WriteTables({Table("甲", 2, 2)});
    // Both header files exist from the start, with different captions, so the caption in the grid
    // tells which of the two was read.
    test::WriteItems(para, "HZBHBT.04A", kHeaderColumnItemLength,
                     std::vector<HeaderColumnItem>{Column("项目", 'W'), Column("X栏", 'F'), Column("Y栏", 'F')});
    test::WriteItems(para, "HZBHBTC.04A", kHeaderColumnItemLength,
                     std::vector<HeaderColumnItem>{Column("单位", 'W'), Column("C栏", 'F')});
    Run(1, [&](THZBDY& f) {
        ChooseTab(f, THZBDY::kColumnsPage);
        EXPECT_EQ(Utf8(test::Find<ParaEditGrid>(f, "SzTable").GetCells(1, 2)), "X栏");
        ChooseTab(f, THZBDY::kTitlesPage);
        test::Choose(f, "BtBblx", Gb("C:行固定,栏浮动"));
        dialogs.Answer(ui::mrYes);
        // The save is what brings in the other header: going from X to C makes WriteTitlePage
        // reload the columns page.
        test::Click(f, "Save");
        ChooseTab(f, THZBDY::kColumnsPage);
        EXPECT_EQ(Utf8(test::Find<ParaEditGrid>(f, "SzTable").GetCells(1, 2)), "C栏");
        for (const char* name : {"Page_Auto", "Page_Add", "Page_Dec", "Page_Up", "Page_Down"}) {
            EXPECT_FALSE(Enabled(f, name)) << name << " of a C table";
        }
        // Only the page buttons are switched off for a C table; its rows can still be moved.
        EXPECT_TRUE(Enabled(f, "Up"));
    });
    EXPECT_EQ(Stored(1).Type, 'C');
    EXPECT_TRUE(Exists("HZBHBT.04A")) << "the old header stays";
}

// Another program that saves the shown table's titles after the form showed them keeps them: the
// title page's save writes nothing and says so; its own save before went in.
TEST_F(THZBDYTest, TitlesAnotherProgramSavedSinceTheShowAreKeptAndTheSaveRefusedSayingSo) {
    WriteTables({Table("甲", 2, 2)});
    Run(1, [&](THZBDY& f) {
        test::SetText(f, "BtZbt", Gb("甲一"));
        dialogs.Answer(ui::mrYes);
        test::Click(f, "Save");
        ASSERT_EQ(Stored(1).MainTitle, Gb("甲一")) << "its own save went in";
        test::SetText(f, "BtZbt", Gb("甲二"));
        {
            // The other program saves after this form's first save and before its second, so the
            // record the form last knew no longer matches the directory.
            test::OtherProgram other([&] { WriteTables({Table("别的", 2, 2)}); });
            ASSERT_TRUE(other.WaitReady());
            other.Release();
        }
        // The first save has already asked its question. Counting from here leaves only what the
        // refused save said.
        const std::size_t before = Said().size();
        dialogs.Answer(ui::mrYes);
        dialogs.Answer(ui::mrOk);
        test::Click(f, "Save");
        const std::vector<std::string> said = Said();
        ASSERT_GE(said.size(), before);
        EXPECT_THAT(std::vector<std::string>(said.begin() + static_cast<std::ptrdiff_t>(before), said.end()),
                    ElementsAre("确实要存盘吗?", "(" + Utf8(para) + "BT.HZB)显示后已被其它程序改变,没有存盘"));
        // The refusal left the typed title on the page as an unsaved change, so the Close in Run
        // asks about it and needs this answer.
        dialogs.Answer(ui::mrNo);  // leaving drops the typed titles
    });
    EXPECT_EQ(Stored(1).MainTitle, Gb("别的")) << "the other program's save is kept";
}

// A second 汇总报表定义 of a table whose header another program's definition form holds from its
// load opens no form and says the header in use, not that it was not written (nothing was to be);
// once that program let go it opens.
TEST_F(THZBDYTest, AHeaderAnotherProgramsDefinitionHoldsIsSaidInUseAndNoFormOpensUntilItLetsGo) {
    WriteTables({Table("甲", 2, 2)});
    test::WriteItems(para, "HZBHBT.04A", kHeaderColumnItemLength,
                     std::vector<HeaderColumnItem>{Column("项目", 'W'), Column("X栏", 'F')});
    const std::string header = para + "HZBHBT.04A";
    const std::size_t forms = dialogs.Forms().size();
    {
        test::OtherProgram other([&] { (void)files::HoldForRun(header); });  // held until released
        ASSERT_TRUE(other.WaitReady());
        dialogs.Answer(ui::mrOk);
        // Run is not used here, because it registers a script for a form that must not appear.
        TableParamRecord record = Stored(1);
        ui::NewForm<THZBDY>()->ShowAggTableDefinition(1, record);
        other.Release();
    }
    EXPECT_EQ(dialogs.Forms().size(), forms) << "no form over a header it could not hold";
    EXPECT_EQ(Said(), std::vector<std::string>{Utf8(header) + "正被其它程序使用,不能打开!"});
    bool shown = false;
    // The same table opens with nothing else changed, which shows that the hold alone was in the
    // way.
    Run(1, [&](THZBDY&) { shown = true; });
    EXPECT_TRUE(shown);
}

TEST_F(THZBDYTest, DeletingTheLastTableRemovesItsFilesTheHolesBeforeItAndTheDirectory) {
    // The two blank records stand for tables A and B that are not defined. With C gone nothing
    // defined is left, so the directory file itself goes too.
    WriteTables({TableParamRecord{}, TableParamRecord{}, Table("丙", 2, 2)});
    test::WriteItems(para, "HZBHBT.04C", kHeaderColumnItemLength,
                     std::vector<HeaderColumnItem>{Column("项目", 'W', 20), Column("一", 'F'), Column("二", 'F')});
    test::WriteItems(para, "HZBZBT.04C", kHeaderRowItemLength, std::vector<HeaderRowItem>{Row("甲", "1"), Row("乙", "2")});
    for (const char* name : {"HZBBDS.04C", "HZBRLT.04C", "HZBRLT.04@"}) Touch(name);
    Run(3, [&](THZBDY& f) {
        // Table() fills in no other title, so spaces in this one make all five blank, and
        // ReadTitlesInto turns that into an empty record.
        test::SetText(f, "BtZbt", "  ");
        dialogs.Answer(ui::mrYes);
        dialogs.Answer(ui::mrYes);  // 确实要删除吗?
        test::Click(f, "Save");
        EXPECT_EQ(f.Record(), TableParamRecord{});
        ChooseTab(f, THZBDY::kColumnsPage);
        EXPECT_EQ(f.CurrentPage(), THZBDY::kTitlesPage) << "a deleted table has nothing but its titles";
    });
    EXPECT_THAT(Said(), ElementsAre("确实要存盘吗?", "确实要删除吗?"));
    for (const char* gone : {"HZBHBT.04C", "HZBZBT.04C", "HZBBDS.04C", "HZBRLT.04C", "BT.HZB"}) {
        EXPECT_FALSE(Exists(gone)) << gone;
    }
    // The inter-table formulas belong to the task and not to table C, so they outlive it.
    EXPECT_TRUE(Exists("HZBRLT.04@"));
}

TEST_F(THZBDYTest, ClosingOnAFormulaThatDoesNotCompileStaysOnItsLine) {
    WriteTables({Table("甲", 3, 3)});
    Run(1, [&](THZBDY& f) {
        ChooseTab(f, THZBDY::kComputePage);
        EXPECT_EQ(f.HelpContext(), 26350);
        auto& box = test::Find<KvlRichEdit>(f, "GsBox");
        // The second line ends in a plus with nothing after it and cannot compile, while the first
        // one can.
        box.setPlainText("A(1,1)=A(2,1)\nA(3,1)=A(1,1)+");
        dialogs.Answer(ui::mrYes);
        dialogs.Answer(ui::mrYes);  // the compiler's error box
        f.Close();
        EXPECT_TRUE(f.isVisible());
        // Lines count from 0, so 1 is the second line.
        EXPECT_EQ(box.GetCurrentLine(), 1) << "the caret on the failing line";
        EXPECT_EQ(f.EditState().Modified(), THZBDY::kComputePage);
        // The change is still unsaved after the failed attempt, so the next Close asks again.
        // Answering no drops it and lets the form go.
        dialogs.Answer(ui::mrNo);
        f.Close();
    });
    EXPECT_EQ(Said().front(), "运算公式被修改,存盘吗?");
    EXPECT_EQ(Said().back(), "运算公式被修改,存盘吗?");
    // Not even the first line, which is valid, was written.
    EXPECT_FALSE(Exists("HZBCMP.04A"));
}

// The task's inter-table formulas print under a title of their own and not the table's.
TEST_F(THZBDYTest, TheInterTableFormulasPrintUnderATitleOfTheirOwn) {
    WriteTables({Table("汇总主表", 2, 1)});
    const std::filesystem::path pdf = machine.Root() / "inter.pdf";
    // The printer is shared by the whole run: this test starts it on its own file and leaves it
    // as it found it.
    QPrinter& printer = print::SharedPrinter();
    // Both settings are kept before PrintIntoFile changes them and put back once the form has
    // closed.
    const QPrinter::OutputFormat format = printer.outputFormat();
    const QString file = printer.outputFileName();
    qv::print::PrintIntoFile(printer, pdf);
    Run(1, [&](THZBDY& f) {
        ChooseTab(f, THZBDY::kInterAuditPage);
        // The formula is printed straight from the box, without having been saved.
        test::Find<KvlRichEdit>(f, "GsBox").setPlainText("A1T1.1>0");
        dialogs.OnForm("TCSPreForm", [](TForm& p) {
            test::Click(p, "OK");
            p.Close();
        });
        test::Click(f, "Printfile");
        dialogs.Answer(ui::mrNo);  // the typed formula is not saved on closing
    });
    qv::print::PrintIntoFile(printer, file.toStdString());
    // The format is restored last, since pointing a QPrinter at a file can change its format as
    // well.
    printer.setOutputFormat(format);
    const std::string printed = test::PdfText(pdf);
    EXPECT_NE(printed.find("分户报表表间审核公式"), std::string::npos) << printed;
    EXPECT_NE(printed.find("A1T1.1>0"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("汇总主表"), std::string::npos) << printed;
}

TEST_F(THZBDYTest, TheDefinitionAndACTablesBlankFormArePrinted) {
    WriteTables({Table("汇总主表", 2, 1, 'C')});
    // A C table takes its horizontal header from HZBHBTC, while its vertical header keeps the
    // plain name HZBZBT.
    test::WriteItems(para, "HZBHBTC.04A", kHeaderColumnItemLength,
                     std::vector<HeaderColumnItem>{Column("单位名称", 'W', 20), Column("金额", 'F')});
    test::WriteItems(para, "HZBZBT.04A", kHeaderRowItemLength,
                     std::vector<HeaderRowItem>{Row("工业产值", "1"), Row("利润总额", "2")});
    const std::filesystem::path definition = machine.Root() / "definition.pdf";
    const std::filesystem::path blank = machine.Root() / "blank.pdf";
    // The returned handler runs long after printTo has ended, so it holds its own copy of the
    // path.
    auto printTo = [this](const std::filesystem::path& pdf) {
        return [this, pdf](TForm& p) {
            dialogs.AnswerPrinterSetup(true, [pdf](QPrinter& printer) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(QString::fromStdString(pdf.string()));
            });
            // The file of the print is asked, the one named in the set-up proposed.
            dialogs.AnswerFile(pdf.string());
            test::Click(p, "OK");
            p.Close();
        };
    };
    Run(1, [&](THZBDY& f) {
        EXPECT_EQ(Utf8(test::Text(f, "Printfile")), "打全部参数");
        dialogs.OnForm("TCSPreForm", printTo(definition));
        test::Click(f, "Printfile");
        // Sumbrant's preview prints on the shared printer.
        qv::print::PrintIntoFile(print::SharedPrinter(), blank);
        dialogs.OnForm("TPreForm", [](TForm& p) {
            test::Click(p, "OK");
            p.Close();
        });
        test::Click(f, "DKBB");
    });
    const std::string printed = test::PdfText(definition);
    // One text each from the titles, the horizontal and the vertical header shows that the full
    // definition was printed from a single page.
    for (const char* text : {"汇总主表", "单位名称", "利润总额"}) EXPECT_NE(printed.find(text), std::string::npos) << text;
    const std::string form = test::PdfText(blank);
    for (const char* text : {"汇总主表", "单位名称", "工业产值", "利润总额"}) EXPECT_NE(form.find(text), std::string::npos) << text;
    // The blank form keeps the first column and would keep a second one only with attribute L. 金额
    // has F, so ten empty columns stand in its place.
    EXPECT_EQ(form.find("金额"), std::string::npos) << "the floating columns print blank";
}

}  // namespace
}  // namespace qv::sumbrant
