#pragma once
// A compute formula of the cells dialect bound to one shape of cells, for runs that put many
// records of that shape through the same formula (an estimation result's 运算 goes over every
// enterprise's values). A formula made only of cells, numbers, arithmetic, comparisons and
// logic, whose cells all lie inside the shape, is turned into steps with each cell's place
// found once; evaluating them gives what BdsQz::EvaluateOnMatrix gives on cells of that shape,
// value and target alike, without looking anything up per record. Any other formula (a
// condition, a text, a date or task operand, a cell exchange, a cell outside the shape, a
// program that does not decode) is left unbound, and the caller runs it through the evaluator.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/evaluator/FormulaMath.h"
#include "core/evaluator/FormulaProgram.h"

namespace qv {

class BoundCellFormula {
public:
    // Binds `program` to `cellCount` cells of `columns` columns, row after row. False (and
    // unbound) when the formula is not one the steps can run.
    bool Bind(const FormulaProgram& program, std::size_t cellCount, int columns);
    void Clear();
    bool Bound() const { return bound_; }
    // The target's place in the cells (its row and column, from 1, are EvaluateOnMatrix's
    // result.Target and result.TargetColumn).
    std::size_t Target() const { return target_; }
    std::int32_t TargetRow() const { return targetRow_; }
    std::int32_t TargetColumn() const { return targetColumn_; }
    // The formula's value over `cells`, which must be of the bound count (as Bound() and
    // Fits() say).
    double Evaluate(std::span<const double> cells) const {
        if (!twoOperands_) return EvaluateSteps(cells.data());
        const double left = Operand(steps_[0], cells.data());
        const double right = Operand(steps_[1], cells.data());
        switch (steps_[2].Op) {
            case FormulaOp::Add: return left + right;
            case FormulaOp::Subtract: return left - right;
            case FormulaOp::Multiply: return left * right;
            default: return DivideOrZero(left, right, kFormulaSmallestDivisor);
        }
    }
    bool Fits(std::span<const double> cells) const { return bound_ && cells.size() == cellCount_; }

private:
    struct Step {
        FormulaOp Op = FormulaOp::Number;
        std::uint32_t Place = 0;  // Cell: the cell's place
        double Number = 0.0;      // Number: the number
    };
    double EvaluateSteps(const double* cells) const;
    static double Operand(const Step& step, const double* cells) {
        return step.Op == FormulaOp::Cell ? cells[step.Place] : step.Number;
    }

    std::vector<Step> steps_;
    // The most common line, two operands and one of + - * /, is run without the stack.
    bool twoOperands_ = false;
    std::size_t cellCount_ = 0;
    std::size_t target_ = 0;
    std::int32_t targetRow_ = 0;
    std::int32_t targetColumn_ = 0;
    bool bound_ = false;
};

}  // namespace qv
