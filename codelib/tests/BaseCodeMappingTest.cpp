// A library of another task's code structure converted into the current one: mapping texts read
// and checked, values aligned on the right or cut on the right, the whole library written from a
// task of another year, and the sources refused before anything is written.

#include "codelib/BaseCodeMapping.h"

#include <filesystem>
#include <functional>
#include <random>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "codelib/tests/CodeLibraryBuilder.h"
#include "core/context/TaskContext.h"
#include "core/store/r_open.h"
#include "core/tasks/ScopedTaskFolders.h"
#include "core/tasks/TaskPaths.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "testing/DamagedFiles.h"
#include "testing/MachineRoot.h"
#include "testing/MessageScript.h"
#include "testing/RecordingProgress.h"
#include "testing/TaskListBuilder.h"
#include "testing/UnitTaskBuilder.h"

namespace qv {
namespace {

using testing::ElementsAre;

// A mapping is the number of a source field, negative when a '-' follows the digits and 0 for
// none. Rows count from 1, and the list stops before the first row out of range: "1", "-2" gives
// {1} and row 2. A row of 0 means that each text was accepted.
TEST(BaseCodeMapping, MappingTextsAreReadAndChecked) {
    struct Case {
        std::vector<std::string> texts;
        int sourceFields;
        std::vector<int> mappings;
        int outOfRangeRow;
    };
    const Case cases[] = {
        {{"1", "3-", "0", "2"}, 3, {1, -3, 0, 2}, 0},
        {{" 2", "+1", "2a", "1.5", "1-2"}, 3, {2, 1, 2, 1, -1}, 0},  // leading digits, a '-' after them
        {{"", "abc", "0-", "-"}, 3, {0, 0, 0, 0}, 0},                // no number reads as 0
        {{"1", "-2"}, 3, {1}, 2},                                    // a negative number typed as such
        {{"0", "4"}, 3, {0}, 2},                                     // above the source's fields
        {{"99999999999999999999"}, 3, {}, 1},                        // too large for any field
        {{"3"}, 3, {3}, 0},
    };
    for (const Case& c : cases) {
        const MappingCheck check = CheckFieldMappings(c.texts, c.sourceFields);
        EXPECT_EQ(check.OutOfRangeRow, c.outOfRangeRow) << c.texts.back();
        EXPECT_EQ(check.Mappings, c.mappings) << c.texts.back();
    }
    // Texts without a number count as 0, so "0", "x" and "" together map nothing, while a single
    // "2-" is enough to make the mapping not empty.
    EXPECT_TRUE(CheckFieldMappings(std::vector<std::string>{"0", "x", ""}, 2).Empty());
    EXPECT_FALSE(CheckFieldMappings(std::vector<std::string>{"0", "2-"}, 2).Empty());
}

// Without the cut flag the right end is kept: 410101 from 6 to 4 loses two characters on the left
// and gives 0101. With it the left end is kept, giving 4101.
TEST(BaseCodeMapping, ValuesAlignOnTheRightOrAreCutOnTheRight) {
    struct Case {
        const char* value;  // UTF-8
        int sourceWidth;
        int targetWidth;
        bool cutRight;
        const char* expected;
    };
    // Padding is the difference of the two widths, not a fill up to the target: an empty value
    // from 4 to 6 gets two spaces, not six. A cut that would split a two-byte character drops all
    // of it, so 3 bytes hold one such character.
    const Case cases[] = {
        {"410101", 6, 4, false, "0101"},
        {"410101", 6, 4, true, "4101"},
        {"4101", 4, 6, false, "  4101"},
        {"4101", 4, 6, true, "4101"},
        {"41", 6, 4, false, "41"},  // a short value keeps its characters
        {"4101", 4, 4, false, "4101"},
        {"", 6, 4, false, ""},
        {"", 4, 6, false, "  "},
        {"甲乙丙", 6, 3, false, "丙"},  // never half a character
        {"甲乙丙", 6, 3, true, "甲"},
        {"A甲乙", 5, 4, false, "甲乙"},
    };
    for (const Case& c : cases) {
        // The widths count GB2312 bytes, so the UTF-8 literals are converted before the call and
        // the result is converted back for comparing.
        EXPECT_EQ(text::ToUtf8(MappedFieldText(text::FromUtf8(c.value), c.sourceWidth, c.targetWidth, c.cutRight)),
                  c.expected)
            << c.value << " " << c.sourceWidth << "->" << c.targetWidth << (c.cutRight ? "-" : "");
    }
}

TEST(BaseCodeMapping, ARecordIsFilledFieldByField) {
    const CodeLibraryLayout source = CodeLibraryLayout::Of({{"", 6, 0, {}}, {"", 4, 0, {}}});
    const CodeLibraryLayout target = CodeLibraryLayout::Of({{"", 4, 0, {}}, {"", 4, 0, {}}, {"", 6, 0, {}}, {"", 3, 0, {}}});
    std::vector<std::uint8_t> in(static_cast<std::size_t>(source.RecordLength), 0);
    PutCodeFieldText(in.data(), source.Positions[0], 6, "410101");
    PutCodeFieldText(in.data(), source.Positions[1], 4, "4101");
    // Filled with 0xFF so that a byte the conversion leaves alone shows up; a zeroed buffer would
    // make the empty field pass even if nothing were written.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(target.RecordLength), 0xFF);
    // One entry for each target field. 1 takes 410101 into 4 characters from the right, -1 takes
    // the same field from the left, 2 widens 4101 to 6 with two spaces in front, and 0 takes
    // nothing.
    const int mappings[] = {1, -1, 2, 0};
    ConvertCodeRecord(in.data(), source, out.data(), target, mappings);
    EXPECT_EQ(CodeFieldText(out.data(), target.Positions[0], 4), "0101");
    EXPECT_EQ(CodeFieldText(out.data(), target.Positions[1], 4), "4101");
    EXPECT_EQ(CodeFieldText(out.data(), target.Positions[2], 6), "  4101");
    EXPECT_EQ(CodeFieldText(out.data(), target.Positions[3], 3), "") << "a field mapped to 0 stays empty";
    EXPECT_EQ(out[static_cast<std::size_t>(target.Positions[3] + 3)], 0) << "every terminator written";
}

// The current task is of 2004 with four code fields, the source task of 2003 with three. The
// numbers of the fields differ too: 行业 is the third in the source and the fourth in the target.
class BaseCodeLibraryTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        messages.AcceptNotices();
        test::MakeUnitTaskCurrent(3);  // 2004
        test::WriteCodeStructure({{"代码", 4, 0}, {"名称", 10, 0}, {"地区", 6, 0}, {"行业", 2, 0}});
        // Taken before the folders are pointed at the other task, since it is the layout of
        // whichever task is current at that moment.
        current = CodeLibraryLayout::OfCurrentTask();
        other = test::MakeTask("去年", 'C', "S", kPeriodMonthly, "2003");
        CreateTaskFolders(other);
        ScopedTaskFolders scope;
        // A failure has to end the set-up here: the structure written next would otherwise land in
        // the current task and replace the one just made.
        ASSERT_TRUE(scope.PointAt(other));
        test::WriteCodeStructure({{"代码", 6, 0}, {"名称", 10, 0}, {"行业", 2, 0}});
        // Read while the scope still points at the other task; once the scope ends, the same
        // expression gives the current task's folder.
        otherCode = Context().CodeFolder;
    }

    // The default widths are those of the source task's structure. Passing others makes a library
    // that does not fit its own task.
    void Source(std::string_view name, const std::vector<test::CodeUnit>& units, std::vector<int> widths = {6, 10, 2}) {
        test::WriteCodeLibrary(name, widths, units, otherCode);
    }
    // The source layout is read afresh for each call, while the target layout is the one kept from
    // the set-up.
    BaseCodeConversion Convert(std::string_view name, std::vector<int> mappings) {
        return ConvertBaseCodeLibrary(other, name, SourceCodeLayout(other).value(), current, mappings, progress);
    }
    bool Exists(std::string_view name) const {
        return std::filesystem::exists(machine.Host(Context().CodeFolder + std::string(name)));
    }
    // Trimmed and turned into UTF-8 so that the texts compare with the literals in the tests;
    // holds what was shown since the messages were last cleared.
    std::vector<std::string> Said() const {
        std::vector<std::string> texts;
        for (const test::ShownMessage& m : messages.Shown()) texts.push_back(text::ToUtf8(m.Trimmed()));
        return texts;
    }

    CodeLibraryLayout current;
    TaskRecord other;
    std::string otherCode;
    test::RecordingProgress progress;
    test::MessageScript messages;
};

TEST_F(BaseCodeLibraryTest, ALibraryOfLastYearBecomesThisYearsInTheCurrentStructure) {
    Source("QY.03C", {{"410101", Gb("甲厂"), "07"}, {"4101", Gb("乙厂"), "08"}});
    EXPECT_EQ(SourceCodeLayout(other).value().Count(), 3);
    // 代码 is cut from 6 to 4 on the left, so 410101 becomes 0101, and 4101, short enough already,
    // stays. 地区 takes the same source field at equal width and so keeps it whole. 行业 is mapped to
    // 0 and stays empty although the source holds 07 and 08.
    EXPECT_EQ(Convert("QY.03C", {1, 2, -1, 0}), BaseCodeConversion::Done);
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_EQ(Context().CodeFolder, std::string(test::kUnitTaskCode)) << "the current task's folders are back";
    EXPECT_EQ(Context().CurrentYearText, "2004");

    r_open out("QY.04C", Context().CodeFolder, kAccessRead);
    ASSERT_TRUE(out.IsOpen());
    EXPECT_EQ(out.RecordLength(), current.RecordLength);
    EXPECT_EQ(out.GetUserInt(1), 0);
    std::vector<FieldDescriptor> fields(static_cast<std::size_t>(out.FieldCount()));
    ASSERT_EQ(out.ReadFields(fields.data()), out.FieldCount());
    EXPECT_TRUE(current.BeginsWith(fields));
    EXPECT_EQ(fields[3].NameText(), "Z4");
    out.Close();
    EXPECT_THAT(test::ReadCodeLibrary("QY.04C"),
                ElementsAre(ElementsAre("0101", Gb("甲厂"), "410101", ""), ElementsAre("4101", Gb("乙厂"), "4101", "")));
    ASSERT_EQ(progress.starts.size(), 1U);
    // The target keeps the source's name, but its extension carries the current task's year: 03C
    // becomes 04C.
    EXPECT_EQ(text::ToUtf8(progress.starts[0].text), "正在产生代码库:QY.03C-->QY.04C");
    EXPECT_EQ(progress.starts[0].total, 2);
    EXPECT_FALSE(progress.starts[0].canStop);
    // One step for each unit, so the steps add up to the total given at the start.
    EXPECT_EQ(progress.steps, 2);
}

TEST_F(BaseCodeLibraryTest, ALibraryOfTheTargetsNameIsReplacedWithoutAQuestion) {
    test::WriteCodeLibrary("QY.04C", {4, 10, 6, 2}, {{"OLD1"}, {"OLD2"}, {"OLD3"}});
    // The source name is in lower case and the library to be replaced in upper case, so a target
    // spelled after the source would differ from the old file in case.
    Source("qy.03c", {{"123456", "N", "01"}});
    EXPECT_EQ(Convert("qy.03c", {0, 0, 0, 3}), BaseCodeConversion::Done);
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_THAT(test::ReadCodeLibrary("QY.04C"), ElementsAre(ElementsAre("", "", "", "01")));
    // Counted on the host's folder, where names differing in case can be two files; reading QY.04C
    // alone would not show a second one beside it.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(machine.Host(Context().CodeFolder))) {
        ++files;
    }
    EXPECT_EQ(files, 1) << "the old library replaced, not joined by one of another case";
}

TEST_F(BaseCodeLibraryTest, SourcesThatDoNotFitAreRefusedAndNothingIsWritten) {
    // A library already stands under the target name of the first refused source, so its one unit
    // shows afterwards that the refusal did not touch it.
    test::WriteCodeLibrary("BAD.04C", {4, 10, 6, 2}, {{"KEEP"}});
    Source("BAD.03C", {{"410101", "N"}}, {6, 10});  // one field short of its task's structure
    Source("EMPTY.03C", {});
    Source("LONGNAME1.03C", {{"410101"}});
    EXPECT_EQ(Convert("BAD.03C", {1, 0, 0, 0}), BaseCodeConversion::Refused);
    EXPECT_EQ(Convert("MISSING.03C", {1, 0, 0, 0}), BaseCodeConversion::Refused);
    // A source without units has a result of its own and says nothing, which is why four calls
    // leave three messages below.
    EXPECT_EQ(Convert("EMPTY.03C", {1, 0, 0, 0}), BaseCodeConversion::Empty);
    // The name has nine characters before the dot. The source exists, and the message names the
    // target that would have been written.
    EXPECT_EQ(Convert("LONGNAME1.03C", {1, 0, 0, 0}), BaseCodeConversion::Refused);
    EXPECT_THAT(Said(), ElementsAre("代码库与参数不符", "代码库[MISSING.03C]不存在", "(LONGNAME1.04C)指定错,没有存盘"));
    EXPECT_THAT(test::ReadCodeLibrary("BAD.04C"), ElementsAre(ElementsAre("KEEP", "", "", "")));
    EXPECT_FALSE(Exists("MISSING.04C"));
    EXPECT_FALSE(Exists("EMPTY.04C"));
    EXPECT_FALSE(Exists("LONGNAME1.04C"));
    // Progress is not started for a source that is turned down or empty.
    EXPECT_TRUE(progress.starts.empty());
    EXPECT_EQ(Context().CodeFolder, std::string(test::kUnitTaskCode));
}

TEST_F(BaseCodeLibraryTest, AFailedWriteKeepsTheOldLibrary) {
    test::WriteCodeLibrary("QY.04C", {4, 10, 6, 2}, {{"KEEP"}});
    Source("QY.03C", {{"410101", "N", "01"}, {"410102", "M", "02"}});
    // The three steps fail in turn: writing the data, flushing it, and giving the file its name.
    // The old library has to survive each of them.
    for (files::FileOp op : {files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
        files::FaultInjector::FailNth(op, 1, true);
        EXPECT_EQ(Convert("QY.03C", {1, 2, 0, 3}), BaseCodeConversion::Refused);
        // Cleared before the old library is read back, so that the check and the next round start
        // without a fault pending.
        files::FaultInjector::Clear();
        EXPECT_THAT(test::ReadCodeLibrary("QY.04C"), ElementsAre(ElementsAre("KEEP", "", "", "")));
    }
    const std::string unwritten = std::string(test::kUnitTaskCode) + "QY.04C写文件错!";
    EXPECT_THAT(Said(), ElementsAre(unwritten, unwritten, unwritten)) << "the library is named";
    for (const auto& entry : std::filesystem::directory_iterator(machine.Host(Context().CodeFolder))) {
        EXPECT_EQ(entry.path().filename(), "QY.04C") << "no work file left behind";
    }
}

TEST_F(BaseCodeLibraryTest, ASourceWhoseHeaderDisagreesWithItsRecordsIsNamedAsDamaged) {
    Source("QY.03C", {{"410101", "N", "01"}, {"410102", "M", "02"}});
    const std::string valid = machine.ReadFile(otherCode + "QY.03C");
    // Bytes 17 and 18 hold the record length, low byte first, so 20 and 0 make 20. The fields need
    // 6 + 10 + 2 characters and a terminator after each, which is 21.
    const struct {
        const char* what;
        std::function<void(std::string&)> spoil;
    } cases[] = {
        {"record length 65535", [](std::string& b) { b[17] = b[18] = '\xff'; }},
        {"record length short of its fields", [](std::string& b) { b[17] = 20, b[18] = 0; }},
        {"cut in its last record", [](std::string& b) { b.resize(b.size() - 5); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the messages of earlier cases would still be in the list, and the check for
        // exactly one would fail.
        messages.Clear();
        // Each case spoils its own copy of the valid bytes, so the damages do not add up.
        std::string bytes = valid;
        c.spoil(bytes);
        machine.WriteFile(otherCode + "QY.03C", bytes);
        EXPECT_EQ(Convert("QY.03C", {1, 2, 0, 3}), BaseCodeConversion::Refused);
        EXPECT_THAT(Said(), ElementsAre("(" + otherCode + "QY.03C)文件已损坏"));
        EXPECT_FALSE(Exists("QY.04C"));
    }
}

TEST_F(BaseCodeLibraryTest, DamagedSourcesAreConvertedWholeOrRefusedWithNothingWritten) {
    std::vector<test::CodeUnit> units;
    for (int i = 0; i < 40; ++i) units.push_back({std::to_string(410100 + i), Gb("厂") + std::to_string(i), "0" + std::to_string(i % 10)});
    Source("QY.03C", units);
    const std::string valid = machine.ReadFile(otherCode + "QY.03C");
    // A fixed seed gives the same sequence of numbers on each run, so a round that fails can be
    // repeated by its number.
    std::mt19937 random(2112);
    int done = 0;
    int refused = 0;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        machine.WriteFile(otherCode + "QY.03C", test::DamagedCopy(valid, 96 + 3 * 32, random));
        const BaseCodeConversion result = Convert("QY.03C", {1, -2, 1, 3});
        EXPECT_EQ(Context().CodeFolder, std::string(test::kUnitTaskCode));
        if (result == BaseCodeConversion::Done) {
            ++done;
            // The damage can change the record count itself, so the converted library is compared
            // with what the damaged file now states, not with the 40 units written at first.
            r_open damaged("QY.03C", otherCode, kAccessRead);
            EXPECT_EQ(test::ReadCodeLibrary("QY.04C").size(), static_cast<std::size_t>(damaged.RecordCount()))
                << "every unit the source holds, none made up";
            // Removed after each conversion; a later round that is refused would otherwise find
            // this file and fail its check that nothing was written.
            ASSERT_EQ(std::filesystem::remove(machine.Host(Context().CodeFolder + "QY.04C")), true);
        } else {
            ++refused;
            EXPECT_FALSE(Exists("QY.04C"));
        }
    }
    // Both outcomes have to occur, or one branch of the loop would pass without having been tried.
    EXPECT_GT(done, 0) << "the loop reaches the conversion";
    EXPECT_GT(refused, 0);
    // The converted libraries were removed in their rounds, so the folder should be empty, and a
    // file found here, such as a work file, is reported by name.
    for (const auto& entry : std::filesystem::directory_iterator(machine.Host(Context().CodeFolder))) {
        ADD_FAILURE() << "left behind: " << entry.path().filename();
    }
}

}  // namespace
}  // namespace qv
