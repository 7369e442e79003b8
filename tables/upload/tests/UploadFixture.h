#pragma once
// An upload beside a task of 2004: BT.FHB with table A of 4 x 3 (scaled fields, 2 decimals) and
// table B of 2 x 2 (doubles), a unit record of code fields Z1 (8) and Z2 (20) and then the 16
// value fields, and writers for upload text and value files in the folder C:\UP\.

#include <cmath>

#include "core/layout/FieldValue.h"
#include "core/layout/tests/LayoutFixture.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"

namespace qv::test {

inline constexpr std::string_view kUpload = "C:\\UP\\";

class UploadFixture : public LayoutFixture {
protected:
    void SetUp() override {
        LayoutFixture::SetUp();
        std::filesystem::create_directories(machine.Drive('C') / "UP");
        TableParamRecord a = Table(4, 3);
        a.ValueA = 1;
        a.ValueB = 3;
        TableParamRecord b = Table(2, 2);
        b.ValueA = 13;
        b.ValueB = 15;
        WriteTables({a, TableParamRecord{}, b});
        int first = 1;
        const auto add = [&](std::string name, std::uint8_t type, int width, int decimals, int bytes) {
            FieldDescriptor field;
            field.SetName(name);
            field.Type = type;
            field.Width = static_cast<std::int16_t>(width);
            field.Decimals = static_cast<std::int16_t>(decimals);
            field.First = static_cast<std::uint16_t>(first);
            field.Last = static_cast<std::uint16_t>(first + bytes - 1);
            first += bytes;
            fields.push_back(field);
        };
        add("Z1", kFieldText, 8, 0, 9);
        add("Z2", kFieldText, 20, 0, 21);
        for (int i = 0; i < 12; ++i) add("V", kFieldScaled32, 12, 2, 4);
        for (int i = 0; i < 4; ++i) add("W", kFieldDouble, 12, 0, 8);
        record.assign(static_cast<std::size_t>(first - 1), 0);
        le::PutText(record.data(), 9, "11010501");
        for (int k = 3; k <= 18; ++k) SetFieldValue(k, 7, fields, record);
    }

    // A value file: user integers 2 and 3 = rows and columns, the values in records of `length`.
    static void WriteValues(std::string_view name, int rows, int columns, const std::vector<double>& values,
                            int length = 8) {
        std::vector<std::uint8_t> bytes(values.size() * 8);
        for (std::size_t i = 0; i < values.size(); ++i) le::PutDouble(bytes.data() + 8 * i, values[i]);
        bytes.resize((bytes.size() + length - 1) / length * length, 0);
        r_open file(name, kModeCreate, kRecordVersion, kTypePlain, length, kUpload);
        ASSERT_TRUE(file.IsOpen());
        file.SetUserInt(2, rows);
        file.SetUserInt(3, columns);
        const auto count = static_cast<std::int32_t>(bytes.size() / length);
        if (count > 0) {
            ASSERT_EQ(file.WriteRecords(1, bytes.data(), count), count);
        }
        ASSERT_EQ(file.Close(), 0);
    }

    double Value(int k) const { return GetFieldValue(k, fields, record); }

    std::vector<FieldDescriptor> fields;
    std::vector<std::uint8_t> record;
};

}  // namespace qv::test
