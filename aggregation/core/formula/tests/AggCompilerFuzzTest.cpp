// Random and mutated aggregation formula sources through the compiler in every kind, in a
// monthly and an annual task, and the damaged sources kept on disk: no crash, only the
// compiler's own error codes, and on success a compiled text of the evaluator's dialect that
// decodes within the stack and the fixed sizes. The seeds are fixed, so a failure repeats.

#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "aggregation/core/formula/tests/AggFormulaFixture.h"
#include "core/evaluator/FormulaProgram.h"
#include "core/formula/CompiledFormat.h"
#include "testing/DamagedFiles.h"
#include "testing/SampleSize.h"
#include "testing/TextMutation.h"

namespace qv {
namespace {

// The codes as characters: 1 to 7, 9 to 12 and 28. Code 0 is not among them, so a failure that
// sets no code fails the test as well.
constexpr std::string_view kErrorCodes = "\x01\x02\x03\x04\x05\x06\x07\x09\x0a\x0b\x0c\x1c";

class AggCompilerFuzzTest : public test::AggFormulaFixture {
protected:
    void SetUp() override {
        AggFormulaFixture::SetUp();
        // The base SetUp makes B 5 x 5, so this has to come after it. B(1,300) is then the last
        // valid cell.
        cx.Tables[1] = {1, 300};  // B: a row long enough for ranges near the limits
    }

    // Six compiles per text: three kinds in period 5, then three in an annual task. An ASSERT
    // leaves only this function, so the tests check HasFatalFailure after calling it and stop at
    // the first bad text.
    void CompileEverywhere(const std::string& text) {
        for (int period : {5, 0}) {
            SetPeriod(period);
            for (int kind = 1; kind <= 3; ++kind) {
                // Compiling upper-cases its source in place, so each compile starts from a fresh
                // copy. The junk in output shows whether a failure really empties it.
                std::string source = text;
                std::string output = "junk";
                const int ok = CompileAggFormula(cx, source, output, kind);
                if (ok == 1) {
                    // The compiler is not reset between compiles, so this also catches a code left
                    // over from an earlier failure.
                    ASSERT_EQ(cx.ErrorState(), 0);
                    ASSERT_LT(output.size(), static_cast<std::size_t>(formula::kCompiledTextLimit));
                    // A blank source compiles to an empty text, which leaves nothing to decode.
                    if (output.empty()) {
                        continue;
                    }
                    FormulaProgram program;
                    ASSERT_TRUE(program.Decode(output, FormulaDialect::Aggregation)) << test::Readable(output);
                    // Asked only after Decode has succeeded, since it judges the program decoded
                    // there.
                    ASSERT_TRUE(program.StackFits(false)) << test::Readable(output);
                } else {
                    ASSERT_EQ(ok, 0);
                    ASSERT_TRUE(output.empty());
                    ASSERT_NE(kErrorCodes.find(static_cast<char>(cx.ErrorState())), std::string_view::npos)
                        << "error " << cx.ErrorState() << " from " << test::Readable(text);
                }
            }
        }
    }

    // gtest builds a new fixture for each test, so every test starts from this seed whichever
    // tests ran before it.
    std::mt19937 random{35};
};

TEST_F(AggCompilerFuzzTest, RandomFragments) {
    // Valid pieces stand beside near misses: A1(1,1) has a period mark other than 0, Z(1,1) lies
    // past the last table letter, and "C(1," is cut short.
    static const char* fragments[] = {
        "A(1,1)", "A(3,2)", "B(1,300)", "C(4)", "C(1,", "A0(1,1)", "A1(1,1)", "AB(", "$", "Z(1,1)", "(", ")",
        ")", "+", "-", "*", "/", "=", "<", ">", "<>", ">=", "<=", " IF ", " THEN ", " ELSE ", " AND ", " OR ",
        "NOT ", "ABS", "INT", "&", ":", "::", "\"", "\"X\"", "[", "]", "[#A1]", "?", ",", "1", "12.5", " ", "^",
        "!", "|", "~", "\x13", "\x16", "\xA3\xAB", "\xB0\xA1", "0000000000000000000000000000000000000000000",
    };
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(fragments)) - 1);
    std::uniform_int_distribution<int> length(1, 24);
    std::uniform_int_distribution<int> byte(0, 255);
    const int rounds = test::SampleSize({.deep = 40000, .everyday = 8000, .sanitized = 3000});
    for (int round = 0; round < rounds; ++round) {
        std::string text;
        for (int n = length(random); n > 0; --n) {
            // The first draw is below 16 in 16 of 256 cases, so about one piece in sixteen is a
            // single raw byte, which may be zero; the others come from the list.
            text += byte(random) < 16 ? std::string(1, static_cast<char>(byte(random))) : fragments[pick(random)];
        }
        CompileEverywhere(text);
        if (HasFatalFailure()) {
            return;
        }
    }
}

TEST_F(AggCompilerFuzzTest, MutatedFormulas) {
    // The range up to B(1,299) is valid only because SetUp widened B, and the seeds with A0 can
    // compile only in the monthly task.
    static const char* seeds[] = {
        "IF A(1,1)>0 THEN A(1,2)=1 ELSE A(1,2)=0",
        "A(2,1)=A(1,1)*2",
        "A(1,1)&A(1,2)>B(1,1)&B(1,299)",
        "(C(1)&C(4))/A0(3,2)",
        "IF A(1,1)>0 THEN 1 ELSE IF A(1,1)<0 THEN -1 ELSE 0",
        "ABS(A(1,1)-A0(1,1))/INT(A(2,1)+0.5)<=?",
        "NOT A(1,1)^-2!3 OR \"X\"=[1.5]",
    };
    std::uniform_int_distribution<int> pickSeed(0, static_cast<int>(std::size(seeds)) - 1);
    static constexpr std::string_view interesting = "()&:\"[]|=+-*/<>ABCYZ$?,.0123456789 \x13\x14\x15\x16";
    const int rounds = test::SampleSize({.deep = 60000, .everyday = 12000, .sanitized = 4000});
    for (int round = 0; round < rounds; ++round) {
        const std::string text = test::MutatedText(seeds[pickSeed(random)], interesting, random);
        CompileEverywhere(text);
        if (HasFatalFailure()) {
            return;
        }
    }
}

TEST_F(AggCompilerFuzzTest, LongTexts) {
    std::uniform_int_distribution<int> length(1900, 2100);
    for (int round = 0; round < 30; ++round) {
        std::string text;
        const int target = length(random);
        while (static_cast<int>(text.size()) < target) {
            // Even rounds build a long flat sum, odd rounds a run of brackets that are never
            // closed. For a target of 2000 the sum takes 286 pieces of 7 characters, 2002 in all,
            // before the final 1.
            text += round % 2 == 0 ? "A(1,1)+" : "(";
        }
        text += "1";
        CompileEverywhere(text);
        // Puts a range over the whole 300-cell row in front of more text. In even rounds the 200
        // characters hold 28 whole pieces and then "A(1,", so the formula breaks off inside a cell
        // name.
        CompileEverywhere("B(1,1)&B(1,300)+" + text.substr(0, 200));
        CompileEverywhere(std::string(static_cast<std::size_t>(target), '"'));
        if (HasFatalFailure()) {
            return;
        }
    }
}

TEST_F(AggCompilerFuzzTest, DamagedSourcesOnDisk) {
    for (const test::DamagedFile& file : test::DamagedFiles("formula-source")) {
        // Names the file in a failure message, since its bytes alone would not tell which one
        // failed.
        SCOPED_TRACE(file.name);
        CompileEverywhere(file.bytes);
        if (HasFatalFailure()) {
            return;
        }
    }
}

}  // namespace
}  // namespace qv
