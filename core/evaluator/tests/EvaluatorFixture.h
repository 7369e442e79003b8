#pragma once
// Shared by the evaluator tests: a small enterprise-record layout (three code fields, then value
// fields) and records built in it.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/context/TaskContext.h"
#include "core/evaluator/FormulaResult.h"
#include "core/layout/FieldValue.h"
#include "platform/text/RecordBytes.h"
#include "core/store/RecordFileFormat.h"
#include "testing/MachineRoot.h"

namespace qv::test {

// Z1 (8 characters), Z2 (8), Z3 (10), then `values` value fields: 001 a scaled integer with 2
// decimals, the others doubles with 3 decimals.
inline std::vector<FieldDescriptor> EnterpriseLayout(int values) {
    std::vector<FieldDescriptor> fields;
    std::uint16_t next = 1;
    auto add = [&](std::string_view name, std::uint8_t type, int width, int decimals) {
        FieldDescriptor field;
        field.SetName(name);
        field.Type = type;
        field.Width = static_cast<std::int16_t>(width);
        field.Decimals = static_cast<std::int16_t>(decimals);
        field.First = next;
        next = static_cast<std::uint16_t>(next + FieldByteCount(type, width));
        field.Last = static_cast<std::uint16_t>(next - 1);
        fields.push_back(field);
    };
    add("Z1", kFieldText, 8, 0);
    add("Z2", kFieldText, 8, 0);
    add("Z3", kFieldText, 10, 0);
    for (int i = 1; i <= values; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%03d", i);
        add(name, i == 1 ? kFieldScaled32 : kFieldDouble, 12, i == 1 ? 2 : 3);
    }
    return fields;
}

inline constexpr int kCodeFields = 3;

// The DATA folder of a task on C: of the machine root, current in period 3 of the year 2004:
// where the databases of other periods are looked for.
inline constexpr std::string_view kPeriodData = "C:\\T.QF3\\DATA\\";

class PeriodDataTest : public MachineRootTest {
protected:
    void SetUp() override {
        std::filesystem::create_directories(machine.Drive('C') / "T.QF3" / "DATA");
        Context().CurrentYearText = "2004";
        Context().CurrentTask.Year = "2004";
        Context().CurrentPeriod = 3;
        Context().DataFolder = std::string(kPeriodData);
    }
};

// The same result to the bit: texts, numbers (NaN too), integers and targets.
inline bool SameResult(const FormulaResult& a, const FormulaResult& b) {
    return a.Text == b.Text && std::memcmp(&a.Number, &b.Number, sizeof a.Number) == 0 && a.Integer == b.Integer &&
           a.Target == b.Target && a.TargetColumn == b.TargetColumn;
}  // the first value field is field 4

// An enterprise record of a layout, exactly as long as the layout (so that a read past it is seen).
class EnterpriseRecord {
public:
    explicit EnterpriseRecord(const std::vector<FieldDescriptor>& fields)
        : fields_(fields), bytes_(fields.back().Last, 0) {}

    EnterpriseRecord& Code(int n, std::string_view text) {
        const FieldDescriptor& field = fields_[static_cast<std::size_t>(n - 1)];
        le::PutText(bytes_.data() + field.First - 1, field.Last - field.First + 1, text);
        return *this;
    }
    // Value number n (from 1).
    EnterpriseRecord& Value(int n, double value) {
        SetFieldValue(kCodeFields + n, value, fields_, bytes_);
        return *this;
    }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<FieldDescriptor> fields_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace qv::test
