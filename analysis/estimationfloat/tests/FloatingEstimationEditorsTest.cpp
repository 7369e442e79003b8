// The floating estimation editors driven offscreen over the fixture's F and C tables: the grid
// as loaded, an enterprise added on a head row and deleted (a head refused), an edit in the 40th
// window row kept after scrolling, the grid menu's codes by orientation, compute, the save
// prompt, a save the disk refuses, results that cannot be opened, work files a full disk refuses, the print read back from PDF,
// figures typed with real keys after 增加, the print's number row, compute and print and the F
// print's pages turned under the read-fault sweep, and the manager's entries opening the editor
// of the table's type.

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include <QtPrintSupport/QPrinter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolButton>

#include "analysis/estimation/EstimationResults.h"
#include "analysis/estimation/EstimationTables.h"
#include "analysis/estimation/FloatingTableGeneration.h"
#include "analysis/estimationfloat/TCSCBJ.h"
#include "analysis/estimationfloat/TCSFBJ.h"
#include "analysis/estimationmanager/EstimationEditors.h"
#include "controls/lists/TKvlDataGrid.h"
#include "core/context/TaskContext.h"
#include "core/layout/HeaderItems.h"
#include "platform/files/FileIo.h"
#include "platform/messagebox/MessageBox.h"
#include "platform/print/PrintTarget.h"
#include "platform/print/SharedPrinter.h"
#include "printing/ctype/TCPreForm.h"
#include "printing/preview/TPreForm.h"
#include "testing/FolderBytes.h"
#include "testing/EstimationTaskBuilder.h"
#include "testing/FormTest.h"
#include "testing/Keyboard.h"
#include "testing/EditorSweep.h"
#include "testing/GridText.h"
#include "testing/PdfText.h"
#include "testing/PrintSweep.h"
#include "testing/ReadFaultSweep.h"
#include "testing/TypedCellCases.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

using namespace qv::test::form_names;
using Values = std::vector<double>;

class FloatingEstimationEditorsTest : public qv::test::FormTest {
protected:
    void SetUp() override {
        qv::test::MakeEstimationTasks(0);
        std::filesystem::create_directories(machine.Host(qv::Context().TempFolder));
        pdf = machine.Root() / "print.pdf";
        QPrinter& printer = qv::print::SharedPrinter();
        qv::print::PrintIntoFile(printer, pdf);
    }
    // Table 1 of `type` with the fixture's result CSJG.001 (or `result`).
    static void Fixture(char type, const qv::FloatingResult* result = nullptr) {
        qv::test::WriteFloatingEstimationTable(1, type);
        if (result) {
            ASSERT_TRUE(qv::WriteFloatingResult("CSJG.001", qv::Context().AnalFolder, *result));
        } else {
            qv::test::WriteFloatingFixtureResult(1, type);
        }
    }
    static qv::FloatingResult Saved() {
        const auto result = qv::ReadFloatingResult("CSJG.001", qv::Context().AnalFolder);
        EXPECT_TRUE(result);
        return result.value_or(qv::FloatingResult{});
    }
    std::string Bytes() const { return machine.ReadFile(qv::Context().AnalFolder + "CSJG.001"); }
    std::vector<std::string> Said() const {
        std::vector<std::string> texts;
        for (const auto& m : dialogs.Messages()) texts.push_back(Utf8(m.Trimmed()));
        return texts;
    }
    void TypeName(const char* utf8) {
        dialogs.OnForm("TGET_FILE_NAME", [name = Gb(utf8)](TForm& prompt) {
            qv::test::SetText(prompt, "Edit", name);
            Click(prompt, "OK");
        });
    }
    std::filesystem::path pdf;
};

// The F grid: names in column 0, ordinals in column 1 (none for a head), the values with their
// columns' decimals; structure 'Y' numbers the value columns in row 1.
TEST_F(FloatingEstimationEditorsTest, TheRowEditorShowsTheResult) {
    Fixture('F');
    Drive<TCSFBJ>("TCSFBJ", [&](TCSFBJ& f) {
        qv::TKvlDataGrid& grid = f.Grid();
        EXPECT_EQ(grid.RowCount(), 2 + 9);
        EXPECT_EQ(grid.GetCells(2, 1), "1");
        EXPECT_EQ(grid.GetCells(4, 1), "3");
        EXPECT_EQ(Utf8(grid.GetCells(0, 4)), "轻工");
        EXPECT_EQ(grid.GetCells(1, 4), "");
        EXPECT_EQ(Utf8(grid.GetCells(0, 6)), "乙厂");
        EXPECT_EQ(grid.GetCells(1, 6), "2");
        EXPECT_EQ(grid.GetCells(2, 6), "2.00");
        EXPECT_EQ(grid.GetCells(3, 6), "20");
        EXPECT_EQ(grid.GetCells(4, 6), "200.0");
    });
    qv::ui::NewForm<TCSFBJ>()->EditTable(30, 1, "CSJG.001");
    EXPECT_FALSE(std::filesystem::exists(machine.Host(qv::Context().AnalFolder + "DAT.$$$"))) << "work files removed";
    EXPECT_FALSE(std::filesystem::exists(machine.Host(qv::Context().AnalFolder + "ZBT.$$$")));
}

// The C grid heads its number column with the header's L item, and with "行号" when the header
// has none.
TEST_F(FloatingEstimationEditorsTest, TheColumnEditorHeadsTheNumberColumnWithTheLItemElseRowNumber) {
    Fixture('C');
    const std::string name = qv::EstimationFileName("CSBHBTC", 1);
    std::vector<qv::HeaderColumnItem> items = qv::ReadHeaderColumnItems(name, qv::Context().AnalFolder);
    ASSERT_TRUE(std::any_of(items.begin(), items.end(), [](const auto& item) { return item.Attrib == 'L'; }));
    std::vector<std::string> heads;
    for (const bool withL : {true, false}) {
        if (!withL) {
            std::erase_if(items, [](const auto& item) { return item.Attrib == 'L'; });
            qv::test::WriteItemFile(qv::Context().AnalFolder, name, qv::kHeaderColumnItemLength, items);
        }
        Drive<TCSCBJ>("TCSCBJ", [&](TCSCBJ& f) { heads.push_back(Utf8(f.Grid().GetCells(1, 0))); });
        qv::ui::NewForm<TCSCBJ>()->EditTable(30, 1, "CSJG.001");
    }
    EXPECT_EQ(heads, (std::vector<std::string>{"行次\r\r", "行号\r\r"}));
}

// What is typed shows, once the cell is left, with its value's decimals (产值 2, 人数 0, 利润 1),
// as it will be saved; a name typed stays as typed.
TEST_F(FloatingEstimationEditorsTest, ATypedNumberShowsAsItWillBeSavedOnceTheCellIsLeft) {
    const struct {
        char type;
        std::vector<qv::test::TypedCellCase> cases;
        std::size_t record;
    } editors[] = {
        {'F', {{2, 6, "5", Qt::Key_Return, "5.00"}, {3, 6, "33.5", Qt::Key_Return, "34"}, {4, 6, "7.456", Qt::Key_Up, "7.5"}}, 4},
        {'C', {{5, 3, "5", Qt::Key_Return, "5.00"}, {5, 4, "33", Qt::Key_Return, "33"}, {5, 5, "0.05", Qt::Key_Up, "0.1"}}, 3},
    };
    for (const auto& e : editors) {
        SCOPED_TRACE(e.type);
        Fixture(e.type);
        auto script = [&](qv::TKvlDataGrid& grid, TForm& f) {
            qv::test::TypeCellCases(f, grid, e.cases);
            Click(f, "OK");
        };
        if (e.type == 'F') {
            Drive<TCSFBJ>("TCSFBJ", [&](TCSFBJ& f) { script(f.Grid(), f); });
            qv::ui::NewForm<TCSFBJ>()->EditTable(30, 1, "CSJG.001");
        } else {
            Drive<TCSCBJ>("TCSCBJ", [&](TCSCBJ& f) { script(f.Grid(), f); });
            qv::ui::NewForm<TCSCBJ>()->EditTable(30, 1, "CSJG.001");
        }
        std::vector<double> shown;
        for (const qv::test::TypedCellCase& c : e.cases) shown.push_back(std::stod(c.shown));
        EXPECT_EQ(Saved().Records[e.record].Values, shown) << "saved as shown";
    }
}

// Add on a head row puts the enterprise first in that head's group (an F name indented by two
// blanks, as the generation writes it); a head is not deleted; an enterprise is deleted on Yes
// only; the save writes it all.
TEST_F(FloatingEstimationEditorsTest, AddAndDeleteOverRowsAndColumns) {
    for (const char type : {'F', 'C'}) {
        SCOPED_TRACE(type);
        Fixture(type);
        const std::size_t said = dialogs.Messages().size();
        const auto place = [type](qv::TKvlDataGrid& grid, int record) {
            if (type == 'F') grid.FocusCell(2, 2 + record, true);
            else grid.FocusCell(2 + record, 3, true);
        };
        const auto script = [&](FloatingEstimationEditor& f) {
            place(f.Grid(), 2);  // 轻工
            TypeName("新厂");
            Click(f, "Add");
            EXPECT_EQ(f.Model().Count(), 10);
            place(f.Grid(), 0);  // 总计
            dialogs.Answer(qv::ui::mrOk);
            Click(f, "Del");
            place(f.Grid(), 4);  // 甲厂
            dialogs.Answer(qv::ui::mrNo);
            Click(f, "Del");
            EXPECT_EQ(f.Model().Count(), 10);
            dialogs.Answer(qv::ui::mrYes);
            Click(f, "Del");
            EXPECT_EQ(f.Model().Count(), 9);
            Click(f, "OK");
            EXPECT_FALSE(f.Modified());
        };
        if (type == 'F') {
            Drive<TCSFBJ>("TCSFBJ", script);
            qv::ui::NewForm<TCSFBJ>()->EditTable(30, 1, "CSJG.001");
        } else {
            Drive<TCSCBJ>("TCSCBJ", script);
            qv::ui::NewForm<TCSCBJ>()->EditTable(30, 1, "CSJG.001");
        }
        ASSERT_GE(Said().size(), said + 2);
        EXPECT_EQ(Said()[said], "(总计)是小计行,不能删除!");
        EXPECT_NE(Said()[said + 1].find("该企业是否删除"), std::string::npos);
        const qv::FloatingResult saved = Saved();
        ASSERT_EQ(saved.Records.size(), 9u);
        EXPECT_EQ(Utf8(saved.Records[3].Text), type == 'F' ? "  新厂" : "新厂") << "indented under its head as generated";
        EXPECT_EQ(saved.Records[3].Group, 1);
        EXPECT_EQ(Utf8(saved.Records[4].Text), "乙厂");
        EXPECT_EQ(saved.Records[4].Group, 2);
    }
}

// After 增加 the keys go to the grid: figures typed at once land in the new enterprise's first
// value cell, also when an edit was open in the grid and the button was clicked with the mouse.
TEST_F(FloatingEstimationEditorsTest, FiguresTypedAfterAddReachTheNewEnterprise) {
    for (const char type : {'F', 'C'}) {
        SCOPED_TRACE(type);
        Fixture(type);
        const auto script = [&](FloatingEstimationEditor& f) {
            qv::TKvlDataGrid& grid = f.Grid();
            f.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
            grid.setFocus();
            if (type == 'F') grid.FocusCell(2, 2 + 2, true);  // 轻工
            else grid.FocusCell(2 + 2, 3, true);
            QTest::keyClicks(QApplication::focusWidget(), "7");  // an edit left open
            TypeName("新厂");
            QTest::mouseClick(&Find<QToolButton>(f, "Add"), Qt::LeftButton);
            QCoreApplication::processEvents();
            ASSERT_EQ(f.Model().Count(), 10);
            QWidget* keys = QApplication::focusWidget();
            ASSERT_NE(keys, nullptr);
            EXPECT_TRUE(keys == &grid || grid.isAncestorOf(keys)) << keys->objectName().toStdString();
            for (const char* key : {"5", "0", "0"}) QTest::keyClicks(QApplication::focusWidget(), key);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCoreApplication::processEvents();
            Click(f, "OK");
        };
        if (type == 'F') {
            Drive<TCSFBJ>("TCSFBJ", script);
            qv::ui::NewForm<TCSFBJ>()->EditTable(30, 1, "CSJG.001");
        } else {
            Drive<TCSCBJ>("TCSCBJ", script);
            qv::ui::NewForm<TCSCBJ>()->EditTable(30, 1, "CSJG.001");
        }
        const qv::FloatingResult saved = Saved();
        ASSERT_EQ(saved.Records.size(), 10u);
        ASSERT_FALSE(saved.Records[3].Values.empty());
        EXPECT_EQ(saved.Records[3].Values[0], 500) << "the new enterprise";
    }
}

// Only 40 rows are held in cells: an edit in the window's 40th row is written back before the
// grid scrolls and reaches the saved result.
TEST_F(FloatingEstimationEditorsTest, AnEditInTheLastWindowRowSurvivesAScroll) {
    qv::FloatingResult result = qv::test::FloatingFixtureResult('F');
    for (int k = 2; k <= 60; ++k) result.Records.push_back({"E" + std::to_string(k), k, {0, 0, 0}});
    Fixture('F', &result);
    Drive<TCSFBJ>("TCSFBJ", [&](TCSFBJ& f) {
        qv::TKvlDataGrid& grid = f.Grid();
        const int row = 2 + 39;  // the 40th row of the first window
        grid.SetCells(3, row, "77");
        grid.SetMyModify(true);
        grid.SetTopRow(2 + 45);
        QCoreApplication::processEvents();
        EXPECT_EQ(grid.GetCells(0, 2 + 50), "E43");
        grid.SetTopRow(2);
        QCoreApplication::processEvents();
        EXPECT_EQ(grid.GetCells(3, row), "77");
        Click(f, "OK");
    });
    qv::ui::NewForm<TCSFBJ>()->EditTable(30, 1, "CSJG.001");
    EXPECT_EQ(Saved().Records[39].Values, (Values{0, 77, 0}));
}

// Scrolled to its last columns, the C grid comes to rest short of the column asked for once the
// new window's columns take their width; an edit in the first window still reaches the result.
TEST_F(FloatingEstimationEditorsTest, AnEditInTheFirstColumnWindowSurvivesAScrollToTheEnd) {
    qv::FloatingResult result = qv::test::FloatingFixtureResult('C');
    const std::size_t fixture = result.Records.size();
    for (int k = 0; k < 12; ++k) result.Records.push_back({"E" + std::to_string(k), k + 100, {0, 0, 0}});
    Fixture('C', &result);
    Drive<TCSCBJ>("TCSCBJ", [&](TCSCBJ& f) {
        qv::TKvlDataGrid& grid = f.Grid();
        grid.SetCells(2 + 3, 3, "77");  // 甲厂
        grid.SetMyModify(true);
        grid.SetLeftCol(grid.ColCount() - 2);
        QCoreApplication::processEvents();
        EXPECT_EQ(grid.GetCells(grid.ColCount() - 1, 0).substr(0, 3), "E11");
        Click(f, "OK");
    });
    qv::ui::NewForm<TCSCBJ>()->EditTable(30, 1, "CSJG.001");
    const qv::FloatingResult saved = Saved();
    ASSERT_EQ(saved.Records.size(), fixture + 12);
    EXPECT_NE(std::find(saved.Records[3].Values.begin(), saved.Records[3].Values.end(), 77.0), saved.Records[3].Values.end());
}

// The grid menu's codes as each editor maps them, at the cell of 甲厂's first value.
TEST_F(FloatingEstimationEditorsTest, GridMenuCodesFollowTheOrientation) {
    struct Case {
        char type;
        int code;
        Values jia;
        std::size_t count;
    };
    const std::vector<Case> cases{
        {'F', 3, {10, 100, 0}, 9},  // 删除一栏: a value place
        {'F', 5, {2, 10, 100}, 9},  // 单栏上移: the next records' values move up
        {'F', 8, {0, 1, 10}, 9},    // 单行右移: along the record
        {'C', 1, {10, 100, 0}, 9},  // 删除一行: a value place
        {'C', 5, {10, 100, 0}, 9},  // 单栏上移: along the record
        {'C', 7, {2, 10, 100}, 9},  // 单行左移: the next records' values move left
        {'C', 11, {0, 0, 0}, 9},    // 全清
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.type) + " code " + std::to_string(c.code));
        Fixture(c.type);
        const auto script = [&](FloatingEstimationEditor& f) {
            if (c.type == 'F') f.Grid().FocusCell(2, 2 + 3, true);
            else f.Grid().FocusCell(2 + 3, 3, true);
            bool clip = true;
            f.SzTableMenuClick(c.code, clip);
            Click(f, "OK");
        };
        if (c.type == 'F') {
            Drive<TCSFBJ>("TCSFBJ", script);
            qv::ui::NewForm<TCSFBJ>()->EditTable(30, 1, "CSJG.001");
        } else {
            Drive<TCSCBJ>("TCSCBJ", script);
            qv::ui::NewForm<TCSCBJ>()->EditTable(30, 1, "CSJG.001");
        }
        const qv::FloatingResult saved = Saved();
        ASSERT_EQ(saved.Records.size(), c.count);
        EXPECT_EQ(saved.Records[3].Values, c.jia);
    }
}

// 运算 rolls the heads up and shows them; the close asks to save: No keeps the old file, Cancel
// keeps the form open, Yes saves.
TEST_F(FloatingEstimationEditorsTest, ComputeThenTheClosePrompt) {
    Fixture('C');
    qv::test::WriteAnalLines("CSBCMPJG.001", {"[AA(3,1)]|[AA(1,1)]|[AA(2,1)]|+|:"});
    const std::string before = Bytes();
    Drive<TCSCBJ>("TCSCBJ", [&](TCSCBJ& f) {
        Click(f, "CMP");
        EXPECT_EQ(f.Grid().GetCells(2, 3), "15.00") << "总计's 产值";
        EXPECT_EQ(f.Grid().GetCells(2, 5), "120.0");
        dialogs.Answer(qv::ui::mrNo);
        f.Close();
    });
    qv::ui::NewForm<TCSCBJ>()->EditTable(30, 1, "CSJG.001");
    EXPECT_EQ(Bytes(), before);
    Drive<TCSCBJ>("TCSCBJ", [&](TCSCBJ& f) {
        Click(f, "CMP");
        dialogs.Answer(qv::ui::mrCancel);
        f.Close();
        EXPECT_TRUE(f.isVisible());
        dialogs.Answer(qv::ui::mrYes);
        f.Close();
    });
    qv::ui::NewForm<TCSCBJ>()->EditTable(30, 1, "CSJG.001");
    EXPECT_EQ(Saved().Records[0].Values, (Values{15, 105, 120}));
    EXPECT_EQ(Said().front(), "(CSJG.001)被修改,存盘吗?");
}

// Compute formulas that are there but do not read compute nothing and are named: the heads are
// not rolled up as if the table had no formulas.
TEST_F(FloatingEstimationEditorsTest, ComputeFormulasThatDoNotReadAreNamedAndComputeNothing) {
    Fixture('C');
    qv::test::WriteAnalLines("CSBCMPJG.001", {"[AA(3,1)]|[AA(1,1)]|[AA(2,1)]|+|:"});
    Drive<TCSCBJ>("TCSCBJ", [&](TCSCBJ& f) {
        const std::string before = f.Grid().GetCells(2, 3);
        dialogs.AnswerEveryMessage(qv::ui::mrOk);
        qv::files::FaultInjector::FailNth(qv::files::FileOp::Read, 1, true);
        Click(f, "CMP");
        qv::files::FaultInjector::Clear();
        EXPECT_EQ(f.Grid().GetCells(2, 3), before);
        f.Close();
    });
    qv::ui::NewForm<TCSCBJ>()->EditTable(30, 1, "CSJG.001");
    ASSERT_FALSE(Said().empty());
    EXPECT_TRUE(Said().front().ends_with("CSBCMPJG.001读文件错!")) << Said().front();
}

// Escape leaves either editor at once: straight away with nothing changed, through the save
// question after a value typed, whether entered (the next cell open for typing) or still in its
// cell.
TEST_F(FloatingEstimationEditorsTest, EscapeClosesAtOnceAskingFirstAboutATypedValue) {
    for (const char type : {'F', 'C'}) {
        Fixture(type);
        const std::string before = Bytes();
        for (const std::string typed : {"", "55\r", "55"}) {
            SCOPED_TRACE(std::string(1, type) + " " + typed);
            auto script = [&](TForm& f) {
                const qv::test::EscapeOutcome outcome =
                    qv::test::EscapeAfterTyping(dialogs, f, typed, typed.empty() ? qv::ui::mrNone : qv::ui::mrNo);
                EXPECT_TRUE(outcome.closed) << "the first Escape";
                EXPECT_EQ(outcome.messages, typed.empty() ? std::vector<std::string>{}
                                                          : std::vector<std::string>{"(CSJG.001)被修改,存盘吗?"});
            };
            if (type == 'F') {
                Drive<TCSFBJ>("TCSFBJ", script);
                qv::ui::NewForm<TCSFBJ>()->EditTable(30, 1, "CSJG.001");
            } else {
                Drive<TCSCBJ>("TCSCBJ", script);
                qv::ui::NewForm<TCSCBJ>()->EditTable(30, 1, "CSJG.001");
            }
        }
        EXPECT_EQ(Bytes(), before);
    }
}

// A save the disk refuses is said; the old result reads whole and the edit stays to be saved.
TEST_F(FloatingEstimationEditorsTest, AFailedSaveKeepsTheOldResultAndTheEdit) {
    Fixture('F');
    const std::string before = Bytes();
    Drive<TCSFBJ>("TCSFBJ", [&](TCSFBJ& f) {
        f.Grid().SetCells(2, 5, "9");
        f.Grid().SetMyModify(true);
        dialogs.Answer(qv::ui::mrOk);
        qv::files::FaultInjector::FailNth(qv::files::FileOp::Write, 1, true);
        Click(f, "OK");
        qv::files::FaultInjector::Clear();
        EXPECT_TRUE(f.Modified());
        EXPECT_EQ(Bytes(), before);
        Click(f, "OK");
    });
    qv::ui::NewForm<TCSFBJ>()->EditTable(30, 1, "CSJG.001");
    EXPECT_NE(Said().front().find("写文件错"), std::string::npos);
    EXPECT_EQ(Saved().Records[3].Values, (Values{9, 10, 100}));
}

// The report: a block pasted with Ctrl+V, the paste's first read failing. It is said naming the
// work file, the records stay as they were, and 存盘 saves them unchanged, never as zeros.
TEST_F(FloatingEstimationEditorsTest, APasteWhoseReadFailsChangesNothing) {
    for (const char type : {'F', 'C'}) {
        SCOPED_TRACE(type);
        Fixture(type);
        const qv::FloatingResult before = Saved();
        const std::size_t earlier = dialogs.Messages().size();
        auto script = [&](FloatingEstimationEditor& f) {
            qv::TKvlDataGrid& grid = f.Grid();
            // 甲厂's first value, copied onto 乙厂's.
            if (type == 'F') grid.FocusCell(2, 2 + 3, true);
            else grid.FocusCell(2 + 3, 3, true);
            qv::test::PressOnForm(f, Qt::Key_C, Qt::ControlModifier);
            if (type == 'F') grid.FocusCell(2, 2 + 4, true);
            else grid.FocusCell(2 + 4, 3, true);
            // The paste reads the exchange file, then the table's records.
            const std::vector<std::string> unread = {Utf8(qv::Context().TempFolder) + "DataGrid.@@@读文件错!",
                                                     Utf8(qv::Context().AnalFolder) + "DAT.$$$读文件错!"};
            for (int nth = 1; nth <= 2; ++nth) {
                dialogs.Answer(qv::ui::mrOk);
                qv::files::FaultInjector::FailNth(qv::files::FileOp::Read, nth);
                qv::test::PressOnForm(f, Qt::Key_V, Qt::ControlModifier);
                qv::files::FaultInjector::Clear();
            }
            const std::vector<std::string> all = Said();
            const std::vector<std::string> said(all.begin() + static_cast<std::ptrdiff_t>(earlier), all.end());
            EXPECT_EQ(said, unread);
            Click(f, "OK");
        };
        if (type == 'F') {
            Drive<TCSFBJ>("TCSFBJ", script);
            qv::ui::NewForm<TCSFBJ>()->EditTable(30, 1, "CSJG.001");
        } else {
            Drive<TCSCBJ>("TCSCBJ", script);
            qv::ui::NewForm<TCSCBJ>()->EditTable(30, 1, "CSJG.001");
        }
        const qv::FloatingResult saved = Saved();
        ASSERT_EQ(saved.Records.size(), before.Records.size());
        for (std::size_t i = 0; i < saved.Records.size(); ++i) EXPECT_EQ(saved.Records[i].Values, before.Records[i].Values) << i;
    }
}

// Opening a result, an edit and 存盘 under the read-fault sweep (each read failing in turn, the
// result cut inside a record or its signature overwritten): the editor says what did not read,
// naming it, and the result stays as it was, or it saves what a run with no fault saves.
TEST_F(FloatingEstimationEditorsTest, OpenAndSaveUnderTheReadFaultSweep) {
    const std::string result = qv::Context().AnalFolder + "CSJG.001";
    for (const char type : {'F', 'C'}) {
        SCOPED_TRACE(type);
        qv::test::ReadFaultSweep sweep;
        sweep.reset = [&] { Fixture(type); };
        sweep.run = [&] {
            const std::size_t first = dialogs.Messages().size();
            dialogs.AnswerEveryMessage(qv::ui::mrOk);
            // An editor that shows has a result to type into and save.
            bool failed = true;
            auto script = [&](FloatingEstimationEditor& f) {
                // 乙厂's first value.
                if (type == 'F') f.Grid().SetCells(2, 2 + 4, "77");
                else f.Grid().SetCells(2 + 4, 3, "77");
                f.Grid().SetMyModify(true);
                Click(f, "OK");
                failed = f.Grid().MyModify();
                f.Grid().SetMyModify(false);  // a save refused is not asked about again
            };
            // A result or header that did not read or load stops the editor before it shows.
            dialogs.OnFormIfShown(type == 'F' ? "TCSFBJ" : "TCSCBJ", [&](qv::ui::TForm& shown) {
                QCoreApplication::processEvents();
                script(dynamic_cast<FloatingEstimationEditor&>(shown));
                if (shown.isVisible()) shown.Close();
            });
            if (type == 'F') {
                qv::ui::NewForm<TCSFBJ>()->EditTable(30, 1, "CSJG.001");
            } else {
                qv::ui::NewForm<TCSCBJ>()->EditTable(30, 1, "CSJG.001");
            }
            dialogs.AnswerEveryMessage(qv::ui::mrNone);
            std::vector<std::string> said = qv::test::MessageTexts(dialogs.Messages(), first);
            return qv::test::SweepOutcome{failed, std::move(said), machine.ReadFile(result)};
        };
        sweep.written = {machine.Host(result)};
        sweep.reset();
        sweep.inputs = {qv::test::RecordFileInput(machine.Host(result))};
        const qv::test::SweepSummary summary = qv::test::RunReadFaultSweep(sweep);
        EXPECT_GT(summary.saidFailed, 0);
    }
}

// 打印 in the editor of `type`, after 运算 when `compute`, each read failing in turn and each file
// of ANAL damaged: what did not read is named, or the grid computes and prints as with no fault;
// the computed grid is not saved. Without 运算 the F print runs to two pages of 10 rows (six more
// enterprises under 商业), turned in the preview, each page shown held to the clean run's.
void SweepEditorPrint(qv::test::MachineRoot& machine, const std::filesystem::path& pdf, char type, bool compute) {
    const bool turn = type == 'F' && !compute;
    qv::test::WriteFloatingEstimationTable(1, type);
    qv::FloatingResult result = qv::test::FloatingFixtureResult(type);
    if (turn) {
        for (int k = 2; k <= 7; ++k) result.Records.push_back({Gb("商厂") + std::to_string(k), k, {k + 0.5, k * 10.0, k * 100.0}});
    }
    ASSERT_TRUE(qv::WriteFloatingResult("CSJG.001", qv::Context().AnalFolder, result));
    if (compute) qv::test::WriteAnalLines("CSBCMPJG.001", {"[AA(3,1)]|[AA(1,1)]|[AA(2,1)]|+|:"});
    qv::test::ReadFaultSweep sweep;
    qv::test::PrintSweepFolders(sweep, {machine.Host(qv::Context().AnalFolder)}, pdf);
    const std::string editor = type == 'F' ? "TCSFBJ" : "TCSCBJ";
    const std::string preview = type == 'F' ? "TPreForm" : "TCPreForm";
    sweep.run = [&] {
        std::string pages;  // each page the preview showed
        qv::test::SweepOutcome outcome = qv::test::RunEditor<FloatingEstimationEditor>(
            editor,
            [&] {
                if (type == 'F') {
                    qv::ui::NewForm<TCSFBJ>()->EditTable(30, 1, "CSJG.001");
                } else {
                    qv::ui::NewForm<TCSCBJ>()->EditTable(30, 1, "CSJG.001");
                }
            },
            [&](FloatingEstimationEditor& f, qv::TKvlCustomGrid& grid, qv::test::ScriptedDialogs& run,
                qv::test::SweepOutcome& shown) {
                if (compute) Click(f, "CMP");
                shown.result = qv::test::GridText(grid);
                run.OnFormIfShown(preview, [&run, &pages, turn](TForm& p) {
                    if (turn) qv::test::TurnPreviewPages(p, 10, &pages);
                    qv::test::PressWhileShown(run, p, {"OK"});
                    if (p.isVisible()) p.Close();
                });
                Click(f, "PRN");
            });
        const bool printed = std::filesystem::exists(pdf);
        outcome.result += pages;
        if (printed) outcome.result += qv::test::PdfText(pdf);
        outcome.failed = !printed || !outcome.messages.empty();
        return outcome;
    };
    const qv::test::SweepSummary summary = qv::test::RunReadFaultSweep(sweep);
    EXPECT_GT(summary.saidFailed, 0);
}

TEST_F(FloatingEstimationEditorsTest, TheRowEditorComputesAndPrintsUnderTheReadFaultSweep) {
    SweepEditorPrint(machine, pdf, 'F', true);
}

// The page turns alone: a page turned that did not read is not shown.
TEST_F(FloatingEstimationEditorsTest, TheRowEditorsPrintTurnsItsPagesUnderTheReadFaultSweep) {
    SweepEditorPrint(machine, pdf, 'F', false);
}

// The print reads the table's record and its own copy again: either failing is said.
TEST_F(FloatingEstimationEditorsTest, TheColumnEditorComputesAndPrintsUnderTheReadFaultSweep) {
    SweepEditorPrint(machine, pdf, 'C', true);
}

// A result that does not fit the table's groups: the message, no editor, the file untouched.
// None at all: the headers only, every record operation inert.
TEST_F(FloatingEstimationEditorsTest, AResultThatDoesNotFitOpensNoEditorAndNoneShowsTheHeadersOnly) {
    qv::FloatingResult wrong = qv::test::FloatingFixtureResult('F');
    wrong.Records.erase(wrong.Records.begin() + 7, wrong.Records.end());  // 商业 missing
    Fixture('F', &wrong);
    const std::string before = Bytes();
    dialogs.AnswerEveryMessage(qv::ui::mrOk);
    qv::ui::NewForm<TCSFBJ>()->EditTable(30, 1, "CSJG.001");
    EXPECT_TRUE(dialogs.Forms().empty()) << "no editor opens on a result that does not fit";
    EXPECT_EQ(Bytes(), before);
    std::filesystem::remove(machine.Host(qv::Context().AnalFolder + "CSJG.001"));
    Drive<TCSCBJ>("TCSCBJ", [&](TCSCBJ& f) { EXPECT_EQ(f.Grid().ColCount(), 5); });
    qv::test::WriteFloatingEstimationTable(1, 'C');
    qv::ui::NewForm<TCSCBJ>()->EditTable(30, 1, "CSJG.001");
    EXPECT_EQ(Said(), (std::vector<std::string>{"(" + Utf8(qv::Context().AnalFolder) + "CSJG.001)结果文件与参数不符", "结果不存在"}));
    EXPECT_FALSE(std::filesystem::exists(machine.Host(qv::Context().AnalFolder + "CSJG.001"))) << "no default made";
}

// A disk too full for the work files: the editor names the file it could not write, does not
// open, and leaves nothing in ANAL.
TEST_F(FloatingEstimationEditorsTest, AWorkFileTheFullDiskRefusesIsNamed) {
    Fixture('C');
    const std::string before = Bytes();
    dialogs.Answer(qv::ui::mrOk);
    qv::files::FaultInjector::DiskFullAfter(0);
    qv::ui::NewForm<TCSCBJ>()->EditTable(30, 1, "CSJG.001");
    qv::files::FaultInjector::Clear();
    EXPECT_TRUE(dialogs.Forms().empty()) << "no editor opens without its work files";
    EXPECT_EQ(Said(), (std::vector<std::string>{Utf8(qv::Context().AnalFolder) + "DAT.$$$写文件错!"}));
    EXPECT_EQ(Bytes(), before);
    for (const char* work : {"DAT.$$$", "HBT.$$$"})
        EXPECT_FALSE(std::filesystem::exists(machine.Host(qv::Context().AnalFolder + work))) << work;
}

// 打印: F through the table preview over the saved copy, C through the C-table print; the copy
// goes afterwards.
TEST_F(FloatingEstimationEditorsTest, PrintReadsBackFromThePdf) {
    for (const char type : {'F', 'C'}) {
        SCOPED_TRACE(type);
        Fixture(type);
        const auto script = [&](FloatingEstimationEditor& f) {
            f.Grid().SetCells(type == 'F' ? 2 : 5, type == 'F' ? 5 : 3, "123.45");
            f.Grid().SetMyModify(true);
            dialogs.OnForm(type == 'F' ? "TPreForm" : "TCPreForm", [](TForm& p) {
                dynamic_cast<qv::TablePreviewForm&>(p).OKClick();
                p.Close();
            });
            Click(f, "PRN");
            EXPECT_TRUE(f.Modified()) << "the print copy does not save the result";
            dialogs.Answer(qv::ui::mrNo);
        };
        if (type == 'F') {
            Drive<TCSFBJ>("TCSFBJ", script);
            qv::ui::NewForm<TCSFBJ>()->EditTable(30, 1, "CSJG.001");
        } else {
            Drive<TCSCBJ>("TCSCBJ", script);
            qv::ui::NewForm<TCSCBJ>()->EditTable(30, 1, "CSJG.001");
        }
        const std::string text = qv::test::PdfText(pdf);
        for (const char* word : {"甲厂", "丁厂", "重工", "123.45"}) {
            EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;
        }
        EXPECT_TRUE(qv::test::WorkFilesIn(machine, qv::Context().AnalFolder).empty()) << "the print's copy goes";
    }
}

// Structure Y: the print numbers the value columns 1, 2, 3 as the editor's number row does; the
// name and ordinal columns are left blank, as the label columns of a fixed table are.
TEST_F(FloatingEstimationEditorsTest, ThePrintNumbersTheValueColumnsAsTheEditor) {
    Fixture('F');
    Drive<TCSFBJ>("TCSFBJ", [&](TCSFBJ& f) {
        EXPECT_EQ(f.Grid().GetCells(2, 1), "1");
        dialogs.OnForm("TPreForm", [](TForm& p) {
            dynamic_cast<qv::TablePreviewForm&>(p).OKClick();
            p.Close();
        });
        Click(f, "PRN");
    });
    qv::ui::NewForm<TCSFBJ>()->EditTable(30, 1, "CSJG.001");
    const std::vector<qv::test::PdfWord> words = qv::test::PdfWords(pdf);
    const auto find = [&](const char* utf8) {
        const auto at = std::find_if(words.begin(), words.end(), [&](const qv::test::PdfWord& w) { return w.text == utf8; });
        return at == words.end() ? qv::test::PdfWord{} : *at;
    };
    const qv::test::PdfWord name = find("企业名称");
    const qv::test::PdfWord value = find("产值");
    const qv::test::PdfWord first = find("总计");
    ASSERT_FALSE(name.text.empty());
    ASSERT_FALSE(first.text.empty());
    std::vector<std::pair<double, std::string>> numbers;
    for (const qv::test::PdfWord& w : words) {
        if (w.page == 1 && w.yMin > value.yMax && w.yMax < first.yMin && w.text.find_first_not_of("0123456789") == std::string::npos) {
            numbers.emplace_back(w.xMin, w.text);
        }
    }
    std::sort(numbers.begin(), numbers.end());
    std::vector<std::string> row;
    for (const auto& [x, text] : numbers) row.push_back(text);
    EXPECT_EQ(row, (std::vector<std::string>{"1", "2", "3"}));
    ASSERT_FALSE(numbers.empty());
    EXPECT_GT(numbers.front().first, name.xMax) << "nothing under the name";
}

// The manager's 报表编辑 calls the entry of the table's type letter.
TEST_F(FloatingEstimationEditorsTest, TheManagersEntriesOpenTheEditorOfTheType) {
    Fixture('F');
    RegisterFloatingEstimationEditors();
    std::vector<std::string> shown;
    Drive<TCSFBJ>("TCSFBJ", [&](TCSFBJ& f) { shown.push_back("F " + f.ResultName()); });
    EstimationEditorFor('F')(30, 1, "CSJG.001");
    Fixture('C');
    Drive<TCSCBJ>("TCSCBJ", [&](TCSCBJ& f) { shown.push_back("C " + f.ResultName()); });
    EstimationEditorFor('C')(30, 1, "CSJG.001");
    EstimationEditors() = {};
    EXPECT_EQ(shown, (std::vector<std::string>{"F CSJG.001", "C CSJG.001"}));
}

}  // namespace
}  // namespace orvenda
