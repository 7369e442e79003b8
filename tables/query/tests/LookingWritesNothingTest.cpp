// Looking at a database never writes it: the road a person takes to look at a unit's tables in
// 数据收集 (the editor in edit mode, tables and units stepped through, cells visited, the audit
// run, a table printed) and in 数据查询 (indicators, totals, an enterprise's tables, the query
// table printed) leaves the database's bytes and its file time as they were.

#include <filesystem>

#include <gtest/gtest.h>

#include <QtPrintSupport/QPrinter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QTabBar>

#include "controls/lists/TKvlAutoStringGrid.h"
#include "controls/lists/TKvlDataGrid.h"
#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "core/context/TaskContext.h"
#include "platform/print/PrintTarget.h"
#include "platform/print/SharedPrinter.h"
#include "platform/text/Gb2312.h"
#include "printing/preview/TPreForm.h"
#include "tables/collect/TDB_SJ.h"
#include "tables/query/TDB_CX.h"
#include "tables/query/TPickZb.h"
#include "testing/FormTest.h"
#include "testing/MachineRoot.h"
#include "testing/PdfText.h"
#include "testing/ScriptedDialogs.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

using qv::Gb;
using qv::test::Click;
using qv::test::Find;
using qv::ui::TForm;

class LookingWritesNothingTest : public qv::test::FormTest {
protected:
    void SetUp() override {
        qv::test::MakeUnitTaskCurrent(3);
        qv::test::WriteSampleUnitTask();
        database = qv::test::WriteUnitDatabase("QY", 3, [](int unit, int field) { return unit * 100.0 + field; });
        file = machine.Host(qv::Context().DataFolder + database);
        // A time well in the past, so that any write shows.
        std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(48));
        bytes = machine.ReadFile(qv::Context().DataFolder + database);
        time = std::filesystem::last_write_time(file);
        pdf = machine.Root() / "look.pdf";
        qv::print::PrintIntoFile(qv::print::SharedPrinter(), pdf);
    }

    void ExpectUntouched(const char* after) {
        EXPECT_EQ(machine.ReadFile(qv::Context().DataFolder + database), bytes) << after;
        EXPECT_EQ(std::filesystem::last_write_time(file), time) << after;
    }

    // The editor looked at as a person does: cells visited, a table and a unit stepped to and
    // back, the audit run, the table printed, and left.
    void LookInTheEditor(TForm& form) {
        auto& grid = Find<qv::TKvlDataGrid>(form, "SzTable");
        form.activateWindow();
        grid.setFocus();
        for (const auto& [col, row] : {std::pair{2, 2}, std::pair{3, 3}, std::pair{4, 5}}) {
            const qv::ui::TRect cell = grid.CellRect(col, row);
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(cell.Left + 5, cell.Top + 5));
        }
        QWidget* keys = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &grid;
        QTest::keyClick(keys, Qt::Key_Down);
        QTest::keyClick(keys, Qt::Key_Right);
        auto& tables = Find<QComboBox>(form, "BBList");
        tables.setCurrentIndex(1);
        tables.setCurrentIndex(0);
        Click(form, "DN");
        Click(form, "UP");
        Click(form, "RLT");
        dialogs.OnForm("TPreForm", [](TForm& p) {
            dynamic_cast<TPreForm&>(p).OKClick();
            p.Close();
        });
        Click(form, "PRN");
        form.Close();
    }

    std::string database;
    std::filesystem::path file;
    std::string bytes;
    std::filesystem::file_time_type time;
    std::filesystem::path pdf;
};

TEST_F(LookingWritesNothingTest, ViewingQueryingAndPrintingLeaveTheDatabaseAsItWas) {
    // 数据收集: a unit's tables in the editor, then the unit's table printed from the 打印 tab.
    int editors = 0;
    dialogs.OnForm("TFHBBJ", [&](TForm& form) {
        ++editors;
        LookInTheEditor(form);
    });
    dialogs.OnForm("TDB_SJ", [&](TForm& form) {
        auto& f = dynamic_cast<TDB_SJ&>(form);
        Find<qv::TMyStringGrid>(f, "SzTable").SetRow(2);
        Click(f, "OK");
        Find<qv::TCEOTabControl>(f, "DbglTab").TabBar()->setCurrentIndex(TDB_SJ::kPrintTab);
        auto& grid = Find<qv::TMyStringGrid>(f, "SzTable");
        grid.SetXzMark(1, 1);
        grid.MyChangeXzNum();
        dialogs.OnForm("TPICK_BB", [](TForm& picker) {
            Find<qv::TMyStringGrid>(picker, "XZBB").SetXzMark(0, 1);
            Click(picker, "OK");
        });
        dialogs.OnForm("TPreForm", [](TForm& p) {
            dynamic_cast<TPreForm&>(p).OKClick();
            p.Close();
        });
        Click(f, "OK");
        f.Close();
    });
    {
        auto collect = qv::ui::NewForm<TDB_SJ>();
        collect->OpenDatabase(database);
    }
    EXPECT_EQ(editors, 1);
    ExpectUntouched("数据收集");

    // 数据查询: indicators, totals, an enterprise's tables, the query table printed.
    dialogs.OnForm("TDB_CX", [&](TForm& form) {
        auto& f = dynamic_cast<TDB_CX&>(form);
        dialogs.OnForm("TPickZb", [](TForm& picker) {
            Find<qv::TKvlAutoStringGrid>(picker, "ZbtGrid").SetRow(1);
            dynamic_cast<TPickZb&>(picker).ZbtGridDblClick();
            Click(picker, "OK");
        });
        Click(f, "XZcxzb");
        dialogs.OnForm("TCX_QHJ", [](TForm& q) { Click(q, "OK"); });
        Click(f, "QHJ");
        dialogs.Answer(qv::ui::mrYes);
        dialogs.OnForm("TPreForm", [](TForm& p) {
            dynamic_cast<TPreForm&>(p).OKClick();
            p.Close();
        });
        Click(f, "PRN");
        auto& databases = Find<QComboBox>(f, "DbList");
        databases.setCurrentIndex(databases.findText(QString::fromStdString(database)));
        int picks = 0;
        dialogs.OnForm("TPICK_BB", [&](TForm& picker) {
            Click(picker, ++picks == 1 ? "OK" : "Exit");
        });
        Find<qv::TMyStringGrid>(f, "SzTable").SetRow(1);
        Click(f, "OK");
        f.Close();
    });
    {
        auto query = qv::ui::NewForm<TDB_CX>();
        query->OpenDatabase(database);
    }
    EXPECT_EQ(editors, 2);
    ExpectUntouched("数据查询");
    EXPECT_NE(qv::test::PdfText(pdf).find("主营"), std::string::npos) << "the last print, the unit's table, reached the PDF";
}

}  // namespace
}  // namespace orvenda
