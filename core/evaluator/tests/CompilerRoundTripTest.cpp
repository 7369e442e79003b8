// Formulas compiled by the compiler and run by the evaluator: the two agree on the compiled text.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/context/TaskContext.h"
#include "core/evaluator/BdsQz.h"
#include "core/evaluator/tests/EvaluatorFixture.h"
#include "core/formula/cffx.h"
#include "testing/MachineRoot.h"

namespace qv {
namespace {

// Takes formulas from source text to a checked value, so a mismatch in the compiled text between
// compiler and evaluator shows up as a failed compile or a wrong result. The fixture gives the
// compiler a 2 x 2 table A and the evaluator one enterprise record holding 10, 2.5, -4 and 0.
// Compile turns source into compiled text, and Evaluate runs that text on the record and leaves
// the outcome in the shared result. The estimation test skips the record and runs on a plain array
// of cells.
constexpr int kFirstValue = test::kCodeFields + 1;

class CompilerRoundTripTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        Context().CurrentTask.Year = "2004";
        Context().CurrentTask.PeriodKind = kPeriodMonthly;
        Context().CurrentPeriod = 5;
        // Cells are numbered row by row, so A(r,c) is value (r-1)*2+c: A(2,1) reads value 3, which
        // is -4, and A(2,2) is value 4.
        compiler.Tables[0] = {2, 2, 1};  // table A: 2 x 2, values 1 to 4
        compiler.CodeFields[0] = {8, 0};
        compiler.CodeFields[1] = {8, 0};
        compiler.CodeFields[2] = {10, 0};
        compiler.FormulaUse = kPerUnitFormulaUse;
        compiler.EstimationRows = 3;
        compiler.EstimationColumns = 2;
        compiler.EstimationType = 'X';
        record.Code(1, "abc").Code(2, "XABCY").Code(3, "1234567");
        record.Value(1, 10).Value(2, 2.5).Value(3, -4).Value(4, 0);
        bdsqz.SetYear(2004);  // the evaluator was made before the task context was set
        bdsqz.SetPeriod(5);
    }

    // A failed compile is reported but does not stop the test, because gtest's ASSERT macros need
    // a void function; the text is returned either way.
    std::string Compile(std::string source, int kind) {
        std::string output;
        EXPECT_EQ(compiler.CompileFormula(source, output, kind), 1) << source << " error " << compiler.ErrorState();
        return output;
    }

    int Evaluate(const std::string& source, int kind, int mode = 0) {
        return bdsqz.EvaluateFormula(Compile(source, kind), record.Bytes(), result, mode, kFirstValue,
                                     static_cast<int>(fields.size()), fields);
    }

    cffx compiler;
    std::vector<FieldDescriptor> fields = test::EnterpriseLayout(4);
    // Built from fields, so it has to be declared after them: members are initialised in
    // declaration order.
    test::EnterpriseRecord record{fields};
    BdsQz bdsqz;
    FormulaResult result;
};

TEST_F(CompilerRoundTripTest, Conditions) {
    const struct {
        const char* source;
        int truth;
    } cases[] = {
        {"A(1,1)>0", -1},
        {"A(1,1)=A(1,2)*4", -1},
        {"A(1,1)<>A(1,2)*4", 0},
        {"ABS(A(2,1))=4 AND NOT A(2,2)", -1},
        {"A(2,1)>=0 OR A(2,2)<=0", -1},
        {"-A(1,1)>0", 0},
        {"A(1,1)--1>10", -1},
        {"INT(A(1,2))=3", -1},
        {"Z2=\"abc\"", -1},
        {"Z1=\"ABC\"", -1},
        {"L$(Z3,2)=\"12\"", -1},
        {"R$(Z3,3)=\"567\"", -1},
        {"VAL(Z3)>1000000", -1},
        {"?=5", -1},
        {"A(1,1)^2=100", -1},
        {"A(1,1)!2>3.16 AND A(1,1)!2<3.17", -1},
        {"IF A(1,1)>0 THEN A(1,2)>2 ELSE A(1,2)<0", -1},
        {"IF A(2,1)>0 THEN A(1,2)>2 ELSE IF A(2,2)=0 THEN A(1,1)=10 ELSE A(1,1)=0", -1},
    };
    // Truth is -1 and falsehood 0. A(1,1)--1>10 computes 10-(-1)=11 and holds, and the root 10!2
    // is about 3.162, between 3.16 and 3.17.
    for (const auto& c : cases) {
        ASSERT_EQ(Evaluate(c.source, kConditionFormula, kLogicalMode), kResultInteger) << c.source;
        EXPECT_EQ(result.Integer, c.truth) << c.source;
    }
}

TEST_F(CompilerRoundTripTest, ComputeAndValueFormulas) {
    ASSERT_EQ(Evaluate("A(2,2)=A(1,1)+A(1,2)", kComputeFormula), kResultNumber);
    EXPECT_DOUBLE_EQ(result.Number, 12.5);
    EXPECT_EQ(result.Target, 4);
    ASSERT_EQ(Evaluate("IF A(1,1)>0 THEN A(2,2)=1 ELSE A(2,2)=0", kComputeFormula), kResultNumber);
    EXPECT_DOUBLE_EQ(result.Number, 1);
    EXPECT_EQ(result.Target, 4);
    // The & adds here: 10 and 2.5 give 12.5.
    ASSERT_EQ(Evaluate("A(1,1)&A(1,2)", kValueFormula), kResultNumber);
    EXPECT_DOUBLE_EQ(result.Number, 12.5);
    ASSERT_EQ(Evaluate("A-1(1,1)+1", kValueFormula), kResultNumber);
    EXPECT_DOUBLE_EQ(result.Number, 1) << "no database of the previous period";
    ASSERT_EQ(Evaluate("M$(Z3,2,3)", kValueFormula), kResultText);
    EXPECT_EQ(result.TextView(), "234");
}

TEST_F(CompilerRoundTripTest, EstimationCompute) {
    std::vector<double> cells = {1, 2, 3, 4, 5, 6};  // 3 x 2
    ASSERT_EQ(bdsqz.EvaluateOnMatrix(Compile("ST(3,2)=ST(1,2)*ST(2,1)", kAreaComputeFormula), cells, result, 2), 1);
    EXPECT_DOUBLE_EQ(result.Number, 6);
    EXPECT_EQ(result.Target, 3);
    EXPECT_EQ(result.TargetColumn, 2);
    // Between two cells the colon exchanges them in place. In the row-major array ST(1,1) is
    // cells[0] and ST(2,1) is cells[2], so 1 and 3 change places, and the return of 0 leaves the
    // caller nothing to store.
    EXPECT_EQ(bdsqz.EvaluateOnMatrix(Compile("ST(1,1):ST(2,1)", kAreaComputeFormula), cells, result, 2), 0);
    EXPECT_DOUBLE_EQ(cells[0], 3);
    EXPECT_DOUBLE_EQ(cells[2], 1);
}

}  // namespace
}  // namespace qv
