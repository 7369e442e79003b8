#pragma once
// A compiled formula decoded once: its postfix items turned into instructions, so that a run
// over thousands of records reads no text and allocates nothing. The compiled text comes from
// formula files and packages, so decoding trusts nothing: a text that is empty, too long, or
// holds a byte that is no item makes a program that fails every evaluation.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// How operands are read. The record entries of the evaluator read value fields, code fields
// and estimation cells; the cell entries (matrix and row arrays) read every operand with "(" as
// a cell and any other as a number; the aggregation entries read "[#Ti]" as cell i of table T
// (Value) and "[#Ti.<suffix>]" as the same cell in the previous period (QualifiedValue, one
// period back), "[?]" as the period and every other operand as a number (a quoted text 0).
enum class FormulaDialect : std::uint8_t { Record, Cells, Aggregation };

enum class FormulaOp : std::uint8_t {
    // Operands.
    Number,          // Number
    Text,            // the text
    Value,           // [#n]: A = n
    QualifiedValue,  // [#n.yyyy], [#n.pp], [#n.yyyy.pp]: A = n, B = period, C = year (0 none)
    AreaCell,        // [AA(r,c)] of the record dialect: A = r, B = c
    Cell,            // a cell of the cells dialect: A = r, B = c
    BadCell,         // a cell of the cells dialect with a row or column below 1
    Period,          // [?]
    Year,            // [$N]
    Month,           // [$M]
    TaskId,          // [$J]
    TaskYear,        // [$DN]
    TaskPeriod,      // [$DM]
    TaskSetId,       // [$DJ]
    Code,            // [Zn]: A = n
    CodeMeaning,     // [$Zn]: A = n
    CodeLeft,        // [L$(Zn,k)]: A = n, B = k
    CodeRight,       // [R$(Zn,k)]: A = n, B = k
    CodeMiddle,      // [M$(Zn,a,b)]: A = n, B = a, C = b
    // Binary operators (IsBinaryOp and IsUnaryOp go by this order).
    Add, Subtract, Multiply, Divide, Equal, NotEqual, Greater, Less, GreaterEqual, LessEqual,
    And, Or, Power, Root,
    // Unary operators.
    Negate, Not, Abs, Int,
    // Marks.
    Assign,    // ':' after an assignment
    If,        // A = where the walk goes on when the condition is 0; B = 1 when an ELSE follows
    Then,      // end of the THEN branch: the walk ends here
    Else,      // end of the ELSE branch: the walk ends here
    Exchange,  // '~' of a cell exchange
};

// Operators of two operands, leaving one value.
constexpr bool IsBinaryOp(FormulaOp op) { return op >= FormulaOp::Add && op <= FormulaOp::Root; }
// Operators of one operand.
constexpr bool IsUnaryOp(FormulaOp op) { return op >= FormulaOp::Negate && op <= FormulaOp::Int; }
// Operators whose value is a truth (1 or 0): the comparisons, AND, OR and NOT.
constexpr bool IsTruthOp(FormulaOp op) {
    return (op >= FormulaOp::Equal && op <= FormulaOp::Or) || op == FormulaOp::Not;
}

// How a period qualifier names its period.
enum class PeriodQualifier : std::uint8_t {
    None,        // a year qualifier alone
    Absolute,    // "01".."12": B is the period
    Relative,    // "-1".."-12", "00" (-1) and "MM" (0): B is added to the evaluator's period
    Unreadable,  // anything else: the operand reads 0
};

struct FormulaInstruction {
    FormulaOp Op = FormulaOp::Number;
    PeriodQualifier Qualifier = PeriodQualifier::None;
    bool ToNumber = false;            // inside VAL(...): the text is read as a number
    char Table = 0;                   // the aggregation dialect: the cell's table letter
    std::uint16_t TextOffset = 0;     // the operand's own text (without brackets) in Texts()
    std::uint16_t TextLength = 0;
    std::int32_t A = 0;
    std::int32_t B = 0;
    std::int32_t C = 0;
    double Number = 0.0;
};

class FormulaProgram {
public:
    // Decodes `compiled`; true when every item was understood. A failed decoding leaves a
    // program that fails every evaluation.
    bool Decode(std::string_view compiled, FormulaDialect dialect);

    bool Valid() const { return valid_; }
    FormulaDialect Dialect() const { return dialect_; }
    const std::vector<FormulaInstruction>& Instructions() const { return code_; }
    std::string_view TextOf(const FormulaInstruction& instruction) const {
        return std::string_view(texts_).substr(instruction.TextOffset, instruction.TextLength);
    }
    // The texts of every operand, one after the other.
    std::string_view Texts() const { return texts_; }
    // True when an operand names a year or a period.
    bool HasPeriodReference() const;
    // True when no walk through the program takes more than the stack's operands or more than
    // it holds. `areaTarget`: the first estimation cell of a walk and of each branch pushes
    // nothing (it is the target of an extraction formula).
    bool StackFits(bool areaTarget) const { return stackFits_[areaTarget ? 1 : 0]; }

private:
    bool DecodeOperand(std::string_view item, FormulaInstruction& instruction);
    static bool DecodeOperator(char byte, FormulaInstruction& instruction);
    void LinkConditions();
    bool CheckStack(bool areaTarget) const;

    std::vector<FormulaInstruction> code_;
    std::string texts_;
    FormulaDialect dialect_ = FormulaDialect::Record;
    bool valid_ = false;
    bool stackFits_[2] = {false, false};
};

}  // namespace qv
