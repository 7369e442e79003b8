/*
 * Writes the tasks, tables, formula pages and results that estimation tests read back from disk.
 * The shared state is the task context: MakeEstimationTasks loads a current task into it, and the
 * table, text and result writers put their files into its AnalFolder, so a current task must be
 * there first. Data of another task goes through InTask, which points the context there for one
 * call. Formulas and criteria are saved through the page classes, with the table's record.
 */
#include "testing/EstimationTaskBuilder.h"

#include <gtest/gtest.h>

#include "analysis/estimation/EstimationTables.h"
#include "core/context/TaskContext.h"
#include "core/defpages/FH_GS.h"
#include "core/defpages/FH_KJ.h"
#include "core/defpages/MemoryCells.h"
#include "core/defpages/MemoryLines.h"
#include "core/headerlayout/PageKinds.h"
#include "core/layout/DatabaseLayout.h"
#include "core/layout/HeaderItems.h"
#include "core/tasks/CurrentTask.h"
#include "core/tasks/ScopedTaskFolders.h"
#include "core/tasks/TaskList.h"
#include "core/tasks/TaskPaths.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"
#include "testing/TaskListBuilder.h"
#include "testing/UnitDatabaseWithCodes.h"
#include "testing/UnitTaskBuilder.h"

namespace qv::test {

EstimationTasks MakeEstimationTasks(int period, char periodKind) {
    MakeUnitTaskCurrent(period);
    EstimationTasks tasks{MakeTask("测试任务", 'C', "T", periodKind, "2004", "S1"),
                          MakeTask("上年任务", 'C', "P", periodKind, "2003", "S1"),
                          MakeTask("他集任务", 'C', "Q", periodKind, "2004", "S2")};
    for (const TaskRecord& task : {tasks.Current, tasks.LastYear, tasks.OtherSet}) {
        CreateTaskFolders(task);
        InTask(task, period, [] {
            WriteSampleUnitTask();
            // The tables' first field numbers go into BT.FHB, as the first database's layout puts them.
            std::vector<FieldDescriptor> fields(static_cast<std::size_t>(CountDatabaseFields(kLayoutWhole, "T")));
            BuildDatabaseFields(kLayoutWhole, fields, true, "T");
        });
    }
    // The list holds a period the kind can have (a monthly or quarterly task is never stored in
    // period 0); the context takes `period` after the load.
    const bool periodic = periodKind == kPeriodMonthly || periodKind == kPeriodQuarterly;
    // A monthly kind with period 0 is stored as 1 and with period 7 as 7; a kind that is neither
    // monthly nor quarterly keeps its 0.
    const std::int32_t stored = periodic && period < 1 ? 1 : period;
    EXPECT_TRUE(WriteTaskList(kUnitTaskList, TaskList{{tasks.Current, tasks.LastYear, tasks.OtherSet}, 1, stored}));
    WriteTaskSets(Context().InstallRoot, {MakeSet("一集", "S1", periodKind), MakeSet("二集", "S2", periodKind)});
    EXPECT_EQ(LoadCurrentTask(), 1);
    Context().CurrentPeriod = period;
    EXPECT_EQ(Context().CurrentTask.SetId, "S1");
    return tasks;
}

void InTask(const TaskRecord& task, int period, const std::function<void()>& body) {
    ScopedTaskFolders folders;
    // On failure the assertion returns from here, so the body does not run against another task's
    // folders, and the period and kind have not yet been changed.
    ASSERT_TRUE(folders.PointAt(task));
    const std::int32_t oldPeriod = Context().CurrentPeriod;
    const char oldKind = Context().CurrentTask.PeriodKind;
    Context().CurrentPeriod = period;
    // Of CurrentTask only the period kind is set here; the set and the other fields are not taken
    // from `task`.
    Context().CurrentTask.PeriodKind = task.PeriodKind;
    body();
    Context().CurrentPeriod = oldPeriod;
    Context().CurrentTask.PeriodKind = oldKind;
}

std::string WritePeriodDatabase(const TaskRecord& task, int period, std::string_view stem,
                                const std::vector<std::string>& codes,
                                const std::function<double(int unit, int field)>& value) {
    std::string name;
    // The body returns nothing, so the name comes out through the captured variable; it stays
    // empty when InTask stops before the body.
    InTask(task, period, [&] { name = WriteUnitDatabaseWithCodes(stem, static_cast<int>(codes.size()), value, codes); });
    return name;
}

TableParamRecord EstimationTable(char type, int rows, int columns, int scope) {
    TableParamRecord record = BaseTable("测算&1年", rows, columns, 'Y');
    record.Type = type;
    record.ValueA = static_cast<std::int16_t>(scope);
    record.ValueB = 1;
    return record;
}

void WriteEstimationTable(int table, const TableParamRecord& record) {
    // The prefix is needed: inside qv::test the bare name also finds this helper, which has the
    // same parameters.
    ASSERT_TRUE(qv::WriteEstimationTable(table, record));
    const std::string& anal = Context().AnalFolder;
    std::vector<HeaderColumnItem> columns{ColumnItem("项目", 1, 'W', 20)};
    // The header of type C gets at least three value columns: a record of 1 column has 3, one of 5
    // has 5. The record keeps its own count. With the label column in front, 3 value columns make
    // 4 items.
    const int columnCount = record.Type == 'C' ? std::max<int>(record.Columns, 3) : record.Columns;
    for (int c = 1; c <= columnCount; ++c) columns.push_back(ColumnItem("栏" + std::to_string(c), 1, 'F', 12, 2));
    std::vector<HeaderRowItem> rows;
    // Type F gets three rows whatever record.Rows says.
    const int rowCount = record.Type == 'F' ? 3 : record.Rows;
    for (int r = 1; r <= rowCount; ++r) rows.push_back(RowItem("行" + std::to_string(r), std::to_string(r), 0, 2));
    WriteItemFile(anal, ColumnHeaderFileName(DefinitionPageKind::EstimationTable, table, record.Type),
                  kHeaderColumnItemLength, columns);
    WriteItemFile(anal, RowHeaderFileName(DefinitionPageKind::EstimationTable, table, record.Type),
                  kHeaderRowItemLength, rows);
}

TableParamRecord WriteEditorTable(int table, char type) {
    // The 3 by 3 size counts valued lines only: of the six column items below 甲, 乙 and !合计, of the
    // four row items 一, 二 and @三.
    TableParamRecord record = EstimationTable(type, 3, 3, 0);
    record.MainTitle = Gb("企业测算表[&1]");
    record.MoneyUnit = Gb("万 元");
    EXPECT_TRUE(qv::WriteEstimationTable(table, record));
    const std::string& anal = Context().AnalFolder;
    WriteItemFile(anal, EstimationFileName("CSBHBT", table), kHeaderColumnItemLength,
                  std::vector<HeaderColumnItem>{ColumnItem("项目", 1, 'W', 20), ColumnItem("序号", 1, 'L', 4),
                                                ColumnItem("金额", 1, 'Z', 0), ColumnItem("甲", 2, 'N', 10, 2),
                                                ColumnItem("乙", 2, 'F', 10, 0), ColumnItem("!合计", 1, 'N', 10, 1)});
    WriteItemFile(anal, EstimationFileName("CSBZBT", table), kHeaderRowItemLength,
                  std::vector<HeaderRowItem>{RowItem("一", "1", 1), RowItem("#!分组", "0"), RowItem("二", "2", 0),
                                             RowItem("@三", "3", 2)});
    return record;
}

namespace {

// Saves the formula lines (UTF-8) of page `kind` of table n as the definition form does.
int SaveFormulaPageLines(FormulaBlockKind kind, int table, const TableParamRecord& record,
                         const std::vector<std::string>& utf8Lines) {
    FH_GS page(kind);
    MemoryLines editor;
    page.Load(table, record);
    page.Attach(editor);
    std::vector<std::string> lines;
    for (const std::string& line : utf8Lines) lines.push_back(Gb(line));
    // The lines are set last, so that they are what stands in the attached editor when Save runs.
    editor.SetLines(lines);
    return page.Save(false);
}

}  // namespace

void SaveComputeFormulas(int table, const TableParamRecord& record, const std::vector<std::string>& utf8Lines) {
    ASSERT_EQ(SaveFormulaPageLines(FormulaBlockKind::EstimationCompute, table, record, utf8Lines), 0);
}

int SaveExtractionFormulas(int table, const TableParamRecord& record, const std::vector<std::string>& utf8Lines) {
    return SaveFormulaPageLines(FormulaBlockKind::EstimationExtraction, table, record, utf8Lines);
}

int SaveCriteria(int table, const TableParamRecord& record, const std::vector<std::string>& utf8Criteria) {
    FH_KJ page(FormulaBlockKind::EstimationCriteria);
    MemoryCells cells;
    page.Load(table, record);
    page.ShowInGrid(96, cells);
    // Criteria start at row 1, so n of them need n + 1 rows: with 3 criteria a grid of 3 rows
    // grows to 4, and one that already has 4 or more keeps its size.
    if (cells.RowCount() <= static_cast<int>(utf8Criteria.size())) {
        cells.SetRowCount(static_cast<int>(utf8Criteria.size()) + 1);
    }
    for (std::size_t i = 0; i < utf8Criteria.size(); ++i) cells.SetCell(2, static_cast<int>(i) + 1, Gb(utf8Criteria[i]));
    return page.Save(false);
}

void WriteAnalLines(std::string_view name, const std::vector<std::string>& lines) {
    std::string bytes;
    // The last line gets its CR LF too, and no lines at all give an empty file. The bytes are
    // written as given, without conversion to GB2312.
    for (const std::string& line : lines) bytes += line + "\r\n";
    ASSERT_TRUE(files::WriteFileReplacing(files::JoinWindowsPath(Context().AnalFolder, name), bytes));
}

void WriteTaskListOfTable(int table, const std::vector<TaskRecord>& tasks, int scope, int simultaneous) {
    const std::vector<std::int32_t> userInts{static_cast<std::int32_t>(tasks.size()), scope, simultaneous};
    ASSERT_TRUE(CreateTaskRecordFile(files::JoinWindowsPath(Context().AnalFolder, EstimationFileName("CSBRWB", table)),
                                     tasks, userInts));
}

namespace {

struct FloatingFixtureGroup {
    const char* utf8Text;
    int level;
    int flag;
};
// The order is tied to FloatingFixtureResult, which names these groups by position: the first is
// -1 and the fifth -5.
constexpr FloatingFixtureGroup kFloatingFixtureGroups[] = {
    {"总计", 1, 1}, {"工业", 2, 1}, {"轻工", 3, 0}, {"重工", 3, -1}, {"商业", 2, 0}};

}  // namespace

TableParamRecord WriteFloatingEstimationTable(int table, char type) {
    const int groups = static_cast<int>(std::size(kFloatingFixtureGroups));
    // The groups are the rows of type F and the columns of type C: with five groups and three
    // values, 5 by 3 or 3 by 5.
    TableParamRecord record = EstimationTable(type, type == 'F' ? groups : 3, type == 'F' ? 3 : groups, 0);
    EXPECT_TRUE(qv::WriteEstimationTable(table, record));
    const std::string& anal = Context().AnalFolder;
    const std::vector<HeaderRowItem> values{RowItem("产值", "1", 2), RowItem("人数", "2", 0), RowItem("利润", "3", 1)};
    std::vector<HeaderColumnItem> columns{ColumnItem("企业名称", 1, 'W', 30)};
    std::vector<HeaderRowItem> rows;
    if (type == 'F') {
        columns.push_back(ColumnItem("序号", 1, 'L', 4));
        for (const HeaderRowItem& v : values) {
            // ColumnItem takes UTF-8, which the caption in a finished row item no longer is, so
            // the text is turned back first.
            columns.push_back(ColumnItem(text::ToUtf8(v.Caption), 1, 'F', 12, v.Dec));
        }
        for (const FloatingFixtureGroup& g : kFloatingFixtureGroups) {
            rows.push_back(RowItem(g.utf8Text, std::to_string(g.level), g.flag));
        }
    } else {
        columns.push_back(ColumnItem("行次", 1, 'L', 4));
        for (const FloatingFixtureGroup& g : kFloatingFixtureGroups) {
            HeaderColumnItem item = ColumnItem(g.utf8Text, g.level, 'F', 12);
            // Dec holds the group's flag here and not a number of decimals: 重工 stores -1.
            item.Dec = static_cast<std::int16_t>(g.flag);
            columns.push_back(item);
        }
        rows.push_back(RowItem("一、经营", "0"));
        rows.insert(rows.end(), values.begin(), values.end());
    }
    WriteItemFile(anal, ColumnHeaderFileName(DefinitionPageKind::EstimationTable, table, type), kHeaderColumnItemLength,
                  columns);
    WriteItemFile(anal, RowHeaderFileName(DefinitionPageKind::EstimationTable, table, type), kHeaderRowItemLength, rows);
    return record;
}

FloatingResult FloatingFixtureResult(char type) {
    FloatingResult result;
    result.Type = type;
    result.ValueCount = 3;
    // A group's head carries a negative number, its position in the group list; an enterprise
    // carries its number within the group, which starts again at 1 under each head. Nothing else
    // ties an enterprise to its group, so it must follow its head.
    const auto add = [&](const char* utf8, std::int32_t group, std::vector<double> v) {
        result.Records.push_back({Gb(utf8), group, std::move(v)});
    };
    add("总计", -1, {0, 0, 0});
    add("工业", -2, {0, 0, 0});
    add("轻工", -3, {0, 0, 0});
    add("甲厂", 1, {1, 10, 100});
    add("乙厂", 2, {2, 20, 200});
    // With flag -1 the stored values count as well, so 重工 comes to 8, 35, 305 with 丙厂, and 工业
    // above it to 11, 65, 605.
    add("重工", -4, {5, 5, 5});
    add("丙厂", 1, {3, 30, 300});
    add("商业", -5, {0, 0, 0});
    add("丁厂", 1, {4, 40, 400});
    return result;
}

void WriteFloatingFixtureResult(int table, char type, std::string_view stem) {
    // The type is kept in the result and not in the file name, so both types of one table and stem
    // share a file.
    ASSERT_TRUE(qv::WriteFloatingResult(EstimationFileName(stem, table), Context().AnalFolder, FloatingFixtureResult(type)));
}

}  // namespace qv::test
