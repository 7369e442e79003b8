#pragma once
// Applying one compiled extraction line (SingleFormulaCompiler.h) to the values of a single
// table: for each target row the right-hand side is worked out as a row of n values, n the
// entries of the target's column list, on a stack of such vectors, and written into the target
// columns. A source operand names two lists (rows and columns of a '#' result or a '^' record
// file) or three (units, rows and columns of '@' aggregation data): one runs along the target's
// columns, one is narrowed to its k-th entry by the k-th target row, and (for '@') one holds a
// single entry. An operand that cannot be read counts as zeros within the line, but a line with
// such an operand writes none of its cells: the operands come back for the editor to name, and
// the figures on screen stay as they were.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::sumbrant {

// Why an operand gave zeros.
enum class SingleOperandFault : std::uint8_t {
    MissingFile,      // the file is not there
    UnreadFile,       // the file is there and did not read (its open, its header or a cell)
    DamagedFile,      // the file is there and is not a file of its kind, or is cut short
    BadName,          // a name that may not be read ('#' outside SING, a '^' host path)
    UnknownTask,      // no aggregation task of that identifier
    PeriodOutOfRange, // no such period of the task
    ListsDoNotFit,    // no list runs along the target's columns, or a list is empty
};

struct SingleUnreadOperand {
    std::string Operand;  // as compiled, "[@XY::B03(1~3;2;5)]"
    SingleOperandFault Fault = SingleOperandFault::MissingFile;
    std::string File;     // the file a file fault concerns (Windows path), to name it
    bool operator==(const SingleUnreadOperand&) const = default;
};

// What the person is told of an operand that could not be read (GB2312): a file fault names
// the file and says it is not there, did not read or is damaged.
std::string SingleOperandFaultText(const SingleUnreadOperand& operand);

struct SingleFormulaOutcome {
    // False when the line was not applied: its target cannot be read, or its operators would
    // take a value from an empty stack or leave other than one value.
    bool Usable = true;
    // Each operand that could not be read, once; when there is any, no cell was written.
    std::vector<SingleUnreadOperand> Unread;
};

// The rows of a number list part ("1~3;2;5", part 1 to 3); empty when the part is missing.
std::vector<int> SplitSingleOperandLists(std::string_view lists, int part);

// The files a run of lines reads, each opened once for them all: the lines of one run write
// only the table, never a file. A fault found is kept as well and named to every line that
// meets it. Each line still reads the records it uses afresh.
class SingleFormulaSources {
public:
    SingleFormulaSources();
    ~SingleFormulaSources();
    SingleFormulaSources(const SingleFormulaSources&) = delete;
    SingleFormulaSources& operator=(const SingleFormulaSources&) = delete;

private:
    friend class SingleFormulaLine;
    struct Source;
    std::map<std::string, std::unique_ptr<Source>, std::less<>> sources_;
};

// Applies `compiled` to the table: value row d, data column c is valueRows[d - 1][c - 1], for d
// up to `rows` and c up to `columns`. The current period, the task and its SING and DATA
// folders come from the task context. The first form opens the line's sources for it alone;
// the second reads them through `sources`, shared by the lines of a run.
SingleFormulaOutcome ApplySingleFormula(std::string_view compiled, std::span<double* const> valueRows, int columns,
                                        int rows);
SingleFormulaOutcome ApplySingleFormula(std::string_view compiled, std::span<double* const> valueRows, int columns,
                                        int rows, SingleFormulaSources& sources);

// One line's run: the sources it reads are opened once for all its target rows (or taken from
// those of the run it belongs to).
class SingleFormulaLine {
public:
    SingleFormulaLine();
    explicit SingleFormulaLine(SingleFormulaSources& sources);
    ~SingleFormulaLine();
    SingleFormulaLine(const SingleFormulaLine&) = delete;
    SingleFormulaLine& operator=(const SingleFormulaLine&) = delete;

    // Fills `slot` (the n entries) for the k-th target row (from 1).
    void EvaluateSingleOperand(std::string_view operand, std::span<double> slot, int k);
    // The values of a '#' operand ("[#2(1~3;4)]"), of a '^' one, of an '@' one.
    void ReadSingleResultOperand(std::string_view operand, std::span<double> slot, int k);
    void ReadRecordFileOperand(std::string_view operand, std::span<double> slot, int k);
    void ReadAggDataOperand(std::string_view operand, std::span<double> slot, int k);

    // Each operand that could not be read, a source's cell that did not read among them.
    const std::vector<SingleUnreadOperand>& Unread();

    using Source = SingleFormulaSources::Source;
    using OperandLists = std::array<std::vector<int>, 3>;
    // An operand's number lists, parsed once a line; the value file an '@' one names, once
    // looked up; whether the records its first list names have been read ahead.
    struct OperandState {
        OperandLists Lists;
        bool Resolved = false;
        Source* Opened = nullptr;
        bool ReadAhead = false;
    };

private:
    OperandState& StateOf(std::string_view operand, std::string_view lists);
    // The aggregation value file an '@' operand names, opened; null with the fault noted.
    Source* ResolveAggDataOperand(std::string_view operand);
    Source* OpenTableSource(std::string_view operand, std::string_view key, const std::string& winPath, bool rowsFromHeader);
    void Note(std::string_view operand, SingleOperandFault fault, std::string_view file = {});
    // `source` as this line's operand uses it: its cells read now, a fault among them noted once
    // the line has read its operands.
    Source* Used(std::string_view operand, Source* source);

    std::unique_ptr<SingleFormulaSources> own_;  // a line run alone
    std::map<std::string, std::unique_ptr<Source>, std::less<>>& sources_;
    std::map<std::string, OperandState, std::less<>> lists_;
    std::vector<SingleUnreadOperand> unread_;
    std::vector<std::pair<std::string, Source*>> used_;
};

// One operator over the n entries of the stack's top one or two vectors (bytes 1 multiply, 2
// divide, 3 negate, '+', '-'; any other does nothing); returns the new top (index of the top
// vector). A divisor below 0.0005 in size gives 0.
int ApplySingleOperator(char op, std::vector<std::vector<double>>& stack, int top);

}  // namespace qv::sumbrant
