/*
 * Formula draws branches that own their expression trees, Write turns them into text, and Evaluate
 * works out the answer straight from the nodes, giving a result that never passed through any text
 * or compiler. Brackets are what carry a tree's shape into its text, so the operator levels used
 * in writing must match the language being tested. Drawing and writing share one random engine, so
 * the order of those calls shapes what comes later, while evaluating draws nothing. Rows, columns
 * and cell numbers count from 1, and cells lie row by row within their table.
 */
#pragma once
// Random expression trees over the cells of three tables (A 3 x 2, B 5 x 5, C floating with 4
// columns): numbers, cells, "&" ranges, the period, arithmetic, comparisons, AND, OR, NOT, ABS,
// INT, unary minus and IF chains. A tree is written as a formula text (with the brackets its
// operators' levels need, and now and then more) and evaluated on its own, with the arithmetic
// the evaluators share, as the compiled formula should be.

#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "core/evaluator/FormulaMath.h"

namespace qv::test {

struct TableShape {
    char Letter;
    int Rows;
    int Columns;
};
// A position in this array is the table number used by nodes, targets and the spans given to
// Evaluate. The sizes also fix where each table starts once all are laid end to end: A has 3 * 2 =
// 6 cells and B has 5 * 5 = 25, so B starts at value 7 and C at 32. The test holds those starts in
// kFirstValue, so change both together.
inline constexpr TableShape kTreeTables[] = {{'A', 3, 2}, {'B', 5, 5}, {'C', 4, 1}};

// One struct serves all kinds, and only the fields marked for the node's kind mean anything. A
// node owns its children: Binary has both, Unary only the left, and the other kinds neither. The
// owning pointers make nodes movable but not copyable.
struct TreeNode {
    enum Kind { Number, Cell, Range, Period, Binary, Unary } kind = Number;
    double value = 0;          // Number
    std::string text;          // Number: as written
    int table = 0;             // Cell, Range: index into kTreeTables
    int row = 1, column = 1;   // Cell; Range: the first end
    int row2 = 1, column2 = 1; // Range: the last end
    std::string op;            // Binary, Unary: as written ("AND", "<>", "-", "ABS", ...)
    std::unique_ptr<TreeNode> left, right;
};

// A formula: an IF chain of conditions and branches, or one expression. Compute formulas
// (`targets`) give each branch a target cell.
struct TreeFormula {
    struct Branch {
        std::unique_ptr<TreeNode> condition;  // none for the last ELSE or a plain formula
        std::unique_ptr<TreeNode> value;
        int targetTable = 0, targetRow = 1, targetColumn = 1;
    };
    std::vector<Branch> branches;
    bool elseAtEnd = true;  // the chain ends with an ELSE branch
};

// The engine's state runs through the whole object: one extra draw anywhere changes the formulas
// and values that follow for the same seed. Writing the same formula twice may give different
// texts, because optional brackets are drawn too, but both mean the same tree.
class TreeGenerator {
public:
    explicit TreeGenerator(unsigned seed, int period) : random_(seed), period_(period) {}

    std::unique_ptr<TreeNode> Expression(int depth) {
        auto node = std::make_unique<TreeNode>();
        // Picks 0 to 3 are leaves, so a depth of 0 or less can only end the branch and the
        // recursion stops. Above that, 4 picks in 10 are leaves, 5 are binary and 1 is unary.
        const int pick = Below(depth <= 0 ? 4 : 10);
        if (pick == 0) {
            node->kind = TreeNode::Number;
            static const char* const numbers[] = {"0", "1", "2", "3", "0.5", "2.5", "10", "0.00001", "1.004", "100"};
            node->text = numbers[Below(10)];
            // The value is read back from the written digits, so tree and text start from the same
            // number.
            node->value = std::strtod(node->text.c_str(), nullptr);
        } else if (pick == 1 || pick == 2) {
            node->kind = TreeNode::Cell;
            node->table = Below(3);
            node->row = 1 + Below(kTreeTables[node->table].Rows);
            node->column = 1 + Below(kTreeTables[node->table].Columns);
        } else if (pick == 3) {
            // A period of 0 never yields a Period node; such a generator always makes a range
            // here.
            if (period_ != 0 && Below(2) == 0) {
                node->kind = TreeNode::Period;
            } else {
                node->kind = TreeNode::Range;
                node->table = Below(3);
                const TableShape& t = kTreeTables[node->table];
                // A range runs along one row or down one column, never over a block. A table with
                // a single column always takes the second way.
                if (t.Columns > 1 && Below(2) == 0) {
                    node->row = node->row2 = 1 + Below(t.Rows);
                    node->column = 1 + Below(t.Columns);
                    // The last end is drawn from the first end onwards, so it neither precedes it
                    // nor leaves the table. In B with column 4, Below(2) gives 4 or 5; equal ends
                    // make a range of one cell.
                    node->column2 = node->column + Below(t.Columns - node->column + 1);
                } else {
                    node->column = node->column2 = 1 + Below(t.Columns);
                    node->row = 1 + Below(t.Rows);
                    node->row2 = node->row + Below(t.Rows - node->row + 1);
                }
            }
        } else if (pick <= 8) {
            static const char* const binary[] = {"+", "-", "*", "/", "^", "!", "=", "<>", ">", "<", ">=", "<=", "AND", "OR"};
            node->kind = TreeNode::Binary;
            node->op = binary[Below(14)];
            node->left = Expression(depth - 1);
            node->right = Expression(depth - 1);
        } else {
            static const char* const unary[] = {"-", "NOT", "ABS", "INT"};
            node->kind = TreeNode::Unary;
            node->op = unary[Below(4)];
            node->left = Expression(depth - 1);
        }
        return node;
    }

    TreeFormula Formula(bool compute) {
        TreeFormula formula;
        // Two formulas in three are a plain expression; the others have 1 to 3 conditions. The
        // loop below runs once more than this count, to make the branch without a condition.
        const int branches = Below(3) == 0 ? 1 + Below(3) : 0;
        for (int b = 0; b <= branches; ++b) {
            TreeFormula::Branch branch;
            if (b < branches) {
                branch.condition = Expression(2);
            }
            branch.value = Expression(3);
            branch.targetTable = Below(3);
            branch.targetRow = 1 + Below(kTreeTables[branch.targetTable].Rows);
            branch.targetColumn = 1 + Below(kTreeTables[branch.targetTable].Columns);
            formula.branches.push_back(std::move(branch));
        }
        formula.elseAtEnd = branches == 0 || Below(3) != 0;
        // Dropping the last branch happens only when there are conditions, so at least one branch
        // always remains. This is the only way a formula can come to give no result.
        if (!formula.elseAtEnd) {
            formula.branches.pop_back();
        }
        (void)compute;
        // Targets are drawn for plain formulas too, so the flag changes neither the tree nor the
        // sequence of draws.
        return formula;
    }

    // The text of a formula; `compute` writes each branch as "target = value".
    std::string Write(const TreeFormula& formula, bool compute) {
        std::string text;
        for (std::size_t b = 0; b < formula.branches.size(); ++b) {
            const TreeFormula::Branch& branch = formula.branches[b];
            std::string value = Write(*branch.value, 0);
            if (compute) {
                // The value may itself hold a comparison, as in A(1,1)=B(1,1) = 2. The first sign
                // sets the target and the later one compares.
                value = CellText(branch.targetTable, branch.targetRow, branch.targetColumn) + "=" + value;
            }
            if (branch.condition) {
                text += (b > 0 ? " ELSE IF " : "IF ") + Write(*branch.condition, 0) + " THEN " + value;
            } else {
                text += (b > 0 ? " ELSE " : "") + value;
            }
        }
        return text;
    }

    // `outer` is the lowest level that may stand here without brackets. Operators have levels 0 to
    // 6, and 7 marks everything that holds together by itself.
    std::string Write(const TreeNode& node, int outer) {
        std::string text;
        int level = 7;
        switch (node.kind) {
            case TreeNode::Number: text = node.text; break;
            case TreeNode::Cell: text = CellText(node.table, node.row, node.column); break;
            case TreeNode::Period: text = "?"; break;
            case TreeNode::Range:
                // A range stands alone in brackets: it expands into a bracketed sum.
                text = "(" + CellText(node.table, node.row, node.column) + "&" +
                       CellText(node.table, node.row2, node.column2) + ")";
                break;
            case TreeNode::Unary: {
                // Level 7 already brackets a binary operand, and the next lines bracket whatever
                // is not an atom, so NOT over a sum gets two pairs.
                const std::string operand = Write(*node.left, 7);
                const bool atom = node.left->kind == TreeNode::Number || node.left->kind == TreeNode::Cell ||
                                  node.left->kind == TreeNode::Period;
                text = node.op + (node.op == "-" ? "" : " ") + (atom ? operand : "(" + operand + ")");
                break;
            }
            case TreeNode::Binary:
                level = LevelOf(node.op);
                // Asking one level more of the right side keeps grouping from the left. For a - (b
                // - c) the inner minus has level 4 but 5 is asked, so it is bracketed; (a - b) - c
                // needs no brackets.
                text = Write(*node.left, level) + " " + node.op + " " + Write(*node.right, level + 1);
                break;
        }
        // One time in eight, brackets that change nothing are added inside an expression. An
        // outermost expression, with `outer` 0, never gets them.
        if (level < outer || (outer > 0 && Below(8) == 0)) {
            text = "(" + text + ")";
        }
        return text;
    }

    // The formula's result as the evaluator should give it: none (a false IF without ELSE), or
    // the value of the branch taken and that branch's target.
    struct Outcome {
        bool none = false;
        double value = 0;
        // Points into the formula that was evaluated, so that formula must outlive the outcome and
        // keep its branches unchanged.
        const TreeFormula::Branch* branch = nullptr;
    };
    Outcome Evaluate(const TreeFormula& formula, std::span<const std::span<const double>> tables) const {
        for (const TreeFormula::Branch& branch : formula.branches) {
            if (!branch.condition) {
                return {false, Evaluate(*branch.value, tables), &branch};
            }
            // Any value other than zero counts as true, including NaN, since NaN compares unequal
            // to 0.
            if (Evaluate(*branch.condition, tables) != 0.0) {
                return {false, Evaluate(*branch.value, tables), &branch};
            }
        }
        return {true, 0, nullptr};
    }

    double Evaluate(const TreeNode& node, std::span<const std::span<const double>> tables) const {
        switch (node.kind) {
            case TreeNode::Number: return node.value;
            case TreeNode::Cell: return CellValue(tables, node.table, node.row, node.column);
            case TreeNode::Period: return period_;
            case TreeNode::Range: {
                double sum = 0;
                for (int r = node.row; r <= node.row2; ++r) {
                    for (int c = node.column; c <= node.column2; ++c) {
                        // The first cell is taken as it is instead of being added to 0, which
                        // would turn -0.0 into 0.0. Additions then go in reading order, as the
                        // rounding of a sum depends on it.
                        sum = r == node.row && c == node.column ? CellValue(tables, node.table, r, c)
                                                                : sum + CellValue(tables, node.table, r, c);
                    }
                }
                return sum;
            }
            case TreeNode::Unary: {
                const double x = Evaluate(*node.left, tables);
                if (node.op == "-") return -x;
                if (node.op == "NOT") return FormulaTruth(x == 0.0);
                if (node.op == "ABS") return std::fabs(x);
                return std::floor(x + kFormulaIntHalf);
            }
            case TreeNode::Binary: break;
        }
        const double l = Evaluate(*node.left, tables);
        const double r = Evaluate(*node.right, tables);
        const std::string& op = node.op;
        if (op == "+") return l + r;
        if (op == "-") return l - r;
        if (op == "*") return l * r;
        if (op == "/") return DivideOrZero(l, r, kFormulaSmallestDivisor);
        if (op == "^") return RaiseToPower(l, r);
        if (op == "!") return TakeRoot(l, r);
        if (op == "=") return FormulaTruth(std::fabs(l - r) < kFormulaEqualWithin);
        // Not the exact opposite of "=": a difference of exactly the tolerance, or NaN, makes both
        // false. The ordering comparisons below use no tolerance, so two close numbers can be both
        // "=" and ">".
        if (op == "<>") return FormulaTruth(std::fabs(l - r) > kFormulaEqualWithin);
        if (op == ">") return FormulaTruth(l > r);
        if (op == "<") return FormulaTruth(l < r);
        if (op == ">=") return FormulaTruth(l >= r);
        if (op == "<=") return FormulaTruth(l <= r);
        if (op == "AND") return FormulaTruth(l != 0.0 && r != 0.0);
        return FormulaTruth(l != 0.0 || r != 0.0);
    }

    // For example, B(2,3) is (2 - 1) * 5 + 3 = 8. Callers needing a place counted from 0 subtract
    // 1.
    static int CellIndex(int table, int row, int column) { return (row - 1) * kTreeTables[table].Columns + column; }

    static std::string CellText(int table, int row, int column) {
        const TableShape& t = kTreeTables[table];
        // A floating table's cell is written by its column alone now and then.
        if (t.Columns == 1 && column == 1 && row % 2 == 0) {
            return std::string(1, t.Letter) + "(" + std::to_string(row) + ")";
        }
        return std::string(1, t.Letter) + "(" + std::to_string(row) + "," + std::to_string(column) + ")";
    }

    // Needs n above 0 and gives 0 to n - 1. Taking the remainder directly keeps the draws the same
    // across standard libraries, which the library's distributions do not promise.
    int Below(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
    std::mt19937& Random() { return random_; }

private:
    // From loosest to tightest; "^" and "!" fall through to 6. A new operator needs its level here
    // and its own case in Evaluate, where an unmatched one is treated as OR.
    static int LevelOf(const std::string& op) {
        if (op == "OR") return 0;
        if (op == "AND") return 1;
        if (op == "=" || op == "<>") return 2;
        if (op == ">" || op == "<" || op == ">=" || op == "<=") return 3;
        if (op == "+" || op == "-") return 4;
        if (op == "*" || op == "/") return 5;
        return 6;
    }

    static double CellValue(std::span<const std::span<const double>> tables, int table, int row, int column) {
        const std::span<const double> cells = tables[static_cast<std::size_t>(table)];
        const int index = CellIndex(table, row, column);
        // A cell beyond the given values reads as 0. Only the running number is checked, not the
        // column, and `tables` must have an entry for the table asked for.
        return index >= 1 && static_cast<std::size_t>(index) <= cells.size() ? cells[static_cast<std::size_t>(index - 1)]
                                                                              : 0.0;
    }

    std::mt19937 random_;
    int period_;
};

}  // namespace qv::test
