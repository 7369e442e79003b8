// The meaning list of a code field: sorted on writing so that the lookup can halve it, duplicates
// refused, damaged files refused whole.

#include "codelib/CodeMeaningFile.h"
#include "core/layout/CodeLibrary.h"
#include "core/layout/tests/LayoutFixture.h"
#include "core/text/FormatText.h"
#include "platform/files/FileIo.h"
#include "platform/text/RecordBytes.h"

namespace qv {
namespace {

using test::kPara;

// Exercises the stored list of code meanings from both sides, the writer and reader of the whole
// list and the look-up of a single code. Tests either save through CodeMeaningFile::Write, which
// sorts and refuses bad lists, or build the file record by record with r_open to get shapes that
// Write would not produce. What lands on disk is then read back as raw bytes, as a list, or
// through LookupCodeMeaning. Faults armed in files::FaultInjector are shared state, so they are
// cleared before later file calls are expected to work.
class CodeMeaningFileTest : public test::LayoutFixture {
protected:
    // Meanings are written as UTF-8 in the tests and turned into GB bytes here, because the
    // record's width is counted in those bytes.
    static std::vector<CodeMeaningRecord> Records(const std::vector<std::pair<std::string, std::string>>& pairs) {
        std::vector<CodeMeaningRecord> records;
        for (const auto& [code, meaning] : pairs) {
            records.push_back({code, Gb(meaning)});
        }
        return records;
    }
    static std::vector<std::string> Codes(const std::vector<CodeMeaningRecord>& records) {
        std::vector<std::string> codes;
        for (const CodeMeaningRecord& record : records) {
            codes.push_back(record.Code);
        }
        return codes;
    }
    // The full path as the task sees it, for raw reads and for comparing with the path a refused
    // look-up reports.
    std::string Path(int k) const { return std::string(kPara) + CodeMeaningFileName(k); }
};

TEST_F(CodeMeaningFileTest, SavedCodesStandInOrderAndAreFoundByHalving) {
    ASSERT_EQ(CodeMeaningFile::Write(3, Records({{"20", "二十"}, {"03", "三"}, {"11", "十一"}, {"b1", "乙"}, {"A2", "甲"}}))
                  .Result,
              CodeMeaningSave::Saved);
    const CodeMeaningList list = CodeMeaningFile::Read(3);
    ASSERT_EQ(list.State, CodeFileState::Read);
    // The input came as 20, 03, 11, b1, A2, so this order can only come from the sort: digits
    // before letters, and A2 before b1.
    EXPECT_EQ(Codes(list.Records), (std::vector<std::string>{"03", "11", "20", "A2", "b1"}));
    // The last two codes are asked for in the other case, a2 for the stored A2 and B1 for b1.
    // Sorting and look-up must therefore compare alike without regard to case, or the halving
    // would turn the wrong way.
    for (const auto& [code, meaning] : {std::pair{"03", "三"}, {"11", "十一"}, {"20", "二十"}, {"a2", "甲"}, {"B1", "乙"}}) {
        std::string found;
        EXPECT_EQ(LookupCodeMeaning(code, 3, found), 1) << code;
        EXPECT_EQ(found, Gb(meaning)) << code;
    }
}

TEST_F(CodeMeaningFileTest, TheRecordLayoutAndItsRoundTrip) {
    // Both values fill their fields exactly: 8 code characters plus a zero make 9 bytes, and 15
    // Chinese characters of 2 bytes plus a zero make 31, together the 40 bytes of a record.
    ASSERT_EQ(CodeMeaningFile::Write(2, Records({{"12345678", "一二三四五六七八九十一二三四五"}})).Result, CodeMeaningSave::Saved);
    const std::string bytes = machine.ReadFile(Path(2));
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(kRecordHeaderSize + kCodeMeaningLength));
    const auto* header = reinterpret_cast<const std::uint8_t*>(bytes.data());
    EXPECT_EQ(le::GetU16(header + 17), kCodeMeaningLength);
    EXPECT_EQ(le::GetInt16(header + 19), 0) << "no field descriptors";
    // The explicit length keeps the closing zero in the comparison; built from the literal alone,
    // the string would end before it.
    EXPECT_EQ(bytes.substr(57, 5), std::string("V1.0\0", 5));
    const std::string record = bytes.substr(kRecordHeaderSize);
    EXPECT_EQ(record.substr(0, 9), std::string("12345678\0", 9));
    EXPECT_EQ(record.substr(9, 31), Gb("一二三四五六七八九十一二三四五") + std::string(1, '\0'));

    const CodeMeaningList list = CodeMeaningFile::Read(2);
    // Saving what was just read must give the same bytes, so opening a list and saving it
    // unchanged does not alter the file.
    ASSERT_EQ(CodeMeaningFile::Write(2, list.Records).Result, CodeMeaningSave::Saved);
    EXPECT_EQ(machine.ReadFile(Path(2)), bytes);
}

TEST_F(CodeMeaningFileTest, RefusedSavesKeepTheOldFile) {
    ASSERT_EQ(CodeMeaningFile::Write(1, Records({{"01", "旧"}})).Result, CodeMeaningSave::Saved);
    const std::string old = machine.ReadFile(Path(1));

    // The clashing codes ab and AB differ in case and do not stand side by side in the input, so
    // comparing neighbours before sorting would miss them.
    const CodeMeaningSaveResult duplicate = CodeMeaningFile::Write(1, Records({{"ab", "甲"}, {"01", "乙"}, {"AB", "丙"}}));
    EXPECT_EQ(duplicate.Result, CodeMeaningSave::Duplicate);
    // Either spelling may be the one reported, so the case is levelled before comparing.
    EXPECT_EQ(text::UpperCase(duplicate.Code), "AB");
    // Nine characters leave no room for the closing zero in the 9-byte code; the 31-byte meaning
    // below overruns its field in the same way.
    EXPECT_EQ(CodeMeaningFile::Write(1, Records({{"123456789", "长"}})).Result, CodeMeaningSave::TooLong);
    EXPECT_EQ(CodeMeaningFile::Write(1, {{"01", std::string(31, 'M')}}).Result, CodeMeaningSave::TooLong);
    // These default records also share one empty code, so the expected result fixes that the
    // excess count is reported rather than the duplicate.
    EXPECT_EQ(CodeMeaningFile::Write(1, std::vector<CodeMeaningRecord>(kMaxCodeMeanings + 1)).Result,
              CodeMeaningSave::TooMany);
    // The first write succeeds and the second fails, so the save breaks off after it has begun;
    // the old file must still be whole.
    files::FaultInjector::FailNth(files::FileOp::Write, 2);
    EXPECT_EQ(CodeMeaningFile::Write(1, Records({{"02", "新"}})).Result, CodeMeaningSave::Failed);
    files::FaultInjector::Clear();
    EXPECT_EQ(machine.ReadFile(Path(1)), old);
}

TEST_F(CodeMeaningFileTest, DamagedFilesAreRefusedWhole) {
    struct Case {
        const char* what;
        int length;
        // Changes a copy of the good record, which is then stored as record 2. Filling the 9 code
        // bytes or the 31 meaning bytes overwrites the closing zero of that field.
        std::function<void(std::vector<std::uint8_t>&)> damage;
        // Counted from 1; 0 means the fault lies in the file's record length and not in one
        // record.
        int badRecord;
    };
    const Case cases[] = {
        {"records of 41 bytes", 41, [](auto&) {}, 0},
        {"a code without its zero", 40, [](auto& r) { std::fill(r.begin(), r.begin() + 9, 'C'); }, 2},
        {"a meaning without its zero", 40, [](auto& r) { std::fill(r.begin() + 9, r.end(), 'M'); }, 2},
    };
    for (const Case& c : cases) {
        r_open file(CodeMeaningFileName(4), kModeCreate, kRecordVersion, kTypePlain, c.length, kPara);
        std::vector<std::uint8_t> good(static_cast<std::size_t>(c.length), 0);
        // Record 1 stays sound in each case, so an empty result shows that good records ahead of a
        // bad one are not handed out either.
        CodeMeaningRecord{"01", "ok"}.Encode(good.data());
        std::vector<std::uint8_t> bad = good;
        c.damage(bad);
        ASSERT_EQ(file.WriteRecord(1, good.data()), c.length);
        ASSERT_EQ(file.WriteRecord(2, bad.data()), c.length);
        ASSERT_EQ(file.Close(), 0);
        const CodeMeaningList list = CodeMeaningFile::Read(4);
        EXPECT_EQ(list.State, CodeFileState::Refused) << c.what;
        EXPECT_TRUE(list.Records.empty()) << c.what;
        EXPECT_EQ(list.BadRecord, c.badRecord) << c.what;
    }
    EXPECT_EQ(CodeMeaningFile::Read(9).State, CodeFileState::Missing);
}

// A list there that did not read is refused, telling damage (a header the store refuses, a bad
// record) from a read that failed; a missing one is an empty list, and nothing is said of it.
TEST_F(CodeMeaningFileTest, AListThatDidNotReadIsRefusedAsDamagedOrUnread) {
    ASSERT_EQ(CodeMeaningFile::Write(4, Records({{"01", "甲"}, {"02", "乙"}})).Result, CodeMeaningSave::Saved);
    // Each case starts again from these bytes, so one case's damage does not carry into the next.
    const std::string whole = machine.ReadFile(Path(4));
    struct Case {
        const char* what;
        std::function<void()> damage;
        // False for the failed read: the bytes on disk are still good, and the user must not be
        // told the file is damaged.
        bool damaged;
    };
    // Forty bytes end before the version text at offset 57, so the header is incomplete. The last
    // case leaves the file alone and makes the second read fail.
    const Case cases[] = {
        {"its header cut", [&] { machine.WriteFile(Path(4), whole.substr(0, 40)); }, true},
        {"no record file at all", [&] { machine.WriteFile(Path(4), "DMJG text"); }, true},
        {"a record that fails to read", [&] { files::FaultInjector::FailNth(files::FileOp::Read, 2, true); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        machine.WriteFile(Path(4), whole);
        c.damage();
        const CodeMeaningList list = CodeMeaningFile::Read(4);
        // An armed failure outlives the call it was meant for, so it is dropped before the next
        // case reads.
        files::FaultInjector::Clear();
        EXPECT_EQ(list.State, CodeFileState::Refused);
        EXPECT_EQ(list.Damaged, c.damaged);
        EXPECT_TRUE(list.Records.empty());
    }
    messages.Clear();
    EXPECT_EQ(CodeMeaningFile::ReadOrSay(9).State, CodeFileState::Missing);
    EXPECT_TRUE(messages.Shown().empty());
}

// One judgement of a list for its page and the look-up: every shape the page refuses as damaged,
// the look-up refuses too, naming the list, whether or not its halving would meet the fault; a
// sound list of the same codes answers.
TEST_F(CodeMeaningFileTest, TheLookUpRefusesEveryListThePageRefuses) {
    using Record = std::pair<int, std::vector<std::uint8_t>>;  // its number (from 1) and bytes
    // Starts from zeroed bytes, so a longer record, such as one of 41 bytes, merely ends in an
    // extra zero.
    const auto record = [](const std::string& code, const std::string& meaning, int length = kCodeMeaningLength) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length), 0);
        CodeMeaningRecord{code, meaning}.Encode(bytes.data());
        return bytes;
    };
    // Gives the codes consecutive record numbers from 1 in the order passed, without sorting; code
    // 03 gets the meaning M03.
    const auto numbered = [&](const std::vector<std::string>& codes, int length = kCodeMeaningLength) {
        std::vector<Record> records;
        for (const std::string& code : codes) records.push_back({static_cast<int>(records.size() + 1), record(code, "M" + code, length)});
        return records;
    };
    std::vector<std::string> many;
    // Zero padding makes text order equal number order, so the list is sorted and free of
    // duplicates and its one fault is the extra record.
    for (int n = 1; n <= kMaxCodeMeanings + 1; ++n) many.push_back(FormatText("%05d", n));
    std::vector<Record> noZero = numbered({"01", "02", "03"});
    // Overwrites the code of record 3, closing zero included. C sorts after the digits, so the
    // order still looks right and a search for 02 need not notice.
    std::fill(noZero[2].second.begin(), noZero[2].second.begin() + CodeMeaningRecord::kCodeWidth, 'C');
    struct Case {
        const char* what;
        int type;  // flagged files may mark a record absent
        int length;
        std::vector<Record> records;
        const char* value;  // a code the halving finds before it meets the fault
        bool sound;
    };
    // Halving five records looks at number 3 first, so 03 would be found at once without touching
    // the absent record 4 or the misplaced 05 and 02. A look-up that merely searched would answer
    // here; it has to judge the whole list first.
    const Case cases[] = {
        {"sound", kTypePlain, kCodeMeaningLength, numbered({"01", "02", "03", "04", "05"}), "03", true},
        {"a record marked absent the halving does not reach", 20, kCodeMeaningLength,
         {{1, record("01", "M01")}, {2, record("02", "M02")}, {3, record("03", "M03")}, {5, record("05", "M05")}}, "03", false},
        {"codes out of order", kTypePlain, kCodeMeaningLength, numbered({"01", "05", "03", "04", "02"}), "03", false},
        {"two codes equal without regard to case", kTypePlain, kCodeMeaningLength, numbered({"01", "AB", "ab"}), "01", false},
        {"a code without its zero", kTypePlain, kCodeMeaningLength, noZero, "02", false},
        {"records of 41 bytes", kTypePlain, 41, numbered({"01", "02", "03"}, 41), "02", false},
        {"more records than a list holds", kTypePlain, kCodeMeaningLength, numbered(many), "05001", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            r_open file(CodeMeaningFileName(6), kModeCreate, kRecordVersion, c.type, c.length, kPara);
            // The number is passed explicitly, so going from 3 to 5 leaves record 4 unwritten.
            for (const auto& [n, bytes] : c.records) ASSERT_EQ(file.WriteRecord(n, bytes.data()), c.length);
            ASSERT_EQ(file.Close(), 0);
        }
        const CodeMeaningList list = CodeMeaningFile::Read(6);
        EXPECT_EQ(list.State, c.sound ? CodeFileState::Read : CodeFileState::Refused);
        EXPECT_EQ(list.Damaged, !c.sound);
        std::string meaning;
        std::string unread;
        // The last argument receives the path of the list that was refused, from which the caller
        // can name it.
        const int looked = LookupCodeMeaning(c.value, 6, meaning, &unread);
        if (c.sound) {
            EXPECT_EQ(looked, 1);
            EXPECT_EQ(meaning, "M" + std::string(c.value));
            continue;
        }
        EXPECT_EQ(looked, kMeaningDamaged);
        // A refused look-up must not leave a half-found meaning behind.
        EXPECT_TRUE(meaning.empty());
        EXPECT_EQ(unread, Path(6));
        EXPECT_EQ(CodeMeaningFaultText(6, looked), "(" + Path(6) + Gb(")文件已损坏"));
    }
}

// The look-up keeps a judged list while its file stays as it was: a list rewritten in place
// (same size) answers with its new meanings, and a read that failed is never kept.
TEST_F(CodeMeaningFileTest, ALookUpAnswersFromTheListAsItIsNow) {
    // Writes through r_open and not CodeMeaningFile::Write, so the look-up has to notice the
    // change from the file itself.
    const auto write = [](const std::string& meaning) {
        r_open file(CodeMeaningFileName(6), kModeCreate, kRecordVersion, kTypePlain, kCodeMeaningLength, kPara);
        std::vector<std::uint8_t> bytes(kCodeMeaningLength, 0);
        CodeMeaningRecord{"01", meaning}.Encode(bytes.data());
        ASSERT_EQ(file.WriteRecord(1, bytes.data()), kCodeMeaningLength);
        ASSERT_EQ(file.Close(), 0);
    };
    std::string meaning;
    write("FIRST");
    EXPECT_EQ(LookupCodeMeaning("01", 6, meaning), 1);
    EXPECT_EQ(meaning, "FIRST");
    // As long as FIRST, so the file size stays equal and cannot serve as the sign of a change.
    write("SECND");
    EXPECT_EQ(LookupCodeMeaning("01", 6, meaning), 1);
    EXPECT_EQ(meaning, "SECND");
    write("THIRD");
    // The file has changed, so the kept list no longer counts; when the fresh read fails, the
    // answer must be unread and not the old SECND.
    files::FaultInjector::FailNth(files::FileOp::Read, 1, true);
    EXPECT_EQ(LookupCodeMeaning("01", 6, meaning), kMeaningUnread);
    files::FaultInjector::Clear();
    // Nothing was rewritten since the failure, so THIRD can appear only if the failed read was not
    // kept as the state of this file.
    EXPECT_EQ(LookupCodeMeaning("01", 6, meaning), 1);
    EXPECT_EQ(meaning, "THIRD");
}

}  // namespace
}  // namespace qv
