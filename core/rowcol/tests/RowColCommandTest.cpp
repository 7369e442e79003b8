// Row and column commands: the compiled text or the refusal of each command, and the cells that
// each command leaves.

#include "core/rowcol/THLYS.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/rowcol/RowColCells.h"

namespace qv {
namespace {

// Cells in memory, remembering what was written back.
class MemoryCells : public RowColCells {
public:
    // One call of SetValue, with row and column counted from 1 as the commands count them. The
    // tests read the log to tell an untouched cell from one that was written back.
    struct Write {
        int row, column;
        double value;
        int decimals;
    };

    // Cell (r, c) starts as r x 10 + c.
    MemoryCells(int rows, int columns) : rows_(rows), columns_(columns) {
        // The push order, row by row and column by column within a row, has to match Index, which
        // finds a cell by its place in this sequence.
        for (int r = 1; r <= rows; ++r) {
            for (int c = 1; c <= columns; ++c) {
                values_.push_back(r * 10 + c);
            }
        }
    }

    int RowCount() const override { return rows_; }
    int ColumnCount() const override { return columns_; }
    double Value(int row, int column) const override { return values_[Index(row, column)]; }
    // Both stores and logs, so a later Value sees the new number while writes keeps the order and
    // decimals of the calls.
    void SetValue(int row, int column, double value, int decimals) override {
        values_[Index(row, column)] = value;
        writes.push_back({row, column, value, decimals});
    }
    // The span views the public vector below, so that vector must not be resized while a caller
    // still holds the span. An empty vector stands for a grid whose rows have no decimals of their
    // own.
    std::span<const std::int8_t> RowDecimals() const override { return rowDecimals; }
    std::span<const std::int8_t> ColumnDecimals() const override { return columnDecimals; }

    // Sets or reads a cell without logging it, so preparing a grid by hand leaves writes empty.
    double& At(int row, int column) { return values_[Index(row, column)]; }

    std::vector<std::int8_t> rowDecimals;
    std::vector<std::int8_t> columnDecimals;
    std::vector<Write> writes;

private:
    std::size_t Index(int row, int column) const {
        // Turns numbers from 1 into an offset from 0: with 5 columns, cell (2, 3) is 1 x 5 + 3 - 1
        // = 7, the eighth value pushed, 23. There is no range check here; row and column must lie
        // in the grid.
        return static_cast<std::size_t>((row - 1) * columns_ + column - 1);
    }

    int rows_;
    int columns_;
    std::vector<double> values_;
};

// The expectations below are tied to this size: H9 and L6 are refused as one past the end, and row
// 8, the last, is an operand of the root and power cases.
constexpr int kRows = 8;
constexpr int kColumns = 5;
// The byte that marks unary minus in the compiled text, distinct from the "-" of a subtraction:
// 2^-3 compiles to 2, 3, this mark, then ^, so the sign is applied to the 3 before the power.
const std::string NEG(1, '\x03');

struct CompileCase {
    const char* command;
    bool valid;
    std::string output;  // or the error state when refused
    int error = 0;
};

TEST(RowColCommandTest, CommandsCompileOrAreRefused) {
    const CompileCase cases[] = {
        {"H5{1~3}=2+3", true, "[H5]|[2]|[3]|+|:"},
        {"h5 {1, 3~4} = 2 + 3", true, "[H5]|[2]|[3]|+|:"},
        {"H5", true, "[H5]|[#0]|:"},  // clears the row
        {"L3=[1]+[2]", true, "[L3]|[#1]|[#2]|+|:"},
        {"L3{1,3~5}=1+2", true, "[L3]|[1]|[2]|+|:"},
        {"D2.3=1.1*[2]", true, "[D2.3]|[1.1]|[#2]|*|:"},
        {"D2.3=[1.1]*[2]", true, "[D2.3]|[#1.1]|[#2]|*|:"},
        {"H3=1&4", true, "[H3]|[1]|[4]|&|:"},
        {"H3=8![3]", true, "[H3]|[8]|[#3]|!|:"},
        {"H3=8^[2]", true, "[H3]|[8]|[#2]|^|:"},
        {"H3=1+2*3-4/5", true, "[H3]|[1]|[2]|[3]|*|+|[4]|[5]|/|-|:"},
        {"H3=(1+2)*3", true, "[H3]|[1]|[2]|+|[3]|*|:"},
        {"H3=-2^3", true, "[H3]|[2]|" + NEG + "|[3]|^|:"},
        {"H3=2^-3", true, "[H3]|[2]|[3]|" + NEG + "|^|:"},
        {"H3=2*-(3)", true, "[H3]|[2]|[3]|" + NEG + "|*|:"},
        {"H3=--1", true, "[H3]|[1]|" + NEG + "|" + NEG + "|:"},
        {"H3=[-2.5]", true, "[H3]|[#-2.5]|:"},
        {"ML2{1~4}", true, "[L2]|[2]"},
        {"MH1{2,4}", true, "[H1]|[1]"},
        {"D", true, ""},  // nothing after the letters
        {"MH{1,2}", true, ""},
        {"D2.3=1*[2]", false, "", 10},  // a cell reference needs its point
        {"D2.3", false, "", 7},         // D is not completed with "=[0]"
        {"H5{1~1}=1", false, "", 10},   // a range must end above its start
        {"H5{2~1}=1", false, "", 10},
        {"H5{1,2=1", false, "", 10},    // "{" without "}"
        {"H5{1,6}=1", false, "", 10},   // columns 1 to 5
        {"H5{0}=1", false, "", 10},
        {"H5{}=1", false, "", 10},
        {"H5{1,,2}=1", false, "", 10},
        {"H5{1;2}=1", false, "", 10},
        {"H3=(1+2", false, "", 1},
        {"H3=1+2)", false, "", 10},
        {"H3=()", false, "", 10},
        {"H3=(1)(2)", false, "", 10},
        {"H3=1++2", false, "", 10},
        {"H3=1[2]", false, "", 10},  // two operands in a row
        {"H3=1+", false, "", 10},
        {"H9=1", false, "", 10},     // rows 1 to 8
        {"H0=1", false, "", 10},
        {"H3=9", false, "", 10},
        {"H3=1.5", false, "", 10},   // rows are whole numbers
        {"L6=1", false, "", 10},     // columns 1 to 5
        {"L3=6", false, "", 10},
        {"D9.1=1", false, "", 10},
        {"D1.6=1", false, "", 10},
        {"H3=[ABC]", false, "", 10},
        {"H3=[2", false, "", 10},
        {"H3=1X", false, "", 10},
        {"H3=1:2", false, "", 1},    // ":" starts no expression part
        {"H=1", false, "", 10},
        {"X3=1", false, "", 10},
        {"MX2", false, "", 10},
        {"MS2{3~6}", false, "", 10},  // sorting not allowed here
        {"", false, "", 10},
    };
    for (const CompileCase& c : cases) {
        // A new object for each case, so neither an error state nor a list left by one command can
        // affect the next.
        THLYS thlys;
        std::string command = c.command;
        // Filled beforehand so that the commands with nothing after their letters show that the
        // output is really emptied, not merely left alone.
        std::string output = "old";
        // Columns come before rows in this call. Both are int, so a swap would compile and
        // silently move the limits, making H8 invalid and L8 valid.
        EXPECT_EQ(thlys.PrepareOperation(command, output, kColumns, kRows, kRowColAssign), c.valid) << c.command;
        if (c.valid) {
            EXPECT_EQ(output, c.output) << c.command;
        } else {
            EXPECT_EQ(thlys.Error(), c.error) << c.command;
        }
    }
}

TEST(RowColCommandTest, TheCommandIsUpperCasedInPlace) {
    THLYS thlys;
    std::string command = "l3 = [1] + [2]";
    std::string output;
    ASSERT_TRUE(thlys.PrepareOperation(command, output, kColumns, kRows, kRowColAssign));
    // Blanks stay in the caller's string; they are dropped only from the text that is compiled.
    EXPECT_EQ(command, "L3 = [1] + [2]");
}

TEST(RowColCommandTest, FixedLimitsAreChecked) {
    THLYS thlys;
    std::string output;
    // 60 digits exceed the 50 of kRowColTokenLimit, while the whole command stays far below the
    // output limit.
    std::string longConstant = "H1=[" + std::string(60, '1') + "]";
    EXPECT_FALSE(thlys.PrepareOperation(longConstant, output, kColumns, kRows, kRowColAssign));
    // 101 operands compile to 4 characters for [H1], 101 x 4 for |[1], 100 x 2 for |+ and 2 for
    // |:, together 610, past the limit of 500.
    std::string longSum = "H1=1";
    for (int i = 0; i < 100; ++i) {
        longSum += "+1";
    }
    EXPECT_FALSE(thlys.PrepareOperation(longSum, output, kColumns, kRows, kRowColAssign)) << "the output limit";
    // The list text alone is 250 characters, above the 200 of kRowColListLimit.
    std::string longList = "H1{" + std::string(250, '1') + "}=1";
    EXPECT_FALSE(thlys.PrepareOperation(longList, output, kColumns, kRows, kRowColAssign));
    // 21 entries in 41 characters: each names a valid column and the text is well under its limit,
    // so what refuses the command is the number of entries.
    std::string repeated = "H1{1";
    for (int i = 0; i < 20; ++i) {
        repeated += ",1";
    }
    repeated += "}=1";
    EXPECT_FALSE(thlys.PrepareOperation(repeated, output, kColumns, kRows, kRowColAssign))
        << "more list entries than the list holds";
}

TEST(RowColCommandTest, SortCommandsWhereTheEditorAllowsThem) {
    THLYS thlys;
    // Has to come before PrepareOperation, which refuses MS and MJ with error 10 unless sorting is
    // allowed.
    thlys.SetSortAllowed(true);
    std::string command = "MS2{3~6}";
    std::string output;
    ASSERT_TRUE(thlys.PrepareOperation(command, output, kColumns, kRows, kRowColAssign));
    EXPECT_EQ(thlys.Mode(), kRowColSortAscending);
    EXPECT_EQ(thlys.List(), (std::vector<int>{3, 4, 5, 6}));
    MemoryCells cells(kRows, kColumns);
    EXPECT_EQ(thlys.ExecuteOnCells(cells), 1) << "sorts compute nothing here";
    command = "MJ2";
    ASSERT_TRUE(thlys.PrepareOperation(command, output, kColumns, kRows, kRowColAssign));
    EXPECT_EQ(thlys.Mode(), kRowColSortDescending);
    // Without a list the sort covers all 8 rows.
    EXPECT_EQ(thlys.List().size(), static_cast<std::size_t>(kRows));
    // A descending sort returns 0 even though nothing went wrong, the same value as for a grid of
    // the wrong size, so the result alone does not signal a failure.
    EXPECT_EQ(thlys.ExecuteOnCells(cells), 0);
    EXPECT_TRUE(cells.writes.empty());
}

// A cell of the result, given as (row, column, value).
struct Expected {
    int row, column;
    double value;
};

struct RunCase {
    const char* command;
    std::vector<Expected> cells;  // every other cell keeps r x 10 + c
};

TEST(RowColCommandTest, CommandsSetTheirCells) {
    const double r8 = 80;  // row 8 holds 80 + c
    std::vector<Expected> clearRow5, sumRows, root, square, rootByRow, rankColumn2;
    for (int c = 1; c <= kColumns; ++c) {
        clearRow5.push_back({5, c, 0});
        // (10 + c) + (20 + c) + (30 + c) + (40 + c), for instance 104 in column 1. Row 3 is both
        // in the range and the target, so its old value must be summed before the result is
        // stored.
        sumRows.push_back({3, c, 100.0 + 4 * c});  // rows 1 to 4 of column c
        root.push_back({3, c, std::round(std::cbrt(r8 + c) * 100) / 100});
        square.push_back({3, c, (r8 + c) * (r8 + c)});
        // The degree is the old value of row 3, which is also the target: column 1 takes the 31st
        // root of 81, about 1.152, stored as 1.15.
        rootByRow.push_back({3, c, std::round(std::pow(r8 + c, 1.0 / (30 + c)) * 100) / 100});
    }
    // Plain numbers read cells and bracketed ones are constants: 1.1*[2] is 11 x 2 = 22, but
    // [1.1]*[2] is 2.2. Unary minus binds before the power, so -[8]^[0.5] is the square root of
    // -8, which is no number. Halves round towards the larger value: 2.345 gives 2.35 and -2.345
    // gives -2.34. A rank also sets the unlisted cells of its row to 0.
    const RunCase cases[] = {
        {"L3{1,3~5}=1+2", {{1, 3, 23}, {3, 3, 63}, {4, 3, 83}, {5, 3, 103}}},
        {"L3=[1]+[2]", {{1, 3, 3}, {2, 3, 3}, {3, 3, 3}, {4, 3, 3}, {5, 3, 3}, {6, 3, 3}, {7, 3, 3}, {8, 3, 3}}},
        {"H5", clearRow5},
        {"D2.3=1.1*[2]", {{2, 3, 22}}},
        {"D2.3=[1.1]*[2]", {{2, 3, 2.2}}},
        {"D2.3=1.1&4.4", {{2, 3, 11}}},  // a range in a D command is its left operand
        {"H3=1&4", sumRows},
        {"H3=8![3]", root},
        {"H3=8^[2]", square},
        {"H3=8!3", rootByRow},
        {"D1.1=5.5/[0.0001]", {{1, 1, 0}}},  // a divisor below 0.0005
        {"D1.1=5.5/[0.001]", {{1, 1, 55000}}},
        {"D1.1=-2.2", {{1, 1, -22}}},
        {"D1.1=[2]^[0.5]*[0]", {{1, 1, 0}}},
        {"D1.1=-[8]^[0.5]", {{1, 1, 0}}},  // no number: 0
        {"D1.1=[0]-[8]![3]", {{1, 1, -2}}},
        {"D1.1=-[8]![3]", {{1, 1, -8}}},  // no root of a value not above 0: the value stays
        {"D1.1=[2.345]", {{1, 1, 2.35}}},  // rounded to 2 decimals
        {"D1.1=[2.3449]", {{1, 1, 2.34}}},
        {"D1.1=[-2.345]", {{1, 1, -2.34}}},
        {"MH1{2,4}", {{1, 1, 0}, {1, 2, 2}, {1, 3, 0}, {1, 4, 1}, {1, 5, 0}}},
    };
    for (const RunCase& c : cases) {
        MemoryCells cells(kRows, kColumns);
        // Only columns get decimals, so results are rounded to hundredths; the expected roots
        // above are rounded the same way.
        cells.columnDecimals.assign(kColumns, 2);
        THLYS thlys;
        std::string command = c.command;
        std::string output;
        ASSERT_TRUE(thlys.PrepareOperation(command, output, kColumns, kRows, kRowColAssign)) << c.command;
        EXPECT_EQ(thlys.ExecuteOnCells(cells), 1) << c.command;
        for (int r = 1; r <= kRows; ++r) {
            for (int col = 1; col <= kColumns; ++col) {
                // Starts from the untouched value, so a command that changes a cell outside its
                // expected list fails here too.
                double expected = r * 10 + col;
                for (const Expected& e : c.cells) {
                    if (e.row == r && e.column == col) expected = e.value;
                }
                EXPECT_NEAR(cells.At(r, col), expected, 1e-9) << c.command << " cell " << r << "." << col;
            }
        }
    }
}

TEST(RowColCommandTest, RanksGoToTheLargestFirstAndTheFirstListedAmongEquals) {
    MemoryCells cells(kRows, kColumns);
    // The two 9s share the top: row 2 is listed first and gets 1, row 3 gets 2, then the 5 gets 3
    // and the 1 gets 4. Equal values never share a rank.
    const double column2[] = {5, 9, 9, 1};
    for (int r = 1; r <= 4; ++r) cells.At(r, 2) = column2[r - 1];
    THLYS thlys;
    std::string command = "ML2{1~4}";
    std::string output;
    ASSERT_TRUE(thlys.PrepareOperation(command, output, kColumns, kRows, kRowColAssign));
    EXPECT_EQ(thlys.Mode(), kRowColRank);
    ASSERT_EQ(thlys.ExecuteOnCells(cells), 1);
    // Rows 5 to 8 held 52 to 82, more than any listed value, yet they take no rank and become 0.
    const double ranks[] = {3, 1, 2, 4, 0, 0, 0, 0};
    for (int r = 1; r <= kRows; ++r) {
        EXPECT_EQ(cells.At(r, 2), ranks[r - 1]) << r;
        EXPECT_EQ(cells.At(r, 1), r * 10 + 1) << "other columns stay";
    }
}

TEST(RowColCommandTest, DecimalsComeFromTheRowTheColumnOrTheLargerOfBoth) {
    const struct {
        std::vector<std::int8_t> rows;
        std::vector<std::int8_t> columns;
        double stored;
    } cases[] = {
        {{1, 1, 1, 1, 1, 1, 1, 1}, {}, 1.2},
        {{}, {3, 3, 3, 3, 3}, 1.235},
        {{1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 2, 0, 0}, 1.23},
        {{}, {}, 1},  // neither: whole numbers
    };
    for (const auto& c : cases) {
        MemoryCells cells(kRows, kColumns);
        cells.rowDecimals = c.rows;
        cells.columnDecimals = c.columns;
        THLYS thlys;
        std::string command = "D2.3=[1.23456]";
        std::string output;
        ASSERT_TRUE(thlys.PrepareOperation(command, output, kColumns, kRows, kRowColAssign));
        ASSERT_EQ(thlys.ExecuteOnCells(cells), 1);
        EXPECT_DOUBLE_EQ(cells.At(2, 3), c.stored);
        ASSERT_EQ(cells.writes.size(), 1U) << "only the changed cell is written back";
        // Index 2 is column 3, the target's column, and each row that has decimals has 1. In the
        // third case the larger of 1 and 2 is 2, giving 1.23.
        EXPECT_EQ(cells.writes[0].decimals, std::max({c.rows.empty() ? 0 : 1, c.columns.empty() ? 0 : c.columns[2], 0}));
    }
}

TEST(RowColCommandTest, ArraysThatDoNotMatchThePreparedGridAreRefused) {
    THLYS thlys;
    // The target is the last row, so a grid one row short would have no place for the result.
    std::string command = "H8=1+2";
    std::string output;
    ASSERT_TRUE(thlys.PrepareOperation(command, output, kColumns, kRows, kRowColAssign));
    MemoryCells small(kRows - 1, kColumns);
    EXPECT_EQ(thlys.ExecuteOnCells(small), 0);
    EXPECT_TRUE(small.writes.empty());

    std::vector<std::vector<double>> values(kRows, std::vector<double>(kColumns, 1.0));
    std::vector<double*> rows;
    for (auto& row : values) rows.push_back(row.data());
    // Two entries for five columns do not match the grid, whereas an empty span is accepted and
    // means no decimals.
    const std::vector<std::int8_t> shortDecimals = {2, 2};
    EXPECT_EQ(thlys.ExecuteOperation(rows, {}, shortDecimals), 0);
    EXPECT_EQ(thlys.ExecuteOperation(std::span(rows).first(kRows - 1), {}, {}), 0);
    rows[7] = nullptr;
    EXPECT_EQ(thlys.ExecuteOperation(rows, {}, {}), 0);
    // With the pointer restored the same prepared command runs, which shows that the refusals came
    // from the arrays and left the command usable.
    rows[7] = values[7].data();
    ASSERT_EQ(thlys.ExecuteOperation(rows, {}, {}), 1);
    EXPECT_EQ(values[7][0], 2);
}

// Random commands: whatever is accepted runs over the cells without touching anything outside
// them (the sanitizer build checks).
TEST(RowColCommandTest, RandomCommandsNeverRunOutsideTheGrid) {
    static constexpr std::string_view kLetters[] = {"H", "L", "D", "MH", "ML", "MS", "MJ"};
    static constexpr std::string_view kAlphabet = "0123456789..{}~,=+-*/^!&()[]: ";
    // A fixed seed, reduced with % rather than a library distribution, gives the same commands on
    // every run and platform, so a failure can be repeated.
    std::mt19937 random(2004);
    int accepted = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string command(kLetters[random() % std::size(kLetters)]);
        const std::size_t length = random() % 16;
        for (std::size_t k = 0; k < length; ++k) {
            command += kAlphabet[random() % kAlphabet.size()];
        }
        THLYS thlys;
        // Lets the MS and MJ commands through as well; otherwise they would all be refused.
        thlys.SetSortAllowed(true);
        std::string output;
        const int rows = 1 + static_cast<int>(random() % 9);
        const int columns = 1 + static_cast<int>(random() % 9);
        if (!thlys.PrepareOperation(command, output, columns, rows, kRowColAssign)) {
            continue;
        }
        ++accepted;
        MemoryCells cells(rows, columns);
        // One entry per row is needed: a count that differs from the prepared grid would end the
        // run before any cell is computed.
        cells.rowDecimals.assign(static_cast<std::size_t>(rows), 2);
        // The result is not checked because it depends on the command, 0 for a descending sort for
        // example; what matters is which memory is touched.
        thlys.ExecuteOnCells(cells);
    }
    // Keeps the test from passing when nearly all commands are refused and hardly any are run.
    EXPECT_GT(accepted, 1000);
}

}  // namespace
}  // namespace qv
