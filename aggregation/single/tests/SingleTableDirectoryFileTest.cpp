// BT.DBB: made on the first save, cell positions, deleting and compacting tables.

#include "aggregation/single/SingleTableDirectoryFile.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>

#include "core/store/r_open.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/messagebox/MessageBox.h"
#include "platform/text/Gb2312.h"
#include "testing/CrashSweep.h"
#include "testing/FolderBytes.h"
#include "testing/FolderCrashSweep.h"
#include "testing/MachineRoot.h"
#include "testing/OtherProgram.h"
#include "testing/ReadFaultSweep.h"

namespace qv::sumbrant {
namespace {

// Ends in a backslash because the helpers append file names to it directly.
constexpr std::string_view kSing = "C:\\QV3\\SING\\";

// A defined record with only the title, structure and size set; the other texts stay empty. The
// title is given in UTF-8 and stored as GB2312 bytes.
TableParamRecord Table(std::string_view title, int rows, int columns) {
    TableParamRecord record;
    record.MainTitle = Gb(title);
    record.Structure = 'Y';
    record.Rows = static_cast<std::int16_t>(rows);
    record.Columns = static_cast<std::int16_t>(columns);
    return record;
}

// Works on a SING folder under the test's machine root. The helpers read BT.DBB anew on each call,
// so the checks see what is on disk and not what a save was given.
class SingleTableDirectoryTest : public test::MachineRootTest {
protected:
    void SetUp() override { EXPECT_TRUE(files::MakeFolder(std::string(kSing))); }
    // A missing BT.DBB reads as an empty list, while no value means it could not be read. That is
    // recorded as a failure, and the empty list lets the test go on.
    std::vector<TableParamRecord> Tables() {
        auto tables = ReadSingleTables(kSing);
        EXPECT_TRUE(tables.has_value());
        return tables.value_or(std::vector<TableParamRecord>{});
    }
    // An empty slot shows as "-", so a title's place in the list still tells its table number.
    std::vector<std::string> Titles() {
        std::vector<std::string> titles;
        for (const TableParamRecord& t : Tables()) titles.push_back(t.IsDefined() ? text::ToUtf8(t.MainTitle) : "-");
        return titles;
    }
    bool Exists(std::string_view name) { return files::FileExists(std::string(kSing) + std::string(name)); }
    // Each file holds its own name as content: R.004 holds "R.004". After a rename the content
    // still tells which table the file came from.
    void Files(int table, std::initializer_list<const char*> stems) {
        char ext[8];
        std::snprintf(ext, sizeof ext, ".%03d", table);
        for (const char* stem : stems) machine.WriteFile(std::string(kSing) + stem + ext, std::string(stem) + ext);
    }
};

TEST_F(SingleTableDirectoryTest, MadeOnTheFirstSaveAsARecordFileOfTypeCode10) {
    EXPECT_TRUE(Tables().empty());  // no BT.DBB: no tables
    // With no tables yet the only number that can be added is 1, so saving table 2 is refused.
    EXPECT_FALSE(WriteSingleTable(kSing, 2, Table("甲", 1, 1)));  // not beyond the end
    ASSERT_TRUE(WriteSingleTable(kSing, 1, Table("甲", 3, 5)));
    r_open file("BT.DBB", kSing, kAccessRead);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Header().FileType, 1);
    EXPECT_EQ(file.RecordLength(), kTableParamLength);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"甲"}));
}

// A title save writes over the record as read: the title it sets changes, what lies after the
// other texts' ends (another program's, an older version's) stays.
TEST_F(SingleTableDirectoryTest, ATitleSaveKeepsTheRecordsBytesItDoesNotSet) {
    ASSERT_TRUE(WriteSingleTable(kSing, 1, Table("甲", 3, 5)));
    std::array<std::uint8_t, kTableParamLength> stored{};
    {
        r_open file("BT.DBB", kSing, kAccessUpdate);
        ASSERT_EQ(file.ReadRecord(1, stored.data()), kTableParamLength);
        // The byte at the offset itself is left alone, so the empty text still ends there and the
        // mark lies after its end, where only a bytewise comparison notices it.
        std::memcpy(stored.data() + 51 + 1, "<after the subtitle>", 20);
        std::memcpy(stored.data() + 154 + 1, "<after the unit>", 16);
        ASSERT_EQ(file.WriteRecord(1, stored.data()), kTableParamLength);
    }
    // Decoded from the bytes with the marks in them, so it matches what the save finds on disk
    // when it is passed as the record shown.
    const TableParamRecord shown = TableParamRecord::Decode(stored.data());
    TableParamRecord titled = shown;
    titled.MainTitle = Gb("乙");
    ASSERT_TRUE(WriteSingleTable(kSing, 1, titled, nullptr, &shown));
    r_open file("BT.DBB", kSing, kAccessRead);
    std::array<std::uint8_t, kTableParamLength> now{};
    ASSERT_EQ(file.ReadRecord(1, now.data()), kTableParamLength);
    EXPECT_EQ(TableParamRecord::Decode(now.data()), titled);
    // The expected bytes are the stored ones with the title field alone replaced: zeroed over its
    // whole width, then the new title put at its start. The marks must come through unchanged.
    std::array<std::uint8_t, kTableParamLength> kept = stored;
    std::memset(kept.data(), 0, TableParamRecord::kMainTitleWidth);
    std::memcpy(kept.data(), titled.MainTitle.data(), titled.MainTitle.size());
    EXPECT_EQ(now, kept);
}

TEST_F(SingleTableDirectoryTest, ACountChangeRewritesEveryRecordsCellPositions) {
    ASSERT_TRUE(WriteSingleTable(kSing, 1, Table("甲", 3, 5)));
    ASSERT_TRUE(WriteSingleTable(kSing, 2, Table("乙", 4, 5)));
    ASSERT_TRUE(WriteSingleTable(kSing, 3, TableParamRecord{}));
    ASSERT_TRUE(WriteSingleTable(kSing, 4, Table("丁", 2, 2)));
    // Table 2 grows from 4 x 5 to 4 x 6 cells. With the old size the tables after it would start
    // at 36, so the 40 expected below shows that the new size was used.
    TableParamRecord second = Tables()[1];
    second.Columns = 6;
    ASSERT_TRUE(WriteSingleTable(kSing, 2, second));
    std::string fault;
    ASSERT_TRUE(RewriteSingleCellPositions(kSing, fault)) << text::ToUtf8(fault);
    const std::vector<TableParamRecord> tables = Tables();
    ASSERT_EQ(tables.size(), 4u);
    const int first[] = {1, 16, 40, 40};  // 1, then + 3 x 5, + 4 x 6, + 0 for the empty slot
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(tables[n].ValueA, first[n]) << n;
        EXPECT_EQ(tables[n].ValueB, first[n]) << n;  // user integer 2 is 0 in files the program makes
    }
}

// Whatever file operation fails, the positions are all new and nothing is told, or BT.DBB is as
// it was and the fault names it (in use where another program holds it).
TEST_F(SingleTableDirectoryTest, ARewriteOfCellPositionsThatFailsSaysWhyNamingTheDirectory) {
    ASSERT_TRUE(WriteSingleTable(kSing, 1, Table("甲", 3, 5)));
    ASSERT_TRUE(WriteSingleTable(kSing, 2, Table("乙", 4, 5)));
    const std::string directory = std::string(kSing) + "BT.DBB";
    const std::string before = machine.ReadFile(directory);
    // Taken after the saves, so each round below starts from the same two tables whatever the
    // round before did.
    const test::FolderImage image(machine.Host(std::string(kSing)));
    int failures = 0;
    for (const files::FileOp op : {files::FileOp::Open, files::FileOp::Info, files::FileOp::Read, files::FileOp::Write,
                                   files::FileOp::Sync, files::FileOp::Rename, files::FileOp::Remove}) {
        // Fails the first operation of this kind, then the second, and so on. If a run makes 5
        // reads, rounds 1 to 5 each lose one, and round 6 runs without a fault and ends the loop.
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(op) << " nth " << nth);
            image.Restore();
            std::string fault;
            files::FaultInjector::Clear();
            files::FaultInjector::FailNth(op, nth);
            const bool rewritten = RewriteSingleCellPositions(kSing, fault);
            // Count is taken and the injector cleared before the checks. They read files
            // themselves, and a fault still waiting, say for read 4 after a run of 3, would strike
            // them instead.
            const int seen = files::FaultInjector::Count(op);
            files::FaultInjector::Clear();
            // A run may succeed although an operation failed in it, so the result and not the
            // injected fault decides which checks apply. Table 2 starts at 1 + 3 x 5 = 16.
            if (rewritten) {
                EXPECT_EQ(Tables()[1].ValueA, 16);
                EXPECT_TRUE(fault.empty()) << text::ToUtf8(fault);
            } else {
                ++failures;
                EXPECT_EQ(machine.ReadFile(directory), before);
                EXPECT_NE(fault.find(directory), std::string::npos) << "op " << static_cast<int>(op) << ": " << text::ToUtf8(fault);
            }
            if (seen < nth) break;
        }
    }
    // Keeps the sweep from passing without having tested anything: if the faults never made a
    // rewrite fail, the checks of the failing branch would not have run.
    EXPECT_GT(failures, 10);

    // The rounds above may have left the positions rewritten, and the comparison with the earlier
    // bytes needs the folder as it was.
    image.Restore();
    test::OtherProgram other([&] { (void)test::OpenAsWriter(machine.Host(directory)); });  // kept open until released
    // Without this wait the rewrite could run before the other program has the file open, and
    // succeed.
    ASSERT_TRUE(other.WaitReady());
    std::string fault;
    EXPECT_FALSE(RewriteSingleCellPositions(kSing, fault));
    // Released before BT.DBB is read back, so the other program's hold cannot get in the way of
    // the comparison.
    other.Release();
    EXPECT_EQ(machine.ReadFile(directory), before);
    EXPECT_EQ(text::ToUtf8(fault), text::ToUtf8(directory) + "正被其它程序使用,没有写入!");
}

// A cut while the positions are rewritten leaves every one old or every one new.
TEST_F(SingleTableDirectoryTest, ACutWhileRewritingCellPositionsLeavesThemOldOrAllNew) {
    ASSERT_TRUE(WriteSingleTable(kSing, 1, Table("甲", 3, 5)));
    ASSERT_TRUE(WriteSingleTable(kSing, 2, Table("乙", 4, 5)));
    ASSERT_TRUE(WriteSingleTable(kSing, 3, Table("丙", 2, 2)));
    // The fault text is dropped inside the run, since a run that is cut short has no answer to
    // check. What counts is the state of the folder.
    const int cuts = test::SweepFolders(machine, {std::string(kSing)}, [] {
        std::string fault;
        (void)RewriteSingleCellPositions(kSing, fault);
    });
    std::printf("cell positions: %d cut points\n", cuts);
    EXPECT_GT(cuts, 2);
    // Table 3 starts at 1 + 3 x 5 + 4 x 5 = 36 once the positions are rewritten.
    EXPECT_EQ(Tables()[2].ValueA, 36);
}

TEST_F(SingleTableDirectoryTest, DeletingATableTakesItsFilesAndItsSlot) {
    for (int n = 1; n <= 4; ++n) ASSERT_TRUE(WriteSingleTable(kSing, n, Table(n == 2 || n == 3 ? "空" : "表", 1, 1)));
    // Saving an empty record over a table leaves its slot in place, so tables 2 and 3 become the
    // empty slots just before table 4.
    ASSERT_TRUE(WriteSingleTable(kSing, 2, TableParamRecord{}));
    ASSERT_TRUE(WriteSingleTable(kSing, 3, TableParamRecord{}));
    Files(4, {"DBBHBT", "DBBGET", "ABC"});
    // Table 1 has files under the same stems, to show that a deletion goes by the number in the
    // extension.
    Files(1, {"DBBHBT", "ABC"});

    // The last table goes with the empty slots before it.
    ASSERT_TRUE(DeleteSingleTable(kSing, 4));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"表"}));
    EXPECT_FALSE(Exists("DBBHBT.004") || Exists("DBBGET.004") || Exists("ABC.004"));
    EXPECT_TRUE(Exists("ABC.001"));

    // One in the middle stays as an empty slot.
    ASSERT_TRUE(WriteSingleTable(kSing, 2, Table("乙", 1, 1)));
    ASSERT_TRUE(DeleteSingleTable(kSing, 1));
    // The slot has to stay: without it the second table would become number 1 while its files
    // still end in .002.
    EXPECT_EQ(Titles(), (std::vector<std::string>{"-", "乙"}));
    EXPECT_FALSE(Exists("ABC.001"));

    // The only table left: BT.DBB goes.
    ASSERT_TRUE(DeleteSingleTable(kSing, 2));
    EXPECT_FALSE(Exists("BT.DBB"));
}

// A table's files and its record go together: whatever rename, flush, write or removal fails,
// the table is whole (its failure said) or gone; and a cut anywhere leaves it whole or gone.
TEST_F(SingleTableDirectoryTest, DeletingATableTakesItsFilesAndRecordAllOrNone) {
    for (int n = 1; n <= 3; ++n) ASSERT_TRUE(WriteSingleTable(kSing, n, Table("表", 1, 1)));
    // The neighbours have files too, so that a deletion reaching beyond table 2 would be noticed.
    Files(1, {"ABC"});
    Files(2, {"DBBHBT", "DBBGET", "ABC"});
    Files(3, {"ABC"});
    const test::FolderImage image(machine.Host(std::string(kSing)));
    // The contents of the whole folder, so a failed deletion must also leave no work file behind,
    // besides keeping the table's own files.
    const auto before = test::FolderBytes(machine, std::string(kSing));
    for (const files::FileOp op : {files::FileOp::Rename, files::FileOp::Sync, files::FileOp::Write,
                                   files::FileOp::Remove, files::FileOp::Read, files::FileOp::List}) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(op) << " nth " << nth);
            image.Restore();
            std::vector<std::string> said;
            // Stands in for the message box: it keeps the text and answers OK, so the run does not
            // wait for a person and the number of messages can be checked.
            const ui::MessageHandler previous = ui::SetMessageHandler([&said](const ui::MessageSpec& spec) {
                said.push_back(text::ToUtf8(spec.text));
                return static_cast<int>(ui::mrOk);
            });
            files::FaultInjector::Clear();
            files::FaultInjector::FailNth(op, nth);
            const bool deleted = DeleteSingleTable(kSing, 2);
            const int seen = files::FaultInjector::Count(op);
            files::FaultInjector::Clear();
            // Put back before the checks: the handler refers to this round's list, and a failing
            // ASSERT below leaves the test at once, which would leave the handler pointing at a
            // list that is gone.
            ui::SetMessageHandler(previous);
            if (deleted) {
                EXPECT_TRUE(said.empty());
                EXPECT_EQ(Titles(), (std::vector<std::string>{"表", "-", "表"}));
                EXPECT_FALSE(Exists("DBBHBT.002") || Exists("DBBGET.002") || Exists("ABC.002"));
                EXPECT_TRUE(Exists("ABC.001") && Exists("ABC.003"));
            } else {
                // A failure must undo everything and be told exactly once, neither silently nor
                // with a second message for the same fault.
                EXPECT_EQ(test::FolderBytes(machine, std::string(kSing)), before);
                ASSERT_EQ(said.size(), 1u);
            }
            if (seen < nth) break;
        }
    }
    image.Restore();
    const int middle = test::SweepFolders(machine, {std::string(kSing)}, [] { (void)DeleteSingleTable(kSing, 2); });
    std::printf("a table in the middle: %d cut points\n", middle);
    EXPECT_GT(middle, 4);
    // The last table: its record goes with BT.DBB.
    image.Restore();
    // With tables 2 and 1 deleted first, slots 1 and 2 are empty and table 3 is the only one left.
    // Deleting it then takes BT.DBB away as well, which is a different path from the one in the
    // middle.
    ASSERT_TRUE(DeleteSingleTable(kSing, 2));
    ASSERT_TRUE(DeleteSingleTable(kSing, 1));
    const int last = test::SweepFolders(machine, {std::string(kSing)}, [] { (void)DeleteSingleTable(kSing, 3); });
    std::printf("the last table: %d cut points\n", last);
    EXPECT_GT(last, 2);
    EXPECT_FALSE(Exists("BT.DBB") || Exists("ABC.003"));
}

// A table deleted with its files, every table's cell positions rewritten after a resize, and a
// table's titles saved:
// a power cut at any step leaves SING old or as the whole run leaves it.
TEST_F(SingleTableDirectoryTest, ADeletionRenumberingOrTitleSaveCutAtAnyStepLeavesSingOldOrNew) {
    for (int n = 1; n <= 3; ++n) ASSERT_TRUE(WriteSingleTable(kSing, n, Table("表", n, 2)));
    Files(2, {"DBBHBT", "DBBGET", "ABC"});
    TableParamRecord first = Tables()[0];
    // Table 1 goes from 1 x 2 to 1 x 4 cells, so renumbering has to move the others: table 2 from
    // 3 to 5, and table 3 from 7 to 9.
    first.Columns = 4;
    ASSERT_TRUE(WriteSingleTable(kSing, 1, first));
    const test::FolderImage image(machine.Host(kSing));
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    // The runs drop their results, as a cut may end them anywhere. The titles case adds a new
    // table 4 after the three that exist.
    const Case cases[] = {
        {"deletion", [] { (void)DeleteSingleTable(kSing, 2); }},
        {"renumbering", [] {
        std::string fault;
        (void)RewriteSingleCellPositions(kSing, fault);
    }},
        {"titles", [] { (void)WriteSingleTable(kSing, 4, Table("丁", 1, 1)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::CrashSweep sweep;
        // Returns to the image taken before the cases, so no case or cut builds on what an earlier
        // one left.
        sweep.reset = [&] { image.Restore(); };
        sweep.run = c.run;
        sweep.files = [&] { return test::FolderBytes(machine, std::string(kSing)); };
        sweep.folders = {std::string(kSing)};
        const int cuts = test::RunCrashSweep(sweep);
        // A sweep that found hardly any steps to cut at would prove nothing, so the count itself
        // is checked.
        EXPECT_GT(cuts, 1);
        std::printf("single table %s: %d cut points\n", c.what, cuts);
    }
}

TEST_F(SingleTableDirectoryTest, CompactingNumbersTheSurvivorsAndRenamesTheirFiles) {
    // Titles "a" to "d" and row counts 1 to 4 tell the tables apart after they are renumbered.
    for (int n = 1; n <= 4; ++n) ASSERT_TRUE(WriteSingleTable(kSing, n, Table(std::string(1, static_cast<char>('a' + n - 1)), n, 1)));
    for (int n = 1; n <= 4; ++n) Files(n, {"DBBHBT", "R"});
    std::string failed;
    ASSERT_TRUE(CompactSingleTables(kSing, {2}, failed));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"a", "c", "d"}));
    // The content shows the move: table 3's file now carries number 2, and below table 4's carries
    // number 3, leaving no file under 4.
    EXPECT_EQ(machine.ReadFile("C:\\QV3\\SING\\DBBHBT.002"), "DBBHBT.003");
    EXPECT_EQ(machine.ReadFile("C:\\QV3\\SING\\R.003"), "R.004");
    EXPECT_FALSE(Exists("R.004"));

    // The numbers are those after the first compacting, so 1, 2 and 3 are all the tables that are
    // left.
    ASSERT_TRUE(CompactSingleTables(kSing, {1, 2, 3}, failed));
    EXPECT_FALSE(Exists("BT.DBB"));
    EXPECT_FALSE(Exists("R.001"));
}

TEST_F(SingleTableDirectoryTest, ARenameThatFailsPutsTheFilesBackAndKeepsTheDirectory) {
    for (int n = 1; n <= 3; ++n) ASSERT_TRUE(WriteSingleTable(kSing, n, Table("表", n, 1)));
    // Table 2 gets no files, so whatever is found under .002 afterwards can only come from
    // renaming table 3's.
    Files(3, {"DBBHBT", "R"});
    // Something the rename cannot replace where table 3's result is to go.
    EXPECT_TRUE(files::MakeFolder(std::string(kSing) + "R.002"));
    const std::string before = machine.ReadFile("C:\\QV3\\SING\\BT.DBB");
    std::string failed;
    EXPECT_FALSE(CompactSingleTables(kSing, {2}, failed));
    // Names the file that could not be moved, not the target that was in its way.
    EXPECT_EQ(failed, "R.003");
    EXPECT_EQ(machine.ReadFile("C:\\QV3\\SING\\BT.DBB"), before);
    // Both files must be back under number 3, whichever was tried first, because the directory
    // still lists the table there.
    EXPECT_EQ(machine.ReadFile("C:\\QV3\\SING\\DBBHBT.003"), "DBBHBT.003");
    EXPECT_EQ(machine.ReadFile("C:\\QV3\\SING\\R.003"), "R.003");
    EXPECT_FALSE(Exists("DBBHBT.002"));
}

TEST_F(SingleTableDirectoryTest, AFolderThatDoesNotListPutsTheFilesBackAndKeepsTheDirectory) {
    for (int n = 1; n <= 3; ++n) ASSERT_TRUE(WriteSingleTable(kSing, n, Table("表", n, 1)));
    for (int n = 1; n <= 3; ++n) Files(n, {"R"});
    const std::string before = machine.ReadFile("C:\\QV3\\SING\\BT.DBB");
    std::string failed;
    // The listing of table 3's files fails (the deletes before it list too).
    files::FaultInjector::Clear();
    files::FaultInjector::FailNth(files::FileOp::List, 1, true);
    const bool compacted = CompactSingleTables(kSing, {1}, failed);
    // Cleared before the checks, so the fault cannot reach beyond the compacting.
    files::FaultInjector::Clear();
    EXPECT_FALSE(compacted);
    // A failed listing has no single file to name, so the pattern is given: table 2 is the first
    // survivor and was to become number 1.
    EXPECT_EQ(failed, "*.002");
    EXPECT_EQ(machine.ReadFile("C:\\QV3\\SING\\BT.DBB"), before);
    EXPECT_EQ(machine.ReadFile("C:\\QV3\\SING\\R.002"), "R.002") << "no table half renumbered";
    EXPECT_EQ(machine.ReadFile("C:\\QV3\\SING\\R.003"), "R.003");
}

TEST_F(SingleTableDirectoryTest, DamagedDirectoriesReadAsUnreadableWithoutFault) {
    ASSERT_TRUE(WriteSingleTable(kSing, 1, Table("甲", 3, 5)));
    const std::string good = machine.ReadFile("C:\\QV3\\SING\\BT.DBB");
    std::mt19937 random(10101);
    for (int round = 0; round < 300; ++round) {
        // Each round damages a new copy of the good file, so damage does not build up from round
        // to round.
        std::string bytes = good;
        // Every third round also cuts the file, to a length from 0 up to one byte less than the
        // whole. An empty file skips the byte changes, since a remainder by zero is undefined.
        if (round % 3 == 0) bytes.resize(random() % bytes.size());
        for (int k = 0; k < 4 && !bytes.empty(); ++k) bytes[random() % bytes.size()] = static_cast<char>(random());
        machine.WriteFile("C:\\QV3\\SING\\BT.DBB", bytes);
        const auto tables = ReadSingleTables(kSing);
        if (tables) {
            // Being refused is fine. If the file is read, a damaged count must not give more
            // tables than its bytes can hold: a file shorter than one record allows at most 1.
            EXPECT_LE(tables->size(), 1u + bytes.size() / kTableParamLength);
        }
    }
}

}  // namespace
}  // namespace qv::sumbrant
