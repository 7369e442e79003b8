// Merging and splitting code libraries: the work library with its duplicate groups in the
// case-blind order, the refusals, stops while reading and sorting, the runs 上一重户/下一重户
// visit, 剔重户, and both ways of saving with their names, questions and checks; damaged
// libraries whose codes hold separators, drives and no terminator; a save ended at each of its
// steps leaving every library of it in place or none.

#include "codelib/CodeLibraryMerge.h"

#include <filesystem>
#include <random>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "codelib/tests/CodeLibraryBuilder.h"
#include "core/context/TaskContext.h"
#include "core/sort/RecordSort.h"
#include "core/store/r_open.h"
#include "platform/messagebox/MessageBox.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "testing/FolderCrashSweep.h"
#include "testing/MachineRoot.h"
#include "testing/MessageScript.h"
#include "testing/OtherProgram.h"
#include "testing/RecordingProgress.h"
#include "testing/UnitTaskBuilder.h"
#include "testing/SaveWays.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::IsEmpty;
using Units = std::vector<test::CodeUnit>;

const std::vector<int> kWidths = {6, 10, 2};

// Stops the sort (which polls without counting a step) but never the reading.
class StopInSort : public Progress {
public:
    void Start(std::string_view, int, bool) override {}
    bool Step(int steps) override { return steps > 0; }
    void End() override {}
};

class CodeLibraryMergeTest : public test::MachineRootTest {
protected:
    void SetUp() override { test::MakeUnitTaskCurrent(3); }
    void TearDown() override { file.Close(); }

    CodeMergeBuild Merge(std::vector<std::string> names, Progress* with = nullptr) {
        file.Close();
        const CodeMergeBuild built = BuildCodeMerge(names, with != nullptr ? *with : progress, merge);
        if (built == CodeMergeBuild::Built) {
            EXPECT_GT(file.Open(kCodeMergeWorkFile, Context().CodeFolder, kAccessRead), 0);
        }
        return built;
    }
    // NEW's rows: main code, then the group number.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        std::vector<std::uint8_t> record;
        for (std::int32_t n = 1; n <= file.RecordCount(); ++n) {
            EXPECT_TRUE(ReadMergedUnit(file, merge, n, record));
            rows.push_back(std::string(MainCodeOf(merge, record)) + ":" + std::to_string(GroupOf(merge, record)));
        }
        return rows;
    }
    std::vector<std::uint8_t> AllMarked() const { return std::vector<std::uint8_t>(static_cast<std::size_t>(merge.Count), 1); }
    int Save(int mode, std::string_view typed, std::vector<std::uint8_t> marks = {}) {
        return SaveCodeMergeUnits(file, merge, mode, typed, marks, progress);
    }
    std::vector<std::string> Codes(std::string_view name) const {
        std::vector<std::string> codes;
        for (const test::CodeUnit& unit : test::ReadCodeLibrary(name)) codes.push_back(unit[0]);
        return codes;
    }
    bool Exists(std::string_view name) const { return fs::exists(machine.Host(Context().CodeFolder + std::string(name))); }
    std::set<std::string> CodeFolderFiles() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(machine.Host(Context().CodeFolder))) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }
    std::vector<std::string> Said() const { return messages.TrimmedTextsUtf8(); }

    test::RecordingProgress progress;
    test::MessageScript messages;
    CodeMerge merge;
    r_open file;
};

TEST_F(CodeLibraryMergeTest, MergesIntoCaseBlindOrderWithGroupsNumbered) {
    test::WriteCodeLibrary("A.04C", kWidths, {{"B1", "b"}, {"a01", "x"}, {"C1", "c"}});
    test::WriteCodeLibrary("B.04C", kWidths, {{"A02", "y"}, {"A01", "z"}, {"b1", "w"}, {"D1", "d"}});
    ASSERT_EQ(Merge({"A.04C", "B.04C"}), CodeMergeBuild::Built);
    // A byte sort would leave a01 behind A02; equal codes but for case make one group.
    EXPECT_THAT(Rows(), ElementsAre("a01:1", "A01:1", "A02:0", "B1:2", "b1:2", "C1:0", "D1:0"));
    EXPECT_EQ(merge.Groups, 2);
    EXPECT_EQ(merge.Count, 7);
    EXPECT_EQ(merge.SortColumn, 1);
    ASSERT_EQ(file.FieldCount(), 4);
    FieldDescriptor chbz;
    ASSERT_GT(file.ReadField(4, chbz), 0);
    EXPECT_EQ(chbz.NameText(), "CHBZ");
    EXPECT_EQ(chbz.Type, kFieldScaled32);
    EXPECT_EQ(chbz.First, 22);
    EXPECT_EQ(chbz.Last, 25);
    EXPECT_EQ(file.RecordLength(), 25);
    EXPECT_EQ(progress.starts.at(0).text, Gb("正在读取代码库及排序"));
    EXPECT_EQ(progress.starts.at(0).total, 7);
    EXPECT_THAT(Codes("A.04C"), ElementsAre("B1", "a01", "C1")) << "the chosen libraries are never changed";
}

TEST_F(CodeLibraryMergeTest, RefusesWhatItCannotMerge) {
    test::WriteCodeLibrary("A.04C", kWidths, {{"1"}});
    test::WriteCodeLibrary("WIDE.04C", {6, 12, 2}, {{"2"}});
    machine.WriteFile(std::string(test::kUnitTaskCode) + "BAD.04C", "not a record file");
    {
        // A record file of the right length without fields: no main code to order by.
        r_open odd("ODD.04C", kModeCreate, kRecordVersion, kTypePlain, 21, Context().CodeFolder);
        ASSERT_TRUE(odd.IsOpen());
    }
    messages.AcceptNotices();
    EXPECT_EQ(Merge({"A.04C", "WIDE.04C"}), CodeMergeBuild::Refused);
    EXPECT_EQ(Merge({"A.04C", "BAD.04C"}), CodeMergeBuild::Refused);
    EXPECT_EQ(Merge({"NONE.04C", "A.04C"}), CodeMergeBuild::Refused);
    EXPECT_EQ(Merge({"ODD.04C"}), CodeMergeBuild::Refused);
    EXPECT_THAT(Said(), ElementsAre("(WIDE.04C)代码库与(A.04C)记录长度不同,没有合并", "(BAD.04C)代码库打不开,没有合并",
                                    "(NONE.04C)代码库打不开,没有合并", "(ODD.04C)代码库结构错,没有合并"));
    EXPECT_FALSE(Exists("NEW"));
}

TEST_F(CodeLibraryMergeTest, AStopWhileReadingOrSortingLeavesNoWorkLibrary) {
    Units units;
    for (int i = 0; i < 3000; ++i) units.push_back({std::to_string(900000 - i)});
    test::WriteCodeLibrary("A.04C", kWidths, units);
    progress.StopAfter(1);
    EXPECT_EQ(Merge({"A.04C", "A.04C"}), CodeMergeBuild::Stopped);
    EXPECT_FALSE(Exists("NEW"));
    StopInSort stopInSort;
    EXPECT_EQ(Merge({"A.04C", "A.04C"}, &stopInSort), CodeMergeBuild::Stopped);
    EXPECT_FALSE(Exists("NEW"));
    EXPECT_THAT(CodeFolderFiles(), ElementsAre("A.04C")) << "no work file of the sort is left";
}

// NEW is numbered in place after its sort: a read that fails there is said as a read, naming NEW,
// and a write as a write; no work library is left either way.
TEST_F(CodeLibraryMergeTest, TheNumberingSaysAReadAsAReadAndAWriteAsAWrite) {
    test::WriteCodeLibrary("A.04C", kWidths, {{"B1", "b"}, {"a01", "x"}});
    test::WriteCodeLibrary("B.04C", kWidths, {{"A01", "z"}, {"b1", "w"}});
    const std::vector<std::string> names = {"A.04C", "B.04C"};
    messages.AcceptNotices();
    const struct {
        files::FileOp op;
        std::string said;
    } cases[] = {
        {files::FileOp::Read, text::ToUtf8(Context().CodeFolder) + std::string(kCodeMergeWorkFile) + "读文件错!"},
        {files::FileOp::Write, "(" + std::string(kCodeMergeWorkFile) + ")代码库写盘失败,代码库未改变"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        files::FaultInjector::Clear();
        ASSERT_EQ(BuildCodeMerge(names, progress, merge), CodeMergeBuild::Built);
        // The numbering is the last to read and write NEW: from its last operation of the kind on.
        const int last = files::FaultInjector::Count(c.op);
        fs::remove(machine.Host(Context().CodeFolder + std::string(kCodeMergeWorkFile)));
        files::FaultInjector::Clear();
        files::FaultInjector::FailNth(c.op, last, true);
        EXPECT_EQ(BuildCodeMerge(names, progress, merge), CodeMergeBuild::Failed);
        const fs::path failed = files::FaultInjector::FailedFile();
        files::FaultInjector::Clear();
        EXPECT_EQ(failed.filename().string(), kCodeMergeWorkFile);
        ASSERT_FALSE(Said().empty());
        EXPECT_EQ(Said().back(), c.said);
        EXPECT_FALSE(Exists(kCodeMergeWorkFile));
    }
}

TEST_F(CodeLibraryMergeTest, RunsAreFoundUpAndDownInAnyOrder) {
    test::WriteCodeLibrary("A.04C", kWidths, {{"A"}, {"a"}, {"B"}, {"C"}, {"c"}, {"C"}, {"D"}});
    ASSERT_EQ(Merge({"A.04C"}), CodeMergeBuild::Built);
    using Run = std::optional<std::pair<std::int32_t, std::int32_t>>;
    bool unread = true;
    EXPECT_EQ(NextDuplicateRun(file, merge, 1, unread), Run({4, 6}));
    EXPECT_FALSE(unread);
    EXPECT_EQ(NextDuplicateRun(file, merge, 3, unread), Run({4, 6}));
    EXPECT_EQ(NextDuplicateRun(file, merge, 4, unread), std::nullopt);
    EXPECT_EQ(NextDuplicateRun(file, merge, 7, unread), std::nullopt);
    EXPECT_FALSE(unread);
    EXPECT_EQ(PreviousDuplicateRun(file, merge, 7, unread), Run({4, 6}));
    EXPECT_EQ(PreviousDuplicateRun(file, merge, 5, unread), Run({1, 2}));
    EXPECT_EQ(PreviousDuplicateRun(file, merge, 3, unread), Run({1, 2}));
    EXPECT_EQ(PreviousDuplicateRun(file, merge, 2, unread), std::nullopt);
    EXPECT_FALSE(unread);

    const std::vector<std::int32_t> marked = {1, 2, 3, 5, 6};
    EXPECT_THAT(RepeatedMarks(file, merge, marked).value_or(std::vector<std::int32_t>{}), ElementsAre(2, 6)) << "the first of each run stays";
}

// A code that did not read is no code: the searches and 剔重户 say so rather than compare it.
TEST_F(CodeLibraryMergeTest, AUnitThatDoesNotReadEndsTheSearchesAndTheUnmarking) {
    test::WriteCodeLibrary("A.04C", kWidths, {{"A"}, {"a"}, {"B"}, {"C"}, {"c"}});
    ASSERT_EQ(Merge({"A.04C"}), CodeMergeBuild::Built);
    using Run = std::optional<std::pair<std::int32_t, std::int32_t>>;
    const std::vector<std::int32_t> marked = {1, 2, 3};
    for (int nth = 1; nth <= 3; ++nth) {
        SCOPED_TRACE(nth);
        bool unread = false;
        files::FaultInjector::FailNth(files::FileOp::Read, nth);
        EXPECT_EQ(NextDuplicateRun(file, merge, 1, unread), std::nullopt);
        EXPECT_TRUE(unread);
        files::FaultInjector::FailNth(files::FileOp::Read, nth);
        EXPECT_EQ(PreviousDuplicateRun(file, merge, 5, unread), std::nullopt);
        EXPECT_TRUE(unread);
        files::FaultInjector::FailNth(files::FileOp::Read, nth);
        EXPECT_EQ(RepeatedMarks(file, merge, marked), std::nullopt);
        files::FaultInjector::Clear();
    }
    bool unread = true;
    EXPECT_EQ(NextDuplicateRun(file, merge, 1, unread), Run({4, 5}));
    EXPECT_FALSE(unread);
}

TEST_F(CodeLibraryMergeTest, MarkedUnitsAreSavedOnceWithoutDuplicates) {
    test::WriteCodeLibrary("A.04C", kWidths, {{"A", Gb("甲")}, {"B", Gb("乙")}});
    test::WriteCodeLibrary("B.04C", kWidths, {{"B", Gb("乙二")}, {"A", Gb("甲二")}});
    ASSERT_EQ(Merge({"A.04C", "B.04C"}), CodeMergeBuild::Built);
    std::string code;
    std::vector<std::uint8_t> marks = AllMarked();
    EXPECT_EQ(CheckUnitsToSave(file, merge, kSaveMarkedUnits, marks, code), SaveCheck::Duplicate);
    EXPECT_EQ(code, "A");
    EXPECT_EQ(CheckUnitsToSave(file, merge, kSaveMarkedUnits, std::vector<std::uint8_t>(4, 0), code),
              SaveCheck::NothingChosen);
    marks = {1, 0, 0, 1};
    ASSERT_EQ(CheckUnitsToSave(file, merge, kSaveMarkedUnits, marks, code), SaveCheck::Ready);
    EXPECT_EQ(Save(kSaveMarkedUnits, "ab", marks), 1);
    const std::vector<test::CodeUnit> saved = test::ReadCodeLibrary("AB.04C");
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0], (test::CodeUnit{"A", Gb("甲"), ""}));
    EXPECT_EQ(saved[1], (test::CodeUnit{"B", Gb("乙二"), ""}));
    r_open out("AB.04C", Context().CodeFolder, kAccessRead);
    EXPECT_EQ(out.RecordLength(), 21) << "CHBZ is not carried over";
    EXPECT_EQ(out.FieldCount(), 3);
    EXPECT_EQ(progress.starts.back().text, Gb("正在产生代码库：AB.04C"));
    EXPECT_THAT(CodeFolderFiles(), ElementsAre("A.04C", "AB.04C", "B.04C", "NEW"));
}

TEST_F(CodeLibraryMergeTest, SplitsByLeadingCharactersIntoOneLibraryEach) {
    test::WriteCodeLibrary("A.04C", kWidths, {{"4201", "a", "02"}, {"4102", "b", "01"}});
    test::WriteCodeLibrary("B.04C", kWidths, {{"4101", "c", "02"}, {"4102x", "d", "01"}});
    test::WriteCodeLibrary("42.04C", kWidths, {{"OLD"}});
    ASSERT_EQ(Merge({"A.04C", "B.04C"}), CodeMergeBuild::Built);
    std::string code;
    ASSERT_EQ(CheckUnitsToSave(file, merge, kSaveByLeading, {}, code), SaveCheck::Ready);
    messages.Answer(ui::mrNo);
    EXPECT_EQ(Save(kSaveByLeading, "2"), 1);
    EXPECT_THAT(Codes("41.04C"), ElementsAre("4101", "4102", "4102x"));
    EXPECT_THAT(Codes("42.04C"), ElementsAre("OLD")) << "refused: its units are not saved";
    messages.Answer(ui::mrYes);
    messages.Answer(ui::mrYes);
    EXPECT_EQ(Save(kSaveByLeading, "2"), 1);
    EXPECT_THAT(Codes("42.04C"), ElementsAre("4201"));
    EXPECT_THAT(Said(), ElementsAre("(42.04C)代码库已存在,覆盖吗?", "(41.04C)代码库已存在,覆盖吗?",
                                    "(42.04C)代码库已存在,覆盖吗?"));

    // By another column: its leading characters decide, and each output is in main-code order.
    ASSERT_EQ(SortCodeMerge(file, merge, 3), kSortDone);
    EXPECT_EQ(merge.SortColumn, 3);
    messages.Clear();
    EXPECT_EQ(Save(kSaveByLeading, "2"), 1);
    EXPECT_THAT(Codes("01.04C"), ElementsAre("4102", "4102x"));
    EXPECT_THAT(Codes("02.04C"), ElementsAre("4101", "4201"));
    EXPECT_THAT(Said(), IsEmpty());
}

// 按位存盘 puts its libraries in place together: one that does not go in place takes the others
// with it, and the message names it.
TEST_F(CodeLibraryMergeTest, ASplitWhoseLastLibraryDoesNotGoInPlaceKeepsNone) {
    test::WriteCodeLibrary("A.04C", kWidths, {{"4201"}, {"4102"}, {"4301"}});
    ASSERT_EQ(Merge({"A.04C"}), CodeMergeBuild::Built);
    messages.Answer(ui::mrOk);
    files::FaultInjector::FailNth(files::FileOp::Rename, 6);  // three handed to the commit, then 41, 42, 43
    EXPECT_EQ(Save(kSaveByLeading, "2"), 0);
    files::FaultInjector::Clear();
    EXPECT_THAT(CodeFolderFiles(), ElementsAre("A.04C", "NEW")) << "no library of the split, no work file";
    EXPECT_THAT(Said(), ElementsAre("(43.04C)代码库写盘失败,代码库未改变"));
}

// A split over a library another program has open (its code editor saving into it): met by the
// hold taken before the question, none of the split's libraries goes in place, and the library is
// named as in use, not as one that did not write.
TEST_F(CodeLibraryMergeTest, ASplitOverALibraryAnotherProgramHasOpenKeepsNoneNamingItInUse) {
    test::WriteCodeLibrary("A.04C", kWidths, {{"4201"}, {"4102"}});
    test::WriteCodeLibrary("42.04C", kWidths, {{"OLD"}});
    ASSERT_EQ(Merge({"A.04C"}), CodeMergeBuild::Built);
    const fs::path held = machine.Host(Context().CodeFolder + "42.04C");
    test::OtherProgram editor(test::HoldingOpen(held));
    ASSERT_TRUE(editor.WaitReady());
    messages.Answer(ui::mrOk);
    EXPECT_EQ(Save(kSaveByLeading, "2"), 0);
    editor.Release();
    EXPECT_THAT(CodeFolderFiles(), ElementsAre("42.04C", "A.04C", "NEW"));
    EXPECT_THAT(Codes("42.04C"), ElementsAre("OLD"));
    EXPECT_THAT(Said(), ElementsAre(text::ToUtf8(Context().CodeFolder) + "42.04C正被其它程序使用,没有写入!"));
}

// A library asked about ("覆盖吗?") is held from the question to the split's commit: another
// program that saves it while the question stands (in place, or whole) is refused and told it is
// in use, or its save is still there after the split.
TEST_F(CodeLibraryMergeTest, ALibraryAskedAboutIsHeldFromTheQuestionToTheSplitsCommit) {
    test::WriteCodeLibrary("A.04C", kWidths, {{"4201"}, {"4102"}});
    ASSERT_EQ(Merge({"A.04C"}), CodeMergeBuild::Built);
    const std::string path = Context().CodeFolder + "42.04C";
    for (const test::SaveWay way : {test::SaveWay::InPlace, test::SaveWay::Whole}) {
        SCOPED_TRACE(test::SaveWayName(way));
        test::WriteCodeLibrary("42.04C", kWidths, {{"OLD"}});
        fs::remove(machine.Host(Context().CodeFolder + "41.04C"));  // the last split's: asked about only 42
        messages.Clear();
        test::WayEnd end = test::WayEnd::Failed;
        messages.AnswerAfter([&] { end = test::ChangeInAnotherProgram(way, path, machine.Host(path)); }, ui::mrYes);
        const int saved = Save(kSaveByLeading, "2");
        if (test::OtherWasRefused(way, end, path, machine.Host(path))) {
            EXPECT_EQ(saved, 1);
            EXPECT_THAT(Codes("42.04C"), ElementsAre("4201"));
        }
    }
}

// A library not there when the split looks at it is written unasked: another program that makes
// it while the split goes on (its own commit of a new file, at the split's step after that look)
// is refused and told it is in use, or its file is still there after the split; never told
// written and then replaced.
TEST_F(CodeLibraryMergeTest, AFileAnotherProgramMakesAtALibrarySeenMissingIsRefusedOrKept) {
    test::WriteCodeLibrary("A.04C", kWidths, {{"4201"}, {"4102"}});
    ASSERT_EQ(Merge({"A.04C"}), CodeMergeBuild::Built);
    const std::string path = Context().CodeFolder + "41.04C";  // the first part, looked at its first unit
    messages.AcceptNotices();
    int saved = 0;
    if (test::NewFileMeanwhileRefused(progress, 2, path, machine.Host(path),
                                      [&] { saved = Save(kSaveByLeading, "2"); })) {
        EXPECT_EQ(saved, 1);
    }
}

TEST_F(CodeLibraryMergeTest, DuplicatesAreFoundInMainCodeOrderWhateverTheSortColumn) {
    test::WriteCodeLibrary("A.04C", kWidths, {{"a1", "", "01"}, {"B", "", "02"}, {"A1", "", "03"}});
    ASSERT_EQ(Merge({"A.04C"}), CodeMergeBuild::Built);
    ASSERT_EQ(SortCodeMerge(file, merge, 3), kSortDone);
    std::string code;
    EXPECT_EQ(CheckUnitsToSave(file, merge, kSaveByLeading, {}, code), SaveCheck::Duplicate);
    EXPECT_EQ(code, "A1");
    // Marks are by row of the current order: rows 1 and 3 hold a1 and A1.
    EXPECT_EQ(CheckUnitsToSave(file, merge, kSaveMarkedUnits, std::vector<std::uint8_t>{1, 1, 0}, code), SaveCheck::Ready);
    EXPECT_EQ(CheckUnitsToSave(file, merge, kSaveMarkedUnits, std::vector<std::uint8_t>{1, 0, 1}, code),
              SaveCheck::Duplicate);
    EXPECT_THAT(CodeFolderFiles(), ElementsAre("A.04C", "NEW")) << "the sorted keys are not left";
    test::WriteCodeLibrary("E.04C", kWidths, {{""}, {"X"}});
    ASSERT_EQ(Merge({"E.04C"}), CodeMergeBuild::Built);
    EXPECT_EQ(CheckUnitsToSave(file, merge, kSaveByLeading, {}, code), SaveCheck::Duplicate)
        << "a unit without a main code is never saved";
}

TEST_F(CodeLibraryMergeTest, DigitCountsAndNamesAreChecked) {
    test::WriteCodeLibrary("A.04C", kWidths, {{"ab01"}, {"AB02"}, {"ac/1"}});
    test::WriteCodeLibrary("W.04C", {12, 10, 2}, {{"123456789012"}});
    ASSERT_EQ(Merge({"A.04C"}), CodeMergeBuild::Built);
    messages.AcceptNotices();
    for (const char* typed : {"0", "7", "x", "-1", "2x"}) EXPECT_EQ(Save(kSaveByLeading, typed), 0) << typed;
    EXPECT_EQ(Save(kSaveMarkedUnits, "A:B", AllMarked()), 0);
    EXPECT_EQ(Save(kSaveMarkedUnits, "..", AllMarked()), 0);
    // ab and AB are one output; "ac/" is no name: the run stops and nothing is kept.
    EXPECT_EQ(Save(kSaveByLeading, "3"), 0);
    EXPECT_THAT(CodeFolderFiles(), ElementsAre("A.04C", "NEW", "W.04C"));
    EXPECT_EQ(Save(kSaveByLeading, "2"), 1);
    EXPECT_THAT(Codes("AB.04C"), ElementsAre("ab01", "AB02"));
    EXPECT_THAT(Codes("AC.04C"), ElementsAre("ac/1"));
    ASSERT_EQ(Merge({"W.04C"}), CodeMergeBuild::Built);
    EXPECT_EQ(Save(kSaveByLeading, "9"), 0) << "no longer prefix makes an 8.3 name";
    EXPECT_THAT(Said(), ElementsAre("位数错", "位数错", "位数错", "位数错", "位数错", "(A:B.04C)指定错,没有存盘",
                                    "(...04C)指定错,没有存盘", "(AC/.04C)指定错,没有存盘", "位数错"));
}

TEST_F(CodeLibraryMergeTest, AStopWhileSavingKeepsNoOutputAndNoTarget) {
    Units units;
    for (int i = 0; i < 50; ++i) units.push_back({std::to_string(410000 + i * 1000)});
    test::WriteCodeLibrary("A.04C", kWidths, units);
    test::WriteCodeLibrary("41.04C", kWidths, {{"OLD"}});
    ASSERT_EQ(Merge({"A.04C"}), CodeMergeBuild::Built);
    messages.Answer(ui::mrYes);
    progress.StopAfter(30);
    EXPECT_EQ(Save(kSaveByLeading, "2"), 0);
    EXPECT_THAT(Codes("41.04C"), ElementsAre("OLD"));
    EXPECT_THAT(CodeFolderFiles(), ElementsAre("41.04C", "A.04C", "NEW"));
}

// Saved from another sort column, an output is sorted by main code before it takes its name:
// the window stays up and a press at any look of that sort keeps no output.
TEST_F(CodeLibraryMergeTest, AStopInTheSortOfAnOutputKeepsNoOutput) {
    Units units;
    for (int i = 0; i < 50; ++i) units.push_back({std::to_string(410000 + i), std::to_string(99 - i)});
    test::WriteCodeLibrary("A.04C", kWidths, units);
    ASSERT_EQ(Merge({"A.04C"}), CodeMergeBuild::Built);
    ASSERT_EQ(SortCodeMerge(file, merge, 2), kSortDone);
    const std::vector<std::uint8_t> marks = AllMarked();
    // The pass steps once a record (the window starts again at the first marked one).
    const int passCalls = merge.Count;
    int calls = 0;
    {
        test::RecordingProgress counting;
        ASSERT_EQ(SaveCodeMergeUnits(file, merge, kSaveMarkedUnits, "X", marks, counting), 1);
        calls = counting.stepCalls;
        EXPECT_EQ(counting.ends, 1);
        EXPECT_EQ(Codes("X.04C").front(), "410000") << "stored in main-code order";
        fs::remove(machine.Host(Context().CodeFolder + "X.04C"));
    }
    ASSERT_GT(calls, passCalls) << "the sort looks for a stop";
    for (int stopAt = passCalls + 1; stopAt <= calls; ++stopAt) {
        SCOPED_TRACE(stopAt);
        progress = test::RecordingProgress();
        progress.StopAtCall(stopAt);
        EXPECT_EQ(SaveCodeMergeUnits(file, merge, kSaveMarkedUnits, "X", marks, progress), 0);
        EXPECT_EQ(progress.ends, 1);
        EXPECT_THAT(CodeFolderFiles(), ElementsAre("A.04C", "NEW"));
    }
}

// Libraries from other tasks and packages: codes of any bytes, separators, drive letters, dots
// and fields without a terminator. Whatever is merged and however it is saved, nothing is made
// outside CODE, and what is made there is a library of a checked name.
TEST_F(CodeLibraryMergeTest, DamagedCodesNeverMakeAFileOutsideCode) {
    const std::vector<std::string> pieces = {"\\", "/", ":", "..", ".", "C:", "..\\", "A", "1", "CON", "\xB0\xA1",
                                             "\xB0", " ", "*", "?"};
    std::mt19937 random(5110);
    const auto before = [&] {
        std::set<std::string> all;
        for (const auto& entry : fs::recursive_directory_iterator(machine.Root())) all.insert(entry.path().string());
        return all;
    };
    fs::path codeFolder = machine.Host(Context().CodeFolder);
    if (!codeFolder.has_filename()) codeFolder = codeFolder.parent_path();
    int asked = 0;
    const ui::MessageHandler previous = ui::SetMessageHandler([&](const ui::MessageSpec&) {
        ++asked;
        return ui::mrYes;
    });
    for (int round = 0; round < 40; ++round) {
        for (const char* name : {"F1.04C", "F2.04C"}) {
            const int width = 4 + static_cast<int>(random() % 6);
            const int length = width + 1 + 11;
            r_open library(name, kModeCreate, kRecordVersion, kTypePlain, length, Context().CodeFolder);
            std::vector<FieldDescriptor> fields(2);
            fields[0].SetName("Z1");
            fields[0].Type = kFieldText;
            fields[0].Width = static_cast<std::int16_t>(width);
            fields[0].First = 1;
            fields[0].Last = static_cast<std::uint16_t>(width + 1);
            fields[1].SetName("Z2");
            fields[1].Type = kFieldText;
            fields[1].Width = 10;
            fields[1].First = static_cast<std::uint16_t>(width + 2);
            fields[1].Last = static_cast<std::uint16_t>(length);
            ASSERT_GT(library.WriteFields(2, fields.data()), 0);
            for (std::int32_t n = 1; n <= 12; ++n) {
                std::string code;
                while (code.size() < static_cast<std::size_t>(length)) code += pieces[random() % pieces.size()];
                // Every byte of the record used: no terminator in any field.
                library.WriteRecord(n, code.data());
            }
        }
        const std::string second = round % 3 == 0 ? "F1.04C" : "F2.04C";
        const CodeMergeBuild built = Merge({"F1.04C", second});
        if (built != CodeMergeBuild::Built) continue;
        const std::set<std::string> start = before();
        std::string code;
        std::vector<std::uint8_t> marks(static_cast<std::size_t>(merge.Count), 0);
        marks[random() % marks.size()] = 1;
        if (round % 2 == 1) {
            ASSERT_EQ(SortCodeMerge(file, merge, 2), kSortDone);
        }
        CheckUnitsToSave(file, merge, kSaveByLeading, marks, code);
        Save(kSaveByLeading, std::to_string(1 + random() % 8));
        Save(kSaveMarkedUnits, pieces[random() % pieces.size()] + pieces[random() % pieces.size()], marks);
        for (const std::string& path : before()) {
            if (start.count(path) != 0) continue;
            const fs::path made(path);
            EXPECT_EQ(made.parent_path(), codeFolder) << path;
            EXPECT_NE(made.filename().string().find(".04C"), std::string::npos) << path;
        }
        for (const std::string& name : CodeFolderFiles()) {
            if (name != "F1.04C" && name != "F2.04C" && name != "NEW") fs::remove(machine.Host(Context().CodeFolder + name));
        }
    }
    ui::SetMessageHandler(previous);
    EXPECT_GT(asked, 0);
}

// A save ended before each write, flush, second name and rename (an output sorted into main-code
// order on its way too): every library of the save in place, one replacing an older library of
// its name, or none and the old one as it was.
TEST_F(CodeLibraryMergeTest, ASaveCutAnywhereLeavesEveryLibraryOrNone) {
    const struct {
        int mode;
        std::string_view typed;
        int column;
    } cases[] = {{kSaveByLeading, "2", 1}, {kSaveByLeading, "2", 3}, {kSaveMarkedUnits, "ab", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " by column " << c.column);
        test::WriteCodeLibrary("A.04C", kWidths, {{"4201", "a", "02"}, {"4102", "b", "01"}});
        test::WriteCodeLibrary("B.04C", kWidths, {{"4101", "c", "02"}, {"4302", "d", "01"}});
        test::WriteCodeLibrary(c.mode == kSaveByLeading ? "42.04C" : "AB.04C", kWidths, {{"OLD"}});
        ASSERT_EQ(Merge({"A.04C", "B.04C"}), CodeMergeBuild::Built);
        if (c.column != 1) ASSERT_EQ(SortCodeMerge(file, merge, c.column), kSortDone);
        const std::vector<std::uint8_t> marks = {1, 0, 1, 1};
        NoProgress none;
        const int cuts = test::SweepFolders(machine, {Context().CodeFolder}, [&] {
            r_open work(kCodeMergeWorkFile, Context().CodeFolder, kAccessRead);
            (void)SaveCodeMergeUnits(work, merge, c.mode, c.typed, marks, none);
        });
        RecordProperty("cuts" + std::to_string(&c - cases), cuts);
        EXPECT_GT(cuts, c.mode == kSaveByLeading ? 12 : 4);
    }
}

}  // namespace
}  // namespace qv
