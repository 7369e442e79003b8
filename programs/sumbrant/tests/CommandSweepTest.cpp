// Every command of Sumbrant's main window, started from its menu on a small aggregation task (a
// fixed and a floating table, three running units, one month's figures, a single table, and for
// 装入新任务's 确定 an in/out folder with a package of another task), with each file call failing in
// turn and each file damaged: it says which file did not read, or shows what a clean run shows.
// The catalogue of commands is held to the window's command table.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <QtCore/QScopeGuard>
#include <QtGui/QAction>

#include "aggregation/core/context/AggregationTask.h"
#include "aggregation/core/formula/AggFormulaCompiler.h"
#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/shell/MainCommands.h"
#include "aggregation/shell/TDialUpGet.h"
#include "aggregation/shell/TPICK_RW.h"
#include "aggregation/core/units/RunningUnitRules.h"
#include "aggregation/shell/tests/SumbrantFixture.h"
#include "aggregation/single/SingleTableDirectoryFile.h"
#include "aggregation/single/tests/SingleTableFixture.h"
#include "aggregation/tables/data/AggValueFile.h"
#include "aggregation/tables/data/FloatingTableFile.h"
#include "core/archive/PackedFileArchive.h"
#include "core/context/TaskRecord.h"
#include "core/inout/InOutPaths.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "core/tasks/TaskList.h"
#include "testing/TaskListBuilder.h"
#include "platform/text/Gb2312.h"
#include "programs/sumbrant/SumbrantForms.h"
#include "testing/CommandCatalogue.h"
#include "testing/CommandSweep.h"
#include "testing/ReadFaultSweep.h"
#include "testing/SecondProgramSweep.h"
#include "testing/SendingRoads.h"

namespace qv::sumbrant {
namespace {

using test::CatalogueCommand;
using test::CatalogueProgram;

constexpr std::string_view kOutFolder = "C:\\HZOUT\\";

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
        // For the set manager's buttons: a set of monthly tasks that last year's task is in.
        if (GetParam()->form.find("TJGL") != std::string_view::npos) {
            WriteAggSets({test::MakeSet("汇总集", "HZ", kPeriodMonthly)});
            WriteAggTasks({Context().CurrentTask, test::MakeTask("汇总乙", 'C', "HZB", kPeriodMonthly, "2003", "HZ")}, 1, 3);
        }
        // The tasks' own records, by which 寻找 finds them again: last year's, under the install
        // root, first by identifier, where the list keeps the newest year first.
        if (GetParam()->form.find("TXZRW") != std::string_view::npos) {
            const TaskRecord last = test::MakeTask("汇总乙", 'C', "HY", kPeriodMonthly, "2003", "", kLocationInstallRoot);
            CreateAggTaskFolders(last);
            ASSERT_TRUE(WriteTaskCopy(Context().CurrentTask, AggFolder(Context().CurrentTask)));
            ASSERT_TRUE(WriteTaskCopy(last, AggFolder(last)));
        }
        const std::string para = Context().ParaFolder;
        const std::string data = Context().DataFolder;
        std::vector<TableParamRecord> tables{AggTable("固定表", "R1", 'X', 2, 2), AggTable("浮动表", "R2", 'F', 1, 2)};
        // For the C editor's 运算: a table of floating columns, the third.
        const std::string_view path = GetParam()->path;
        const bool columnEditor = path.starts_with("数据编辑/汇总表管理/编辑/C类表");
        const bool floatingEditor = columnEditor || path.starts_with("数据编辑/汇总表管理/编辑/F类表");
        if (columnEditor) tables.push_back(AggTable("列浮动表", "R3", 'C', 2, 1));
        test::WriteItems(para, kAggregationTableDirectory, kTableParamLength, tables);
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
        // For the audit report's buttons: a rule every unit breaks, so that the report has lines;
        // for the formula source's 确定, a table whose audit formulas it copies; for the fixed
        // table's 运算, an audit that asks about the figures computed before they are saved.
        if (GetParam()->form.find("TErrOut") != std::string_view::npos || GetParam()->form.find("TREAD_GS") != std::string_view::npos ||
            path == "数据编辑/汇总表管理/运算") {
            machine.WriteFile(para + "HZBRLTJG.04A", Compiled("A(1,1)>A(2,1)", 1) + "\r\n" + Gb("一大于二") + "\r\nA(1,1);A(2,1)\r\n");
        }
        // A statistics result of months 1 to 3: the forms that offer the period results list it,
        // so that a DATA that did not list shows as what it is.
        std::filesystem::copy_file(machine.Host(data + "HZBDATA.03A"), machine.Host(data + "01-03.HZA"));
        FloatingTableFile floatingFile('F', 2);
        const int subtotal = floatingFile.AppendSubtotal(1, Gb("一组"));
        floatingFile.SetValue(subtotal, 0, 7);
        ASSERT_TRUE(floatingFile.Write(FloatingTableFile::Name('F', 1, 3, 'B'), data));
        if (floatingEditor) WriteFloatingEditorsFiles(columnEditor);
        // For the fixed table's 运算, in the editor and the outside-data editor: a compute that
        // changes every unit.
        if (path == "数据编辑/汇总表管理/运算" || path == "数据编辑/汇总表管理/编辑/外部数据/运算") {
            machine.WriteFile(para + "HZBCMPJG.04A", Compiled("A(2,2)=A(1,1)+A(1,2)", 2) + "\r\n");
        }
        // A single table with no result yet: 单表管理 offers a new one, named at a prompt.
        const std::string sing = Context().SingFolder;
        TableParamRecord single = test::SingleRecord("收支单表", 2, 3, 'Y');
        single.ReportNumber = "D01";
        ASSERT_TRUE(WriteSingleTable(sing, 1, single));
        test::WriteItems(sing, "DBBHBT.001", kHeaderColumnItemLength,
                         std::vector<HeaderColumnItem>{test::SingleColumn("项目", 'W', 20), test::SingleColumn("行次", 'L', 4),
                                                       test::SingleColumn("金额", 'F', 12, 2), test::SingleColumn("数量", 'F', 10),
                                                       test::SingleColumn("备注", 'C', 8)});
        test::WriteItems(sing, "DBBZBT.001", kHeaderRowItemLength,
                         std::vector<HeaderRowItem>{test::SingleRow("收入", "1", 2), test::SingleRow("支出", "2")});
        // For 装入新任务's 确定 (the other forms keep offering no target): an in/out folder
        // holding a package of another task, which it installs.
        std::filesystem::create_directories(machine.Host(kOutFolder));
        std::vector<std::string> members;
        for (const auto& entry : std::filesystem::directory_iterator(machine.Host(para))) {
            members.push_back(entry.path().filename().string());
        }
        std::sort(members.begin(), members.end());
        if (GetParam()->path == "装入与卸出/装入新任务/确定") {
            ASSERT_TRUE(WriteInOutPaths({std::string(kOutFolder)}));
            ASSERT_EQ(PackFiles(members, para, "PK1.HPR", kOutFolder,
                                test::MakeTask("包任务", 'C', "PK1", kPeriodMonthly, "2004")),
                      1);
        }
        // For the upload folder's list: the in/out folder holding a file to delete.
        // An unload's target: the in/out folder.
        if (GetParam()->path.ends_with("/开始卸出")) ASSERT_TRUE(WriteInOutPaths({std::string(kOutFolder)}));
        if (GetParam()->form.find("TPICKFILE") != std::string_view::npos) {
            ASSERT_TRUE(WriteInOutPaths({std::string(kOutFolder)}));
            machine.WriteFile(std::string(kOutFolder) + "SB01.03A", "");  // listed, never read: nothing to damage
        }
        // The files the buttons make or replace: a new single result, the blocks
        // written at a prompt, and the installed task's parameters, unpacked in TEMP first (in the unpack's
        // own work folder there, then in the install's, each of a fresh name).
        const std::string temp = Context().InstallRoot + "TEMP\\";
        const std::string installed = Context().InstallRoot + Gb("汇总任务") + "\\PK1.QH3\\";
        made = {machine.Host(sing + "DBJG03.001"), machine.Host(temp + "MXB.BLK"),
                machine.Host(temp + "DW.BLK"), machine.Host(installed + "CONFIG.OLD"),
                // ... and the single table's directory and headers, which 单表管理's 定义 saves.
                machine.Host(sing + "BT.DBB"), machine.Host(sing + "DBBHBT.001"), machine.Host(sing + "DBBZBT.001")};
        for (const std::string& member : members) {
            made.push_back(machine.Host(temp) / test::kAnyWorkFolder / member);
            made.push_back(machine.Host(temp) / test::kAnyWorkFolder / test::kAnyWorkFolder / member);
            made.push_back(machine.Host(installed + "PARA\\" + member));
        }
        // The files the dialogs of 读文件 and 浏览文件 choose, in folders where the sweep damages
        // them too; only where a dialog chooses them, so that no other sweep damages them for
        // nothing.
        if (GetParam()->dialogs.find("YXDW.BLK") != std::string_view::npos) {
            ASSERT_TRUE(WriteRunningUnitWorkBlock("C:\\QV3\\", {{Gb("外单位甲"), "W1", 0}, {Gb("外单位乙"), "W2", 0}}));
            std::filesystem::rename(machine.Host("C:\\QV3\\LSWJ"), machine.Host("C:\\QV3\\YXDW.BLK"));
        }
        if (GetParam()->dialogs.find("SEND.03A") != std::string_view::npos) {
            ASSERT_EQ(AggValueFile::Fit(2, 2, 3, "SEND.03A", AggFolder(Context().CurrentTask)), 1);
        }
        ::sumbrant::RegisterSumbrantForms();
    }

    // What the floating tables' editors' 运算 works on, beyond the F table's file of the first
    // unit: the F table's column header, and a compute that changes every record, of the F table
    // or (`columns`) of the C table, with its headers and its first unit's file.
    void WriteFloatingEditorsFiles(bool columns) {
        const std::string para = Context().ParaFolder;
        test::WriteItems(para, "HZBHBT.04B", kHeaderColumnItemLength,
                         std::vector<HeaderColumnItem>{{Gb("企业"), 1, 0, 'W', 20}, {Gb("序号"), 1, 0, 'L', 4},
                                                       {Gb("收入"), 1, 2, 'F', 12}, {Gb("支出"), 1, 2, 'F', 12}});
        if (columns) {
            test::WriteItems(para, "HZBZBT.04C", kHeaderRowItemLength,
                             std::vector<HeaderRowItem>{{Gb("行1"), "1", 1, 0}, {Gb("行2"), "2", 1, 0}});
            test::WriteItems(para, "HZBHBTC.04C", kHeaderColumnItemLength,
                             std::vector<HeaderColumnItem>{{Gb("项目"), 1, 0, 'W', 20}, {Gb("行次"), 1, 0, 'L', 4},
                                                           {Gb("组1"), 1, 0, 'F', 10}});
            FloatingTableFile file('C', 2);
            const auto record = [&](int field, const char* text, double first) {
                const int i = file.AppendSubtotal(1, Gb(text));
                file.SetGroupField(i, field);
                file.SetValue(i, 0, first);
                file.SetValue(i, 1, first + 2);
            };
            record(-1, "组1", 8);
            record(1, "一厂", 3);
            ASSERT_TRUE(file.Write(FloatingTableFile::Name('C', 1, 3, 'C'), Context().DataFolder));
        }
        const std::string t = columns ? "C" : "B";
        machine.WriteFile(para + "HZBCMPJG.04" + t, Compiled(t + "(2)=" + t + "(1)*3", 2) + "\r\n");
    }

    // `formula` compiled against the task's tables: kind 1 an audit rule, 2 a compute.
    static std::string Compiled(std::string formula, int kind) {
        AggFormulaCompiler compiler;
        ResetAggFormulaCompiler(compiler);
        LoadAggTableSizes(compiler, 0, true);
        std::string compiled;
        EXPECT_EQ(CompileAggFormula(compiler, formula, compiled, kind), 1) << formula;
        return compiled;
    }

    // Sweeps the catalogue's command, or the form's button, each run in a fresh main window; a
    // button of the window itself is worked by `press`.
    void Sweep(const CatalogueCommand& command, const std::function<void(QWidget*)>& press = {}) {
        std::vector<test::LegitimateHeader> legitimate = {
            {machine.Host("C:\\QV3\\CONFIG.QVH"),
             {test::HeaderField::UserInteger1, 0, "no current task chosen yet, as on a fresh install"}}};
        if (command.dialogs.find("YXDW.BLK") != std::string_view::npos) {
            legitimate.push_back({machine.Host("C:\\QV3\\YXDW.BLK"),
                                  {test::HeaderField::UserInteger1, 0,
                                   "a kindless block, as the header pages write them: its texts are taken as names"}});
        }
        test::RunCatalogueSweep(
            command, press, SweptFolders(), NewWindow(), [this] { DropWindow(); }, legitimate,
            // The current task, where the task manager stores the person's choice.
            {{machine.Host("C:\\QV3\\CONFIG.QVH"), test::HeaderField::UserInteger1},
             // ... and the period, which over a period said damaged is fitted to the task's kind.
             {machine.Host("C:\\QV3\\CONFIG.QVH"), test::HeaderField::UserInteger2, true}},
            made);
    }

    std::vector<std::filesystem::path> SweptFolders() const {
        return {machine.Host("C:\\QV3\\"), machine.Host(AggFolder(Context().CurrentTask)), machine.Host(kOutFolder)};
    }
    // A fresh main window and task picker, as the program starts.
    std::function<QWidget*()> NewWindow() {
        return [this, install = Context().InstallRoot]() -> QWidget* {
            Context() = TaskContext{};
            Context().InstallRoot = install;
            MakeWindow();
            picker = ui::NewForm<TPICK_RW>();
            PICK_RW = picker.get();
            roads.Start();
            return window.get();
        };
    }
    void DropWindow() {
        roads.End();
        window.reset();
        QVH = nullptr;
        picker.reset();
        PICK_RW = nullptr;
    }

    std::vector<std::filesystem::path> made;
    std::unique_ptr<TPICK_RW> picker;
    // The dial-up logon and the modem dialog the program makes at its start, for the rows that
    // dial through them.
    test::SendingRoads<TDialUpGet> roads;
};

TEST_P(SumbrantCommandSweepTest, SaysWhatDidNotReadOrShowsAsWithoutFaults) { Sweep(*GetParam()); }

// The buttons of the commands' forms that no sweep of their own runs, pressed in the form.
class SumbrantFormButtonSweepTest : public SumbrantCommandSweepTest {};

TEST_P(SumbrantFormButtonSweepTest, SaysWhatDidNotReadOrShowsAsWithoutFaults) { Sweep(*GetParam()); }

std::string CommandName(const ::testing::TestParamInfo<const CatalogueCommand*>& info) {
    return test::CommandSweepName(*info.param);
}

// The main window's own buttons: 改变任务 takes the picker's choice (the month menu it pops up
// closed unchosen), 月份 chooses April.
class SumbrantWindowButtonSweepTest : public SumbrantCommandSweepTest {};

TEST_P(SumbrantWindowButtonSweepTest, SaysWhatDidNotReadOrShowsAsWithoutFaults) {
    Sweep(*GetParam(), test::WindowButtonPress(*GetParam()));
}

std::string WindowButtonName(const ::testing::TestParamInfo<const CatalogueCommand*>& info) {
    return test::WindowButtonName(*info.param);
}

// Every command and button of the catalogue that commits files or writes back what it showed,
// with another program saving beside it (in place, whole, a new file, the run's new targets) as
// each commit starts, each button is pressed and the run's progress takes its first step: the save
// is on disk afterwards, refused while the run holds or claims the file, or the run says the file
// is in use.
class SumbrantSecondProgramSweepTest : public SumbrantCommandSweepTest {};

// The saves rows still lose, not yet mended: row, way, file (below the machine root; a new
// file's folder ends in '/') and why. Each must still be lost, and its line goes once it is kept.
using enum test::SaveWay;
const std::vector<test::StillLosesASave> kStillLoseASave = {};

TEST_P(SumbrantSecondProgramSweepTest, NoSaveOfAnotherProgramIsLost) {
    const std::string_view path = GetParam()->path;
    // The value and single tables move on floppies alone: a drive A:, outside the swept folders.
    if (path.starts_with("装入与卸出/汇总数据装卸/") || path.starts_with("装入与卸出/单表装卸/")) (void)machine.Drive('A');
    // An upload is made into the in/out folder.
    if (path == "数据处理/上报文件管理/产生上报文件") ASSERT_TRUE(WriteInOutPaths({std::string(kOutFolder)}));
    // 连接 dials through the pppd stand-in, whose call fails, from the logon form the program
    // makes at its start, and stores the password kept whatever the call does; 结束 of the modem
    // dialog stores the modem choice it showed, saying what it did not store through the prompt
    // the start-up gives it.
    roads.For(*GetParam(), machine, DialUpGet);
    DialUpPrompt() = [](int kind, const std::string& gbText) { ShowPrompt(kPromptPlain, kind, "%s", gbText.c_str()); };
    const auto dropPrompt = qScopeGuard([] { DialUpPrompt() = nullptr; });
    // A load finds the package its unload made of the fixture's files, in the in/out folder.
    if (test::IsLoad(*GetParam())) {
        ASSERT_TRUE(WriteInOutPaths({std::string(kOutFolder)}));
        test::UnloadBeforeALoad(*GetParam(), NewWindow(), [this] { DropWindow(); });
    }
    test::RunCatalogueSecondProgramSweep(*GetParam(), SweptFolders(), NewWindow(), [this] { DropWindow(); }, kStillLoseASave);
}

TEST(SumbrantSecondProgramSweepListTest, EachRowThatStillLosesASaveIsARowOfTheSweep) {
    test::ExpectEachLineNamesARow(CatalogueProgram::Sumbrant, kStillLoseASave);
}

INSTANTIATE_TEST_SUITE_P(EveryRow, SumbrantSecondProgramSweepTest, ::testing::ValuesIn(test::SecondProgramSweepRows(CatalogueProgram::Sumbrant)),
                         [](const auto& info) { return test::SecondProgramSweepName(*info.param); });

INSTANTIATE_TEST_SUITE_P(EveryWindowButton, SumbrantWindowButtonSweepTest,
                         ::testing::ValuesIn(test::RowsSweptBy(CatalogueProgram::Sumbrant,
                                                               "SumbrantWindowButtonSweepTest.SaysWhatDidNotReadOrShowsAsWithoutFaults")),
                         WindowButtonName);
INSTANTIATE_TEST_SUITE_P(EveryCommand, SumbrantCommandSweepTest, ::testing::ValuesIn(test::SweptWindowCommands(CatalogueProgram::Sumbrant)), CommandName);
INSTANTIATE_TEST_SUITE_P(EveryButton, SumbrantFormButtonSweepTest,
                         ::testing::ValuesIn(test::SweptFormButtons(CatalogueProgram::Sumbrant)), CommandName);

}  // namespace
}  // namespace qv::sumbrant
