// Code meanings (the exact code first) and the empty code library, refused without a code
// structure or with one that did not read.

#include "core/layout/CodeLibrary.h"

#include <array>
#include <optional>
#include <string>

#include "core/layout/tests/LayoutFixture.h"
#include "core/messages/CodedMessage.h"
#include "platform/files/FileInfo.h"

namespace qv {
namespace {

using test::kCode;
using test::kPara;

// Helpers for meaning lists and lookups. Results come back as UTF-8, so the tests can compare them
// with plain literals.
class CodeLibraryTest : public test::LayoutFixture {
protected:
    // Records are stored in the order given, with no sorting, so a caller lists the codes in
    // ascending text order: "1103" comes before "12". The search begins at the middle record and
    // relies on that order.
    static void WriteMeanings(int k, const std::vector<std::pair<std::string, std::string>>& records) {
        std::vector<CodeMeaningRecord> items;
        for (const auto& [code, meaning] : records) {
            items.push_back({code, Gb(meaning)});
        }
        WriteItems(kPara, CodeMeaningFileName(k), kCodeMeaningLength, items);
    }

    // `meaning` starts as "old", so a lookup that finds nothing has to clear it. Were the old text
    // left with a result of 0, the check below would expect 1 and fail.
    static std::string Lookup(std::string_view value, int k) {
        std::string meaning = "old";
        const int found = LookupCodeMeaning(value, k, meaning);
        EXPECT_EQ(found, meaning.empty() ? 0 : 1);
        return text::ToUtf8(meaning);
    }
};

TEST_F(CodeLibraryTest, TheExactCodeWinsOverShorterCodesThatBeginTheValue) {
    WriteMeanings(1, {{"1", "一"}, {"11", "十一"}, {"110", "一一零"}, {"1103", "一一零三"}, {"12", "十二"},
                      {"2", "二"}, {"3", "三"}});
    EXPECT_EQ(Lookup("1103", 1), "一一零三");
    EXPECT_EQ(Lookup("110", 1), "一一零");
    EXPECT_EQ(Lookup("1109", 1), "一一零") << "the longest code that begins the value";
    EXPECT_EQ(Lookup("1", 1), "一");
    EXPECT_EQ(Lookup("4", 1), "");
    EXPECT_EQ(Lookup("", 1), "");
    EXPECT_EQ(Lookup("1103", 2), "") << "no meanings for code field 2";
}

TEST_F(CodeLibraryTest, AShorterCodeIsFoundWhenNoLongerOneMatches) {
    // No code "110" or "1103" is listed, so 1103 falls back to "11", whose meaning holds a blank
    // in the middle.
    WriteMeanings(7, {{"10", "甲"}, {"11", "乙 丙"}, {"12", "丁"}});
    EXPECT_EQ(CodeMeaningFileName(7), "DMJG.007");
    EXPECT_EQ(Lookup("1103", 7), "乙丙") << "blanks removed";
}

TEST_F(CodeLibraryTest, CodesCompareWithoutRegardToCase) {
    WriteMeanings(1, {{"AB", "甲"}, {"CD", "乙"}});
    EXPECT_EQ(Lookup("ab", 1), "甲");
    // Takes both rules at once: "CD" matches in another case and as a shorter code that begins the
    // value.
    EXPECT_EQ(Lookup("cD9", 1), "乙");
}

// A meaning list whose header lets records be marked absent, with the one the search meets
// marked so, is damaged on a sound disk; a read of it that fails is not.
TEST_F(CodeLibraryTest, AMeaningMarkedAbsentIsDamageAndAFailedReadIsNot) {
    const auto writeFlagged = [](const std::vector<int>& present) {
        // Records are written by number, so leaving one out makes a gap: {1, 3} still counts three
        // records, and number 2 is the one marked absent.
        r_open file(CodeMeaningFileName(1), kModeCreate, kRecordVersion, 20, kCodeMeaningLength, kPara);
        ASSERT_TRUE(file.IsFlagged());
        for (int n : present) {
            std::array<std::uint8_t, kCodeMeaningLength> bytes{};
            CodeMeaningRecord{std::to_string(n), "M"}.Encode(bytes.data());
            ASSERT_EQ(file.WriteRecord(n, bytes.data()), kCodeMeaningLength);
        }
        ASSERT_EQ(file.Close(), 0);
    };
    std::string meaning;
    std::string unread;
    writeFlagged({1, 3});  // the middle record, where the search begins, marked absent
    EXPECT_EQ(LookupCodeMeaning("2", 1, meaning, &unread), kMeaningDamaged);
    // The caller gets the full path, folder included, and the fault text names the same path.
    EXPECT_EQ(unread, std::string(kPara) + CodeMeaningFileName(1));
    EXPECT_EQ(CodeMeaningFaultText(1, kMeaningDamaged), "(" + unread + ")" + Gb("文件已损坏"));
    EXPECT_TRUE(meaning.empty());

    writeFlagged({1, 2, 3});
    // The first read succeeds and the failure starts at the second, so the file is opened before
    // its reading breaks off.
    files::FaultInjector::FailNth(files::FileOp::Read, 2, /*persistent=*/true);
    EXPECT_EQ(LookupCodeMeaning("2", 1, meaning), kMeaningUnread);
    files::FaultInjector::Clear();
    // The same file answers once the fault is cleared, so the result above came from the read and
    // not from the contents.
    EXPECT_EQ(LookupCodeMeaning("2", 1, meaning), 1);
    EXPECT_EQ(meaning, "M");
}

TEST_F(CodeLibraryTest, TheEmptyLibraryHasTheCodeFieldsAndNoRecords) {
    CodeStructureRecord wide;
    wide.Name = "W";
    wide.Width = 0x0105;  // only the low byte counts
    CodeStructureRecord narrow;
    narrow.Name = "N";
    narrow.Width = 2;
    WriteItems(kPara, kCodeStructureFile, kCodeStructureLength, std::vector{wide, narrow});
    // These bytes are no valid library, so creation has to replace the file without reading it.
    machine.WriteFile(std::string(kCode) + EmptyCodeLibraryName(), "an old library");

    ASSERT_EQ(CreateEmptyCodeLibrary(), 1);
    EXPECT_EQ(text::ToUtf8(EmptyCodeLibraryName()), "新代码库.04C");
    r_open library(EmptyCodeLibraryName(), kCode, kAccessRead);
    ASSERT_TRUE(library.IsOpen());
    EXPECT_EQ(library.RecordCount(), 0);
    // A text field takes its width plus one byte: 5 + 1 and 2 + 1. The first field fills bytes 1
    // to 6, which is why the second starts at 7.
    EXPECT_EQ(library.RecordLength(), 6 + 3);
    EXPECT_EQ(library.Key(), 0);
    // Must hold before the read below, as the array has room for two descriptors.
    ASSERT_EQ(library.FieldCount(), 2);
    FieldDescriptor fields[2];
    ASSERT_EQ(library.ReadFields(fields), 2);
    // Fields are named by position, not by the structure's own names "W" and "N".
    EXPECT_EQ(fields[0].NameText(), "Z1");
    EXPECT_EQ(fields[0].Width, 5);
    EXPECT_EQ(fields[1].NameText(), "Z2");
    EXPECT_EQ(fields[1].First, 7);
    EXPECT_EQ(Names(kCode).size(), 1U) << "no work file left";
    // Stamped by the programs' clock (the tests' 2004-03-07 9:05), as the picker lists it.
    const std::optional<files::FileInfo> made = files::GetFileInfo(std::string(kCode) + EmptyCodeLibraryName());
    ASSERT_TRUE(made.has_value());
    // A DOS date and time: years since 1980 (2004 gives 24), month, day, hour, minute, with the
    // seconds in the low five bits left at zero.
    EXPECT_EQ(made->dosDateTime, (24U << 25) | (3U << 21) | (7U << 16) | (9U << 11) | (5U << 5));
}

TEST_F(CodeLibraryTest, WithoutACodeStructureNothingIsCreated) {
    EXPECT_EQ(CreateEmptyCodeLibrary(), 0);
    ASSERT_EQ(messages.Shown().size(), 1U);
    EXPECT_EQ(messages.Shown()[0].Trimmed(), Gb("没有代码结构"));
    EXPECT_TRUE(Names(kCode).empty());
}

// A code structure there but not read is named, not called missing, and the library of that
// name stays as it was.
TEST_F(CodeLibraryTest, ACodeStructureThatDidNotReadIsNamedAndNothingIsCreated) {
    WriteCodeStructure({4, 4});
    const std::string path = std::string(kPara) + std::string(kCodeStructureFile);
    const std::string whole = machine.ReadFile(path);
    // The header still counts both records while the last ten bytes are gone, so the file is found
    // but cannot be read whole.
    machine.WriteFile(path, whole.substr(0, whole.size() - 10));
    const std::string old = "an old library";
    machine.WriteFile(std::string(kCode) + EmptyCodeLibraryName(), old);
    EXPECT_EQ(CreateEmptyCodeLibrary(), 0);
    ASSERT_EQ(messages.Shown().size(), 1U);
    EXPECT_EQ(messages.Shown()[0].Trimmed(), path + Gb("读文件错!"));
    EXPECT_EQ(machine.ReadFile(std::string(kCode) + EmptyCodeLibraryName()), old);
    EXPECT_EQ(Names(kCode).size(), 1U);
}

TEST_F(CodeLibraryTest, AFailedWriteKeepsTheOldLibrary) {
    WriteCodeStructure({4, 4});
    const std::string old = "an old library";
    machine.WriteFile(std::string(kCode) + EmptyCodeLibraryName(), old);
    // Armed after the set-up files are written, so the failure falls within the creation itself.
    // The old library keeps its bytes and the folder holds one file, so the unfinished work file
    // is removed too.
    files::FaultInjector::FailNth(files::FileOp::Write, 2);
    EXPECT_EQ(CreateEmptyCodeLibrary(), 0);
    EXPECT_EQ(messages.Shown().size(), 1U);
    EXPECT_EQ(machine.ReadFile(std::string(kCode) + EmptyCodeLibraryName()), old);
    EXPECT_EQ(Names(kCode).size(), 1U);
}

}  // namespace
}  // namespace qv
