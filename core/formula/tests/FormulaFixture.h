#pragma once
// A machine root with a monthly task of 2004 in set S1, period 5, and a compiler context whose
// tables and code fields are set by hand: A is 10 x 10 from value 1, B 5 x 5 from value 101,
// C 1 x 500 from value 201; Z1 is 5 wide with 2 enumerable digits, Z2 8 wide with none.

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "core/context/TaskContext.h"
#include "core/formula/CompiledFormat.h"
#include "core/formula/cffx.h"
#include "testing/MachineRoot.h"

namespace qv::test {

// Writes the one-byte codes of a compiled text readably ({IF}, {*}, {NEG} ...) and back.
inline std::string Readable(std::string_view compiled) {
    std::string out;
    for (const char c : compiled) {
        switch (c) {
        case formula::kMultiply: out += "{*}"; break;
        case formula::kDivide: out += "{/}"; break;
        case formula::kNegate: out += "{NEG}"; break;
        case formula::kNotEqual: out += "{<>}"; break;
        case formula::kGreaterEqual: out += "{>=}"; break;
        case formula::kLessEqual: out += "{<=}"; break;
        case formula::kAnd: out += "{AND}"; break;
        case formula::kOr: out += "{OR}"; break;
        case formula::kNot: out += "{NOT}"; break;
        case formula::kAbs: out += "{ABS}"; break;
        case formula::kInt: out += "{INT}"; break;
        case formula::kIf: out += "{IF}"; break;
        case formula::kThen: out += "{THEN}"; break;
        case formula::kElse: out += "{ELSE}"; break;
        default: out += c;
        }
    }
    return out;
}

class FormulaFixture : public MachineRootTest {
protected:
    void SetUp() override {
        SetTask(kPeriodMonthly, 5);
        Context().CurrentYearText = "2004";
        Context().CurrentTask.Year = "2004";
        Context().CurrentTask.SetId = "S1";
        cx.FormulaUse = kPerUnitFormulaUse;
        cx.Tables[0] = {10, 10, 1};
        cx.Tables[1] = {5, 5, 101};
        cx.Tables[2] = {1, 500, 201};
        cx.CodeFields[0] = {5, 2};
        cx.CodeFields[1] = {8, 0};
        cx.EstimationType = 'X';
        cx.EstimationRows = 5;
        cx.EstimationColumns = 5;
    }

    static void SetTask(char periodKind, int period) {
        Context().CurrentTask.PeriodKind = periodKind;
        Context().CurrentPeriod = period;
    }

    // The compiled text in readable form, or "error N".
    std::string Compile(std::string source, int kind) {
        std::string output = "junk";
        const int ok = cx.CompileFormula(source, output, kind);
        EXPECT_EQ(ok == 1, cx.ErrorState() == 0) << source;
        return ok == 1 ? Readable(output) : "error " + std::to_string(cx.ErrorState());
    }

    cffx cx;
};

}  // namespace qv::test
