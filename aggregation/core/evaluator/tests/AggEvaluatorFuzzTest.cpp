// Compiled aggregation formulas arrive in packages and on floppies: random and mutated compiled
// texts, and the damaged ones kept on disk, through both evaluator entries over records of
// exactly their size (the sanitizer build sees any read past them), and through the bound and
// block entries, which must give what the decoded program gives. Nothing may crash, and a
// result that is stored must name a cell of its record.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "aggregation/core/evaluator/BdsQz.h"
#include "core/context/TaskContext.h"
#include "core/formula/CompiledFormat.h"
#include "testing/DamagedFiles.h"
#include "testing/SampleSize.h"
#include "testing/MachineRoot.h"
#include "testing/TaskListBuilder.h"

namespace qv {
namespace {

// Starting points for Mutate. Items are parted by '|' and an operator follows its operands, so
// "[#A1]|[0]|>" compares cell 1 of A with 0. A few edits to such texts leave much of their
// structure standing, which random bytes seldom have.
const char* const kSeeds[] = {
    "[#A1]|[0]|>",
    "[#A3]|[#A1]|[2]|\x01|:",
    "[#A1]|[0]|>||\x13|[#A2]|[1]|:|\x14|[#A2]|[2]|:|\x15",
    "[1]||\x13|[1]|\x14|[0]||\x13|[2]|\x14|[3]|\x15|\x15",
    "[#B8]|[#A6]|[#B8]|+|[#C4]|+|[#A1.00]|+|:",
    "[#A1]|[#A1.00]|\x05|[#A2]|\x11|[#A3]|\x12|\x0e|\x10",
    "[?]|[\"AB\"]|+|[2.5]|^|[3]|!|\x03|[0.00001]|\x02",
};

// This must stay an array: Pick measures it with sizeof, which on a pointer would give the
// pointer's size. The 1 that Pick subtracts keeps the closing NUL out of the choice.
const char kAlphabet[] = "[]|#.0123456789ABCYZ?\"-+=<>!^:~ \x01\x02\x03\x04\x05\x06\x0e\x0f\x10\x11\x12\x13\x14\x15\x16";

class AggEvaluatorFuzzTest : public test::MachineRootTest {
protected:
    // The period and the folder must be set before the previous period is opened: with period 3
    // the file opened is number 02. The open must report its 3 units, or the ".00" cells would
    // have no previous values to read.
    void SetUp() override {
        Context().CurrentTask.PeriodKind = kPeriodMonthly;
        Context().CurrentPeriod = 3;
        Context().DataFolder = "C:\\T.QH3\\DATA\\";
        std::filesystem::create_directories(machine.Drive('C') / "T.QH3" / "DATA");
        // Last period's file of table A: 3 units of 5 cells (shorter than this period's 6).
        std::vector<std::string> records;
        for (int u = 1; u <= 3; ++u) {
            std::string bytes(40, '\0');
            for (int i = 0; i < 5; ++i) {
                // The value shows its unit and cell: unit 2 with i = 2 holds 22.
                const double v = u * 10 + i;
                std::memcpy(bytes.data() + i * 8, &v, 8);
            }
            records.push_back(bytes);
        }
        test::WriteRecords("C:\\T.QH3\\DATA\\", "HZBDATA.02A", 40, records);
        ASSERT_EQ(qz.OpenAggPreviousPeriod(1), 3);
    }

    char Pick() { return kAlphabet[random() % (sizeof kAlphabet - 1)]; }

    // Makes one to four edits. The position may equal the size, so an insertion can append, while
    // erasing and overwriting are skipped there. An empty text can grow only through case 0, since
    // the copying case then has nothing to copy.
    std::string Mutate(std::string text) {
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = text.empty() ? 0 : random() % (text.size() + 1);
            switch (random() % 5) {
                case 0: text.insert(at, 1, Pick()); break;
                case 1: if (at < text.size()) text.erase(at, 1); break;
                case 2: if (at < text.size()) text[at] = Pick(); break;
                // Takes all 256 byte values, NUL included, where Pick keeps to the alphabet.
                case 3: if (at < text.size()) text[at] = static_cast<char>(random() % 256); break;
                default: {
                    const std::size_t from = text.empty() ? 0 : random() % text.size();
                    // The start lies inside the text, or is 0 when it is empty, so substr cannot
                    // throw; a length past the end is cut. The piece is a copy, so inserting it
                    // into its own source is well defined.
                    text.insert(at, text.substr(from, random() % 12));
                    break;
                }
            }
        }
        return text;
    }

    // Random items: cells with huge, negative and zero indices, letters past Y, long items.
    std::string RandomText() {
        // The empty string among the operators produces an empty item, seen as "||" in the text.
        static const char* const kOperators[] = {"+", "-", "=", "<", ">", "!", "^", ":", "~", "", "\x01", "\x02",
                                                 "\x03", "\x04", "\x05", "\x06", "\x0e", "\x0f", "\x10", "\x11",
                                                 "\x12", "\x13", "\x14", "\x15"};
        // Against a record of six cells, 6 is the last one and 7 the first outside; 0 and -1 lie
        // before it. 2147483648 is one more than a signed 32-bit integer holds.
        static const char* const kIndices[] = {"1", "6", "7", "0", "-1", "99999999999999", "2147483648", "3"};
        std::string text;
        const std::size_t items = 1 + random() % 24;
        for (std::size_t i = 0; i < items; ++i) {
            if (i > 0) text += '|';
            // There are 27 outcomes: A to Z and, for 26, the character after Z, which is '[' and
            // breaks the cell's form.
            const std::string letter(1, static_cast<char>('A' + random() % 27));
            switch (random() % 8) {
                case 0:
                case 1: text += "[#" + letter + kIndices[random() % 8] + "]"; break;
                case 2: text += "[#" + letter + kIndices[random() % 8] + ".00]"; break;
                case 3: text += "[" + std::string(kIndices[random() % 8]) + "]"; break;
                // From 0 to 79 digits; none at all gives "[]".
                case 4: text += "[" + std::string(random() % 80, '9') + "]"; break;
                case 5: text += random() % 2 == 0 ? "[#A1" : "]"; break;
                default: text += kOperators[random() % std::size(kOperators)]; break;
            }
        }
        return text;
    }

    // Every entry over data of exactly its size.
    void EvaluateEverywhere(const std::string& text) {
        // Six cells against the five of the previous file, so [#A6.00] is inside this record but
        // past the end of the previous one.
        const std::vector<double> record = {1, 2, 3, 4, 5, 6};
        const std::vector<double> b = {7, 8};
        const std::span<const double> tables[] = {record, b, {}};
        // The previous file has 3 units, so unit 1 runs with a previous record and unit 4 without
        // one.
        for (int unit : {1, 4}) {
            qz.ReadAggPreviousPeriodRecord(unit);
            for (int mode : {1, 2}) {
                FormulaResult result;
                const int kind = qz.EvaluateAggFormula(text, record, result, mode);
                ASSERT_GE(kind, kResultNone);
                ASSERT_LE(kind, kResultInteger);
                ASSERT_NE(kind, kResultText);
                // A straight assignment that gives a number stores into a cell of the record.
                FormulaProgram decoded;
                decoded.Decode(text, FormulaDialect::Aggregation);
                const auto& code = decoded.Instructions();
                // With branches, the closing assignment may belong to a path that was not taken,
                // so the target is checked only for programs without If, Then and Else.
                const bool straight = std::none_of(code.begin(), code.end(), [](const FormulaInstruction& in) {
                    return in.Op == FormulaOp::If || in.Op == FormulaOp::Then || in.Op == FormulaOp::Else;
                });
                // The emptiness test must come before back(), which is undefined on an empty
                // program.
                if (kind == kResultNumber && straight && !code.empty() && code.back().Op == FormulaOp::Assign) {
                    ASSERT_GE(result.Target, 0) << text;
                    ASSERT_LT(result.Target, 6) << text;
                }
                FormulaResult tableResult;
                const int tableKind = qz.EvaluateAggInterTableFormula(text, tables, tableResult, mode);
                ASSERT_NE(tableKind, kResultText);

                // The bound formula, alone and by a block, gives what the program gives.
                FormulaProgram program;
                program.Decode(text, FormulaDialect::Aggregation);
                BoundFormula bound;
                // The size is given in bytes: 6 cells of 8 make 48.
                qz.Bind(bound, program, record.size() * 8);
                FormulaResult boundResult;
                ASSERT_EQ(qz.EvaluateAggFormula(bound, record, boundResult, mode), kind) << text;
                const auto bytes = std::as_bytes(std::span(record));
                // The block holds a single record, its 48 bytes being both the whole length and
                // the record size, so result arrays of one element are enough. It must be prepared
                // before EvaluateBlock, which is handed no record itself.
                qz.PrepareBlock({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, bytes.size(), unit);
                FormulaResult blockResult[1];
                int blockKind[1];
                qz.EvaluateBlock(bound, blockResult, blockKind, mode);
                ASSERT_EQ(blockKind[0], kind) << text;
                if (kind == kResultNumber) {
                    // NaN never equals itself, so two NaN results are accepted as the same.
                    ASSERT_TRUE(boundResult.Number == result.Number ||
                                (std::isnan(boundResult.Number) && std::isnan(result.Number)));
                    ASSERT_EQ(boundResult.Target, result.Target);
                    ASSERT_EQ(boundResult.Text[0], result.Text[0]);
                    ASSERT_EQ(blockResult[0].Target, result.Target);
                } else if (kind == kResultInteger) {
                    ASSERT_EQ(boundResult.Integer, result.Integer);
                    ASSERT_EQ(blockResult[0].Integer, result.Integer);
                }
            }
        }
    }

    sumbrant::BdsQz qz;
    // The fixed seed makes the sequence repeat from run to run, so a failing round can be
    // reproduced. Each test gets a new fixture and so starts the sequence anew.
    std::mt19937 random{3504};
};

TEST_F(AggEvaluatorFuzzTest, MutatedCompiledTexts) {
    const int rounds = test::SampleSize({.deep = 30000, .everyday = 6000, .sanitized = 2000});
    for (int round = 0; round < rounds; ++round) {
        EvaluateEverywhere(Mutate(kSeeds[random() % std::size(kSeeds)]));
        // An ASSERT inside EvaluateEverywhere leaves only that function; without this check the
        // loop would go on after the failure.
        if (HasFatalFailure()) return;
    }
}

TEST_F(AggEvaluatorFuzzTest, RandomCompiledTexts) {
    const int rounds = test::SampleSize({.deep = 30000, .everyday = 6000, .sanitized = 2000});
    for (int round = 0; round < rounds; ++round) {
        EvaluateEverywhere(RandomText());
        if (HasFatalFailure()) return;
    }
}

TEST_F(AggEvaluatorFuzzTest, DamagedCompiledTextsOnDisk) {
    for (const test::DamagedFile& file : test::DamagedFiles("compiled-formula")) {
        SCOPED_TRACE(file.name);
        EvaluateEverywhere(file.bytes);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace qv
