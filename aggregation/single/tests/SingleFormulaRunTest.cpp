// Extraction lines applied to a table over fixture files: aggregation data of the current task
// and of others named in CONFIG.QVH, the default results of other single tables, record files,
// constants and the period; rows and columns beyond the table; lines the run cannot use; and
// sources that cannot be read, are damaged or of another shape: they are named, leave the
// line's cells as they were, and never crash.

#include "aggregation/single/SingleFormulaRun.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "aggregation/single/SingleFormulaCompiler.h"
#include "aggregation/single/SingleTableResultFile.h"
#include "core/context/TaskContext.h"
#include "core/store/RecordFileFormat.h"
#include "core/store/r_open.h"
#include "core/tasks/TaskList.h"
#include "platform/files/FileInfo.h"
#include "testing/DamagedFiles.h"
#include "testing/MachineRoot.h"
#include "testing/ReadFaultSweep.h"
#include "testing/SampleSize.h"
#include "testing/TaskListBuilder.h"

namespace qv::sumbrant {
namespace {

constexpr int kRunRows = 4;
constexpr int kRunColumns = 4;

// A record file of doubles: record u holds `perRecord` values value(u, i) (i from 1), user
// integers 2 and 3 as given.
void WriteDoubles(std::string_view folder, std::string_view name, int records, int perRecord, std::int32_t userInt2,
                  std::int32_t userInt3, double (*value)(int, int)) {
    r_open file(name, kModeCreate, kRecordVersion, kTypePlain, perRecord * 8, folder);
    ASSERT_TRUE(file.IsOpen());
    std::vector<double> record(static_cast<std::size_t>(perRecord));
    for (int u = 1; u <= records; ++u) {
        for (int i = 1; i <= perRecord; ++i) record[static_cast<std::size_t>(i - 1)] = value(u, i);
        ASSERT_EQ(file.WriteRecord(u, record.data()), perRecord * 8);
    }
    file.SetUserInt(2, userInt2);
    file.SetUserInt(3, userInt3);
}

// Value file cells: unit u, row r, column c of a table of 4 columns is u*100 + r*10 + c, and
// `base` tells the files apart.
template <int base>
double AggCell(int u, int i) {
    return base + u * 100 + ((i - 1) / 4 + 1) * 10 + (i - 1) % 4 + 1;
}

// Result rows: record r, column c is r*10 + c.
double ResultCell(int r, int c) { return r * 10 + c; }

class SingleFormulaRunTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        TaskContext& context = Context();
        context.InstallRoot = "C:\\QV3\\";
        context.CurrentTask = test::MakeTask("本任务", 'C', "HZ", kPeriodMonthly, "2006");
        context.CurrentPeriod = 3;
        context.DataFolder = "C:\\HZ.QH3\\DATA\\";
        context.SingFolder = "C:\\HZ.QH3\\SING\\";
        for (const char* folder : {"C:\\QV3\\", "C:\\HZ.QH3\\DATA\\", "C:\\HZ.QH3\\SING\\", "C:\\QT.QH3\\DATA\\",
                                   "C:\\NN.QH3\\DATA\\"}) {
            ASSERT_TRUE(files::MakeFolder(folder));
        }
        // The aggregation tasks; identifiers are compared without regard to case.
        std::vector<std::string> tasks;
        for (const TaskRecord& task : {context.CurrentTask, test::MakeTask("季任务", 'C', "qt", kPeriodQuarterly, "2006"),
                                       test::MakeTask("年任务", 'C', "NN", kPeriodAnnual, "2006")}) {
            tasks.push_back(test::Encoded(task));
        }
        test::WriteRecords("C:\\QV3\\", "CONFIG.QVH", kTaskRecordLength, tasks, 1, 3);
        // Table A of the current task: 3 units, 2 rows, 4 columns, this period and the last.
        WriteDoubles("C:\\HZ.QH3\\DATA\\", "HZBDATA.03A", 3, 8, 2, 4, AggCell<0>);
        WriteDoubles("C:\\HZ.QH3\\DATA\\", "HZBDATA.02A", 3, 8, 2, 4, AggCell<5000>);
        WriteDoubles("C:\\QT.QH3\\DATA\\", "HZBDATA.02A", 3, 8, 2, 4, AggCell<7000>);
        WriteDoubles("C:\\QT.QH3\\DATA\\", "HZBDATA.03A", 3, 8, 2, 4, AggCell<8000>);
        WriteDoubles("C:\\NN.QH3\\DATA\\", "HZBDATA.A", 3, 8, 2, 4, AggCell<9000>);
        // Single table 2's default result of this period, without descriptors: 3 rows, 5 columns.
        WriteDoubles("C:\\HZ.QH3\\SING\\", "DBJG03.002", 3, 5, 3, 5, ResultCell);
        ResetTable();
    }

    void ResetTable() {
        for (auto& row : table) row.assign(kRunColumns, -1);
        pointers.clear();
        for (auto& row : table) pointers.push_back(row.data());
    }

    SingleFormulaOutcome Run(std::string line) {
        SingleFormulaCompiler cx;
        ResetSingleFormulaCompiler(cx);
        std::string compiled;
        EXPECT_EQ(CompileSingleFormula(cx, line, compiled), 1) << line << " error " << cx.Error;
        return ApplySingleFormula(compiled, pointers, kRunColumns, kRunRows);
    }

    std::vector<std::vector<double>> table = std::vector<std::vector<double>>(kRunRows);
    std::vector<double*> pointers;
};

using RunTable = std::vector<std::vector<double>>;
constexpr double X = -1;  // a cell left as it was

TEST_F(SingleFormulaRunTest, LinesFillTheirTargetCells) {
    struct RunCase {
        const char* line;
        RunTable expected;
        std::vector<SingleOperandFault> faults;
    } cases[] = {
        // Target row k takes unit k: row 2, columns 1 to 4 of table A.
        {"T1~3.1~4=@A1~3T2.1~4", {{121, 122, 123, 124}, {221, 222, 223, 224}, {321, 322, 323, 324}, {X, X, X, X}}, {}},
        // One target column: the operand's column list runs along, its rows are narrowed by k.
        {"T1~3.1=#2T1~3.4", {{14, X, X, X}, {24, X, X, X}, {34, X, X, X}, {X, X, X, X}}, {}},
        // Rows run along the target's columns, the column list narrowed by k.
        {"T1~2.1~3=#2T1~3.4,5", {{14, 24, 34, X}, {15, 25, 35, X}, {X, X, X, X}, {X, X, X, X}}, {}},
        // The period in every cell.
        {"T4.1~4=[?]", {{X, X, X, X}, {X, X, X, X}, {X, X, X, X}, {3, 3, 3, 3}}, {}},
        // Division by less than 0.0005 gives 0, by 0.0005 divides.
        {"T1.1,2=[1]/[0.0004]+[2]", {{2, 2, X, X}, {X, X, X, X}, {X, X, X, X}, {X, X, X, X}}, {}},
        {"T1.1=[1]/[0.0005]", {{2000, X, X, X}, {X, X, X, X}, {X, X, X, X}, {X, X, X, X}}, {}},
        // Arithmetic in order, constants broadcast.
        {"T2.1~2=(@A1T1.1~2-[100])*[2]/([1]+[1])", {{X, X, X, X}, {11, 12, X, X}, {X, X, X, X}, {X, X, X, X}}, {}},
        // A target row beyond the table is passed over, a column beyond it not written.
        {"T9,1.5,2=[7]", {{X, 7, X, X}, {X, X, X, X}, {X, X, X, X}, {X, X, X, X}}, {}},
        // "00" is the period before the current one.
        {"T1.1=@00A2T1.3", {{5213, X, X, X}, {X, X, X, X}, {X, X, X, X}, {X, X, X, X}}, {}},
        // Another task by its identifier, in its own period.
        {"T1.1~2=@\\QT\\02A3T2.1~2", {{7321, 7322, X, X}, {X, X, X, X}, {X, X, X, X}, {X, X, X, X}}, {}},
        {"T1.1=@\\QT\\A1T1.1", {{8111, X, X, X}, {X, X, X, X}, {X, X, X, X}, {X, X, X, X}}, {}},
        {"T1.1=@\\NN\\A1T1.1", {{9111, X, X, X}, {X, X, X, X}, {X, X, X, X}, {X, X, X, X}}, {}},
        // A quarterly task has no period 05; an annual one takes no period digits. A line with a
        // source that cannot be read leaves its cells as they were.
        {"T1.1=@\\QT\\05A1T1.1", {{X, X, X, X}, {X, X, X, X}, {X, X, X, X}, {X, X, X, X}},
         {SingleOperandFault::PeriodOutOfRange}},
        {"T1.1=@\\NN\\02A1T1.1", {{X, X, X, X}, {X, X, X, X}, {X, X, X, X}, {X, X, X, X}},
         {SingleOperandFault::PeriodOutOfRange}},
        {"T1.1=@\\ZZ\\A1T1.1+[1]", {{X, X, X, X}, {X, X, X, X}, {X, X, X, X}, {X, X, X, X}},
         {SingleOperandFault::UnknownTask}},
        {"T1.1=@B1T1.1", {{X, X, X, X}, {X, X, X, X}, {X, X, X, X}, {X, X, X, X}}, {SingleOperandFault::MissingFile}},
        // No list of three entries to run along the target's columns.
        {"T1~2.1~3=@A2~4,1T1.2", {{X, X, X, X}, {X, X, X, X}, {X, X, X, X}, {X, X, X, X}},
         {SingleOperandFault::ListsDoNotFit}},
        // A source list out of range ends the reading there: unit 4 does not exist.
        {"T1.1~3=@A2,4,1T1.2", {{212, 0, 0, X}, {X, X, X, X}, {X, X, X, X}, {X, X, X, X}}, {}},
        // Lists that fit nowhere are named and write nothing.
        {"T1.1~2=#2T1~3.4", {{X, X, X, X}, {X, X, X, X}, {X, X, X, X}, {X, X, X, X}}, {SingleOperandFault::ListsDoNotFit}},
        // Fewer narrowed entries than target rows: the rows past them take 0.
        {"T1~3.1=@A1~2T1.1", {{111, X, X, X}, {211, X, X, X}, {0, X, X, X}, {X, X, X, X}}, {}},
        {"T1.1=#9T1.1", {{X, X, X, X}, {X, X, X, X}, {X, X, X, X}, {X, X, X, X}}, {SingleOperandFault::MissingFile}},
        {"T1.1=^DBJG03.002T3.5", {{35, X, X, X}, {X, X, X, X}, {X, X, X, X}, {X, X, X, X}}, {}},
        {"T1.1=^C:\\HZ.QH3\\SING\\DBJG03.002T2.1", {{21, X, X, X}, {X, X, X, X}, {X, X, X, X}, {X, X, X, X}}, {}},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.line);
        ResetTable();
        const SingleFormulaOutcome outcome = Run(c.line);
        EXPECT_TRUE(outcome.Usable);
        EXPECT_EQ(table, c.expected);
        std::vector<SingleOperandFault> faults;
        for (const SingleUnreadOperand& unread : outcome.Unread) faults.push_back(unread.Fault);
        EXPECT_EQ(faults, c.faults);
    }
}

// Lines over a value file, a result and another task's value file, each read failing in turn
// and each source damaged: every line gives a clean run's figures, or it leaves its cells as
// they were and names its source as not there, not read or damaged (never zeros for figures).
TEST_F(SingleFormulaRunTest, ASourceThatDidNotReadIsNamedAndItsLineLeftAsItWas) {
    test::ReadFaultSweep sweep;
    test::SweepFolders(sweep, {machine.Host("C:\\HZ.QH3\\DATA\\"), machine.Host("C:\\HZ.QH3\\SING\\"),
                               machine.Host("C:\\QT.QH3\\DATA\\")});
    sweep.run = [&] {
        ResetTable();
        test::SweepOutcome outcome;
        for (const char* line : {"T1~3.1~4=@A1~3T2.1~4", "T1~3.1=#2T1~3.4", "T4.1~2=@\\QT\\02A3T2.1~2"}) {
            for (const SingleUnreadOperand& unread : Run(line).Unread) {
                outcome.failed = true;
                outcome.messages.push_back(SingleOperandFaultText(unread));
            }
        }
        for (const auto& row : table) {
            for (const double cell : row) outcome.result += std::to_string(cell) + " ";
        }
        return outcome;
    };
    test::RunReadFaultSweep(sweep);
}

TEST_F(SingleFormulaRunTest, NamesOutsideTheirPlaceReadNothing) {
    // A file beside SING, reached by a result name, a climbing path or a host path.
    machine.WriteFile("C:\\HZ.QH3\\SECRET.DAT", std::string(200, 'x'));
    WriteDoubles("C:\\HZ.QH3\\", "R.002", 3, 5, 3, 5, ResultCell);
    for (const char* compiled : {"[T1;1]|[#..\\R.002(1;1)]|:", "[T1;1]|[^..\\R.002(1;1)]|:",
                                 "[T1;1]|[^C:\\HZ.QH3\\SING\\..\\R.002(1;1)]|:", "[T1;1]|[^/etc/passwd(1;1)]|:",
                                 "[T1;1]|[#C:\\HZ.QH3\\R.002(1;1)]|:"}) {
        SCOPED_TRACE(compiled);
        ResetTable();
        const SingleFormulaOutcome outcome = ApplySingleFormula(compiled, pointers, kRunColumns, kRunRows);
        EXPECT_EQ(table[0][0], X);
        ASSERT_EQ(outcome.Unread.size(), 1u);
        EXPECT_EQ(outcome.Unread[0].Fault, SingleOperandFault::BadName);
    }
    // The drive root with a backslash, through the drive table.
    ResetTable();
    Run("T1.1=^\\HZ.QH3\\R.002T2.2");
    EXPECT_EQ(table[0][0], 22);
}

TEST_F(SingleFormulaRunTest, AResultWithDescriptorsGivesItsDoubleFieldsOnly) {
    std::vector<HeaderColumnItem> header(4);
    const char attributes[] = {'W', 'C', 'F', 'N'};
    for (std::size_t i = 0; i < header.size(); ++i) {
        header[i].Attrib = attributes[i];
        header[i].Width = 10;
    }
    TableParamRecord record;
    record.Structure = 'Y';
    record.Rows = 2;
    record.Columns = 3;
    ASSERT_TRUE(CreateSingleResult(Context().SingFolder, "R1.004", header, record));
    {
        r_open file("R1.004", Context().SingFolder, kAccessUpdateShared);
        ASSERT_TRUE(file.IsOpen());
        const double f = 1.5, n = 2.5;
        // Fields: text (11 bytes), then the two doubles.
        ASSERT_GT(file.WritePart(12, 19, &f, 2), 0);
        ASSERT_GT(file.WritePart(20, 27, &n, 2), 0);
    }
    Run("T1.1~3=#R1.004T2.1~3");
    EXPECT_EQ(table[0], (std::vector<double>{0, 1.5, 2.5, X}));
}

TEST_F(SingleFormulaRunTest, LinesTheRunCannotUseAreNotApplied) {
    for (const char* compiled : {"[T1;1]|[*1*]|[*2*]|:", "[T1;1]|+|:", "[T1;1]|[*1*]|+|:", "[T1;1]|:", "[X1;1]|[*1*]|:",
                                 "[T1]|[*1*]|:", ""}) {
        SCOPED_TRACE(compiled);
        ResetTable();
        EXPECT_FALSE(ApplySingleFormula(compiled, pointers, kRunColumns, kRunRows).Usable);
        EXPECT_EQ(table, RunTable(kRunRows, std::vector<double>(kRunColumns, X)));
    }
}

// Sources from elsewhere, damaged: the run reads what they hold or zeros and never reads past
// them (the sanitizer build sees that), and says nothing (any message fails the test).
TEST_F(SingleFormulaRunTest, DamagedSourcesGiveZerosOrTheirValues) {
    // Another shape: a value file whose user integers claim more than its records hold.
    WriteDoubles("C:\\HZ.QH3\\DATA\\", "HZBDATA.03C", 2, 3, 1000000, 2000000000, AggCell<0>);
    // A record file with absurd user integers.
    WriteDoubles("C:\\HZ.QH3\\SING\\", "ABSURD.DAT", 2, 2, 2147483647, 2147483647, ResultCell);
    const std::vector<std::string> lines = {
        "T1~3.1~4=@C1~3T1~4.2",  "T1.1~4=@C1T1000000.1~4", "T1~3.1=^ABSURD.DATT1~3.2147483647",
        "T1.1~4=^ABSURD.DATT1~4.1", "T1~3.1~4=@A1~3T2.1~4", "T1~3.1~4=@\\QT\\02A1~3T2.1~4",
        "T1~3.1=#2T1~3.4",        "T1.1=@\\NN\\A1T1.1",
    };
    std::vector<std::string> compiled;
    for (std::string line : lines) {
        SingleFormulaCompiler cx;
        ResetSingleFormulaCompiler(cx);
        std::string out;
        ASSERT_EQ(CompileSingleFormula(cx, line, out), 1) << line;
        compiled.push_back(out);
    }
    for (const std::string& c : compiled) {
        ResetTable();
        EXPECT_TRUE(ApplySingleFormula(c, pointers, kRunColumns, kRunRows).Usable) << c;
    }
    const std::vector<std::pair<std::string, std::size_t>> sources = {
        {"C:\\HZ.QH3\\DATA\\HZBDATA.03A", kRecordHeaderSize},  {"C:\\HZ.QH3\\DATA\\HZBDATA.03C", kRecordHeaderSize},
        {"C:\\HZ.QH3\\SING\\ABSURD.DAT", kRecordHeaderSize},   {"C:\\HZ.QH3\\SING\\DBJG03.002", kRecordHeaderSize},
        {"C:\\QT.QH3\\DATA\\HZBDATA.02A", kRecordHeaderSize}, {"C:\\QV3\\CONFIG.QVH", kRecordHeaderSize},
    };
    std::vector<std::string> valid;
    for (const auto& [path, header] : sources) valid.push_back(machine.ReadFile(path));
    std::mt19937 random(122);
    const int rounds = test::SampleSize({3000, 300, 100});
    for (int round = 0; round < rounds; ++round) {
        const std::size_t which = static_cast<std::size_t>(round) % sources.size();
        machine.WriteFile(sources[which].first, test::DamagedCopy(valid[which], sources[which].second, random));
        for (const std::string& c : compiled) {
            ResetTable();
            ApplySingleFormula(c, pointers, kRunColumns, kRunRows);
        }
        machine.WriteFile(sources[which].first, valid[which]);
    }
}

// Lines over generated value files, plain, keyed and cut short inside the last record, read in
// blocks: every cell must be the one its unit's record holds where it is there, 0 where it is
// not, whether each line runs alone or the lines of a run share their opened sources.
class SingleFormulaBlockReadTest : public SingleFormulaRunTest {
protected:
    static constexpr int kUnits = 120;
    static constexpr int kCells = 12;  // 3 rows x 4 columns
    static constexpr int kCutUnit = kUnits;
    static constexpr int kCutCellsLeft = 5;  // of the last record, what the cut file still holds

    static double Value(int base, int u, int i) { return base + u * 1000 + i; }

    void WriteValues(std::string_view name, int base, bool keyed) {
        r_open file(name, kModeCreate, kRecordVersion, kTypePlain, kCells * 8, "C:\\HZ.QH3\\DATA\\");
        ASSERT_TRUE(file.IsOpen());
        if (keyed) {
            ASSERT_EQ(file.NewKey(), 1);
            ASSERT_NE(file.Key(), 0);
        }
        std::vector<double> record(kCells);
        for (int u = 1; u <= kUnits; ++u) {
            for (int i = 1; i <= kCells; ++i) record[static_cast<std::size_t>(i - 1)] = Value(base, u, i);
            ASSERT_EQ(file.WriteRecord(u, record.data()), kCells * 8);
        }
        file.SetUserInt(2, 3);
        file.SetUserInt(3, 4);
    }

    // What a cell of file `letter` holds: the cut file lost the end of its last record.
    static double Expected(char letter, int u, int r, int c) {
        return Value(letter == 'E' ? 500 : 0, u, (r - 1) * 4 + c);
    }
    // The cell lies in what the cut file lost.
    static bool Lost(char letter, int u, int r, int c) {
        return letter == 'F' && u == kCutUnit && (r - 1) * 4 + c > kCutCellsLeft;
    }
};

TEST_F(SingleFormulaBlockReadTest, CellsReadInBlocksAreTheCellsOfTheRecords) {
    Context().CurrentYearText = "2006";
    WriteValues("HZBDATA.03D", 0, false);
    WriteValues("HZBDATA.03E", 500, true);
    WriteValues("HZBDATA.03F", 0, false);
    const std::string path = "C:\\HZ.QH3\\DATA\\HZBDATA.03F";
    const std::string whole = machine.ReadFile(path);
    machine.WriteFile(path, whole.substr(0, whole.size() - (kCells - kCutCellsLeft) * 8));

    // Units near each other (read through small gaps), far apart (separate reads), repeated,
    // backwards and past the last unit (which ends the reading of that row there).
    std::mt19937 random(72);
    const auto unit = [&] {
        switch (random() % 4) {
            case 0: return static_cast<int>(random() % 8) + 1;
            case 1: return kUnits - static_cast<int>(random() % 8);
            case 2: return static_cast<int>(random() % (kUnits + 3)) + 1;
            default: return 60 + static_cast<int>(random() % 5);
        }
    };
    struct Line {
        std::string text;
        std::vector<std::vector<double>> expected;  // kRows x 4, X where left
        bool damaged = false;  // it reads what the cut file lost: named, its cells left
    };
    constexpr int kRows = 12;
    std::vector<Line> lines;
    for (int n = 0; n < 36; ++n) {
        const char letter = "DEF"[n % 3];
        const int row = static_cast<int>(random() % 3) + 1;
        Line line;
        line.expected.assign(kRows, std::vector<double>(4, X));
        std::vector<int> units(4);
        for (int& u : units) u = unit();
        std::string list;
        for (const int u : units) list += (list.empty() ? "" : ",") + std::to_string(u);
        if (n % 2 == 0) {
            // Target row k takes unit k of the list; columns 1 to 3 run along.
            const int first = n % kRows / 4 * 4 + 1;
            line.text = "T" + std::to_string(first) + "~" + std::to_string(first + 3) + ".1~3=@" + letter + list + "T" +
                        std::to_string(row) + ".1~3";
            for (int k = 0; k < 4; ++k) {
                const int u = units[static_cast<std::size_t>(k)];
                for (int c = 1; c <= 3; ++c) {
                    line.expected[static_cast<std::size_t>(first - 1 + k)][static_cast<std::size_t>(c - 1)] =
                        u > kUnits ? 0 : Expected(letter, u, row, c);
                    line.damaged = line.damaged || Lost(letter, u, row, c);
                }
            }
        } else {
            // The units run along one target row, column 3 of the source.
            const int target = n % kRows + 1;
            line.text = "T" + std::to_string(target) + ".1~4=@" + letter + list + "T" + std::to_string(row) + ".3";
            bool ended = false;
            for (int j = 0; j < 4; ++j) {
                ended = ended || units[static_cast<std::size_t>(j)] > kUnits;
                line.expected[static_cast<std::size_t>(target - 1)][static_cast<std::size_t>(j)] =
                    ended ? 0 : Expected(letter, units[static_cast<std::size_t>(j)], row, 3);
                line.damaged = line.damaged || (!ended && Lost(letter, units[static_cast<std::size_t>(j)], row, 3));
            }
        }
        if (line.damaged) line.expected.assign(kRows, std::vector<double>(4, X));
        lines.push_back(std::move(line));
    }
    // The cut record: a line that reads what it lost is named and leaves its cells; what is left
    // of it counts, beside a whole neighbour.
    {
        Line line{"T1~2.1~4=@F119~120T2.1~4", std::vector<std::vector<double>>(kRows, std::vector<double>(4, X)), true};
        lines.push_back(line);
        line.damaged = false;
        line.text = "T1~2.1~4=@F119~120T1.1~4";
        line.expected[0] = {119001, 119002, 119003, 119004};
        line.expected[1] = {120001, 120002, 120003, 120004};
        lines.push_back(line);
    }
    // A line whose source is missing, twice: each line of a shared run still names it.
    const std::vector<std::vector<double>> untouched(kRows, std::vector<double>(4, X));
    for (int n = 0; n < 2; ++n) lines.push_back({"T1.1=@G1T1.1", untouched});

    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "sources shared by the run" : "each line alone");
        SingleFormulaSources sources;
        for (const Line& line : lines) {
            SCOPED_TRACE(line.text);
            std::vector<std::vector<double>> values(kRows, std::vector<double>(4, X));
            std::vector<double*> rows;
            for (auto& row : values) rows.push_back(row.data());
            SingleFormulaCompiler cx;
            ResetSingleFormulaCompiler(cx);
            std::string text = line.text;
            std::string compiled;
            ASSERT_EQ(CompileSingleFormula(cx, text, compiled), 1);
            const SingleFormulaOutcome outcome = shared ? ApplySingleFormula(compiled, rows, 4, kRows, sources)
                                                        : ApplySingleFormula(compiled, rows, 4, kRows);
            EXPECT_EQ(values, line.expected);
            if (line.text.find("@G") != std::string::npos) {
                ASSERT_EQ(outcome.Unread.size(), 1u);
                EXPECT_EQ(outcome.Unread[0].Fault, SingleOperandFault::MissingFile);
            } else if (line.damaged) {
                ASSERT_EQ(outcome.Unread.size(), 1u);
                EXPECT_EQ(outcome.Unread[0].Fault, SingleOperandFault::DamagedFile);
                EXPECT_EQ(outcome.Unread[0].File, "C:\\HZ.QH3\\DATA\\HZBDATA.03F");
            } else {
                EXPECT_TRUE(outcome.Unread.empty());
            }
        }
    }
}

}  // namespace
}  // namespace qv::sumbrant
