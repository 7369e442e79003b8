// Fixed tables' values: a unit's record where the layout puts it, reads that stop at what the
// file holds, fits after the table or the units changed, and files whose header lies.

#include "aggregation/tables/data/AggValueFile.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "aggregation/tables/data/StatisticsResultFile.h"
#include "aggregation/tables/data/ValueFileFaults.h"
#include "aggregation/tables/data/tests/AggDataFixture.h"
#include "aggregation/tables/data/tests/AnotherProgramsUnitSave.h"
#include "core/messages/PageMessages.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "testing/CrashSweep.h"
#include "testing/FolderBytes.h"

namespace qv {
namespace {

using test::kAggData;

// Unit n's cell (r, c), from 1.
double UnitCell(int n, int r, int c) { return n * 1000.0 + r * 10.0 + c + 0.25; }

std::vector<double> UnitCells(int n, int rows, int columns) {
    std::vector<double> cells;
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) cells.push_back(UnitCell(n, r, c));
    }
    return cells;
}

class AggValueFileTest : public test::AggDataFixture {
protected:
    // A fitted file of rows x columns and `units` units, each holding UnitCells.
    void MakeFile(std::string_view name, int rows, int columns, int units) {
        ASSERT_EQ(AggValueFile::Fit(rows, columns, units, name, kAggData), 1);
        AggValueFile file;
        ASSERT_EQ(file.Open(name, kAggData, true), AggValueFile::State::Open);
        for (int n = 1; n <= units; ++n) ASSERT_TRUE(file.WriteUnit(n, UnitCells(n, rows, columns)));
        ASSERT_TRUE(file.Close());
    }
};

TEST_F(AggValueFileTest, AUnitsRecordHoldsItsCellsRowByRowWhereTheLayoutPutsThem) {
    MakeFile("HZBDATA.03B", 3, 4, 5);
    const std::string bytes = Bytes("HZBDATA.03B");
    EXPECT_EQ(UserInt(bytes, 2), 3);
    EXPECT_EQ(UserInt(bytes, 3), 4);
    EXPECT_EQ(UserInt(bytes, 1), 0);
    EXPECT_EQ(Int32At(bytes, 13), 5);   // records: one per unit
    EXPECT_EQ(Int32At(bytes, 68), 96);  // 3 x 4 x 8
    ASSERT_EQ(bytes.size(), 96u + 5 * 96);
    // Unit 2, cell (2, 3): record 2, ((2 - 1) x 4 + 3 - 1) x 8.
    EXPECT_EQ(DoubleAt(bytes, 96 + 96 + (4 + 2) * 8), UnitCell(2, 2, 3));
    EXPECT_EQ(DoubleAt(bytes, 96 + 4 * 96 + 11 * 8), UnitCell(5, 3, 4));

    AggValueFile file;
    ASSERT_EQ(file.Open("HZBDATA.03B", kAggData, false), AggValueFile::State::Open);
    EXPECT_EQ(file.Units(), 5);
    std::vector<double> cells(12, -1);
    ASSERT_TRUE(file.ReadUnit(4, cells));
    EXPECT_EQ(cells, UnitCells(4, 3, 4));
    // A unit the file does not hold reads as zeros.
    ASSERT_TRUE(file.ReadUnit(9, cells));
    EXPECT_EQ(cells, std::vector<double>(12, 0.0));
    // Consecutive units in one read; those past the last are zeros.
    std::vector<double> block(3 * 12, -1);
    EXPECT_EQ(file.ReadUnits(4, 3, block), 2);
    EXPECT_EQ(std::vector<double>(block.begin(), block.begin() + 12), UnitCells(4, 3, 4));
    EXPECT_EQ(std::vector<double>(block.begin() + 12, block.begin() + 24), UnitCells(5, 3, 4));
    EXPECT_EQ(std::vector<double>(block.begin() + 24, block.end()), std::vector<double>(12, 0.0));
    // A read-only file takes no writes.
    EXPECT_FALSE(file.WriteUnit(1, cells));
}

TEST_F(AggValueFileTest, FitsAfterUnitsRowsOrColumnsChangedKeepEveryCellThatStillExists) {
    const struct {
        const char* what;
        int rows, columns, units;
        bool drops;  // figures the new shape has no room for: asked first, Yes here
    } cases[] = {
        {"units added", 3, 4, 7, false},   {"units removed", 3, 4, 2, true}, {"rows added", 5, 4, 5, false},
        {"columns added", 3, 6, 5, false}, {"both cut", 2, 3, 5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MakeFile("HZBDATA.03A", 3, 4, 5);
        if (c.drops) messages.Answer(ui::mrYes);
        ASSERT_EQ(AggValueFile::Fit(c.rows, c.columns, c.units, "HZBDATA.03A", kAggData), 1);
        AggValueFile file;
        ASSERT_EQ(file.Open("HZBDATA.03A", kAggData, false), AggValueFile::State::Open);
        EXPECT_EQ(file.Units(), c.units);
        std::vector<double> cells(static_cast<std::size_t>(c.rows * c.columns));
        for (int n = 1; n <= c.units; ++n) {
            ASSERT_TRUE(file.ReadUnit(n, cells));
            for (int r = 1; r <= c.rows; ++r) {
                for (int k = 1; k <= c.columns; ++k) {
                    const double kept = n <= 5 && r <= 3 && k <= 4 ? UnitCell(n, r, k) : 0.0;
                    ASSERT_EQ(cells[static_cast<std::size_t>((r - 1) * c.columns + k - 1)], kept) << n << " " << r << " " << k;
                }
            }
        }
    }
}

TEST_F(AggValueFileTest, ATableOf8191CellsWorksAndOneOf8192CannotBeStored) {
    MakeFile("HZBDATA.C", 8191, 1, 2);
    AggValueFile file;
    ASSERT_EQ(file.Open("HZBDATA.C", kAggData, false), AggValueFile::State::Open);
    std::vector<double> cells(8191);
    ASSERT_TRUE(file.ReadUnit(2, cells));
    EXPECT_EQ(cells, UnitCells(2, 8191, 1));
    file.Close();

    messages.AcceptNotices();
    EXPECT_EQ(AggValueFile::Fit(64, 128, 2, "HZBDATA.D", kAggData), 0);
    EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{"内存空间不够"});
    EXPECT_FALSE(Exists("HZBDATA.D"));
    EXPECT_FALSE(file.Create("HZBDATA.D", kAggData, 64, 128));
}

TEST_F(AggValueFileTest, AFileWhoseHeaderDoesNotDescribeItsRecordsIsNotRead) {
    MakeFile("HZBDATA.A", 3, 4, 2);
    const std::string valid = Bytes("HZBDATA.A");
    const struct {
        const char* what;
        void (*damage)(std::string&);
    } cases[] = {
        {"no shape", [](std::string& f) { PutUserInt(f, 2, 0); PutUserInt(f, 3, 0); }},
        {"rows against the record length", [](std::string& f) { PutUserInt(f, 2, 4); }},
        {"negative shape", [](std::string& f) { PutUserInt(f, 2, -3); PutUserInt(f, 3, -4); }},
        {"huge shape whose product wraps", [](std::string& f) { PutUserInt(f, 2, 0x40000000); PutUserInt(f, 3, 0x40000000); }},
        {"not a record file", [](std::string& f) { f[2] = 'X'; }},
        {"flagged records", [](std::string& f) { f[0] = 2; }},
        {"record length zero", [](std::string& f) { PutRecordLength(f, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string damaged = valid;
        c.damage(damaged);
        PutBytes("HZBDATA.A", damaged);
        AggValueFile file;
        EXPECT_EQ(file.Open("HZBDATA.A", kAggData, false), AggValueFile::State::Damaged);
        EXPECT_FALSE(file.IsOpen());
        std::vector<double> cells(12);
        EXPECT_FALSE(file.ReadUnit(1, cells));
    }
    AggValueFile file;
    EXPECT_EQ(file.Open("HZBDATA.Z", kAggData, false), AggValueFile::State::Missing);
    // A header that did not read was taken for a file not there, and the table for one of no
    // data yet.
    PutBytes("HZBDATA.A", valid);
    for (const bool writable : {false, true}) {
        files::FaultInjector::FailNth(files::FileOp::Read, 1);
        EXPECT_EQ(file.Open("HZBDATA.A", kAggData, writable), AggValueFile::State::Damaged) << writable;
        files::FaultInjector::Clear();
        EXPECT_FALSE(file.IsOpen());
    }
}

// What a reader says of a value file that did not open: damaged for a header that is not one,
// not read for a header read that failed (the file may be sound), nothing for a file not there.
TEST_F(AggValueFileTest, AFileThatDidNotOpenIsSaidAsDamagedOrNotRead) {
    MakeFile("HZBDATA.A", 3, 4, 2);
    const std::string valid = Bytes("HZBDATA.A");
    const std::string path = std::string(kAggData) + "HZBDATA.A";
    messages.AcceptNotices();
    const struct {
        const char* what;
        std::function<void()> fault;
        std::string said;  // GB2312; empty: nothing
    } cases[] = {
        {"not a record file", [&] { std::string f = valid; f[2] = 'X'; PutBytes("HZBDATA.A", f); }, "(" + path + Gb(")文件已损坏")},
        {"its header did not read", [] { files::FaultInjector::FailNth(files::FileOp::Read, 1); }, path + Gb("读文件错!")},
        {"not there", [&] { std::filesystem::remove(machine.Host(path)); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PutBytes("HZBDATA.A", valid);
        messages.Clear();
        c.fault();
        AggValueFile file;
        const AggValueFile::State state = file.Open("HZBDATA.A", kAggData, false);
        files::FaultInjector::Clear();
        EXPECT_EQ(ShowValueFileFault(file, state, kAggData, "HZBDATA.A"), !c.said.empty());
        if (c.said.empty()) {
            EXPECT_TRUE(messages.Shown().empty());
        } else {
            ASSERT_EQ(messages.Shown().size(), 1U);
            EXPECT_EQ(messages.Shown()[0].Trimmed(), c.said);
        }
    }
}

// A file cut short of the records its header counts is damaged for every reader, the one whose
// unit lies before the cut too: it gave that unit's figures while every other road named it.
TEST_F(AggValueFileTest, AFileShorterThanItsCountIsDamagedForReadingAndWriting) {
    MakeFile("HZBDATA.A", 3, 4, 5);
    std::string bytes = Bytes("HZBDATA.A");
    bytes.resize(96 + 2 * 96 + 40);  // two records and part of a third
    PutBytes("HZBDATA.A", bytes);
    messages.AcceptNotices();
    for (const bool writable : {false, true}) {
        SCOPED_TRACE(writable);
        messages.Clear();
        AggValueFile file;
        const AggValueFile::State state = file.Open("HZBDATA.A", kAggData, writable);
        EXPECT_EQ(state, AggValueFile::State::Damaged);
        EXPECT_FALSE(file.NotRead());
        EXPECT_TRUE(ShowValueFileFault(file, state, kAggData, "HZBDATA.A"));
        ASSERT_EQ(messages.Shown().size(), 1U);
        EXPECT_EQ(messages.Shown()[0].Trimmed(), "(" + std::string(kAggData) + "HZBDATA.A)" + Gb("文件已损坏"));
    }
    EXPECT_EQ(Bytes("HZBDATA.A"), bytes);
}

TEST_F(AggValueFileTest, AUnitReadIntoAnotherShapeTakesTheCellsBothShapesHold) {
    MakeFile("HZBDATA.A", 3, 4, 2);
    AggValueFile file;
    ASSERT_EQ(file.Open("HZBDATA.A", kAggData, false), AggValueFile::State::Open);
    std::vector<double> cells(2 * 6, -1);
    ASSERT_TRUE(file.ReadUnitAs(2, 2, 6, cells));
    const std::vector<double> expected = {UnitCell(2, 1, 1), UnitCell(2, 1, 2), UnitCell(2, 1, 3), UnitCell(2, 1, 4), 0, 0,
                                          UnitCell(2, 2, 1), UnitCell(2, 2, 2), UnitCell(2, 2, 3), UnitCell(2, 2, 4), 0, 0};
    EXPECT_EQ(cells, expected);
}

TEST_F(AggValueFileTest, AFailedWriteIsReportedAndANewFileStartsWithItsShape) {
    AggValueFile file;
    ASSERT_TRUE(file.Create("01-03.HZA", kAggData, 2, 2));
    files::FaultInjector::FailNth(files::FileOp::Write, 1);
    EXPECT_FALSE(file.WriteUnit(1, std::vector<double>{1, 2, 3, 4}));
    files::FaultInjector::Clear();
    EXPECT_TRUE(file.WriteUnit(3, std::vector<double>{1, 2, 3, 4}));
    ASSERT_TRUE(file.Close());
    ASSERT_EQ(file.Open("01-03.HZA", kAggData, false), AggValueFile::State::Open);
    EXPECT_EQ(file.Units(), 3);
    std::vector<double> cells(4);
    ASSERT_TRUE(file.ReadUnit(1, cells));
    EXPECT_EQ(cells, std::vector<double>(4, 0.0));
    ASSERT_TRUE(file.ReadUnit(3, cells));
    EXPECT_EQ(cells, (std::vector<double>{1, 2, 3, 4}));
}

// The editor's save of one unit: the record lands where the unit's is, the others kept; a file
// missing, damaged or of another shape is told apart and left as it was.
TEST_F(AggValueFileTest, AUnitsRecordWrittenWholeReplacesOnlyThatUnit) {
    MakeFile("HZBDATA.03A", 2, 2, 3);
    const std::string path = std::string(kAggData) + "HZBDATA.03A";
    const std::vector<double> cells{7, 8, 9, 10};
    ASSERT_EQ(WriteUnitRecordWhole("HZBDATA.03A", kAggData, 2, cells), UnitRecordWrite::Written);
    AggValueFile file;
    ASSERT_EQ(file.Open("HZBDATA.03A", kAggData, false), AggValueFile::State::Open);
    std::vector<double> read(4);
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(file.ReadUnit(n, read));
        EXPECT_EQ(read, n == 2 ? cells : UnitCells(n, 2, 2)) << n;
    }
    file.Close();
    const std::string saved = machine.ReadFile(path);
    struct Case {
        const char* what;
        std::function<void()> make;
        std::vector<double> cells;
        UnitRecordWrite outcome;
    };
    const Case cases[] = {
        {"missing", [&] { std::filesystem::remove(machine.Host(path)); }, cells, UnitRecordWrite::Missing},
        {"damaged", [&] { machine.WriteFile(path, "not a record file"); }, cells, UnitRecordWrite::Damaged},
        {"another shape", [&] { machine.WriteFile(path, saved); }, std::vector<double>(6, 1.0), UnitRecordWrite::NotWritten},
    };
    for (const Case& c : cases) {
        c.make();
        const std::map<std::string, std::string> before = test::FolderBytes(machine, std::string(kAggData));
        EXPECT_EQ(WriteUnitRecordWhole("HZBDATA.03A", kAggData, 2, c.cells), c.outcome) << c.what;
        EXPECT_EQ(test::FolderBytes(machine, std::string(kAggData)), before) << c.what;
    }
}

// Two table editors saving different units of one value file: while the first stands between
// its copy of the file and its commit, the second's save is refused naming the file as in use;
// a save told written is never lost under the first one's commit.
TEST_F(AggValueFileTest, TwoEditorsSavingUnitsOfOneFileLoseNeitherSave) {
    MakeFile("HZBDATA.03A", 2, 2, 3);
    const std::vector<double> first(4, 2222);
    const std::vector<double> second(4, 4321);
    const auto editor = test::EditorAtItsSave("HZBDATA.03A", kAggData, 2, first);
    const UnitRecordWrite saved = WriteUnitRecordWhole("HZBDATA.03A", kAggData, 3, second);
    const std::string said = FileWriteFaultText(Path("HZBDATA.03A"));
    test::FinishSave(*editor);
    if (saved != UnitRecordWrite::Written) {
        EXPECT_EQ(saved, UnitRecordWrite::Held);
        EXPECT_EQ(said, Path("HZBDATA.03A") + Gb("正被其它程序使用,没有写入!"));
    }
    AggValueFile file;
    ASSERT_EQ(file.Open("HZBDATA.03A", kAggData, false), AggValueFile::State::Open);
    std::vector<double> read(4);
    ASSERT_TRUE(file.ReadUnit(2, read));
    EXPECT_EQ(read, first);
    ASSERT_TRUE(file.ReadUnit(3, read));
    EXPECT_EQ(read, saved == UnitRecordWrite::Written ? second : UnitCells(3, 2, 2)) << "a save told written is kept";
    // Once the first has let go, the second's save goes in.
    file.Close();
    EXPECT_EQ(WriteUnitRecordWhole("HZBDATA.03A", kAggData, 3, second), UnitRecordWrite::Written);
}

TEST_F(AggValueFileTest, AUnitsRecordWriteCutAtAnyStepLeavesTheFileOldOrNew) {
    MakeFile("HZBDATA.03A", 2, 3, 4);
    const std::string path = std::string(kAggData) + "HZBDATA.03A";
    const std::string before = machine.ReadFile(path);
    test::CrashSweep sweep;
    sweep.reset = [&] { machine.WriteFile(path, before); };
    sweep.run = [&] { (void)WriteUnitRecordWhole("HZBDATA.03A", kAggData, 3, std::vector<double>{1, 2, 3, 4, 5, 6}); };
    sweep.files = [&] { return test::FolderBytes(machine, std::string(kAggData)); };
    sweep.folders = {std::string(kAggData)};
    const int cuts = test::RunCrashSweep(sweep);
    EXPECT_GT(cuts, 2);
    std::printf("unit record save: %d cut points\n", cuts);
}

TEST(StatisticsResultFileTest, ResultsAreNamedByTheirPeriodsAndListedByTableA) {
    EXPECT_EQ(StatisticsResultFile::Name(1, 3, 'B'), "01-03.HZB");
    EXPECT_EQ(StatisticsResultFile::ResultName(4, 12), "04-12");
    test::MachineRoot machine;
    machine.Drive('D');
    // Files not named as a result names none: "ABCDE" would name ABCDE.HZB of table B.
    for (const char* name : {"04-06.HZA", "01-03.hza", "01-12.HZB", "HZBDATA.03A", "02-02.HZA", "ABCDE.HZA",
                             "1-03.HZA", "01-033.HZA", "01_03.HZA", ".HZA"}) {
        machine.WriteFile(std::string(kAggData) + name, "x");
    }
    EXPECT_EQ(StatisticsResultFile::List(kAggData), (std::vector<std::string>{"01-03", "02-02", "04-06"}));
    // A folder that did not list holds results not known, which is not none.
    files::FaultInjector::FailNth(files::FileOp::List, 1);
    EXPECT_EQ(StatisticsResultFile::List(kAggData), std::nullopt);
    files::FaultInjector::Clear();
    for (int i = 0; i < 205; ++i) {
        machine.WriteFile(std::string(kAggData) + StatisticsResultFile::Name(10 + i / 20, i % 20, 'A'), "x");
    }
    const std::vector<std::string> many = StatisticsResultFile::List(kAggData).value_or(std::vector<std::string>{});
    ASSERT_EQ(many.size(), 200u);
    EXPECT_EQ(many.front(), "01-03");
    EXPECT_EQ(many.back(), "19-16");
}

}  // namespace
}  // namespace qv
