#pragma once
// Single tables of a monthly aggregation task in period 3 (SING C:\HZ1.QH3\SING\), written
// straight into their files: BT.DBB records, horizontal and vertical headers, and result files
// of any fields, so a test can build the old or damaged result it needs.

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "aggregation/single/SingleTableDirectoryFile.h"
#include "core/context/TaskContext.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"
#include "testing/TaskListBuilder.h"

namespace qv::test {

inline constexpr std::string_view kSingFolder = "C:\\HZ1.QH3\\SING\\";

inline HeaderColumnItem SingleColumn(const char* caption, char attrib, int width, int dec = 0) {
    HeaderColumnItem item;
    item.Caption = Gb(caption);
    item.Layer = 1;
    item.Dec = static_cast<std::int16_t>(dec);
    item.Attrib = attrib;
    item.Width = static_cast<std::int16_t>(width);
    return item;
}

inline HeaderRowItem SingleRow(const char* caption, const char* number, int dec = 0) {
    HeaderRowItem item;
    item.Caption = Gb(caption);
    item.Number = number;
    item.Dec = static_cast<std::int16_t>(dec);
    return item;
}

inline TableParamRecord SingleRecord(const char* title, int rows, int columns, char structure = 'N') {
    TableParamRecord record;
    record.MainTitle = Gb(title);
    record.Structure = structure;
    record.Rows = static_cast<std::int16_t>(rows);
    record.Columns = static_cast<std::int16_t>(columns);
    return record;
}

// Sets the task context to the single tables' task.
inline void MakeSingleTaskCurrent(const MachineRoot& machine) {
    std::filesystem::create_directories(machine.Host(kSingFolder));
    std::filesystem::create_directories(machine.Host("C:\\HZ1.QH3\\PARA\\"));
    std::filesystem::create_directories(machine.Host("C:\\HZ1.QH3\\DATA\\"));
    std::filesystem::create_directories(machine.Host("C:\\QV3\\TEMP\\"));
    TaskContext& c = Context();
    c.CurrentTask.PeriodKind = kPeriodMonthly;
    c.CurrentPeriod = 3;
    c.CurrentYearText = "2005";
    c.ParaFolder = "C:\\HZ1.QH3\\PARA\\";
    c.DataFolder = "C:\\HZ1.QH3\\DATA\\";
    c.SingFolder = std::string(kSingFolder);
    c.TempFolder = "C:\\QV3\\TEMP\\";
}

// Table n's record in BT.DBB and its headers (no vertical header when `rows` is empty).
inline void PutSingleTable(int n, const TableParamRecord& record, const std::vector<HeaderColumnItem>& columns,
                           const std::vector<HeaderRowItem>& rows = {}) {
    ASSERT_TRUE(sumbrant::WriteSingleTable(kSingFolder, n, record));
    char ext[8];
    std::snprintf(ext, sizeof ext, "%03d", n);
    WriteItems(kSingFolder, std::string("DBBHBT.") + ext, kHeaderColumnItemLength, columns);
    if (!rows.empty()) WriteItems(kSingFolder, std::string("DBBZBT.") + ext, kHeaderRowItemLength, rows);
}

// A field of a hand-made result file.
inline FieldDescriptor ResultField(std::uint8_t type, int width, int first, int decimals = 0) {
    FieldDescriptor field;
    field.SetName("F");
    field.Type = type;
    field.Width = static_cast<std::int16_t>(width);
    field.Decimals = static_cast<std::int16_t>(decimals);
    field.First = static_cast<std::uint16_t>(first);
    field.Last = static_cast<std::uint16_t>(first + (type == kFieldText ? width + 1 : type == kFieldDouble ? 8 : 4) - 1);
    return field;
}

// One cell value of a hand-made record: a text or a number, by the field's type.
struct ResultCell {
    std::string text;
    double number = 0;
};

// A result file with `fields` (none: a file without descriptors whose record is `length`
// bytes of doubles), records of cells in field order, and user integers 2 and 3.
inline void WriteResult(std::string_view name, std::vector<FieldDescriptor> fields,
                        const std::vector<std::vector<ResultCell>>& records, int userInt2, int userInt3, int length = 0) {
    if (!fields.empty()) length = fields.back().Last;
    r_open file(name, kModeCreate, kRecordVersion, kTypePlain, length, kSingFolder);
    ASSERT_TRUE(file.IsOpen());
    if (!fields.empty()) {
        ASSERT_EQ(file.WriteFields(static_cast<int>(fields.size()), fields.data()), 1);
    }
    file.SetUserInt(2, userInt2);
    file.SetUserInt(3, userInt3);
    for (std::size_t r = 0; r < records.size(); ++r) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length), 0);
        for (std::size_t i = 0; i < records[r].size(); ++i) {
            if (fields.empty()) {
                le::PutDouble(bytes.data() + 8 * i, records[r][i].number);
                continue;
            }
            const FieldDescriptor& f = fields[i];
            std::uint8_t* p = bytes.data() + f.First - 1;
            if (f.Type == kFieldText) {
                std::memcpy(p, records[r][i].text.data(), std::min<std::size_t>(records[r][i].text.size(), f.Width));
            } else if (f.Type == kFieldDouble) {
                le::PutDouble(p, records[r][i].number);
            } else {
                le::PutInt32(p, static_cast<std::int32_t>(records[r][i].number));
            }
        }
        ASSERT_EQ(file.WriteRecord(static_cast<std::int32_t>(r + 1), bytes.data()), length);
    }
}

}  // namespace qv::test
