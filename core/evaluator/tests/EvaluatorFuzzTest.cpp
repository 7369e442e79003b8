// A deterministic fuzz run of the evaluator: random and mutated compiled texts through every
// entry, over records, cells and rows of exactly their size (so that the sanitizer build sees
// any read or write past them). Nothing may crash, and cell results must name a real cell.

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/context/TaskContext.h"
#include "core/evaluator/BdsQz.h"
#include "core/evaluator/tests/EveryEntryRun.h"
#include "core/formula/CompiledFormat.h"
#include "testing/MachineRoot.h"

namespace qv {
namespace {

// Compiled texts of every kind, the seeds of the mutations.
const char* const kSeeds[] = {
    "[#001]|[0]|>",
    "[#003]|[#001]|[#002]|+|:",
    "[#001]|[0]|>||\x13|[#002]|[1]|:|\x14|[#002]|[0]|:|\x15",
    "[1]||\x13|[1]|\x14|[0]||\x13|[2]|\x14|[3]|\x15|\x15",
    "[AA(1,1)]|[AA(2,1)]|~",
    "[AA(2,2)]|[AA(1,1)]|[AA(1,2)]|\x01|[#002]|+|:",
    "[Z2]|[\"ABC\"]|=|[Z1]|[\"X\"]|\x04|\x0e",
    "[L$(Z3,2)]|[R$(Z3,3)]|\x05|[M$(Z3,2,4)]|[VAL(Z3)]|\x06|\x0f",
    "[#001.-1]|[#002.2004.03]|\x02|\x11|\x12|[#001.MM]|\x03|^|[2]|!",
    "[$N]|[$M]|+|[$DN]|[$DM]|-|[?]|\x01|[$J]|[$DJ]|=|\x10",
};

// Characters with a role in the item syntax, plus operator bytes, so that an edited text often
// stays close to a readable one instead of failing at its first byte.
const char kAlphabet[] = "[]|#.0123456789ZAVL$MR(),\"-+=<>!^:~?N JD\x01\x02\x03\x04\x05\x06\x0e\x0f\x10\x11\x12\x13\x14\x15\x16";

class EvaluatorFuzzTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        Context().CurrentTask.Year = "2004";
        Context().CurrentPeriod = 3;
    }

    // Applies one to four edits: insert, erase, replace from the alphabet, replace by an arbitrary
    // byte, or repeat a piece. Several edits can land on the same place.
    std::string Mutate(std::string text) {
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            // The position may equal the length, which lets an insertion append; the erase and
            // replace cases check for it because no character stands there.
            const std::size_t at = text.empty() ? 0 : random() % (text.size() + 1);
            switch (random() % 5) {
                case 0: text.insert(at, 1, Pick()); break;
                case 1: if (at < text.size()) text.erase(at, 1); break;
                case 2: if (at < text.size()) text[at] = Pick(); break;
                case 3: if (at < text.size()) text[at] = static_cast<char>(random() % 256); break;
                default: {  // repeat a piece
                    const std::size_t from = text.empty() ? 0 : random() % text.size();
                    // The piece is 0 to 11 characters long and is cut at the end of the text.
                    // substr makes a copy first, so inserting into the same string is sound even
                    // where the two overlap.
                    text.insert(at, text.substr(from, random() % 12));
                    break;
                }
            }
        }
        return text;
    }

    // Random items joined as the compiler joins them: operands with random (often bad)
    // indices, and operators.
    std::string RandomText() {
        static const char* const kOperators[] = {"+", "-", "=", "<", ">", "!", "^", ":", "~", "",
                                                 "\x01", "\x02", "\x03", "\x04", "\x05", "\x06", "\x0e",
                                                 "\x0f", "\x10", "\x11", "\x12", "\x13", "\x14", "\x15"};
        // Gives -2 to 6. The cast comes before the subtraction because the generator's values are
        // unsigned and would wrap instead of going negative.
        const auto number = [&] { return std::to_string(static_cast<int>(random() % 9) - 2); };
        std::string text;
        // Up to 24 items, more than the evaluator's 19 stack slots.
        const std::size_t items = 1 + random() % 24;
        for (std::size_t i = 0; i < items; ++i) {
            if (i > 0) text += '|';
            switch (random() % 12) {
                case 0: text += "[#" + number() + "]"; break;
                case 1: text += "[#" + number() + "." + number() + "]"; break;
                case 2: text += "[" + number() + "]"; break;
                case 3: text += "[Z" + number() + "]"; break;
                case 4: text += "[AA(" + number() + "," + number() + ")]"; break;
                case 5: text += "[L$(Z" + number() + "," + number() + ")]"; break;
                case 6: text += "[M$(Z" + number() + "," + number() + "," + number() + ")]"; break;
                case 7: text += "[\"T" + number() + "\"]"; break;
                // Four of the twelve draws land here, so about a third of the items are operators.
                // The empty string among them produces the doubled separator that stands before an
                // IF.
                default: text += kOperators[random() % std::size(kOperators)]; break;
            }
        }
        return text;
    }

    // The subtraction leaves out the terminating zero of the literal.
    char Pick() { return kAlphabet[random() % (sizeof kAlphabet - 1)]; }

    // A fixed seed with plain remainders repeats the same texts on every run, so a failure can be
    // reproduced. gtest builds a new fixture for each test, so no test depends on how many numbers
    // another one drew.
    std::mt19937 random{20040315};
    test::EveryEntryRun entries;
};

TEST_F(EvaluatorFuzzTest, MutatedCompiledTexts) {
    for (int i = 0; i < 20000; ++i) {
        entries.Run(Mutate(kSeeds[i % std::size(kSeeds)]));
        // Stops at the first failing text, since thousands more reports would bury it.
        if (HasFailure()) return;
    }
    // A floor on the count, so the test cannot pass while hardly any text gets as far as a record
    // result.
    EXPECT_GT(entries.recordResults, 5000);
}

TEST_F(EvaluatorFuzzTest, RandomCompiledTexts) {
    for (int i = 0; i < 20000; ++i) {
        entries.Run(RandomText());
        if (HasFailure()) return;
    }
    // The floor is far lower than for mutations because randomly joined items seldom form a
    // complete formula.
    EXPECT_GT(entries.recordResults, 100);
}

TEST_F(EvaluatorFuzzTest, RandomBytes) {
    for (int i = 0; i < 5000; ++i) {
        // Lengths run from 0 to 63, so the empty text is tried too. No floor on results follows,
        // as arbitrary bytes need not yield any.
        std::string text(random() % 64, '\0');
        for (char& c : text) c = static_cast<char>(random() % 256);
        entries.Run(text);
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace qv
