#include "core/evaluator/BoundCellFormula.h"

#include <cmath>

#include "core/formula/CompiledFormat.h"

namespace qv {

namespace {

// What a step does to the stack's depth; false for an instruction the steps do not run.
bool BoundCellStackEffect(FormulaOp op, int& effect) {
    if (op == FormulaOp::Number || op == FormulaOp::Cell) {
        effect = 1;
    } else if (IsBinaryOp(op)) {
        effect = -1;
    } else if (IsUnaryOp(op) || op == FormulaOp::Assign) {
        effect = 0;
    } else {
        return false;
    }
    return true;
}

}  // namespace

void BoundCellFormula::Clear() {
    steps_.clear();
    twoOperands_ = false;
    cellCount_ = 0;
    target_ = 0;
    targetRow_ = 0;
    targetColumn_ = 0;
    bound_ = false;
}

bool BoundCellFormula::Bind(const FormulaProgram& program, std::size_t cellCount, int columns) {
    Clear();
    if (!program.Valid() || program.Dialect() != FormulaDialect::Cells || !program.StackFits(false) || columns < 1) {
        return false;
    }
    int depth = 0;
    bool targetSet = false;
    bool bottomTaken = false;  // a step takes the first value pushed as its operand
    for (const FormulaInstruction& in : program.Instructions()) {
        int effect = 0;
        if (!BoundCellStackEffect(in.Op, effect)) {
            Clear();
            return false;
        }
        // Operators need their operands; the evaluator's own check already said so, this keeps
        // the steps safe on their own.
        const int needs = effect < 0 ? 2 : (effect == 0 && in.Op != FormulaOp::Assign ? 1 : 0);
        if (depth < needs || depth + effect > formula::kStackSlots) {
            Clear();
            return false;
        }
        if (needs > 0 && needs == depth) bottomTaken = true;
        depth += effect;
        Step step;
        step.Op = in.Op;
        if (in.Op == FormulaOp::Number) step.Number = in.Number;
        if (in.Op == FormulaOp::Cell) {
            // Inside the cells as the evaluator reads them: row and column from 1, the column
            // within the row, the place below the count.
            if (in.A < 1 || in.B < 1 || in.B > columns) {
                Clear();
                return false;
            }
            const std::int64_t place = static_cast<std::int64_t>(in.A - 1) * columns + (in.B - 1);
            if (place >= static_cast<std::int64_t>(cellCount) || place > static_cast<std::int64_t>(UINT32_MAX)) {
                Clear();
                return false;
            }
            step.Place = static_cast<std::uint32_t>(place);
            if (!targetSet) {
                targetSet = true;
                target_ = static_cast<std::size_t>(place);
                targetRow_ = in.A;
                targetColumn_ = in.B;
            }
        }
        if (in.Op != FormulaOp::Assign) steps_.push_back(step);
    }
    if (!targetSet || depth < 1) {
        Clear();
        return false;
    }
    // The target pushes its own value first; when no step takes it as an operand, the steps
    // leave it out (the result is the top of the stack either way).
    if (depth >= 2 && !bottomTaken) steps_.erase(steps_.begin());
    const auto arithmetic = [](FormulaOp op) {
        return op == FormulaOp::Add || op == FormulaOp::Subtract || op == FormulaOp::Multiply || op == FormulaOp::Divide;
    };
    const auto operand = [](FormulaOp op) { return op == FormulaOp::Cell || op == FormulaOp::Number; };
    twoOperands_ = steps_.size() == 3 && operand(steps_[0].Op) && operand(steps_[1].Op) && arithmetic(steps_[2].Op);
    cellCount_ = cellCount;
    bound_ = true;
    return true;
}

double BoundCellFormula::EvaluateSteps(const double* at) const {
    double stack[formula::kStackSlots];
    int size = 0;
    for (const Step& step : steps_) {
        double* top = stack + size - 1;
        switch (step.Op) {
            case FormulaOp::Number: stack[size++] = step.Number; break;
            case FormulaOp::Cell: stack[size++] = at[step.Place]; break;
            case FormulaOp::Add: top[-1] = top[-1] + top[0]; --size; break;
            case FormulaOp::Subtract: top[-1] = top[-1] - top[0]; --size; break;
            case FormulaOp::Multiply: top[-1] = top[-1] * top[0]; --size; break;
            case FormulaOp::Divide: top[-1] = DivideOrZero(top[-1], top[0], kFormulaSmallestDivisor); --size; break;
            case FormulaOp::Power: top[-1] = RaiseToPower(top[-1], top[0]); --size; break;
            case FormulaOp::Root: top[-1] = TakeRoot(top[-1], top[0]); --size; break;
            case FormulaOp::Equal: top[-1] = FormulaTruth(std::fabs(top[-1] - top[0]) < kFormulaEqualWithin); --size; break;
            case FormulaOp::NotEqual:
                top[-1] = FormulaTruth(std::fabs(top[-1] - top[0]) > kFormulaEqualWithin);
                --size;
                break;
            case FormulaOp::Greater: top[-1] = FormulaTruth(top[-1] > top[0]); --size; break;
            case FormulaOp::Less: top[-1] = FormulaTruth(top[-1] < top[0]); --size; break;
            case FormulaOp::GreaterEqual: top[-1] = FormulaTruth(top[-1] >= top[0]); --size; break;
            case FormulaOp::LessEqual: top[-1] = FormulaTruth(top[-1] <= top[0]); --size; break;
            case FormulaOp::And: top[-1] = FormulaTruth(top[-1] != 0.0 && top[0] != 0.0); --size; break;
            case FormulaOp::Or: top[-1] = FormulaTruth(top[-1] != 0.0 || top[0] != 0.0); --size; break;
            case FormulaOp::Negate: top[0] = -top[0]; break;
            case FormulaOp::Not: top[0] = FormulaTruth(top[0] == 0.0); break;
            case FormulaOp::Abs: top[0] = std::fabs(top[0]); break;
            case FormulaOp::Int: top[0] = std::floor(top[0] + kFormulaIntHalf); break;
            default: break;  // never bound
        }
    }
    return stack[size - 1];
}

}  // namespace qv
