// Generated row and column commands. Property: a command's expression tree, written as a command
// and run over a grid, leaves the cells the tree itself computes index by index. Difference:
// commands without comparisons or "?" leave the same cells in both dialects.

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "aggregation/core/rowcol/THLYS.h"
#include "core/context/TaskContext.h"
#include "core/evaluator/FormulaMath.h"
#include "core/layout/FieldValue.h"
#include "testing/MachineRoot.h"
#include "testing/SampleSize.h"

namespace qv {
namespace {

// The two sizes differ on purpose: a command that swaps rows and columns, or a list run to the
// wrong limit, then shows up as wrong cells or a refusal instead of passing by symmetry.
constexpr int kRows = 6;
constexpr int kColumns = 5;

// One part of an expression tree, which owns its operands. Only a D reference uses both a and b;
// for H and L the other coordinate is the index the command is running at. Negate keeps its single
// operand in left, and right stays null.
struct Node {
    enum Kind { Reference, Constant, Range, Binary, Negate } kind = Constant;
    int a = 1, b = 1;  // Reference: row, column or cell; Range: the two ends
    double value = 0;
    std::string text;  // Constant, Binary: as written
    std::unique_ptr<Node> left, right;
};

class CommandTrees {
public:
    CommandTrees(unsigned seed, bool comparisons) : random_(seed), comparisons_(comparisons) {}

    // A draw from 0 to n - 1; n must be at least 1. Expressions, spelling and targets draw from
    // this one sequence, so an added or dropped draw changes each later command of a seed.
    int Below(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

    // kind: 'H', 'L' or 'D'.
    std::unique_ptr<Node> Expression(char kind, int depth) {
        auto node = std::make_unique<Node>();
        const int limit = kind == 'H' ? kRows : kColumns;
        // At depth 0 just picks 0 to 2 remain, which are leaves, so the recursion ends. Above
        // that, 0 and 1 give a reference, 2 a constant, 3 a range, 4 to 7 a binary operator and 8
        // a negation. A D command has no ranges: its pick 3 falls through to the binary branch.
        const int pick = Below(depth <= 0 ? 3 : 9);
        if (pick <= 1) {
            node->kind = Node::Reference;
            node->a = 1 + Below(kind == 'L' ? kColumns : kRows);
            node->b = 1 + Below(kColumns);
        } else if (pick == 2) {
            // "0" and "0.0001" are there to meet the smallest-divisor rule, and "-2" to put a sign
            // inside the brackets.
            static const char* const constants[] = {"0", "1", "2.5", "0.0001", "3", "-2", "10"};
            node->kind = Node::Constant;
            node->text = constants[Below(7)];
            node->value = std::strtod(node->text.c_str(), nullptr);
        } else if (pick == 3 && kind != 'D') {
            node->kind = Node::Range;
            node->a = 1 + Below(limit);
            // Keeps a <= b <= limit. With limit 6 and a = 4, Below(3) adds 0 to 2, so b is 4 to 6;
            // with a = 6 the argument is still 1, never 0.
            node->b = node->a + Below(limit - node->a + 1);
        } else if (pick <= 7) {
            static const char* const plain[] = {"+", "-", "*", "/", "^", "!"};
            static const char* const all[] = {"+", "-", "*", "/", "^", "!", "=", "<>", ">", "<", ">=", "<="};
            node->kind = Node::Binary;
            node->text = comparisons_ ? all[Below(12)] : plain[Below(6)];
            node->left = Expression(kind, depth - 1);
            node->right = Expression(kind, depth - 1);
        } else {
            node->kind = Node::Negate;
            node->left = Expression(kind, depth - 1);
        }
        return node;
    }

    // Writes the tree with the parentheses its shape needs. outer is the lowest level that may
    // stand bare at this place: 0 lets any text stand, 6 just atoms, negations and ranges. Writing
    // also draws random numbers, so the same tree can be spelled differently the next time.
    std::string Write(const Node& node, char kind, int outer) {
        std::string text;
        int level = 6;
        switch (node.kind) {
            case Node::Reference:
                text = kind == 'D' ? std::to_string(node.a) + "." + std::to_string(node.b) : std::to_string(node.a);
                break;
            case Node::Constant: text = "[" + node.text + "]"; break;
            // A range carries its own parentheses, which is why it can keep level 6 and stand
            // beside any operator.
            case Node::Range: text = "(" + std::to_string(node.a) + "&" + std::to_string(node.b) + ")"; break;
            case Node::Negate: {
                const bool atom = node.left->kind == Node::Reference || node.left->kind == Node::Constant;
                // An operand that is no atom gets its parentheses here, so it is written with
                // outer 0 to avoid a second pair. The negation itself stays at level 6: a negated
                // left operand of "^" is written "-3^[2]" and must be read as (-3)^2.
                text = "-" + (atom ? Write(*node.left, kind, 6) : "(" + Write(*node.left, kind, 0) + ")");
                break;
            }
            case Node::Binary:
                level = LevelOf(node.text);
                // Operators of one level group from the left, so the right operand must sit one
                // level higher. (1-2)-3 is written "1-2-3", while the tree 1-(2-3) has its inner
                // "-" at level 3 against outer 4 and keeps its parentheses.
                text = Write(*node.left, kind, level) + node.text + Write(*node.right, kind, level + 1);
                break;
        }
        // Besides the needed parentheses, about one operand in eight gets a pair it could do
        // without, to try the parser on them. The whole expression, at outer 0, gets none.
        if (level < outer || (outer > 0 && Below(8) == 0)) {
            text = "(" + text + ")";
        }
        return text;
    }

    // The value of the tree at `current` (a column for H, a row for L, none for D).
    double Evaluate(const Node& node, char kind, const std::vector<std::vector<double>>& grid, int current) const {
        // Indexes are 1-based, as in the commands. For H, a is the row and current the column; for
        // L, a is the column and current the row; D takes both from the node.
        const auto cell = [&](int a, int b) {
            return kind == 'H' ? grid[a - 1][current - 1] : kind == 'L' ? grid[current - 1][a - 1] : grid[a - 1][b - 1];
        };
        switch (node.kind) {
            case Node::Reference: return cell(node.a, node.b);
            case Node::Constant: return node.value;
            case Node::Range: {
                double sum = 0;
                // Passing 0 for b is sound just because D expressions hold no ranges: H and L
                // ignore b, while D would index column -1.
                for (int k = node.a; k <= node.b; ++k) sum += cell(k, 0);
                return sum;
            }
            case Node::Negate: return -Evaluate(*node.left, kind, grid, current);
            case Node::Binary: break;
        }
        const double l = Evaluate(*node.left, kind, grid, current);
        const double r = Evaluate(*node.right, kind, grid, current);
        const std::string& op = node.text;
        if (op == "+") return l + r;
        if (op == "-") return l - r;
        if (op == "*") return l * r;
        // Division, power and root call shared helpers instead of repeating their rules, so what
        // is tested here is grouping, operand order and cell choice.
        if (op == "/") return DivideOrZero(l, r, kRowColSmallestDivisor);
        if (op == "^") return RaiseToPower(l, r);
        if (op == "!") return TakeRoot(l, r);
        // "=" and "<>" work within a tolerance, while the four order relations below compare
        // exactly. Two values a hair apart can therefore be both "=" and ">".
        if (op == "=") return FormulaTruth(std::fabs(l - r) < kFormulaEqualWithin);
        if (op == "<>") return FormulaTruth(std::fabs(l - r) > kFormulaEqualWithin);
        if (op == ">") return FormulaTruth(l > r);
        if (op == "<") return FormulaTruth(l < r);
        if (op == ">=") return FormulaTruth(l >= r);
        return FormulaTruth(l <= r);
    }

private:
    // Binding strength, loosest first; it has to match the dialect's grammar. "1<>2>3" groups as
    // 1<>(2>3), and "1>2+3" as 1>(2+3). Write relies on the levels running from 1 to 5, below the
    // 6 of an atom.
    static int LevelOf(const std::string& op) {
        if (op == "=" || op == "<>") return 1;
        if (op == ">" || op == "<" || op == ">=" || op == "<=") return 2;
        if (op == "+" || op == "-") return 3;
        if (op == "*" || op == "/") return 4;
        return 5;
    }

    std::mt19937 random_;
    bool comparisons_;
};

struct Grid {
    explicit Grid(std::mt19937& random) : values(kRows, std::vector<double>(kColumns)) {
        for (auto& row : values) {
            // Whole numbers from -5 to 15. The cast comes before the subtraction because the
            // remainder is unsigned and would wrap below zero.
            for (double& v : row) v = static_cast<int>(random() % 21) - 5;
        }
    }
    // The pointers lead into this grid's own rows. They are built on request and not kept as a
    // member, so a copied grid never points at the cells of its source.
    std::vector<double*> Pointers() {
        std::vector<double*> pointers;
        for (auto& row : values) pointers.push_back(row.data());
        return pointers;
    }
    std::vector<std::vector<double>> values;
};

// A command for a random target and list: "H3{1,4~5}=" and the expression's text.
struct Command {
    char kind;
    int target, targetColumn;
    // The indexes the command runs over, in rising order and without repeats: columns for H, rows
    // for L. It is filled for D too, but plays no part there.
    std::vector<int> list;
    std::string text;
};

Command MakeCommand(CommandTrees& trees, const Node& expression, char kind) {
    Command command{kind, 1 + trees.Below(kind == 'L' ? kColumns : kRows), 1 + trees.Below(kColumns), {}, {}};
    const int limit = kind == 'H' ? kColumns : kRows;
    std::string list;
    for (int i = 1; i <= limit; ++i) {
        if (trees.Below(3) != 0) {
            command.list.push_back(i);
            list += (list.empty() ? "" : ",") + std::to_string(i);
        }
    }
    // Leaving the braces out means every index, so the list is refilled with all of them while its
    // text is emptied. An empty draw must come this way too.
    if (command.list.empty() || trees.Below(4) == 0) {
        command.list.clear();
        for (int i = 1; i <= limit; ++i) command.list.push_back(i);
        list.clear();
    }
    const std::string target = kind == 'D' ? std::to_string(command.target) + "." + std::to_string(command.targetColumn)
                                           : std::to_string(command.target);
    // The list follows the expression, as in "H3=1+2{1,4}". A D command names a single cell and
    // takes no list.
    command.text = std::string(1, kind) + target + "=" + trees.Write(expression, kind, 0) +
                   (kind == 'D' || list.empty() ? "" : "{" + list + "}");
    return command;
}

class AggRowColTreesTest : public test::MachineRootTest {};

TEST_F(AggRowColTreesTest, CommandsLeaveTheCellsTheirTreesCompute) {
    // Commands and grids draw from separate generators, so a change to how grids are filled leaves
    // the commands of this seed as they were.
    CommandTrees trees(81050, true);
    std::mt19937 random(7);
    int run = 0;
    const int rounds = test::SampleSize({.deep = 20000, .everyday = 3000, .sanitized = 1000});
    for (int i = 0; i < rounds; ++i) {
        const char kind = "HLD"[trees.Below(3)];
        const auto expression = trees.Expression(kind, 3);
        const Command command = MakeCommand(trees, *expression, kind);
        Grid grid(random);
        std::vector<std::vector<double>> expected = grid.values;
        // Index by index, each stored value rounded to whole numbers (no decimals given).
        const auto store = [&](int row, int column, double value) {
            const double rounded = RoundToDecimals(value, 0);
            // An infinite or NaN result, which a power can give, is expected to be stored as 0.
            expected[row - 1][column - 1] = std::isfinite(rounded) ? rounded : 0.0;
        };
        if (kind == 'D') {
            store(command.target, command.targetColumn, trees.Evaluate(*expression, kind, expected, 0));
        }
        for (int current : kind == 'D' ? std::vector<int>{} : command.list) {
            const double value = trees.Evaluate(*expression, kind, expected, current);
            if (kind == 'H') store(command.target, current, value);
            else store(current, command.target, value);
        }
        sumbrant::THLYS thlys;
        std::string text = command.text;
        std::string out;
        SCOPED_TRACE(command.text);
        // Columns come before rows in this call; both are int, so a swap would still compile.
        if (sumbrant::PrepareAggRowColOperation(thlys, text, out, kColumns, kRows, 2) != 1) {
            ASSERT_EQ(thlys.Error(), 10);  // only the stack or the output's room may refuse it
            continue;
        }
        ++run;
        std::vector<double*> rows = grid.Pointers();
        ASSERT_EQ(sumbrant::ExecuteAggRowColOperation(thlys, rows, {}, {}), 0);
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                const double got = grid.values[r][c];
                const double want = expected[r][c];
                ASSERT_TRUE(got == want || (std::isnan(got) && std::isnan(want))) << r + 1 << "." << c + 1 << ": " << got
                                                                                  << " against " << want;
            }
        }
    }
    // Keeps the skipped refusals from hollowing out the test: of 3000 rounds, more than 2500 must
    // have run.
    EXPECT_GT(run, rounds * 5 / 6);
}

TEST_F(AggRowColTreesTest, BothDialectsLeaveTheSameCells) {
    CommandTrees trees(33, false);
    std::mt19937 random(11);
    const int rounds = test::SampleSize({.deep = 20000, .everyday = 3000, .sanitized = 1000});
    for (int i = 0; i < rounds; ++i) {
        const char kind = "HLD"[trees.Below(3)];
        const auto expression = trees.Expression(kind, 3);
        const Command command = MakeCommand(trees, *expression, kind);
        Grid aggregation(random);
        // Copied before either run, so both dialects start from equal cells.
        Grid unit = aggregation;
        sumbrant::THLYS aggThlys;
        THLYS unitThlys;
        std::string aggText = command.text;
        std::string unitText = command.text;
        std::string aggOut;
        std::string unitOut;
        SCOPED_TRACE(command.text);
        const int aggOk = sumbrant::PrepareAggRowColOperation(aggThlys, aggText, aggOut, kColumns, kRows, 2);
        const bool unitOk = unitThlys.PrepareOperation(unitText, unitOut, kColumns, kRows, 2);
        // Just one difference is let through: error 10 here on a command the unit dialect accepts.
        // The reverse, or another error code, fails the assertion below.
        if (aggOk != 1 && aggThlys.Error() == 10 && unitOk) {
            continue;  // past the aggregation dialect's stack
        }
        ASSERT_EQ(aggOk == 1, unitOk);
        if (!unitOk) continue;
        // The compiled texts must agree as well, not just the cells they leave.
        ASSERT_EQ(aggOut, unitOut);
        std::vector<double*> aggRows = aggregation.Pointers();
        std::vector<double*> unitRows = unit.Pointers();
        EXPECT_EQ(sumbrant::ExecuteAggRowColOperation(aggThlys, aggRows, {}, {}), 0);
        // Success is 1 here but 0 in the aggregation call above.
        EXPECT_EQ(unitThlys.ExecuteOperation(unitRows, {}, {}), 1);
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                const double a = aggregation.values[r][c];
                const double u = unit.values[r][c];
                ASSERT_TRUE(a == u || (std::isnan(a) && std::isnan(u)));
            }
        }
    }
}

}  // namespace
}  // namespace qv
