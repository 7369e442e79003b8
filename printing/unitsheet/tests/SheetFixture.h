#pragma once
// One enterprise of the sample per-unit task for the single-unit prints: its record laid out
// from the task's code structure and base tables, with codes, a meaning list for code field 1
// and a few table values; and the single-unit print format written as PARA\DHDM.PRN.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codelib/CodeMeaningFile.h"
#include "core/layout/PrintLayoutItem.h"
#include "core/layout/DatabaseLayout.h"
#include "core/layout/FieldValue.h"
#include "core/store/RecordFileFormat.h"
#include "platform/text/Gb2312.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda::test {

struct SampleUnit {
    std::vector<qv::FieldDescriptor> fields;
    std::vector<std::uint8_t> record;
    int codeFields = 2;

    void SetText(int k, const std::string& gb) {
        const qv::FieldDescriptor& f = fields[static_cast<std::size_t>(k - 1)];
        std::fill(record.begin() + (f.First - 1), record.begin() + f.Last, 0);
        std::copy(gb.begin(), gb.end(), record.begin() + (f.First - 1));
    }
    // Value field n (from 1, over all tables).
    void SetValue(int n, double value) { EXPECT_EQ(qv::SetFieldValue(codeFields + n, value, fields, record), 1); }
};

// The sample task made current (code fields Z1 of 10 characters with 6 enumerable and Z2 of 36;
// table A of 3 x 3 value cells, fields 3..11; table B of 2 x 2 scaled
// values from field 12, its value A 10) with the unit "110105ABCD" "华东机械厂", the meaning "朝阳区" of 110105,
// A(1,1) = 1234567.891, A(2,3) = 2.5 and B(1,2) = 12.5.
inline SampleUnit MakeSampleUnit() {
    qv::test::MakeUnitTaskCurrent(3);
    qv::test::WriteSampleUnitTask();
    SampleUnit unit;
    unit.fields.resize(static_cast<std::size_t>(qv::CountDatabaseFields(qv::kLayoutWhole, "T")));
    unit.fields.resize(static_cast<std::size_t>(qv::BuildDatabaseFields(qv::kLayoutWhole, unit.fields, true, "T")));
    EXPECT_EQ(unit.fields.size(), 15U);
    unit.record.assign(unit.fields.back().Last, 0);
    unit.SetText(1, "110105ABCD");
    unit.SetText(2, qv::Gb("华东机械厂"));
    unit.SetValue(1, 1234567.891);
    unit.SetValue(6, 2.5);
    unit.SetValue(11, 12.5);
    EXPECT_EQ(qv::CodeMeaningFile::Write(1, {{"110105", qv::Gb("朝阳区")}, {"110106", qv::Gb("丰台区")}}).Result,
              qv::CodeMeaningSave::Saved);
    return unit;
}

inline qv::PrintLayoutItem Item(std::string_view utf8Name, int level, char kind, int width,
                                std::string_view content = "", int tenths = 0) {
    qv::PrintLayoutItem item;
    item.Name = qv::Gb(utf8Name);
    item.Level = static_cast<std::uint8_t>(level);
    item.LevelTenths = static_cast<std::uint8_t>(tenths);
    item.Kind = kind;
    item.Width = static_cast<std::int16_t>(width);
    item.Content = std::string(content);
    return item;
}

inline void WriteUnitFormat(const std::vector<qv::PrintLayoutItem>& items) {
    ASSERT_TRUE(qv::UnitPrintFormatFile().Write(items));
}

}  // namespace orvenda::test
