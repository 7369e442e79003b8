#pragma once
// The extraction formulas of single tables: each line fills a block of the table's cells from
// constants, other single-table results ('#'), any record file ('^') or the aggregation data of
// any aggregation task ('@'). The compiler turns a line into its compiled text: items ended by
// '|', the target first, then the right-hand side in postfix order, ':' last. Operators are the
// bytes 1 (multiply) and 2 (divide), '+' and '-'; operands are bracketed:
//   T1~3.2,4          -> [T1~3;2,4]                       the target cells
//   [5]  ?            -> [*5*]  [*?*]                      a constant, the current period
//   #2T1.4  #R.002T1.4 -> [#2(1;4)]  [#R.002(1;4)]         another result of this task
//   ^C:\A.DAT T1.4    -> [^C:\A.DAT(1;4)]                  any record file
//   @\XY01\03B1~3T2.5 -> [@XY01::B03(1~3;2;5)]             aggregation data (task, table, period)
// Error codes are those of ReportAggFormulaError: 1 parentheses, 2 syntax (also a line or a
// compiled text of more than 1000 characters), 7 no '=', 17 a bad operand, 28 '?' in a task
// without a current period.

#include <cstddef>
#include <string>
#include <string_view>

namespace qv::sumbrant {

inline constexpr int kSingleParenthesisError = 1;
inline constexpr int kSingleSyntaxError = 2;
inline constexpr int kSingleNoEqualsError = 7;
inline constexpr int kSingleOperandError = 17;
inline constexpr int kSinglePeriodError = 28;

// The longest line, and the longest compiled text, a page keeps.
inline constexpr std::size_t kSingleFormulaMostBytes = 1000;
// The most entries one number list may name ("1~2000000000" would make the run's vectors huge).
inline constexpr int kSingleListMostEntries = 8191;

// The compiled operators.
inline constexpr char kSingleMultiply = 1;
inline constexpr char kSingleDivide = 2;

// The compiler's context for a run of lines.
struct SingleFormulaCompiler {
    std::string Text;      // the normalised source being read
    std::size_t Cursor = 0;
    std::string Output;    // the compiled text being built
    std::string Token;     // the current token, an operand already translated
    int TokenKind = 0;     // 0 none (end of the text), 1 operator or parenthesis, 2 operand
    int TokenClass = 0;    // its class in the state table
    int State = 0;         // 0 start, 1 after the target, 2 expecting an operand, 3 after one
    int Error = 0;
    // The current period of the task whose formulas these are ('?' needs one); the context's
    // period unless a caller sets another.
    int Period = 0;
};

// Clears the error and takes the current period from the task context.
void ResetSingleFormulaCompiler(SingleFormulaCompiler& cx);

// Compiles `source` (upper-cased in place) into `output`: 1 compiled (an empty line compiles to
// nothing), 0 with cx.Error set.
int CompileSingleFormula(SingleFormulaCompiler& cx, std::string& source, std::string& output);

// Drops the blanks and turns '*' and '/' into the operator bytes; 1 when the parentheses do
// not balance, else 0.
int NormaliseSingleFormula(std::string& text);

// Reads the next token and moves the state; a token the state does not allow sets code 2.
void NextSingleFormulaToken(SingleFormulaCompiler& cx);

// The state after a token of class `tokenClass` (0 end, 1 target, 2 operand, 3 operator, 4 '=',
// 5 '(', 6 ')') in `state`: 1 to 3, -1 the line may end here, 0 not allowed.
int SingleFormulaTransition(int state, int tokenClass);

// The descent. Each returns false once cx.Error is set.
bool ParseSingleStatement(SingleFormulaCompiler& cx);
bool ParseSingleExpression(SingleFormulaCompiler& cx);
bool ParseSingleTerm(SingleFormulaCompiler& cx);
bool ParseSingleFactor(SingleFormulaCompiler& cx);

// Turns the operand text into its compiled operand; `target` for the first operand of a line.
bool TranslateSingleOperand(SingleFormulaCompiler& cx, std::string& operand, bool target);

// Checks a cell part ("T1~3.2,4") and turns its first '.' into ';'; false when it is not a
// 'T', a number list, '.' and a number list.
bool CheckSingleCellReference(std::string& cell);

// Checks a number list ("1~5,7": items of a number or a range, separated by ','): each
// number fits in 31 bits and the list names at most kSingleListMostEntries entries.
bool CheckSingleNumberList(std::string_view list);

// Turns an '@' prefix ("@\XY01\03B1~3") with its checked cell part ("T2;5") into the compiled
// operand; false on a bad body or task identifier.
bool TranslateAggDataReference(std::string_view prefix, std::string_view cell, std::string& out);

}  // namespace qv::sumbrant
