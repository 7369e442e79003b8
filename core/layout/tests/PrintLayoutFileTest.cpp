// The print formats: the 57-byte item at its offsets, the two files' own letters and ranges, and
// damaged or oversized files refused whole.

#include "core/layout/PrintLayoutItem.h"
#include "core/layout/RecordFileIo.h"
#include "core/layout/tests/LayoutFixture.h"
#include "platform/text/RecordBytes.h"

namespace qv {
namespace {

using test::kPara;

class PrintLayoutFileTest : public test::LayoutFixture {
protected:
    static PrintLayoutItem Item(char kind, int level = 1, int tenths = 0, int width = 10, std::string content = "") {
        PrintLayoutItem item;
        item.Name = Gb("单位名称");
        item.Kind = kind;
        item.Level = static_cast<std::uint8_t>(level);
        item.LevelTenths = static_cast<std::uint8_t>(tenths);
        item.Width = static_cast<std::int16_t>(width);
        item.Content = std::move(content);
        return item;
    }
    // Writes records as given, past the writer's checks.
    static void WriteRaw(std::string_view name, int length, const std::vector<std::vector<std::uint8_t>>& records) {
        // The length is a parameter so that a test can also create a file whose records are not 57
        // bytes long.
        r_open file(name, kModeCreate, kRecordVersion, kTypePlain, length, kPara);
        for (std::size_t n = 0; n < records.size(); ++n) {
            // Records are numbered from 1, and a full write returns the record's length. A failed
            // ASSERT leaves only this helper, not the test that called it.
            ASSERT_EQ(file.WriteRecord(static_cast<std::int32_t>(n + 1), records[n].data()), length);
        }
        // Closed by hand so that a failure to close is reported here and not lost in the
        // destructor.
        ASSERT_EQ(file.Close(), 0);
    }
    static std::vector<std::uint8_t> Bytes(const PrintLayoutItem& item) {
        std::vector<std::uint8_t> bytes(kPrintLayoutItemLength, 0);
        item.Encode(bytes.data());
        return bytes;
    }
};

TEST_F(PrintLayoutFileTest, TheItemAtItsOffsetsAndTheFileRoundTrip) {
    const std::vector<PrintLayoutItem> items = {Item('T', 0, 0, 40), Item('C', 3, 5, 12, "R$(Z1,4)"), Item('S', 4, 0, 8, "A(2,3)")};
    ASSERT_TRUE(UnitPrintFormatFile().Write(items));
    const std::string bytes = machine.ReadFile(std::string(kPara) + "DHDM.PRN");
    // The exact size shows that nothing lies between the header and the items or after them.
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(kRecordHeaderSize + 3 * kPrintLayoutItemLength));
    // Skips the file header and the first item. The second is the one examined because its level,
    // tenths and content are all filled in.
    const auto* second = reinterpret_cast<const std::uint8_t*>(bytes.data()) + kRecordHeaderSize + kPrintLayoutItemLength;
    // Four Chinese characters take 8 bytes in this encoding, and the ninth must be the closing
    // zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(second), 9), Gb("单位名称") + std::string(1, '\0'));
    EXPECT_EQ(second[41], 3);
    EXPECT_EQ(second[42], 5);
    EXPECT_EQ(second[43], 'C');
    EXPECT_EQ(le::GetInt16(second + 44), 12);
    // The explicit length 9 keeps the closing zero in the comparison; without it the string would
    // end after the 8 characters.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(second + 46), 9), std::string("R$(Z1,4)\0", 9));

    const PrintLayoutList list = UnitPrintFormatFile().Read();
    ASSERT_EQ(list.State, CodeFileState::Read);
    ASSERT_EQ(list.Items.size(), 3u);
    EXPECT_EQ(list.Items[1].Content, "R$(Z1,4)");
    EXPECT_EQ(list.Items[1].LevelTenths, 5);
    // Writing back what was read must give the same bytes, so a read and a save by themselves
    // change nothing in the file.
    ASSERT_TRUE(UnitPrintFormatFile().Write(list.Items));
    EXPECT_EQ(machine.ReadFile(std::string(kPara) + "DHDM.PRN"), bytes);
}

TEST_F(PrintLayoutFileTest, EachFormatRefusesWhatItDoesNotKnow) {
    struct Case {
        const char* what;
        bool unit;
        PrintLayoutItem item;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        bool accepted;
    };
    const auto none = [](auto&) {};
    const Case cases[] = {
        {"Z in the code format", false, Item('Z'), none, true},
        {"W in the code format", false, Item('W'), none, true},
        {"Z in the unit format", true, Item('Z'), none, false},
        {"N in the code format", false, Item('N'), none, false},
        {"lower-case c", true, Item('c'), none, false},
        {"level 20 of the code format", false, Item('C', 20), none, true},
        {"level 21 of the code format", false, Item('C', 21), none, false},
        {"tenths in the code format", false, Item('C', 1, 5), none, false},
        {"line 99.9 of the unit format", true, Item('X', 99, 9), none, true},
        {"line 100 of the unit format", true, Item('X', 100), none, false},
        {"tenths 10", true, Item('X', 1, 10), none, false},
        {"width -2", true, Item('C', 1, 0, -2), none, false},
        {"width 101", false, Item('C', 1, 0, 101), none, false},
        {"a name without its zero", true, Item('C'), [](auto& b) { std::fill(b.begin(), b.begin() + 41, 'N'); }, false},
        {"a content without its zero", true, Item('C'), [](auto& b) { std::fill(b.begin() + 46, b.end(), 'D'); }, false},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = Bytes(c.item);
        // Damage is done to the encoded bytes, after the item's own fields have been laid out.
        c.damage(bytes);
        const PrintLayoutFile& format = c.unit ? UnitPrintFormatFile() : CodePrintFormatFile();
        // A good item goes first, so a refusal must name item 2, counted from 1, and must also
        // drop the good one.
        WriteRaw(c.unit ? "DHDM.PRN" : "DMJG.PRN", kPrintLayoutItemLength, {Bytes(Item('T')), bytes});
        const PrintLayoutList list = format.Read();
        EXPECT_EQ(list.State, c.accepted ? CodeFileState::Read : CodeFileState::Refused) << c.what;
        EXPECT_EQ(list.Items.size(), c.accepted ? 2u : 0u) << c.what;
        EXPECT_EQ(list.BadItem, c.accepted ? 0 : 2) << c.what;
    }
}

// A file whose header says its records may be marked absent, with one that is, is damaged for
// a reader that takes every record; a read that failed is not.
TEST_F(PrintLayoutFileTest, ARecordMarkedAbsentIsDamageAndAFailedReadIsNot) {
    {
        r_open file("FLAG.DAT", kModeCreate, kRecordVersion, 20, 8, kPara);
        ASSERT_TRUE(file.IsFlagged());
        ASSERT_EQ(file.WriteRecord(1, "AAAAAAAA"), 8);
        // Record 2 is skipped, which leaves it marked absent between two that were written.
        ASSERT_EQ(file.WriteRecord(3, "CCCCCCCC"), 8);
        ASSERT_EQ(file.Close(), 0);
    }
    const RecordFileRead absent = ReadWholeRecordFile("FLAG.DAT", kPara, 8, 10);
    EXPECT_NE(absent.State, CodeFileState::Read);
    EXPECT_TRUE(absent.Damaged);

    {
        r_open file("FLAG.DAT", kModeCreate, kRecordVersion, 20, 8, kPara);
        // All three records are written this time, so the injected fault is the only thing that
        // can go wrong.
        for (int n = 1; n <= 3; ++n) ASSERT_EQ(file.WriteRecord(n, "BBBBBBBB"), 8);
        ASSERT_EQ(file.Close(), 0);
    }
    files::FaultInjector::FailNth(files::FileOp::Read, 2, /*persistent=*/true);
    const RecordFileRead failed = ReadWholeRecordFile("FLAG.DAT", kPara, 8, 10);
    files::FaultInjector::Clear();
    EXPECT_NE(failed.State, CodeFileState::Read);
    // Damaged speaks of the file's contents. A read that failed proves nothing about them, so the
    // flag must stay false.
    EXPECT_FALSE(failed.Damaged);
    // With the fault gone the same file reads whole, which shows that the failure came from the
    // read and not from the bytes.
    EXPECT_EQ(ReadWholeRecordFile("FLAG.DAT", kPara, 8, 10).State, CodeFileState::Read);
}

TEST_F(PrintLayoutFileTest, WrongLengthsAndTooManyItems) {
    // One byte short of an item's 57, so the file is refused for its record length.
    WriteRaw("DMJG.PRN", 56, {std::vector<std::uint8_t>(56, 0)});
    EXPECT_EQ(CodePrintFormatFile().Read().State, CodeFileState::Refused);

    // One item over the code format's limit of 150 but well under the unit format's 250, so the
    // same records are refused in one file and read in the other.
    const std::vector<std::vector<std::uint8_t>> many(151, Bytes(Item('C')));
    WriteRaw("DMJG.PRN", kPrintLayoutItemLength, many);
    EXPECT_EQ(CodePrintFormatFile().Read().State, CodeFileState::Refused) << "the code page shows 150";
    WriteRaw("DHDM.PRN", kPrintLayoutItemLength, many);
    EXPECT_EQ(UnitPrintFormatFile().Read().Items.size(), 151u) << "the unit page shows 250";

    const std::string before = machine.ReadFile(std::string(kPara) + "DHDM.PRN");
    // 251 is one over the unit limit. The write must fail before it touches the file, which still
    // holds the 151 items from above.
    EXPECT_FALSE(UnitPrintFormatFile().Write(std::vector<PrintLayoutItem>(251, Item('C'))));
    EXPECT_EQ(machine.ReadFile(std::string(kPara) + "DHDM.PRN"), before);
    EXPECT_EQ(CodePrintFormatFile().Read().State, CodeFileState::Refused);
    // A file that is not there is Missing and not Refused, so a caller can tell the two apart.
    std::filesystem::remove(machine.Host(std::string(kPara) + "DMJG.PRN"));
    EXPECT_EQ(CodePrintFormatFile().Read().State, CodeFileState::Missing);
}

}  // namespace
}  // namespace qv
