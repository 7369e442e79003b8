// The code editor's work on a library without its window: the duplicate check over the
// case-blind order, rows removed, copied to and pasted from DMBJ.@@@, and a library filled from
// another task's library or database.

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "codelib/CodeLibraryLayout.h"
#include "codelib/CodeLibraryRows.h"
#include "codelib/CodeLibrarySource.h"
#include "codelib/DuplicateMainCodes.h"
#include "codelib/tests/CodeLibraryFixture.h"
#include "core/context/TaskContext.h"
#include "core/store/r_open.h"
#include "core/tasks/ScopedTaskFolders.h"
#include "core/tasks/TaskPaths.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"
#include "testing/MessageScript.h"
#include "testing/RecordingProgress.h"
#include "testing/TaskListBuilder.h"
#include "testing/UnitTaskBuilder.h"

namespace qv {
namespace {

using Row = test::CodeRow;

// Makes a unit task current with a three-field code structure and keeps its layout, field
// positions and widths at hand. The tests build a small library in the task's CODE folder, run one
// editor operation on it and read the file back, so they judge what is stored and not only what
// was returned.
class CodeLibraryEditTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        test::MakeUnitTaskCurrent();
        test::WriteCodeStructure({{"代码", 6, 0}, {"名称", 20, 0}, {"类型", 2, 2}});
        layout = CodeLibraryLayout::OfCurrentTask();
        // Widths 6, 20 and 2 with one closing byte each: 7 + 21 + 3 = 31. Later tests use 31 as a
        // literal, so a change to the structure above must be carried to them.
        ASSERT_EQ(layout.RecordLength, 31);
        positions = layout.Positions;
        for (int k = 0; k < layout.Count(); ++k) widths.push_back(layout.Width(k));
    }

    // Takes the layout as a parameter so that a test can also write a library that does not match
    // the task's structure. Each value field adds 8 bytes to the record: three of them make 31 +
    // 24 = 55.
    static void WriteLibrary(std::string_view folder, std::string_view name, const CodeLibraryLayout& l,
                             const std::vector<Row>& rows, int valueFields = 0) {
        test::WriteCodeLibrary(folder, name, l, rows, valueFields);
    }
    // Cuts records by the fixture's own layout, whatever fields the file declares, so it suits
    // only libraries whose code part has that layout.
    std::vector<Row> ReadLibrary(std::string_view folder, std::string_view name) const {
        return test::ReadCodeLibrary(folder, name, layout);
    }
    static std::vector<Row> Numbered(int n) { return test::NumberedUnits(n); }

    CodeLibraryLayout layout;
    std::vector<int> positions;
    std::vector<int> widths;
    test::MessageScript messages;
};

TEST_F(CodeLibraryEditTest, DuplicateCheckFindsCodesEqualButForCaseAfterTheCaseBlindSort) {
    // In byte order a01 and A01 stand apart (A01 < B02 < a01); the case-blind sort makes them
    // neighbours.
    WriteLibrary(Context().CodeFolder, "DAT.$$$", layout, {{"a01"}, {"B02"}, {"A01"}, {"C03"}});
    test::RecordingProgress progress;
    // The 6 is the width of the main code, the first field of the structure.
    const DuplicateCheck check =
        FindDuplicateMainCode("DAT.$$$", Context().CodeFolder, 6, true, progress, Gb("正在查重码: X"));
    EXPECT_EQ(check.Outcome, DuplicateCheck::Duplicate);
    // Records count from 1 in the sorted file: the two spellings of a01 take records 1 and 2, and
    // the second of the pair is the one reported.
    EXPECT_EQ(check.Record, 2);
    EXPECT_TRUE(SameMainCode(check.Code, "A01"));
    const std::vector<Row> sorted = ReadLibrary(Context().CodeFolder, "DAT.$$$");
    // Which spelling comes first is left open; the check only needs the two to be neighbours ahead
    // of B02.
    EXPECT_TRUE(SameMainCode(sorted[0][0], "a01") && SameMainCode(sorted[1][0], "a01"));
    EXPECT_EQ(sorted[2][0], "B02");
    ASSERT_EQ(progress.starts.size(), 1U);
    EXPECT_EQ(progress.starts[0].total, 4);
}

TEST_F(CodeLibraryEditTest, DuplicateCheckPassesDistinctCodesAndCanBeStopped) {
    WriteLibrary(Context().CodeFolder, "DAT.$$$", layout, Numbered(30));
    test::RecordingProgress progress;
    EXPECT_EQ(FindDuplicateMainCode("DAT.$$$", Context().CodeFolder, 6, true, progress, "").Outcome,
              DuplicateCheck::None);
    // One step for each of the 30 records; the sort before the pass adds none to this count.
    EXPECT_EQ(progress.steps, 30);

    test::RecordingProgress stopping;
    stopping.StopAfter(5);
    // Passes false, on the library the call above has already been through, so the stop falls in
    // the pass over the records.
    const DuplicateCheck stopped = FindDuplicateMainCode("DAT.$$$", Context().CodeFolder, 6, false, stopping, "");
    EXPECT_EQ(stopped.Outcome, DuplicateCheck::Stopped);
    // A stop in the pass reports a record of at least 1, whereas a stop in the sort reports 0, as
    // the next test shows.
    EXPECT_GE(stopped.Record, 1);

    NoProgress quiet;
    // A library that is not there must come back as Failed; None would tell the caller that its
    // codes are distinct.
    EXPECT_EQ(FindDuplicateMainCode("NONE.$$$", Context().CodeFolder, 6, false, quiet, "").Outcome,
              DuplicateCheck::Failed);
}

// The window is up before the sort and a press at the sort's first look stops the sort itself:
// the library stays in its order. (A stop seen only by the pass would leave it sorted.)
TEST_F(CodeLibraryEditTest, DuplicateCheckCanBeStoppedInItsSort) {
    std::vector<Row> rows = Numbered(30);
    // Written from U30 down to U1, so a sort that ran to its end would change the file and the
    // last comparison would show it.
    std::reverse(rows.begin(), rows.end());
    WriteLibrary(Context().CodeFolder, "DAT.$$$", layout, rows);
    test::RecordingProgress stopping;
    // StopAtCall counts calls, not steps. The sort asks without counting a step, so a stop set by
    // steps would not fall on its first look.
    stopping.StopAtCall(1);
    const DuplicateCheck stopped = FindDuplicateMainCode("DAT.$$$", Context().CodeFolder, 6, true, stopping, "");
    EXPECT_EQ(stopped.Outcome, DuplicateCheck::Stopped);
    EXPECT_EQ(stopped.Record, 0);
    EXPECT_EQ(stopping.steps, 0);
    // The progress window must be closed exactly once even though the pass never began.
    EXPECT_EQ(stopping.ends, 1);
    EXPECT_EQ(ReadLibrary(Context().CodeFolder, "DAT.$$$"), rows);
}

TEST_F(CodeLibraryEditTest, RemovedRecordsCloseTheGap) {
    WriteLibrary(Context().CodeFolder, "DAT.$$$", layout, Numbered(10));
    {
        r_open file("DAT.$$$", Context().CodeFolder, kAccessUpdate);
        // The arguments are the first and last record, both included: 3 to 5 takes three records
        // and leaves 10 - 3 = 7. Read as a start and a count, it would take five.
        ASSERT_TRUE(RemoveRecords(file, 3, 5));
        EXPECT_EQ(file.RecordCount(), 7);
        // Removing everything that is left is allowed and leaves an open library with no records.
        ASSERT_TRUE(RemoveRecords(file, 1, 7));
        EXPECT_EQ(file.RecordCount(), 0);
    }
    // Written afresh because the block above emptied it; this time the contents are checked and
    // not only the count.
    WriteLibrary(Context().CodeFolder, "DAT.$$$", layout, Numbered(10));
    {
        r_open file("DAT.$$$", Context().CodeFolder, kAccessUpdate);
        ASSERT_TRUE(RemoveRecords(file, 3, 5));
    }
    const std::vector<Row> rows = ReadLibrary(Context().CodeFolder, "DAT.$$$");
    ASSERT_EQ(rows.size(), 7U);
    EXPECT_EQ(rows[1][0], "U2");
    // U3 to U5 are gone, so U6 moves from record 6 to record 3, which is index 2 here.
    EXPECT_EQ(rows[2][0], "U6");
    EXPECT_EQ(rows[6][0], "U10");
}

TEST_F(CodeLibraryEditTest, ThreeCopiedRowsPastedAtRecordFiveOfTenAndAfterTheLast) {
    WriteLibrary(Context().CodeFolder, "DAT.$$$", layout, Numbered(10));
    const std::string clip = Context().TempFolder + std::string(kCodeEditorClipFile);
    r_open file("DAT.$$$", Context().CodeFolder, kAccessUpdate);
    ASSERT_TRUE(CopyRecordsToClip(file, 2, 4, positions, widths, clip).Written);
    // The clip holds U2 to U4 and goes in before the old record 5, which moves to record 8. The
    // third argument is the number of records now in the library, 10 here and 13 for the next
    // paste.
    EXPECT_EQ(PasteClipRecords(file, 5, 10, positions, widths, clip), 3);
    // Position 14 is one past the 13 records, so the rows are appended and nothing has to move.
    EXPECT_EQ(PasteClipRecords(file, 14, 13, positions, widths, clip), 3);
    file.Close();
    const std::vector<Row> rows = ReadLibrary(Context().CodeFolder, "DAT.$$$");
    ASSERT_EQ(rows.size(), 16U);
    const std::vector<std::string> expected = {"U1", "U2", "U3", "U4", "U2", "U3", "U4", "U5",
                                               "U6", "U7", "U8", "U9", "U10", "U2", "U3", "U4"};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(rows[i][0], expected[i]) << i;
    // Compares a whole row, to show that the other fields also come through the clip and not just
    // the main code.
    EXPECT_EQ(rows[4], (Row{"U2", "N2", "01"}));
}

// A clip that does not read pastes no row into the library and is said with its name.
TEST_F(CodeLibraryEditTest, AClipThatDoesNotReadPastesNothing) {
    WriteLibrary(Context().CodeFolder, "DAT.$$$", layout, Numbered(4));
    const std::string clip = Context().TempFolder + std::string(kCodeEditorClipFile);
    // On Linux this file opens, but reading it from its start fails because nothing is mapped at
    // address 0. The paste therefore gets past the open and fails in the read.
    std::filesystem::create_symlink("/proc/self/mem", machine.Host(clip));
    messages.AcceptNotices();
    {
        r_open file("DAT.$$$", Context().CodeFolder, kAccessUpdate);
        EXPECT_EQ(PasteClipRecords(file, 2, 4, positions, widths, clip), 0);
    }
    EXPECT_EQ(ReadLibrary(Context().CodeFolder, "DAT.$$$").size(), 4U);
    EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{clip + "读文件错!"});
    // Nor does one there that does not open.
    std::filesystem::remove(machine.Host(clip));
    messages.Clear();
    messages.AcceptNotices();
    {
        r_open file("DAT.$$$", Context().CodeFolder, kAccessUpdate);
        // A good clip is written first, so the failed open is the only thing that can keep the
        // paste from adding rows.
        ASSERT_TRUE(CopyRecordsToClip(file, 1, 2, positions, widths, clip).Written);
        // Armed only after the library is open and the clip is written, so that the next open,
        // inside the paste, is the one that fails.
        files::FaultInjector::FailNth(files::FileOp::Open, 1);
        EXPECT_EQ(PasteClipRecords(file, 2, 4, positions, widths, clip), 0);
        files::FaultInjector::Clear();
    }
    EXPECT_EQ(ReadLibrary(Context().CodeFolder, "DAT.$$$").size(), 4U);
    EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{clip + "读文件错!"});
}

TEST_F(CodeLibraryEditTest, ClipRowsAreCutToTheirColumnsAndTooLongRowsRefused) {
    std::vector<std::uint8_t> record(31);
    // The first text has 7 characters for a width of 6 and the third has 3 for a width of 2, so
    // both lose their last one. The fourth has no column and is dropped.
    CodeRecordFromClipRow("1234567|" + Gb("名称") + "|123|extra", positions, widths, record.data(), 31);
    EXPECT_EQ(CodeFieldText(record.data(), positions[0], 6), "123456");
    EXPECT_EQ(CodeFieldText(record.data(), positions[1], 20), Gb("名称"));
    EXPECT_EQ(CodeFieldText(record.data(), positions[2], 2), "12");

    // A structure whose rows join to more than a clip record holds: the copy is refused, not cut.
    const CodeLibraryLayout wide = CodeLibraryLayout::Of({{"A", 300, 0, {}}, {"B", 300, 0, {}}});
    std::vector<std::uint8_t> big(static_cast<std::size_t>(wide.RecordLength), 0);
    PutCodeFieldText(big.data(), wide.Positions[0], 300, std::string(300, 'x'));
    // 300 and 250 characters with a separator between them make 551. Each text fits its own field;
    // only the joined row is too long.
    PutCodeFieldText(big.data(), wide.Positions[1], 300, std::string(250, 'y'));
    ClipRowRefusal refusal = ClipRowRefusal::None;
    const std::vector<int> widePos = wide.Positions;
    const std::vector<int> wideWidths = {300, 300};
    EXPECT_FALSE(CodeClipRow(big.data(), widePos, wideWidths, refusal));
    EXPECT_EQ(refusal, ClipRowRefusal::TooLong);
    // With one character in the second field the row joins to 302 and is accepted, so the refusal
    // depends on the texts and not on the declared widths.
    PutCodeFieldText(big.data(), wide.Positions[1], 300, "y");
    EXPECT_TRUE(CodeClipRow(big.data(), widePos, wideWidths, refusal));
}

// Adds a second task of the year 2003 with its own folders and structure. While a
// ScopedTaskFolders points at it, the Context() folders are that task's; when the scope ends the
// current task's return. Each test prepares source files inside such a scope and runs the
// extraction or copy outside it.
class CodeLibrarySourceTest : public CodeLibraryEditTest {
protected:
    void SetUp() override {
        // Has to come first: it makes the unit task current and takes the layout from it, before
        // the folders are pointed at the other task.
        CodeLibraryEditTest::SetUp();
        other = test::MakeTask("去年任务", 'C', "P", kPeriodMonthly, "2003");
        CreateTaskFolders(other);
        ScopedTaskFolders scope;
        ASSERT_TRUE(scope.PointAt(other));
        // The same widths and enumerable digits under other names.
        test::WriteCodeStructure({{"甲", 6, 0}, {"乙", 20, 0}, {"丙", 2, 2}});
    }

    // A database of `units` in the other task's DATA folder, keyed for its year 2003.
    void WriteOtherDatabase(std::string_view name, const std::vector<Row>& rows) {
        ScopedTaskFolders scope;
        ASSERT_TRUE(scope.PointAt(other));
        // Context().DataFolder must be read after PointAt, or the database would land in the
        // current task.
        WriteLibrary(Context().DataFolder, name, layout, rows, 3);
    }

    TaskRecord other;
};

TEST_F(CodeLibrarySourceTest, StructuresCompareByWidthsAndEnumerableDigits) {
    EXPECT_EQ(CompareSourceStructure(layout, Context().CurrentTask), SourceStructure::Same);
    EXPECT_EQ(CompareSourceStructure(layout, other), SourceStructure::Same);
    {
        ScopedTaskFolders scope;
        scope.PointAt(other);
        // Only the enumerable digits of the last field change, from 2 to 1. The widths stay equal,
        // so the digits alone must make the structures differ.
        test::WriteCodeStructure({{"甲", 6, 0}, {"乙", 20, 0}, {"丙", 2, 1}});
    }
    EXPECT_EQ(CompareSourceStructure(layout, other), SourceStructure::Different);
    const TaskRecord empty = test::MakeTask("空", 'C', "E", kPeriodMonthly, "2004");
    // The task gets its folders but no structure is written into them, which is the Missing case.
    CreateTaskFolders(empty);
    EXPECT_EQ(CompareSourceStructure(layout, empty), SourceStructure::Missing);
}

// The source task's structure there but not read is named, and is neither missing nor a match.
TEST_F(CodeLibrarySourceTest, ASourceStructureThatDidNotReadIsNamed) {
    messages.AcceptNotices();
    const std::string own = Context().ParaFolder;
    std::string path;
    {
        ScopedTaskFolders scope;
        ASSERT_TRUE(scope.PointAt(other));
        // The path is taken while the scope points at the other task, since the message has to
        // name that task's file and not the current one's.
        path = Context().ParaFolder + "DMJG.QVF";
    }
    const std::string whole = machine.ReadFile(path);
    // Cutting off the last 10 bytes leaves a file that exists but cannot be read whole, which
    // keeps this case apart from Missing.
    machine.WriteFile(path, whole.substr(0, whole.size() - 10));
    EXPECT_EQ(CompareSourceStructure(layout, other), SourceStructure::Unread);
    ASSERT_EQ(messages.Shown().size(), 1U);
    EXPECT_EQ(messages.Shown()[0].Trimmed(), path + Gb("读文件错!"));
    EXPECT_EQ(Context().ParaFolder, own) << "the current task's folders come back";
}

TEST_F(CodeLibrarySourceTest, DatabaseOfAnotherYearGivesItsCodePartInRecordOrder) {
    // The codes are out of order and B1 comes twice, so sorting or dropping duplicates during the
    // extraction would show in the rows below.
    WriteOtherDatabase("ABC.03" + std::string(1, PeriodLetter()), {{"B1", "乙", "02"}, {"A1", "甲", "01"}, {"B1", "x", "03"}});
    test::RecordingProgress progress;
    ASSERT_EQ(ExtractSourceDatabase(other, "ABC.03" + std::string(1, PeriodLetter()), "DAT.$$$", layout, progress), 1);
    const std::vector<Row> rows = ReadLibrary(Context().CodeFolder, "DAT.$$$");
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(rows[0], (Row{"B1", "乙", "02"}));
    EXPECT_EQ(rows[2][0], "B1");
    // The source task belongs to 2003; the current task's year must be back once the extraction is
    // done.
    EXPECT_EQ(Context().CurrentYearText, "2004");
    r_open library("DAT.$$$", Context().CodeFolder, kAccessRead);
    // The source records have 55 bytes and 6 fields; the three value fields are left behind,
    // giving 31 bytes and 3 fields.
    EXPECT_EQ(library.RecordLength(), 31);
    EXPECT_EQ(library.FieldCount(), 3);
}

TEST_F(CodeLibrarySourceTest, FailuresAreSaidAndLeaveTheTargetAsItWas) {
    // Two known rows stand in the target beforehand, so the count at the end shows whether a
    // failed call touched it.
    WriteLibrary(Context().CodeFolder, "DAT.$$$", layout, Numbered(2));
    messages.AcceptNotices();
    NoProgress quiet;
    EXPECT_EQ(ExtractSourceDatabase(other, "NONE.031", "DAT.$$$", layout, quiet), 0);
    // A library whose code part has other widths.
    const CodeLibraryLayout narrow = CodeLibraryLayout::Of({{"A", 5, 0, {}}, {"B", 20, 0, {}}, {"C", 2, 2, {}}});
    {
        ScopedTaskFolders scope;
        scope.PointAt(other);
        // The first field is 5 wide instead of 6, so the code part takes 30 bytes and not 31.
        WriteLibrary(Context().CodeFolder, "OLD.03C", narrow, Numbered(1));
        WriteLibrary(Context().DataFolder, "OLD.031", narrow, Numbered(1), 3);
    }
    EXPECT_EQ(CopySourceLibrary(other, "OLD.03C", "DAT.$$$", layout), 0);
    EXPECT_EQ(CopySourceLibrary(other, "GONE.03C", "DAT.$$$", layout), 0);
    // One message for each of the three failing calls, in the order of the calls; the indexes
    // below rely on that.
    EXPECT_EQ(messages.TextsUtf8().size(), 3U);
    EXPECT_EQ(ReadLibrary(Context().CodeFolder, "DAT.$$$").size(), 2U);
    // Stops the test before the indexing below if a message is missing, as the EXPECT above would
    // let it run on.
    ASSERT_GE(messages.Shown().size(), 3U);
    EXPECT_NE(messages.TextsUtf8()[0].find("数据库[NONE.031]不存在"), std::string::npos);
    EXPECT_NE(messages.TextsUtf8()[1].find("代码库与参数不符"), std::string::npos);
    EXPECT_NE(messages.TextsUtf8()[2].find("代码库[GONE.03C]不存在"), std::string::npos);
}

TEST_F(CodeLibrarySourceTest, LibraryOfAnotherTaskIsCopiedWhole) {
    {
        ScopedTaskFolders scope;
        scope.PointAt(other);
        WriteLibrary(Context().CodeFolder, "OLD.03C", layout, Numbered(4));
    }
    // Runs after the scope has ended, so DAT.$$$ is made in the current task's CODE folder while
    // the source is found through the task record.
    ASSERT_EQ(CopySourceLibrary(other, "OLD.03C", "DAT.$$$", layout), 1);
    EXPECT_EQ(ReadLibrary(Context().CodeFolder, "DAT.$$$"), Numbered(4));
}

}  // namespace
}  // namespace qv
