// The damaged compiled rule files of tests/corpus/compiled-rules, read as the audits read them and
// every rule run through the evaluator's entries over a record, cells and rows of exactly their
// size: the whole rules are read, a text that is no formula gives no result, and nothing is read
// outside (the sanitizer build watches).

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/context/TaskContext.h"
#include "core/evaluator/BdsQz.h"
#include "core/evaluator/tests/EveryEntryRun.h"
#include "core/formula/RuleFile.h"
#include "testing/DamagedFiles.h"
#include "testing/MachineRoot.h"

namespace qv {
namespace {

class CompiledRuleFilesTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        Context().CurrentTask.Year = "2004";
        Context().CurrentPeriod = 3;
    }

    test::EveryEntryRun entries;
};

TEST_F(CompiledRuleFilesTest, DamagedFilesOnDisk) {
    struct Expected {
        RuleFileState state;
        std::vector<int> kinds;  // the logical result of each whole rule
    };
    constexpr int kNone = kResultNone;
    constexpr int kLogical = kResultInteger;
    constexpr RuleFileState kRead = RuleFileState::Read;
    const std::map<std::string, Expected> expected = {
        {"valid.RLT", {kRead, {kLogical, kLogical, kLogical}}},
        {"incomplete-last-rule.RLT", {RuleFileState::Incomplete, {kLogical}}},
        {"binary.RLT", {kRead, {kNone, kNone, kNone}}},
        {"empty-texts.RLT", {kRead, {kNone, kNone, kNone}}},
        {"operand-without-close.RLT", {kRead, {kNone}}},
        {"operand-of-5000-characters.RLT", {kRead, {kNone}}},
        {"text-of-5000-items.RLT", {kRead, {kNone}}},
        {"stack-too-deep.RLT", {kRead, {kNone}}},
        {"unknown-operator-bytes.RLT", {kRead, {kNone, kNone}}},
        {"operators-without-operands.RLT", {kRead, {kNone, kNone, kNone, kNone}}},
        // Code fields beyond the record give nothing; a negative count an empty text.
        {"code-indices-out-of-range.RLT", {kRead, {kNone, kNone, kLogical}}},
        // Values and periods beyond what there is read as 0.
        {"value-numbers-beyond-the-record.RLT", {kRead, {kLogical, kLogical, kLogical}}},
        {"qualifiers-out-of-range.RLT", {kRead, {kLogical, kLogical, kLogical}}},
        {"if-without-then.RLT", {kRead, {kLogical, kNone}}},
        {"zero-bytes-inside-an-operand.RLT", {kRead, {kLogical, kLogical}}},
    };
    for (const test::DamagedFile& file : test::DamagedFiles("compiled-rules")) {
        SCOPED_TRACE(file.name);
        machine.WriteFile("C:\\T\\R.RLT", file.bytes);
        const RuleFileContent content = ReadRuleFile("R.RLT", "C:\\T\\");
        std::vector<int> kinds;
        for (const FormulaParts& rule : content.Rules) kinds.push_back(entries.Run(rule[0]));
        const auto it = expected.find(file.name);
        if (it == expected.end()) {
            ADD_FAILURE() << "every file has its expectation";
            continue;
        }
        EXPECT_EQ(content.State, it->second.state);
        EXPECT_EQ(kinds, it->second.kinds);
    }
}

}  // namespace
}  // namespace qv
