// Every command of Sumbrant's main window, started from its menu on a small aggregation task (a
// fixed and a floating table, three running units, one month's figures), with each file call
// failing in turn and each file damaged: it says which file did not read, or shows what a clean
// run shows. The catalogue of commands is held to the window's command table.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QtGui/QAction>

#include "aggregation/shell/MainCommands.h"
#include "aggregation/shell/tests/SumbrantFixture.h"
#include "aggregation/tables/data/AggValueFile.h"
#include "aggregation/tables/data/FloatingTableFile.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "platform/text/Gb2312.h"
#include "programs/sumbrant/SumbrantForms.h"
#include "testing/CommandCatalogue.h"
#include "testing/CommandSweep.h"
#include "testing/ReadFaultSweep.h"

namespace qv::sumbrant {
namespace {

using test::CatalogueCommand;
using test::CatalogueProgram;

TEST(SumbrantCommandCatalogueTest, HoldsEveryCommandOfTheMainWindowAndNoOther) {
    std::vector<test::WindowCommand> table;
    for (const MainCommand& command : MainCommands()) table.push_back({command.menu, command.entry, command.caption});
    test::ExpectCatalogueHolds(CatalogueProgram::Sumbrant, table);
}

class SumbrantCommandSweepTest : public test::SumbrantTest,
                                 public ::testing::WithParamInterface<const CatalogueCommand*> {
protected:
    void SetUp() override {
        SumbrantTest::SetUp();
        WriteAggTaskWithUnits(3);
        const std::string para = Context().ParaFolder;
        const std::string data = Context().DataFolder;
        test::WriteItems(para, kAggregationTableDirectory, kTableParamLength,
                         std::vector<TableParamRecord>{AggTable("固定表", "R1", 'X', 2, 2), AggTable("浮动表", "R2", 'F', 1, 2)});
        // The fixed table's headers: a label column over two value columns, two rows.
        std::vector<HeaderColumnItem> columns(3);
        for (std::size_t i = 0; i < columns.size(); ++i) {
            columns[i].Caption = Gb(i == 0 ? "项目" : i == 1 ? "甲" : "乙");
            columns[i].Layer = 1;
            columns[i].Attrib = i == 0 ? 'W' : 'N';
            columns[i].Width = 10;
        }
        test::WriteItems(para, "HZBHBT.04A", kHeaderColumnItemLength, columns);
        std::vector<HeaderRowItem> rows(2);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            rows[i].Caption = Gb(i == 0 ? "收入" : "支出");
            rows[i].Number = std::to_string(i + 1);
            rows[i].Lev = 2;
        }
        test::WriteItems(para, "HZBZBT.04A", kHeaderRowItemLength, rows);
        HeaderRowItem group;
        group.Caption = Gb("一组");
        group.Number = "1";
        test::WriteItems(para, "HZBZBTF.04B", kHeaderRowItemLength, std::vector<HeaderRowItem>{group});
        ASSERT_EQ(AggValueFile::Fit(2, 2, 3, "HZBDATA.03A", data), 1);
        AggValueFile file;
        ASSERT_EQ(file.Open("HZBDATA.03A", data, true), AggValueFile::State::Open);
        for (int n = 1; n <= 3; ++n) {
            const std::vector<double> cells{n * 10.0 + 1, n * 10.0 + 2, n * 10.0 + 3, n * 10.0 + 4};
            ASSERT_TRUE(file.WriteUnit(n, cells));
        }
        ASSERT_TRUE(file.Close());
        FloatingTableFile floatingFile('F', 2);
        const int subtotal = floatingFile.AppendSubtotal(1, Gb("一组"));
        floatingFile.SetValue(subtotal, 0, 7);
        ASSERT_TRUE(floatingFile.Write(FloatingTableFile::Name('F', 1, 3, 'B'), data));
        ::sumbrant::RegisterSumbrantForms();
    }

    // Sweeps the catalogue's command, or the form's button, each run in a fresh main window.
    void Sweep(const CatalogueCommand& command) {
        const std::string install = Context().InstallRoot;
        const auto sweep = command.button.empty() ? &test::RunCommandSweep : &test::RunFormButtonSweep;
        sweep(
            command, {machine.Host("C:\\QV3\\"), machine.Host(AggFolder(Context().CurrentTask))},
            [&]() -> QWidget* {
                Context() = TaskContext{};
                Context().InstallRoot = install;
                MakeWindow();
                return window.get();
            },
            [&] {
                window.reset();
                QVH = nullptr;
            },
            {{machine.Host("C:\\QV3\\CONFIG.QVH"),
              {test::HeaderField::UserInteger1, 0, "no current task chosen yet, as on a fresh install"}}},
            // The current task, where the task manager stores the person's choice.
            {{machine.Host("C:\\QV3\\CONFIG.QVH"), test::HeaderField::UserInteger1}}, {});
    }
};

TEST_P(SumbrantCommandSweepTest, SaysWhatDidNotReadOrShowsAsWithoutFaults) { Sweep(*GetParam()); }

// The buttons of the commands' forms that no sweep of their own runs, pressed in the form.
class SumbrantFormButtonSweepTest : public SumbrantCommandSweepTest {};

TEST_P(SumbrantFormButtonSweepTest, SaysWhatDidNotReadOrShowsAsWithoutFaults) { Sweep(*GetParam()); }

std::string CommandName(const ::testing::TestParamInfo<const CatalogueCommand*>& info) {
    return test::CommandSweepName(*info.param);
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, SumbrantCommandSweepTest, ::testing::ValuesIn(test::SweptWindowCommands(CatalogueProgram::Sumbrant)), CommandName);
INSTANTIATE_TEST_SUITE_P(EveryButton, SumbrantFormButtonSweepTest,
                         ::testing::ValuesIn(test::SweptFormButtons(CatalogueProgram::Sumbrant)), CommandName);

}  // namespace
}  // namespace qv::sumbrant
