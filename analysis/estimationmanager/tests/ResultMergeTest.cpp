// Merging results of a fixed estimation table: cells summed in the table's current size, the
// compute formulas recomputing totals with the larger decimals of the target row or column,
// results of another size or shape, and the stops for floating tables and missing headers.

#include <filesystem>

#include <gtest/gtest.h>

#include "analysis/estimation/EstimationResults.h"
#include "analysis/estimationmanager/ResultMerge.h"
#include "core/context/TaskContext.h"
#include "core/defpages/FH_GS.h"
#include "core/defpages/MemoryLines.h"
#include "core/layout/HeaderItems.h"
#include "platform/files/FileIo.h"
#include "testing/EstimationTaskBuilder.h"
#include "testing/FormTest.h"
#include "testing/UnitTaskBuilder.h"

namespace qv {
namespace {

class ResultMergeTest : public test::FormTest {
protected:
    void SetUp() override {
        test::MakeEstimationTasks(3);
        anal = Context().AnalFolder;
        // 2 valued rows (decimals 1 and 0) under a caption row; columns of 2, 0 and 1 decimals.
        table = test::EstimationTable('X', 2, 3, 0);
        test::WriteEstimationTable(1, table);
        test::WriteItemFile(anal, "CSBHBT.001", kHeaderColumnItemLength,
                            std::vector<HeaderColumnItem>{test::ColumnItem("项目", 1, 'W', 20), test::ColumnItem("甲", 1, 'N', 10, 2),
                                                          test::ColumnItem("乙", 1, 'F', 10, 0), test::ColumnItem("合计", 1, 'N', 10, 1)});
        test::WriteItemFile(anal, "CSBZBT.001", kHeaderRowItemLength,
                            std::vector<HeaderRowItem>{test::RowItem("分组", "0"), test::RowItem("一", "1", 1), test::RowItem("二", "2", 0)});
    }
    void Result(const std::string& name, int rows, int columns, std::vector<double> values) {
        FixedResult r;
        r.Rows = rows;
        r.Columns = columns;
        r.Values = std::move(values);
        ASSERT_TRUE(WriteFixedResult(name, anal, r));
    }
    void Compute(const std::vector<std::string>& lines) {
        FH_GS page(FormulaBlockKind::EstimationCompute);
        MemoryLines editor;
        page.Load(1, table);
        page.Attach(editor);
        editor.SetLines(lines);
        ASSERT_EQ(page.Save(false), 0);
    }

    std::string anal;
    TableParamRecord table;
};

TEST_F(ResultMergeTest, TotalsAreRecomputedFromTheSummedCells) {
    Compute({"ST(1,3)=ST(1,1)+ST(1,2)", "ST(2,3)=ST(2,1)*ST(2,2)"});
    Result("A.001", 2, 3, {1.04, 2, 999, 0.25, 4, 999});
    Result("B.001", 2, 3, {1.02, 3, 999, 0.25, 1, 999});
    const std::vector<std::string> names{"A.001", "B.001"};
    const MergedResult merged = MergeFixedResults(1, table, names);
    ASSERT_EQ(merged.Stopped, MergedResult::Stop::None);
    EXPECT_TRUE(merged.LeftOut.empty());
    ASSERT_EQ(merged.Sum.Rows, 2);
    ASSERT_EQ(merged.Sum.Columns, 3);
    EXPECT_DOUBLE_EQ(merged.Sum.At(0, 0), 2.06);
    EXPECT_DOUBLE_EQ(merged.Sum.At(0, 1), 5);
    // 7.06 with max(row 1, column 3) = 1 decimal; 0.5 x 5 = 2.5 with max(0, 1) = 1 decimal.
    EXPECT_DOUBLE_EQ(merged.Sum.At(0, 2), 7.1);
    EXPECT_DOUBLE_EQ(merged.Sum.At(1, 2), 2.5);
}

// Each read failing in turn: when it falls on the compute formulas the merge stops naming them,
// never giving the sum uncomputed as if the table had no formulas.
TEST_F(ResultMergeTest, ComputeFormulasThatDoNotReadStopTheMergeNamed) {
    Compute({"ST(1,3)=ST(1,1)+ST(1,2)"});
    Result("A.001", 2, 3, {1.04, 2, 999, 0.25, 4, 999});
    const std::vector<std::string> names{"A.001"};
    dialogs.AnswerEveryMessage(ui::mrOk);  // a header that did not read is said where it is read
    bool hitFormulas = false;
    for (int nth = 1;; ++nth) {
        SCOPED_TRACE(nth);
        files::FaultInjector::Clear();
        files::FaultInjector::FailNth(files::FileOp::Read, nth);
        const MergedResult merged = MergeFixedResults(1, table, names);
        const bool done = files::FaultInjector::Count(files::FileOp::Read) < nth;
        const std::filesystem::path failed = files::FaultInjector::FailedFile();
        files::FaultInjector::Clear();
        if (done) {
            EXPECT_EQ(merged.Stopped, MergedResult::Stop::None);
            EXPECT_DOUBLE_EQ(merged.Sum.At(0, 2), 3);
            break;
        }
        if (failed.filename() == "CSBCMPJG.001") {
            hitFormulas = true;
            EXPECT_EQ(merged.Stopped, MergedResult::Stop::Unread);
            EXPECT_TRUE(merged.UnreadFile.ends_with("CSBCMPJG.001")) << merged.UnreadFile;
        }
        ASSERT_LT(nth, 100);
    }
    EXPECT_TRUE(hitFormulas);
}

TEST_F(ResultMergeTest, ResultsOfAnotherSizeOrShapeAddWhatTheyHoldOrAreNamed) {
    Result("SHORT.001", 1, 2, {1, 2});                    // made before the table grew
    Result("WIDE.001", 3, 4, {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3});  // and before it shrank
    FloatingResult floating;
    floating.Type = 'F';
    floating.ValueCount = 3;
    floating.Records.push_back({"组", -1, {0, 0, 0}});
    ASSERT_TRUE(WriteFloatingResult("FLOAT.001", anal, floating));
    const std::vector<std::string> names{"SHORT.001", "WIDE.001", "FLOAT.001", "GONE.001"};
    const MergedResult merged = MergeFixedResults(1, table, names);
    ASSERT_EQ(merged.Stopped, MergedResult::Stop::None);
    EXPECT_EQ(merged.Sum.Values, (std::vector<double>{2, 3, 1, 2, 2, 2}));
    EXPECT_EQ(merged.LeftOut, (std::vector<std::string>{"FLOAT.001", "GONE.001"}));
}

TEST_F(ResultMergeTest, FloatingTablesAndMissingHeadersStop) {
    struct Case {
        char type;
        const char* removed;
        MergedResult::Stop stop;
    };
    const Case cases[] = {
        {'F', nullptr, MergedResult::Stop::Floating},
        {'C', nullptr, MergedResult::Stop::Floating},
        {'X', "CSBHBT.001", MergedResult::Stop::NoColumns},
        {'H', "CSBZBT.001", MergedResult::Stop::NoRows},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.removed != nullptr) std::filesystem::remove(machine.Host(anal + c.removed));
        TableParamRecord record = table;
        record.Type = c.type;
        const std::vector<std::string> names{"A.001"};
        EXPECT_EQ(MergeFixedResults(1, record, names).Stopped, c.stop) << c.type;
    }
}

}  // namespace
}  // namespace qv
