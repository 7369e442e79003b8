// Code replacement ended at each of its steps: the database as it was or rewritten whole from
// the code library (units renamed, inserted and dropped), no work file left.

#include <gtest/gtest.h>

#include "core/context/TaskContext.h"
#include "core/database/DatabaseWriter.h"
#include "core/layout/FieldValue.h"
#include "core/progress/Progress.h"
#include "tables/dbmanage/CodeReplacement.h"
#include "tables/dbmanage/tests/TextFixture.h"
#include "testing/FolderCrashSweep.h"

namespace qv {
namespace {

class CodeReplacementTest : public test::MachineRootTest {
protected:
    void SetUp() override { test::MakeUnitTaskCurrent(3); }
};

TEST_F(CodeReplacementTest, AReplacementCutAnywhereLeavesTheOldDatabaseOrTheWholeNewOne) {
    const std::vector<FieldDescriptor> fields = test::MakeFields({{kFieldText, 10}, {kFieldText, 20}, {kFieldDouble, 0, 2}});
    test::WriteDatabase("Q.043", fields, 2,
                        {test::MakeRecord(fields, {"U1", "old"}, {1}), test::MakeRecord(fields, {"U3", "old"}, {3})});
    const std::vector<FieldDescriptor> codes(fields.begin(), fields.begin() + 2);
    DatabaseWriter library(Context().CodeFolder, "Q.04C", codes, 2);
    library.Put(test::MakeRecord(codes, {"U1", "new"}, {}));
    library.Put(test::MakeRecord(codes, {"U2", "added"}, {}));
    ASSERT_TRUE(library.Commit());
    NoProgress none;
    // Every question answered Yes: U1 renamed, U2 inserted, U3 dropped.
    const int cuts = test::SweepFolders(machine, {Context().DataFolder}, [&] { (void)ReplaceCodesFromLibrary("Q.043", none); });
    RecordProperty("cuts", cuts);
    EXPECT_GT(cuts, 2);
    const test::Records after = test::ReadDatabase("Q.043");
    ASSERT_EQ(after.size(), 2U);
    EXPECT_EQ(FieldTextAt(fields[1], after[0]), "new");
    EXPECT_EQ(FieldTextAt(fields[0], after[1]), "U2");
}

}  // namespace
}  // namespace qv
