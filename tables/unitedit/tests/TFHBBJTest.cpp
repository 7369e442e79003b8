// The unit table editor driven offscreen: the grid laid out from the headers, text rows locked,
// decimals, saving rounded values, the save question on leaving, switching tables and units,
// view mode, and the refusals (a database that does not open, a failed write).

#include "tables/unitedit/TFHBBJ.h"

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QClipboard>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include "controls/grid/TKvlInplaceEdit.h"
#include "controls/lists/TKvlDataGrid.h"
#include "core/context/TaskContext.h"
#include "core/clipfiles/DataGridClipFile.h"
#include "core/layout/FieldValue.h"
#include "core/layout/HeaderItems.h"
#include "core/messages/PageMessages.h"
#include "core/store/r_open.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "testing/EditorSweep.h"
#include "testing/Keyboard.h"
#include "testing/ReadFaultSweep.h"
#include "testing/TypedCellCases.h"
#include "testing/FormTest.h"
#include "testing/MachineRoot.h"
#include "testing/ScriptedDialogs.h"
#include "testing/UnitTaskBuilder.h"
#include "testing/Unprivileged.h"

namespace orvenda {
namespace {

using qv::Gb;
using qv::test::ColumnItem;
using qv::test::RowItem;

// Value field k of unit u holds u * 100 + k.
double Sample(int unit, int field) { return unit * 100 + field; }

class TFHBBJTest : public qv::test::FormTest {
protected:
    void SetUp() override {
        qv::test::MachineRootTest::SetUp();
        qv::files::FaultInjector::Clear();
        qv::test::MakeUnitTaskCurrent(3);
        qv::test::WriteSampleUnitTask();
        database = qv::test::WriteUnitDatabase("DB", 3, Sample);
        form = qv::ui::NewForm<TFHBBJ>();
    }
    void TearDown() override { qv::files::FaultInjector::Clear(); }

    // Opens the editor on table `table` of unit `unit`; `script` drives the live form.
    void Edit(int table, int unit, bool editable, const std::function<void(TFHBBJ&)>& script) {
        dialogs.OnForm("TFHBBJ", [&](qv::ui::TForm& f) { script(dynamic_cast<TFHBBJ&>(f)); });
        form->EditUnitTables(table, editable, database, unit);
    }

    static qv::TKvlDataGrid& Grid(TFHBBJ& f) { return qv::test::Find<qv::TKvlDataGrid>(f, "SzTable"); }
    static void Type(TFHBBJ& f, int col, int row, const std::string& text) {
        Grid(f).SetCells(col, row, text);
        Grid(f).SetMyModify(true);
    }

    // Value field k of unit u as stored.
    double Stored(int unit, int k) {
        qv::r_open db(database, qv::Context().DataFolder, qv::kAccessRead);
        std::vector<qv::FieldDescriptor> fields(static_cast<std::size_t>(db.FieldCount()));
        EXPECT_EQ(db.ReadFields(fields.data()), db.FieldCount());
        std::vector<std::uint8_t> record(db.RecordLength());
        EXPECT_EQ(db.ReadRecord(unit, record.data()), db.RecordLength());
        return qv::GetFieldValue(2 + k, fields, record);
    }

    std::unique_ptr<TFHBBJ> form;
    std::string database;
};

TEST_F(TFHBBJTest, TheGridFollowsTheHeadersWithRowNumbersLockedTextRowsAndDecimals) {
    Edit(1, 2, true, [&](TFHBBJ& f) {
        qv::TKvlDataGrid& grid = Grid(f);
        EXPECT_EQ(grid.ColCount(), 5) << "label, row number and 3 data columns";
        EXPECT_EQ(grid.FixedCols(), 2);
        EXPECT_EQ(grid.RowCount(), 6);
        EXPECT_EQ(grid.GetCells(0, 1), Gb("一、收入"));
        EXPECT_EQ(grid.GetCells(1, 1), "") << "a text row has no number";
        EXPECT_EQ(grid.GetCells(1, 2), "1");
        EXPECT_FALSE(grid.GetEditRow(1));
        EXPECT_TRUE(grid.GetEditRow(2));
        EXPECT_FALSE(grid.GetEditRow(4));
        // Unit 2's values: fields 1..3 on row 主营, 4..6 on 其他, 7..9 on 成本.
        EXPECT_EQ(grid.GetCells(2, 2), "201.00") << "column 2 decimals, row 0";
        EXPECT_EQ(grid.GetCells(4, 2), "203") << "column 0, row 0";
        EXPECT_EQ(grid.GetCells(2, 3), "204.000") << "row 3 decimals win";
        EXPECT_EQ(grid.GetCells(4, 5), "209.0") << "column 0, row 1";
        EXPECT_EQ(grid.GetCells(2, 1), "");
        EXPECT_NE(qv::test::Text(f, "QyMc").find("U0002"), std::string::npos);
        EXPECT_EQ(qv::test::Text(f, "Je"), Gb("金额单位: 千元 "));
        EXPECT_EQ(f.Caption(), Gb("分户报表编辑 -- ") + database);
        f.Close();
    });
}

// A person types as soon as the editor opens: table A's first row is a text row, so the keys land
// in the first value of the first valued row; after the entry the cursor goes down (then right)
// and the number left behind shows its decimals.
TEST_F(TFHBBJTest, TypingAtOnceFillsTheFirstValueAndTheEntryMovesDown) {
    Edit(1, 1, true, [&](TFHBBJ& f) {
        qv::TKvlDataGrid& grid = Grid(f);
        EXPECT_EQ(grid.NextCellEdit, qv::nc_downright);
        qv::test::TypeOnForm(f, "55");
        qv::test::PressOnForm(f, Qt::Key_Return);
        EXPECT_EQ(grid.GetCells(2, 2), "55.00") << "once left, with the cell's decimals as the loaded values";
        EXPECT_EQ(grid.Col(), 2);
        EXPECT_EQ(grid.Row(), 3);
        qv::test::TypeOnForm(f, "7");
        qv::test::PressOnForm(f, Qt::Key_Return);
        EXPECT_EQ(grid.GetCells(2, 3), "7.000") << "row 3's decimals";
        dialogs.Answer(qv::ui::mrYes);
        f.Close();
    });
    EXPECT_DOUBLE_EQ(Stored(1, 1), 55);
    EXPECT_DOUBLE_EQ(Stored(1, 4), 7);
}

// Whatever is typed shows, once the cell is left by Enter or an arrow, as it will be saved: with
// the cell's decimals (the larger of its column's and its row's), extra digits rounded, a text
// that is no number as the 0 it is saved as, an emptied cell empty. What is saved is what shows.
TEST_F(TFHBBJTest, ATypedNumberShowsAsItWillBeSavedOnceTheCellIsLeft) {
    // Column 2 has 2 decimals, column 4 none; rows 2, 3 and 5 have 0, 3 and 1.
    const qv::test::TypedCellCase cases[] = {
        {2, 2, "50", Qt::Key_Return, "50.00"},    {3, 2, "7.456", Qt::Key_Return, "7.46"},
        {4, 2, "1.5", Qt::Key_Down, "2"},         {2, 3, "-3", Qt::Key_Up, "-3.000"},
        {3, 3, "12.3456", Qt::Key_Up, "12.346"},  {4, 3, "1.2.3", Qt::Key_Down, "1.200"},
        {2, 5, "-", Qt::Key_Return, "0.00"},      {4, 5, "0.05", Qt::Key_Return, "0.1"},
        {3, 5, "9", Qt::Key_Return, "", true},
    };
    Edit(1, 1, true, [&](TFHBBJ& f) {
        qv::test::TypeCellCases(f, Grid(f), cases);
        qv::test::Click(f, "OK");
        f.Close();
    });
    for (const qv::test::TypedCellCase& c : cases) {
        const int k = (c.row == 2 ? 0 : c.row == 3 ? 3 : 6) + c.col - 2;  // the cell's value field, from 0
        EXPECT_DOUBLE_EQ(Stored(1, k + 1), qv::CellLeadingNumber(c.shown)) << c.typed << ": saved as shown";
    }
}

// A value beyond the scaled 32-bit field was shown with its decimals and saved as 0: it is
// refused as the cell is left, the cell gets back what it held, and the message says the
// largest (or smallest) the field holds; a value at the edge is kept.
TEST_F(TFHBBJTest, AValueTooLargeForItsFieldIsRefusedWhenTheCellIsLeft) {
    // Table B's rows are stored in scaled 32-bit fields: 人数 with no decimals (value field 10),
    // 工资 with one (11); unit 1 holds 110 and 111 there, 113 in the second row's 工资.
    {
        qv::r_open db(database, qv::Context().DataFolder, qv::kAccessRead);
        std::vector<qv::FieldDescriptor> fields(static_cast<std::size_t>(db.FieldCount()));
        ASSERT_EQ(db.ReadFields(fields.data()), db.FieldCount());
        ASSERT_EQ(fields.at(12).Type, qv::kFieldScaled32);
        ASSERT_EQ(fields.at(12).Decimals, 1);
        ASSERT_EQ(fields.at(11).Type, qv::kFieldScaled32);
    }
    const qv::test::TypedCellCase cases[] = {
        {2, 1, "99999999999", Qt::Key_Return, "111.0"},
        {2, 2, "-214748365", Qt::Key_Return, "113.0"},
        {1, 1, "2147483647", Qt::Key_Return, "2147483647"},
    };
    Edit(2, 1, true, [&](TFHBBJ& f) {
        dialogs.Answer(qv::ui::mrOk);
        dialogs.Answer(qv::ui::mrOk);
        qv::test::TypeCellCases(f, Grid(f), cases);
        qv::test::SendClick(qv::test::Find<QToolButton>(f, "OK"));
        f.Close();
    });
    std::vector<std::string> said;
    for (const auto& message : dialogs.Messages()) said.push_back(qv::ui::ToQString(message.Trimmed()).toStdString());
    EXPECT_EQ(said, (std::vector<std::string>{"数值太大,该栏最大为214748364.7", "数值太小,该栏最小为-214748364.8"}));
    EXPECT_DOUBLE_EQ(Stored(1, 11), 111);
    EXPECT_DOUBLE_EQ(Stored(1, 13), 113);
    EXPECT_DOUBLE_EQ(Stored(1, 10), 2147483647);
}

// A number cell takes no input that its rules would turn into another number: a letter typed
// ("1e20" read as 120), a block of cells pasted into one (its tabs dropped: 1234), digits beyond
// any number (read as 0). Each is refused as it comes, saying the text is no valid number, and
// the cell keeps its figure.
TEST_F(TFHBBJTest, InputThatWouldBecomeAnotherNumberIsRefusedWithAWord) {
    struct Case {
        const char* what;
        int col, row;
        const char* typed;
        std::string pasted;
        std::string said;  // the start of the message
        const char* shown;
    };
    const Case cases[] = {
        {"a letter typed", 2, 2, "1e", "", "'1e' 不是有效的数值", "1.00"},
        {"a block pasted into one cell", 3, 2, "", "12\t34", "'12 34' 不是有效的数值", "102.00"},
        {"400 digits pasted", 2, 3, "", std::string(400, '9'), "'999999999999999999999999...' 不是有效的数值", "104.000"},
        {"10,000 digits pasted", 3, 3, "", std::string(10000, '8'), "'888888888888888888888888...' 不是有效的数值", "105.000"},
    };
    Edit(1, 1, true, [&](TFHBBJ& f) {
        qv::TKvlDataGrid& grid = Grid(f);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const std::size_t from = dialogs.Messages().size();
            dialogs.Answer(qv::ui::mrOk);
            grid.setFocus();
            grid.FocusCell(c.col, c.row, true);
            if (*c.typed != 0) qv::test::TypeOnForm(f, c.typed);
            if (!c.pasted.empty()) {
                // Pasted into the open editor (its own paste: Ctrl+V on the grid pastes a block).
                QApplication::clipboard()->setText(QString::fromStdString(c.pasted));
                qv::test::PressOnForm(f, Qt::Key_F2);
                ASSERT_NE(grid.InplaceEditor(), nullptr);
                grid.InplaceEditor()->selectAll();
                grid.InplaceEditor()->paste();
                QCoreApplication::sendPostedEvents();
            }
            qv::test::PressOnForm(f, Qt::Key_Return);
            ASSERT_EQ(dialogs.Messages().size(), from + 1);
            EXPECT_EQ(qv::ui::ToQString(dialogs.Messages().back().Trimmed()).toStdString(), c.said);
            EXPECT_EQ(grid.GetCells(c.col, c.row), c.shown);
        }
        dialogs.Answer(qv::ui::mrNo);
        f.Close();
    });
}

// Escape leaves the editor at once: straight away with nothing changed, through the save question
// after a value typed, whether entered (the next cell open for typing) or still in its cell.
TEST_F(TFHBBJTest, EscapeClosesAtOnceAskingFirstAboutATypedValue) {
    Edit(1, 1, true, [&](TFHBBJ& f) {
        const qv::test::EscapeOutcome outcome = qv::test::EscapeAfterTyping(dialogs, f, "", qv::ui::mrNone);
        EXPECT_TRUE(outcome.closed);
        EXPECT_TRUE(outcome.messages.empty());
    });
    for (const char* typed : {"55\r", "55\r6", "55"}) {
        SCOPED_TRACE(typed);
        Edit(1, 1, true, [&](TFHBBJ& f) {
            const qv::test::EscapeOutcome outcome = qv::test::EscapeAfterTyping(dialogs, f, typed, qv::ui::mrNo);
            EXPECT_TRUE(outcome.closed) << "the first Escape";
            ASSERT_EQ(outcome.messages.size(), 1U);
            EXPECT_NE(outcome.messages[0].find("(A)表被修改,存盘吗?"), std::string::npos) << outcome.messages[0];
        });
    }
    EXPECT_DOUBLE_EQ(Stored(1, 1), Sample(1, 1)) << "answered No";
}

// The label column is as wide as its titles and its heading need and never more than half the
// grid; the value columns share what is left, so that a table of few columns on a wide screen
// keeps its values roomy beside titles that fit, and the columns still fill the grid.
TEST_F(TFHBBJTest, TheLabelColumnFitsItsTitlesAndTheValueColumnsShareTheRest) {
    struct Case {
        const char* what;
        std::string longTitle;
        std::string heading;
    };
    const std::vector<Case> cases = {
        {"short titles", "  主营", "项目"},
        {"a heading wider than the titles", "  主营", "项目名称及其分类说明"},
        {"a long title", "  主营业务收入其中出口产品销售收入", "项目"},
        {"a title longer than half the grid: half", std::string(60, '*'), "项目"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qv::test::WriteColumnHeader('A', {ColumnItem(c.heading, 1, 'W', 20), ColumnItem("行次", 1, 'L', 4),
                                          ColumnItem("金额", 1, 'Z', 0), ColumnItem("本年", 2, 'F', 12, 2),
                                          ColumnItem("上年", 2, 'F', 12, 2), ColumnItem("户数", 1, 'N', 8, 0)});
        qv::test::WriteRowHeader('A', {RowItem("一、收入", "0"), RowItem(c.longTitle, "1", 0, 2), RowItem("  其他", "2", 3, 2),
                                       RowItem("二、支出", "0"), RowItem("  成本", "3", 1, 2)});
        Edit(1, 1, true, [&](TFHBBJ& f) {
            qv::TKvlDataGrid& grid = Grid(f);
            const QFontMetrics metrics(grid.font());
            const int cw = metrics.horizontalAdvance("A") + 1;
            int texts = metrics.horizontalAdvance(QString::fromStdString(c.heading));
            for (int r = 1; r < grid.RowCount(); ++r) {
                texts = std::max(texts, metrics.horizontalAdvance(qv::ui::ToQString(grid.GetCells(0, r))));
            }
            const int client = grid.viewport()->width();
            EXPECT_EQ(grid.GetColWidths(0), std::min(texts + 7, client / 2));
            int right = 0;
            for (int col = 0; col < grid.ColCount(); ++col) right += grid.GetColWidths(col) + 1;
            EXPECT_EQ(right, client - 1) << "the columns fill the grid";
            for (int col = 2; col < 5; ++col) EXPECT_GE(grid.GetColWidths(col), 12 * cw) << "value column " << col;
            EXPECT_LE(std::abs(grid.GetColWidths(2) - grid.GetColWidths(3)), 1) << "the columns share alike";
            f.Close();
        });
    }
}

// The columns of a cell's rectangle that hold dark ink (text), inside its borders.
std::pair<int, int> InkColumns(const QImage& image, const qv::ui::TRect& cell) {
    int first = -1;
    int last = -1;
    for (int x = cell.Left + 1; x < cell.Right - 1; ++x) {
        for (int y = cell.Top + 1; y < cell.Bottom - 1; ++y) {
            if (qGray(image.pixel(x, y)) < 128) {
                if (first < 0) first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

TEST_F(TFHBBJTest, NumbersStandRightAlignedAndTheGridEndsWithTheTablesRows) {
    Edit(1, 2, true, [&](TFHBBJ& f) {
        qv::TKvlDataGrid& grid = Grid(f);
        EXPECT_EQ(grid.RowCount(), 1 + 5) << "the header row and the table's five rows";
        const QImage image = grid.viewport()->grab().toImage();
        for (const auto& [col, row] : {std::pair{3, 3}, std::pair{4, 5}}) {
            SCOPED_TRACE(grid.GetCells(col, row));
            const qv::ui::TRect cell = grid.CellRect(col, row);
            const auto [first, last] = InkColumns(image, cell);
            ASSERT_GE(first, 0) << "the value is drawn";
            EXPECT_LE(cell.Right - 1 - last, 6) << "the digits end at the right edge";
            EXPECT_GT(first - cell.Left, 3 * (cell.Right - 1 - last)) << "with the room on their left";
        }
        const qv::ui::TRect label = grid.CellRect(0, 1);
        EXPECT_LE(InkColumns(image, label).first - label.Left, 6) << "row labels stay left-aligned";
        // Below the last row: blank, no lines of further empty rows.
        const qv::ui::TRect last = grid.CellRect(2, 5);
        ASSERT_LT(last.Bottom + 80, grid.viewport()->height());
        for (int y = last.Bottom + 3; y < last.Bottom + 80; ++y) {
            ASSERT_EQ(image.pixelColor(last.Left + 10, y), QColor(Qt::white)) << "no rows past the table, " << y;
        }
        f.Close();
    });
}

TEST_F(TFHBBJTest, KeysAfterAClickBelowTheRowsChangeNoValue) {
    Edit(1, 2, true, [&](TFHBBJ& f) {
        qv::TKvlDataGrid& grid = Grid(f);
        f.activateWindow();
        grid.setFocus();
        grid.FocusCell(2, 2, true);
        ASSERT_EQ(grid.GetCells(2, 2), "201.00");
        const qv::ui::TRect last = grid.CellRect(2, 5);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(last.Left + 10, last.Bottom + 30));
        QWidget* keys = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &grid;
        QTest::keyClicks(keys, "77");
        QTest::keyClick(keys, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(grid.GetCells(2, 2), "201.00");
        EXPECT_FALSE(grid.MyModify());
        f.Close();
    });
    EXPECT_TRUE(dialogs.Messages().empty()) << "nothing to save";
    EXPECT_DOUBLE_EQ(Stored(2, 1), 201);
}

TEST_F(TFHBBJTest, ATableWithoutTheRowNumberColumnHasOneFixedColumnAndMarksAreStripped) {
    qv::test::WriteRowHeader('B', {RowItem("!#职工", "1", 0, 1), RowItem("@临时", "2", 0, 1), RowItem("!!!其他", "0")});
    Edit(2, 1, true, [&](TFHBBJ& f) {
        qv::TKvlDataGrid& grid = Grid(f);
        EXPECT_EQ(grid.FixedCols(), 1);
        EXPECT_EQ(grid.ColCount(), 3);
        EXPECT_EQ(grid.GetCells(0, 1), Gb("职工"));
        EXPECT_EQ(grid.GetCells(0, 2), Gb("临时"));
        EXPECT_EQ(grid.GetCells(0, 3), Gb("!其他")) << "only two marks go";
        f.Close();
    });
}

TEST_F(TFHBBJTest, SavingRoundsToTheFieldAndLeavingAsksYesNoCancel) {
    Edit(1, 1, true, [&](TFHBBJ& f) {
        Type(f, 2, 2, "12.345");
        dialogs.Answer(qv::ui::mrCancel);
        f.Close();
        EXPECT_TRUE(f.isVisible()) << "Cancel keeps the form";
        dialogs.Answer(qv::ui::mrYes);
        f.Close();
    });
    const auto& shown = dialogs.Messages();
    ASSERT_EQ(shown.size(), 2U);
    EXPECT_NE(shown[0].text.find(Gb("(A)表被修改,存盘吗?")), std::string::npos);
    EXPECT_DOUBLE_EQ(Stored(1, 1), 12.35);
    EXPECT_DOUBLE_EQ(Stored(1, 2), 102) << "the other cells are written back as they were";

    Edit(1, 1, true, [&](TFHBBJ& f) {
        EXPECT_EQ(Grid(f).GetCells(2, 2), "12.35");
        Type(f, 2, 2, "abc");
        dialogs.Answer(qv::ui::mrNo);
        f.Close();
    });
    EXPECT_DOUBLE_EQ(Stored(1, 1), 12.35) << "No discards";
}

TEST_F(TFHBBJTest, NextAndPreviousUnitStopAtTheEndsWithoutAsking) {
    Edit(1, 3, true, [&](TFHBBJ& f) {
        Type(f, 2, 2, "5");
        f.DNClick();
        EXPECT_EQ(f.RecordNumber(), 3);
        EXPECT_TRUE(dialogs.Messages().empty());
        dialogs.Answer(qv::ui::mrYes);
        f.UPClick();
        EXPECT_EQ(f.RecordNumber(), 2);
        EXPECT_EQ(Grid(f).GetCells(2, 2), "201.00");
        f.UPClick();
        f.UPClick();
        EXPECT_EQ(f.RecordNumber(), 1);
        f.Close();
    });
    EXPECT_EQ(form->RecordNumber(), 1);
    EXPECT_DOUBLE_EQ(Stored(3, 1), 5);
    EXPECT_EQ(dialogs.Messages().size(), 1U);
}

TEST_F(TFHBBJTest, AUnitThatDoesNotReadIsSaidAndTheUnitShownStays) {
    const std::string before = machine.ReadFile(qv::Context().DataFolder + database);
    Edit(1, 1, true, [&](TFHBBJ& f) {
        ASSERT_EQ(Grid(f).GetCells(2, 2), "101.00");
        qv::files::FaultInjector::FailNth(qv::files::FileOp::Read, 1);  // the next unit's record
        dialogs.Answer(qv::ui::mrOk);
        f.DNClick();
        qv::files::FaultInjector::Clear();
        EXPECT_EQ(f.RecordNumber(), 1);
        EXPECT_EQ(Grid(f).GetCells(2, 2), "101.00");
        f.Close();
    });
    ASSERT_EQ(dialogs.Messages().size(), 1U);
    EXPECT_NE(dialogs.Messages()[0].text.find("(" + database + ")" + Gb("数据库读盘失败")), std::string::npos);
    EXPECT_EQ(machine.ReadFile(qv::Context().DataFolder + database), before);
}

TEST_F(TFHBBJTest, ViewModeChangesTheScreenOnlyAndAsksNothing) {
    Edit(1, 1, false, [&](TFHBBJ& f) {
        EXPECT_FALSE(qv::test::Find<QToolButton>(f, "OK").isEnabled());
        EXPECT_NE(f.Caption().find(Gb("[已保护]")), std::string::npos);
        Type(f, 2, 2, "999");
        f.DNClick();
        EXPECT_EQ(f.RecordNumber(), 2);
        f.Close();
    });
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_DOUBLE_EQ(Stored(1, 1), 101);
}

TEST_F(TFHBBJTest, AViewHoldsTheDatabaseReadOnly) {
    const std::filesystem::path file = machine.Host(qv::Context().DataFolder + database);
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    qv::test::RunUnprivileged(machine, [&] {
        bool shown = false;
        Edit(1, 2, false, [&](TFHBBJ& f) {
            shown = true;
            EXPECT_EQ(Grid(f).GetCells(2, 2), "201.00");
            f.DNClick();
            EXPECT_EQ(Grid(f).GetCells(2, 2), "301.00");
            f.Close();
        });
        EXPECT_TRUE(shown) << "a file that may only be read is still shown";
        EXPECT_TRUE(dialogs.Messages().empty());
    });
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(TFHBBJTest, AFailedWriteIsReportedAndTheChangesStay) {
    Edit(1, 1, true, [&](TFHBBJ& f) {
        Type(f, 2, 2, "7");
        qv::files::FaultInjector::FailNth(qv::files::FileOp::Write, 1, true);
        dialogs.Answer(qv::ui::mrOk);
        f.OKClick();
        qv::files::FaultInjector::Clear();
        EXPECT_TRUE(Grid(f).MyModify());
        f.OKClick();
        EXPECT_FALSE(Grid(f).MyModify());
        f.Close();
    });
    EXPECT_NE(dialogs.Messages()[0].text.find(Gb("数据库写入失败")), std::string::npos);
    EXPECT_DOUBLE_EQ(Stored(1, 1), 7);
}

// The database cut short while the editor has it open: 存盘 says the database is damaged, naming
// it, and writes nothing (a record written beyond the cut would leave the units between it and
// the cut as holes); the typed value stays to be saved.
TEST_F(TFHBBJTest, ADatabaseCutWhileOpenIsSaidAndNothingIsWritten) {
    const std::filesystem::path file = machine.Host(qv::Context().DataFolder + database);
    Edit(1, 3, true, [&](TFHBBJ& f) {
        Type(f, 2, 2, "7");
        std::filesystem::resize_file(file, std::filesystem::file_size(file) - 40);
        const std::string cut = machine.ReadFile(qv::Context().DataFolder + database);
        dialogs.Answer(qv::ui::mrOk);
        f.OKClick();
        EXPECT_TRUE(Grid(f).MyModify());
        EXPECT_EQ(machine.ReadFile(qv::Context().DataFolder + database), cut);
        Grid(f).SetMyModify(false);
        f.Close();
    });
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].Trimmed(), "(" + qv::Context().DataFolder + database + ")" + Gb("文件已损坏"));
}

TEST_F(TFHBBJTest, ChoosingTablesChecksTheirParametersAndKeepsTheShownTableOnFailure) {
    std::vector<qv::TableParamRecord> tables(2);
    {
        qv::r_open d(qv::kBaseTableDirectory, qv::Context().ParaFolder, qv::kAccessRead);
        EXPECT_EQ(qv::ReadTableParams(d, 1, tables[0]), 1);
        EXPECT_EQ(qv::ReadTableParams(d, 2, tables[1]), 1);
    }
    const qv::TableParamRecord good = tables[1];
    tables[1].ValueB = 0;  // its values would fall on the unit's codes
    tables.push_back(qv::test::BaseTable("缺表", 1, 1));
    qv::test::WriteBaseTables(tables);
    Edit(1, 1, true, [&](TFHBBJ& f) {
        auto& list = qv::test::Find<QComboBox>(f, "BBList");
        ASSERT_EQ(list.count(), 3);
        dialogs.Answer(qv::ui::mrOk);
        list.setCurrentIndex(2);
        EXPECT_EQ(list.currentIndex(), 0) << "table C has no headers";

        Type(f, 2, 2, "8");
        dialogs.Answer(qv::ui::mrNo);
        dialogs.Answer(qv::ui::mrOk);
        list.setCurrentIndex(1);
        EXPECT_EQ(f.ShownTable(), 1) << "table A stays";
        EXPECT_EQ(list.currentIndex(), 0);
        EXPECT_EQ(Grid(f).GetCells(2, 2), "101.00") << "reloaded from the record";
        EXPECT_FALSE(Grid(f).MyModify());

        tables[1] = good;
        qv::test::WriteBaseTables(tables);
        list.setCurrentIndex(1);
        EXPECT_EQ(f.ShownTable(), 2);
        EXPECT_EQ(Grid(f).FixedCols(), 1);
        f.Close();
    });
    const auto& shown = dialogs.Messages();
    ASSERT_EQ(shown.size(), 3U);
    EXPECT_NE(shown[0].text.find(Gb("(C)表报表参数不全,不能编辑")), std::string::npos);
    EXPECT_NE(shown[2].text.find(Gb("(B)表与数据库不符")), std::string::npos);
    EXPECT_DOUBLE_EQ(Stored(1, 1), 101);
}

// A table chosen whose row header was cut since the editor opened is said as damaged, naming the
// header (not as a table whose parameters are incomplete), and the shown table stays.
TEST_F(TFHBBJTest, ChoosingATableWithADamagedHeaderNamesIt) {
    const std::string rows = qv::Context().ParaFolder + qv::BaseRowHeaderName(qv::CurrentYearDigits(), 'B');
    const std::string bytes = machine.ReadFile(rows);
    Edit(1, 1, true, [&](TFHBBJ& f) {
        machine.WriteFile(rows, bytes.substr(0, bytes.size() - 10));
        dialogs.Answer(qv::ui::mrOk);
        qv::test::Find<QComboBox>(f, "BBList").setCurrentIndex(1);
        EXPECT_EQ(f.ShownTable(), 1);
        f.Close();
    });
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].Trimmed(), qv::FileDamagedText(rows));
}

// A database cut inside its last record, the unit asked for whole: viewed as edited, it is said
// damaged by name and no form shows the unit as if the database were whole.
TEST_F(TFHBBJTest, ADatabaseCutShortOfItsCountShowsNoForm) {
    const std::filesystem::path file = machine.Host(qv::Context().DataFolder + database);
    std::filesystem::resize_file(file, std::filesystem::file_size(file) - 8);
    for (const bool editable : {false, true}) {
        SCOPED_TRACE(editable ? "edited" : "viewed");
        dialogs.Answer(qv::ui::mrOk);
        form->EditUnitTables(1, editable, database, 1);
        ASSERT_FALSE(dialogs.Messages().empty());
        EXPECT_EQ(dialogs.Messages().back().Trimmed(), "(" + database + ")" + Gb("文件已损坏"));
    }
    EXPECT_EQ(dialogs.Messages().size(), 2U);
    EXPECT_TRUE(dialogs.Forms().empty());
}

TEST_F(TFHBBJTest, ADatabaseThatDoesNotOpenShowsNoForm) {
    database = "NONE.04C";
    dialogs.Answer(qv::ui::mrOk);
    form->EditUnitTables(1, true, database, 1);
    ASSERT_EQ(dialogs.Messages().size(), 1U);
    EXPECT_NE(dialogs.Messages()[0].text.find(Gb("NONE.04C不存在")), std::string::npos);
}

// Opening unit 2 on table A, typing a value and saving it, with each read failing in turn and
// with each file of the task damaged: the editor says what did not read and saves nothing from
// it, or shows and saves what a clean run does. Every value of the fixture is not zero, so a
// record that did not read cannot pass for one that did.
TEST_F(TFHBBJTest, OpeningAndSavingAUnitSaysWhatDidNotReadOrWorksAsWithoutFaults) {
    const std::filesystem::path data = machine.Host(qv::test::kUnitTaskData);
    qv::test::ReadFaultSweep sweep;
    qv::test::SweepFolders(sweep, {data, machine.Host(qv::test::kUnitTaskPara)});
    sweep.run = [&] {
        return qv::test::EditAndSave<TFHBBJ>(
            "TFHBBJ", [&] { qv::ui::NewForm<TFHBBJ>()->EditUnitTables(1, true, database, 2); },
            [](TFHBBJ& f) { Type(f, 3, 3, "31"); });
    };
    sweep.written = {data / database};
    qv::test::RunReadFaultSweep(sweep);
}

}  // namespace
}  // namespace orvenda
