// Empty databases from a code library: 匹配建库, 挑选建库 and 按位建库 with their names, questions
// and refusals (digit count, a library of another layout, a protected target, names that fail
// the outside-name check), the values all zero, a stop keeping nothing, and a build ended at each
// of its steps leaving every database of it in place or none.

#include "codelib/EmptyDatabases.h"

#include <algorithm>
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "codelib/tests/CodeLibraryBuilder.h"
#include "core/context/TaskContext.h"
#include "core/layout/DatabaseLayout.h"
#include "core/layout/FieldValue.h"
#include "core/store/r_open.h"
#include "platform/files/FileIo.h"
#include "platform/files/ShareMode.h"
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

using testing::ElementsAre;

class EmptyDatabasesTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        test::MakeUnitTaskCurrent(3);
        test::WriteSampleUnitTask();  // Z1 10 wide, Z2 36
    }
    void Library(const std::vector<test::CodeUnit>& units) { test::WriteCodeLibrary("L.04C", {10, 36}, units); }

    int Build(int mode, std::string_view typed, std::vector<std::uint8_t> marks = {}) {
        r_open library("L.04C", Context().CodeFolder, kAccessRead);
        EXPECT_TRUE(library.IsOpen());
        return BuildEmptyDatabases(library, mode, typed, marks, progress);
    }
    bool Exists(const std::string& name) const {
        return std::filesystem::exists(machine.Host(Context().DataFolder + name));
    }
    // Main codes of a database and whether every value field reads 0.
    std::vector<std::string> Codes(const std::string& name, bool* zero = nullptr) const {
        r_open file(name, Context().DataFolder, kAccessRead);
        std::vector<std::string> codes;
        if (!file.IsOpen()) return codes;
        std::vector<FieldDescriptor> fields(static_cast<std::size_t>(file.FieldCount()));
        EXPECT_EQ(file.ReadFields(fields.data()), file.FieldCount());
        const int codeFields = file.GetUserInt(kDatabaseCodeFieldsUserInt);
        std::vector<std::uint8_t> record(file.RecordLength());
        if (zero != nullptr) *zero = true;
        for (std::int32_t n = 1; n <= file.RecordCount(); ++n) {
            EXPECT_EQ(file.ReadRecord(n, record.data()), file.RecordLength());
            codes.push_back(FieldTextAt(fields[0], record));
            for (std::size_t k = static_cast<std::size_t>(codeFields); k < fields.size(); ++k) {
                if (zero != nullptr && FieldValueAt(fields[k], record) != 0) *zero = false;
            }
        }
        return codes;
    }
    std::vector<std::string> Said() const {
        std::vector<std::string> texts;
        for (const test::ShownMessage& m : messages.Shown()) texts.push_back(text::ToUtf8(m.Trimmed()));
        return texts;
    }

    test::RecordingProgress progress;
    test::MessageScript messages;
};

TEST_F(EmptyDatabasesTest, MatchingBuildsFromTheUnitsThatBeginWithTheText) {
    Library({{"410101", Gb("甲")}, {"410201", Gb("乙")}, {"4101ab", Gb("丙")}, {"420101", Gb("丁")}});
    EXPECT_EQ(Build(kBuildMatching, "4101"), 1);
    bool zero = false;
    EXPECT_THAT(Codes("4101.043", &zero), ElementsAre("410101", "4101ab"));
    EXPECT_TRUE(zero) << "every value field reads 0";
    r_open built("4101.043", Context().DataFolder, kAccessRead);
    EXPECT_EQ(built.GetUserInt(kDatabaseCodeFieldsUserInt), 2);
    EXPECT_EQ(progress.starts.at(0).text, Gb("正在产生数据库：4101.043"));

    // No unit matches: nothing is left.
    EXPECT_EQ(Build(kBuildMatching, "43"), 1);
    EXPECT_FALSE(Exists("43.043"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(machine.Host(Context().DataFolder)), {}), 1);
}

TEST_F(EmptyDatabasesTest, ChosenUnitsUnderATypedNameAskingBeforeReplacing) {
    Library({{"410101", ""}, {"410201", ""}, {"420101", ""}});
    messages.AcceptNotices();
    EXPECT_EQ(Build(kBuildChosen, "x", {0, 0, 0}), 0);
    EXPECT_EQ(Build(kBuildChosen, "x", {1, 0, 1}), 1);
    EXPECT_THAT(Codes("X.043"), ElementsAre("410101", "420101")) << "upper-cased";
    messages.Answer(ui::mrNo);
    EXPECT_EQ(Build(kBuildChosen, "X", {0, 1, 0}), 0);
    EXPECT_THAT(Codes("X.043"), ElementsAre("410101", "420101"));
    messages.Answer(ui::mrYes);
    EXPECT_EQ(Build(kBuildChosen, "X", {0, 1, 0}), 1);
    EXPECT_THAT(Codes("X.043"), ElementsAre("410201"));
    EXPECT_THAT(Said(), ElementsAre("没有选择", "(X.043)数据库已存在,覆盖吗?", "(X.043)数据库已存在,覆盖吗?"));
}

TEST_F(EmptyDatabasesTest, ByDigitsOneDatabasePerPrefixARefusedOneKept) {
    Library({{"410101", ""}, {"41a201", ""}, {"42", ""}, {"420102", ""}});
    test::WriteCodeLibrary("OLD.04C", {10, 36}, {});
    {
        // An existing 42 database, kept when the question is refused.
        Library({{"429999", ""}});
        ASSERT_EQ(Build(kBuildByDigits, "2"), 1);
        ASSERT_THAT(Codes("42.043"), ElementsAre("429999"));
        Library({{"410101", ""}, {"41a201", ""}, {"42", ""}, {"420102", ""}});
    }
    messages.Answer(ui::mrNo);
    EXPECT_EQ(Build(kBuildByDigits, "2"), 1);
    EXPECT_THAT(Codes("41.043"), ElementsAre("410101", "41a201"));
    EXPECT_THAT(Codes("42.043"), ElementsAre("429999"));
    EXPECT_THAT(Said(), ElementsAre("(42.043)数据库已存在,覆盖吗?"));
}

TEST_F(EmptyDatabasesTest, ByDigitsTakesAPrefixWholeFromALibraryOutOfCodeOrder) {
    // A library converted from another structure or edited elsewhere need not be in code order:
    // a prefix met again makes no second database replacing the first, and its question is
    // asked once.
    Library({{"410101", ""}, {"420101", ""}, {"41a201", ""}, {"430101", ""}, {"420102", ""}});
    {
        Library({{"439999", ""}});
        ASSERT_EQ(Build(kBuildByDigits, "2"), 1);
        Library({{"410101", ""}, {"420101", ""}, {"41a201", ""}, {"430101", ""}, {"420102", ""}, {"43a", ""}});
    }
    messages.Answer(ui::mrNo);
    EXPECT_EQ(Build(kBuildByDigits, "2"), 1);
    EXPECT_THAT(Codes("41.043"), ElementsAre("410101", "41a201"));
    EXPECT_THAT(Codes("42.043"), ElementsAre("420101", "420102"));
    EXPECT_THAT(Codes("43.043"), ElementsAre("439999"));
    EXPECT_THAT(Said(), ElementsAre("(43.043)数据库已存在,覆盖吗?"));
}

TEST_F(EmptyDatabasesTest, RefusedDigitCountsLayoutsNamesAndProtectedTargets) {
    Library({{"410101", ""}, {"ab/c01", ""}});
    messages.AcceptNotices();
    for (const char* typed : {"0", "9", "11", "x", "-1"}) EXPECT_EQ(Build(kBuildByDigits, typed), 0) << typed;
    // A prefix that is no file name stops the build; nothing is kept.
    EXPECT_EQ(Build(kBuildByDigits, "4"), 0);
    EXPECT_FALSE(Exists("4101.043"));
    EXPECT_EQ(Build(kBuildMatching, ".."), 0);
    // A protected database is never replaced.
    Library({{"410101", ""}});
    ASSERT_EQ(Build(kBuildMatching, "41"), 1);
    {
        r_open file("41.043", Context().DataFolder, kAccessUpdate);
        file.SetUserInt(kDatabaseProtectedUserInt, 1);
    }
    EXPECT_EQ(Build(kBuildMatching, "41"), 0);
    // A library of another record length.
    test::WriteCodeLibrary("L.04C", {8, 36}, {{"410101", ""}});
    EXPECT_EQ(Build(kBuildMatching, "4"), 0);
    EXPECT_THAT(Said(), ElementsAre("位数错", "位数错", "位数错", "位数错", "位数错", "(AB/C.043)指定错,没有存盘",
                                    "(...043)指定错,没有存盘", "(41.043)数据库已保护,不能覆盖", "代码库与参数不符"));
}

// A record length the library's own fields do not end at is damage, named as such, not a library
// of another layout.
TEST_F(EmptyDatabasesTest, ALibraryWhoseRecordLengthIsDamagedIsNamedAsDamaged) {
    messages.AcceptNotices();
    Library({{"410101", ""}, {"420102", ""}});
    const std::string path = Context().CodeFolder + "L.04C";
    std::string bytes = machine.ReadFile(path);
    bytes[17] = '\xFF';  // the record length, uint16 at offset 17: 65535, past its fields
    bytes[18] = '\xFF';
    machine.WriteFile(path, bytes);
    EXPECT_EQ(Build(kBuildMatching, "4"), 0);
    EXPECT_THAT(Said(), ElementsAre(text::ToUtf8("(" + path + ")") + "文件已损坏"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(machine.Host(Context().DataFolder)), {}), 0);
}

// Every read of the build failing in turn, once and from then on: a unit of the library that did
// not read is named by its library and nothing is built, in each mode (a read that failed once
// and read when tried again builds what a clean build does); any other file that did not read is
// named too, and nothing is built either.
TEST_F(EmptyDatabasesTest, AUnitThatDidNotReadNamesTheLibraryAndBuildsNothing) {
    messages.AcceptNotices();
    // Out of code order, so that 按位建库 reads the library twice.
    Library({{"410101", ""}, {"420102", ""}, {"410103", ""}});
    const std::string path = Context().CodeFolder + "L.04C";
    const auto built = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(machine.Host(Context().DataFolder))) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    const struct {
        int mode;
        std::string_view typed;
        std::vector<std::uint8_t> marks;
    } cases[] = {{kBuildMatching, "4", {}}, {kBuildChosen, "V", {1, 0, 1}}, {kBuildByDigits, "2", {}}};
    for (const auto& c : cases) {
        const auto run = [&](int nth, bool persistent, bool& onLibrary) {
            std::filesystem::remove_all(machine.Host(Context().DataFolder));
            std::filesystem::create_directories(machine.Host(Context().DataFolder));
            r_open library("L.04C", Context().CodeFolder, kAccessRead);
            EXPECT_TRUE(library.IsOpen());
            if (nth > 0) files::FaultInjector::FailNth(files::FileOp::Read, nth, persistent);
            const int result = BuildEmptyDatabases(library, c.mode, c.typed, c.marks, progress);
            const bool failed = !files::FaultInjector::FailedFile().empty();
            onLibrary = files::FaultInjector::FailedFile() == machine.Host(path);
            files::FaultInjector::Clear();
            return failed ? result : -1;
        };
        bool onLibrary = false;
        ASSERT_EQ(run(0, false, onLibrary), -1);
        const std::vector<std::string> clean = built();
        ASSERT_FALSE(clean.empty());
        for (const bool persistent : {false, true}) {
            bool libraryFailed = false;
            for (int nth = 1;; ++nth) {
                SCOPED_TRACE(testing::Message() << c.mode << (persistent ? " from read " : " read ") << nth);
                const std::size_t before = messages.Shown().size();
                const int result = run(nth, persistent, onLibrary);
                if (result < 0) break;  // no read failed: past the last
                libraryFailed = libraryFailed || onLibrary;
                if (result == 1 && messages.Shown().size() == before) {
                    // Read when tried again: the clean build.
                    EXPECT_FALSE(persistent) << "a library that never reads again built";
                    EXPECT_EQ(built(), clean);
                    continue;
                }
                EXPECT_EQ(result, 0);
                ASSERT_GT(messages.Shown().size(), before) << "a read that failed is said";
                if (onLibrary) EXPECT_EQ(messages.Shown().back().Trimmed(), path + Gb("读文件错!"));
                EXPECT_TRUE(built().empty()) << "nothing built";
            }
            EXPECT_TRUE(libraryFailed) << "no read of the library failed";
        }
    }
}

TEST_F(EmptyDatabasesTest, AStopKeepsNothing) {
    Library({{"410101", ""}, {"420101", ""}, {"430101", ""}});
    progress.StopAfter(2);
    EXPECT_EQ(Build(kBuildByDigits, "2"), 0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(machine.Host(Context().DataFolder)), {}), 0);
}

// Ended before each write, flush, second name and rename: every database of the build in place
// (one replacing an older database of its name) or none and the old one as it was.
TEST_F(EmptyDatabasesTest, ABuildCutAnywhereLeavesEveryDatabaseOrNone) {
    Library({{"429999", ""}});
    ASSERT_EQ(Build(kBuildByDigits, "2"), 1);
    Library({{"410101", ""}, {"420102", ""}, {"41a201", ""}, {"43", ""}});
    const struct {
        int mode;
        std::string_view typed;
    } cases[] = {{kBuildByDigits, "2"}, {kBuildMatching, "4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const int cuts = test::SweepFolders(machine, {Context().DataFolder}, [&] { (void)Build(c.mode, c.typed); });
        RecordProperty("cuts" + std::to_string(c.mode), cuts);
        EXPECT_GT(cuts, c.mode == kBuildByDigits ? 12 : 3);
    }
}

// 建空数据库 over a database another program has open: its data entry (which denies reading) and
// an open that lets others read are both met by the hold taken before the question; either way the
// database stays as it was and is named as in use, never as a write that did not go through.
TEST_F(EmptyDatabasesTest, ABuildOverADatabaseAnotherProgramHasOpenIsRefusedNamingItInUse) {
    const struct {
        const char* what;
        files::Share share;
        bool asked;  // whether the build gets to ask before overwriting: the hold it takes
                     // before the question meets either open
    } cases[] = {{"data entry", files::Share::DenyRead, false}, {"a shared update", files::Share::DenyNone, false}};
    Library({{"410101", Gb("甲")}, {"410201", Gb("乙")}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(machine.Host(Context().DataFolder + "4101.043"));
        ASSERT_EQ(Build(kBuildMatching, "41"), 1);
        std::filesystem::rename(machine.Host(Context().DataFolder + "41.043"), machine.Host(Context().DataFolder + "4101.043"));
        const std::string before = machine.ReadFile(Context().DataFolder + "4101.043");
        const std::filesystem::path held = machine.Host(Context().DataFolder + "4101.043");
        test::OtherProgram entry(test::HoldingOpen(held, c.share));
        ASSERT_TRUE(entry.WaitReady());
        messages.Clear();
        messages.AcceptNotices();
        if (c.asked) messages.Answer(ui::mrYes);
        EXPECT_EQ(Build(kBuildMatching, "4101"), 0);
        entry.Release();
        const std::string said = text::ToUtf8(Context().DataFolder) + "4101.043正被其它程序使用,没有写入!";
        if (c.asked) {
            EXPECT_THAT(Said(), ElementsAre("(4101.043)数据库已存在,覆盖吗?", said));
        } else {
            EXPECT_THAT(Said(), ElementsAre(said));
        }
        EXPECT_EQ(machine.ReadFile(Context().DataFolder + "4101.043"), before);
    }
}

// A database asked about ("覆盖吗?") is held from the question to the build's commit: another
// program that changes it while the question stands (a save in place, a save whole, protection
// set) is refused and told it is in use, or its change is still there after the build.
TEST_F(EmptyDatabasesTest, ADatabaseAskedAboutIsHeldFromTheQuestionToTheBuildsCommit) {
    Library({{"410101", Gb("甲")}, {"410201", Gb("乙")}});
    const std::string path = Context().DataFolder + "41.043";
    for (const test::SaveWay way : {test::SaveWay::InPlace, test::SaveWay::Whole, test::SaveWay::Protect}) {
        SCOPED_TRACE(test::SaveWayName(way));
        std::filesystem::remove(machine.Host(path));
        ASSERT_EQ(Build(kBuildMatching, "41"), 1);
        messages.Clear();
        messages.AcceptNotices();
        test::WayEnd end = test::WayEnd::Failed;
        messages.AnswerAfter([&] { end = test::ChangeInAnotherProgram(way, path, machine.Host(path)); }, ui::mrYes);
        const int built = Build(kBuildMatching, "41");
        if (test::OtherWasRefused(way, end, path, machine.Host(path))) {
            EXPECT_EQ(built, 1);
            EXPECT_FALSE(test::StillThere(way, path, machine.Host(path)));
        }
    }
}

// A database not there when the build looks at it is written unasked: another program that makes
// it while the build goes on (its own commit of a new file, at the build's step after that look)
// is refused and told it is in use, or its file is still there after the build; never told
// written and then replaced.
TEST_F(EmptyDatabasesTest, AFileAnotherProgramMakesAtADatabaseSeenMissingIsRefusedOrKept) {
    Library({{"410101", Gb("甲")}, {"410201", Gb("乙")}});
    const struct {
        const char* what;
        int mode;
        const char* typed;
        const char* target;
        int call;  // the step after the build looked at it
    } cases[] = {{"匹配建库", kBuildMatching, "41", "41.043", 1}, {"按位建库", kBuildByDigits, "4", "4101.043", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Context().DataFolder + c.target;
        std::filesystem::remove(machine.Host(path));
        messages.Clear();
        messages.AcceptNotices();
        int built = 0;
        if (test::NewFileMeanwhileRefused(progress, c.call, path, machine.Host(path),
                                          [&] { built = Build(c.mode, c.typed); })) {
            EXPECT_EQ(built, 1);
        }
    }
}

}  // namespace
}  // namespace qv
