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
#include "tables/unitdb/DatabaseWriter.h"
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
        file.ReadRecord(n, record.data());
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

}  // namespace qv::test
