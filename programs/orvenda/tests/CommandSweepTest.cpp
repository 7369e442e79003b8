// Every command of Orvenda's main window, started from its menu on a small task (two tables, a
// database and two code libraries), with each file call failing in turn and each file
// damaged: it says which file did not read, or shows what a clean run shows. The catalogue of
// commands is held to the window's command table, so a command added there cannot be left out.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <QtGui/QAction>

#include "analysis/estimation/EstimationResults.h"
#include "analysis/estimation/EstimationTables.h"
#include "analysis/simple/SimpleTableFiles.h"
#include "analysis/simple/SimpleTableRun.h"
#include "analysis/statistics/StatisticsTotalsFile.h"
#include "codelib/tests/CodeLibraryFixture.h"
#include "core/context/TaskContext.h"
#include "core/database/AuditReportFile.h"
#include "core/inout/InOutPaths.h"
#include "core/layout/AggregationFiles.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/ValueFile.h"
#include "core/layout/PrintLayoutItem.h"
#include "core/layout/TableParamRecord.h"
#include "codelib/CodeLibraryLayout.h"
#include "core/archive/PackedFileArchive.h"
#include "core/blocks/ItemRecords.h"
#include "core/clipfiles/DataGridClipFile.h"
#include "core/clipfiles/ParaClipFile.h"
#include "core/conditions/ConditionFile.h"
#include "core/text/FormatText.h"
#include "core/shell/FormEntries.h"
#include "core/shell/MainCommands.h"
#include "core/shell/TPICK_RW.h"
#include "core/shell/TQVF.h"
#include "core/store/r_open.h"
#include "core/tasks/ScopedTaskFolders.h"
#include "core/tasks/TaskList.h"
#include "core/tasks/TaskPaths.h"
#include "exchange/modemform/TDialUpGet.h"
#include "platform/text/Gb2312.h"
#include "platform/text/RecordBytes.h"
#include "platform/ui/TForm.h"
#include "platform/files/WorkNames.h"
#include "programs/orvenda/OrvendaForms.h"
#include "tables/dbmanage/MergeWork.h"
#include "tables/retrievalform/RetrievalFormulas.h"
#include "testing/CommandCatalogue.h"
#include "testing/CommandSweep.h"
#include "testing/EstimationTaskBuilder.h"
#include "testing/MachineRoot.h"
#include "testing/ReadFaultSweep.h"
#include "testing/RecordingProgress.h"
#include "testing/SecondProgramSweep.h"
#include "testing/SendingRoads.h"
#include "testing/TaskListBuilder.h"
#include "testing/UnitDatabaseWithCodes.h"
#include "testing/UnitTaskBuilder.h"

namespace qv::orvenda {
namespace {

using test::CatalogueCommand;
using test::CatalogueProgram;

// The sample task's databases hold 13 value fields: table A's 3 x 3, then table B's 2 x 2.
constexpr int kValueFields = 13;

TEST(OrvendaCommandCatalogueTest, HoldsEveryCommandOfTheMainWindowAndNoOther) {
    std::vector<test::WindowCommand> table;
    for (const MainCommand& command : MainCommands()) table.push_back({command.menu, command.entry, command.caption});
    test::ExpectCatalogueHolds(CatalogueProgram::Orvenda, table);
}

class OrvendaCommandSweepTest : public test::MachineRootTest,
                                public ::testing::WithParamInterface<const CatalogueCommand*> {
protected:
    void SetUp() override {
        // A task deleted goes into the desktop's trash: the one under the machine root.
        if (const char* old = std::getenv("XDG_DATA_HOME")) dataHome = old;
        ::setenv("XDG_DATA_HOME", (machine.Root() / "home-data").c_str(), 1);
        std::filesystem::create_directories(machine.Drive('C') / "QV3" / "TEMP");
        test::MakeUnitTaskCurrent(3);
        test::WriteSampleUnitTask();
        (void)test::WriteUnitDatabase("QY", 2, [](int unit, int field) { return unit * 100.0 + field; });
        test::WriteCodeLibrary(Context().CodeFolder, "QY.04C", CodeLibraryLayout::OfCurrentTask(),
                               {{"U0001", Gb("单位1")}, {"U0002", Gb("单位2")}});
        // A second library sharing both codes, so that a merge finds two groups of duplicates, and
        // whose names are in another order than the codes, so that a sort by them moves units.
        test::WriteCodeLibrary(Context().CodeFolder, "QZ.04C", CodeLibraryLayout::OfCurrentTask(),
                               {{"U0001", Gb("乙1")}, {"U0002", Gb("丙2")}, {"U0003", Gb("单位3")}});
        // The file 浏览文件 chooses, in the task folder, where the sweep damages it too; only
        // where a dialog chooses it, so that no other sweep damages it for nothing.
        if (GetParam()->dialogs.find("SEND.04C") != std::string_view::npos) {
            test::WriteCodeLibrary("C:\\T.QF3\\", "SEND.04C", CodeLibraryLayout::OfCurrentTask(),
                                   {{"U0003", Gb("单位3")}});
        }
        // A code print format, so that the code tables print (a blank one too) in the clean run.
        ASSERT_TRUE(CodePrintFormatFile().Write({test::LayoutItem("企业代码表", 0, 'T', 0),
                                                 test::LayoutItem("代码", 1, 'C', 6, "Z1")}));
        // A result of both units, which 传输 writes into a unit of the database.
        ASSERT_TRUE(WriteStatisticsTotals("TJJG03.TJB", Context().JstjFolder,
                                          StatisticsTotals{2, 2, std::vector<double>(kValueFields, 7.0)}));
        // Last year's task, of another code structure, whose library 取基础代码库 converts.
        const TaskRecord source = test::MakeTask("来源任务", 'C', "S", kPeriodMonthly, "2003");
        CreateTaskFolders(source);
        {
            ScopedTaskFolders scope;
            ASSERT_TRUE(scope.PointAt(source));
            test::WriteCodeStructure({{"代码", 6, 0}, {"名称", 20, 0}});
            test::WriteCodeLibrary(Context().CodeFolder, "QY.03C", CodeLibraryLayout::OfCurrentTask(),
                                   {{"S00001", Gb("来源1")}, {"S00002", Gb("来源2")}});
        }
        AddWhatTheButtonWorksOn(*GetParam());
        // The tasks' own records, by which 寻找 finds them again: last year's first by identifier,
        // where the list keeps the newest year first.
        if (GetParam()->form.find("TXZRW") != std::string_view::npos) {
            ASSERT_TRUE(WriteTaskCopy(Context().CurrentTask, "C:\\T.QF3\\"));
            ASSERT_TRUE(WriteTaskCopy(source, "C:\\S.QF3\\"));
        }
        TaskList list;
        list.Tasks = {Context().CurrentTask, source};
        // For the set manager's buttons: a set of monthly tasks that last year's task is in.
        if (GetParam()->form.find("TJGL") != std::string_view::npos) {
            test::WriteTaskSets("C:\\QV3\\", {test::MakeSet("月报集", "YB", kPeriodMonthly)});
            list.Tasks[1].SetId = "YB";
        }
        // For the estimation tasks chosen across a year: the current task in a set, which offers it.
        if (GetParam()->button.find("XzRw") != std::string_view::npos) {
            test::WriteTaskSets("C:\\QV3\\", {test::MakeSet("月报集", "YB", kPeriodMonthly)});
            list.Tasks[0].SetId = "YB";
        }
        list.CurrentTaskNumber = 1;
        list.CurrentPeriod = 3;
        ASSERT_TRUE(WriteTaskList(kUnitTaskList, list));
        ::orvenda::RegisterOrvendaForms();
    }
    void TearDown() override {
        if (dataHome) {
            ::setenv("XDG_DATA_HOME", dataHome->c_str(), 1);
        } else {
            ::unsetenv("XDG_DATA_HOME");
        }
        window.reset();
        QVF = nullptr;
        Forms() = FormEntries{};
    }

    // What a button's clean run needs beyond the task to do its work, for the buttons only, so
    // that the other commands see the fixture they always saw.
    void AddWhatTheButtonWorksOn(const CatalogueCommand& command) {
        const auto presses = [&](std::string_view form) { return command.form.find(form) != std::string_view::npos; };
        const auto pressed = [&](std::string_view button) { return command.button.find(button) != std::string_view::npos; };
        // The databases a button makes, and the merge's work file: held as its files.
        const auto databases = [&](std::initializer_list<const char*> stems) {
            for (const char* stem : stems) {
                made.push_back(machine.Host(Context().DataFolder + stem + "." + CurrentYearDigits() + PeriodLetter()));
            }
        };
        if (presses("TDB_JK")) {
            databases({"U", "V", "U0001", "U0002"});
            // No code part checked against a meaning list, so that the library passes the audit
            // the form makes before it builds.
            test::WriteCodeStructure({{"单位代码", 10, 0}, {"单位名称", 36, 0}});
        }
        if (presses("TDB_GL") && pressed("#4")) databases({"QX"});
        if (presses("TDB_HB")) {
            made.push_back(machine.Host(Context().DataFolder + std::string(kMergeWorkFile)));
            databases({"HB", "U0001", "U0002", "U0003", "U0004"});
        }

        if (presses("TDB_HB")) {
            // A second database to merge: one that shares the unit U0002 with QY, which 剔除重户
            // drops; 按位存盘 takes every unit and refuses a shared one, so it merges one that
            // shares none.
            const bool everyUnit = pressed("Awjk");
            (void)test::WriteUnitDatabaseWithCodes("QZ", 2, [](int unit, int field) { return unit * 1000.0 + field; },
                                                   everyUnit ? std::vector<std::string>{"U0003", "U0004"}
                                                             : std::vector<std::string>{"U0002", "U0003"});
        }
        if (presses("TDB_GL") && pressed("#4")) {
            // A text of TEMP for 数据转入, of a database not there yet. Three lines of a length, so
            // that a cut in the middle falls inside a line: a text cut between two lines is a
            // whole shorter text, which nothing can tell from one.
            machine.WriteFile("C:\\QV3\\TEMP\\QX.ASI", "U0007," + Gb("单位7") + ",5,6\r\nU0008," + Gb("单位8") +
                                                          ",7,8\r\nU0009," + Gb("单位9") + ",9,1\r\n");
        }
        // The exchange files the grids paste from.
        if (pressed("Ctrl+V")) {
            if (presses("TFHBBJ")) {
                DataGridClip block;
                block.rows = 1;
                block.cols = 2;
                block.values = {4.5, 6.25};
                machine.WriteFile("C:\\QV3\\TEMP\\" + std::string(kDataGridClipFileName), EncodeDataGridClip(block));
            }
            const std::string clip = presses("TDMBJ") ? std::string(kCodeEditorClipFile) : std::string(kParaClipFileName);
            if (!presses("TFHBBJ")) machine.WriteFile("C:\\QV3\\TEMP\\" + clip, EncodeParaClip(0, 1, {"U0009|" + Gb("单位9")}));
        }
        // The criteria file of TEMP that the criteria forms' 读文件 reads: criteria that show, so
        // that a file that did not read cannot pass for one read.
        if (pressed("Readfile Edit=TJ ")) {
            ConditionRecord criteria;
            ::orvenda::PutFieldText(criteria.Condition, "A(1,1)>100");
            ::orvenda::PutFieldText(criteria.Comment, Gb("读回的条件"));
            ::orvenda::PutFieldText(criteria.ResultName, "TJ");
            ASSERT_TRUE(WriteConditionFile({"C:\\QV3\\TEMP\\", "TJ.TJK"}, criteria));
        }
        // The audit's report, which its error list reads back.
        if (presses("TErrOut")) made.push_back(machine.Host(AuditReportFile::Path()));
        // The meanings' text, made by 写文本.
        if (pressed("WriteTxt")) {
            for (int field = 1; field <= 3; ++field) made.push_back(machine.Host("C:\\QV3\\TEMP\\" + FormatText("%03d.TXT", field)));
        }
        // The sum's work files in DATA: the index and its keys, the sort's, the summed units.
        if (presses("TCX_QHJ") && command.button.ends_with(" OK") && !pressed("Edit=")) {
            for (const char* name : {"INX", "INXKEY", "JSJGZ", "MFIL.001", "MFIL.002", "$$LS", "LSSJK"}) {
                made.push_back(machine.Host(Context().DataFolder + name));
            }
        }
        // The query's print file, made and removed by 打印.
        if (presses("TDB_CX") && pressed("PRN")) made.push_back(machine.Host(Context().DataFolder + std::string(files::kPrintCopyName)));
        // 简表装卸's delete tab lists the simple table and its result.
        if ((presses("TJBBGL") && (pressed("AllChiose") || pressed("#3") || presses("TJBBBJ"))) ||
            (command.path.starts_with("装入与卸出/简表装卸/") && pressed("XZBB"))) {
            WriteSimpleTableOfQY();
        }
        if (presses("TCSBGL") && (pressed("#4") || presses("TCSBBJ"))) WriteEstimationTableWithResult();
        if (presses("TCSB_CS")) {
            // A table that takes each unit's first value, whose result of QY the run makes.
            const TableParamRecord table = test::WriteEditorTable(1, 'X');
            ASSERT_EQ(test::SaveExtractionFormulas(1, table, {"AA(1,1)=A(1,1)"}), 0);
            made.push_back(machine.Host(Context().AnalFolder + ResultFileName(DefaultResultStem("", Context().CurrentPeriod), 1)));
        }
        if (pressed("XzRw")) {
            // The definition's table across the tasks of the year.
            TableParamRecord table = test::WriteEditorTable(1, 'X');
            table.ValueA = kScopeSameYear;
            ASSERT_TRUE(WriteEstimationTable(1, table));
        }
        if (command.path.ends_with("/开始卸出")) {
            // An unload's target: an in/out folder inside the swept install root.
            ASSERT_TRUE(WriteInOutPaths({"C:\\QV3\\UP\\"}));
            std::filesystem::create_directories(machine.Host("C:\\QV3\\UP\\"));
        }
        if (presses("TRQYSJ")) {
            // An in/out folder holding U0001's upload, with values for both tables.
            ASSERT_TRUE(WriteInOutPaths({"C:\\QV3\\UP\\"}));
            std::filesystem::create_directories(machine.Host("C:\\QV3\\UP\\"));
            machine.WriteFile("C:\\QV3\\UP\\U0001.03Z", "U0001\r\n" + Gb("单位1") + "\r\n");
            WriteUploadValues("U0001.03A", 3, 3);
            WriteUploadValues("U0001.03B", 2, 2);
            // The read-in replaces the database whole: an open of it to write is a write.
            if (pressed("OK")) databases({"QY"});
        }
    }
    // A simple table of each unit's name and first two values, and its result of QY, which
    // 简表管理 prints.
    void WriteSimpleTableOfQY() {
        const std::string& jstj = Context().JstjFolder;
        test::WriteItemFile(jstj, "BT.JBB", kTableParamLength, std::vector{test::BaseTable("简表", 0, 3, 'Y')});
        test::WriteItemFile(jstj, SimpleTableFileName(kSimpleHeaderStem, 1), kHeaderColumnItemLength,
                            std::vector{test::ColumnItem("名称", 1, 'W', 10), test::ColumnItem("序号", 1, 'L', 4),
                                        test::ColumnItem("收入", 1, 'F', 12, 2), test::ColumnItem("户数", 1, 'N', 8, 0)});
        machine.WriteFile(jstj + SimpleTableFileName(kSimpleCompiledStem, 1), "[Z2]\r\n[#001]\r\n[#002]\r\n");
        SimpleTableRun run;
        test::RecordingProgress progress;
        run.GenerateSimpleTables({1}, {"QY." + CurrentYearDigits() + PeriodLetter()}, progress);
        ASSERT_TRUE(std::filesystem::exists(machine.Host(jstj + SimpleTableFileName("QY", 1))));
    }
    // An estimation table of three rows and columns, its compute formula and its result A, which
    // 报表定义 and the result editor open.
    static void WriteEstimationTableWithResult() {
        const TableParamRecord table = test::WriteEditorTable(1, 'X');
        test::SaveComputeFormulas(1, table, {"ST(1,3)=ST(1,1)+ST(1,2)"});
        FixedResult result;
        result.Rows = 3;
        result.Columns = 3;
        result.Values = {1.25, 2, 3, 4, 5, 6, 7, 8, 9};
        ASSERT_TRUE(WriteFixedResult("A.001", Context().AnalFolder, result));
    }
    // A monthly aggregation task, the current one of Sumbrant's list, of two running units and
    // two tables the size of WriteEstimationTableWithResult's (two, so that what another program
    // types into the last one a list read is not the first one's size): its PARA and DATA.
    std::vector<std::filesystem::path> WriteAggregationTask() {
        const TaskRecord agg = test::MakeTask("汇总任务", 'C', "H", kPeriodMonthly, "2004");
        TaskList list;
        list.Tasks = {agg};
        list.CurrentTaskNumber = 1;
        list.CurrentPeriod = 3;
        EXPECT_TRUE(WriteTaskList(kAggTaskList, list));
        std::string para, data;
        AggTaskPaths(agg, para, kParaPath);
        AggTaskPaths(agg, data, kDataPath);
        std::filesystem::create_directories(machine.Host(para));
        std::filesystem::create_directories(machine.Host(data));
        test::WriteItemFile(para, std::string(kRunningUnitFile), kRunningUnitRecordLength,
                            std::vector<RunningUnitRecord>{{Gb("单位1"), ""}, {Gb("单位2"), ""}});
        TableParamRecord table;
        table.Structure = 'Y';
        table.Type = 'X';
        table.Rows = 3;
        table.Columns = 3;
        r_open directory(kAggregationTableDirectory, kModeCreate, kRecordVersion, kTypePlain, kTableParamLength, para);
        EXPECT_EQ(WriteTableParams(directory, 1, table), 1);
        EXPECT_EQ(WriteTableParams(directory, 2, table), 1);
        EXPECT_EQ(directory.Close(), 0);
        return {machine.Host(para), machine.Host(data)};
    }
    // An upload's value file of `rows` x `columns` values, none of them 0.
    static void WriteUploadValues(std::string_view name, int rows, int columns) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(rows * columns) * 8);
        for (int i = 0; i < rows * columns; ++i) le::PutDouble(bytes.data() + 8 * i, 11.0 + i);
        r_open file(name, kModeCreate, kRecordVersion, kTypePlain, 8, "C:\\QV3\\UP\\");
        ASSERT_TRUE(file.IsOpen());
        file.SetUserInt(kValueRowsUserInt, rows);
        file.SetUserInt(kValueColumnsUserInt, columns);
        ASSERT_EQ(file.WriteRecords(1, bytes.data(), rows * columns), rows * columns);
        ASSERT_EQ(file.Close(), 0);
    }

    // Sweeps the catalogue's command, or the form's button, each run in a fresh main window; a
    // button of the window itself is worked by `press`.
    void Sweep(const CatalogueCommand& command, const std::function<void(QWidget*)>& press = {}) {
        std::vector<test::LegitimateHeader> legitimate = {
            {machine.Host("C:\\QV3\\CONFIG.QVF"),
             {test::HeaderField::UserInteger1, 0, "no current task chosen yet, as on a fresh install"}}};
        // The statistics commands read the result; its count of units may be any number from 1.
        if (command.path.starts_with("数据应用/数据统计")) {
            legitimate.push_back({machine.Host(Context().JstjFolder + "TJJG03.TJB"),
                                  {test::HeaderField::UserInteger5, 65535,
                                   "the units a result counted: any number from 1, checked against nothing it holds"}});
        }
        test::RunCatalogueSweep(
            command, press, SweptFolders(), NewWindow(), [this] { DropWindow(); }, legitimate,
            // The current task, where the task manager stores the person's choice.
            {{machine.Host("C:\\QV3\\CONFIG.QVF"), test::HeaderField::UserInteger1},
             // ... and the period, which over a period said damaged is fitted to the task's kind.
             {machine.Host("C:\\QV3\\CONFIG.QVF"), test::HeaderField::UserInteger2, true}},
            MadeFiles());
    }

    std::vector<std::filesystem::path> SweptFolders() const {
        return {machine.Host("C:\\QV3\\"), machine.Host("C:\\T.QF3\\"), machine.Host("C:\\S.QF3\\")};
    }
    // A fresh main window and task picker, as the program starts.
    std::function<QWidget*()> NewWindow() {
        return [this, install = Context().InstallRoot]() -> QWidget* {
            Context() = TaskContext{};
            Context().InstallRoot = install;
            window = ui::NewForm<TQVF>();
            QVF = window.get();
            picker = ui::NewForm<TPICK_RW>();
            PICK_RW = picker.get();
            roads.Start();
            return window.get();
        };
    }
    void DropWindow() {
        roads.End();
        window.reset();
        QVF = nullptr;
        picker.reset();
        PICK_RW = nullptr;
    }

    // The libraries that the code library commands replace or make, the work files of a merge
    // (its units, their sorted codes, the sort's own), and the block the printed-header editor
    // writes at its prompt.
    std::vector<std::filesystem::path> MadeFiles() const {
        std::vector<std::filesystem::path> files;
        for (const char* name : {"QY.04C", "QZ.04C", "HB.04C", "U0001.04C", "U0002.04C", "NEW", "INX", "MFIL.002"}) {
            files.push_back(machine.Host(Context().CodeFolder + name));
        }
        files.push_back(machine.Host("C:\\QV3\\TEMP\\HBT.BLK"));
        files.insert(files.end(), made.begin(), made.end());
        return files;
    }

    std::unique_ptr<TQVF> window;
    std::unique_ptr<TPICK_RW> picker;
    std::vector<std::filesystem::path> made;
    std::optional<std::string> dataHome;
    // The dial-up logon and the modem dialog the program makes at its start, for the rows that
    // dial through them.
    test::SendingRoads<exchange::TDialUpGet> roads;
};

TEST_P(OrvendaCommandSweepTest, SaysWhatDidNotReadOrShowsAsWithoutFaults) { Sweep(*GetParam()); }

// The buttons of the commands' forms that no sweep of their own runs, pressed in the form.
class OrvendaFormButtonSweepTest : public OrvendaCommandSweepTest {};

TEST_P(OrvendaFormButtonSweepTest, SaysWhatDidNotReadOrShowsAsWithoutFaults) { Sweep(*GetParam()); }

std::string CommandName(const ::testing::TestParamInfo<const CatalogueCommand*>& info) {
    return test::CommandSweepName(*info.param);
}

// The main window's own buttons: 改变任务 takes the picker's choice (the month menu it pops up
// closed unchosen), 月份 chooses April.
class OrvendaWindowButtonSweepTest : public OrvendaCommandSweepTest {};

TEST_P(OrvendaWindowButtonSweepTest, SaysWhatDidNotReadOrShowsAsWithoutFaults) {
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
class OrvendaSecondProgramSweepTest : public OrvendaCommandSweepTest {};

// The saves rows still lose, not yet mended: row, way, file (below the machine root; a new
// file's folder ends in '/') and why. Each must still be lost, and its line goes once it is kept.
using enum test::SaveWay;
const std::vector<test::StillLosesASave> kStillLoseASave = {
    {"N31_AllChiose_OK_FileName_TOP_OK", Target, "C/T.QF3/DATA/TOP.043",
     "a result found missing at its look is not claimed: another program's file made there meanwhile is replaced unasked"},
    {"N31_AllChiose_OK_FileName_TOP_OK", Target, "C/T.QF3/DATA/TOP.JTJ", "the result's settings, the same way"},
    // An empty database or a library part written where its look found none: the look takes no
    // claim, and the commit puts the file over one another program made since.
    {"N13_Ppjk_Edit_U_OK", Target, "C/T.QF3/DATA/U.043", "an empty database found missing at its look is not claimed"},
    {"N13_AllChiose_Txjk_Edit_V_OK", Target, "C/T.QF3/DATA/V.043", "an empty database found missing at its look is not claimed"},
    {"N13_Awjk_Edit_5_OK", Target, "C/T.QF3/DATA/U0001.043", "an empty database found missing at its look is not claimed"},
    {"N13_Awjk_Edit_5_OK", Target, "C/T.QF3/DATA/U0002.043", "an empty database found missing at its look is not claimed"},
    {"N23_AllChiose_AllChiose_DelCH_Txjk_Edit_HB_OK", Target, "C/T.QF3/CODE/HB.04C",
     "a library saved where its look found none is not claimed"},
    {"N23_XZDB_Shift_Home_Awjk_Edit_5_OK", Target, "C/T.QF3/CODE/U0001.04C",
     "a library part saved where its look found none is not claimed"},
    {"N23_XZDB_Shift_Home_Awjk_Edit_5_OK", Target, "C/T.QF3/CODE/U0002.04C",
     "a library part saved where its look found none is not claimed"},
};

TEST_P(OrvendaSecondProgramSweepTest, NoSaveOfAnotherProgramIsLost) {
    // A load finds the package its unload made of the fixture's files, in the in/out folder: the
    // tables and results of the estimation and simple tables among them; 装入新任务 a package of
    // another task's parameters.
    const std::string_view path = GetParam()->path;
    const bool moves = path.ends_with("/开始卸出") || path.ends_with("/开始装入");
    if (moves && path.starts_with("装入与卸出/测算分析装卸/")) WriteEstimationTableWithResult();
    if (moves && path.starts_with("装入与卸出/简表装卸/")) WriteSimpleTableOfQY();
    // Those tables and the statistics results move on floppies alone: a drive A:, outside the
    // swept folders.
    if (moves && (path.starts_with("装入与卸出/测算分析装卸/") || path.starts_with("装入与卸出/简表装卸/") ||
                  path.starts_with("装入与卸出/统计结果装卸/"))) {
        (void)machine.Drive('A');
    }
    // A unit's codes saved: no code part checked against a meaning list, which the sample's
    // codes do not fit.
    if (path == "数据库管理/数据收集/改企业代码/存盘") test::WriteCodeStructure({{"单位代码", 10, 0}, {"单位名称", 36, 0}});
    // 连接 dials through the pppd stand-in, whose call fails, from the logon form the program
    // makes at its start, and stores the password kept whatever the call does; 结束 of the modem
    // dialog stores the modem choice it showed.
    roads.For(*GetParam(), machine, exchange::DialUpGet);
    if (test::IsLoad(*GetParam())) {
        ASSERT_TRUE(WriteInOutPaths({"C:\\QV3\\UP\\"}));
        std::filesystem::create_directories(machine.Host("C:\\QV3\\UP\\"));
        test::UnloadBeforeALoad(*GetParam(), NewWindow(), [this] { DropWindow(); });
    }
    if (path == "装入与卸出/装入新任务/确定") {
        std::vector<std::string> members;
        for (const auto& entry : std::filesystem::directory_iterator(machine.Host(Context().ParaFolder))) {
            members.push_back(entry.path().filename().string());
        }
        std::sort(members.begin(), members.end());
        ASSERT_EQ(PackFiles(members, Context().ParaFolder, "PK1.FPR", "C:\\QV3\\UP\\",
                            test::MakeTask("包任务", 'C', "PK1", kPeriodMonthly, "2004")),
                  1);
    }
    std::vector<std::filesystem::path> folders = SweptFolders();
    // 测算结果传递: table 1's result passed into the first unit of an aggregation task, whose
    // folders are swept too.
    if (path == "数据应用/测算表管理/测算结果传递") {
        WriteEstimationTableWithResult();
        const std::vector<std::filesystem::path> aggregation = WriteAggregationTask();
        folders.insert(folders.end(), aggregation.begin(), aggregation.end());
    }
    test::RunCatalogueSecondProgramSweep(*GetParam(), folders, NewWindow(), [this] { DropWindow(); }, kStillLoseASave);
}

TEST(OrvendaSecondProgramSweepListTest, EachRowThatStillLosesASaveIsARowOfTheSweep) {
    test::ExpectEachLineNamesARow(CatalogueProgram::Orvenda, kStillLoseASave);
}

INSTANTIATE_TEST_SUITE_P(EveryRow, OrvendaSecondProgramSweepTest, ::testing::ValuesIn(test::SecondProgramSweepRows(CatalogueProgram::Orvenda)),
                         [](const auto& info) { return test::SecondProgramSweepName(*info.param); });

INSTANTIATE_TEST_SUITE_P(EveryWindowButton, OrvendaWindowButtonSweepTest,
                         ::testing::ValuesIn(test::RowsSweptBy(CatalogueProgram::Orvenda,
                                                               "OrvendaWindowButtonSweepTest.SaysWhatDidNotReadOrShowsAsWithoutFaults")),
                         WindowButtonName);
INSTANTIATE_TEST_SUITE_P(EveryCommand, OrvendaCommandSweepTest, ::testing::ValuesIn(test::SweptWindowCommands(CatalogueProgram::Orvenda)), CommandName);
INSTANTIATE_TEST_SUITE_P(EveryButton, OrvendaFormButtonSweepTest,
                         ::testing::ValuesIn(test::SweptFormButtons(CatalogueProgram::Orvenda)), CommandName);

}  // namespace
}  // namespace qv::orvenda
