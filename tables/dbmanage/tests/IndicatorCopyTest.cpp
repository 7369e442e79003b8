// Databases carried across a change of table definitions: the field map of the marks, a cut
// and an add between two tasks through the map, the recompute before the values move, and
// databases that do not fit the marks or a protected target refused; a copy ended at each of its
// steps leaving the old target or the whole copy.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/formula/cffx.h"
#include "core/formula/RuleFile.h"
#include "core/helpers/FileList.h"
#include "core/helpers/PathHelpers.h"
#include "core/messages/PageMessages.h"
#include "core/headerlayout/PageKinds.h"
#include "core/layout/CodeStructure.h"
#include "core/layout/FieldValue.h"
#include "core/progress/Progress.h"
#include "core/tasks/ScopedTaskFolders.h"
#include "core/tasks/TaskPaths.h"
#include "tables/dbmanage/IndicatorCopy.h"
#include "tables/dbmanage/tests/TextFixture.h"
#include "testing/FolderBytes.h"
#include "testing/FolderCrashSweep.h"
#include "testing/MessageScript.h"
#include "testing/RecordingProgress.h"
#include "testing/SaveWays.h"
#include "platform/files/FileIo.h"
#include "testing/UnitTaskBuilder.h"
#include "testing/TaskListBuilder.h"
#include "testing/SpoiledMeaningList.h"

namespace qv {
namespace {

using testing::ElementsAre;

class IndicatorCopyTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        test::MakeUnitTaskCurrent(3);
        test::WriteTwoColumnTables(3, false);
        current = test::TaskLayout();
        other = test::MakeTask("去向", 'C', "U", kPeriodMonthly, "2005");
        CreateTaskFolders(other);
        ScopedTaskFolders scope;
        scope.PointAt(other);
        test::WriteTwoColumnTables(2, false);
        otherLayout = test::TaskLayout();
    }

    // Units whose cell k (from 1) holds unit * 100 + k.
    test::Records Units(const std::vector<FieldDescriptor>& fields, int units) const {
        test::Records records;
        for (int u = 1; u <= units; ++u) {
            std::vector<double> values;
            for (std::size_t k = 3; k <= fields.size(); ++k) values.push_back(u * 100.0 + static_cast<double>(k - 2));
            records.push_back(test::MakeRecord(fields, {"U" + std::to_string(u), Gb("单位")}, values));
        }
        return records;
    }
    // The other task's Q.053 of one unit, and the copy that adds it into the current task's layout
    // (its row left empty), whose target is the current task's Q.043.
    IndicatorCopy AddFromOther() {
        {
            ScopedTaskFolders scope;
            scope.PointAt(other);
            test::WriteDatabase("Q.053", otherLayout, 2, Units(otherLayout, 1));
        }
        IndicatorCopy add = Cut();
        add.MarkedIsSource = false;
        add.Target = current;
        add.SourceTask = other;
        add.TargetTask = Context().CurrentTask;
        return add;
    }
    std::vector<double> Cells(const std::vector<FieldDescriptor>& fields, const std::vector<std::uint8_t>& record) const {
        std::vector<double> values;
        for (std::size_t k = 3; k <= fields.size(); ++k) values.push_back(GetFieldValue(static_cast<int>(k), fields, record));
        return values;
    }
    IndicatorMarks RowTwoOfA() const {
        IndicatorMarks marks;
        marks.CodeMarks = {0, 0};
        marks.Tables.push_back({1, {0, '*', 0}, {0, 0}});
        return marks;
    }
    IndicatorCopy Cut() const {
        IndicatorCopy copy;
        copy.Map = BuildFieldMap(RowTwoOfA());
        copy.MarkedCodeFields = 2;
        copy.Target = otherLayout;
        copy.TargetCodeFields = 2;
        copy.SourceTask = Context().CurrentTask;
        copy.TargetTask = other;
        copy.Caption = Gb("裁减项目指标: %s");
        return copy;
    }
    test::Records ReadOther(std::string_view name) const {
        ScopedTaskFolders scope;
        scope.PointAt(other);
        return test::ReadDatabase(name);
    }

    TaskRecord other;
    std::vector<FieldDescriptor> current;
    std::vector<FieldDescriptor> otherLayout;
};

TEST_F(IndicatorCopyTest, TheMapSkipsMarkedCodesRowsAndColumns) {
    EXPECT_THAT(BuildFieldMap(RowTwoOfA()), ElementsAre(1, 2, 3, 4, 0, 0, 5, 6));
    IndicatorMarks marks = RowTwoOfA();
    marks.CodeMarks = {0, '*'};
    marks.Tables[0].RowMarks = {0, 0, 0};
    marks.Tables[0].ColumnMarks = {'*', 0};
    marks.Tables.push_back({2, {0}, {0, 0}});
    EXPECT_THAT(BuildFieldMap(marks), ElementsAre(1, 0, 0, 2, 0, 3, 0, 4, 5, 6));
}

TEST_F(IndicatorCopyTest, CuttingRowTwoMovesTheOtherCellsInOrder) {
    test::WriteDatabase("Q.043", current, 2, Units(current, 2));
    NoProgress none;
    std::string name;
    ASSERT_EQ(CopyDatabaseAcross(Cut(), "Q.043", none, &name), IndicatorCopyResult::Done);
    EXPECT_EQ(name, "Q.053") << "the stem kept, the other task's year and the current period";
    const test::Records out = ReadOther("Q.053");
    ASSERT_EQ(out.size(), 2U);
    EXPECT_THAT(Cells(otherLayout, out[1]), ElementsAre(201, 202, 205, 206));
    EXPECT_EQ(FieldTextAt(otherLayout[0], out[1]), "U2");
    EXPECT_EQ(Context().DataFolder, "C:\\T.QF3\\DATA\\") << "the current task's folders come back";
    EXPECT_EQ(Context().CurrentYearText, "2004");
}

TEST_F(IndicatorCopyTest, AddingLeavesTheMarkedRowEmpty) {
    const IndicatorCopy add = AddFromOther();
    test::WriteDatabase("Q.043", current, 2, Units(current, 3));
    test::MessageScript messages;
    messages.Answer(ui::mrYes);
    NoProgress none;
    ASSERT_EQ(CopyDatabaseAcross(add, "Q.053", none), IndicatorCopyResult::Done);
    EXPECT_THAT(messages.TextsUtf8(), ElementsAre(testing::StartsWith("(Q.043)数据库已存在,覆盖吗?")));
    const test::Records out = test::ReadDatabase("Q.043");
    ASSERT_EQ(out.size(), 1U);
    EXPECT_THAT(Cells(current, out[0]), ElementsAre(101, 102, 0, 0, 103, 104));
}

// The target asked about ("覆盖吗?") is held from its protection check through the question to
// the copy's commit: another program that changes it while the question stands (a save in place,
// a save whole, protection set) is refused and told it is in use, or its change is still there
// after the copy; never told done and then lost.
TEST_F(IndicatorCopyTest, ATargetAskedAboutIsHeldFromItsCheckToTheCopysCommit) {
    const std::string path = Context().DataFolder + "Q.043";
    for (const test::SaveWay way : {test::SaveWay::InPlace, test::SaveWay::Whole, test::SaveWay::Protect}) {
        SCOPED_TRACE(test::SaveWayName(way));
        const IndicatorCopy add = AddFromOther();
        test::WriteDatabase("Q.043", current, 2, Units(current, 3));
        test::MessageScript messages;
        messages.AcceptNotices();
        test::WayEnd end = test::WayEnd::Failed;
        messages.AnswerAfter([&] { end = test::ChangeInAnotherProgram(way, path, machine.Host(path)); }, ui::mrYes);
        NoProgress none;
        const IndicatorCopyResult copied = CopyDatabaseAcross(add, "Q.053", none);
        if (test::OtherWasRefused(way, end, path, machine.Host(path))) {
            EXPECT_EQ(copied, IndicatorCopyResult::Done);
            EXPECT_FALSE(test::StillThere(way, path, machine.Host(path)));
        }
    }
}

// A target not there when the copy looks is written unasked: another program that makes it while
// the copy goes on (its own commit of a new file, at the copy's first step) is refused and told
// it is in use, or its file is still there after the copy; never told written and then replaced.
TEST_F(IndicatorCopyTest, AFileAnotherProgramMakesAtATargetSeenMissingIsRefusedOrKept) {
    const std::string path = Context().DataFolder + "Q.043";
    const IndicatorCopy add = AddFromOther();
    std::filesystem::remove(machine.Host(path));
    test::MessageScript messages;
    messages.AcceptNotices();
    test::RecordingProgress progress;
    IndicatorCopyResult copied = IndicatorCopyResult::Failed;
    if (test::NewFileMeanwhileRefused(progress, 1, path, machine.Host(path),
                                      [&] { copied = CopyDatabaseAcross(add, "Q.053", progress); })) {
        EXPECT_EQ(copied, IndicatorCopyResult::Done);
    }
}

// A number met by a text field, or a text by a number field, is converted as the database text
// writes and reads it; what cannot be (a text that is no number, a number too wide for the
// text) stays empty and its item is named afterwards, not dropped in silence.
TEST_F(IndicatorCopyTest, NumbersAndTextsAreConvertedOrNamedWhenTheyCannotBe) {
    using test::FieldSpec;
    const auto source = test::MakeFields({{kFieldText, 10}, {kFieldText, 20}, {kFieldText, 8}, {kFieldDouble, 0, 2},
                                          {kFieldDouble, 0, 2}, {kFieldDouble, 0, 2}, {kFieldDouble, 0, 2},
                                          {kFieldDouble, 0, 2}});
    const auto target = test::MakeFields(
        {{kFieldText, 10}, {kFieldText, 20}, {kFieldDouble, 0, 2}, {kFieldText, 10}, {kFieldDouble, 0, 2}, {kFieldDouble, 0, 2}});
    test::WriteDatabase("M.043", source, 2,
                        {test::MakeRecord(source, {"U1", Gb("单位"), " +12.5 "}, {202.25, 5, 6, 7, 8}),
                         test::MakeRecord(source, {"U2", Gb("单位"), "abc"}, {123456789.5, 5, 6, 7, 8})});
    IndicatorCopy copy = Cut();
    copy.Target = target;
    test::MessageScript messages;
    messages.Answer(ui::mrOk);
    NoProgress none;
    ASSERT_EQ(CopyDatabaseAcross(copy, "M.043", none), IndicatorCopyResult::Done);
    EXPECT_THAT(messages.TextsUtf8(), ElementsAre(testing::StartsWith("(M.053)数据库的3,Z4项数值与文字不能互换,没有转入")));
    const test::Records out = ReadOther("M.053");
    ASSERT_EQ(out.size(), 2U);
    EXPECT_EQ(GetFieldValue(3, target, out[0]), 12.5);
    EXPECT_EQ(FieldTextAt(target[3], out[0]), "202.25");
    EXPECT_EQ(GetFieldValue(5, target, out[0]), 7) << "the cells after them in their places";
    EXPECT_EQ(GetFieldValue(3, target, out[1]), 0);
    EXPECT_EQ(FieldTextAt(target[3], out[1]), "") << "a number is never cut";
}

TEST_F(IndicatorCopyTest, DatabasesThatDoNotFitTheMarksAndProtectedTargetsAreRefused) {
    // A database of the other layout offered for a cut of the current one.
    test::WriteDatabase("W.043", otherLayout, 2, Units(otherLayout, 1));
    test::WriteDatabase("Q.043", current, 2, Units(current, 1));
    {
        ScopedTaskFolders scope;
        scope.PointAt(other);
        test::WriteDatabase("Q.053", otherLayout, 2, Units(otherLayout, 5), 1);
    }
    const test::Records kept = ReadOther("Q.053");
    test::MessageScript messages;
    messages.AcceptNotices();
    NoProgress none;
    EXPECT_EQ(CopyDatabaseAcross(Cut(), "W.043", none), IndicatorCopyResult::Refused);
    EXPECT_EQ(CopyDatabaseAcross(Cut(), "Q.043", none), IndicatorCopyResult::Refused);
    EXPECT_EQ(CopyDatabaseAcross(Cut(), "NONE.043", none), IndicatorCopyResult::Skipped);
    EXPECT_THAT(messages.TextsUtf8(), ElementsAre(testing::StartsWith("(W.043)数据库的指标个数与标记不符,没有转换"),
                                                  testing::StartsWith("(Q.053)数据库已保护,不能覆盖")));
    EXPECT_EQ(ReadOther("Q.053"), kept);
}

// Each read of a cut failing in turn: the copy made as without faults, or the source named as not
// read or damaged and no copy made (never told as a failed write of the copy).
TEST_F(IndicatorCopyTest, AReadThatFailsNamesTheSourceAndMakesNoCopy) {
    test::WriteDatabase("Q.043", current, 2, Units(current, 3));
    NoProgress none;
    const auto copyExists = [&] {
        ScopedTaskFolders scope;
        scope.PointAt(other);
        return FileExistsIn("Q.053", Context().DataFolder);
    };
    ASSERT_EQ(CopyDatabaseAcross(Cut(), "Q.043", none), IndicatorCopyResult::Done);
    const test::Records clean = ReadOther("Q.053");
    const std::string unread = text::ToUtf8(FileReadFaultText(Context().DataFolder + "Q.043"));
    for (int nth = 1;; ++nth) {
        SCOPED_TRACE(nth);
        {
            ScopedTaskFolders scope;
            scope.PointAt(other);
            (void)DeleteFiles("Q.053", Context().DataFolder);
        }
        test::MessageScript messages;
        messages.AcceptNotices();
        files::FaultInjector::FailNth(files::FileOp::Read, nth);
        const IndicatorCopyResult result = CopyDatabaseAcross(Cut(), "Q.043", none);
        const bool fired = files::FaultInjector::Count(files::FileOp::Read) >= nth;
        files::FaultInjector::Clear();
        if (!fired) break;
        if (result == IndicatorCopyResult::Done) {
            EXPECT_EQ(ReadOther("Q.053"), clean);
            continue;
        }
        EXPECT_FALSE(copyExists());
        ASSERT_EQ(messages.Shown().size(), 1U);
        const std::string said = messages.TrimmedTextsUtf8().front();
        EXPECT_THAT(said, testing::AnyOf(unread, testing::HasSubstr("Q.043")));
        EXPECT_THAT(said, testing::Not(testing::HasSubstr("写盘失败")));
        ASSERT_LT(nth, 60);
    }
}

TEST_F(IndicatorCopyTest, TheRecomputeRunsTheSourceTasksFormulasButNotThoseOfAnotherPeriod) {
    // A(3,1) = A(1,1) + A(2,1); A(3,2) from the previous period is skipped.
    cffx compiler;
    compiler.FormulaUse = kPerUnitFormulaUse;
    compiler.LoadTableParameters(0, true);
    ASSERT_EQ(compiler.LoadCodeStructure(true), 1);
    std::string sum = "A(3,1)=A(1,1)+A(2,1)";
    std::string previous = "A(3,2)=A(1,2)";
    std::string sumOut;
    std::string previousOut;
    ASSERT_EQ(compiler.CompileFormula(sum, sumOut, kComputeFormula), 1);
    ASSERT_EQ(compiler.CompileFormula(previous, previousOut, kComputeFormula), 1);
    // The same formula reading the previous period: its operand marked as the compiler marks one.
    const std::size_t operand = previousOut.find("[#002]");
    ASSERT_NE(operand, std::string::npos) << previousOut;
    previousOut.replace(operand, 6, "[#002.-1]");
    const std::string bytes = sumOut + "\r\n" + previousOut + "\r\n";
    machine.WriteFile(Context().ParaFolder + FormulaCompiledFileName(FormulaBlockKind::BaseCompute, 1), bytes);
    test::WriteDatabase("Q.043", current, 2, Units(current, 1));
    IndicatorCopy copy = Cut();
    copy.Recompute = true;
    NoProgress none;
    ASSERT_EQ(CopyDatabaseAcross(copy, "Q.043", none), IndicatorCopyResult::Done);
    const test::Records out = ReadOther("Q.053");
    EXPECT_THAT(Cells(otherLayout, out[0]), ElementsAre(101, 102, 101 + 103, 106));
    EXPECT_THAT(Cells(current, test::ReadDatabase("Q.043")[0]), ElementsAre(101, 102, 103, 104, 105, 106))
        << "the database read is never changed";
}

// The recompute with a formula on a unit's code meaning over a meaning list of the source task
// that is there and did not read, or is damaged: the list is named as it failed and nothing is
// copied; a sound list computes the copy.
TEST_F(IndicatorCopyTest, ARecomputeOverAMeaningListThatDidNotReadNamesItAndCopiesNothing) {
    test::WriteCodeStructure({{"单位代码", 10, 2}, {"单位名称", 20, 0}});
    cffx compiler;
    compiler.FormulaUse = kPerUnitFormulaUse;
    compiler.LoadTableParameters(0, true);
    ASSERT_EQ(compiler.LoadCodeStructure(true), 1);
    std::string formula = Gb("IF $Z1=\"甲\" THEN A(3,1)=5 ELSE A(3,1)=2");
    std::string compiled;
    ASSERT_EQ(compiler.CompileFormula(formula, compiled, kComputeFormula), 1);
    machine.WriteFile(Context().ParaFolder + FormulaCompiledFileName(FormulaBlockKind::BaseCompute, 1), compiled + "\r\n");
    test::WriteItemFile(Context().ParaFolder, "DMJG.001", kCodeMeaningLength,
                        std::vector<CodeMeaningRecord>{{"U1", Gb("甲")}, {"U2", Gb("乙")}});
    const std::string path = Context().ParaFolder + "DMJG.001";
    const std::string sound = machine.ReadFile(path);
    test::WriteDatabase("Q.043", current, 2, Units(current, 2));
    std::string data;
    UnitTaskPaths(other, data, kDataPath);
    const std::map<std::string, std::string> before = test::FolderBytes(machine, data);
    const std::vector<test::SpoiledFile> cases = test::SpoiledMeaningLists(machine);
    IndicatorCopy copy = Cut();
    copy.Recompute = true;
    NoProgress none;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        machine.WriteFile(path, sound);
        c.spoil();
        test::MessageScript messages;
        messages.AcceptNotices();
        EXPECT_EQ(CopyDatabaseAcross(copy, "Q.043", none), IndicatorCopyResult::Failed);
        files::FaultInjector::Clear();
        EXPECT_THAT(messages.TrimmedTextsUtf8(), ElementsAre(text::ToUtf8(c.said)));
        EXPECT_EQ(test::FolderBytes(machine, data), before);
    }
    machine.WriteFile(path, sound);
    ASSERT_EQ(CopyDatabaseAcross(copy, "Q.043", none), IndicatorCopyResult::Done);
    const test::Records out = ReadOther("Q.053");
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(Cells(otherLayout, out[0])[2], 5);
    EXPECT_EQ(Cells(otherLayout, out[1])[2], 2);
}

// The recompute over a source task whose table directory is there but refused: its formulas
// cannot be told, so the database is named and nothing is copied, never copied uncomputed.
TEST_F(IndicatorCopyTest, TheRecomputeOverARefusedTableDirectoryNamesItAndCopiesNothing) {
    test::WriteDatabase("Q.043", current, 2, Units(current, 1));
    const std::string path = Context().ParaFolder + "BT.FHB";
    machine.WriteFile(path, machine.ReadFile(path).replace(2, 10, "XXXXXXXXXX"));
    test::MessageScript messages;
    messages.AcceptNotices();
    IndicatorCopy copy = Cut();
    copy.Recompute = true;
    NoProgress none;
    EXPECT_EQ(CopyDatabaseAcross(copy, "Q.043", none), IndicatorCopyResult::Refused);
    EXPECT_THAT(messages.TrimmedTextsUtf8(), ElementsAre("(" + path + ")文件已损坏"));
    ScopedTaskFolders scope;
    ASSERT_TRUE(scope.PointAt(other));
    EXPECT_FALSE(std::filesystem::exists(machine.Host(Context().DataFolder + "Q.053")));
}

// A recomputed value that its field cannot hold: A(3,1) = A(1,1) - A(2,1) of unit 2 is
// 40000000.00 in a field of two decimals. It kept the field's old figure and the copy was done;
// now the unit and the cell are named and the target, there before, stays byte for byte.
TEST_F(IndicatorCopyTest, ARecomputedValueItsFieldCannotHoldIsNamedAndWritesNothing) {
    // Rows of single precision: fields of scaled 32-bit integers.
    test::WriteRowHeader('A', {test::RowItem("合计", "0"), test::RowItem("#第 行", "1", 2, 1),
                               test::RowItem("#第 行", "2", 2, 1), test::RowItem("#第 行", "3", 2, 1)});
    current = test::TaskLayout();
    cffx compiler;
    compiler.FormulaUse = kPerUnitFormulaUse;
    compiler.LoadTableParameters(0, true);
    ASSERT_EQ(compiler.LoadCodeStructure(true), 1);
    std::string formula = "A(3,1)=A(1,1)-A(2,1)";
    std::string compiled;
    ASSERT_EQ(compiler.CompileFormula(formula, compiled, kComputeFormula), 1);
    machine.WriteFile(Context().ParaFolder + FormulaCompiledFileName(FormulaBlockKind::BaseCompute, 1), compiled + "\r\n");
    test::Records units = Units(current, 3);
    units[1] = test::MakeRecord(current, {"U2", Gb("单位")}, {20000000, 1, -20000000, 2, 3, 4});
    test::WriteDatabase("Q.043", current, 2, units);
    {
        ScopedTaskFolders scope;
        scope.PointAt(other);
        test::WriteDatabase("Q.053", otherLayout, 2, Units(otherLayout, 5));
    }
    std::string data;
    UnitTaskPaths(other, data, kDataPath);
    const auto files = [&] { return test::FolderBytes(machine, data); };
    const std::map<std::string, std::string> before = files();
    test::MessageScript messages;
    messages.Answer(ui::mrYes);
    messages.Answer(ui::mrOk);
    IndicatorCopy copy = Cut();
    copy.Recompute = true;
    NoProgress none;
    EXPECT_EQ(CopyDatabaseAcross(copy, "Q.043", none), IndicatorCopyResult::Failed);
    EXPECT_THAT(messages.TextsUtf8(),
                ElementsAre(testing::StartsWith("(Q.053)数据库已存在"),
                            "(Q.043)数据库第2户(A)表第3行第1栏的运算结果40000000.00存不下\n"
                            "数值太大,该栏最大为21474836.47\n(Q.053)数据库没有写入"));
    EXPECT_EQ(files(), before);
}

// Ended before each write, flush and rename: the other task's database as it was or the whole
// copy, and no work file left in its folder.
TEST_F(IndicatorCopyTest, ACopyCutAnywhereLeavesTheOldTargetOrTheWholeCopy) {
    test::WriteDatabase("Q.043", current, 2, Units(current, 3));
    {
        ScopedTaskFolders scope;
        scope.PointAt(other);
        test::WriteDatabase("Q.053", otherLayout, 2, Units(otherLayout, 1));
    }
    const IndicatorCopy copy = Cut();
    // The other task's databases read as its own (their keys carry its year).
    ScopedTaskFolders scope;
    scope.PointAt(other);
    NoProgress none;
    const int cuts = test::SweepFolders(machine, {Context().DataFolder}, [&] { (void)CopyDatabaseAcross(copy, "Q.043", none); });
    RecordProperty("cuts", cuts);
    EXPECT_GT(cuts, 2);
}

}  // namespace
}  // namespace qv
