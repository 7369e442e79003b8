#pragma once
// Code libraries written and read back as rows of field texts, for the tests of the code
// editor and its engine. A database is a library with value fields after the code part.

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "codelib/CodeLibraryLayout.h"
#include "core/layout/PrintLayoutItem.h"
#include "core/store/r_open.h"
#include "platform/text/Gb2312.h"

namespace qv::test {

using CodeRow = std::vector<std::string>;

// `rows` as the library `name` of `folder`, laid out as `layout`, with `valueFields` double
// fields after the code part.
inline void WriteCodeLibrary(std::string_view folder, std::string_view name, const CodeLibraryLayout& layout,
                             const std::vector<CodeRow>& rows, int valueFields = 0) {
    const int length = layout.RecordLength + 8 * valueFields;
    r_open file(name, kModeCreate, kRecordVersion, kTypePlain, length, folder);
    ASSERT_TRUE(file.IsOpen()) << name;
    std::vector<FieldDescriptor> fields = layout.Descriptors();
    for (int i = 0; i < valueFields; ++i) {
        FieldDescriptor value;
        value.SetName("00" + std::to_string(i + 1));
        value.Type = kFieldDouble;
        value.Width = 12;
        fields.push_back(value);
    }
    ASSERT_GT(file.WriteFields(static_cast<int>(fields.size()), fields.data()), 0);
    file.SetUserInt(2, layout.Count());
    std::vector<std::uint8_t> record(static_cast<std::size_t>(length));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::fill(record.begin(), record.end(), 0);
        for (std::size_t c = 0; c < rows[i].size(); ++c) {
            PutCodeFieldText(record.data(), layout.Positions[c], layout.Width(static_cast<int>(c)), rows[i][c]);
        }
        ASSERT_EQ(file.WriteRecord(static_cast<std::int32_t>(i + 1), record.data()), length);
    }
    ASSERT_EQ(file.Close(), 0);
}

// Every record's code fields; empty when the file does not open.
inline std::vector<CodeRow> ReadCodeLibrary(std::string_view folder, std::string_view name,
                                            const CodeLibraryLayout& layout) {
    r_open file(name, folder, kAccessRead);
    std::vector<CodeRow> rows;
    if (!file.IsOpen()) return rows;
    std::vector<std::uint8_t> record(file.RecordLength());
    for (std::int32_t n = 1; n <= file.RecordCount(); ++n) {
        EXPECT_EQ(file.ReadRecord(n, record.data()), file.RecordLength());
        CodeRow row;
        for (int c = 0; c < layout.Count(); ++c) {
            row.push_back(CodeFieldText(record.data(), layout.Positions[static_cast<std::size_t>(c)], layout.Width(c)));
        }
        rows.push_back(row);
    }
    return rows;
}

// Units "U1", "N1", "01" .. "U<n>", "N<n>", "01".
inline std::vector<CodeRow> NumberedUnits(int n) {
    std::vector<CodeRow> rows;
    for (int i = 1; i <= n; ++i) rows.push_back({"U" + std::to_string(i), "N" + std::to_string(i), "01"});
    return rows;
}

// A print-format item from a UTF-8 name.
inline PrintLayoutItem LayoutItem(const char* utf8Name, int level, char kind, int width, const char* content = "") {
    PrintLayoutItem item;
    item.Name = text::FromUtf8(utf8Name);
    item.Level = static_cast<std::uint8_t>(level);
    item.Kind = kind;
    item.Width = static_cast<std::int16_t>(width);
    item.Content = content;
    return item;
}

}  // namespace qv::test
