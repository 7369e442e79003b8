// The single-table definition form driven offscreen with scripted dialogs: a new table held on
// its titles until they are saved, blank titles deleting the table (or not), a floating table
// refusing the pages it has none of, one page modified at a time, a header saved with a new
// column count rewriting every table's cell positions, a formula that does not compile keeping
// the form open, find and replace, and the parameter and blank-table prints read back.

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtPrintSupport/QPrinter>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include "aggregation/core/print/SumbrantParameterPrint.h"
#include "aggregation/core/print/SumbrantPreForm.h"
#include "aggregation/single/SingleTableDirectoryFile.h"
#include "aggregation/single/form/TDBDY.h"
#include "controls/lists/ParaEditGrid.h"
#include "controls/richedit/KvlRichEdit.h"
#include "controls/small/TCEOTabControl.h"
#include "controls/small/TUpDown.h"
#include "core/context/TaskContext.h"
#include "core/find/TKvlFind.h"
#include "core/find/TKvlReplace.h"
#include "core/layout/HeaderItems.h"
#include "core/store/r_open.h"
#include "core/tasks/TaskList.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/print/PrintTarget.h"
#include "platform/print/SharedPrinter.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "testing/OtherProgram.h"
#include "testing/FormTest.h"
#include "testing/Keyboard.h"
#include "testing/PdfText.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TaskListBuilder.h"

namespace qv::sumbrant {
namespace {

using namespace qv::test::form_names;

// The folder that SetUp creates under drive C and gives the context as SingFolder; the trailing
// backslash lets file names be appended directly.
constexpr std::string_view kDbdySing = "C:\\HZ1.QH3\\SING\\";

// Makes a header column on layer 1. The tests use 'W' for a row-text column, 'F' for a data column
// and 'C' as the first column of a floating table.
HeaderColumnItem DbdyColumn(const char* utf8, char attrib, int width) {
    HeaderColumnItem item;
    item.Caption = Gb(utf8);
    item.Layer = 1;
    item.Attrib = attrib;
    item.Width = static_cast<std::int16_t>(width);
    return item;
}

// The number is text, as the header file keeps it, and is not converted to GB2312 like the
// caption.
HeaderRowItem DbdyRow(const char* utf8, const char* number) {
    HeaderRowItem item;
    item.Caption = Gb(utf8);
    item.Number = number;
    return item;
}

// Sets a structure because StartPage sends a record without one to the titles, whatever page was
// asked for. The cell positions are left for RewriteSingleCellPositions to fill in.
TableParamRecord DbdyTable(const char* utf8, int rows, int columns) {
    TableParamRecord table;
    table.MainTitle = Gb(utf8);
    table.Structure = 'Y';
    table.Rows = static_cast<std::int16_t>(rows);
    table.Columns = static_cast<std::int16_t>(columns);
    return table;
}

// Gives each test a fresh task with three tables on a test drive. Run opens the form on one of
// them, and the helpers look at its controls, the messages shown and the files left behind.
class TDBDYTest : public test::FormTest {
protected:
    // The folders have to exist before the records are written into them, and the directory and
    // headers before the cell positions are worked out from them.
    void SetUp() override {
        namespace fs = std::filesystem;
        for (const char* f : {"PARA", "DATA", "SING"}) fs::create_directories(machine.Drive('C') / "HZ1.QH3" / f);
        fs::create_directories(machine.Drive('C') / "QV3" / "TEMP");
        const TaskRecord hz = test::MakeTask("汇总任务一", 'C', "HZ1", kPeriodMonthly, "2005");
        // The year 2005 is what the placeholder in a title such as \"&1年\" turns into, giving
        // 2005年 in the caption and on the blank table.
        test::WriteRecords("C:\\QV3\\", "CONFIG.QVH", kTaskRecordLength, {test::Encoded(hz)}, 1, 3);
        TaskContext& context = Context();
        context.CurrentTaskNumber = 1;
        context.CurrentTask = hz;
        context.CurrentPeriod = 3;
        context.CurrentYearText = "2005";
        context.ParaFolder = "C:\\HZ1.QH3\\PARA\\";
        context.DataFolder = "C:\\HZ1.QH3\\DATA\\";
        context.SingFolder = std::string(kDbdySing);
        context.TempFolder = "C:\\QV3\\TEMP\\";
        // Table 1: 2 rows x 2 columns; table 2: 1 x 3; table 3 floating (a C column first).
        test::WriteItems(kDbdySing, "BT.DBB", kTableParamLength,
                         std::vector<TableParamRecord>{DbdyTable("单表一&1年", 2, 2), DbdyTable("单表二", 1, 3),
                                                       DbdyTable("浮动单表", 0, 2)});
        // The 'W' column holds row texts and is not counted, so these three items agree with the 2
        // columns in the directory. Table 2 gets no header file at all, which the printing test
        // relies on.
        test::WriteItems(kDbdySing, "DBBHBT.001", kHeaderColumnItemLength,
                         std::vector<HeaderColumnItem>{DbdyColumn("项目", 'W', 20), DbdyColumn("甲栏", 'F', 10),
                                                       DbdyColumn("乙栏", 'F', 10)});
        // The header command test moves and marks row 3, so this header needs at least three rows.
        test::WriteItems(kDbdySing, "DBBZBT.001", kHeaderRowItemLength,
                         std::vector<HeaderRowItem>{DbdyRow("收入", "1"), DbdyRow("支出", "2"), DbdyRow("结余", "3")});
        test::WriteItems(kDbdySing, "DBBHBT.003", kHeaderColumnItemLength,
                         std::vector<HeaderColumnItem>{DbdyColumn("名称", 'C', 20), DbdyColumn("金额", 'F', 10)});
        std::string fault;
        // Cells are numbered through all tables in turn: table 1 starts at 1 and has 2 x 2 cells,
        // table 2 starts at 5 and has 1 x 3, table 3 starts at 8.
        ASSERT_TRUE(RewriteSingleCellPositions(kDbdySing, fault)) << text::ToUtf8(fault);
    }

    // The script is handed over before the form is shown, since the call that shows it returns
    // only when the editing is over. A number beyond the directory, such as 4 with three tables,
    // starts from an empty record. The form's working copy ends up in the member `record`, and the
    // result is the changed flag.
    bool Run(int table, int startPage, const std::function<void(TDBDY&)>& script) {
        Drive<TDBDY>("TDBDY", script);
        const std::vector<TableParamRecord> tables = Tables();
        record = table <= static_cast<int>(tables.size()) ? tables[static_cast<std::size_t>(table - 1)] : TableParamRecord();
        return ui::NewForm<TDBDY>()->ShowSingleTableDefinition(table, record, startPage);
    }

    // A directory that does not read comes back as an empty list, so check the size before
    // indexing where that can happen.
    static std::vector<TableParamRecord> Tables() { return ReadSingleTables(kDbdySing).value_or(std::vector<TableParamRecord>{}); }
    // Switches through the tab bar as a person would, so that RefusePageChange gets its say;
    // whether the change was accepted shows in CurrentPage().
    static void ChooseTab(TDBDY& f, int tab) {
        Find<TCEOTabControl>(f, "DbdyTab").TabBar()->setCurrentIndex(tab);
        QCoreApplication::processEvents();
    }
    static std::string PanelText(TDBDY& f) { return Utf8(ui::FromQString(Find<QLabel>(f, "Panel").text())); }
    bool Exists(std::string_view name) const { return files::FileExists(std::string(kDbdySing) + std::string(name)); }
    // Collects the messages of the whole test, over several Runs. Tests that care about one step
    // remember the count beforehand or look at the last entry.
    std::vector<std::string> Said() {
        std::vector<std::string> texts;
        for (const test::ShownMessage& m : dialogs.Messages()) texts.push_back(Utf8(m.Trimmed()));
        return texts;
    }
    // Types a key into the grid's cell so that the page notes the change as a person's.
    static void TypeInto(TDBDY& f, int col, int row, const char* keys) {
        auto& grid = Find<ParaEditGrid>(f, "SzTable");
        // The keys go to whichever widget has the focus, so the cell must be focused first. The
        // focus widget is asked for again before Return, since typing may change which one that
        // is.
        grid.FocusCell(col, row, true);
        QTest::keyClicks(QApplication::focusWidget(), keys);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // Has to be called before the form prints: it directs the shared printer into a file and
    // remembers the path for reading the text back.
    void PrintToPdf() {
        pdf = machine.Root() / "single.pdf";
        QPrinter& printer = print::SharedPrinter();
        qv::print::PrintIntoFile(printer, pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
    }

    TableParamRecord record;
    std::filesystem::path pdf;
};

// Table 4 is one past the three stored, so its record has no structure. Page 6 is asked for, but
// StartPage falls back to the titles, and the other pages open only once a structure has been
// saved.
TEST_F(TDBDYTest, ANewTableStaysOnItsTitlesUntilTheyAreSaved) {
    const bool changed = Run(4, 6, [&](TDBDY& f) {
        EXPECT_EQ(Utf8(f.Caption()), "单表定义--004.");
        EXPECT_EQ(f.CurrentPage(), TDBDY::kTitlesPage) << "whatever page was asked for";
        ChooseTab(f, TDBDY::kColumnsPage);
        EXPECT_EQ(f.CurrentPage(), TDBDY::kTitlesPage) << "no structure yet";
        test::SetText(f, "BtZbt", Gb("&1年新单表"));
        test::SetText(f, "BtBzdw", Gb("统计科"));
        test::Choose(f, "BtBbjg", Gb("K:并列结构,跨页数据项目连续"));
        EXPECT_EQ(f.EditState().Modified(), TDBDY::kTitlesPage);
        // Answers are queued before the click, because the question comes up while the click is
        // still being handled.
        dialogs.Answer(ui::mrYes);
        Click(f, "Save");
        EXPECT_FALSE(f.EditState().AnyModified());
        // The caption shows the title with its placeholder resolved, while the directory keeps
        // \"&1年\" as typed.
        EXPECT_EQ(Utf8(f.Caption()), "单表定义--004.2005年新单表");
        ChooseTab(f, TDBDY::kColumnsPage);
        EXPECT_EQ(f.CurrentPage(), TDBDY::kColumnsPage);
        EXPECT_EQ(f.HelpContext(), 24132);
        EXPECT_EQ(Utf8(test::Text(f, "DYCS")), "打印横表头");
        // Structure 'K' is a parallel one, so the hints speak of parallel columns instead of pages
        // and automatic paging stays off.
        EXPECT_EQ(Utf8(ui::FromQString(Find<QToolButton>(f, "Page_Add").toolTip())), "增加一并列");
        EXPECT_FALSE(test::FindControl(f, "Page_Auto").isEnabled()) << "parallel structure";
    });
    EXPECT_TRUE(changed);
    EXPECT_THAT(Said(), ElementsAre("确实要存盘吗?"));
    const std::vector<TableParamRecord> tables = Tables();
    // The save appended a fourth record behind the three from SetUp.
    ASSERT_EQ(tables.size(), 4u);
    EXPECT_EQ(Utf8(tables[3].MainTitle), "&1年新单表");
    EXPECT_EQ(Utf8(tables[3].CompilingUnit), "统计科");
    EXPECT_EQ(tables[3].Structure, 'K');
    EXPECT_EQ(record, tables[3]) << "the caller gets the working record";
}

// Another program that saves the shown table's titles after the form showed them keeps them: the
// title page's save writes nothing and says so; its own save before went in.
TEST_F(TDBDYTest, TitlesAnotherProgramSavedSinceTheShowAreKeptAndTheSaveRefusedSayingSo) {
    Run(2, TDBDY::kTitlesPage, [&](TDBDY& f) {
        test::SetText(f, "BtZbt", Gb("单表二甲"));
        dialogs.Answer(ui::mrYes);
        Click(f, "Save");
        // After this save the form's record is the one just stored, so the next save is compared
        // with 单表二甲 and not with the title from the opening.
        ASSERT_EQ(Utf8(Tables()[1].MainTitle), "单表二甲") << "its own save went in";
        test::SetText(f, "BtZbt", Gb("单表二乙"));
        {
            // Writes without passing an expected record, unlike the form, which passes the one it
            // showed; that is how the form's next save notices the difference.
            test::OtherProgram other([] { (void)WriteSingleTable(kDbdySing, 2, DbdyTable("别的", 1, 3)); });
            ASSERT_TRUE(other.WaitReady());
            other.Release();
        }
        // Remembered so that only the messages of the second save are compared.
        const std::size_t before = Said().size();
        dialogs.Answer(ui::mrYes);
        // Acknowledges the refusal, which follows the save question.
        dialogs.Answer(ui::mrOk);
        Click(f, "Save");
        const std::vector<std::string> said = Said();
        ASSERT_GE(said.size(), before);
        EXPECT_THAT(std::vector<std::string>(said.begin() + static_cast<std::ptrdiff_t>(before), said.end()),
                    ElementsAre("确实要存盘吗?", "(" + std::string(kDbdySing) + "BT.DBB)显示后已被其它程序改变,没有存盘"));
        // The refused save leaves the page modified, so closing asks once more.
        dialogs.Answer(ui::mrNo);  // leaving drops the typed titles
    });
    EXPECT_EQ(Utf8(Tables()[1].MainTitle), "别的") << "the other program's save is kept";
}

// A paste (Ctrl+V) longer than 主标题's 50 bytes keeps what fits, as typing stops at the limit,
// and never half a character; typing on past the limit adds nothing.
TEST_F(TDBDYTest, APasteLongerThanTheMainTitleKeepsWhatFits) {
    // Each of these characters takes 2 bytes in GB2312, so the 50-byte limit holds 25 of them.
    // After an \"a\", 24 characters make 49 bytes and a 25th would make 51. Behind the 10 bytes of
    // 单表一&1年 there is room for 40 more, which is 20 characters.
    const std::string ten = "一二三四五六七八九十";
    const std::string thirty = ten + ten + ten;
    // Cuts by characters through QString, since cutting the UTF-8 string by bytes could split one.
    auto first = [](const std::string& utf8, int characters) { return QString::fromStdString(utf8).left(characters).toStdString(); };
    const struct {
        const char* what;
        bool atEnd;  // pasted behind the text there, else over all of it
        std::string pasted;
        std::string kept;
    } cases[] = {
        {"20 characters fit whole", false, ten + ten, ten + ten},
        {"30 characters: the first 25", false, thirty, first(thirty, 25)},
        {"a letter first: 24 after it, not half of a 25th", false, "a" + thirty, "a" + first(thirty, 24)},
        {"behind a title of 10 bytes: 20 more", true, thirty, "单表一&1年" + first(thirty, 20)},
    };
    Run(1, 1, [&](TDBDY& f) {
        auto& title = Find<QLineEdit>(f, "BtZbt");
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            // Each case starts again from the same 10-byte title, so no case depends on what the
            // one before pasted.
            title.setText(ui::ToQString(Gb("单表一&1年")));
            title.setFocus();
            QCoreApplication::processEvents();
            ASSERT_EQ(&test::KeyboardFocus(f), &title);
            // End puts the cursor behind the text, so the paste is added; Ctrl+A selects all of
            // it, so the paste replaces it.
            test::PressOnForm(f, c.atEnd ? Qt::Key_End : Qt::Key_A, c.atEnd ? Qt::NoModifier : Qt::ControlModifier);
            QGuiApplication::clipboard()->setText(QString::fromStdString(c.pasted));
            test::PressOnForm(f, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(Utf8(test::Text(f, "BtZbt")), c.kept);
        }
        // Relies on the last case having filled the field to exactly 50 bytes. A case added behind
        // it would need a new expected text here.
        test::TypeOnForm(f, "x");
        EXPECT_EQ(Utf8(test::Text(f, "BtZbt")), "单表一&1年" + first(thirty, 20));
        EXPECT_EQ(f.EditState().Modified(), TDBDY::kTitlesPage) << "the paste is a person's change";
        dialogs.Answer(ui::mrNo);  // 标题被修改,存盘吗?
    });
}

// The same blanking is done twice, first refused at the delete question and then confirmed, so the
// second Run also shows that the first left the table whole.
TEST_F(TDBDYTest, BlankTitlesDeleteTheTableOnlyWhenTheAnswerIsYes) {
    // Files that belong to table 3 by their number; the confirmed deletion has to take them along
    // with the header.
    machine.WriteFile(std::string(kDbdySing) + "ABC.003", "a result");
    machine.WriteFile(std::string(kDbdySing) + "DBBGET.003", "T1.1=[1]\n");
    // The structure box is left alone: a table counts as blank by these title fields, even with a
    // structure still chosen.
    const auto blank = [](TDBDY& f) {
        for (const char* edit : {"BtZbt", "BtFbt", "BtBzdw", "BtBbbh"}) test::SetText(f, edit, "");
        Find<QComboBox>(f, "BtJedw").setEditText(QString());
    };
    bool changed = Run(3, 1, [&](TDBDY& f) {
        blank(f);
        dialogs.Answer(ui::mrYes);
        // The first answer lets the save begin, the second declines the deletion it leads to.
        dialogs.Answer(ui::mrNo);
        Click(f, "Save");
        EXPECT_EQ(Utf8(test::Text(f, "BtZbt")), "浮动单表") << "No restores the stored titles";
        // WritePage treats a declined deletion as settled: it clears the modified mark and reports
        // yes, so closing asks nothing more.
        EXPECT_FALSE(f.EditState().AnyModified());
    });
    // Keeping the table is no change, so the caller is told that nothing happened.
    EXPECT_FALSE(changed);
    EXPECT_EQ(Tables().size(), 3u);
    EXPECT_TRUE(Exists("ABC.003"));

    changed = Run(3, 1, [&](TDBDY& f) {
        blank(f);
        dialogs.Answer(ui::mrYes);
        dialogs.Answer(ui::mrYes);
        Click(f, "Save");
        // After the deletion the form stays open on an empty record, as for a new table. Without a
        // structure the column page is refused again.
        EXPECT_EQ(f.Record(), TableParamRecord{});
        ChooseTab(f, TDBDY::kColumnsPage);
        EXPECT_EQ(f.CurrentPage(), TDBDY::kTitlesPage) << "nothing left to define but titles";
    });
    EXPECT_TRUE(changed);
    EXPECT_THAT(Said(), ElementsAre("确实要存盘吗?", "确实要删除吗?", "确实要存盘吗?", "确实要删除吗?"));
    // Table 3 was the last one, so the directory becomes shorter; tables 1 and 2 keep their
    // numbers.
    EXPECT_EQ(Tables().size(), 2u) << "the last record went";
    for (const char* name : {"ABC.003", "DBBGET.003", "DBBHBT.003"}) EXPECT_FALSE(Exists(name)) << name;
    // Another table's header must survive the deletion.
    EXPECT_TRUE(Exists("DBBHBT.001"));
}

// A title save or a header's new size that BT.DBB refused was said as "硬盘错误/硬盘没有空间",
// naming no file, whatever failed. Now it says what failed and names the directory: damaged,
// a read that failed or a write that failed; the directory is as it was.
TEST_F(TDBDYTest, ADirectoryThatDidNotReadOrWriteIsNamedAsItFailed) {
    const std::string path = std::string(kDbdySing) + "BT.DBB";
    // The intact bytes, put back before each case and compared at the end.
    const std::string whole = machine.ReadFile(path);
    // Each case names a page to change, a fault to cause and the message expected. The damage
    // overwrites ten bytes from offset 2, so the file keeps its length.
    const struct {
        const char* what;
        int page;  // the titles', or the horizontal header's whose new column count rewrites the cells
        std::function<void()> fault;
        std::string said;
    } cases[] = {
        {"titles, the directory damaged", TDBDY::kTitlesPage,
         [&] { machine.WriteFile(path, std::string(whole).replace(2, 10, "XXXXXXXXXX")); }, "(" + path + ")文件已损坏"},
        {"titles, its read failing", TDBDY::kTitlesPage, [] { files::FaultInjector::FailNth(files::FileOp::Read, 1, true); },
         path + "读文件错!"},
        {"titles, its write failing", TDBDY::kTitlesPage, [] { files::FaultInjector::FailNth(files::FileOp::Write, 1, true); },
         path + "写文件错!"},
        {"a new size, the directory damaged", TDBDY::kColumnsPage,
         [&] { machine.WriteFile(path, std::string(whole).replace(2, 10, "XXXXXXXXXX")); }, "(" + path + ")文件已损坏"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        machine.WriteFile(path, whole);
        const std::size_t before = dialogs.Messages().size();
        // Page constants count from 0 and the start page from 1, hence the added 1.
        Run(1, c.page + 1, [&](TDBDY& f) {
            ASSERT_EQ(f.CurrentPage(), c.page);
            if (c.page == TDBDY::kTitlesPage) {
                test::SetText(f, "BtFbt", Gb("新副标题"));
            } else {
                // Typing marks the page as modified; emptying the row afterwards removes 乙栏. The
                // column count then drops from 2 to 1, which makes the save rewrite the cell
                // positions and so touch the directory.
                TypeInto(f, 1, 3, "X");
                auto& grid = Find<ParaEditGrid>(f, "SzTable");
                for (int col = 1; col <= 5; ++col) grid.SetCells(col, 3, "");
            }
            dialogs.Answer(ui::mrYes);  // 确实要存盘吗?
            dialogs.Answer(ui::mrOk);
            // Set off only now, so that opening the form and changing the page still work and the
            // fault meets the save.
            c.fault();
            Click(f, "Save");
            // Lifted before anything else, or the file access that follows would fail as well.
            files::FaultInjector::Clear();
            EXPECT_TRUE(f.EditState().AnyModified()) << "still to be saved";
            // Put back while the form is still open, so the comparison after Run covers what
            // closing with No does to the file.
            machine.WriteFile(path, whole);
            dialogs.Answer(ui::mrNo);  // 被修改,存盘吗?
        });
        const std::vector<std::string> said = Said();
        // The save question and the fault come first; the question asked on closing follows them.
        ASSERT_GE(said.size(), before + 2);
        EXPECT_EQ(said[before], "确实要存盘吗?");
        EXPECT_EQ(said[before + 1], c.said);
        EXPECT_EQ(machine.ReadFile(path), whole);
    }
}

TEST_F(TDBDYTest, AFloatingTableRefusesThePagesItHasNoneOf) {
    // Start page 5 is index 4, the audit page, which a floating table lacks.
    Run(3, 5, [&](TDBDY& f) {
        EXPECT_EQ(f.CurrentPage(), TDBDY::kTitlesPage) << "a start on the audit page falls back";
        for (int tab : {TDBDY::kRowsPage, TDBDY::kAuditPage, TDBDY::kComputePage, TDBDY::kExtractionPage}) {
            // Each refusal is a message box of its own and needs its own answer.
            dialogs.Answer(ui::mrOk);
            ChooseTab(f, tab);
            EXPECT_EQ(f.CurrentPage(), TDBDY::kTitlesPage) << tab;
        }
        // The column header and the foot text are the pages that a floating table shares with a
        // fixed one.
        ChooseTab(f, TDBDY::kColumnsPage);
        EXPECT_EQ(f.CurrentPage(), TDBDY::kColumnsPage);
        ChooseTab(f, TDBDY::kFootPage);
        EXPECT_EQ(f.CurrentPage(), TDBDY::kFootPage);
        EXPECT_FALSE(test::FindControl(f, "DYCS").isEnabled());
    });
    // Exactly four messages: neither the fallback at the start nor the two allowed pages said
    // anything.
    EXPECT_THAT(Said(), ElementsAre("单表浮动表,不用设纵表头", "单表浮动表,不用设审核公式", "单表浮动表,不用设运算公式",
                                    "单表浮动表,不用设提取公式"));
}

TEST_F(TDBDYTest, ANewColumnCountRewritesEveryTablesCellsWhileOtherPagesWait) {
    // Table 1 takes cells 1 to 4 before the change, so table 2 starts at 5.
    ASSERT_EQ(Tables()[1].ValueA, 1 + 2 * 2);
    Run(1, 2, [&](TDBDY& f) {
        ASSERT_EQ(f.CurrentPage(), TDBDY::kColumnsPage);
        // The typed key makes the change count as a person's; the cells are then emptied directly.
        // Row 0 holds the grid's headings, so row 3 is the third column item, 乙栏.
        TypeInto(f, 1, 3, "X");
        ASSERT_EQ(f.EditState().Modified(), TDBDY::kColumnsPage);
        auto& grid = Find<ParaEditGrid>(f, "SzTable");
        for (int col = 1; col <= 5; ++col) grid.SetCells(col, 3, "");  // 乙栏 goes
        // Every other page can be looked at, not edited.
        ChooseTab(f, TDBDY::kRowsPage);
        // One page at a time may hold unsaved changes, and the panel names the page that does.
        EXPECT_EQ(PanelText(f), "横表头正在修改,不能编辑!");
        EXPECT_FALSE(Find<ParaEditGrid>(f, "SzTable").Options().Contains(goEditing));
        ChooseTab(f, TDBDY::kExtractionPage);
        EXPECT_TRUE(Find<KvlRichEdit>(f, "GsBox").isReadOnly());
        ChooseTab(f, TDBDY::kColumnsPage);
        // Going back to the modified page makes it editable again; the lock is on the other pages
        // only.
        EXPECT_EQ(PanelText(f), "允许编辑");
        dialogs.Answer(ui::mrYes);
        Click(f, "Save");
        EXPECT_FALSE(f.EditState().AnyModified());
        // Of 项目 and 甲栏 only the latter is counted, as a 'W' column holds row texts.
        EXPECT_EQ(f.Record().Columns, 1);
    });
    const std::vector<TableParamRecord> tables = Tables();
    EXPECT_EQ(tables[0].Columns, 1);
    EXPECT_EQ(tables[0].ValueA, 1);
    // Table 1 now has 2 x 1 cells, so table 2 moves from 5 to 3, and table 3, behind 3 more cells,
    // from 8 to 6.
    EXPECT_EQ(tables[1].ValueA, 1 + 2 * 1) << "the next table's first cell follows";
    EXPECT_EQ(tables[2].ValueA, 1 + 2 * 1 + 1 * 3);
    EXPECT_EQ(record.Columns, 1);
}

TEST_F(TDBDYTest, AFormulaThatDoesNotCompileKeepsTheFormOpenOnItsLine) {
    Run(1, 7, [&](TDBDY& f) {
        ASSERT_EQ(f.CurrentPage(), TDBDY::kExtractionPage);
        auto& box = Find<KvlRichEdit>(f, "GsBox");
        box.setPlainText("t1.1=#2t1.1\nT2.1=T1.1");
        ASSERT_EQ(f.EditState().Modified(), TDBDY::kExtractionPage);
        dialogs.Answer(ui::mrYes);  // save?
        // Two answers for one close: yes to saving, then the acknowledgement of the error that
        // stops it.
        dialogs.Answer(ui::mrYes);  // the error box
        f.Close();
        EXPECT_TRUE(f.isVisible()) << "the close is refused";
        // The editor counts lines from 0, so 1 is the line that the message calls 2.
        EXPECT_EQ(box.GetCurrentLine(), 1);
        box.setPlainText("t1.1=#2t1.1");
        dialogs.Answer(ui::mrYes);
        f.Close();
    });
    EXPECT_THAT(Said(), ElementsAre("提取公式被修改,存盘吗?", "(2)行错:提取因子错", "提取公式被修改,存盘吗?"));
    // The stored formula has its letters in upper case and ends with a line break, unlike the text
    // typed.
    EXPECT_EQ(machine.ReadFile(std::string(kDbdySing) + "DBBGET.001"), "T1.1=#2T1.1\n");
}

TEST_F(TDBDYTest, ReplaceAsksAndReplaceAllDoesNot) {
    auto find = ui::NewForm<TKvlFind>();
    auto replace = ui::NewForm<TKvlReplace>();
    // The form reaches the find and replace dialogs through these global pointers. They point at
    // objects local to this test and so are set back to null before those go.
    KvlFind = find.get();
    KvlReplace = replace.get();
    Run(1, 6, [&](TDBDY& f) {
        auto& box = Find<KvlRichEdit>(f, "GsBox");
        box.setPlainText("H1=2\nH2=2+1");
        // The replacement works from the current line, and the first 2 from here is the one in
        // H1=2.
        box.SetCurrentLine(0);
        // The script for the dialog has to be in place before Replace1Click opens it.
        dialogs.OnForm("TKvlReplace", [](TForm& r) {
            test::SetText(r, "KvlFindText", "2");
            test::SetText(r, "KvlReplaceText", "1");
            Click(r, "Replace");
        });
        dialogs.Answer(ui::mrYes);
        f.Replace1Click();
        EXPECT_EQ(box.toPlainText().toStdString(), "H1=1\nH2=2+1");
        dialogs.OnForm("TKvlReplace", [](TForm& r) {
            test::SetText(r, "KvlFindText", "2");
            test::SetText(r, "KvlReplaceText", "1");
            Click(r, "ReplaceAll");
        });
        f.Replace1Click();
        // Both remaining 2s of the second line are replaced, the one in the name H2 included, so
        // it reads H1=1+1.
        EXPECT_EQ(box.toPlainText().toStdString(), "H1=1\nH1=1+1");
        dialogs.Answer(ui::mrNo);
        f.Close();
    });
    KvlFind = nullptr;
    KvlReplace = nullptr;
    // A single question about replacing, from the first round, shows that replacing all did not
    // ask.
    EXPECT_THAT(Said(), ElementsAre("是否将'2'替换为'1'?", "运算公式被修改,存盘吗?"));
}

TEST_F(TDBDYTest, HeaderCommandsMarkThePageAndAbandoningRestoresIt) {
    Run(1, 3, [&](TDBDY& f) {
        ASSERT_EQ(f.CurrentPage(), TDBDY::kRowsPage);
        auto& grid = Find<ParaEditGrid>(f, "SzTable");
        EXPECT_EQ(Utf8(ui::FromQString(Find<QLabel>(f, "StatusPanel1").text())), " 总页数: 1");
        EXPECT_EQ(Utf8(ui::FromQString(Find<QToolButton>(f, "Page_Add").toolTip())), "增加一页");
        EXPECT_FALSE(test::FindControl(f, "Page_Auto").isEnabled()) << "on the columns page only";
        // Row 3 is 结余; moving it up swaps it with 支出 in row 2.
        grid.SetRow(3);
        Click(f, "Up");
        EXPECT_EQ(Utf8(grid.GetCells(1, 2)), "结余");
        EXPECT_EQ(f.EditState().Modified(), TDBDY::kRowsPage);
        // Confirms the question whether to drop the changes; the page is then back to its stored
        // rows.
        dialogs.Answer(ui::mrYes);
        Click(f, "Cancle");
        EXPECT_EQ(Utf8(grid.GetCells(1, 2)), "支出");
        EXPECT_FALSE(f.EditState().AnyModified());

        // A vertical header's break marks the row; only from row 3.
        grid.SetRow(2);
        Click(f, "Page_Add");
        EXPECT_EQ(Utf8(grid.GetCells(1, 2)), "支出");
        grid.SetRow(3);
        Click(f, "Page_Add");
        // The mark is put in front of the row's caption, and the page count follows it.
        EXPECT_EQ(Utf8(grid.GetCells(1, 3)), "@结余");
        EXPECT_EQ(Utf8(ui::FromQString(Find<QLabel>(f, "StatusPanel1").text())), " 总页数: 2");
        Click(f, "Page_Dec");
        EXPECT_EQ(Utf8(grid.GetCells(1, 3)), "结余");
        // Removing the mark brings the old text back, but the page still counts as modified, so
        // abandoning asks a second time.
        dialogs.Answer(ui::mrYes);
        Click(f, "Cancle");

        // The horizontal header repeats its label column at a page break, and sets one width.
        ChooseTab(f, TDBDY::kColumnsPage);
        grid.SetRow(3);
        Click(f, "Page_Add");
        EXPECT_EQ(Utf8(ui::FromQString(Find<QLabel>(f, "StatusPanel1").text())), " 总页数: 2");
        // One heading row and three items make 4; the repeated label column adds to that.
        EXPECT_GT(grid.RowCount(), 4);
        // Sets the width in the spin control first, since LKSet applies what it holds; column 5 of
        // the grid shows the width.
        Find<TUpDown>(f, "LK_UpDown").SetPosition(14);
        Click(f, "LKSet");
        EXPECT_EQ(Utf8(grid.GetCells(5, 2)), "14");
        dialogs.Answer(ui::mrYes);
        Click(f, "Save");
    });
    // The message list holds two abandonments and one save, in the order of the clicks; adding and
    // removing breaks asked nothing.
    EXPECT_THAT(Said(), ElementsAre("数据被修改,是否放弃?", "数据被修改,是否放弃?", "确实要存盘吗?"));
    const std::vector<TableParamRecord> tables = Tables();
    EXPECT_EQ(tables[0].Columns, 2) << "the repeated label is no data column";
}

TEST_F(TDBDYTest, AllParametersAndTheBlankTablePrint) {
    // Gives table 1 an extraction formula, so that the print of all parameters has one to show.
    machine.WriteFile(std::string(kDbdySing) + "DBBGET.001", "T1.1=@A1T1.1\n");
    PrintToPdf();
    Run(1, 1, [&](TDBDY& f) {
        EXPECT_EQ(Utf8(test::Text(f, "DYCS")), "打全部参数");
        dialogs.OnForm("TCSPreForm", [](TForm& p) {
            // The cast to a reference throws if another form came up, so a wrong preview fails the
            // test instead of passing unnoticed.
            dynamic_cast<TCSPreForm&>(p).OKClick();
            p.Close();
        });
        Click(f, "DYCS");
    });
    std::string all = test::PdfText(pdf);
    // The parameter print shows the title as it was typed, placeholder included. The formula text
    // shows that the title page's print takes in the extraction page too.
    for (const char* text : {"单表一&1年", "甲栏", "支出", "提取公式", "T1.1=@A1T1.1"}) {
        EXPECT_NE(all.find(text), std::string::npos) << text << "\n" << all;
    }

    // Without this, the second reading could find the text of the first print.
    std::filesystem::remove(pdf);
    Run(1, 1, [&](TDBDY& f) {
        dialogs.OnForm("TPreForm", [](TForm& p) {
            dynamic_cast<TPreForm&>(p).OKClick();
            p.Close();
        });
        Click(f, "DKBB");
    });
    all = test::PdfText(pdf);
    // The blank table is printed as it will be used, so here the placeholder has become the year.
    for (const char* text : {"单表一2005年", "甲栏", "乙栏", "收入", "支出"}) EXPECT_NE(all.find(text), std::string::npos) << text;

    // Table 2 counts columns whose header file is gone: the file is named, not taken for a
    // table without a header.
    Run(2, 1, [&](TDBDY& f) {
        // DKBB ends in a message box here instead of the preview, so an answer is queued and no
        // preview script.
        dialogs.Answer(ui::mrOk);
        Click(f, "DKBB");
    });
    EXPECT_EQ(Said().back(), "C:\\HZ1.QH3\\SING\\DBBHBT.002不存在");
    // Without columns there is nothing to lay out.
    test::WriteItems(kDbdySing, "BT.DBB", kTableParamLength,
                     std::vector<TableParamRecord>{DbdyTable("单表一&1年", 2, 2), DbdyTable("单表二", 0, 0)});
    // The rewritten directory gives table 2 no columns, so its absent header file no longer
    // matters and the message is a different one.
    Run(2, 1, [&](TDBDY& f) {
        dialogs.Answer(ui::mrOk);
        Click(f, "DKBB");
    });
    EXPECT_EQ(Said().back(), "没有横表头,不能打印空白表");
}

}  // namespace
}  // namespace qv::sumbrant
