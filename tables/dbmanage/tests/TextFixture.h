#pragma once
// Databases of a chosen layout in the current task's DATA folder, for the tests of the
// whole-database operations: codes and names, then value fields of given types and decimals.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/context/TaskContext.h"
#include "core/layout/DatabaseLayout.h"
#include "core/layout/FieldValue.h"
#include "core/store/r_open.h"
#include "platform/text/Gb2312.h"
#include "core/database/DatabaseWriter.h"
#include "testing/MachineRoot.h"
#include "testing/UnitTaskBuilder.h"

namespace qv::test {

struct FieldSpec {
    std::uint8_t type = kFieldText;
    int width = 0;  // text: characters
    int decimals = 0;
};

inline std::vector<FieldDescriptor> MakeFields(const std::vector<FieldSpec>& specs) {
    std::vector<FieldDescriptor> fields;
    int next = 1;
    for (const FieldSpec& spec : specs) {
        FieldDescriptor& f = fields.emplace_back();
        f.SetName(spec.type == kFieldText ? "Z" + std::to_string(fields.size()) : std::to_string(fields.size()));
        f.Type = spec.type;
        f.Width = static_cast<std::int16_t>(spec.type <= 3 ? spec.width : kValueFieldWidth);
        f.Decimals = static_cast<std::int16_t>(spec.decimals);
        const int size = spec.type <= 3 ? spec.width + 1 : spec.type == kFieldScaled32 ? 4 : spec.type == kFieldInt16 ? 2 : 8;
        f.First = static_cast<std::uint16_t>(next);
        next += size;
        f.Last = static_cast<std::uint16_t>(next - 1);
    }
    return fields;
}

using Records = std::vector<std::vector<std::uint8_t>>;

inline void WriteDatabase(std::string_view name, const std::vector<FieldDescriptor>& fields, int codeFields,
                          const Records& records, std::int32_t flag = 0) {
    DatabaseWriter writer(Context().DataFolder, name, fields, codeFields);
    ASSERT_TRUE(writer.Ok());
    for (const auto& r : records) writer.Put(r);
    ASSERT_TRUE(writer.Commit());
    if (flag != 0) {
        r_open file(name, Context().DataFolder, kAccessUpdate);
        file.SetUserInt(kDatabaseProtectedUserInt, flag);
    }
}

inline Records ReadDatabase(std::string_view name, std::string_view folder = {}) {
    r_open file(name, folder.empty() ? std::string_view(Context().DataFolder) : folder, kAccessRead);
    Records out;
    EXPECT_TRUE(file.IsOpen()) << name;
    std::vector<std::uint8_t> record(file.RecordLength());
    for (std::int32_t n = 1; n <= file.RecordCount(); ++n) {
        EXPECT_EQ(file.ReadRecord(n, record.data()), file.RecordLength());
        out.push_back(record);
    }
    return out;
}

// A record of `fields` with text fields from `texts` (GB2312) in order and values in order.
inline std::vector<std::uint8_t> MakeRecord(const std::vector<FieldDescriptor>& fields, const std::vector<std::string>& texts,
                                            const std::vector<double>& values) {
    std::vector<std::uint8_t> record(fields.back().Last, 0);
    std::size_t t = 0;
    std::size_t v = 0;
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const FieldDescriptor& f = fields[k];
        if (f.Type <= 3) {
            if (t < texts.size()) {
                const std::string& s = texts[t++];
                std::copy_n(s.begin(), std::min<std::size_t>(s.size(), f.Last - f.First + 1U), record.begin() + f.First - 1);
            }
        } else if (v < values.size()) {
            SetFieldValue(static_cast<int>(k) + 1, values[v++], fields, record);
        }
    }
    return record;
}

// A task definition of code fields Z1 (10) and Z2 (20) and table A of `rows` value rows (a
// caption row above them) and two value columns of two decimals; with `tableB` also a table B of
// one such row.
inline void WriteTwoColumnTables(int rows, bool tableB) {
    WriteCodeStructure({{"单位代码", 10, 0}, {"单位名称", 20, 0}});
    std::vector<TableParamRecord> tables = {BaseTable("甲表", rows, 2)};
    if (tableB) tables.push_back(BaseTable("乙表", 1, 2));
    WriteBaseTables(tables);
    for (char letter : std::string(tableB ? "AB" : "A")) {
        WriteColumnHeader(letter, {ColumnItem("项目", 1, 'W', 20), ColumnItem("本 年", 1, 'F', 12, 2), ColumnItem("上年", 1, 'F', 12, 2)});
        std::vector<HeaderRowItem> items = {RowItem("合计", "0")};
        for (int r = 1; r <= (letter == 'A' ? rows : 1); ++r) items.push_back(RowItem("#第 行", std::to_string(r), 2, 2));
        WriteRowHeader(letter, items);
    }
}

// The database layout of the task the context points at.
inline std::vector<FieldDescriptor> TaskLayout() {
    std::vector<FieldDescriptor> fields(static_cast<std::size_t>(CountDatabaseFields(kLayoutWhole, "T")));
    fields.resize(static_cast<std::size_t>(BuildDatabaseFields(kLayoutWhole, fields, true, "T")));
    return fields;
}

}  // namespace qv::test
