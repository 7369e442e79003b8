// The shared pass over a database's units: every record handed over in order, from a plain file
// read in blocks and from a flagged one (file type 2 and more) read record by record.

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/evaluator/UnitPass.h"
#include "core/evaluator/tests/EvaluatorFixture.h"
#include "core/progress/Progress.h"
#include "core/store/r_open.h"
#include "platform/files/FileIo.h"

namespace qv {
namespace {

class UnitPassTest : public test::PeriodDataTest {
protected:
    // UNIT.043 of `units` enterprises (codes E0001 ..) of type code `type`; their records.
    std::vector<std::vector<std::uint8_t>> WriteDatabase(int type, int units) {
        std::vector<std::vector<std::uint8_t>> records;
        r_open file("UNIT.043", kModeCreate, kRecordVersion, type, fields.back().Last, test::kPeriodData);
        EXPECT_TRUE(file.IsOpen());
        EXPECT_GT(file.WriteFields(static_cast<int>(fields.size()), fields.data()), 0);
        for (int n = 1; n <= units; ++n) {
            test::EnterpriseRecord unit(fields);
            char code[8];
            std::snprintf(code, sizeof code, "E%04d", n);
            unit.Code(1, code).Value(1, n);
            records.push_back(unit.Bytes());
            EXPECT_EQ(file.WriteRecord(n, unit.Bytes().data()), fields.back().Last);
        }
        EXPECT_EQ(file.Close(), 0);
        return records;
    }

    std::vector<FieldDescriptor> fields = test::EnterpriseLayout(2);
};

// A flagged database ended every pass with a read error, even a whole one: the block read takes
// plain files only.
TEST_F(UnitPassTest, EveryRecordOfAPlainOrFlaggedDatabaseIsHandedOverAndAFailedReadEndsThePass) {
    for (const int type : {kTypePlain, 20, 30}) {
        SCOPED_TRACE(type);
        const std::vector<std::vector<std::uint8_t>> records = WriteDatabase(type, 600);
        r_open file("UNIT.043", test::kPeriodData, kAccessRead);
        ASSERT_TRUE(file.IsOpen());
        ASSERT_EQ(file.IsFlagged(), type != kTypePlain);
        NoProgress progress;
        UnitPass pass(file, "UNIT.043");
        std::vector<std::vector<std::uint8_t>> seen;
        ASSERT_EQ(pass.Run(progress, [&](std::int32_t n, std::span<const std::uint8_t> record) {
            EXPECT_EQ(n, static_cast<std::int32_t>(seen.size()) + 1);
            seen.emplace_back(record.begin(), record.end());
        }), UnitPassStatus::Done);
        EXPECT_EQ(seen, records);

        // The second block failing to read ends the pass there (a flagged record is its mark and
        // its bytes).
        files::FaultInjector::FailNth(files::FileOp::Read, type == kTypePlain ? 2 : 2 * UnitPass::kBlock + 1);
        std::int32_t last = 0;
        const UnitPassStatus status = pass.Run(progress, [&](std::int32_t n, std::span<const std::uint8_t>) { last = n; });
        files::FaultInjector::Clear();
        EXPECT_EQ(status, UnitPassStatus::ReadError);
        EXPECT_EQ(last, UnitPass::kBlock);
    }
}

}  // namespace
}  // namespace qv
