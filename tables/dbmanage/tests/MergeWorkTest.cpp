// The merge work file and its outputs without windows: databases of another layout or with a
// damaged number of code fields refused by name, a stop while reading or sorting, prefixes compared without regard to case, a code
// shorter than the digit count naming its output whole, and a prefix that is no file name
// stopping the save; a save ended at each of its steps leaving its outputs all in place or none.

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/messages/PageMessages.h"
#include "core/progress/Progress.h"
#include "platform/files/FileIo.h"
#include "platform/files/ShareMode.h"
#include "platform/text/Gb2312.h"
#include "core/store/r_open.h"
#include "tables/dbmanage/MergeWork.h"
#include "tables/dbmanage/tests/TextFixture.h"
#include "testing/FolderCrashSweep.h"
#include "testing/MessageScript.h"
#include "testing/OtherProgram.h"
#include "testing/RecordingProgress.h"
#include "testing/SaveWays.h"

namespace qv {
namespace {

using testing::ElementsAre;

class MergeWorkTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        test::MakeUnitTaskCurrent(3);
        fields = test::MakeFields({{kFieldText, 10}, {kFieldText, 20}, {kFieldDouble, 0, 2}});
    }
    void Write(const std::string& name, const std::vector<std::string>& codes) {
        test::Records records;
        for (const std::string& code : codes) records.push_back(test::MakeRecord(fields, {code, "n"}, {1}));
        test::WriteDatabase(name, fields, 2, records);
    }
    std::vector<std::string> Codes(const std::string& name) const {
        std::vector<std::string> codes;
        for (const auto& r : test::ReadDatabase(name)) codes.push_back(FieldTextAt(fields[0], r));
        return codes;
    }
    bool Exists(const std::string& name) const {
        return std::filesystem::exists(machine.Host(Context().DataFolder + name));
    }
    // Builds the work file from `names` and saves all its records in `mode`.
    int SaveAll(const std::vector<std::string>& names, int mode, std::string_view typed) {
        NoProgress none;
        return SaveAll(names, mode, typed, none);
    }
    int SaveAll(const std::vector<std::string>& names, int mode, std::string_view typed, Progress& progress) {
        MergeWork work;
        NoProgress none;
        EXPECT_EQ(BuildMergeWork(names, none, work), MergeBuild::Built);
        r_open file(kMergeWorkFile, Context().DataFolder, kAccessRead);
        std::vector<std::int32_t> all;
        for (std::int32_t n = 1; n <= work.Count; ++n) all.push_back(n);
        return SaveMergeRecords(file, work, all, mode, typed, progress);
    }

    std::vector<FieldDescriptor> fields;
};

TEST_F(MergeWorkTest, ADatabaseOfAnotherLayoutIsRefusedByName) {
    Write("A.043", {"1"});
    test::WriteDatabase("B.043", test::MakeFields({{kFieldText, 10}, {kFieldText, 20}, {kFieldDouble, 0, 3}}), 2,
                        {test::MakeRecord(fields, {"2", "n"}, {1})});
    test::MessageScript messages;
    messages.AcceptNotices();
    MergeWork work;
    NoProgress none;
    const std::vector<std::string> names = {"A.043", "B.043"};
    EXPECT_EQ(BuildMergeWork(names, none, work), MergeBuild::Failed);
    EXPECT_THAT(messages.TextsUtf8(), ElementsAre(testing::StartsWith("(B.043)数据库结构与(A.043)不同,没有合并")));
    EXPECT_FALSE(Exists("NEW"));
}

// A source's number of code fields (user integer 2) is what the outputs' headers take from it:
// one that cannot be a number of them is damage, said naming the database, and one that differs
// from the first's is another layout. Nothing is built either way.
TEST_F(MergeWorkTest, ASourceWhoseCodeFieldsAreDamagedOrDifferIsRefusedByName) {
    const struct {
        std::int32_t codeFields;
        std::string said;
    } cases[] = {
        {0, "(" + text::ToUtf8(Context().DataFolder) + "B.043)文件已损坏,没有合并"},
        {4, "(" + text::ToUtf8(Context().DataFolder) + "B.043)文件已损坏,没有合并"},
        {65535, "(" + text::ToUtf8(Context().DataFolder) + "B.043)文件已损坏,没有合并"},
        {-1, "(" + text::ToUtf8(Context().DataFolder) + "B.043)文件已损坏,没有合并"},
        {1, "(B.043)数据库结构与(A.043)不同,没有合并"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codeFields);
        Write("A.043", {"1"});
        Write("B.043", {"2"});
        {
            r_open b("B.043", Context().DataFolder, kAccessUpdate);
            ASSERT_GE(b.SetUserInt(kDatabaseCodeFieldsUserInt, c.codeFields), 0);
        }
        test::MessageScript messages;
        messages.AcceptNotices();
        MergeWork work;
        NoProgress none;
        const std::vector<std::string> names = {"A.043", "B.043"};
        EXPECT_EQ(BuildMergeWork(names, none, work), MergeBuild::Failed);
        EXPECT_THAT(messages.TrimmedTextsUtf8(), ElementsAre(c.said));
        EXPECT_FALSE(Exists("NEW"));
    }
}

// The outputs hold the sources' number of code fields; a source damaged there after the work
// file was built is said, naming it, and no output is written.
TEST_F(MergeWorkTest, TheOutputsKeepTheSourcesCodeFieldsAndASourceDamagedSinceWritesNone) {
    Write("A.043", {"ab1", "cd1"});
    Write("B.043", {"ab2"});
    MergeWork work;
    NoProgress none;
    const std::vector<std::string> names = {"A.043", "B.043"};
    ASSERT_EQ(BuildMergeWork(names, none, work), MergeBuild::Built);
    EXPECT_EQ(work.CodeFields, 2);
    const std::vector<std::int32_t> all = {1, 2, 3};
    {
        r_open file(kMergeWorkFile, Context().DataFolder, kAccessRead);
        ASSERT_EQ(SaveMergeRecords(file, work, all, kSaveByDigits, "2", none), 1);
    }
    for (const char* output : {"AB.043", "CD.043"}) {
        r_open made(output, Context().DataFolder, kAccessRead);
        EXPECT_EQ(made.GetUserInt(kDatabaseCodeFieldsUserInt), 2) << output;
        made.Close();
        std::filesystem::remove(machine.Host(Context().DataFolder + output));
    }
    {
        r_open b("B.043", Context().DataFolder, kAccessUpdate);
        ASSERT_GE(b.SetUserInt(kDatabaseCodeFieldsUserInt, 0), 0);
    }
    test::MessageScript messages;
    messages.AcceptNotices();
    r_open file(kMergeWorkFile, Context().DataFolder, kAccessRead);
    EXPECT_EQ(SaveMergeRecords(file, work, all, kSaveByDigits, "2", none), 0);
    EXPECT_THAT(messages.TrimmedTextsUtf8(), ElementsAre("(" + text::ToUtf8(Context().DataFolder) + "B.043)文件已损坏"));
    EXPECT_FALSE(Exists("AB.043") || Exists("CD.043"));
}

TEST_F(MergeWorkTest, AStopWhileReadingEndsTheMerge) {
    Write("A.043", {"1", "2", "3"});
    test::RecordingProgress progress;
    progress.StopAfter(2);
    MergeWork work;
    const std::vector<std::string> names = {"A.043"};
    EXPECT_EQ(BuildMergeWork(names, progress, work), MergeBuild::Stopped);
    EXPECT_FALSE(Exists("NEW"));
}

TEST_F(MergeWorkTest, TheStopButtonEndsTheSortToo) {
    std::vector<std::string> codes;
    for (int i = 0; i < 3000; ++i) codes.push_back(std::to_string(900000 - i));
    Write("A.043", codes);
    // Never stopped while reading; the sort looks without counting a step.
    struct StopWhenPolled : Progress {
        void Start(std::string_view, int, bool) override {}
        bool Step(int steps) override { return steps > 0; }
        void End() override {}
    } progress;
    MergeWork work;
    const std::vector<std::string> names = {"A.043"};
    EXPECT_EQ(BuildMergeWork(names, progress, work), MergeBuild::Stopped);
    EXPECT_FALSE(Exists("NEW"));
}

TEST_F(MergeWorkTest, PrefixesIgnoreCaseAndAShortCodeNamesItsOutputWhole) {
    Write("A.043", {"ab1", "AB2", "C", "cd1"});
    EXPECT_EQ(SaveAll({"A.043"}, kSaveByDigits, "2"), 1);
    EXPECT_THAT(Codes("AB.043"), ElementsAre("ab1", "AB2")) << "one output for both cases";
    EXPECT_THAT(Codes("C.043"), ElementsAre("C"));
    EXPECT_THAT(Codes("CD.043"), ElementsAre("cd1"));
}

// Each open and read of building the work file failing in turn: built as without faults, or not
// and the one message names the database or work file that did not open or read (never a failed
// write of the work file, nor a database's units passed over).
TEST_F(MergeWorkTest, AReadThatFailsWhileBuildingIsNamedAndBuildsNothing) {
    Write("A.043", {"b1", "a2"});
    Write("B.043", {"c3"});
    const std::vector<std::string> names = {"A.043", "B.043"};
    NoProgress none;
    for (const files::FileOp op : {files::FileOp::Open, files::FileOp::Read}) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(op) << " #" << nth);
            test::MessageScript messages;
            messages.AcceptNotices();
            MergeWork work;
            std::filesystem::remove(machine.Host(Context().DataFolder + std::string(kMergeWorkFile)));
            files::FaultInjector::FailNth(op, nth);
            const MergeBuild built = BuildMergeWork(names, none, work);
            const std::string failed = files::FaultInjector::FailedFile().filename().string();
            files::FaultInjector::Clear();
            if (built == MergeBuild::Built) {
                EXPECT_EQ(work.Count, 3);
            } else {
                EXPECT_FALSE(Exists(std::string(kMergeWorkFile)));
                ASSERT_EQ(messages.Shown().size(), 1U);
                const std::string said = messages.Shown()[0].text;
                // The work file made, or the sort's copy of it, is written: a failed write of it.
                const bool written = failed == kMergeWorkFile || failed.find("$$$") != std::string::npos;
                EXPECT_NE(said.find(written ? std::string(kMergeWorkFile) : failed), std::string::npos) << failed;
                if (!written) EXPECT_EQ(said.find(Gb("写盘失败")), std::string::npos) << failed;
            }
            if (failed.empty()) break;
            ASSERT_LT(nth, 60);
        }
    }
}

// The duplicate check over taken records, each read failing in turn: a record that did not read
// is said to be so, never compared as an empty code (which made the first a duplicate and hid a
// later one).
TEST_F(MergeWorkTest, ATakenRecordThatDidNotReadIsNoCodeToCompare) {
    Write("A.043", {"ab1", "AB1", "cd1"});
    MergeWork work;
    NoProgress none;
    const std::vector<std::string> names = {"A.043"};
    ASSERT_EQ(BuildMergeWork(names, none, work), MergeBuild::Built);
    r_open file(kMergeWorkFile, Context().DataFolder, kAccessRead);
    const std::vector<std::int32_t> taken = {1, 2, 3};
    std::string code;
    ASSERT_EQ(FindTakenDuplicate(file, work, taken, code), TakenDuplicate::Found);
    EXPECT_EQ(text::UpperCase(code), "AB1");
    for (int nth = 1; nth <= 2; ++nth) {
        SCOPED_TRACE(nth);
        code.clear();
        files::FaultInjector::FailNth(files::FileOp::Read, nth);
        const TakenDuplicate found = FindTakenDuplicate(file, work, taken, code);
        files::FaultInjector::Clear();
        EXPECT_EQ(found, TakenDuplicate::Unread);
        EXPECT_EQ(code, "");
    }
}

// Each read of a save failing in turn: the outputs as without faults, or none, and the one
// message names the file that did not read (never a failed write of an output).
TEST_F(MergeWorkTest, AReadThatFailsDuringTheSaveIsNamedAndKeepsNoOutput) {
    Write("A.043", {"ab1", "AB2", "cd1"});
    MergeWork work;
    NoProgress none;
    const std::vector<std::string> names = {"A.043"};
    ASSERT_EQ(BuildMergeWork(names, none, work), MergeBuild::Built);
    const std::vector<std::int32_t> all = {1, 2, 3};
    const auto save = [&] {
        r_open file(kMergeWorkFile, Context().DataFolder, kAccessRead);
        return SaveMergeRecords(file, work, all, kSaveByDigits, "2", none);
    };
    for (int nth = 1;; ++nth) {
        SCOPED_TRACE(nth);
        std::filesystem::remove(machine.Host(Context().DataFolder + "AB.043"));
        std::filesystem::remove(machine.Host(Context().DataFolder + "CD.043"));
        test::MessageScript messages;
        messages.AcceptNotices();
        files::FaultInjector::FailNth(files::FileOp::Read, nth);
        const int saved = save();
        const bool fired = files::FaultInjector::Count(files::FileOp::Read) >= nth;
        files::FaultInjector::Clear();
        if (saved == 1) {
            EXPECT_THAT(Codes("AB.043"), ElementsAre("ab1", "AB2"));
            EXPECT_THAT(Codes("CD.043"), ElementsAre("cd1"));
        } else {
            EXPECT_FALSE(Exists("AB.043") || Exists("CD.043"));
            ASSERT_EQ(messages.Shown().size(), 1U);
            EXPECT_THAT(messages.TrimmedTextsUtf8().front(),
                        testing::AnyOf(text::ToUtf8(FileReadFaultText(Context().DataFolder + "A.043")),
                                       text::ToUtf8(FileReadFaultText(Context().DataFolder + std::string(kMergeWorkFile)))));
        }
        if (!fired) break;
        ASSERT_LT(nth, 60);
    }
}

TEST_F(MergeWorkTest, APrefixThatIsNoFileNameStopsTheSaveWithNothingKept) {
    Write("A.043", {"11", "a.b"});
    test::MessageScript messages;
    messages.AcceptNotices();
    EXPECT_EQ(SaveAll({"A.043"}, kSaveByDigits, "3"), 0);
    EXPECT_THAT(messages.TextsUtf8(), ElementsAre(testing::StartsWith("(A.B.043)指定错,没有存盘")));
    EXPECT_FALSE(Exists("11.043")) << "the earlier prefix's output is not kept either";
}

// A save ended before each write, flush, second name and rename: every output (one replacing an
// older database of its name) in place, or none and the old one as it was.
TEST_F(MergeWorkTest, ASaveCutAnywhereLeavesEveryOutputOrNone) {
    const struct {
        int mode;
        std::string_view typed;
    } cases[] = {{kSaveByDigits, "2"}, {kSaveChosen, "ALL"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Write("A.043", {"ab1", "cd1", "ef1"});
        Write("B.043", {"ab2", "CD2"});
        Write(c.mode == kSaveByDigits ? "CD.043" : "ALL.043", {"old"});
        MergeWork work;
        NoProgress none;
        const std::vector<std::string> names = {"A.043", "B.043"};
        ASSERT_EQ(BuildMergeWork(names, none, work), MergeBuild::Built);
        const std::vector<std::int32_t> all = {1, 2, 3, 4, 5};
        const int cuts = test::SweepFolders(machine, {Context().DataFolder}, [&] {
            r_open file(kMergeWorkFile, Context().DataFolder, kAccessRead);
            (void)SaveMergeRecords(file, work, all, c.mode, c.typed, none);
        });
        RecordProperty("cuts" + std::to_string(c.mode), cuts);
        EXPECT_GT(cuts, c.mode == kSaveByDigits ? 12 : 4);
    }
}

// 挑选存盘 over a database another program has open: its data entry (which denies reading) and
// an open that lets others read are both met by the hold taken before the question, before
// anything is written; either way nothing is written and the database is named as in use, never as a read that failed
// or a write that did not go through.
TEST_F(MergeWorkTest, ASaveOverADatabaseAnotherProgramHasOpenIsRefusedNamingItInUse) {
    const struct {
        const char* what;
        files::Share share;
        bool asked;  // whether the save gets to ask before overwriting: the hold it takes
                     // before the question meets either open
    } cases[] = {{"data entry", files::Share::DenyRead, false}, {"a shared update", files::Share::DenyNone, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write("A.043", {"ab1", "cd1"});
        Write("ALL.043", {"old"});
        const std::filesystem::path held = machine.Host(Context().DataFolder + "ALL.043");
        test::OtherProgram entry(test::HoldingOpen(held, c.share));
        ASSERT_TRUE(entry.WaitReady());
        test::MessageScript messages;
        messages.AcceptNotices();
        if (c.asked) messages.Answer(ui::mrYes);
        EXPECT_EQ(SaveAll({"A.043"}, kSaveChosen, "ALL"), 0);
        entry.Release();
        const std::string said = text::ToUtf8(Context().DataFolder) + "ALL.043正被其它程序使用,没有写入!";
        if (c.asked) {
            EXPECT_THAT(messages.TrimmedTextsUtf8(), ElementsAre("(ALL.043)数据库已存在,覆盖吗?", said));
        } else {
            EXPECT_THAT(messages.TrimmedTextsUtf8(), ElementsAre(said));
        }
        EXPECT_THAT(Codes("ALL.043"), ElementsAre("old"));
    }
}

// A database asked about ("覆盖吗?") is held from the question to the save's commit: another
// program that changes it while the question stands (a save in place, a save whole, protection
// set) is refused and told it is in use, or its change is still there after the save.
TEST_F(MergeWorkTest, ADatabaseAskedAboutIsHeldFromTheQuestionToTheSavesCommit) {
    const std::string path = Context().DataFolder + "ALL.043";
    for (const test::SaveWay way : {test::SaveWay::InPlace, test::SaveWay::Whole, test::SaveWay::Protect}) {
        SCOPED_TRACE(test::SaveWayName(way));
        Write("A.043", {"ab1", "cd1"});
        Write("ALL.043", {"old"});
        test::MessageScript messages;
        messages.AcceptNotices();
        test::WayEnd end = test::WayEnd::Failed;
        messages.AnswerAfter([&] { end = test::ChangeInAnotherProgram(way, path, machine.Host(path)); }, ui::mrYes);
        const int saved = SaveAll({"A.043"}, kSaveChosen, "ALL");
        if (test::OtherWasRefused(way, end, path, machine.Host(path))) {
            EXPECT_EQ(saved, 1);
            EXPECT_FALSE(test::StillThere(way, path, machine.Host(path)));
        }
    }
}

// An output not there when the save looks at it (as its first record comes) is written unasked:
// another program that makes it while the save goes on (its own commit of a new file, at the
// save's next step) is refused and told it is in use, or its file is still there after the save;
// never told written and then replaced.
TEST_F(MergeWorkTest, AFileAnotherProgramMakesAtAnOutputSeenMissingIsRefusedOrKept) {
    const struct {
        const char* what;
        int mode;
        const char* typed;
        const char* target;  // the first output, looked at after the save's first step
    } cases[] = {{"按位存盘", kSaveByDigits, "2", "AB.043"}, {"存为一个", kSaveChosen, "ALL", "ALL.043"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Context().DataFolder + c.target;
        Write("A.043", {"ab1", "cd1"});
        std::filesystem::remove(machine.Host(path));
        test::MessageScript messages;
        messages.AcceptNotices();
        test::RecordingProgress progress;
        int saved = 0;
        if (test::NewFileMeanwhileRefused(progress, 2, path, machine.Host(path),
                                          [&] { saved = SaveAll({"A.043"}, c.mode, c.typed, progress); })) {
            EXPECT_EQ(saved, 1);
        }
    }
}

}  // namespace
}  // namespace qv
