#pragma once
// THLYS: the row and column operations of the table editors. A typed command of the
// RowColCommand language is checked against the grid's size and compiled into a small postfix
// text (PrepareOperation), then run over the grid's cells (ExecuteOperation) or, for the sort
// commands, over the editor's record file (SortSelectedRows).
//
//   H r {list} = expression    row r of each listed column (plain numbers are rows)
//   L c {list} = expression    column c of each listed row (plain numbers are columns)
//   D r.c = expression         cell (r, c) (plain numbers are cells r.c)
//   MH r {list}, ML c {list}   ranks of the listed cells of row r / column c (1 = largest)
//   MS c {list}, MJ c {list}   sort the listed rows ascending / descending by column c
//
// The list "{1,3~5}" names 1, 3, 4, 5 (columns for H and MH, rows otherwise); without it every
// column (H) or row (L) is meant. Expressions take numbers, constants [2.5], parentheses and
// + - * / ^ (power) ! (root) & (range sum) and unary minus. Example: H5{1~3}=2+3 compiles to
// [H5]|[2]|[3]|+|:
//
// The aggregation program's editors speak a dialect (RowColDialect::Aggregation): expressions may
// compare (= <> > < >= <=, two levels looser than + and -), "?" is the current period, audit
// rules (mode kRowColCheck) give the first listed column or row where the condition fails, the
// sort commands are not known, and the stack of an evaluation is held to the formulas' stack.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/sort/RecordSort.h"

namespace qv {

class RowColCells;
class r_open;

// Modes.
inline constexpr int kRowColCheck = 1;  // audit rules of the aggregation dialect
inline constexpr int kRowColAssign = 2;
inline constexpr int kRowColRank = 3;
inline constexpr int kRowColSortAscending = 4;
inline constexpr int kRowColSortDescending = 5;

// Operations.
inline constexpr int kRowColRow = 4;     // H, MH
inline constexpr int kRowColColumn = 5;  // L, ML, MS, MJ
inline constexpr int kRowColCell = 6;    // D

// Error states.
inline constexpr int kRowColBracket = 1;  // a ")" missing, or a token left over
inline constexpr int kRowColNoEqual = 7;  // no "=" after the target
inline constexpr int kRowColBadToken = 10;
inline constexpr int kRowColNoPeriod = 28;  // "?" in an annual task (aggregation dialect)

enum class RowColDialect : std::uint8_t { Unit, Aggregation };

// Fixed sizes: the compiled command, the index-list text and a token hold fewer characters.
inline constexpr std::size_t kRowColOutputLimit = 500;
inline constexpr std::size_t kRowColListLimit = 200;
inline constexpr std::size_t kRowColTokenLimit = 50;

// The work file of the row sort, in TEMP.
inline constexpr std::string_view kRowSortWorkFile = "LSDAT.$$$";

class THLYS {
public:
    explicit THLYS(RowColDialect dialect = RowColDialect::Unit);
    ~THLYS();
    THLYS(const THLYS&) = delete;
    THLYS& operator=(const THLYS&) = delete;

    // Set by an editor that keeps its rows in a record file and can sort them (MS and MJ).
    void SetSortAllowed(bool allowed) { sortAllowed_ = allowed; }
    // Runs audit rules through the general evaluation even where they have a plain form of
    // sums compared (to hold the two ways to the same results).
    void SetGeneralOnly(bool generalOnly) { generalOnly_ = generalOnly; }
    // True when the prepared audit rule has that plain form.
    bool PlainRule() const { return chainCompare_ != 0; }

    // Upper-cases `command` in place, checks it against a grid of `rows` x `columns` and
    // compiles it into `output`. `mode` is kRowColAssign from every editor. True when the
    // command is valid; a command empty after its letters is valid with an empty output.
    bool PrepareOperation(std::string& command, std::string& output, int columns, int rows, int mode);

    // Runs the prepared assignment or rank over `rows` (the grid's rows of columns doubles),
    // storing each computed cell rounded to its decimals: the row's when only rows have them,
    // the column's when only columns have them, the larger when both do. 1; 0 for a
    // descending sort (computed elsewhere) and when the arrays do not match the prepared grid.
    // The aggregation dialect: 0 after an assignment (and for an empty command), 1 after a rank;
    // an audit rule gives 0 when it holds everywhere, else the first listed column (H) or row
    // (L) where it does not, or 1 for a cell (D); -1, nothing changed, for arrays that do not
    // match the prepared grid.
    int ExecuteOperation(std::span<double* const> rows, std::span<const std::int8_t> rowDecimals,
                         std::span<const std::int8_t> columnDecimals);

    // The editor's way: copies the cells into rows of doubles, runs ExecuteOperation and writes
    // back every cell whose value changed, with its decimals. ExecuteOperation's result; 0 when
    // the cells are not the prepared grid's size.
    int ExecuteOnCells(RowColCells& cells);

    // MS and MJ: sorts the listed records of the editor's open record file (one record per
    // grid row) by `key`, ascending or descending, through TEMP\LSDAT.$$$: the listed rows
    // exchange places among themselves and the others stay. 1; 0, the file unchanged, when a
    // listed record or the key lies outside the file or a work-file step failed.
    int SortSelectedRows(r_open& file, const SortKey& key);

    int Error() const { return error_; }
    int Mode() const { return mode_; }
    int Operation() const { return operation_; }
    const std::vector<int>& List() const { return list_; }
    // The row (H, MH), column (L, ML, MS, MJ) or cell row (D) the command names.
    int Target() const { return target_; }
    // The last command as it was prepared, for naming it to the user: upper case, without blanks
    // and without its list, its comparisons as typed ("H1=2" for "h1 = 2 {1~3}").
    const std::string& RuleText() const { return ruleText_; }

private:
    enum class TokenKind : std::uint8_t { None, Operator, Number, Constant };
    enum class Previous : std::uint8_t { Start, Operand, Open, Close, Operator };

    bool Fail(int error);
    bool BuildList();
    void Next();
    bool CheckReference(const std::string& number) const;
    void Emit(const std::string& item);
    void Condition();
    void Level(std::size_t level);
    void Signed();
    void Primary();
    int Decimals(int row, int column, std::span<const std::int8_t> rowDecimals,
                 std::span<const std::int8_t> columnDecimals) const;
    void Rank(std::span<double* const> rows) const;
    bool Aggregation() const { return dialect_ == RowColDialect::Aggregation; }
    // Decodes the compiled command after its target into steps_, once for every execution.
    void DecodeSteps();
    // Runs the steps for the listed `indices` at once (columns of H, rows of L; one lane of
    // index 0 for D), each lane as the command for that index alone runs, storing at ":". An
    // audit rule's first lane that fails, else -1.
    int RunLanes(std::span<double* const> rows, const int* indices, int n, std::span<const std::int8_t> rowDecimals,
                 std::span<const std::int8_t> columnDecimals);

    // An audit rule of H or L whose two sides each add or subtract cells, constants and range
    // sums left to right, compared: each lane evaluated on its own, in the same order of
    // operations as the steps, with no stack.
    struct ChainTerm {
        enum Kind : std::uint8_t { Cell, Constant, Period, Range } kind = Cell;
        double sign = 1.0;  // a - b is a + (-1 x b) to the last bit
        int a = 0;          // the row (H) or column (L), from 0; a range's first
        int b = 0;          // a range's last
        double value = 0.0;
    };
    void DecodeChain();
    int RunChain(std::span<double* const> rows);
    std::vector<ChainTerm> chain_;  // the left side's terms, then the right side's
    std::size_t leftTerms_ = 0;
    char chainCompare_ = 0;  // the comparison; 0 where the rule has no such form
    std::uint8_t chainRight_ = 0;  // the right side's shape
    bool generalOnly_ = false;
    std::vector<const double*> termRows_;  // an H rule's row of every term
    std::vector<double> chainSigns_;        // every term's sign, as one array
    std::vector<int> chainColumns_;         // every term's row or column, as one array

    // One item of the compiled command, and one value of an evaluation's stack.
    struct Step {
        enum Kind : std::uint8_t { Reference, Constant, Period, Operator } kind = Operator;
        char op = 0;
        int a = 0;  // the reference (row, column, or the cell's row)
        int b = 0;  // the cell's column
        double value = 0.0;
    };
    std::vector<Step> steps_;
    int depth_ = 0;            // the most values the steps hold at once
    bool listUnique_ = true;   // no listed index repeats: the lanes of a run touch distinct cells
    bool listConsecutive_ = true;  // the list names consecutive indices
    std::vector<double> lanes_;    // the stack: one slot of a lane per listed index
    std::vector<const double*> values_;  // per slot, where its values are (its room or a row)
    std::vector<const double*> laneRows_;  // an L command's row of every lane
    std::vector<int> references_;  // per slot, the row or column it names (0 for a computed value)
    bool StackFits() const;

    std::size_t position_ = 0;     // read position in text_
    std::string text_;             // the command after its letters, without blanks and list
    std::string output_;           // the compiled command
    std::string listText_;
    std::string ruleText_;
    std::string token_;
    TokenKind tokenKind_ = TokenKind::None;
    Previous previous_ = Previous::Start;
    int rows_ = 0;
    int columns_ = 0;
    int operation_ = 0;
    std::vector<int> list_;
    int mode_ = 0;
    int error_ = 0;
    bool sortAllowed_ = false;
    RowColDialect dialect_ = RowColDialect::Unit;
    int target_ = 0;        // row (H, MH), column (L, ML, MS, MJ) or cell row (D)
    int targetColumn_ = 0;  // cell column (D)
};

}  // namespace qv
