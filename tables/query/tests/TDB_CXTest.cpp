// The data query driven offscreen from the main window's entry: two indicators picked in the
// picker, totals made by the query retrieval and shown first, the retrieval database deleted
// on switching databases, the print preview printed to a PDF and read back; the search box,
// formulas naming another period, an enterprise's tables shown read-only, the refused tab and
// a database that does not open.

#include "tables/query/TDB_CX.h"

#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QTabBar>

#include "controls/lists/TKvlAutoStringGrid.h"
#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "core/context/TaskContext.h"
#include "core/helpers/PathHelpers.h"
#include "core/messages/PageMessages.h"
#include "core/shell/FormEntries.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/print/PrintTarget.h"
#include "platform/print/SharedPrinter.h"
#include "platform/text/Gb2312.h"
#include "printing/preview/TPreForm.h"
#include "tables/query/TPickZb.h"
#include "testing/FormTest.h"
#include "testing/MachineRoot.h"
#include "testing/PdfText.h"
#include "testing/ScriptedDialogs.h"
#include "testing/UnitTaskBuilder.h"
#include "platform/files/WorkNames.h"

namespace orvenda {
namespace {

using qv::Gb;
using qv::test::Click;
using qv::test::Find;
using qv::ui::TForm;

// Scripts a TDB_CX form against two small unit databases whose figures are simple multiples of the
// unit number, so an expected cell can be worked out by hand. A dialog's script or answer is
// queued before the click that opens it, because the click returns when the dialog is finished and
// the next line already checks the result. Grid row r shows the r-th record listed, and indicator
// i, counted from 0, stands in grid column 3 + i. The checks read the grid, the caption, the
// messages and the files left in the data folder.
std::string Utf8(std::string_view gb) { return qv::text::ToUtf8(gb); }

class TDB_CXTest : public qv::test::FormTest {
protected:
    // The period set here, 3, is the one WriteUnitDatabase writes for, so it has to be current
    // before the databases are made. Tests that need last month's data switch it to 2 and back.
    void SetUp() override {
        qv::test::MakeUnitTaskCurrent(3);
        qv::test::WriteSampleUnitTask();
        // Unit u: A(1,1) = 1000 * u, A(1,2) = 0.25 * u.
        database = qv::test::WriteUnitDatabase("QY", 6, [](int unit, int field) {
            // The value fields are numbered from 1 along table A's first row. Unit 3 gets 3000 and
            // 0.75, and its other fields hold 0.
            return field == 1 ? 1000.0 * unit : field == 2 ? 0.25 * unit : 0.0;
        });
        // Has two units and no value function, so after a switch to it the indicator cells read
        // zero.
        other = qv::test::WriteUnitDatabase("QZ", 2);
    }

    // The script is registered before OpenDatabase, which shows the form. The form is destroyed
    // when this returns, so a check of what closing leaves behind belongs after the call.
    void Run(const std::string& name, const std::function<void(TDB_CX&)>& script) {
        Drive<TDB_CX>("TDB_CX", script);
        auto form = qv::ui::NewForm<TDB_CX>();
        form->OpenDatabase(name);
    }

    // The next picker takes A(1,1) from table A's first row and the typed A(1,2)*2 with 1 decimal.
    void PickTwoIndicators() {
        // The double click takes the grid's current row, hence SetRow first. The row brings its
        // own 2 decimals, while the typed indicator gets the 1 entered below, so the two columns
        // show different formats.
        dialogs.OnForm("TPickZb", [](TForm& form) {
            auto& f = dynamic_cast<TPickZb&>(form);
            Find<qv::TKvlAutoStringGrid>(f, "ZbtGrid").SetRow(1);
            f.ZbtGridDblClick();
            qv::test::SetText(f, "Dqzb", "A(1,2)*2");
            qv::test::SetText(f, "Dqzbm", Gb("两倍"));
            qv::test::SetText(f, "Dqxsw", "1");
            Click(f, "Dqadd");
            Click(f, "OK");
        });
    }
    // The next picker takes `formula` typed, with 0 decimals.
    void PickTyped(const std::string& formula) {
        // The formula is captured by value because the script runs at a later click, when this
        // function has already returned.
        dialogs.OnForm("TPickZb", [formula](TForm& f) {
            qv::test::SetText(f, "Dqzb", formula);
            qv::test::SetText(f, "Dqzbm", "X");
            qv::test::SetText(f, "Dqxsw", "0");
            Click(f, "Dqadd");
            Click(f, "OK");
        });
    }

    static qv::TMyStringGrid& Grid(TDB_CX& f) { return Find<qv::TMyStringGrid>(f, "SzTable"); }
    static std::string Caption(TDB_CX& f) { return Utf8(f.Caption()); }

    // Bare file names such as QY.043; put the data folder in front to reach the file itself.
    std::string database;
    std::string other;
};

TEST_F(TDB_CXTest, IndicatorsTotalsSwitchingAndThePrintedQueryTable) {
    // Installs the entry that the end of this test calls, so the form is reached as the main
    // window reaches it and not through Run.
    RegisterDataQuery();
    ASSERT_TRUE(static_cast<bool>(qv::orvenda::Forms().QueryDatabase));
    const std::filesystem::path pdf = machine.Root() / "query.pdf";
    // The shared printer is turned to a file before a preview exists, so the print made later
    // lands in the PDF that is read back.
    qv::print::PrintIntoFile(qv::print::SharedPrinter(), pdf);
    const std::string data = qv::Context().DataFolder;

    // Without this flag a form that never appeared would skip the checks in the script and the
    // test would still pass.
    bool shown = false;
    dialogs.OnForm("TDB_CX", [&](TForm& form) {
        auto& f = dynamic_cast<TDB_CX&>(form);
        shown = true;
        qv::TMyStringGrid& grid = Grid(f);
        EXPECT_EQ(Caption(f), "数据查寻--当前数据库(QY.043 6户)");
        // Three columns stand before indicators are chosen; two indicators make it five below,
        // with the first three fixed.
        EXPECT_EQ(grid.ColCount(), 3);
        EXPECT_TRUE(grid.Options().Contains(qv::goRowSelect));
        EXPECT_EQ(grid.GetCells(1, 6), "U0006");
        EXPECT_EQ(qv::test::Text(f, "Qydm"), "U0001");

        // Nothing to print before indicators are chosen.
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "PRN");
        EXPECT_EQ(Utf8(dialogs.Messages().back().Trimmed()), "没有选择指标,不能打印");

        PickTwoIndicators();
        Click(f, "XZcxzb");
        ASSERT_EQ(f.Columns().size(), 2u);
        EXPECT_EQ(grid.ColCount(), 5);
        EXPECT_EQ(grid.FixedCols(), 3);
        EXPECT_FALSE(grid.Options().Contains(qv::goRowSelect)) << "cells are chosen with two columns";
        EXPECT_EQ(grid.GetCells(3, 0), "A(1,1)");
        EXPECT_EQ(grid.GetCells(4, 0), "A(1,2)*2");
        // Unit 2 gives 1000 * 2 at 2 decimals. The next cell is unit 3: 0.25 * 3 * 2 = 1.5 at 1
        // decimal.
        EXPECT_EQ(grid.GetCells(3, 2), "2000.00");
        EXPECT_EQ(grid.GetCells(4, 3), "1.5");
        auto& list = Find<QComboBox>(f, "ZBList");
        ASSERT_EQ(list.count(), 2);
        EXPECT_EQ(list.itemText(1).toStdString(), "A(1,2)*2:两倍");
        // Grid column 4 is indicator 4 - 3 = 1, the second entry of the list.
        grid.SetCol(4);
        f.SzTableClick();
        EXPECT_EQ(list.currentIndex(), 1) << "the clicked column is chosen in the list";

        // 求合计: the three largest by A(1,1) after their totals.
        dialogs.OnForm("TCX_QHJ", [](TForm& q) {
            qv::test::SetText(q, "PxBds", "A(1,1)");
            // Index 1 sorts from the largest down, so a limit of 3 rows keeps units 6, 5 and 4.
            Find<QComboBox>(q, "PxDir").setCurrentIndex(1);
            qv::test::SetText(q, "BLHS", "3");
            Click(q, "OK");
        });
        Click(f, "QHJ");
        EXPECT_TRUE(f.Temporary());
        // The caption counts the total as a record: one total and three units make 4.
        EXPECT_EQ(Caption(f), "数据查寻--当前数据库(QY.043 的检索库 4户)");
        EXPECT_EQ(Utf8(grid.GetCells(2, 1)), "合计");
        // 6000 + 5000 + 4000 = 15000. The second indicator is worked out on the summed record:
        // 0.25 * (6 + 5 + 4) * 2 = 7.5.
        EXPECT_EQ(grid.GetCells(3, 1), "15000.00");
        EXPECT_EQ(grid.GetCells(4, 1), "7.5");
        EXPECT_EQ(grid.GetCells(1, 2), "U0006");
        // The retrieval is in key order: the search goes through it record by record.
        qv::test::SetText(f, "Qydm", "u0004");
        // The rows are the total, U0006, U0005 and U0004, so the codes run downwards here and a
        // search that relied on ascending codes would miss them.
        EXPECT_EQ(grid.Row(), 4);
        qv::test::SetText(f, "Qydm", "U0005");
        EXPECT_EQ(grid.Row(), 3);

        // 打印 with the main codes, previewed, printed to the PDF.
        dialogs.Answer(qv::ui::mrYes);
        bool previewed = false;
        dialogs.OnForm("TPreForm", [&](TForm& p) {
            previewed = true;
            // The print copy has to exist while the preview is open and be gone once the print
            // click returns, so it is checked on both sides.
            EXPECT_TRUE(qv::FileExistsIn(std::string(qv::files::kPrintCopyName), data));
            dynamic_cast<TPreForm&>(p).OKClick();
            p.Close();
        });
        Click(f, "PRN");
        EXPECT_TRUE(previewed);
        EXPECT_FALSE(qv::FileExistsIn(std::string(qv::files::kPrintCopyName), data)) << "the print file is deleted";

        // Another database: the retrieval database goes.
        ASSERT_TRUE(qv::FileExistsIn("$$LS", data));
        auto& databases = Find<QComboBox>(f, "DbList");
        // Changing the index runs the form's own handler, as a choice by the user would.
        databases.setCurrentIndex(databases.findText("QZ.043"));
        EXPECT_FALSE(qv::FileExistsIn("$$LS", data));
        EXPECT_FALSE(f.Temporary());
        EXPECT_EQ(Caption(f), "数据查寻--当前数据库(QZ.043 2户)");
        EXPECT_EQ(grid.GetCells(3, 2), "0.00") << "the columns stay";
        f.Close();
    });
    qv::orvenda::Forms().QueryDatabase(database);
    EXPECT_TRUE(shown);

    const std::string text = qv::test::PdfText(pdf);
    // The printed figures carry thousands separators, 15,000.00, where the grid shows 15000.00, so
    // the two texts can't be compared directly.
    for (const char* expected : {"查询简表", "序号", "企业主代码", "企业名称", "主营:本年", "两倍", "合计", "15,000.00",
                                 "U0006", "6,000.00", "单位4"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
}

TEST_F(TDB_CXTest, ARetrievalShownIsDeletedWhenTheFormCloses) {
    // Confirmed with its defaults the dialog keeps all six units in database order under the
    // total, which makes U0001 row 2 and the count 7.
    dialogs.OnForm("TCX_QHJ", [](TForm& q) { Click(q, "OK"); });
    Run(database, [&](TDB_CX& f) {
        Click(f, "QHJ");
        EXPECT_TRUE(f.Temporary());
        EXPECT_EQ(Grid(f).GetCells(1, 2), "U0001");
        // Left without a result: the retrieval shown stays.
        dialogs.OnForm("TCX_QHJ", [](TForm& q) { Click(q, "Exit"); });
        Click(f, "QHJ");
        EXPECT_TRUE(f.Temporary());
        EXPECT_EQ(Caption(f), "数据查寻--当前数据库(QY.043 的检索库 7户)");
    });
    // Checked after Run, because closing the form is what removes the file.
    EXPECT_FALSE(qv::FileExistsIn("$$LS", qv::Context().DataFolder));
}

TEST_F(TDB_CXTest, TheSearchBoxFindsCodesIgnoringCase) {
    Run(database, [&](TDB_CX& f) {
        struct Case {
            const char* typed;
            int row;
        };
        // The row is put back to 1 before each case, so 3 and 5 prove a move. A partial code and
        // an unknown one both end on the first row.
        for (const Case& c : {Case{"u0003", 3}, Case{"U0005", 5}, Case{"u000", 1}, Case{"X", 1}}) {
            SCOPED_TRACE(c.typed);
            Grid(f).SetRow(1);
            qv::test::SetText(f, "Qydm", c.typed);
            EXPECT_EQ(Grid(f).Row(), c.row);
        }
    });
}

TEST_F(TDB_CXTest, AFormulaNamingAnotherPeriodReadsThatPeriodsDatabase) {
    // Last month: only units 1 and 2, A(1,1) = 7 * u.
    qv::Context().CurrentPeriod = 2;
    qv::test::WriteUnitDatabase("QY", 2, [](int unit, int field) { return field == 1 ? 7.0 * unit : 0.0; });
    qv::Context().CurrentPeriod = 3;
    PickTyped("A02(1,1)*2");
    Run(database, [&](TDB_CX& f) {
        Click(f, "XZcxzb");
        ASSERT_EQ(f.Columns().size(), 1u);
        double value = 0;
        // A02 names period 02, so unit 2 gives 7 * 2 * 2 = 28. Row 1 below gives 7 * 1 * 2 = 14.
        EXPECT_EQ(f.EvaluateColumn(2, 0, value), "28");
        EXPECT_DOUBLE_EQ(value, 28);
        EXPECT_EQ(Grid(f).GetCells(3, 1), "14");
        EXPECT_EQ(Grid(f).GetCells(3, 3), "0") << "a unit missing last month reads 0";
    });
}

// A column whose formula reads last month's database that did not open: its cells are blank, the
// database is named, and the query table is not printed; a column of this month alone shows.
TEST_F(TDB_CXTest, AColumnOverLastMonthThatDidNotReadShowsAndPrintsNothingOfIt) {
    qv::Context().CurrentPeriod = 2;
    const std::string previous = qv::Context().DataFolder + qv::test::WriteUnitDatabase("QY", 2, [](int unit, int field) {
        return field == 1 ? 7.0 * unit : 0.0;
    });
    qv::Context().CurrentPeriod = 3;
    // Kept so that each case starts from an intact file. The first run below also shows that the
    // formula works on it.
    const std::string sound = machine.ReadFile(previous);
    PickTyped("A02(1,1)*2");
    Run(database, [&](TDB_CX& f) {
        Click(f, "XZcxzb");
        EXPECT_EQ(Grid(f).GetCells(3, 1), "14");
    });

    const struct {
        const char* name;
        std::function<void()> spoil;
    } cases[] = {
        {"its header refused", [&] { machine.WriteFile(previous, sound.substr(0, 30)); }},
        {"its open failing",
         [&] {
             // The fault is tied to the host path of last month's file, so other files still open.
             // It stays armed until cleared at the end of the case.
             qv::files::FaultInjector::FailAt(qv::files::FileOp::Open, {qv::files::ToHostPath(previous).path});
         }},
    };
    const std::string said = Utf8(qv::FileReadFaultText(previous));
    const std::string data = qv::Context().DataFolder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        machine.WriteFile(previous, sound);
        c.spoil();
        PickTyped("A02(1,1)*2");
        Run(database, [&](TDB_CX& f) {
            dialogs.Answer(qv::ui::mrOk);
            Click(f, "XZcxzb");
            ASSERT_EQ(f.Columns().size(), 1u);
            for (int row = 1; row <= 6; ++row) EXPECT_EQ(Grid(f).GetCells(3, row), "") << row;
            ASSERT_FALSE(dialogs.Messages().empty());
            EXPECT_EQ(Utf8(dialogs.Messages().back().Trimmed()), said);
            // Starts at 1 so that the 0 expected below shows the call wrote it.
            double value = 1;
            EXPECT_EQ(f.EvaluateColumn(1, 0, value), "");
            EXPECT_EQ(value, 0);

            bool previewed = false;
            // No preview is expected, but if one appears this script closes it and the flag
            // reports it.
            dialogs.OnFormIfShown("TPreForm", [&](TForm& p) {
                previewed = true;
                p.Close();
            });
            // The order matters: the question about the main codes comes first, then the message
            // naming the database.
            dialogs.Answer(qv::ui::mrNo);
            dialogs.Answer(qv::ui::mrOk);
            Click(f, "PRN");
            EXPECT_FALSE(previewed);
            EXPECT_EQ(Utf8(dialogs.Messages().back().Trimmed()), said);
            EXPECT_FALSE(qv::FileExistsIn(std::string(qv::files::kPrintCopyName), data));
            f.Close();
        });
        qv::files::FaultInjector::Clear();
    }

    // This month's figures alone read nothing of last month.
    machine.WriteFile(previous, sound.substr(0, 30));
    PickTyped("A(1,1)");
    Run(database, [&](TDB_CX& f) {
        Click(f, "XZcxzb");
        EXPECT_EQ(Grid(f).GetCells(3, 1), "1000");
    });
}

TEST_F(TDB_CXTest, ValuesAreRoundedToTheirDecimals) {
    // Replaces the database of SetUp. The first indicator rounds 2.345 to 2.35; the second is
    // -1.25 * 2 = -2.5.
    qv::test::WriteUnitDatabase("QY", 1, [](int, int field) { return field == 1 ? 2.345 : field == 2 ? -1.25 : 0.0; });
    PickTwoIndicators();
    Run(database, [&](TDB_CX& f) {
        Click(f, "XZcxzb");
        double value = 0;
        EXPECT_EQ(f.EvaluateColumn(1, 0, value), "2.35");
        EXPECT_EQ(f.EvaluateColumn(1, 1, value), "-2.5");
        EXPECT_EQ(f.EvaluateColumn(1, 7, value), "") << "no such column";
        EXPECT_EQ(value, 0);
    });
}

TEST_F(TDB_CXTest, AListedUnitsRecordIsReadOnceForAllItsColumns) {
    using qv::files::FaultInjector;
    using qv::files::FileOp;
    PickTwoIndicators();
    Run(database, [&](TDB_CX& f) {
        FaultInjector::Clear();
        // Listing without indicators gives the base number of reads, to be subtracted from the
        // listing with two columns.
        f.ShowRows();
        const int listed = FaultInjector::Count(FileOp::Read);
        Click(f, "XZcxzb");
        ASSERT_EQ(f.Columns().size(), 2u);
        double value = 0;
        FaultInjector::Clear();
        EXPECT_EQ(f.EvaluateColumn(4, 1, value), "2.0");
        const int oneRecord = FaultInjector::Count(FileOp::Read);
        // With a count of 0 the equation below would hold whatever the columns read.
        ASSERT_GT(oneRecord, 0);

        FaultInjector::Clear();
        f.ShowRows();
        // A read for each column would cost 12 records instead of 6.
        EXPECT_EQ(FaultInjector::Count(FileOp::Read), listed + 6 * oneRecord) << "six units, two columns each";
        EXPECT_EQ(Grid(f).GetCells(3, 6), "6000.00");
        EXPECT_EQ(Grid(f).GetCells(4, 6), "3.0");
        FaultInjector::Clear();
    });
}

TEST_F(TDB_CXTest, AnEnterprisesTablesAreShownReadOnlyTableAfterTable) {
    int picks = 0;
    dialogs.OnForm("TPICK_BB", [&](TForm& form) {
        // One script serves both showings: the first opens a table, and the second, which comes
        // after the editor closes, ends the loop.
        if (++picks == 1) {
            EXPECT_EQ(Utf8(form.Caption()), "单位3(U0003)");
            Click(form, "OK");
        } else {
            Click(form, "Exit");
        }
    });
    std::string editor;
    dialogs.OnForm("TFHBBJ", [&](TForm& form) {
        editor = Utf8(form.Caption());
        form.Close();
    });
    Run(database, [&](TDB_CX& f) {
        Grid(f).SetRow(3);
        Click(f, "OK");
        // Showing the tables must leave the query on the same record, with its grid filled again.
        EXPECT_EQ(f.CurrentRecord(), 3);
        EXPECT_EQ(Grid(f).GetCells(1, 3), "U0003") << "the database is open again";
    });
    EXPECT_EQ(picks, 2);
    EXPECT_EQ(editor, "分户报表查询 -- QY.043[已保护]") << "never editable from the query";
}

TEST_F(TDB_CXTest, TheChangeTabIsRefusedAndABrokenDatabaseKeepsTheOpenOne) {
    // A file that is no record file at all.
    machine.WriteFile(qv::Context().DataFolder + "AAA.043", "not a database");
    dialogs.Answer(qv::ui::mrOk);
    Run(database, [&](TDB_CX& f) {
        // The tab bar is moved directly, and the form must put it back to the first tab.
        Find<qv::TCEOTabControl>(f, "DbglTab").TabBar()->setCurrentIndex(1);
        EXPECT_EQ(Find<qv::TCEOTabControl>(f, "DbglTab").TabIndex(), 0);
        auto& list = Find<QComboBox>(f, "DbList");
        ASSERT_GE(list.findText("AAA.043"), 0);
        list.setCurrentIndex(list.findText("AAA.043"));
        // A failed choice must also turn the list back, or it would name a database other than the
        // one shown.
        EXPECT_EQ(list.currentIndex(), list.findText("QY.043"));
        EXPECT_EQ(f.DatabaseName(), "QY.043");
        EXPECT_EQ(Caption(f), "数据查寻--当前数据库(QY.043 6户)");
    });
    ASSERT_FALSE(dialogs.Messages().empty());
    EXPECT_EQ(Utf8(dialogs.Messages().back().Trimmed()), "(AAA.043)文件已损坏");
}

// A database cut inside its last record still holds every unit's code and name: the query names
// it damaged, whether opened or chosen in the list, and lists nothing from it.
TEST_F(TDB_CXTest, ADatabaseCutShortOfItsCountIsSaidDamagedAndNotListed) {
    const std::filesystem::path file = machine.Host(qv::Context().DataFolder + database);
    // Eight bytes off the end touch the last record alone, so the damage shows in the file's
    // length and not in its codes or names.
    std::filesystem::resize_file(file, std::filesystem::file_size(file) - 8);
    dialogs.Answer(qv::ui::mrOk);
    {
        auto form = qv::ui::NewForm<TDB_CX>();
        form->OpenDatabase(database);
    }
    // No script is registered for this opening, and the form must not be shown at all.
    EXPECT_TRUE(dialogs.Forms().empty());
    dialogs.Answer(qv::ui::mrOk);
    // Starts from the intact database, which has to stay open with its rows when the damaged one
    // is chosen.
    Run(other, [&](TDB_CX& f) {
        auto& list = Find<QComboBox>(f, "DbList");
        list.setCurrentIndex(list.findText(QString::fromStdString(database)));
        EXPECT_EQ(f.DatabaseName(), other);
        EXPECT_EQ(Caption(f), "数据查寻--当前数据库(" + other + " 2户)");
        EXPECT_EQ(Grid(f).GetCells(1, 1), "U0001");
    });
    ASSERT_EQ(dialogs.Messages().size(), 2U);
    for (const auto& message : dialogs.Messages()) EXPECT_EQ(Utf8(message.Trimmed()), "(" + database + ")文件已损坏");
}

TEST_F(TDB_CXTest, NoDatabaseInTheFolderIsSaid) {
    // The folder is emptied but made again, so what is tested is a missing database and not a
    // missing folder.
    std::filesystem::remove_all(machine.Host(qv::Context().DataFolder));
    std::filesystem::create_directories(machine.Host(qv::Context().DataFolder));
    dialogs.Answer(qv::ui::mrOk);
    auto form = qv::ui::NewForm<TDB_CX>();
    form->OpenDatabase("QY.043");
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(Utf8(dialogs.Messages()[0].Trimmed()), "数据库不存在");
}

}  // namespace
}  // namespace orvenda
