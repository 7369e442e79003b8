// The main-code change's check: codes equal without regard to case are found in the sorted work
// copy, and the stop button of its window reaches the sort as well as the walk.

#include <gtest/gtest.h>

#include "tables/dbmanage/MainCodeCheck.h"
#include "tables/dbmanage/tests/TextFixture.h"
#include "testing/RecordingProgress.h"

namespace qv {
namespace {

using test::MakeFields;
using test::MakeRecord;
using test::Records;

class MainCodeCheckTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        test::MakeUnitTaskCurrent(3);
        fields = MakeFields({{kFieldText, 8}, {kFieldText, 10}, {kFieldDouble, 0, 2}});
    }
    void WriteCopy(const std::vector<std::string>& codes) {
        Records records;
        for (const std::string& code : codes) records.push_back(MakeRecord(fields, {code, "name"}, {1}));
        test::WriteDatabase(kMainCodeWorkCopy, fields, 2, records);
    }
    CodeCheck Check(Progress& progress) {
        return CheckMainCodes(kMainCodeWorkCopy, Context().DataFolder, "Q.043", progress, record, code);
    }

    std::vector<FieldDescriptor> fields;
    std::int32_t record = 0;
    std::string code;
};

TEST_F(MainCodeCheckTest, CodesEqualWithoutRegardToCaseAreFoundAfterTheSort) {
    WriteCopy({"C3", "b2", "A1", "B2"});
    test::RecordingProgress progress;
    EXPECT_EQ(Check(progress), CodeCheck::Duplicate);
    EXPECT_EQ(record, 3);
    EXPECT_EQ(code, "B2");
    ASSERT_EQ(progress.starts.size(), 1u);
    EXPECT_EQ(progress.starts[0].text, Gb("正在查重码: Q.043"));
    EXPECT_TRUE(progress.starts[0].canStop);

    WriteCopy({"C3", "b2", "A1"});
    EXPECT_EQ(Check(progress), CodeCheck::Unique);
}

// A press at the sort's first look stops the sort itself: the copy stays in its order. (A stop
// seen only by the walk would leave the copy sorted.)
TEST_F(MainCodeCheckTest, AStopDuringTheSortLeavesTheCopyUnsorted) {
    WriteCopy({"C3", "b2", "A1"});
    const Records before = test::ReadDatabase(kMainCodeWorkCopy);
    test::RecordingProgress progress;
    progress.StopAtCall(1);
    EXPECT_EQ(Check(progress), CodeCheck::Stopped);
    EXPECT_EQ(progress.steps, 0) << "no record was walked";
    EXPECT_EQ(progress.ends, 1);
    EXPECT_EQ(test::ReadDatabase(kMainCodeWorkCopy), before);
}

}  // namespace
}  // namespace qv
