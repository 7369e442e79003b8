// Results of single tables fitted to the current header (the field-pointer rule), read and
// written as cell texts, and merged; every rewrite replaces the result only when whole.

#include "aggregation/single/SingleResultData.h"
#include "aggregation/single/SingleResultMerge.h"

#include <cstdio>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>

#include "aggregation/single/tests/SingleTableFixture.h"
#include "platform/files/FileIo.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/WholeFile.h"
#include "testing/CrashSweep.h"
#include "testing/FolderBytes.h"

namespace qv::sumbrant {
namespace {

using test::kSingFolder;
using test::ResultCell;
using test::ResultField;
using test::SingleColumn;

// Puts a table header on disk, reads the layout from it, and then fits, saves or merges result
// files under that layout. Most tests write an older result with WriteResult, run one operation,
// and compare the cell texts read back by Cells. The failure tests compare raw bytes instead,
// since an untouched result must match in its header and descriptors as well. The fault injector
// is shared by the whole process, so it is cleared after each test; a fault left armed could
// strike the file work of the next one.
class SingleResultDataTest : public test::MachineRootTest {
protected:
    void SetUp() override { test::MakeSingleTaskCurrent(machine); }
    void TearDown() override { files::FaultInjector::Clear(); }

    // Table 1 with these columns and rows; its layout.
    SingleResultLayout Layout(const std::vector<HeaderColumnItem>& columns, int rows) {
        int data = 0;
        // Counts the F, N, C and V columns for the table record, so TwoNumbers gives 2. An L
        // column is not counted here, even in a floating table where it does get a field.
        for (const HeaderColumnItem& c : columns) data += (c.Attrib == 'F' || c.Attrib == 'N' || c.Attrib == 'C' || c.Attrib == 'V');
        // The header has to be stored first: the layout reader is given the folder, the table
        // number and the record, but not the columns.
        test::PutSingleTable(1, test::SingleRecord("单表", rows, data), columns);
        return ReadSingleResultLayout(kSingFolder, 1, test::SingleRecord("单表", rows, data), 200);
    }

    // Every record of a result as its cells' texts (numbers with 2 decimals).
    std::vector<std::vector<std::string>> Cells(std::string_view name, const SingleResultLayout& layout) {
        SingleResultRecords records;
        EXPECT_TRUE(ReadSingleResultRecords(kSingFolder, name, layout, records));
        std::vector<std::vector<std::string>> out;
        for (int r = 0; r < records.Count; ++r) {
            std::vector<std::string> row;
            for (const FieldDescriptor& f : layout.Fields) {
                // The span covers exactly one record, and the descriptor picks its own bytes out
                // of it. The 2 shows in doubles, as in 0.00; the integer fields come out without
                // decimals, as 0 or 12.
                row.push_back(SingleFieldText(f, {records.Record(r), static_cast<std::size_t>(records.Length)}, 2));
            }
            out.push_back(row);
        }
        return out;
    }

    // The whole file as it lies on disk, so a changed descriptor or user integer shows even where
    // the cell texts would be the same.
    std::string Bytes(std::string_view name) {
        std::string bytes;
        EXPECT_TRUE(files::ReadWholeFile(std::string(kSingFolder) + std::string(name), bytes));
        return bytes;
    }
    // Counts what lies in the folder, to show that a failed save leaves no work file behind.
    std::size_t FileCount() {
        const auto it = std::filesystem::directory_iterator(machine.Host(kSingFolder));
        return static_cast<std::size_t>(std::distance(std::filesystem::begin(it), std::filesystem::end(it)));
    }

    // Gives a record of 16 bytes with doubles at 1 and 9, the same places as the twoDoubles
    // descriptors. A case that pairs the two differs in its rows or file details, not in its
    // fields.
    static std::vector<HeaderColumnItem> TwoNumbers() {
        return {SingleColumn("项目", 'W', 20), SingleColumn("甲", 'F', 12, 2), SingleColumn("乙", 'F', 12, 2)};
    }
};

TEST_F(SingleResultDataTest, TheLayoutFollowsTheFittedHeaderAndAFloatingRowNumberHoldsIntegers) {
    SingleResultLayout fixed = Layout({SingleColumn("项目", 'W', 20), SingleColumn("行次", 'L', 4),
                                       SingleColumn("隐藏", 'X', 9), SingleColumn("名称", 'C', 10),
                                       SingleColumn("金额", 'F', 12, 2), SingleColumn("人数", 'V', 6)},
                                      3);
    ASSERT_EQ(fixed.Fields.size(), 3u);
    EXPECT_FALSE(fixed.Floating);
    EXPECT_EQ(fixed.Rows, 3);
    // The text of 10 takes 11 bytes, the double 8 and the integer 4, so 23 in all; the W, L and X
    // columns take no room in a fixed table.
    EXPECT_EQ(fixed.RecordLength(), 11 + 8 + 4);
    SingleResultLayout floating = Layout({SingleColumn("序号", 'L', 4), SingleColumn("名称", 'C', 10),
                                          SingleColumn("金额", 'F', 12, 2)},
                                         0);
    ASSERT_EQ(floating.Fields.size(), 3u);
    EXPECT_TRUE(floating.Floating);
    // With no W column in front, the L column becomes the first stored field, a 4-byte integer.
    EXPECT_EQ(floating.Fields[0].Type, kFieldScaled32);
    EXPECT_EQ(floating.Rows, 0);
    test::PutSingleTable(2, test::SingleRecord("无表头", 1, 1), {});
    // A header without columns is reported through Usable and not by a failed call, so a caller
    // has to ask before using the layout.
    EXPECT_FALSE(ReadSingleResultLayout(kSingFolder, 2, test::SingleRecord("无表头", 1, 1), 80).Usable());
}

// Old results opened under a newer header, each fitted by the field-pointer rule.
TEST_F(SingleResultDataTest, OldResultsAreFittedToTheCurrentHeader) {
    const std::vector<FieldDescriptor> twoDoubles{ResultField(kFieldDouble, 8, 1, 2), ResultField(kFieldDouble, 8, 9, 2)};
    // A cell carries both a text and a number, and the type of its field decides which one counts;
    // for doubles the text stays empty.
    const std::vector<std::vector<ResultCell>> twoRows{{{"", 1.5}, {"", 2.5}}, {{"", 3}, {"", 4}}};
    // One old file, the header it is opened under, and what the fit should make of it. Two cases
    // have no descriptors. With a 24-byte record the length alone would suggest three doubles, but
    // user integer 3 says 2 and is followed. With 99999 there, the count comes from the length
    // instead: 16 / 8 = 2.
    struct Case {
        const char* what;
        std::vector<HeaderColumnItem> header;
        // A fixed result is brought to this many records. Two old records become three by adding a
        // zero one, or one by dropping the second, as in the integer case.
        int rows;
        // A function, so that the old file is written inside the loop, after the file of the
        // previous case has been removed, and not while this list is being built.
        std::function<void()> write;
        SingleFitOutcome outcome;
        std::vector<std::vector<std::string>> cells;
    };
    // The fit walks the new fields with a pointer into the old ones. A number field looks just at
    // the old field under the pointer: if the type fits, it takes the value and moves on,
    // otherwise it stays 0 and the pointer stays. A text field searches forward and passes over
    // what does not fit. A text put in front of two doubles thus runs past both, and the numbers
    // after it find nothing left.
    const std::vector<Case> cases{
        {"no file: one empty record per row", TwoNumbers(), 3, [] {}, SingleFitOutcome::Created,
         {{"0.00", "0.00"}, {"0.00", "0.00"}, {"0.00", "0.00"}}},
        {"fewer records than rows: padded", TwoNumbers(), 3, [&] { test::WriteResult("R.001", twoDoubles, twoRows, 2, 2); },
         SingleFitOutcome::Converted, {{"1.50", "2.50"}, {"3.00", "4.00"}, {"0.00", "0.00"}}},
        {"a text column put in front: text empty, numbers 0",
         {SingleColumn("项目", 'W', 20), SingleColumn("名称", 'C', 6), SingleColumn("甲", 'F', 12, 2), SingleColumn("乙", 'F', 12, 2)},
         2, [&] { test::WriteResult("R.001", twoDoubles, twoRows, 2, 2); }, SingleFitOutcome::Converted,
         {{"", "0.00", "0.00"}, {"", "0.00", "0.00"}}},
        {"a third number column added: both kept, the new one 0",
         {SingleColumn("项目", 'W', 20), SingleColumn("甲", 'F', 12, 2), SingleColumn("乙", 'F', 12, 2), SingleColumn("丙", 'N', 12, 2)},
         2, [&] { test::WriteResult("R.001", twoDoubles, twoRows, 2, 2); }, SingleFitOutcome::Converted,
         {{"1.50", "2.50", "0.00"}, {"3.00", "4.00", "0.00"}}},
        {"user integers 0 but records: fitted from its own fields", TwoNumbers(), 2,
         [&] { test::WriteResult("R.001", twoDoubles, twoRows, 0, 0); }, SingleFitOutcome::Converted,
         {{"1.50", "2.50"}, {"3.00", "4.00"}}},
        {"no descriptors: doubles of user integer 3", TwoNumbers(), 2,
         [&] { test::WriteResult("R.001", {}, twoRows, 2, 2, 24); }, SingleFitOutcome::Converted,
         {{"1.50", "2.50"}, {"3.00", "4.00"}}},
        {"no descriptors and an absurd user integer 3: record length / 8", TwoNumbers(), 2,
         [&] { test::WriteResult("R.001", {}, twoRows, 2, 99999, 16); }, SingleFitOutcome::Converted,
         {{"1.50", "2.50"}, {"3.00", "4.00"}}},
        {"an integer where a double was: 0 and the pointer stays",
         {SingleColumn("项目", 'W', 20), SingleColumn("人", 'V', 6), SingleColumn("甲", 'F', 12, 2), SingleColumn("乙", 'F', 12, 2)},
         1, [&] { test::WriteResult("R.001", twoDoubles, twoRows, 2, 2); }, SingleFitOutcome::Converted,
         {{"0", "1.50", "2.50"}}},
        {"a text moved past numbers: found further on",
         {SingleColumn("项目", 'W', 20), SingleColumn("名称", 'C', 4), SingleColumn("甲", 'F', 12, 2)},
         1,
         [&] {
             // The old record is the number 7 followed by a text at byte 9. The new text field
             // passes the 7 and takes the text, which leaves the pointer at the end, so the number
             // column behind it gets 0.00 and not 7.
             test::WriteResult("R.001", {ResultField(kFieldDouble, 8, 1), ResultField(kFieldText, 8, 9)},
                               {{{"", 7}, {Gb("中文字符"), 0}}}, 1, 2);
         },
         // The text is cut to 4 bytes on a character boundary; the number before it was passed.
         SingleFitOutcome::Converted, {{Gb("中文"), "0.00"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the case that expects Created could find an older file. Removing a file
        // that is not there is no error.
        std::filesystem::remove(machine.Host(std::string(kSingFolder) + "R.001"));
        const SingleResultLayout layout = Layout(c.header, c.rows);
        c.write();
        EXPECT_EQ(FitSingleResultFile(kSingFolder, "R.001", layout), c.outcome);
        EXPECT_EQ(Cells("R.001", layout), c.cells);
        // The cell texts alone would not show whether the row count and the descriptors were
        // brought up to date, so these are read from the file itself.
        r_open file("R.001", kSingFolder, kAccessRead);
        EXPECT_EQ(file.GetUserInt(2), c.rows);
        EXPECT_EQ(file.FieldCount(), static_cast<int>(layout.Fields.size()));
        // The object lives until the end of the pass, so it is closed by hand before the next fit
        // opens the same file.
        file.Close();
        // A fitted file has to count as fitting. If it did not, each opening would rewrite the
        // result again.
        EXPECT_EQ(FitSingleResultFile(kSingFolder, "R.001", layout), SingleFitOutcome::Unchanged);
    }
}

TEST_F(SingleResultDataTest, AFloatingResultKeepsItsRecordsAndADamagedOneIsLeftAlone) {
    const SingleResultLayout layout =
        Layout({SingleColumn("序号", 'L', 4), SingleColumn("名称", 'C', 8), SingleColumn("金额", 'F', 12, 2)}, 0);
    test::WriteResult("F.001", {ResultField(kFieldText, 8, 1), ResultField(kFieldDouble, 8, 10, 2)},
                      {{{"A", 0}, {"", 1}}, {{"B", 0}, {"", 2}}, {{"C", 0}, {"", 3}}}, 0, 2);
    // The layout has Rows 0, yet the three records stay: the row count pads or cuts a fixed result
    // but not a floating one.
    EXPECT_EQ(FitSingleResultFile(kSingFolder, "F.001", layout), SingleFitOutcome::Converted);
    // The new integer column finds a text at the pointer and stays 0; text and number follow.
    EXPECT_EQ(Cells("F.001", layout),
              (std::vector<std::vector<std::string>>{{"0", "A", "1.00"}, {"0", "B", "2.00"}, {"0", "C", "3.00"}}));

    // The second descriptor's last byte made to point past the 16-byte record.
    test::WriteResult("D.001", {ResultField(kFieldDouble, 8, 1), ResultField(kFieldDouble, 8, 9)}, {{{"", 1}, {"", 2}}}, 0, 2);
    std::string before = Bytes("D.001");
    // The second double ends at byte 16, the last of the record; 40 would have a reader go on into
    // bytes that are not part of it.
    before[96 + 32 + 18] = 40;
    ASSERT_TRUE(files::WriteFileReplacing(std::string(kSingFolder) + "D.001", before));
    // The layout has three fields against the two in the file, so a sound D.001 would have been
    // converted here. The descriptor is checked before anything is written.
    EXPECT_EQ(FitSingleResultFile(kSingFolder, "D.001", layout), SingleFitOutcome::Damaged);
    EXPECT_EQ(Bytes("D.001"), before);
}

// A result to be converted, with each open, read, write and rename of the fit failing from one
// on, and cut inside its last record: the fit says why it did not fit (the result did not open
// or read, its new copy could not be made or written, the result is damaged: each said
// differently to the person) and the result is as it was; once nothing fails it is converted.
TEST_F(SingleResultDataTest, AFitThatFailsSaysWhyAndLeavesTheResultAsItWas) {
    const std::vector<FieldDescriptor> twoDoubles{ResultField(kFieldDouble, 8, 1, 2), ResultField(kFieldDouble, 8, 9, 2)};
    test::WriteResult("R.001", twoDoubles, {{{"", 1.5}, {"", 2.5}}, {{"", 3}, {"", 4}}}, 2, 2);
    const std::string before = Bytes("R.001");
    // Three rows against two records, so the fit has a new copy to write and the write and rename
    // faults have something to hit.
    const SingleResultLayout layout = Layout(TwoNumbers(), 3);
    for (const files::FileOp op : {files::FileOp::Open, files::FileOp::Read, files::FileOp::Write, files::FileOp::Rename}) {
        // Moves the fault one operation further each time, until the fit finishes before reaching
        // it. This covers each operation without the test knowing how many there are.
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(op) << " #" << nth);
            // Stops the loop if the fit should ever keep running into the fault, which would
            // otherwise go on without end.
            ASSERT_LT(nth, 40);
            files::FaultInjector::FailNth(op, nth, true);
            const SingleFitOutcome outcome = FitSingleResultFile(kSingFolder, "R.001", layout);
            // The name of the failed file is fetched while the fault is still set. The fault is
            // then cleared before Bytes and the rewrite below, which do file work of their own and
            // should not be hit by it.
            const std::filesystem::path failed = files::FaultInjector::FailedFile();
            files::FaultInjector::Clear();
            // No failed file means that the fit used fewer than nth operations of this kind and
            // ran undisturbed.
            if (failed.empty()) {
                EXPECT_EQ(outcome, SingleFitOutcome::Converted);
                // The fit has just converted R.001, so the old bytes are put back; the next kind
                // of operation must again start from a result that needs converting.
                ASSERT_TRUE(files::WriteFileReplacing(std::string(kSingFolder) + "R.001", before));
                break;
            }
            // A fault on the result itself is a read that failed; on its work copy, a write.
            const bool onTheResult = failed.filename() == "R.001";
            EXPECT_EQ(outcome, onTheResult ? SingleFitOutcome::Unread : SingleFitOutcome::NotWritten) << failed;
            EXPECT_EQ(Bytes("R.001"), before);
        }
    }
    // Taking 4 bytes off leaves the last 16-byte record with 12. No fault is set at this point, so
    // Damaged comes from the contents alone.
    const std::string cut = before.substr(0, before.size() - 4);
    ASSERT_TRUE(files::WriteFileReplacing(std::string(kSingFolder) + "R.001", cut));
    EXPECT_EQ(FitSingleResultFile(kSingFolder, "R.001", layout), SingleFitOutcome::Damaged);
    EXPECT_EQ(Bytes("R.001"), cut);
}

TEST_F(SingleResultDataTest, CellTextsGoIntoTheirFieldsAndAFailedWriteKeepsTheOldResult) {
    const SingleResultLayout layout = Layout({SingleColumn("项目", 'W', 20), SingleColumn("名称", 'C', 5),
                                              SingleColumn("人", 'V', 6), SingleColumn("金额", 'F', 12, 2)},
                                             2);
    SingleResultRecords records{layout.RecordLength(), 0, {}};
    // New records start out empty. The second one is not filled below and is expected back as an
    // empty text, 0 and 0.00.
    records.Resize(2);
    // A view into records and not a copy, so what is put through it later goes into the next save.
    // It is taken after Resize because there is no first record before that.
    const std::span<std::uint8_t> first(records.Record(0), static_cast<std::size_t>(records.Length));
    PutSingleFieldText(layout.Fields[0], Gb("一二三"), first);  // 6 bytes into 5: two characters
    // Blanks inside a number are dropped as well as those around it, so this is stored as 12.
    PutSingleFieldText(layout.Fields[1], " 1 2 ", first);
    // Read back with two decimals this gives 3.46.
    PutSingleFieldText(layout.Fields[2], " 3.456 ", first);
    ASSERT_TRUE(WriteSingleResultRecords(kSingFolder, "W.001", layout, records));
    EXPECT_EQ(Cells("W.001", layout),
              (std::vector<std::vector<std::string>>{{Gb("一二"), "12", "3.46"}, {"", "0", "0.00"}}));

    const std::string before = Bytes("W.001");
    PutSingleFieldText(layout.Fields[2], "9", first);
    // The first write goes through and the second fails, so the save breaks off with part of its
    // output already written. This is the moment at which writing straight into W.001 would have
    // spoiled it.
    files::FaultInjector::FailNth(files::FileOp::Write, 2);
    EXPECT_FALSE(WriteSingleResultRecords(kSingFolder, "W.001", layout, records));
    files::FaultInjector::Clear();
    EXPECT_EQ(Bytes("W.001"), before);
    EXPECT_EQ(FileCount(), 3u);  // BT.DBB, DBBHBT.001, W.001: no work file left
}

// The single-table editor's save: a power cut at any step leaves the result old or new.
TEST_F(SingleResultDataTest, ASaveCutAtAnyStepLeavesTheResultOldOrNew) {
    const SingleResultLayout layout = Layout(TwoNumbers(), 2);
    SingleResultRecords records{layout.RecordLength(), 0, {}};
    records.Resize(2);
    const std::span<std::uint8_t> first(records.Record(0), static_cast<std::size_t>(records.Length));
    PutSingleFieldText(layout.Fields[0], "1.5", first);
    ASSERT_TRUE(WriteSingleResultRecords(kSingFolder, "W.001", layout, records));
    // The old state has 1.5 in the first field, and the new one also has 7 in the second. The two
    // files therefore differ, and a mixture of them can be told from either.
    const std::string before = Bytes("W.001");
    PutSingleFieldText(layout.Fields[1], "7", first);
    test::CrashSweep sweep;
    // Each cut has to start from the old result, since the run before it may already have put the
    // new one in place.
    sweep.reset = [&] { machine.WriteFile(std::string(kSingFolder) + "W.001", before); };
    // The return value is dropped on purpose: what counts after a cut is what lies in the folder,
    // not what the interrupted call reported.
    sweep.run = [&] { (void)WriteSingleResultRecords(kSingFolder, "W.001", layout, records); };
    sweep.files = [&] { return test::FolderBytes(machine, std::string(kSingFolder)); };
    sweep.folders = {std::string(kSingFolder)};
    const int cuts = test::RunCrashSweep(sweep);
    // A sweep that found no place to cut would pass without having tested anything, so a least
    // number of cut points is required.
    EXPECT_GT(cuts, 2);
    std::printf("single table save: %d cut points\n", cuts);
}

TEST_F(SingleResultDataTest, AFixedMergeAddsRowByRowAfterFittingEachSource) {
    const SingleResultLayout layout = Layout(TwoNumbers(), 3);
    test::WriteResult("A.001", {ResultField(kFieldDouble, 8, 1, 2), ResultField(kFieldDouble, 8, 9, 2)},
                      {{{"", 1}, {"", 2}}, {{"", 3}, {"", 4}}, {{"", 5}, {"", 6}}}, 3, 2);
    // Two records only, of an older layout with a text column and no descriptors for B.
    test::WriteResult("B.001", {ResultField(kFieldText, 4, 1), ResultField(kFieldDouble, 8, 6, 2)},
                      {{{"X", 0}, {"", 10}}, {{"Y", 0}, {"", 20}}}, 2, 2);
    // One record of 16 bytes without descriptors, which is read as two doubles.
    test::WriteResult("C.001", {}, {{{"", 100}, {"", 200}}}, 1, 2, 16);
    // The sources are brought to the layout's three rows before they are added, so a shorter one
    // counts as zero further down. Row 1 becomes 1 + 100 and 2 + 200, while rows 2 and 3 keep the
    // values of A.
    const SingleMergeOutcome merged = MergeSingleResults(kSingFolder, layout, {"A.001", "B.001", "C.001"}, "SUM.001");
    EXPECT_TRUE(merged.Written);
    // B's records begin with a text, which no number field takes: the pointer stays on it and B
    // adds nothing, as the editor would show it; C (no descriptors) adds to row 1 only.
    EXPECT_EQ(Cells("SUM.001", layout), (std::vector<std::vector<std::string>>{
                                            {"101.00", "202.00"}, {"3.00", "4.00"}, {"5.00", "6.00"}}));
}

TEST_F(SingleResultDataTest, AFloatingMergeAppendsInTheOrderGivenAndAnUnreadableSourceStopsIt) {
    const SingleResultLayout layout =
        Layout({SingleColumn("名称", 'C', 8), SingleColumn("金额", 'F', 12, 2)}, 0);
    const std::vector<FieldDescriptor> fields{ResultField(kFieldText, 8, 1), ResultField(kFieldDouble, 8, 10, 2)};
    test::WriteResult("A.001", fields, {{{"A1", 0}, {"", 1}}, {{"A2", 0}, {"", 2}}}, 0, 2);
    test::WriteResult("B.001", fields, {{{"B1", 0}, {"", 3}}}, 0, 2);
    // B is named first and so its record comes first; neither the file names nor the contents
    // decide the order.
    ASSERT_TRUE(MergeSingleResults(kSingFolder, layout, {"B.001", "A.001"}, "ALL.001").Written);
    EXPECT_EQ(Cells("ALL.001", layout),
              (std::vector<std::vector<std::string>>{{"B1", "3.00"}, {"A1", "1.00"}, {"A2", "2.00"}}));
    r_open all("ALL.001", kSingFolder, kAccessRead);
    // A floating result keeps 0 as its row count although it now holds three records, so the
    // number of records has to be taken from the file.
    EXPECT_EQ(all.GetUserInt(2), 0);
    // The next merge has this same file as its target, so it must not still be open here.
    all.Close();

    const std::string before = Bytes("ALL.001");
    // A.001 can be read and comes first, but its records must not reach ALL.001 once the second
    // source fails. The target already exists, so its old contents are what could be lost.
    const SingleMergeOutcome failed = MergeSingleResults(kSingFolder, layout, {"A.001", "GONE.001"}, "ALL.001");
    EXPECT_FALSE(failed.Written);
    // The outcome names the source that stopped the merge, so the caller can say which file it
    // was.
    EXPECT_EQ(failed.Unreadable, "GONE.001");
    EXPECT_EQ(Bytes("ALL.001"), before);
}

}  // namespace
}  // namespace qv::sumbrant
