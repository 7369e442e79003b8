// Random and mutated formula texts through the compiler in every kind: no crash, a valid error
// state on failure, and on success a compiled text the evaluator can walk safely. The seeds are
// fixed, so a failure repeats.

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/formula/tests/FormulaFixture.h"
#include "testing/TextMutation.h"

namespace qv {
namespace {

using test::FormulaFixture;

// Generates formula texts and sends each through CompileEverywhere, which tries it in every kind
// under three task settings. A success must leave error state 0 and an output that passes
// CheckCompiled; a failure must return 0 with a state from 1 to 41. The tests differ only in where
// the text comes from: random fragments, mutated formulas, or texts near the length limit. Each
// stops at the first fatal failure, since an ASSERT inside the helper leaves only the helper.
constexpr std::string_view kOperators = "+-=<>!^:~\x01\x02\x03\x04\x05\x06\x0e\x0f\x10\x11\x12\x13\x14\x15";

// Empty when the compiled text is well formed, else what is wrong with it.
std::string CheckCompiled(std::string_view compiled) {
    if (compiled.size() >= static_cast<std::size_t>(formula::kCompiledTextLimit)) {
        return "too long";
    }
    if (!compiled.empty() && compiled.back() == formula::kItemSeparator) {
        return "ends with a separator";
    }
    // Walks item by item: an operand from bracket to bracket, or an operator of one byte. i jumps
    // to the end of the item, so a separator or operator character inside a quoted operand is not
    // taken for an item.
    for (std::size_t i = 0; i < compiled.size(); ++i) {
        const char c = compiled[i];
        std::size_t end = i;
        if (c == formula::kOperandOpen) {
            end = compiled.find(formula::kOperandClose, i);
            if (end == std::string_view::npos) {
                return "operand not closed";
            }
            // The length counts both brackets.
            if (end - i + 1 > static_cast<std::size_t>(formula::kOperandLimit)) {
                return "operand too long";
            }
        } else if (c == formula::kItemSeparator) {
            // Empty items are allowed, because compiled IF parts contain two separators in a row.
            continue;
        } else if (kOperators.find(c) == std::string_view::npos) {
            // Through unsigned char, so a byte such as 0xB0 is reported as 176 and not as a
            // negative number.
            return "unknown operator " + std::to_string(static_cast<unsigned char>(c));
        }
        if (end + 1 < compiled.size() && compiled[end + 1] != formula::kItemSeparator) {
            return "item not followed by a separator";
        }
        i = end;
    }
    return {};
}

// The text with every byte outside printable ASCII written as \xNN, for failure messages.
std::string Escaped(std::string_view text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // A negative char would index digits out of bounds; as unsigned, 0xB0 splits into 11 and 0
        // and prints as \xB0.
        const auto b = static_cast<unsigned char>(c);
        // The backslash is escaped as well, so an escape in the message cannot be confused with
        // the same characters in the text.
        if (b >= 32 && b < 127 && c != '\\') {
            out += c;
        } else {
            out += std::string("\\x") + digits[b >> 4] + digits[b & 15];
        }
    }
    return out;
}

class CompilerFuzzTest : public FormulaFixture {
protected:
    // Compiles `text` in every kind under a few task settings.
    void CompileEverywhere(const std::string& text) {
        // The scopes lead to different branches: 20100 lets year prefixes through to the task
        // search, while 0 and 1000 refuse them.
        static const struct {
            char periodKind;
            int period;
            int scope;
        } settings[] = {{kPeriodMonthly, 5, 0}, {kPeriodAnnual, 0, 20100}, {kPeriodQuarterly, 1, 1000}};
        for (const auto& s : settings) {
            SetTask(s.periodKind, s.period);
            cx.ScopeCode = s.scope;
            for (int kind = kConditionFormula; kind <= kAreaComputeFormula; ++kind) {
                // A fresh copy for each kind, because CompileFormula changes the text it is given.
                std::string source = text;
                std::string output;
                const int ok = cx.CompileFormula(source, output, kind);
                if (ok == 1) {
                    ASSERT_EQ(cx.ErrorState(), 0);
                    const std::string fault = CheckCompiled(output);
                    ASSERT_TRUE(fault.empty()) << fault << " in kind " << kind << " from \"" << Escaped(text)
                                               << "\" as \"" << Escaped(output) << "\"";
                } else {
                    ASSERT_EQ(ok, 0);
                    ASSERT_GE(cx.ErrorState(), 1) << Escaped(text);
                    ASSERT_LE(cx.ErrorState(), 41) << Escaped(text);
                }
            }
        }
    }

    // The fixture is built anew for each test, so every test starts the same sequence whichever
    // tests ran before it.
    std::mt19937 random{20040501};
};

TEST_F(CompilerFuzzTest, RandomFragments) {
    static const char* fragments[] = {
        "A(1,1)", "A(10,10)", "B(2)", "C(1,", "A", "AA(", "ST(", "AA(1,1)", "ST(2,1)", "(", ")", ")", "+", "-",
        "*", "/", "=", "<", ">", "<>", ">=", "<=", " IF ", " THEN ", " ELSE ", " AND ", " OR ", "NOT ", "ABS",
        "INT", "&", ":", "\"", "\"X\"", "[", "]", "[#001]", "?", "Z1", "$Z1", "L$(Z1,2)", "M$(Z1,1,2)", "VAL(",
        "$N", "2003:", "03", "MM", "-1", "00", ",", "1", "12.5", " ", "^", "!", "|", "~", "\x13", "\x16", "\xB0\xA1",
        "0000000000000000000000000000000000000000",
    };
    // The upper bound is inclusive, hence the minus 1.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(fragments)) - 1);
    std::uniform_int_distribution<int> length(1, 24);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 10000; ++round) {
        std::string text;
        for (int n = length(random); n > 0; --n) {
            // 16 of 256 values, one piece in 16, become a raw byte, which may be zero; the rest
            // are fragments, several of them deliberately incomplete.
            text += byte(random) < 16 ? std::string(1, static_cast<char>(byte(random))) : fragments[pick(random)];
        }
        CompileEverywhere(text);
        if (HasFatalFailure()) {
            return;
        }
    }
}

TEST_F(CompilerFuzzTest, MutatedFormulas) {
    static const char* seeds[] = {
        "IF A(1,1)>0 THEN A(1,2)=1 ELSE A(1,2)=0",
        "A(1,3)=A(1,1)+A(1,2)",
        "ST(1,1):ST(2,1)",
        "AA(1,2)=AA(1,1)*2",
        "Z1=\"ABC\" AND L$(Z1,2)<>\"X\" OR VAL(Z1)>3",
        "A(1,2)&A(1,4)>B(1)&B(3)",
        "IF A(1,1)>0 THEN 1 ELSE IF A(1,1)<0 THEN -1 ELSE 0",
        "ABS(A(1,1)-A00(1,1))/INT(A(2,1)+0.5)<=?",
        "2003:A(1,1)+AMM(1,2)^2",
    };
    std::uniform_int_distribution<int> pickSeed(0, static_cast<int>(std::size(seeds)) - 1);
    // Ends with control codes, among them 0x16, which is 22, the code that stands for the colon of
    // a year prefix; mutated texts thus meet it without the tokeniser having put it there.
    static constexpr std::string_view interesting = "()&:\"[]|=+-*/<>AZ$?,.0123456789 \x13\x14\x15\x16";
    for (int round = 0; round < 15000; ++round) {
        const std::string text = test::MutatedText(seeds[pickSeed(random)], interesting, random);
        CompileEverywhere(text);
        if (HasFatalFailure()) {
            return;
        }
    }
}

TEST_F(CompilerFuzzTest, LongTexts) {
    // Texts around the 2000-character limit, and ranges and nestings that grow past it.
    std::uniform_int_distribution<int> length(1900, 2100);
    for (int round = 0; round < 40; ++round) {
        std::string text;
        const int target = length(random);
        while (static_cast<int>(text.size()) < target) {
            // Even rounds build a long flat sum, odd rounds a deep nesting that is never closed.
            // The last piece may pass the target by up to six characters.
            text += round % 2 == 0 ? "A(1,1)+" : "(";
        }
        text += "1";
        CompileEverywhere(text);
        // Short as source, but the range stands for 500 cells, so it is the expansion that has to
        // stop at the limit.
        CompileEverywhere("C(1,1)&C(1,500)+" + text.substr(0, 200));
        CompileEverywhere(std::string(static_cast<std::size_t>(target), '"'));
        if (HasFatalFailure()) {
            return;
        }
    }
}

}  // namespace
}  // namespace qv
