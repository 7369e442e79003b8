#pragma once
// Runs one compiled text through every entry of the evaluator over a record, cells and rows of
// exactly their size (so that the sanitizer build sees any read or write past them), checking
// that a cell result names a real cell, and that the text bound to the record's layout gives the
// text's record results, alone and as a block. Shared by the fuzz run and the damaged rule files.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/evaluator/BdsQz.h"
#include "core/evaluator/tests/EvaluatorFixture.h"

namespace qv::test {

class EveryEntryRun {
public:
    EveryEntryRun() {
        record.Code(1, "E1").Code(2, "ABCDEFG").Code(3, "123456789");
        for (int i = 1; i <= 3; ++i) record.Value(i, i * 1.5);
    }

    // The kind of the logical result over the record (kResultNone to kResultInteger).
    int Run(const std::string& text) {
        FormulaResult result;
        const auto& bytes = record.Bytes();
        int logical = kResultNone;
        FormulaProgram program;
        program.Decode(text, FormulaDialect::Record);
        BoundFormula bound;
        bdsqz.Bind(bound, program, bytes.size(), kCodeFields + 1, static_cast<int>(fields.size()), fields);
        for (int mode : {0, kLogicalMode}) {
            const int kind = bdsqz.EvaluateFormula(text, bytes, result, mode, kCodeFields + 1,
                                                   static_cast<int>(fields.size()), fields);
            EXPECT_TRUE(kind >= kResultNone && kind <= kResultInteger) << text;
            FormulaResult single;
            EXPECT_EQ(bdsqz.EvaluateFormula(bound, bytes, single, mode), kind) << text;
            EXPECT_TRUE(SameResult(single, result)) << text;
            EXPECT_EQ(bdsqz.PrepareBlock(bytes, bytes.size(), fields), 1);
            FormulaResult block[1];
            int kinds[1] = {-1};
            bdsqz.EvaluateBlock(bound, block, kinds, mode);
            EXPECT_EQ(kinds[0], kind) << text;
            EXPECT_TRUE(SameResult(block[0], result)) << text;
            if (mode == kLogicalMode) {
                const BlockChecks checks = bdsqz.CheckBlock(bound);
                EXPECT_EQ(checks.Evaluated, kind == kResultInteger ? 1U : 0U) << text;
                EXPECT_EQ(checks.Holds, kind == kResultInteger && result.Integer != 0 ? 1U : 0U) << text;
            }
            if (mode == kLogicalMode) logical = kind;
            recordResults += kind != kResultNone;
            bdsqz.EvaluateFormulaForTable(text, values, result, mode, 2, fields, kCodeFields, bytes);
        }
        if (bdsqz.EvaluateAreaFormula(text, bytes, result, kCodeFields + 1, 2, area,
                                      static_cast<int>(fields.size()), fields) != kResultNone) {
            EXPECT_TRUE(result.Target >= 1 && result.Target <= 3 && result.TargetColumn >= 1 &&
                        result.TargetColumn <= 2) << text;
        }
        if (bdsqz.EvaluateOnMatrix(text, matrix, result, 2) == 1) {
            EXPECT_TRUE(result.Target >= 1 && result.Target <= 3 && result.TargetColumn >= 1 &&
                        result.TargetColumn <= 2) << text;
        }
        std::vector<double*> rows = {row1.data(), row2.data()};
        if (bdsqz.EvaluateOnRowArrays(text, rows, result, 3) == 1) {
            EXPECT_TRUE(result.Target >= 1 && result.Target <= 2 && result.TargetColumn >= 1 &&
                        result.TargetColumn <= 3) << text;
        }
        return logical;
    }

    int recordResults = 0;  // record evaluations (either mode) that gave a result
    std::vector<FieldDescriptor> fields = EnterpriseLayout(3);
    EnterpriseRecord record{fields};
    std::vector<double> values = std::vector<double>(3, 1.0);
    std::vector<double> area = std::vector<double>(6, 2.0);  // 3 rows x 2 columns
    std::vector<double> matrix = std::vector<double>(6, 3.0);
    std::vector<double> row1 = std::vector<double>(3, 4.0), row2 = std::vector<double>(3, 5.0);
    BdsQz bdsqz;
};

}  // namespace qv::test
