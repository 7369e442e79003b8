/*
 * Checks the clip file that carries rows of text: a 20-byte header with two numbers, then records
 * of 500 bytes. EncodeParaClip builds the bytes, and ParaClipReader is opened on the file and
 * gives one text per call of Next until it returns false. The fixture's Read runs that whole path
 * and compares the number of texts with the file size. The separate row form, EncodeParaClipRows
 * with NextRow, is covered by the test of failing reads.
 */
#include "core/clipfiles/ParaClipFile.h"

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/text/Gb2312.h"
#include "testing/EachReadFailing.h"
#include "testing/DamagedFiles.h"
#include "testing/MachineRoot.h"

namespace qv {
namespace {

using ::testing::ElementsAre;

constexpr const char* kClip = "C:\\QV3\\TEMP\\HXC.@@@";

// What one pass over a clip gave, gathered so that a test can compare it after the reader is gone.
struct Pasted {
    bool opened = false;
    std::int32_t kind = 0;
    std::int32_t column = 0;
    std::vector<std::string> texts;
};

class ParaClipFileTest : public test::MachineRootTest {
protected:
    ParaClipFileTest() { std::filesystem::create_directories(machine.Host("C:\\QV3\\TEMP\\")); }

    // Everything a paste reads from `bytes`: whole records only, each text within its record.
    Pasted Read(const std::string& bytes) {
        machine.WriteFile(kClip, bytes);
        Pasted pasted;
        ParaClipReader reader;
        pasted.opened = reader.Open(kClip);
        pasted.kind = reader.Kind();
        pasted.column = reader.Column();
        // Next reports the end by returning false, so an empty text is still a record and does not
        // stop the loop.
        for (std::string text; reader.Next(text);) {
            EXPECT_LE(text.size(), static_cast<std::size_t>(kParaClipRecordSize));
            EXPECT_EQ(text.find('\0'), std::string::npos);
            pasted.texts.push_back(text);
        }
        // A record cut off at the end does not count: 770 bytes give (770 - 20) / 500 = 1. The
        // size test comes first because the unsigned subtraction would wrap for a file shorter
        // than the header.
        const std::size_t records =
            bytes.size() < static_cast<std::size_t>(kParaClipHeaderSize) ? 0 : (bytes.size() - kParaClipHeaderSize) / kParaClipRecordSize;
        EXPECT_EQ(pasted.texts.size(), records);
        return pasted;
    }
};

TEST_F(ParaClipFileTest, RowsReadBackWithTheirHeader) {
    const std::string total = Gb("合计");
    const std::string bytes = EncodeParaClip(7, -3, {"a|b", total + "|" + total, ""});
    ASSERT_EQ(bytes.size(), 20u + 3 * 500);
    // Each number is left-aligned in ten characters and padded with blanks.
    EXPECT_EQ(bytes.substr(0, 20), "7         -3        ");
    const Pasted pasted = Read(bytes);
    EXPECT_TRUE(pasted.opened);
    EXPECT_EQ(pasted.kind, 7);
    EXPECT_EQ(pasted.column, -3);
    EXPECT_THAT(pasted.texts, ElementsAre("a|b", total + "|" + total, ""));
    EXPECT_THAT(SplitParaClipFields(pasted.texts[1]), ElementsAre(total, total));
}

TEST_F(ParaClipFileTest, HeaderNumbersThatDoNotFitAreWrittenAsZero) {
    // Ten digits fill the field exactly, so no blank stands between the two numbers and a reader
    // must go by width.
    EXPECT_EQ(EncodeParaClip(2147483647, 1, {}).substr(0, 20), "2147483647" + std::string("1         "));
    // The lowest 32-bit value takes eleven characters with its sign, one more than the field has,
    // so 0 is written. It is spelled as a difference because 2147483648 alone does not fit an int.
    EXPECT_EQ(EncodeParaClip(-2147483647 - 1, 5, {}).substr(0, 10), "0         ");
}

TEST_F(ParaClipFileTest, AnOverlongTextIsCutOnACharacterBoundary) {
    // One byte over the limit: the two-byte character starts at the last allowed position. It must
    // go entirely, as keeping its first byte would leave half a character.
    const std::string text = std::string(kParaClipMaxText - 1, 'x') + Gb("合");
    const Pasted pasted = Read(EncodeParaClip(1, 1, {text}));
    ASSERT_EQ(pasted.texts.size(), 1u);
    EXPECT_EQ(pasted.texts[0], std::string(kParaClipMaxText - 1, 'x'));
}

TEST_F(ParaClipFileTest, SeparatorsInsideDoubleByteCharactersDoNotSplit) {
    const std::string hidden = "\xB0|";  // a lead byte whose trail byte is the separator's code
    EXPECT_FALSE(HoldsParaClipSeparator(hidden));
    EXPECT_TRUE(HoldsParaClipSeparator("a|b"));
    // The first bar belongs to the character begun by B0, so only the second one splits.
    EXPECT_THAT(SplitParaClipFields(hidden + "|x"), ElementsAre(hidden, "x"));
    // There is always one field more than separators, and empty fields are kept.
    EXPECT_THAT(SplitParaClipFields("||"), ElementsAre("", "", ""));
}

TEST_F(ParaClipFileTest, AMissingFileDoesNotOpen) {
    ParaClipReader reader;
    EXPECT_FALSE(reader.Open(kClip));
    std::string text;
    // Next can be called after a failed Open and simply gives nothing, so a caller's loop ends at
    // once.
    EXPECT_FALSE(reader.Next(text));
}

// A read that fails, whichever it is, is told from the end of the file, in both forms: what
// was read before it is no whole clip.
TEST_F(ParaClipFileTest, AFailedReadIsNoEndOfTheClip) {
    const std::vector<std::string> rows(40, std::string(300, 'r'));
    for (const bool rowForm : {false, true}) {
        SCOPED_TRACE(rowForm);
        machine.WriteFile(kClip, rowForm ? EncodeParaClipRows(3, 1, rows) : EncodeParaClip(3, 1, rows));
        // The texts it read, as far as it read; Unread() after.
        const auto readAll = [&](bool& unread) {
            ParaClipReader reader;
            // -1 marks a failed Open and skips the loop, which keeps it apart from an opened clip
            // with no texts.
            int n = reader.Open(kClip, rowForm) ? 0 : -1;
            for (std::string text; n >= 0 && (rowForm ? reader.NextRow(text) : reader.Next(text));) ++n;
            unread = reader.Unread();
            return n;
        };
        bool unread = true;
        const int reads = test::FailEachReadInTurn(
            [&] {
                EXPECT_EQ(readAll(unread), 40);
                EXPECT_FALSE(unread);
            },
            [&](int) {
                (void)readAll(unread);  // what came before the failure
                // The number of texts is left unchecked, as it depends on which read failed. The
                // flag must be set for each of them, also when Open was the call that failed.
                EXPECT_TRUE(unread);
            });
        EXPECT_GT(reads, 1) << "the fixture spans several reads";
    }
}

TEST_F(ParaClipFileTest, DamagedFilesOnDisk) {
    for (const test::DamagedFile& file : test::DamagedFiles("hxc")) {
        SCOPED_TRACE(file.name);
        const Pasted pasted = Read(file.bytes);
        // Opening does not judge the content: a damaged file still opens, and the damage shows in
        // what is read from it.
        EXPECT_TRUE(pasted.opened);
        for (const std::string& text : pasted.texts) {
            for (const std::string& field : SplitParaClipFields(text)) EXPECT_LE(field.size(), text.size());
        }
    }
}

TEST_F(ParaClipFileTest, SeededDamageReadsOnlyWholeRecords) {
    // The last text is 499 bytes long, so it nearly fills its 500-byte record.
    const std::string valid = EncodeParaClip(1, 2, {"a|b|c", Gb("合计|小计"), std::string(499, 'z')});
    std::mt19937 random(20261214);
    for (int round = 0; round < 2000 && !HasFailure(); ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        const Pasted pasted = Read(test::DamagedCopy(valid, kParaClipHeaderSize + kParaClipRecordSize, random));
        EXPECT_TRUE(pasted.opened);
    }
}

}  // namespace
}  // namespace qv
