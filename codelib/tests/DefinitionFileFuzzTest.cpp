// Damaged definition files and hostile reference texts: seeded mutations of valid meaning lists,
// single-unit formats and compiled audit files, and random reference texts. No crash (the
// sanitizer build sees any overrun); whatever is read obeys the format; a refused file gives
// nothing.

#include <random>

#include "codelib/CodeAuditFiles.h"
#include "codelib/CodeMeaningFile.h"
#include "codelib/ContentReference.h"
#include "core/layout/PrintLayoutItem.h"
#include "core/layout/CodeLibrary.h"
#include "core/layout/tests/LayoutFixture.h"
#include "platform/text/RecordBytes.h"

namespace qv {
namespace {

using test::kPara;

constexpr int kRounds = 400;

class DefinitionFileFuzzTest : public test::LayoutFixture {
protected:
    // A damaged copy of a valid record file of `length`-byte records.
    static std::string Damage(std::mt19937& random, std::string bytes, int length) {
        // bytes is the caller's text by value, so the valid original survives for the next round.
        auto* raw = reinterpret_cast<std::uint8_t*>(bytes.data());
        // Gives 0 to bound - 1. The bound must not be 0, so the file has to be longer than its
        // header.
        const auto pick = [&](std::size_t bound) { return static_cast<std::size_t>(random() % bound); };
        // The true length is left out on purpose of its two neighbours; 0x7FFFFFFF overflows 32
        // bits once multiplied by a record length, and 65535 is the largest 16-bit value.
        const std::int32_t absurd[] = {0, 1, -1, length - 1, length + 1, 1000, 0x7FFFFFFF, 65535};
        switch (random() % 5) {
        case 0:  // record bytes changed, often into texts without their zero
            for (int n = 1 + static_cast<int>(pick(8)); n > 0; --n) {
                // The header stays whole here, so the reader gets as far as the records
                // themselves.
                const std::size_t at = kRecordHeaderSize + pick(bytes.size() - kRecordHeaderSize);
                raw[at] = random() % 2 ? 'X' : static_cast<std::uint8_t>(random());
            }
            break;
        case 1:
            // The new size is always smaller than the old one; it can be 0 or fall inside the
            // header.
            bytes.resize(pick(bytes.size()));
            break;
        case 2:  // record length
            // The two copies of the length are drawn separately, so they may disagree with each
            // other as well as with the file. The cast keeps the low 16 bits: -1 and 0x7FFFFFFF
            // both become 65535 here.
            le::PutU16(raw + 17, static_cast<std::uint16_t>(absurd[pick(std::size(absurd))]));
            le::PutInt32(raw + 68, absurd[pick(std::size(absurd))]);
            break;
        case 3:  // record count
            le::PutInt32(raw + 13, absurd[pick(std::size(absurd))]);
            break;
        default:  // a run of bytes at an odd place
            // The run is 0 to 59 bytes, may hit the header and stops at the end of the file. A run
            // of 0 leaves the file valid.
            for (std::size_t at = pick(bytes.size()), n = pick(60); n > 0 && at < bytes.size(); --n, ++at) {
                raw[at] = static_cast<std::uint8_t>(random());
            }
        }
        return bytes;
    }
};

TEST_F(DefinitionFileFuzzTest, DamagedMeaningLists) {
    std::vector<CodeMeaningRecord> records;
    for (int i = 0; i < 20; ++i) {
        records.push_back({std::to_string(10 + i), Gb("含义") + std::to_string(i)});
    }
    ASSERT_EQ(CodeMeaningFile::Write(5, records).Result, CodeMeaningSave::Saved);
    const std::string path = std::string(kPara) + "DMJG.005";
    const std::string valid = machine.ReadFile(path);
    // A fixed seed gives the same sequence on each run, so the round printed by a failure can be
    // replayed.
    std::mt19937 random(105);
    for (int round = 0; round < kRounds; ++round) {
        machine.WriteFile(path, Damage(random, valid, kCodeMeaningLength));
        const CodeMeaningList list = CodeMeaningFile::Read(5);
        if (list.State != CodeFileState::Read) {
            EXPECT_TRUE(list.Records.empty()) << round;
            continue;
        }
        for (const CodeMeaningRecord& record : list.Records) {
            // A code has at most 8 bytes and a meaning 30, even when the damage has overwritten
            // the zero that ended the text.
            EXPECT_LT(record.Code.size(), 9u) << round;
            EXPECT_LT(record.Meaning.size(), 31u) << round;
        }
        std::string meaning;
        // The result is not checked, since damage may have changed code 15 or its meaning; the
        // call only has to survive the file.
        LookupCodeMeaning("15", 5, meaning);
    }
}

TEST_F(DefinitionFileFuzzTest, DamagedUnitPrintFormats) {
    std::vector<PrintLayoutItem> items;
    for (int i = 0; i < 12; ++i) {
        PrintLayoutItem item;
        item.Name = Gb("栏目") + std::to_string(i);
        // Twelve items over eight letters use each kind at least once.
        item.Kind = "TFCNSRXW"[i % 8];
        item.Level = static_cast<std::uint8_t>(i);
        item.Width = static_cast<std::int16_t>(2 * i);
        item.Content = i % 2 ? "Z1" : "A(1,2)";
        items.push_back(item);
    }
    ASSERT_TRUE(UnitPrintFormatFile().Write(items));
    const std::string path = std::string(kPara) + "DHDM.PRN";
    const std::string valid = machine.ReadFile(path);
    std::mt19937 random(106);
    for (int round = 0; round < kRounds; ++round) {
        machine.WriteFile(path, Damage(random, valid, kPrintLayoutItemLength));
        const PrintLayoutList list = UnitPrintFormatFile().Read();
        if (list.State != CodeFileState::Read) {
            EXPECT_TRUE(list.Items.empty()) << round;
            continue;
        }
        for (const PrintLayoutItem& item : list.Items) {
            // The string_view leaves out the literal's closing zero, so a Kind of 0 is not found
            // and fails.
            EXPECT_NE(std::string_view("TFCNSRXW").find(item.Kind), std::string_view::npos) << round;
            EXPECT_LE(item.Level, 99) << round;
            EXPECT_LE(item.LevelTenths, 9) << round;
            EXPECT_GE(item.Width, 0) << round;
            EXPECT_LE(item.Width, 100) << round;
            EXPECT_LT(item.Name.size(), 41u) << round;
            EXPECT_LT(item.Content.size(), 11u) << round;
            // Content from a damaged record goes through the parser as well, only to show that it
            // copes.
            ParseContentReference(item.Content);
        }
    }
}

TEST_F(DefinitionFileFuzzTest, DamagedCompiledAuditFiles) {
    std::mt19937 random(107);
    // The single zero byte needs the counted constructor, as "\0" would make an empty string.
    // "\xB1" is the first half of a double-byte character without its second.
    const std::string pieces[] = {"[Z1]'1'=", "\r\n", "\n", "\r", "", std::string(5000, 'L'), Gb("代码错"), "\xB1", std::string(1, '\0')};
    for (int round = 0; round < kRounds; ++round) {
        std::string bytes;
        for (int n = static_cast<int>(random() % 12); n > 0; --n) {
            bytes += pieces[random() % std::size(pieces)];
        }
        machine.WriteFile(std::string(kPara) + "DMJGJG.RLT", bytes);
        const RuleFileContent content = CompiledCodeAuditFile::Read();
        std::size_t lines = 0;
        // Counts lines as the reader should: each \n ends one, a lone \r ends none, and text after
        // the last \n is one more. "a\nb" has 2 lines, "a\n" has 1, an empty file 0.
        for (std::size_t at = 0; at < bytes.size(); at = bytes.find('\n', at) == std::string::npos ? bytes.size() : bytes.find('\n', at) + 1) {
            ++lines;
        }
        // Three lines make a rule. Seven lines give 2 rules and Incomplete, so the whole rules
        // before the broken one are kept, unlike the refused files above; no lines at all count as
        // Read.
        EXPECT_EQ(content.Rules.size(), lines / 3) << round;
        EXPECT_EQ(content.State, lines % 3 == 0 ? RuleFileState::Read : RuleFileState::Incomplete) << round;
    }
}

TEST(ContentReferenceFuzzTest, RandomReferenceTexts) {
    std::mt19937 random(108);
    // 99999 and 100000 stand on either side of the largest number allowed, and 4294967296 is 2^32,
    // which would wrap to 0 in 32 bits. Neighbouring digits also join into longer numbers.
    const std::string pieces[] = {"Z", "$", "L$(", "R$(", "M$(", "(", ")", ",", "-", "0", "1", "9", "99999",
                                  "100000", "4294967296", "A", "X", "RQ", "\xB1\xB1", "\xB1"};
    for (int round = 0; round < 5000; ++round) {
        std::string text;
        for (int n = static_cast<int>(random() % 7); n > 0; --n) {
            text += pieces[random() % std::size(pieces)];
        }
        const ContentReference reference = ParseContentReference(text);
        EXPECT_GE(reference.Field, 0);
        EXPECT_LE(reference.Field, kMaxReferenceNumber);
        EXPECT_LE(reference.Count, kMaxReferenceNumber);
        EXPECT_LE(reference.Row, kMaxReferenceNumber);
        EXPECT_LE(reference.Column, kMaxReferenceNumber);
        if (reference.IsCodeField()) {
            EXPECT_GE(reference.Field, 1) << text;
        }
        const std::string value = "12" + Gb("北京") + "3";
        // A meaning is looked up in a list file and need not be part of the value, so that kind is
        // left out. For the others the content must be an unbroken piece of the value; empty
        // content passes, because find places it at 0.
        const std::string content = reference.Kind == ContentKind::Meaning ? "" : CodeFieldContent(reference, value);
        EXPECT_LE(content.size(), value.size()) << text;
        EXPECT_NE(value.find(content), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace qv
