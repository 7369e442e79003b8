/*
 * Exercises WriteBlockFile, which turns the temporary work block LSWJ into a named block file from
 * a typed text: a name, perhaps a drive before it, perhaps a first and last item after it. A test
 * writes a record or text work block, calls WriteBlockFile with the extension that picks the kind,
 * then checks the target, the messages and whether the work block is gone. Success and refusal
 * alike are expected to remove the work block, so the loops write a new one before the next call.
 * Where a test arms FaultInjector itself, it does so after the setup and clears it before reading
 * files back.
 */
#include "core/blocks/BlockFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/blocks/ItemKind.h"
#include "core/blocks/TextLines.h"
#include "core/store/r_open.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "testing/EachReadFailing.h"
#include "testing/MessageScript.h"
#include "testing/TaskFolderTest.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using files::FaultInjector;
using files::FileOp;
using test::kTempFolder;

// Record length in bytes; the two text fields declared below, 40 and 6 wide, fit inside it.
constexpr int kLength = 48;

class BlockFileTest : public test::TaskFolderTest {
protected:
    // The base SetUp comes first because the machine belongs to it. Drive A is the floppy that the
    // "A:" names write to.
    void SetUp() override {
        TaskFolderTest::SetUp();
        machine.Drive('A');
        messages.AcceptNotices();
    }

    // A record work block of `count` items whose first byte is the item's number.
    void WriteRecordBlock(int count, int blockKind = kBlockColumns, int textPosition = 1) {
        r_open work(kWorkBlockName, kModeCreate, kRecordVersion, kTypePlain, kLength, kTempFolder);
        ASSERT_TRUE(work.IsOpen());
        FieldDescriptor fields[2];
        fields[0].SetName("HBT");
        fields[0].Type = kFieldText;
        fields[0].Width = 40;
        fields[1].SetName("REST");
        fields[1].Type = kFieldText;
        fields[1].Width = 6;
        ASSERT_EQ(work.WriteFields(2, fields), 1);
        work.SetUserInt(kBlockKindUserInt, blockKind);
        work.SetUserInt(kTextPositionUserInt, textPosition);
        std::vector<std::uint8_t> record(kLength);
        for (int n = 1; n <= count; ++n) {
            // The number in byte 0 lets ItemsOf tell which items were copied and in what order.
            // One byte keeps the numbers distinct up to 255.
            record[0] = static_cast<std::uint8_t>(n);
            ASSERT_EQ(work.WriteRecord(n, record.data()), kLength);
        }
        ASSERT_EQ(work.Close(), 0);
    }

    // Uses the same path as the record work block, so one kind replaces the other. The extension
    // passed to WriteBlockFile must therefore match what was written last.
    void WriteTextBlock(const std::vector<std::string>& lines) {
        machine.WriteFile("C:\\QV3\\TEMP\\LSWJ", JoinTextLines(lines));
    }

    // The first bytes of the records of a block file.
    static std::vector<int> ItemsOf(std::string_view name, std::string_view folder) {
        r_open block(name, folder, kAccessRead);
        EXPECT_TRUE(block.IsOpen()) << name;
        std::vector<int> items;
        std::vector<std::uint8_t> record(block.RecordLength());
        for (int n = 1; n <= block.RecordCount(); ++n) {
            EXPECT_EQ(block.ReadRecord(n, record.data()), block.RecordLength());
            items.push_back(record[0]);
        }
        return items;
    }

    bool WorkBlockExists() const { return fs::exists(machine.Host("C:\\QV3\\TEMP\\LSWJ")); }

    test::MessageScript messages;
};

TEST_F(BlockFileTest, APlainNameMovesTheWorkBlockWhole) {
    WriteRecordBlock(4, kBlockCodeMeanings, 10);
    // The bytes are kept before the call because the work block is gone afterwards. Comparing them
    // whole shows that the header and user integers travel along with the records.
    const std::string before = machine.ReadFile("C:\\QV3\\TEMP\\LSWJ");
    ASSERT_EQ(WriteBlockFile("h1", kRecordBlockExtension), 1);
    EXPECT_EQ(machine.ReadFile("C:\\QV3\\TEMP\\H1.BLK"), before);
    EXPECT_FALSE(WorkBlockExists());
    r_open block("H1.BLK", kTempFolder, kAccessRead);
    EXPECT_EQ(block.GetUserInt(kBlockKindUserInt), kBlockCodeMeanings);
    EXPECT_EQ(block.GetUserInt(kTextPositionUserInt), 10);
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(BlockFileTest, RecordRangesCopyThoseItemsWithKindPositionAndFields) {
    // Both bounds are inclusive and count from 1. A missing last item means up to the end, so
    // "H1,3" gives 3 to 10. A first item of 0 acts as 1, and a last item of 40 stops at the tenth
    // record.
    const struct {
        const char* typed;
        std::vector<int> items;
    } cases[] = {
        {"H1,3,5", {3, 4, 5}},
        {"H1,3", {3, 4, 5, 6, 7, 8, 9, 10}},
        {"H1,0,4", {1, 2, 3, 4}},
        {"H1,0,40", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"A:H1,10,10", {10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        WriteRecordBlock(10, kBlockRows, 1);
        ASSERT_EQ(WriteBlockFile(c.typed, kRecordBlockExtension), 1);
        // A colon in second place means a drive was typed, so the result is looked for in the root
        // of A instead of the temporary folder.
        const std::string folder = c.typed[1] == ':' ? "A:\\" : std::string(kTempFolder);
        EXPECT_EQ(ItemsOf("H1.BLK", folder), c.items);
        r_open block("H1.BLK", folder, kAccessRead);
        EXPECT_EQ(block.GetUserInt(kBlockKindUserInt), kBlockRows);
        EXPECT_EQ(block.GetUserInt(kTextPositionUserInt), 1);
        ASSERT_EQ(block.FieldCount(), 2);
        FieldDescriptor field;
        ASSERT_GT(block.ReadField(1, field), 0);
        EXPECT_EQ(field.NameText(), "HBT");
        EXPECT_FALSE(WorkBlockExists());
    }
}

TEST_F(BlockFileTest, AnEmptyRangeOrNameWritesNothingAndDeletesTheWorkBlock) {
    // The first case has a range that ends before it starts, the other two have no name left once
    // blanks and the comma are taken away. They count as nothing to write, not as an error: the
    // result is 0 and no message appears.
    for (const char* typed : {"H1,9,5", "  ", ","}) {
        SCOPED_TRACE(typed);
        WriteRecordBlock(10);
        EXPECT_EQ(WriteBlockFile(typed, kRecordBlockExtension), 0);
        EXPECT_FALSE(fs::exists(machine.Host("C:\\QV3\\TEMP\\H1.BLK")));
        EXPECT_FALSE(WorkBlockExists());
    }
    // No work block at all: nothing to copy, nothing said.
    EXPECT_EQ(WriteBlockFile("H1", kRecordBlockExtension), 0);
    EXPECT_EQ(WriteBlockFile("H1,1,2", kTextBlockExtension), 0);
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(BlockFileTest, TextRangesCountFormulasAfterTheAuditMarker) {
    const std::string longLine(5000, 'X');
    std::vector<std::string> audit = {std::string(kAuditBlockMarker)};
    for (int f = 1; f <= 4; ++f) {
        // The long line sits in formula 2, inside the copied range, so a copy that cut or split
        // its 5002 characters would show in the comparison.
        audit.push_back("F" + std::to_string(f) + (f == 2 ? longLine : ""));
        audit.push_back("M" + std::to_string(f));
        audit.push_back("");
    }
    WriteTextBlock(audit);
    ASSERT_EQ(WriteBlockFile("F,2,3", kTextBlockExtension), 1);
    EXPECT_EQ(ReadTextLines("F.LST", kTempFolder),
              (std::vector<std::string>{std::string(kAuditBlockMarker), "F2" + longLine, "M2", "", "F3", "M3", ""}));

    WriteTextBlock({"L1", "L2", "L3", "L4"});
    ASSERT_EQ(WriteBlockFile("F,2,3", kTextBlockExtension), 1);
    EXPECT_EQ(ReadTextLines("F.LST", kTempFolder), (std::vector<std::string>{"L2", "L3"}));

    WriteTextBlock({"L1", "L2"});
    ASSERT_EQ(WriteBlockFile("F", kTextBlockExtension), 1);
    EXPECT_EQ(ReadTextLines("F.LST", kTempFolder), (std::vector<std::string>{"L1", "L2"}));
    EXPECT_FALSE(WorkBlockExists());
}

// A text work block whose read fails, at whichever read, writes nothing: the target keeps its
// old lines and the message names the work block (not a shorter block, not a full disk).
TEST_F(BlockFileTest, ATextBlockThatDoesNotReadWritesNothing) {
    const std::vector<std::string> lines = {"L1", std::string(20000, 'X'), "L3", "L4"};
    const std::string unread = std::string(kTempFolder) + std::string(kWorkBlockName) + Gb("读文件错!");
    // One name takes the path that picks out a range and the other the path that copies the whole
    // block; both must leave the target alone when a read fails.
    for (const char* typed : {"A:T,1,3", "A:T"}) {
        SCOPED_TRACE(typed);
        // Sets up everything again for each attempt, since a successful call replaces the old
        // target and uses up the work block.
        const auto write = [&] {
            machine.WriteFile("A:\\T.LST", "OLD\n");
            WriteTextBlock(lines);
            messages.Clear();
            return WriteBlockFile(typed, kTextBlockExtension);
        };
        const int reads = test::FailEachReadInTurn([&] { EXPECT_EQ(write(), 1); },
                                                   [&](int) {
                                                       EXPECT_EQ(write(), 0);
                                                       EXPECT_EQ(machine.ReadFile("A:\\T.LST"), "OLD\n");
                                                       ASSERT_EQ(messages.Shown().size(), 1u);
                                                       EXPECT_EQ(messages.Shown()[0].Trimmed(), unread);
                                                   });
        // A count of zero would mean that no read was made to fail and the checks above proved
        // nothing.
        EXPECT_GT(reads, 0);
    }
}

TEST_F(BlockFileTest, OtherDrivesAndBadNamesAreRefused) {
    // Refused are drives C and D, a path that climbs out of its folder, a DOS device name, a name
    // that brings its own extension, and a drive with no name. The work block is deleted even
    // then.
    for (const char* typed : {"C:H1", "D:H1", "A:..\\X", "CON", "H.1", "A:"}) {
        SCOPED_TRACE(typed);
        messages.Clear();
        WriteRecordBlock(3);
        EXPECT_EQ(WriteBlockFile(typed, kRecordBlockExtension), 0);
        ASSERT_EQ(messages.TextsUtf8().size(), 1u);
        EXPECT_EQ(messages.Shown()[0].Trimmed(), Gb("指定错"));
        EXPECT_FALSE(WorkBlockExists());
    }
    EXPECT_TRUE(fs::is_empty(machine.Drive('A')));
}

TEST_F(BlockFileTest, AFailedWriteToTheFloppyKeepsTheOldBlockWhole) {
    WriteRecordBlock(2);
    ASSERT_EQ(WriteBlockFile("A:H1", kRecordBlockExtension), 1);
    // This block of two items is what must survive. The attempts below write five items, so a
    // target replaced too early cannot pass for the old one.
    const std::string old = machine.ReadFile("A:\\H1.BLK");
    for (const char* typed : {"A:H1", "A:H1,2,3"}) {
        for (const FileOp op : {FileOp::Write, FileOp::Sync, FileOp::Rename, FileOp::Read}) {
            // Moves the fault one operation further on each round, until n lies beyond the
            // operations the call makes and it succeeds. In this way each write, sync, rename and
            // read of the call fails once.
            for (int n = 1;; ++n) {
                SCOPED_TRACE(std::string(typed) + " op " + std::to_string(static_cast<int>(op)) + " n " +
                             std::to_string(n));
                WriteRecordBlock(5);
                messages.Clear();
                // Armed only now, so that writing the work block does not use up the count. It is
                // cleared right after the call, before the checks read files.
                FaultInjector::FailNth(op, n);
                const int result = WriteBlockFile(typed, kRecordBlockExtension);
                FaultInjector::Clear();
                EXPECT_FALSE(WorkBlockExists());
                // The fault was not reached or did not matter, so the target now holds the new
                // block and there is nothing further to try for this operation.
                if (result == 1) {
                    EXPECT_TRUE(messages.Shown().empty());
                    break;
                }
                ASSERT_EQ(messages.Shown().size(), 1u);
                // The work block that did not read is named, and so is the block that did not write.
                EXPECT_EQ(messages.Shown()[0].Trimmed(), op == FileOp::Read ? std::string(kTempFolder) + std::string(kWorkBlockName) + Gb("读文件错!")
                                                                          : "A:\\H1.BLK" + Gb("写文件错!"));
                EXPECT_EQ(machine.ReadFile("A:\\H1.BLK"), old);
                // Ends the test if the call still fails at the hundredth round, instead of looping
                // for ever.
                ASSERT_LT(n, 100);
            }
            // Put the old block back for the next kind of fault.
            machine.WriteFile("A:\\H1.BLK", old);
        }
    }
    // A full floppy, text block too.
    WriteTextBlock({"L1", "L2", "L3"});
    machine.WriteFile("A:\\T.LST", "OLD\n");
    messages.Clear();
    FaultInjector::DiskFullAfter(2);
    EXPECT_EQ(WriteBlockFile("A:T,1,2", kTextBlockExtension), 0);
    FaultInjector::Clear();
    EXPECT_EQ(machine.ReadFile("A:\\T.LST"), "OLD\n");
    EXPECT_EQ(messages.Shown().size(), 1u);
}

TEST(BlockKindTest, EachBlockKindIsReadAsItsItemKind) {
    // Each row follows a block kind to its item kind and on to the record length: block kind 10
    // gives item kind 72, whose records take 57 bytes. Kinds 0, 4 and 99 have no item kind, and
    // their length is 0.
    const struct {
        int block, item, length;
    } cases[] = {
        {1, 0, 48}, {2, 1, 71}, {3, 71, 40}, {8, 70, 56}, {10, 72, 57}, {11, 42, 52}, {12, 2, 244}, {13, 74, 57},
        {0, kItemNone, 0}, {4, kItemNone, 0}, {99, kItemNone, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ItemKindOfBlock(c.block), c.item) << c.block;
        EXPECT_EQ(ItemRecordLength(ItemKindOfBlock(c.block)), c.length) << c.block;
    }
    // Text positions count from 1, so 10 means that nine bytes come before the text.
    EXPECT_EQ(ItemTextPosition(kItemCodeMeanings), 10);
    EXPECT_EQ(ItemTextPosition(kItemRows), 1);
}

}  // namespace
}  // namespace qv
