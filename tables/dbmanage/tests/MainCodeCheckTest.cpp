// The main-code change's check: codes equal without regard to case are found in the sorted work
// copy, the stop button of its window reaches the sort as well as the walk, and the save (the
// check, then the copy put in place of the database) ended at each step.

#include <gtest/gtest.h>

#include "core/helpers/FileCopy.h"
#include "tables/dbmanage/MainCodeCheck.h"
#include "tables/dbmanage/tests/TextFixture.h"
#include "testing/FolderCrashSweep.h"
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

// The save of the main-code change ended before each write, flush and rename: the database as it
// was or the whole edited copy, sorted (the work copy itself, made afresh at the next open, is
// not held to either).
TEST_F(MainCodeCheckTest, ASaveCutAnywhereLeavesTheOldDatabaseOrTheWholeEditedOne) {
    test::WriteDatabase("Q.043", fields, 2, {MakeRecord(fields, {"A", "a"}, {1}), MakeRecord(fields, {"B", "b"}, {2})});
    WriteCopy({"Z9", "b2"});
    const std::string data = Context().DataFolder;
    const test::FolderImage image(machine.Host(data));
    test::CrashSweep sweep;
    sweep.reset = [&] { image.Restore(); };
    sweep.run = [&] {
        NoProgress none;
        if (Check(none) == CodeCheck::Unique) (void)CopyFileWhole(data + std::string(kMainCodeWorkCopy), data + "Q.043");
    };
    sweep.files = [&] {
        std::map<std::string, std::string> files = test::RecordFolderBytes(machine, data);
        files.erase(std::string(kMainCodeWorkCopy));
        return files;
    };
    sweep.folders = {data};
    const int cuts = test::RunCrashSweep(sweep);
    RecordProperty("cuts", cuts);
    EXPECT_GT(cuts, 2);
}

}  // namespace
}  // namespace qv
