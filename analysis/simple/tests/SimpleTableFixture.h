#pragma once
// A simple table on disk for the engine's tests: the estimation tests' tasks (T of 2004 current
// in month 3), table n's record in BT.JBB, its header, compiled formulas and total rows, and
// each result read back as rows of texts.

#include <gtest/gtest.h>

#include <cstdio>
#include <tuple>
#include <string>
#include <vector>

#include "analysis/simple/SimpleTableFiles.h"
#include "analysis/simple/SimpleTableRun.h"
#include "analysis/simple/TotalRowFile.h"
#include "core/context/TaskContext.h"
#include "core/layout/FieldValue.h"
#include "core/layout/HeaderItems.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "platform/text/Gb2312.h"
#include "testing/EstimationTaskBuilder.h"
#include "testing/MachineRoot.h"
#include "testing/MessageScript.h"
#include "testing/RecordingProgress.h"
#include "testing/UnitTaskBuilder.h"

namespace qv::test {

class SimpleTableFixture : public MachineRootTest {
protected:
    void SetUp() override {
        tasks = MakeEstimationTasks(3);
        run.OnLabel = [this](std::string_view text) { labels.push_back(text::ToUtf8(text)); };
        messages.AcceptNotices();
    }

    // Record n of BT.JBB (the slots before it empty): structure 'Y', scope, total-row mode.
    static TableParamRecord SimpleTable(int scope = 0, bool severalRows = false) {
        TableParamRecord record = BaseTable("简表&1年", 0, 5, 'Y');
        record.ValueA = static_cast<std::int16_t>(scope);
        record.ValueB = static_cast<std::int16_t>(severalRows ? kSeveralTotalRows : 0);
        return record;
    }
    static void WriteTables(const std::vector<TableParamRecord>& records) {
        WriteItemFile(Context().JstjFolder, "BT.JBB", kTableParamLength, records);
    }
    // The usual header: name (W 10), row number (L), income (F 2), units (N 0), a quotient (F 2).
    static void WriteHeader(int table, std::vector<HeaderColumnItem> items = {}) {
        if (items.empty()) {
            items = {ColumnItem("名称", 1, 'W', 10), ColumnItem("序号", 1, 'L', 4), ColumnItem("收入", 1, 'F', 12, 2),
                     ColumnItem("户数", 1, 'N', 8, 0), ColumnItem("比率", 1, 'F', 12, 2)};
        }
        WriteItemFile(Context().JstjFolder, SimpleTableFileName(kSimpleHeaderStem, table), kHeaderColumnItemLength,
                      items);
    }
    void WriteLines(std::string_view name, const std::vector<std::string>& lines) const {
        std::string bytes;
        for (const std::string& line : lines) bytes += line + "\r\n";
        machine.WriteFile(Context().JstjFolder + std::string(name), bytes);
    }
    // Total rows: (name UTF-8, flag, criterion as typed).
    static void WriteTotalRows(int table, const std::vector<std::tuple<std::string, int, std::string>>& rows) {
        std::vector<TotalRowItem> items;
        for (const auto& [name, flag, criterion] : rows) items.push_back({Gb(name), flag, criterion});
        ASSERT_TRUE(WriteTotalRowFile(SimpleTableFileName(kSimpleTotalRowsStem, table), Context().JstjFolder, items));
    }
    // Units A1, A2, A3, ...: value field k of unit i is 10 i + k.
    std::string WriteDatabase(std::string_view stem, int units, int period = 3) {
        std::vector<std::string> codes;
        for (int i = 1; i <= units; ++i) codes.push_back("A" + std::to_string(i));
        return WritePeriodDatabase(tasks.Current, period, stem, codes, [](int unit, int field) { return 10.0 * unit + field; });
    }

    // The result's records, each field as text: texts in UTF-8, doubles "%.2f", integers "%d".
    static std::vector<std::vector<std::string>> Result(std::string_view name) {
        std::vector<std::vector<std::string>> rows;
        r_open file(name, Context().JstjFolder, kAccessRead);
        EXPECT_TRUE(file.IsOpen()) << name;
        if (!file.IsOpen()) return rows;
        std::vector<FieldDescriptor> fields(static_cast<std::size_t>(file.FieldCount()));
        EXPECT_EQ(file.ReadFields(fields.data()), file.FieldCount());
        std::vector<std::uint8_t> record(file.RecordLength());
        for (std::int32_t n = 1; n <= file.RecordCount(); ++n) {
            EXPECT_EQ(file.ReadRecord(n, record.data()), file.RecordLength());
            std::vector<std::string> row;
            for (const FieldDescriptor& f : fields) {
                char text[64];
                if (f.Type == kFieldText) {
                    row.push_back(text::ToUtf8(FieldTextAt(f, record)));
                    continue;
                }
                if (f.Type == kFieldDouble) {
                    std::snprintf(text, sizeof text, "%.2f", le::GetDouble(record.data() + f.First - 1));
                } else {
                    std::snprintf(text, sizeof text, "%d", le::GetInt32(record.data() + f.First - 1));
                }
                row.push_back(text);
            }
            rows.push_back(row);
        }
        return rows;
    }
    std::vector<std::string> Said() const { return messages.TrimmedTextsUtf8(); }

    EstimationTasks tasks;
    SimpleTableRun run;
    RecordingProgress progress;
    MessageScript messages;
    std::vector<std::string> labels;
};

}  // namespace qv::test
