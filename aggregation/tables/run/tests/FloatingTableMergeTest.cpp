// The floating tables of the aggregation run: subtotals summed per group of the header, every
// unit's enterprises after them numbered anew, the files a merge leaves out, and a target file
// replaced only when the merged one is whole.

#include <vector>

#include "aggregation/tables/run/AggregationRun.h"
#include "aggregation/tables/run/tests/AggRunFixture.h"
#include "core/progress/Progress.h"
#include "platform/text/RecordBytes.h"
#include "platform/files/FileIo.h"
#include "testing/AnotherProgramsSave.h"

namespace qv {
namespace {

using test::kRunData;
using test::RunRecord;
using Records = std::vector<RunRecord>;

class FloatingTableMergeTest : public test::AggRunFixture {
protected:
    void SetUp() override {
        AggRunFixture::SetUp();
        WriteTables({{'X', 1, 1}, {'F', 1, 2}});
        WriteUnits(5);
        // Three groups; the caption row "0" is none.
        WriteFloatingRows("HZBZBTF.04B", {{"G1", "1"}, {"head", "0"}, {"G2", "1"}, {"G3", "2"}});
    }
};

TEST_F(FloatingTableMergeTest, EachGroupHoldsTheSummedSubtotalThenEveryUnitsEnterprisesNumberedAnew) {
    WriteFloating("HZBF001.03B", 'F', 2,
                  {{-1, "S1", {10, 1}}, {1, "a", {6, 0.5}}, {2, "b", {4, 0.5}}, {-2, "S2", {20, 2}}, {-3, "S3", {30, 3}}, {1, "c", {30, 3}}});
    WriteFloating("HZBF002.03B", 'F', 2,
                  {{-1, "x", {1, 1}}, {1, "d", {1, 1}}, {-2, "y", {2, 2}}, {1, "e", {1.5, 1}}, {2, "f", {0.5, 1}}, {-3, "z", {3, 3}}});
    // Unit 3 has no file: it adds nothing.
    EXPECT_EQ(RunAggregation({1, 2, 3}, {2}, 4, "", 5, progress), AggRunOutcome::Done);
    EXPECT_EQ(ReadFloating("HZBF004.03B", 'F'), (Records{{-1, "S1", {11, 2}}, {1, "a", {6, 0.5}}, {2, "b", {4, 0.5}}, {3, "d", {1, 1}},
                                                          {-2, "S2", {22, 4}}, {1, "e", {1.5, 1}}, {2, "f", {0.5, 1}},
                                                          {-3, "S3", {33, 6}}, {1, "c", {30, 3}}}));
    const std::string merged = Bytes("HZBF004.03B");
    EXPECT_EQ(le::GetInt32(reinterpret_cast<const std::uint8_t*>(merged.data()) + 96 - 12), 2);  // user integer 3 = v
    EXPECT_EQ(progress.steps, 3);
}

TEST_F(FloatingTableMergeTest, AGroupTheFirstFileLacksStartsAsAZeroSubtotalWithTheHeadersText) {
    // Unit 1 has no group 2, and a subtotal beyond the header's three groups.
    WriteFloating("HZBF001.03B", 'F', 2, {{-1, "S1", {1, 1}}, {-3, "S3", {3, 3}}, {-7, "S7", {70, 70}}, {1, "g", {7, 7}}});
    WriteFloating("HZBF002.03B", 'F', 2, {{-2, "y", {2, 5}}, {1, "e", {2, 5}}, {-7, "w", {1, 1}}});
    EXPECT_EQ(RunAggregation({1, 2}, {2}, 5, "", 5, progress), AggRunOutcome::Done);
    EXPECT_EQ(ReadFloating("HZBF005.03B", 'F'),
              (Records{{-1, "S1", {1, 1}}, {-2, "G2", {2, 5}}, {1, "e", {2, 5}}, {-3, "S3", {3, 3}}}));
}

TEST_F(FloatingTableMergeTest, TheTargetAloneIsRebuiltFromItselfWithItsEnterprisesRenumbered) {
    WriteFloating("HZBF002.03B", 'F', 2, {{-1, "S1", {1, 2}}, {5, "a", {1, 2}}, {9, "b", {0, 0}}, {-2, "S2", {0, 0}}, {-3, "S3", {0, 0}}});
    EXPECT_EQ(RunAggregation({2}, {2}, 2, "", 5, progress), AggRunOutcome::Done);
    EXPECT_EQ(ReadFloating("HZBF002.03B", 'F'),
              (Records{{-1, "S1", {1, 2}}, {1, "a", {1, 2}}, {2, "b", {0, 0}}, {-2, "S2", {0, 0}}, {-3, "S3", {0, 0}}}));
}

// The target among the units summed: another program saves its file once the run has read it
// (not yet written back): the save is refused naming the file as in use, or kept; never lost
// under the merged file.
TEST_F(FloatingTableMergeTest, AnotherProgramsSaveIntoTheTargetTheRunReadIsRefusedNeverLost) {
    WriteFloating("HZBF001.03B", 'F', 2, {{-1, "S1", {1, 1}}});
    WriteFloating("HZBF002.03B", 'F', 2, {{-1, "S1", {2, 2}}});
    const Records typed = {{-1, "S1", {4321, 4321}}};
    test::ProgressDuring running;
    running.at = 2;  // the target, unit 2, read
    test::OtherSave other;
    running.during = [&] {
        other = test::SaveInAnotherProgram(std::string(kRunData) + "HZBF002.03B", [&] {
            return SaveFloating("HZBF002.03B", 'F', 2, typed) ? test::SaveEnd::Written : test::SaveEnd::Refused;
        });
    };
    EXPECT_EQ(RunAggregation({1, 2}, {2}, 2, "", 5, running), AggRunOutcome::Done);
    ASSERT_TRUE(other.Ran);
    if (other.Written) {
        EXPECT_EQ(ReadFloating("HZBF002.03B", 'F')[0].Values, typed[0].Values) << "a save told written is kept";
    } else {
        EXPECT_TRUE(other.SaidInUse);
        EXPECT_EQ(ReadFloating("HZBF002.03B", 'F')[0].Values, (std::vector<double>{3, 3}));
    }
}

TEST_F(FloatingTableMergeTest, AFirstUnitWithoutAFileSkipsTheTableAndTheRunGoesOn) {
    messages.AcceptNotices();
    WriteFixed("HZBDATA.03A", 1, 1, 5, [](int n) { return std::vector<double>{double(n)}; });
    WriteFloating("HZBF002.03B", 'F', 2, {{-1, "S1", {1, 2}}});
    EXPECT_EQ(RunAggregation({1, 2}, {2, 1}, 4, "", 5, progress), AggRunOutcome::Done);
    EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{"汇总表没有数据"});
    EXPECT_FALSE(Exists("HZBF004.03B"));
    EXPECT_EQ(ReadFixed("HZBDATA.03A", 4), std::vector<double>{3});
}

TEST_F(FloatingTableMergeTest, AFileOfAnotherLengthOrDamagedIsLeftOutAndNamedAfterTheRun) {
    messages.AcceptNotices();
    WriteFloating("HZBF001.03B", 'F', 2, {{-1, "S1", {1, 1}}, {1, "a", {1, 1}}});
    WriteFloating("HZBF002.03B", 'F', 3, {{-1, "S1", {5, 5, 5}}, {1, "b", {5, 5, 5}}});
    WriteFloating("HZBF003.03B", 'F', 2, {{-1, "S1", {2, 2}}, {1, "c", {2, 2}}});
    std::string damaged = Bytes("HZBF003.03B");
    damaged[2] = 'Q';  // no longer a record file
    machine.WriteFile(std::string(kRunData) + "HZBF004.03B", damaged);
    EXPECT_EQ(RunAggregation({1, 2, 3, 4}, {2}, 5, "", 5, progress), AggRunOutcome::Done);
    EXPECT_EQ(ReadFloating("HZBF005.03B", 'F'),
              (Records{{-1, "S1", {3, 3}}, {1, "a", {1, 1}}, {2, "c", {2, 2}}, {-2, "G2", {0, 0}}, {-3, "G3", {0, 0}}}));
    EXPECT_EQ(messages.TrimmedTextsUtf8(),
              std::vector<std::string>{"以下运行单位的浮动表文件已损坏或与第一个单位的格式不同,没有汇总:\n(B) 002. 单位2\n(B) 004. 单位4"});
}

// A marked unit's file whose records did not read was taken as empty (or, first, left out):
// the target was rebuilt without its enterprises. Each read failing in turn now merges whole or
// leaves the target as it was, and a file that did not read ends the run naming it.
TEST_F(FloatingTableMergeTest, EachReadFailingInTurnMergesWholeOrLeavesTheTarget) {
    messages.AcceptNotices();
    WriteFloating("HZBF001.03B", 'F', 2, {{-1, "S1", {1, 1}}, {1, "a", {1, 1}}, {-2, "S2", {0, 0}}, {-3, "S3", {0, 0}}});
    WriteFloating("HZBF002.03B", 'F', 2, {{-1, "S1", {2, 2}}, {1, "b", {2, 2}}, {-2, "S2", {0, 0}}, {-3, "S3", {0, 0}}});
    WriteFloating("HZBF004.03B", 'F', 2, {{-1, "old", {9, 9}}});
    const std::string old = Bytes("HZBF004.03B");
    const Records merged = {{-1, "S1", {3, 3}}, {1, "a", {1, 1}}, {2, "b", {2, 2}}, {-2, "S2", {0, 0}}, {-3, "S3", {0, 0}}};
    bool unread = false;
    for (int nth = 1;; ++nth) {
        SCOPED_TRACE(nth);
        messages.Clear();
        machine.WriteFile(std::string(kRunData) + "HZBF004.03B", old);
        // The merge alone: only the units' files are read.
        std::vector<LeftOutFile> leftOut;
        files::FaultInjector::FailNth(files::FileOp::Read, nth);
        MergeFloatingTable(kRunData, 'F', 3, 'B', {"G1", "G2", "G3"}, {1, 2}, 4, progress, leftOut);
        const int done = files::FaultInjector::Count(files::FileOp::Read);
        files::FaultInjector::Clear();
        if (done < nth) {
            EXPECT_EQ(ReadFloating("HZBF004.03B", 'F'), merged);
            break;
        }
        const std::vector<std::string> said = messages.TrimmedTextsUtf8();
        EXPECT_TRUE(Bytes("HZBF004.03B") == old || ReadFloating("HZBF004.03B", 'F') == merged);
        EXPECT_TRUE(leftOut.empty());
        unread = unread || (said.size() == 1 && said[0].ends_with(".03B读文件错!"));
        ASSERT_LT(nth, 200);
    }
    EXPECT_TRUE(unread);
}

TEST_F(FloatingTableMergeTest, AColumnTablesGroupsAreTheValueColumnsOfItsHeader) {
    WriteTables({{'X', 1, 1}, {'C', 2, 1}});
    std::vector<HeaderColumnItem> columns(4);
    const char attribs[] = {'W', 'N', 'L', 'F'};
    for (int i = 0; i < 4; ++i) {
        columns[static_cast<std::size_t>(i)].Caption = "C" + std::to_string(i);
        columns[static_cast<std::size_t>(i)].Attrib = attribs[i];
    }
    test::WriteItems(test::kRunPara, "HZBHBTC.04B", kHeaderColumnItemLength, columns);
    EXPECT_EQ(FloatingTableGroups('C', 2), (std::vector<std::string>{"C1", "C3"}));
    WriteFloating("HZBC001.03B", 'C', 2, {{-2, "S2", {1, 1}}, {1, "k", {1, 1}}});
    EXPECT_EQ(RunAggregation({1}, {2}, 3, "", 5, progress), AggRunOutcome::Done);
    EXPECT_EQ(ReadFloating("HZBC003.03B", 'C'), (Records{{-1, "C1", {0, 0}}, {-2, "S2", {1, 1}}, {1, "k", {1, 1}}}));

    // An empty header says so and skips the table.
    messages.AcceptNotices();
    test::WriteItems(test::kRunPara, "HZBHBTC.04B", kHeaderColumnItemLength, std::vector<HeaderColumnItem>{});
    EXPECT_EQ(RunAggregation({1}, {2}, 4, "", 5, progress), AggRunOutcome::Done);
    EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{"没有横表头"});
    EXPECT_FALSE(Exists("HZBC004.03B"));
}

TEST_F(FloatingTableMergeTest, AFailureAtAnyWriteOrRenameKeepsTheOldTargetWhole) {
    messages.AcceptNotices();
    WriteFloating("HZBF001.03B", 'F', 2, {{-1, "S1", {1, 1}}, {1, "a", {1, 1}}, {-2, "S2", {0, 0}}, {-3, "S3", {0, 0}}});
    WriteFloating("HZBF002.03B", 'F', 2, {{-1, "S1", {9, 9}}, {-2, "S2", {9, 9}}, {-3, "S3", {9, 9}}});
    const std::string old = Bytes("HZBF002.03B");
    for (files::FileOp op : {files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(nth);
            messages.Clear();
            machine.WriteFile(std::string(kRunData) + "HZBF002.03B", old);
            files::FaultInjector::FailNth(op, nth);
            const AggRunOutcome outcome = RunAggregation({1}, {2}, 2, "", 5, progress);
            const int done = files::FaultInjector::Count(op);
            files::FaultInjector::Clear();
            if (outcome == AggRunOutcome::Done) {
                EXPECT_LT(done, nth);
                break;
            }
            EXPECT_EQ(outcome, AggRunOutcome::Failed);
            // The file not written is named (its work file by its target).
            ASSERT_EQ(messages.TrimmedTextsUtf8().size(), 1U);
            EXPECT_TRUE(messages.TrimmedTextsUtf8()[0].ends_with("写文件错!") &&
                        messages.TrimmedTextsUtf8()[0].find(".03B") != std::string::npos)
                << messages.TrimmedTextsUtf8()[0];
            EXPECT_EQ(Bytes("HZBF002.03B"), old);
            ASSERT_LT(nth, 50);
        }
    }
    EXPECT_EQ(ReadFloating("HZBF002.03B", 'F'), (Records{{-1, "S1", {1, 1}}, {1, "a", {1, 1}}, {-2, "S2", {0, 0}}, {-3, "S3", {0, 0}}}));
}

}  // namespace
}  // namespace qv
