// What the estimation manager lists: table lines from the directory (empty slots, damaged
// records), results common to several tables without the definition files, file dates past
// 2000, and the aggregation tasks of the same period type with Sumbrant's current one.

#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "analysis/estimation/EstimationResults.h"
#include "analysis/estimationmanager/ManagerLists.h"
#include "core/context/TaskContext.h"
#include "core/picklists/FilePickList.h"
#include "core/store/r_open.h"
#include "core/tasks/TaskPaths.h"
#include "core/text/FormatText.h"
#include "testing/EstimationTaskBuilder.h"
#include "testing/FormTest.h"
#include "testing/TaskListBuilder.h"

namespace qv {
namespace {

using namespace test::form_names;

// Checks the functions that fill the manager's lists by calling them directly, without opening the
// form. Each test that needs files puts records or small files into the folders of a made-up task
// and compares the lists that come back, in content and order. Touch creates files that matter by
// name and date alone, and Names cuts a listing down to its file names. Texts are stored in GB2312
// and turned to UTF-8 for comparison.
class ManagerListsTest : public test::FormTest {
protected:
    void SetUp() override {
        // The task is made before the folder is copied, because AnalFolder has to be the one of
        // this task.
        tasks = test::MakeEstimationTasks(3);
        anal = Context().AnalFolder;
    }
    void Touch(const std::string& name) { test::WriteAnalLines(name, {"x"}); }
    static std::vector<std::string> Names(const std::vector<FileFindRecord>& files) {
        std::vector<std::string> names;
        for (const FileFindRecord& f : files) names.push_back(f.name);
        return names;
    }

    test::EstimationTasks tasks;
    std::string anal;
};

TEST_F(ManagerListsTest, TableLinesShowNumberReportNumberAndTitle) {
    struct Case {
        const char* main;
        const char* subtitle;
        const char* number;
        char structure;
        const char* line;
    };
    // "&1" gives way to the year. A blank subtitle counts as none, a real one wins over the main
    // title, and a report number stands before the title. With structure 0 the slot shows its
    // number alone, although a title and a report number are set.
    const Case cases[] = {
        {"&1年产值", "", "", 'Y', " 007.2004年产值"},
        {"&1年产值", "  ", "", 'Y', " 007.2004年产值"},
        {"主", "&1年分组", "", 'Y', " 007.2004年分组"},
        {"主", "", "CS-1", 'N', " 007.CS-1 主"},
        {"主", "", "CS-1", 0, " 007."},
    };
    for (const Case& c : cases) {
        TableParamRecord record;
        record.MainTitle = Gb(c.main);
        record.Subtitle = Gb(c.subtitle);
        record.ReportNumber = c.number;
        record.Structure = c.structure;
        EXPECT_EQ(Utf8(EstimationTableLine(7, record, "2004", 3)), c.line);
    }
}

TEST_F(ManagerListsTest, DirectoryRecordsThatCannotBeReadAreEmptySlots) {
    // Table 2 is left unwritten between 1 and 3. The directory must still return three records,
    // since a record's place gives its table number.
    test::WriteEstimationTable(1, test::EstimationTable('X', 1, 1, 0));
    test::WriteEstimationTable(3, test::EstimationTable('H', 1, 1, 0));
    std::vector<TableParamRecord> records = ReadEstimationDirectory();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_TRUE(records[0].IsDefined());
    EXPECT_FALSE(records[1].IsDefined());
    EXPECT_TRUE(records[2].IsDefined());
    // A directory of other records (a damaged or foreign file) lists slots only.
    std::filesystem::remove(machine.Host(anal + "BT.CSB"));
    // Two records of 100 bytes that are not table records: the list keeps their count, so the
    // slots can be shown, but none is defined. With the file gone the list is empty.
    test::WriteRecords(anal, "BT.CSB", 100, {std::string(100, 'Y'), std::string(100, 'Y')});
    records = ReadEstimationDirectory();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_FALSE(records[0].IsDefined());
    EXPECT_FALSE(ReadEstimationRecord(1).IsDefined());
    std::filesystem::remove(machine.Host(anal + "BT.CSB"));
    EXPECT_TRUE(ReadEstimationDirectory().empty());
}

TEST_F(ManagerListsTest, ResultsLeaveOutDefinitionsAndKeepOnlyNamesCommonToTheMarkedTables) {
    for (const char* name : {"CSJG03.001", "B.001", "A.001", "CSBHBT.001", "CSBGETJG.001", "CSBSTT##.001", "A.002", "CSJG03.002",
                             "CSJG03.003", "X.003"}) {
        Touch(name);
    }
    // The names come back sorted although they were created in another order. CSJG03 stays in the
    // list, so a name that begins with CS is not enough to make a definition file.
    EXPECT_EQ(Names(ListTableResults(1).value()), (std::vector<std::string>{"A.001", "B.001", "CSJG03.001"}));
    // B exists for table 1 only and drops out. With table 3 added A drops out too, and X.003 does
    // not appear because table 1 has no X.
    const int both[] = {1, 2};
    EXPECT_EQ(Names(ListTableResults(1, both).value()), (std::vector<std::string>{"A.001", "CSJG03.001"}));
    const int three[] = {1, 2, 3};
    EXPECT_EQ(Names(ListTableResults(1, three).value()), (std::vector<std::string>{"CSJG03.001"}));
    EXPECT_TRUE(ListTableResults(0).value().empty());
}

TEST_F(ManagerListsTest, AFileOf2050ShowsItsYearAs50) {
    Touch("LATE.001");
    const std::filesystem::path host = machine.Host(anal + "LATE.001");
    // Noon keeps the date at June 9 in local time for zones less than twelve hours from UTC.
    const std::chrono::sys_seconds when = std::chrono::sys_days{std::chrono::year{2050} / 6 / 9} + std::chrono::hours{12};
    // The file clock may count from another epoch than the system clock, so the time is converted
    // before it is set.
    std::filesystem::last_write_time(host, std::filesystem::file_time_type::clock::from_sys(when));
    const std::vector<FileFindRecord> files = ListTableResults(1).value();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(FileRowTexts(files[0])[2], "06-09-50");
}

TEST_F(ManagerListsTest, ResultListsStopAtOneHundredFiles) {
    for (int i = 0; i < 105; ++i) Touch(FormatText("R%03d.001", i));
    // This name sorts before R000. If it took one of the hundred places, the last name would be
    // R098 and not R099.
    Touch("CSBHBT.001");
    const std::vector<FileFindRecord> files = ListTableResults(1).value();
    ASSERT_EQ(files.size(), 100u);
    EXPECT_EQ(files.back().name, "R099.001");
}

TEST_F(ManagerListsTest, AggregationTasksOfThePeriodTypeWithSumbrantsCurrentOne) {
    const TaskRecord monthly1 = test::MakeTask("月报一", 'C', "HA", kPeriodMonthly, "2004");
    const TaskRecord annual = test::MakeTask("年报", 'C', "HB", kPeriodAnnual, "2004");
    const TaskRecord monthly2 = test::MakeTask("月报二", 'C', "HC", kPeriodMonthly, "2003");
    TaskRecord broken = monthly1;
    // A copy of a monthly task, so the period type fits and only the folder, which leads out of
    // its place, can be the reason for leaving it out.
    broken.FolderId = "..\\X";
    test::WriteRecords(Context().InstallRoot, "CONFIG.QVH", 72,
                       {test::Encoded(monthly1), test::Encoded(annual), test::Encoded(broken), test::Encoded(monthly2)}, 4, 3);
    dialogs.Answer(ui::mrOk);  // the broken record is left out and named
    AggregationTaskChoice choice = ListAggregationTasks(kPeriodMonthly);
    ASSERT_EQ(choice.Tasks.size(), 2u);
    EXPECT_EQ(Utf8(choice.Tasks[0].Name), "月报一");
    EXPECT_EQ(Utf8(choice.Tasks[1].Name), "月报二");
    // The current number counts all records of the file, the result counts the listed tasks from
    // 0. Record 4 follows an annual and a broken record that are both dropped, so it becomes index
    // 1.
    EXPECT_EQ(choice.Current, 1) << "Sumbrant's current task, the fourth record";
    ASSERT_EQ(dialogs.Messages().size(), 1u);

    // Record 2, the annual task, is now the current one. It is not in the monthly list, and the
    // choice falls back to the first line.
    test::WriteRecords(Context().InstallRoot, "CONFIG.QVH", 72, {test::Encoded(monthly1), test::Encoded(annual)}, 2, 3);
    choice = ListAggregationTasks(kPeriodMonthly);
    EXPECT_EQ(choice.Current, 0) << "the current task is of another period type";
    std::filesystem::remove(machine.Host(Context().InstallRoot + "CONFIG.QVH"));
    EXPECT_TRUE(ListAggregationTasks(kPeriodMonthly).Tasks.empty());
}

TEST_F(ManagerListsTest, AnAggregationTasksTablesAreListedWithItsYear) {
    const TaskRecord agg = test::MakeTask("汇总", 'C', "HA", kPeriodMonthly, "2003");
    std::string para;
    AggTaskPaths(agg, para, kParaPath);
    std::filesystem::create_directories(machine.Host(para));
    TableParamRecord a;
    a.MainTitle = Gb("&1年汇总");
    a.Structure = 'Y';
    a.Type = 'X';
    TableParamRecord empty;
    // The second record is blank and must still give a line, " 002.", so that line numbers and
    // table numbers agree.
    test::WriteItems(para, "BT.HZB", kTableParamLength, std::vector<TableParamRecord>{a, empty});
    const std::vector<std::string> lines = AggregationTableLines(agg, 3);
    ASSERT_EQ(lines.size(), 2u);
    // The year 2003 is that of the aggregation task, not that of the estimation task in use.
    EXPECT_EQ(Utf8(lines[0]), " 001.2003年汇总");
    EXPECT_EQ(lines[1], " 002.");
    TaskRecord nowhere = agg;
    // Without a drive the task has no folder to read, and the list is empty.
    nowhere.Drive = 0;
    EXPECT_TRUE(AggregationTableLines(nowhere, 3).empty());
}

}  // namespace
}  // namespace qv
