/*
 * Writes a small per-unit task to disk through the record-file class r_open. MakeUnitTaskCurrent
 * comes first: it fills the shared TaskContext, from which the parameter and database writers take
 * their folders. The code structure, base tables and headers are then written to ParaFolder, and
 * the database writer lays out its fields from them, so it has to run last. Captions and titles
 * arrive as UTF-8 and pass through Gb before they are stored. Failures are reported as gtest
 * assertions and not returned to the caller.
 */
#include "testing/UnitTaskBuilder.h"
#include "testing/UnitDatabaseWithCodes.h"

#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "core/context/TaskContext.h"
#include "core/layout/DatabaseLayout.h"
#include "core/layout/FieldValue.h"
#include "core/store/r_open.h"
#include "core/tasks/TaskPaths.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"
#include "testing/TaskListBuilder.h"

namespace qv::test {

void MakeUnitTaskCurrent(int period) {
    TaskContext& context = Context();
    context.CurrentTaskNumber = 1;
    context.CurrentPeriod = period;
    context.CurrentTask = MakeTask("测试任务", 'C', "T", kPeriodMonthly, "2004");
    context.CurrentYearText = "2004";
    // The folder paths are worked out from CurrentTask, so it has to be assigned before these
    // calls.
    UnitTaskPaths(context.CurrentTask, context.ParaFolder, kParaPath);
    UnitTaskPaths(context.CurrentTask, context.DataFolder, kDataPath);
    UnitTaskPaths(context.CurrentTask, context.CodeFolder, kCodePath);
    UnitTaskPaths(context.CurrentTask, context.JstjFolder, kJstjPath);
    UnitTaskPaths(context.CurrentTask, context.AnalFolder, kAnalPath);
    CreateTaskFolders(context.CurrentTask);
    // A folder that already exists counts as success, and the error_code overload keeps a failure
    // from throwing. TempFolder is not set here, so the context must already hold it.
    std::error_code ignored;
    std::filesystem::create_directories(files::ToHostPath(context.TempFolder).path, ignored);
}

// Record numbers start at 1, so records[0] becomes record 1. WriteRecord gets only a pointer, so
// each entry must hold at least `length` bytes. A failed ASSERT leaves this function only; the
// caller carries on with the test marked as failed.
void WriteRecordBytes(std::string_view folder, std::string_view name, int length,
                      const std::vector<std::vector<std::uint8_t>>& records) {
    r_open file(name, kModeCreate, kRecordVersion, kTypePlain, length, folder);
    ASSERT_TRUE(file.IsOpen()) << name;
    for (std::size_t i = 0; i < records.size(); ++i) {
        ASSERT_EQ(file.WriteRecord(static_cast<std::int32_t>(i + 1), records[i].data()), length);
    }
    ASSERT_EQ(file.Close(), 0);
}

// Field n goes into record n, so the order of `fields` is the order of the code fields. Widths are
// narrowed to 16 bits.
void WriteCodeStructure(const std::vector<CodeFieldSpec>& fields) {
    std::vector<CodeStructureRecord> records;
    for (const CodeFieldSpec& field : fields) {
        CodeStructureRecord record;
        record.Name = Gb(field.utf8Name);
        record.Width = static_cast<std::int16_t>(field.width);
        record.EnumerableDigits = static_cast<std::int16_t>(field.enumerable);
        records.push_back(record);
    }
    WriteItemFile(Context().ParaFolder, kCodeStructureFile, kCodeStructureLength, records);
}

void WriteBaseTables(const std::vector<TableParamRecord>& tables) {
    WriteItemFile(Context().ParaFolder, kBaseTableDirectory, kTableParamLength, tables);
}

// Sets only the title, structure and size. Callers that need a subtitle, report number or units
// fill them in on the returned record, as WriteSampleUnitTask does for table A.
TableParamRecord BaseTable(std::string_view utf8Title, int rows, int columns, char structure) {
    TableParamRecord table;
    table.MainTitle = Gb(utf8Title);
    table.Structure = structure;
    table.Rows = static_cast<std::int16_t>(rows);
    table.Columns = static_cast<std::int16_t>(columns);
    return table;
}

HeaderColumnItem ColumnItem(std::string_view utf8Caption, int layer, char attrib, int width, int decimals) {
    HeaderColumnItem item;
    item.Caption = Gb(utf8Caption);
    item.Layer = static_cast<std::int16_t>(layer);
    item.Attrib = attrib;
    item.Width = static_cast<std::int16_t>(width);
    item.Dec = static_cast<std::int16_t>(decimals);
    return item;
}

HeaderRowItem RowItem(std::string_view utf8Caption, std::string_view number, int decimals, int precision) {
    HeaderRowItem item;
    item.Caption = Gb(utf8Caption);
    item.Number = std::string(number);
    item.Dec = static_cast<std::int16_t>(decimals);
    item.Lev = static_cast<std::int8_t>(precision);
    return item;
}

// The file name comes from the year digits and the table's letter, so the task must be current
// before a header is written.
void WriteColumnHeader(char letter, const std::vector<HeaderColumnItem>& items) {
    WriteItemFile(Context().ParaFolder, BaseColumnHeaderName(CurrentYearDigits(), letter), kHeaderColumnItemLength, items);
}

void WriteRowHeader(char letter, const std::vector<HeaderRowItem>& items) {
    WriteItemFile(Context().ParaFolder, BaseRowHeaderName(CurrentYearDigits(), letter), kHeaderRowItemLength, items);
}

// An empty code list makes the shared writer generate the codes and keep `units` as given.
std::string WriteUnitDatabase(std::string_view name, int units,
                              const std::function<double(int unit, int valueField)>& value) {
    return WriteUnitDatabaseWithCodes(name, units, value, {});
}

// Needs the parameter files in place, because the layout is counted and built from them. A
// non-empty `codes` overrides `units`: three codes give three records whatever `units` says.
std::string WriteUnitDatabaseWithCodes(std::string_view name, int units,
                                       const std::function<double(int unit, int valueField)>& value,
                                       const std::vector<std::string>& codes) {
    if (!codes.empty()) units = static_cast<int>(codes.size());
    const int count = CountDatabaseFields(kLayoutWhole, "T");
    EXPECT_GT(count, 0) << "the task's parameters lay out no database";
    // At least one element is allocated even when the count is zero or negative, since the EXPECT
    // above does not stop the function. The next line trims the list to the number of fields
    // really built.
    std::vector<FieldDescriptor> fields(static_cast<std::size_t>(std::max(count, 1)));
    fields.resize(static_cast<std::size_t>(BuildDatabaseFields(kLayoutWhole, fields, true, "T")));
    const std::string file = std::string(name) + "." + CurrentYearDigits() + PeriodLetter();
    // Without a field there is no last descriptor to take the record length from, so only the name
    // is returned and no file is created.
    if (fields.empty()) return file;

    // Field positions count from 1, so the last byte position of the last field is also the record
    // length.
    const int length = fields.back().Last;
    r_open db(file, kModeCreate, kRecordVersion, kTypePlain, length, Context().DataFolder);
    EXPECT_TRUE(db.IsOpen()) << file;
    EXPECT_GT(db.WriteFields(static_cast<int>(fields.size()), fields.data()), 0);
    // The code fields are the leading run of fields with Type up to 3; the first higher type ends
    // the count. Value field k is then field codeFields + k: with two code fields, value field 1
    // is field 3.
    int codeFields = 0;
    while (codeFields < static_cast<int>(fields.size()) && fields[codeFields].Type <= 3) ++codeFields;
    db.SetUserInt(kDatabaseCodeFieldsUserInt, codeFields);
    std::vector<std::uint8_t> record(static_cast<std::size_t>(length));
    for (int unit = 1; unit <= units; ++unit) {
        // The buffer is shared by all units. Without clearing it, a code "X" written after "ABC"
        // would read "XBC".
        std::fill(record.begin(), record.end(), 0);
        char code[16];
        std::snprintf(code, sizeof code, "U%04d", unit);
        const std::string texts[2] = {codes.empty() ? std::string(code) : codes[static_cast<std::size_t>(unit) - 1],
                                      Gb("单位") + std::to_string(unit)};
        // Only the first two code fields get text; further ones stay zero. The text is cut to the
        // field's width in bytes so that it cannot run into the next field, and First - 1 turns
        // the 1-based position into an offset.
        for (int f = 0; f < codeFields && f < 2; ++f) {
            const std::string text = texts[f].substr(0, static_cast<std::size_t>(fields[f].Width));
            std::copy(text.begin(), text.end(), record.begin() + (fields[f].First - 1));
        }
        // An empty `value` ends the loop at once and leaves the value bytes zero. SetFieldValue
        // takes field numbers from 1, unlike the index into `fields` above.
        for (int k = 1; value && codeFields + k <= static_cast<int>(fields.size()); ++k) {
            SetFieldValue(codeFields + k, value(unit, k), fields, record);
        }
        EXPECT_EQ(db.WriteRecord(unit, record.data()), length);
    }
    EXPECT_EQ(db.Close(), 0);
    return file;
}

void WriteSampleUnitTask() {
    WriteCodeStructure({{"单位代码", 10, 6}, {"单位名称", 36, 0}});
    // The 3 by 3 size counts only what carries values: the columns 本年, 上年 and 户数, and the rows 主营,
    // 其他 and 成本. Label columns, the group head and text-only rows appear in the headers but not
    // here, so a change to the headers must keep these numbers in step.
    TableParamRecord a = BaseTable("&1年经营情况", 3, 3, 'Y');
    a.Subtitle = Gb("经营情况");
    a.ReportNumber = Gb("企年01表");
    a.CompilingUnit = Gb("测试局");
    a.MoneyUnit = Gb("千元");
    TableParamRecord b = BaseTable("人员", 2, 2, 'N');
    WriteBaseTables({a, b});
    WriteColumnHeader('A', {ColumnItem("项目", 1, 'W', 20), ColumnItem("行次", 1, 'L', 4),
                            ColumnItem("金额", 1, 'Z', 0), ColumnItem("本年", 2, 'F', 12, 2),
                            ColumnItem("上年", 2, 'F', 12, 2), ColumnItem("户数", 1, 'N', 8, 0)});
    WriteRowHeader('A', {RowItem("一、收入", "0"), RowItem("  主营", "1", 0, 2), RowItem("  其他", "2", 3, 2),
                         RowItem("二、支出", "0"), RowItem("  成本", "3", 1, 2)});
    // Both rows of this table have precision 1, so their values are stored as scaled integers,
    // while the numbered rows of table A use 2 and are not.
    WriteColumnHeader('B', {ColumnItem("项目", 1, 'W', 16), ColumnItem("人数", 1, 'N', 8), ColumnItem("工资", 1, 'F', 10, 1)});
    WriteRowHeader('B', {RowItem("职工", "1", 0, 1), RowItem("临时", "2", 0, 1)});
}

}  // namespace qv::test
