// Formula text -> compiled text or error state, over every kind of formula.

#include <string>

#include "core/formula/tests/FormulaFixture.h"
#include "core/messages/FormulaError.h"
#include "platform/text/Gb2312.h"
#include "testing/MessageScript.h"

namespace qv {
namespace {

using test::FormulaFixture;

// Checks single formulas by exact output: Compile gives either the readable compiled text or
// "error N", and one string comparison covers both. Compiled text is postfix, with operands ahead
// of their operator and items parted by a bar. Tables of Case go through Run under the fixture's
// settings; tests that change the task or scope, or look at the caller's string, call the fixture
// or the compiler directly. The last test follows an error state into the message shown to the
// user.
struct Case {
    // Kinds 4 and 5 are the area formulas: 4 takes AA cells beside table elements, 5 takes ST
    // cells only.
    int kind;
    const char* source;
    const char* expected;  // readable compiled text, or "error N"
};

class CompilerTest : public FormulaFixture {
protected:
    void Run(std::initializer_list<Case> cases) {
        for (const Case& c : cases) {
            // EXPECT lets the remaining cases run after a mismatch, so the message has to name
            // kind and source.
            EXPECT_EQ(Compile(c.source, c.kind), c.expected) << "kind " << c.kind << ": " << c.source;
        }
    }
};

// The same sign compiles differently by kind: = stays a comparison in kind 1 but becomes the
// assignment : in kind 2, and a written : in kind 5 becomes the exchange ~.
TEST_F(CompilerTest, ExamplesCompileExactly) {
    Run({
        {1, "A(1,1)>0", "[#001]|[0]|>"},
        {2, "A(1,3)=A(1,1)+A(1,2)", "[#003]|[#001]|[#002]|+|:"},
        {2, "IF A(1,1)>0 THEN A(1,2)=1 ELSE A(1,2)=0",
         "[#001]|[0]|>||{IF}|[#002]|[1]|:|{THEN}|[#002]|[0]|:|{ELSE}"},
        {5, "ST(1,1):ST(2,1)", "[AA(1,1)]|[AA(2,1)]|~"},
    });
}

TEST_F(CompilerTest, EmptyAndBlankFormulasSucceedEmpty) {
    Run({{1, "", ""}, {2, "   ", ""}, {4, " ", ""}});
}

TEST_F(CompilerTest, SourceAndTextConstantsAreUpperCased) {
    std::string source = "z1=\"abc d\" and a(1,1)>=0";
    std::string output;
    ASSERT_EQ(cx.CompileFormula(source, output, kConditionFormula), 1);
    EXPECT_EQ(source, "Z1=\"ABC D\" AND A(1,1)>=0") << "the caller's text is upper-cased too";
    EXPECT_EQ(test::Readable(output), "[Z1]|[\"ABC D\"]|=|[#001]|[0]|{>=}|{AND}");
}

// An operator that binds tighter is emitted earlier: in A(1,1)=A(1,2)<A(1,3) the < comes before
// the =. Equal ranks group to the left, so the first minus of a double subtraction is emitted
// before the third operand.
TEST_F(CompilerTest, OperatorsAndPrecedence) {
    Run({
        {3, "A(1,1)+A(1,2)*A(1,3)", "[#001]|[#002]|[#003]|{*}|+"},
        {3, "(A(1,1)+A(1,2))/2", "[#001]|[#002]|+|[2]|{/}"},
        {3, "A(1,1)-A(1,2)-A(1,3)", "[#001]|[#002]|-|[#003]|-"},
        {1, "A(1,1)<>0", "[#001]|[0]|{<>}"},
        {1, "A(1,1)<=1 OR A(1,2)>=2 AND NOT A(1,3)",
         "[#001]|[1]|{<=}|[#002]|[2]|{>=}|[#003]|{NOT}|{AND}|{OR}"},
        {1, "A(1,1)=A(1,2)<A(1,3)", "[#001]|[#002]|[#003]|<|="},
        {3, "ABS(A(1,1))+INT A(1,2)", "[#001]|{ABS}|[#002]|{INT}|+"},
        {3, "A(1,1)^2!3", "[#001]|[2]|^|[3]|!"},
        {3, "A(1,1)^-2", "[#001]|[2]|{NEG}|^"},
        {3, "1.50+?", "[1.50]|[?]|+"},
        {3, "[#007]+1", "[#007]|[1]|+"},
    });
}

// A minus at the start, after an opening bracket or after a binary operator becomes {NEG}; in
// A(1,1)--1 the first subtracts and the second negates. After NOT, or ahead of an assignment
// target, it is refused.
TEST_F(CompilerTest, MinusIsUnaryWhereAnOperandIsExpected) {
    Run({
        {1, "-A(1,1)>0", "[#001]|{NEG}|[0]|>"},
        {3, "A(1,1)--1", "[#001]|[1]|{NEG}|-"},
        {3, "(-1)", "[1]|{NEG}"},
        {1, "NOT -A(1,1)", "error 2"},
        {2, "-A(1,1)=1", "error 2"},
    });
}

TEST_F(CompilerTest, TwoCharacterOperatorsMustBeWrittenTogether) {
    Run({{1, "A(1,1)< >0", "error 2"}, {1, "A(1,1)> =0", "error 2"}});
}

// A range becomes the sum of its cells as one group: in 1+A(2,1)&A(4,1) the cells 11, 21 and 31
// are added first and the outer + comes last. The ends must share table and row or column and run
// upwards. C(1,1)&C(1,500) fails once it is expanded, not as source.
TEST_F(CompilerTest, RangesExpandAlongARowOrAColumn) {
    Run({
        {3, "A(1,2)&A(1,4)", "[#002]|[#003]|+|[#004]|+"},
        {3, "1+A(2,1)&A(4,1)", "[1]|[#011]|[#021]|+|[#031]|+|+"},
        {3, "B(2)&B(3)", "[#106]|[#111]|+"},
        {5, "ST(1,1)=ST(2,1)&ST(4,1)", "[AA(1,1)]|[AA(2,1)]|[AA(3,1)]|+|[AA(4,1)]|+|:"},
        {1, "Z1=\"A&B\"", "[Z1]|[\"A&B\"]|="},
        {3, "A(1,2)&A(2,3)", "error 4"},
        {3, "A(1,2)&B(1,4)", "error 3"},
        {3, "A(1,4)&A(1,2)", "error 2"},
        {3, "A(1,2)&A(1,11)", "error 5"},
        {3, "&A(1,2)", "error 1"},
        {3, "C(1,1)&C(1,500)", "error 10"},
    });
}

// Kind 2 needs an assignment, kind 4 assigns only to AA cells, in THEN parts too, and an exchange
// in kind 5 takes two bare cells with nothing added.
TEST_F(CompilerTest, AssignmentsAndExchanges) {
    Run({
        {2, "A(1,1)", "error 7"},
        {2, "A(1,1)>0", "error 2"},
        {4, "AA(2,3)=A(1,1)*2", "[AA(2,3)]|[#001]|[2]|{*}|:"},
        {4, "A(1,1)=1", "error 8"},
        {4, "IF A(1,1)>0 THEN AA(1,1)=1 ELSE AA(1,1)=0",
         "[#001]|[0]|>||{IF}|[AA(1,1)]|[1]|:|{THEN}|[AA(1,1)]|[0]|:|{ELSE}"},
        {4, "IF A(1,1)>0 THEN A(1,1)=1", "error 8"},
        {5, "ST(1,1)=ST(1,2)+1", "[AA(1,1)]|[AA(1,2)]|[1]|+|:"},
        {5, "ST(1,1):ST(2,1)+1", "error 9"},
        {5, "ST(1,1):5", "error 9"},
        {5, "AA(1,1)=1", "error 10"},
    });
}

// A part that is an expression is followed by an empty item, hence the double bar; an assignment
// is not. ELSE IF nests the second chain inside the first ELSE, so such a formula ends with two
// {ELSE}. An IF directly after THEN or IF is refused.
TEST_F(CompilerTest, IfChains) {
    Run({
        {1, "IF A(1,1)>0 THEN A(1,2)>0", "[#001]|[0]|>||{IF}|[#002]|[0]|>||{THEN}"},
        {3, "IF A(1,1)>0 THEN A(1,2) ELSE IF A(1,1)<0 THEN A(1,3) ELSE A(1,4)",
         "[#001]|[0]|>||{IF}|[#002]||{THEN}|[#001]|[0]|<||{IF}|[#003]||{THEN}|[#004]||{ELSE}|{ELSE}"},
        {2, "IF A(1,1)>0 THEN A(1,2)=1 ELSE IF A(1,1)<0 THEN A(1,2)=2 ELSE A(1,2)=0",
         "[#001]|[0]|>||{IF}|[#002]|[1]|:|{THEN}|[#001]|[0]|<||{IF}|[#002]|[2]|:|{THEN}|[#002]|[0]|:|{ELSE}|{ELSE}"},
        {1, "IF A(1,1)>0", "error 12"},
        {1, "IF A(1,1)>0 ELSE 1", "error 12"},
        {1, "IF A(1,1)>0 THEN 1 THEN 2", "error 2"},
        {1, "IF A(1,1)>0 THEN IF A(1,2)>0 THEN 1 ELSE 2 ELSE 3", "error 12"},
        {1, "IF IF A(1,1)>0 THEN 1 ELSE 0 THEN 2", "error 12"},
        {1, "THEN A(1,1)>0", "error 12"},
        {1, "IF A(1,1)>0 THEN 1 ELSE", "error 2"},
        {1, "A(1,1)>0 IF 1", "error 2"},
        {1, "A(1,1)+IF", "error 2"},
    });
}

// A(1,X) has the shape of an element and fails only at its index pair, with 10; B() has three
// characters, one fewer than the shortest element, and stops at 18.
TEST_F(CompilerTest, ErrorStatesOfTheCompiler) {
    Run({
        {1, "(A(1,1)>0", "error 1"},
        {1, "A(1,1)+", "error 2"},
        {1, "Z1=\"ABC", "error 6"},
        {3, "A(1,X)", "error 10"},
        {3, "[12", "error 10"},
        {1, "A(1,1)>#", "error 18"},
        {1, "A(1,1)>:5", "error 18"},
        {3, "B()", "error 18"},
    });
}

TEST_F(CompilerTest, CurrentPeriodNeedsAPeriodicTask) {
    EXPECT_EQ(Compile("?=5", kConditionFormula), "[?]|[5]|=");
    SetTask(kPeriodAnnual, 0);
    EXPECT_EQ(Compile("?=5", kConditionFormula), "error 28");
}

// An unqualified element and MM count as period 0, 00 and -1 as the previous one; the formula
// fails when two different values are noted. On an annual task no periods are noted.
TEST_F(CompilerTest, PeriodsAndYearsOfOneFormulaMustAgree) {
    EXPECT_EQ(Compile("A(1,1)>A00(1,1)", kConditionFormula), "error 30");
    EXPECT_EQ(Compile("A03(1,1)>A03(1,2)", kConditionFormula), "[#001.03]|[#002.03]|>");
    EXPECT_EQ(Compile("A(1,1)>AMM(1,2)", kConditionFormula), "[#001]|[#002.MM]|>") << "MM is the current period";
    EXPECT_EQ(Compile("A00(1,1)>A-1(1,2)", kConditionFormula), "[#001.00]|[#002.-1]|>") << "both the previous one";
    cx.ScopeCode = 1000;
    EXPECT_EQ(Compile("A(1,1)>A00(1,1)", kConditionFormula), "error 30");
    for (const int sameUnit : {1100, 20100}) {  // one formula may name several periods
        cx.ScopeCode = sameUnit;
        EXPECT_EQ(Compile("A(1,1)>A00(1,1)", kConditionFormula), "[#001]|[#001.00]|>") << sameUnit;
    }
    // Back to a scope that allows one period only; left at 20100, the quarterly case below could
    // not give 31.
    cx.ScopeCode = 0;
    SetTask(kPeriodQuarterly, 2);
    EXPECT_EQ(Compile("A(1,1)>A1(1,1)", kConditionFormula), "error 31");
    SetTask(kPeriodAnnual, 0);
    EXPECT_EQ(Compile("A(1,1)>A(1,2)", kConditionFormula), "[#001]|[#002]|>");
}

TEST_F(CompilerTest, TokenLengthLimits) {
    // A name of 39 characters reaches the element; one of 40 is refused by the tokeniser.
    const std::string name39 = "A(" + std::string(33, '0') + "1,1)";
    ASSERT_EQ(name39.size(), 39U);
    EXPECT_EQ(Compile(name39, kValueFormula), "[#001]");
    EXPECT_EQ(Compile("A(0" + name39.substr(2), kValueFormula), "error 10");
    EXPECT_EQ(Compile(std::string(39, '1'), kValueFormula), "[" + std::string(39, '1') + "]");
    EXPECT_EQ(Compile(std::string(40, '1'), kValueFormula), "error 10");
    // A bracketed text may hold 46 characters between its brackets.
    EXPECT_EQ(Compile("\"" + std::string(44, 'X') + "\"", kValueFormula), "[\"" + std::string(44, 'X') + "\"]");
    EXPECT_EQ(Compile("\"" + std::string(45, 'X') + "\"", kValueFormula), "error 10");
}

TEST_F(CompilerTest, TextAndOutputLimits) {
    // Blanks count as well: 1999 of them and one digit make 2000 characters, and the next case has
    // one fewer.
    EXPECT_EQ(Compile(std::string(1999, ' ') + "1", kValueFormula), "error 10") << "2000 characters of source";
    EXPECT_EQ(Compile(std::string(1998, ' ') + "1", kValueFormula), "[1]");

    // 250 elements: the source fits, the compiled text would not.
    std::string sum = "A(1,1)";
    // The source has 6 + 249*7 = 1749 characters. Compiled, 250 operands of 6, 249 operators and
    // 498 separators make 2247.
    for (int i = 1; i < 250; ++i) {
        sum += "+A(1,1)";
    }
    ASSERT_LT(sum.size(), 2000U);
    EXPECT_EQ(Compile(sum, kValueFormula), "error 10");
}

TEST_F(CompilerTest, EvaluationStackDepthIsChecked) {
    // Right-nested sums keep every operand on the stack until the end.
    const auto nested = [](int operands) {
        // nested(3) is 1+(1+(1)), compiled as three operands followed by two additions, so the
        // stack depth equals the operand count. 19 is the deepest that passes.
        std::string text;
        for (int i = 1; i < operands; ++i) {
            text += "1+(";
        }
        return text + "1" + std::string(static_cast<std::size_t>(operands - 1), ')');
    };
    EXPECT_NE(Compile(nested(19), kValueFormula).substr(0, 5), "error");
    EXPECT_EQ(Compile(nested(20), kValueFormula), "error 10");
    // Sums grouped to the left never need more than two slots.
    std::string flat = "1";
    for (int i = 0; i < 40; ++i) {
        flat += "+1";
    }
    EXPECT_NE(Compile(flat, kValueFormula).substr(0, 5), "error");
}

TEST_F(CompilerTest, ZeroByteEndsTheSource) {
    // The explicit length 16 keeps the zero byte and the seven letters after it; without it the
    // string would already end at the zero and the test would prove nothing.
    std::string source("A(1,1)>0\0garbage", 16);
    std::string output;
    ASSERT_EQ(cx.CompileFormula(source, output, kConditionFormula), 1);
    EXPECT_EQ(output, "[#001]|[0]|>");
    EXPECT_EQ(source, "A(1,1)>0");
}

TEST_F(CompilerTest, EachCompilationStartsClean) {
    EXPECT_EQ(Compile("A(1,1)>A00(1,1)", kConditionFormula), "error 30");
    // The flag can still be read after the failed compile; the next compile clears it.
    EXPECT_TRUE(cx.Mixed());
    EXPECT_EQ(Compile("A00(1,1)>0", kConditionFormula), "[#001.00]|[0]|>") << "periods of the last formula forgotten";
    EXPECT_FALSE(cx.Mixed());
    EXPECT_EQ(Compile("A(1,1)>", kConditionFormula), "error 2");
    EXPECT_EQ(Compile("A(1,1)>0", kConditionFormula), "[#001]|[0]|>");
}

// What the person reads when a formula does not compile: the caller copies the compiler's
// state and asks whether to go on.
TEST_F(CompilerTest, AFailedCompileIsShownWithItsLineAndText) {
    struct Case {
        int kind;
        const char* source;
        const char* text;
    };
    const Case cases[] = {
        {3, "&A(1,2)", "括号不匹配"},
        {3, "A(1,2)&B(1,4)", "连加符两端表符号不一致"},
        {2, "A(1,1)", "找不到等号"},
        {1, "IF A(1,1)>0", "条件语句错"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        test::MessageScript messages;
        std::string source = c.source;
        std::string output;
        ASSERT_EQ(cx.CompileFormula(source, output, c.kind), 0);
        // ReportFormulaError works from this global state and not from cx, so the caller has to
        // copy it over.
        FormulaErrorState = cx.ErrorState();
        // The answer is queued first, because the report asks its question during the call.
        messages.Answer(ui::mrNo);
        EXPECT_EQ(ReportFormulaError(7), 'N');
        // ASSERT and not EXPECT, since the next line reads the first message.
        ASSERT_EQ(messages.Shown().size(), 1u);
        EXPECT_EQ(messages.Shown()[0].Trimmed(), "(7)" + Gb("行") + ":" + Gb(c.text));
    }
    // The state is global and would otherwise carry over into tests that run later.
    FormulaErrorState = 0;
}

}  // namespace
}  // namespace qv
