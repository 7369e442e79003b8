// The estimation manager driven offscreen with scripted dialogs: a task without tables held on
// 报表定义 until one is defined, 报表编辑 handing the recorded editor (30, table, name) after the
// header check, 结果合并 writing a merged result under a name that passes the result-name rule,
// 报表打印 of one result previewed and of two tables numbered on with 页码连续, a C table
// through the C-type print, and the aggregation tables paired in the order they were marked.

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtPrintSupport/QPrinter>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTabBar>

#include "analysis/estimation/EstimationResults.h"
#include "analysis/estimationdefinition/TCSBDY.h"
#include "analysis/estimationform/TCSJGCD.h"
#include "analysis/estimationmanager/EstimationEditors.h"
#include "analysis/estimationmanager/TCSBGL.h"
#include "controls/lists/ParaEditGrid.h"
#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "core/blocks/ItemRecords.h"
#include "core/context/TaskContext.h"
#include "core/defpages/FH_GS.h"
#include "core/defpages/MemoryLines.h"
#include "core/layout/AggregationFiles.h"
#include "core/shell/FormEntries.h"
#include "core/shell/TQVF.h"
#include "platform/print/PrintTarget.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "core/tasks/TaskPaths.h"
#include "platform/print/SharedPrinter.h"
#include "printing/ctype/TCPreForm.h"
#include "platform/ui/QtText.h"
#include "printing/preview/TPreForm.h"
#include "platform/files/FileIo.h"
#include "testing/EstimationTaskBuilder.h"
#include "testing/FormTest.h"
#include "testing/PdfText.h"
#include "testing/RefusedFiles.h"
#include "testing/TaskListBuilder.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

using namespace qv::test::form_names;

// Opens the estimation manager with scripted dialogs and checks what it leaves behind: files,
// messages and the text of a printed PDF. Run stores a script and then opens the form, so the
// script works on the live form and the checks after Run see the finished state. Dialogs that a
// click opens run inside that click, which is why their scripts and answers are set before it.
// SetUp makes the task and sends the shared printer into a file; notices are answered without
// further scripting, and the messages of a whole test add up in one list.
class TCSBGLTest : public qv::test::FormTest {
protected:
    void SetUp() override {
        tasks = qv::test::MakeEstimationTasks(3);
        anal = qv::Context().AnalFolder;
        pdf = machine.Root() / "print.pdf";
        QPrinter& printer = qv::print::SharedPrinter();
        qv::print::PrintIntoFile(printer, pdf);
        // A fixed paper size keeps page breaks and page counts from depending on the printer
        // settings of the machine.
        printer.setPageSize(QPageSize(QPageSize::A4));
        dialogs.AnswerEveryMessage(qv::ui::mrOk);  // notices; questions are answered where they come
    }
    // The editor table outlives a test, while the functions put into it hold references to that
    // test's locals; it is emptied so that no later test calls them.
    void TearDown() override { EstimationEditors() = {}; }

    void Run(const std::function<void(TCSBGL&)>& script) {
        Drive<TCSBGL>("TCSBGL", script);
        qv::ui::NewForm<TCSBGL>()->ShowTableList();
    }
    static void ChooseTab(TCSBGL& f, int tab) {
        Find<qv::TCEOTabControl>(f, "CsbGlTab").TabBar()->setCurrentIndex(tab);
        // The tab change may be handled through the event queue, so the queue is emptied before
        // the caller looks at the form.
        QCoreApplication::processEvents();
    }
    // The tabs that show the current-tab image.
    static std::vector<int> MarkedTabs(TCSBGL& f) { return qv::test::TabsShowing<qv::TCEOTabControl>(f, "CsbGlTab", 1); }
    static std::vector<std::string> Column(qv::TMyStringGrid& grid, int col) {
        std::vector<std::string> texts;
        // Row 0 holds the column headings; lines count from 1 up to and including AvRow.
        for (int r = 1; r <= grid.AvRow(); ++r) texts.push_back(Utf8(grid.GetCells(col, r)));
        return texts;
    }
    // Values are given row by row. A failed ASSERT leaves only this helper: the test is marked
    // failed but its body goes on.
    void Result(const std::string& name, int rows, int columns, std::vector<double> values) {
        qv::FixedResult r;
        r.Rows = rows;
        r.Columns = columns;
        r.Values = std::move(values);
        ASSERT_TRUE(qv::WriteFixedResult(name, anal, r));
    }
    // Saves table 1's compute formulas as its definition page does.
    static void Compute(const qv::TableParamRecord& table, const std::vector<std::string>& lines) {
        qv::FH_GS page(qv::FormulaBlockKind::EstimationCompute);
        qv::MemoryLines editor;
        page.Load(1, table);
        page.Attach(editor);
        // Save takes the lines from the attached editor, so they are put there after Attach and
        // before Save, which returns 0 when the formulas were stored.
        editor.SetLines(lines);
        ASSERT_EQ(page.Save(false), 0);
    }
    // Holds notices and questions alike, in the order shown, from the start of the test.
    std::vector<std::string> Said() {
        std::vector<std::string> texts;
        for (const qv::test::ShownMessage& m : dialogs.Messages()) texts.push_back(Utf8(m.Trimmed()));
        return texts;
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(machine.Host(anal + name)); }

    qv::test::EstimationTasks tasks;
    std::string anal;
    std::filesystem::path pdf;
};

TEST_F(TCSBGLTest, ATaskWithoutTablesOpensOnDefinitionUntilOneIsDefined) {
    Run([&](TCSBGL& f) {
        EXPECT_EQ(f.CurrentTab(), TCSBGL::kDefineTab);
        EXPECT_EQ(f.HelpContext(), 13350);
        // The definition tab lists one slot more than there are tables, for a new one. Without
        // tables that slot is the only line.
        EXPECT_THAT(Column(f.Tables(), 1), ElementsAre(" 001."));
        EXPECT_THAT(Column(f.Pages(), 1), ElementsAre(" 1.测算表标题", " 2.测算表横表头", " 3.测算表纵表头", " 4.测算表表底说明",
                                                      " 5.测算表提取公式", " 6.测算表运算公式", " 7.测算表统计口径"));
        EXPECT_THAT(MarkedTabs(f), ElementsAre(TCSBGL::kDefineTab));
        ChooseTab(f, TCSBGL::kEditTab);
        // The choice of another tab is taken back, and the image that marks the current tab must
        // go back with it.
        EXPECT_EQ(f.CurrentTab(), TCSBGL::kDefineTab) << "nothing to edit yet";
        EXPECT_THAT(MarkedTabs(f), ElementsAre(TCSBGL::kDefineTab));
        // Nested script for the definition form. It is set here but runs when Start is clicked
        // below, while the manager stays open underneath.
        Drive<TCSBDY>("TCSBDY", [&](TCSBDY& d) {
            EXPECT_EQ(d.CurrentPage(), TCSBDY::kTitlePage);
            qv::test::SetText(d, "BtZbt", Gb("新表"));
            Find<QComboBox>(d, "BtBblx").setCurrentIndex(0);
            // Answers the question whether to save, which Save asks before it writes.
            dialogs.Answer(qv::ui::mrYes);
            Click(d, "Save");
        });
        Click(f, "Start");
        // The list is read anew after the definition closes: the new table has its title, and the
        // next free slot follows it.
        EXPECT_THAT(Column(f.Tables(), 1), ElementsAre(" 001.新表", " 002."));
        ChooseTab(f, TCSBGL::kPrintTab);
        EXPECT_EQ(f.CurrentTab(), TCSBGL::kPrintTab);
        EXPECT_THAT(MarkedTabs(f), ElementsAre(TCSBGL::kPrintTab)) << "the image moves with the tab";
        // Saves a picture of the form only when QV_LOOK names a folder; a normal run skips this.
        if (const char* look = std::getenv("QV_LOOK")) f.grab().save(QString(look) + "/TCSBGL.png");
        EXPECT_THAT(Column(f.Tables(), 1), ElementsAre(" 001.新表")) << "the new-table slot goes with the tab";
        EXPECT_EQ(f.HelpContext(), 13340);
    });
    // Read from the file after the form is gone. Entry 0 of the type list, chosen above, is type
    // X.
    EXPECT_EQ(qv::ReadEstimationRecord(1).Type, 'X');
}

// A record of BT.CSB that did not read is named, and neither the editor nor a definition opens
// from it (a blank definition saved would replace the table); a directory that did not read as
// the manager opens, or as 报表定义 lists it anew, is named and the manager does not stay.
TEST_F(TCSBGLTest, ATableDirectoryOrRecordThatDidNotReadIsNamedAndNothingOpensFromIt) {
    qv::TableParamRecord original = qv::test::EstimationTable('H', 1, 2, 0);
    original.MainTitle = Gb("原表");
    qv::test::WriteEstimationTable(1, original);
    Result("A.001", 1, 2, {1, 2});
    const std::string directory = anal + "BT.CSB";
    // The good bytes are kept to restore the directory after each case and to build the refused
    // versions from.
    const std::string whole = machine.ReadFile(directory);
    int edits = 0;
    EstimationEditors().EditFixed = [&](int, int, const std::string&) { ++edits; };
    bool defined = false;
    // This form is not expected. If it does open, it is noted and closed, so the test fails on the
    // flag and does not hang on an open form.
    dialogs.OnFormIfShown("TCSBDY", [&](qv::ui::TForm& d) {
        defined = true;
        d.Close();
    });
    // Messages add up over the test, so each case looks only at those that came after its own
    // start.
    const auto saidSince = [&](std::size_t before) {
        const std::vector<std::string> said = Said();
        return std::vector<std::string>(said.begin() + static_cast<std::ptrdiff_t>(before), said.end());
    };
    for (const int tab : {TCSBGL::kEditTab, TCSBGL::kDefineTab}) {
        SCOPED_TRACE(tab);
        const std::size_t before = dialogs.Messages().size();
        Run([&](TCSBGL& f) {
            ChooseTab(f, tab);
            ASSERT_EQ(f.CurrentTab(), tab);
            EXPECT_TRUE(qv::test::FindControl(f, "Start").isEnabled());
            // Reads start to fail after the list was filled and the tab chosen, so only the
            // reading of the record on Start is hit. The failure ends with the script.
            const qv::test::ReadsFailing failing(true);
            Click(f, "Start");
        });
        const std::vector<std::string> said = saidSince(before);
        // One message only: the fault is said where the record is read and not a second time by
        // the form.
        ASSERT_EQ(said.size(), 1U);
        EXPECT_NE(said[0].find("BT.CSB"), std::string::npos) << said[0];
    }
    EXPECT_EQ(edits, 0);
    EXPECT_FALSE(defined);
    // Each case is either a directory with changed bytes or a good one whose reads fail; both must
    // keep the manager from staying open.
    for (const qv::test::RefusedFileCase& refused : qv::test::RefusedFileCases(whole, qv::kTableParamLength)) {
        SCOPED_TRACE(refused.what);
        std::size_t before = dialogs.Messages().size();
        bool shown = false;
        dialogs.OnFormIfShown("TCSBGL", [&](qv::ui::TForm& f) {
            shown = true;
            f.Close();
        });
        machine.WriteFile(directory, refused.bytes);
        {
            const qv::test::ReadsFailing failing(refused.failReads);
            qv::ui::NewForm<TCSBGL>()->ShowTableList();
        }
        EXPECT_FALSE(shown) << "the manager as it opens";
        EXPECT_THAT(saidSince(before), ElementsAre(qv::test::RefusedFileMessage(Utf8(directory), refused.damaged)));
        machine.WriteFile(directory, whole);

        before = dialogs.Messages().size();
        bool stayed = true;
        // This time the manager opens on a good directory, which is replaced while the form is up.
        // The switch to the definition tab reads it again and must close the form.
        Run([&](TCSBGL& f) {
            ASSERT_EQ(f.CurrentTab(), TCSBGL::kEditTab);
            machine.WriteFile(directory, refused.bytes);
            {
                const qv::test::ReadsFailing failing(refused.failReads);
                ChooseTab(f, TCSBGL::kDefineTab);
            }
            stayed = f.isVisible();
            // Reached only if the form wrongly stays. The click then shows whether a definition
            // would open from the unread directory.
            if (stayed) Click(f, "Start");
        });
        EXPECT_FALSE(stayed) << "报表定义 listing the tables anew";
        EXPECT_FALSE(defined);
        EXPECT_THAT(saidSince(before), ElementsAre(qv::test::RefusedFileMessage(Utf8(directory), refused.damaged)));
        // The refused bytes must still be there unchanged; a blank record saved over them would
        // lose the tables.
        EXPECT_EQ(machine.ReadFile(directory), refused.bytes) << "nothing written over it";
        machine.WriteFile(directory, whole);
    }
    const qv::TableParamRecord kept = qv::ReadEstimationRecord(1);
    EXPECT_EQ(kept.Type, 'H');
    EXPECT_EQ(Utf8(kept.MainTitle), "原表");
}

TEST_F(TCSBGLTest, EditingHandsTheTableAndResultToTheEditorOfItsShape) {
    qv::test::WriteEstimationTable(1, qv::test::EstimationTable('H', 1, 2, 0));
    qv::test::WriteEstimationTable(2, qv::test::EstimationTable('H', 1, 2, 0));
    // Table 2 keeps its record but loses its row header, so the header check must stop it before
    // the editor is called.
    std::filesystem::remove(machine.Host(anal + "CSBZBT.002"));
    qv::test::WriteEstimationTable(3, qv::test::EstimationTable('F', 1, 2, 0));
    Result("B.001", 1, 2, {1, 2});
    Result("A.001", 1, 2, {1, 2});
    std::vector<std::tuple<int, int, std::string>> calls;
    EstimationEditors().EditFixed = [&](int kind, int table, const std::string& name) { calls.emplace_back(kind, table, name); };
    Run([&](TCSBGL& f) {
        EXPECT_EQ(f.CurrentTab(), TCSBGL::kEditTab);
        EXPECT_EQ(f.HelpContext(), 13320);
        // Results are sorted by name, and the stem fills nine columns before the extension.
        EXPECT_EQ(Column(f.Results(), 1), (std::vector<std::string>{"A        001", "B        001"}));
        f.Results().SetRow(2);
        Click(f, "Start");
        f.Tables().SetRow(2);
        f.XZCSBClick();
        // Moving the row by code does not list the table's results, so the click handler is called
        // as a user's click would do. This Start adds a message and no call.
        Click(f, "Start");
        f.Tables().SetRow(3);
        f.XZCSBClick();
        // Only EditFixed was set, so the F table of row 3 has no editor to go to and the button is
        // off.
        EXPECT_FALSE(qv::test::FindControl(f, "Start").isEnabled()) << "no editor of floating rows linked in";
    });
    // One call for three tables: row 2 of the results of table 1, handed on with kind 30.
    EXPECT_THAT(calls, ElementsAre(std::make_tuple(30, 1, std::string("B.001"))));
    EXPECT_THAT(Said(), ElementsAre("(002)表报表参数不全"));
}

TEST_F(TCSBGLTest, MergedResultsGetTheirTotalRecomputedUnderACheckedName) {
    qv::TableParamRecord table = qv::test::EstimationTable('X', 1, 3, 0);
    qv::test::WriteEstimationTable(1, table);
    Compute(table, {"ST(1,3)=ST(1,1)+ST(1,2)"});
    Result("A.001", 1, 3, {1, 2, 0});
    Result("B.001", 1, 3, {10, 20, 0});
    Result("OLD.001", 1, 3, {7, 7, 7});
    // Sets the script for the next name dialog. It checks that the caption begins with the merge
    // title (rfind at 0 tests the beginning only), types the name and confirms.
    const auto typeName = [&](const char* typed) {
        dialogs.OnForm("TGET_FILE_NAME", [typed](TForm& p) {
            EXPECT_EQ(Utf8(p.Caption()).rfind("测算结果合并--", 0), 0u);
            qv::test::SetText(p, "Edit", typed);
            Click(p, "OK");
        });
    };
    Run([&](TCSBGL& f) {
        ChooseTab(f, TCSBGL::kMergeTab);
        EXPECT_EQ(f.HelpContext(), 13330);
        EXPECT_EQ(f.Results().XzNum(), 0);
        Click(f, "Start");  // nothing marked
        // The first argument is the line counted from 0, the second the number of the mark: A is
        // marked first and B second.
        f.Results().SetXzMark(0, 1);
        f.Results().SetXzMark(1, 2);
        // A typed path that leads out of the result folder is refused by the name rule before any
        // file is looked at.
        typeName("..\\X");
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "Start");
        // The results are marked again before every Start, so each try merges the same two files.
        f.Results().SetXzMark(0, 1);
        f.Results().SetXzMark(1, 2);
        // Typed in small letters, it still meets OLD.001. The answer No must leave that file as it
        // was.
        typeName("old");
        dialogs.Answer(qv::ui::mrNo);
        Click(f, "Start");
        // A name whose look-up fails may be a result: said, never offered for overwriting.
        f.Results().SetXzMark(0, 1);
        f.Results().SetXzMark(1, 2);
        typeName("new");
        qv::files::FilePlace place;
        place.file = machine.Host(anal + "NEW.001");
        place.resolving = true;
        // The fault is tied to the look-up of NEW.001 alone, so reading A and B still works and
        // the merge gets as far as the target.
        qv::files::FaultInjector::FailAt(qv::files::FileOp::Info, place);
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "Start");
        // Cleared before the last merge, which has to look up its own target.
        qv::files::FaultInjector::Clear();
        f.Results().SetXzMark(0, 1);
        f.Results().SetXzMark(1, 2);
        typeName("sum");
        Click(f, "Start");
        EXPECT_EQ(Column(f.Results(), 1), (std::vector<std::string>{"A        001", "B        001", "OLD      001", "SUM      001"}));
    });
    // Four messages for five clicks: the merge into SUM found no file of that name and had nothing
    // to ask or report.
    EXPECT_THAT(Said(), ElementsAre("没有选择", "结果文件名错,请检查", "(OLD.001)结果已存在,覆盖吗?",
                                    qv::text::ToUtf8(anal) + "NEW.001读文件错!"));
    EXPECT_FALSE(std::filesystem::exists(machine.Host(anal + "NEW.001")));
    const std::optional<qv::FixedResult> sum = qv::ReadFixedResult("SUM.001", anal);
    ASSERT_TRUE(sum);
    // 1 + 10 = 11 and 2 + 20 = 22. Both third cells are 0, so 33 can only come from the formula
    // applied to the summed cells.
    EXPECT_EQ(sum->Values, (std::vector<double>{11, 22, 33}));
    EXPECT_EQ(qv::ReadFixedResult("OLD.001", anal)->Values, (std::vector<double>{7, 7, 7}));
    // The refused name would have landed one folder up, so its absence is checked there.
    EXPECT_FALSE(std::filesystem::exists(machine.Host(qv::Context().InstallRoot + "X.001")));
}

// Compute formulas cut inside their last line are refused as every other reader refuses them:
// said damaged, naming the file, and no sum is offered for a name.
TEST_F(TCSBGLTest, AMergeOverComputeFormulasCutInsideTheirLastLineIsRefusedNamed) {
    qv::TableParamRecord table = qv::test::EstimationTable('X', 1, 3, 0);
    qv::test::WriteEstimationTable(1, table);
    Compute(table, {"ST(1,3)=ST(1,1)+ST(1,2)"});
    const std::string formulas = anal + "CSBCMPJG.001";
    std::string bytes = machine.ReadFile(formulas);
    ASSERT_TRUE(bytes.ends_with("\r\n"));
    // What stays is "ST(1,3)=ST(1,1)+ST(1,2" without a line break, so the cut shows both in the
    // missing end of line and in the formula.
    bytes.resize(bytes.size() - 3);  // the line break and the last character
    machine.WriteFile(formulas, bytes);
    Result("A.001", 1, 3, {1, 2, 0});
    Result("B.001", 1, 3, {10, 20, 0});
    bool askedForAName = false;
    // Set for a dialog that must not come: if the merge got as far as asking for a name, the flag
    // would show it.
    dialogs.OnFormIfShown("TGET_FILE_NAME", [&](TForm& p) {
        askedForAName = true;
        p.Close();
    });
    Run([&](TCSBGL& f) {
        ChooseTab(f, TCSBGL::kMergeTab);
        f.Results().SetXzMark(0, 1);
        f.Results().SetXzMark(1, 2);
        Click(f, "Start");
        EXPECT_EQ(Column(f.Results(), 1), (std::vector<std::string>{"A        001", "B        001"}));
    });
    EXPECT_FALSE(askedForAName);
    EXPECT_THAT(Said(), ElementsAre("(" + qv::text::ToUtf8(formulas) + ")文件已损坏"));
}

TEST_F(TCSBGLTest, OneResultIsPreviewedAndTwoTablesAreNumberedOn) {
    qv::test::WriteEstimationTable(1, qv::test::EstimationTable('X', 1, 1, 0));
    qv::test::WriteEstimationTable(2, qv::test::EstimationTable('X', 1, 1, 0));
    // The values differ, so each table can be found by its own number in the printed text.
    Result("R.001", 1, 1, {1234.5});
    Result("R.002", 1, 1, {678.25});
    Result("ONLY.001", 1, 1, {1});
    Run([&](TCSBGL& f) {
        ChooseTab(f, TCSBGL::kPrintTab);
        f.Tables().SetXzMark(0, 1);
        f.XZCSBClick();
        EXPECT_EQ(Column(f.Results(), 1), (std::vector<std::string>{"ONLY     001", "R        001"}));
        f.Results().SetXzMark(1, 1);
        dialogs.OnForm("TPreForm", [](TForm& p) {
            // OKClick prints from the preview and Close lets the script end. The cast throws if
            // another form is shown under this name.
            dynamic_cast<TPreForm&>(p).OKClick();
            p.Close();
        });
        Click(f, "Start");
    });
    const std::string one = qv::test::PdfText(pdf);
    EXPECT_NE(one.find("1,234.50"), std::string::npos) << one;

    // Without this the second check could find the text of the first print.
    std::filesystem::remove(pdf);
    Run([&](TCSBGL& f) {
        ChooseTab(f, TCSBGL::kPrintTab);
        f.Tables().SetMark();
        f.XZCSBClick();
        // With both tables marked only stems that exist for each of them are listed.
        EXPECT_EQ(Column(f.Results(), 1), (std::vector<std::string>{"R        001"})) << "ONLY has no result of table 2";
        f.Results().SetMark();
        dialogs.OnForm("TDYJCHJ2", [](TForm& p) {
            // Turns page numbering on from table to table. With one page each, the second table
            // starts at 2.
            qv::test::Check(p, "YMLX", true);
            Click(p, "OK");
        });
        Click(f, "Start");
    });
    const std::string two = qv::test::PdfText(pdf);
    EXPECT_NE(two.find("1,234.50"), std::string::npos);
    EXPECT_NE(two.find("678.25"), std::string::npos);
    EXPECT_NE(two.find("第1页"), std::string::npos) << two;
    EXPECT_NE(two.find("第2页"), std::string::npos) << "the second table numbered on";
}

TEST_F(TCSBGLTest, ACTableIsPrintedThroughTheCTypePrint) {
    qv::TableParamRecord c = qv::test::EstimationTable('C', 2, 1, 0);
    qv::test::WriteEstimationTable(1, c);
    // A head with group number -1 and zero values, then a unit with its two values; the value
    // count matches the number of values in every record.
    qv::FloatingResult result;
    result.Type = 'C';
    result.ValueCount = 2;
    result.Records.push_back({Gb("甲组"), -1, {0, 0}});
    result.Records.push_back({Gb("企业一"), 1, {11, 22}});
    ASSERT_TRUE(qv::WriteFloatingResult("CR.001", anal, result));
    Run([&](TCSBGL& f) {
        ChooseTab(f, TCSBGL::kPrintTab);
        f.Tables().SetXzMark(0, 1);
        f.XZCSBClick();
        f.Results().SetXzMark(0, 1);
        // The script waits for the C-type form, so the test also shows that type C does not go to
        // the ordinary preview.
        dialogs.OnForm("TCPreForm", [](TForm& p) {
            dynamic_cast<TCPreForm&>(p).OKClick();
            p.Close();
        });
        Click(f, "Start");
    });
    const std::string all = qv::test::PdfText(pdf);
    EXPECT_NE(all.find("企业一"), std::string::npos) << all;
}

TEST_F(TCSBGLTest, AnFResultIsReadThroughTheFieldsItsColumnsGive) {
    qv::test::WriteEstimationTable(1, qv::test::EstimationTable('F', 1, 2, 0));
    // Label, row-number column, two values: the row numbers are the group numbers, heads not shown.
    qv::test::WriteItemFile(anal, "CSBHBT.001", qv::kHeaderColumnItemLength,
                            std::vector<qv::HeaderColumnItem>{qv::test::ColumnItem("!名称", 1, 'W', 19), qv::test::ColumnItem("序", 1, 'L', 4),
                                                              qv::test::ColumnItem("产值", 1, 'F', 12, 2), qv::test::ColumnItem("利润", 1, 'N', 12, 1)});
    qv::FloatingResult result;
    result.Type = 'F';
    result.ValueCount = 2;
    // Head and unit have equal values, so the records differ in name and group number only: -1 for
    // the head, 7 for the unit.
    result.Records.push_back({Gb("甲组"), -1, {4321.5, 8}});
    result.Records.push_back({Gb("企业一"), 7, {4321.5, 8}});
    ASSERT_TRUE(qv::WriteFloatingResult("FR.001", anal, result));
    Run([&](TCSBGL& f) {
        ChooseTab(f, TCSBGL::kPrintTab);
        f.Tables().SetXzMark(0, 1);
        f.XZCSBClick();
        f.Results().SetXzMark(0, 1);
        dialogs.OnForm("TPreForm", [](TForm& p) {
            dynamic_cast<TPreForm&>(p).OKClick();
            p.Close();
        });
        Click(f, "Start");
    });
    const std::string all = qv::test::PdfText(pdf);
    // The column decimals shape the values: 4321.5 with two gives 4,321.50 and 8 with one gives
    // 8.0. The blanks around 7 keep it from matching a digit inside another number.
    for (const char* text : {"名称", "甲组", "企业一", "4,321.50", "8.0", " 7 "}) EXPECT_NE(all.find(text), std::string::npos) << text << "\n" << all;
    EXPECT_EQ(all.find("!名称"), std::string::npos) << "the group mark is not printed";
    EXPECT_EQ(all.find("-1"), std::string::npos) << "a head's group number is not printed";
}

TEST_F(TCSBGLTest, AggregationTablesArePairedInTheOrderTheyWereMarked) {
    const qv::TaskRecord agg = qv::test::MakeTask("汇总任务", 'C', "H", qv::kPeriodMonthly, "2004");
    // One task in the list, and it is also the current one, so the transfer tab has a task to show
    // at once.
    qv::test::WriteRecords(qv::Context().InstallRoot, "CONFIG.QVH", 72, {qv::test::Encoded(agg)}, 1, 3);
    std::string para, data;
    qv::AggTaskPaths(agg, para, qv::kParaPath);
    qv::AggTaskPaths(agg, data, qv::kDataPath);
    // AggTaskPaths only names the folders; they are created before the files are written into
    // them.
    std::filesystem::create_directories(machine.Host(para));
    std::filesystem::create_directories(machine.Host(data));
    qv::test::WriteItemFile(para, std::string(qv::kRunningUnitFile), qv::kRunningUnitRecordLength,
                            std::vector<qv::RunningUnitRecord>{{Gb("单位"), ""}});
    // Three equal tables of 1 row and 2 columns, the size of the estimation tables, so any pairing
    // would fit and the files show which one was made.
    qv::TableParamRecord x;
    x.Structure = 'Y';
    x.Type = 'X';
    x.Rows = 1;
    x.Columns = 2;
    qv::test::WriteItems(para, "BT.HZB", qv::kTableParamLength, std::vector<qv::TableParamRecord>{x, x, x});
    qv::test::WriteEstimationTable(1, qv::test::EstimationTable('X', 1, 2, 0));
    qv::test::WriteEstimationTable(2, qv::test::EstimationTable('X', 1, 2, 0));
    Result("R.001", 1, 2, {1, 2});
    Result("R.002", 1, 2, {3, 4});
    Run([&](TCSBGL& f) {
        ChooseTab(f, TCSBGL::kTransferTab);
        EXPECT_EQ(f.HelpContext(), 13360);
        EXPECT_FALSE(qv::test::FindControl(f, "HintPanel").isVisible());
        ASSERT_EQ(f.AggregationTasks().size(), 1u);
        ASSERT_EQ(f.Pages().AvRow(), 3);
        f.Tables().SetMark();
        // The third table is marked first and the first table second. Pairing by place in the list
        // would swap the two results.
        f.Pages().SetXzNum(2);
        f.Pages().SetXzNum(0);
        // The transfer form opens from Start; it picks the first result and the first unit,
        // carries out the transfer and closes.
        Drive<TCSJGCD>("TCSJGCD", [&](TCSJGCD& t) {
            t.Results().SetRow(1);
            t.Units().SetRow(1);
            dialogs.AnswerEveryMessage(qv::ui::mrOk);
            Click(t, "OK");
            Click(t, "Exit");
        });
        Click(f, "Start");
    });
    const auto unit = [&](const char* file) {
        qv::r_open values(file, data, qv::kAccessRead);
        std::vector<std::uint8_t> bytes(16);
        // One record is two little-endian doubles of 8 bytes each. A short read returns an empty
        // list, which fails the comparison below.
        if (values.ReadRecord(1, bytes.data()) != 16) return std::vector<double>{};
        return std::vector<double>{qv::le::GetDouble(bytes.data()), qv::le::GetDouble(bytes.data() + 8)};
    };
    // The last letter of the extension stands for the aggregation table: the third is C, the first
    // is A.
    EXPECT_EQ(unit("HZBDATA.03C"), (std::vector<double>{1, 2})) << "table 1 to the first marked, C";
    EXPECT_EQ(unit("HZBDATA.03A"), (std::vector<double>{3, 4})) << "table 2 to the second marked, A";
}

// From Orvenda's main window: 测算表管理 on a task without tables, an H table defined on its
// pages, and the horizontal header left modified saved when the definition closes.
TEST_F(TCSBGLTest, TheMainWindowsEntryDefinesTheFirstTable) {
    RegisterEstimationManager();
    auto window = qv::ui::NewForm<qv::orvenda::TQVF>();
    // The main window is reached through this global, so it is set before the window is shown and
    // set back at the end of the test.
    qv::orvenda::QVF = window.get();
    window->Show();
    QAction* entry = window->CommandAction(3, 4);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    // Only stored here; the manager opens when the menu entry is triggered below.
    Drive<TCSBGL>("TCSBGL", [&](TCSBGL& f) {
        EXPECT_THAT(Column(f.Tables(), 1), ElementsAre(" 001."));
        // Each of the other five tabs needs a defined table, so the form stays on the definition
        // tab.
        for (int tab : {TCSBGL::kProduceTab, TCSBGL::kEditTab, TCSBGL::kMergeTab, TCSBGL::kPrintTab, TCSBGL::kTransferTab}) {
            ChooseTab(f, tab);
            EXPECT_EQ(f.CurrentTab(), TCSBGL::kDefineTab) << tab;
        }
        Drive<TCSBDY>("TCSBDY", [&](TCSBDY& d) {
            qv::test::SetText(d, "BtZbt", Gb("分组表"));
            Find<QComboBox>(d, "BtBblx").setCurrentIndex(2);  // H
            dialogs.Answer(qv::ui::mrYes);
            Click(d, "Save");
            Find<qv::TCEOTabControl>(d, "CsdyTab").TabBar()->setCurrentIndex(TCSBDY::kColumnsPage);
            QCoreApplication::processEvents();
            ASSERT_EQ(d.CurrentPage(), TCSBDY::kColumnsPage);
            QApplication::setActiveWindow(&d);
            // Typed keys go to the widget with the focus, and that is dependable only once the
            // window is active.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
            auto& grid = Find<qv::ParaEditGrid>(d, "SzTable");
            grid.FocusCell(1, 1, true);
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            // One label column: caption, level, decimals, attribute, width, the walk going right.
            for (const char* cell : {"XM", "1", "0", "W", "20"}) {
                // The focus widget is asked for anew each time, because Return moves on to the
                // next cell and may change the widget that takes the keys.
                QTest::keyClicks(QApplication::focusWidget(), cell);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QCoreApplication::processEvents();
            }
            // The edit state names the page with unsaved changes, here the columns page that was
            // just typed into.
            ASSERT_EQ(d.EditState().Modified(), TCSBDY::kColumnsPage);
            // While the columns are unsaved the rows page opens but refuses editing, and its panel
            // says why.
            Find<qv::TCEOTabControl>(d, "CsdyTab").TabBar()->setCurrentIndex(TCSBDY::kRowsPage);
            QCoreApplication::processEvents();
            EXPECT_EQ(Utf8(qv::ui::FromQString(Find<QLabel>(d, "Panel").text())), "横表头正在修改,不能编辑!");
            // Answers the save question that closing brings up for the modified header.
            dialogs.Answer(qv::ui::mrYes);
            d.Close();
        });
        Click(f, "Start");
        EXPECT_THAT(Column(f.Tables(), 1), ElementsAre(" 001.分组表", " 002."));
    });
    entry->trigger();
    QCoreApplication::processEvents();
    // Two questions in order: the title saved by the button, then the column header saved on
    // closing.
    EXPECT_THAT(Said(), ElementsAre("确实要存盘吗?", "横表头被修改,存盘吗?"));
    EXPECT_TRUE(Exists("CSBHBT.001"));
    EXPECT_EQ(qv::ReadEstimationRecord(1).Type, 'H');
    // The window and the registered entry are shared state; both are taken back so that later
    // tests do not meet a destroyed window or a linked manager.
    window.reset();
    qv::orvenda::QVF = nullptr;
    qv::orvenda::Forms().EstimationTables = nullptr;
}

}  // namespace
}  // namespace orvenda
