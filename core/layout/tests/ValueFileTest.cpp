// Value files reshaped to a new table shape, written safely.

#include <cstring>
#include <filesystem>

#include "core/layout/ValueFile.h"
#include "core/layout/tests/LayoutFixture.h"
#include "core/messages/CodedMessage.h"
#include "platform/text/RecordBytes.h"
#include "testing/Unprivileged.h"

namespace qv {
namespace {

using test::kAnal;

// Cell values: record r, cell c (from 1) holds r * 100 + c.
double Cell(int record, int cell) { return record * 100.0 + cell; }

// Fixture for files of fixed-length records whose cells are 8-byte doubles. An estimation file
// keeps one record per table row; an aggregation file keeps one record per unit, with the table's
// cells row after row in it. The row and column counts sit in the file's user integers, apart from
// the records they describe.
class ValueFileTest : public test::LayoutFixture {
protected:
    // Rows and columns go into the header as given and are not checked against cells, which sets
    // the real record length. Tests use this to write headers that contradict their records. A
    // failed ASSERT returns only from this helper, so the calling test goes on.
    static void WriteValues(const char* name, int rows, int columns, int records, int cells) {
        r_open file(name, kModeCreate, kRecordVersion, kTypePlain, cells * 8, kAnal);
        ASSERT_TRUE(file.IsOpen());
        std::vector<std::uint8_t> record(static_cast<std::size_t>(cells) * 8);
        for (int r = 1; r <= records; ++r) {
            for (int c = 1; c <= cells; ++c) {
                le::PutDouble(record.data() + (c - 1) * 8, Cell(r, c));
            }
            ASSERT_EQ(file.WriteRecord(r, record.data()), cells * 8);
        }
        file.SetUserInt(kValueRowsUserInt, rows);
        file.SetUserInt(kValueColumnsUserInt, columns);
        // A marker in a user integer that is not part of the shape, so a test can tell whether a
        // rewrite carries it over.
        file.SetUserInt(4, 77);
        ASSERT_EQ(file.Close(), 0);
    }

    // Every record's cells.
    static std::vector<std::vector<double>> ReadValues(const char* name, int& rows, int& columns) {
        r_open file(name, kAnal, kAccessRead);
        EXPECT_TRUE(file.IsOpen());
        rows = file.GetUserInt(kValueRowsUserInt);
        columns = file.GetUserInt(kValueColumnsUserInt);
        std::vector<std::vector<double>> values;
        std::vector<std::uint8_t> record(file.RecordLength());
        for (int r = 1; r <= file.RecordCount(); ++r) {
            EXPECT_EQ(file.ReadRecord(r, record.data()), file.RecordLength());
            std::vector<double> cells;
            // Each step takes one double, so the record length has to be a multiple of 8, as
            // WriteValues makes it.
            for (std::size_t at = 0; at < record.size(); at += 8) {
                cells.push_back(le::GetDouble(record.data() + at));
            }
            values.push_back(cells);
        }
        return values;
    }
};

TEST_F(ValueFileTest, EstimationValuesKeepTheCellsInBothShapes) {
    WriteValues("CSB.001", 3, 4, 3, 4);
    messages.Answer(ui::mrYes);  // columns 3 and 4 hold figures
    ASSERT_EQ(FitValueFile(kValueFileEstimation, 5, 2, 5, "CSB.001", kAnal), 1);
    int rows = 0;
    int columns = 0;
    const auto values = ReadValues("CSB.001", rows, columns);
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(columns, 2);
    // Each record is a row here, so a row keeps its record number: cells 1 and 2 stay, 3 and 4 go,
    // and records 4 and 5 are new and hold zeros.
    const std::vector<std::vector<double>> expected = {
        {Cell(1, 1), Cell(1, 2)}, {Cell(2, 1), Cell(2, 2)}, {Cell(3, 1), Cell(3, 2)}, {0, 0}, {0, 0}};
    EXPECT_EQ(values, expected);
    r_open file("CSB.001", kAnal, kAccessRead);
    EXPECT_EQ(file.GetUserInt(4), 77) << "the other user integers stay";
    EXPECT_EQ(Names(kAnal).size(), 1U) << "no work file left";
}

TEST_F(ValueFileTest, AggregationValuesMoveEachRowToItsNewPlace) {
    // 2 units of 2 rows x 3 columns; to 3 rows x 2 columns for 3 units.
    WriteValues("HZ.DAT", 2, 3, 2, 6);
    messages.Answer(ui::mrYes);  // column 3 holds figures
    ASSERT_EQ(FitValueFile(kValueFileAggregation, 3, 2, 3, "HZ.DAT", kAnal), 1);
    int rows = 0;
    int columns = 0;
    const auto values = ReadValues("HZ.DAT", rows, columns);
    // With 3 columns, cell 4 is row 2, column 1. With 2 columns that place is (2 - 1) * 2 + 1 = 3,
    // so the value has to move within its record; a plain copy of the leading bytes would put old
    // cell 3 there. Cells 3 and 6 are dropped, and row 3 and unit 3 are zeros.
    const std::vector<std::vector<double>> expected = {
        {Cell(1, 1), Cell(1, 2), Cell(1, 4), Cell(1, 5), 0, 0},
        {Cell(2, 1), Cell(2, 2), Cell(2, 4), Cell(2, 5), 0, 0},
        {0, 0, 0, 0, 0, 0},
    };
    EXPECT_EQ(values, expected);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(columns, 2);
}

TEST_F(ValueFileTest, MissingOrShapelessFilesBecomeZeroRecordsAndAMatchingFileIsLeftAlone) {
    ASSERT_EQ(FitValueFile(kValueFileEstimation, 2, 3, 2, "NEW.001", kAnal), 1);
    int rows = 0;
    int columns = 0;
    EXPECT_EQ(ReadValues("NEW.001", rows, columns), (std::vector<std::vector<double>>(2, std::vector<double>(3, 0))));

    // The header gives no shape, but there are no records whose cells would need placing, so the
    // file may be filled with zeros. The same header over existing records counts as damaged.
    WriteValues("NOSHAPE.001", 0, 0, 0, 3);
    ASSERT_EQ(FitValueFile(kValueFileEstimation, 1, 3, 1, "NOSHAPE.001", kAnal), 1);
    EXPECT_EQ(ReadValues("NOSHAPE.001", rows, columns), (std::vector<std::vector<double>>(1, std::vector<double>(3, 0))));

    WriteValues("SAME.001", 2, 3, 2, 3);
    const std::string before = machine.ReadFile(std::string(kAnal) + "SAME.001");
    // The fault is armed only after the fixture has written its file. With the first write set to
    // fail, a result of 1 shows that a matching shape is accepted without writing.
    files::FaultInjector::FailNth(files::FileOp::Write, 1, true);
    EXPECT_EQ(FitValueFile(kValueFileEstimation, 2, 3, 2, "SAME.001", kAnal), 1) << "nothing to write";
    EXPECT_EQ(machine.ReadFile(std::string(kAnal) + "SAME.001"), before);
}

// Records whose header gives them no shape, or a shape that is not their length, cannot be
// placed: the file is named and left as it was, never rewritten as zeros. The reader of the
// aggregation program's files takes the same judgement (AggValueFile).
TEST_F(ValueFileTest, AFileWhoseHeaderDoesNotDescribeItsRecordsIsNamedAndNotWritten) {
    // For an aggregation file rows * columns must equal the cells in a record: 2 * 2 = 4 does not
    // describe 6. For an estimation file the columns alone must match, and 4 does not describe 3.
    // The negative case needs a sign test, since -2 * -3 = 6 would match the length.
    const struct {
        const char* what;
        int kind;
        int rows;
        int columns;
        int cells;
    } cases[] = {
        {"no shape over figures", kValueFileAggregation, 0, 0, 6},
        {"no shape over figures, estimation", kValueFileEstimation, 0, 0, 3},
        {"rows only", kValueFileAggregation, 2, 0, 6},
        {"a shape that is not the record length", kValueFileAggregation, 2, 2, 6},
        {"columns that are not the record length", kValueFileEstimation, 2, 4, 3},
        {"negative rows", kValueFileAggregation, -2, -3, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteValues("BAD.DAT", c.rows, c.columns, 2, c.cells);
        const std::string before = machine.ReadFile(std::string(kAnal) + "BAD.DAT");
        messages.Clear();
        EXPECT_EQ(FitValueFile(c.kind, 2, 3, 2, "BAD.DAT", kAnal), 0);
        EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{"(C:\\T.QF3\\ANAL\\BAD.DAT)文件已损坏"});
        EXPECT_EQ(machine.ReadFile(std::string(kAnal) + "BAD.DAT"), before);
        r_open file("BAD.DAT", kAnal, kAccessRead);
        EXPECT_EQ(JudgeValueFileHeader(c.kind, file).Is, ValueFileShape::State::Damaged);
    }
    EXPECT_EQ(Names(kAnal).size(), 1U) << "no work file left";
}

// A fit that has no room for figures the file holds asks first: No leaves the file as it was,
// Yes drops them. Fewer records (units) count as much as fewer rows or columns; cells that hold
// zeros go without a word.
TEST_F(ValueFileTest, AFitThatWouldDropFiguresAsksFirst) {
    const struct {
        const char* what;
        int kind;
        int rows;
        int columns;
        int records;
    } cases[] = {
        {"fewer columns", kValueFileAggregation, 2, 2, 2},
        {"fewer rows", kValueFileAggregation, 1, 3, 2},
        {"fewer units", kValueFileAggregation, 2, 3, 1},
        {"fewer estimation rows", kValueFileEstimation, 1, 6, 1},
    };
    for (const auto& c : cases) {
        // The file is written anew for each answer because a Yes rewrites it in the smaller shape.
        for (const int answer : {ui::mrNo, ui::mrYes}) {
            SCOPED_TRACE(testing::Message() << c.what << (answer == ui::mrYes ? ", yes" : ", no"));
            WriteValues("HZ.DAT", 2, c.kind == kValueFileAggregation ? 3 : 6, 2, 6);
            const std::string before = machine.ReadFile(std::string(kAnal) + "HZ.DAT");
            messages.Clear();
            messages.Answer(answer);
            EXPECT_EQ(FitValueFile(c.kind, c.rows, c.columns, c.records, "HZ.DAT", kAnal), answer == ui::mrYes ? 1 : 0);
            ASSERT_EQ(messages.Shown().size(), 1U);
            EXPECT_EQ(messages.TrimmedTextsUtf8()[0], "(C:\\T.QF3\\ANAL\\HZ.DAT)中有表格以外的数据,调整后将丢失,继续吗?");
            int rows = 0;
            int columns = 0;
            if (answer == ui::mrNo) {
                EXPECT_EQ(machine.ReadFile(std::string(kAnal) + "HZ.DAT"), before);
            } else {
                EXPECT_EQ(ReadValues("HZ.DAT", rows, columns).size(), static_cast<std::size_t>(c.records));
                EXPECT_EQ(rows, c.rows);
            }
            EXPECT_EQ(Names(kAnal).size(), 1U) << "no work file left";
        }
    }
    // Zeros where the new shape has no room: no question.
    {
        // The enclosing braces end this file object before FitValueFile opens the same name. Of
        // the 12 cells only the first is non-zero, so cutting 2 x 3 cells for two units down to 1
        // x 1 for one loses 11 zeros and keeps 5.0.
        r_open file("ZERO.DAT", kModeCreate, kRecordVersion, kTypePlain, 6 * 8, kAnal);
        std::vector<std::uint8_t> record(6 * 8, 0);
        le::PutDouble(record.data(), 5.0);
        ASSERT_EQ(file.WriteRecord(1, record.data()), 6 * 8);
        std::fill(record.begin(), record.end(), 0);
        ASSERT_EQ(file.WriteRecord(2, record.data()), 6 * 8);
        file.SetUserInt(kValueRowsUserInt, 2);
        file.SetUserInt(kValueColumnsUserInt, 3);
    }
    messages.Clear();
    EXPECT_EQ(FitValueFile(kValueFileAggregation, 1, 1, 1, "ZERO.DAT", kAnal), 1);
    EXPECT_TRUE(messages.Shown().empty());
    int rows = 0;
    int columns = 0;
    EXPECT_EQ(ReadValues("ZERO.DAT", rows, columns), (std::vector<std::vector<double>>{{5.0}}));
}

TEST_F(ValueFileTest, AShapeWithoutRowsOrColumnsIsRefused) {
    // Here both counts are zero, yet only the column message comes; the second call has 3 columns
    // and so gets as far as the row test.
    EXPECT_EQ(FitValueFile(kValueFileEstimation, 0, 0, 0, "X.001", kAnal), 0);
    EXPECT_EQ(FitValueFile(kValueFileEstimation, 0, 3, 0, "X.001", kAnal), 0);
    ASSERT_EQ(messages.Shown().size(), 2U);
    EXPECT_EQ(messages.Shown()[0].Trimmed(), Gb("没有横表头")) << "columns are tested first";
    EXPECT_EQ(messages.Shown()[1].Trimmed(), Gb("没有纵表头"));
    EXPECT_TRUE(Names(kAnal).empty());
}

// Fails the nth read, write, sync or rename in turn, with nth rising until a round in which the
// fit needs fewer than nth writes. By then each of its writes has had its turn to fail. An attempt
// must end with either the old bytes or a complete new file.
TEST_F(ValueFileTest, AFailedRewriteLeavesTheOldFileWhole) {
    bool completed = false;
    for (int nth = 1; !completed && nth < 40; ++nth) {
        for (files::FileOp op : {files::FileOp::Read, files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
            SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(op) << " nth " << nth);
            WriteValues("CSB.002", 3, 4, 3, 4);
            const std::string before = machine.ReadFile(std::string(kAnal) + "CSB.002");
            messages.Clear();
            files::FaultInjector::Clear();
            files::FaultInjector::FailNth(op, nth);
            // Growing from 3 x 4 to 5 x 6 leaves room for every figure, so no question appears and
            // the one message counted below is the error.
            const int result = FitValueFile(kValueFileEstimation, 5, 6, 5, "CSB.002", kAnal);  // drops nothing
            const bool hit = files::FaultInjector::Count(op) >= nth;
            files::FaultInjector::Clear();
            EXPECT_EQ(Names(kAnal).size(), 1U) << "no work file left";
            if (!hit) {
                EXPECT_EQ(result, 1);
                completed = completed || op == files::FileOp::Write;
                continue;
            }
            // A hit does not have to mean failure. A result of 0 must leave the former bytes and
            // one message; any other result must leave all five records.
            if (result == 0) {
                EXPECT_EQ(machine.ReadFile(std::string(kAnal) + "CSB.002"), before);
                EXPECT_EQ(messages.Shown().size(), 1U);
                if (op == files::FileOp::Read && !messages.Shown().empty()) {
                    // A header or record that did not read is no write that failed.
                    EXPECT_EQ(messages.Shown()[0].Trimmed(), std::string(kAnal) + "CSB.002" + Gb("读文件错!"));
                }
            } else {
                int rows = 0;
                int columns = 0;
                EXPECT_EQ(ReadValues("CSB.002", rows, columns).size(), 5U);
            }
        }
    }
    // Without this, a fit that still hit the write fault at the limit of 39 would end the loop
    // unnoticed.
    EXPECT_TRUE(completed);
}

// A value file this user may not read is no file to write, and one it may only read is no
// damage: each is said as what it is, naming it, and left as it was.
TEST_F(ValueFileTest, AFileThatMayNotBeReadOrWrittenIsSaidAsSuch) {
    const struct {
        const char* name;
        std::filesystem::perms perms;
        const char* utf8Said;
    } cases[] = {
        {"unreadable", std::filesystem::perms::none, "读文件错!"},
        {"read-only", std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                          std::filesystem::perms::others_read, "写文件错!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteValues("CSB.002", 3, 4, 3, 4);
        const std::filesystem::path host = machine.Host(std::string(kAnal) + "CSB.002");
        const std::string before = machine.ReadFile(std::string(kAnal) + "CSB.002");
        std::filesystem::permissions(host, c.perms);
        // Permission bits do not stop a privileged user, so the fit runs without privileges. An
        // ASSERT that fails in the lambda leaves only the lambda, so the permissions are still
        // restored.
        test::RunUnprivileged(machine, [&] {
            messages.Clear();
            // Columns 3 and 4 hold figures that this shape would drop, yet the single message is
            // the access error: even for the read-only file it comes without the question.
            EXPECT_EQ(FitValueFile(kValueFileEstimation, 5, 2, 5, "CSB.002", kAnal), 0);
            ASSERT_EQ(messages.Shown().size(), 1U);
            EXPECT_EQ(messages.Shown()[0].Trimmed(), std::string(kAnal) + "CSB.002" + Gb(c.utf8Said));
        });
        // The owner needs both rights back: reading for the comparison below, writing so that the
        // next case can create the file again.
        std::filesystem::permissions(host, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        EXPECT_EQ(machine.ReadFile(std::string(kAnal) + "CSB.002"), before);
    }
}

}  // namespace
}  // namespace qv
