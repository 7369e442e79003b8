#pragma once
// What an evaluation of a compiled formula gives back.

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace qv {

// Result kinds of the evaluation entries.
inline constexpr int kResultNone = 0;     // failure, or nothing to store
inline constexpr int kResultText = 1;
inline constexpr int kResultNumber = 2;
inline constexpr int kResultInteger = 3;  // the logical result of mode kLogicalMode

// Mode of EvaluateFormula and EvaluateFormulaForTable that asks for a logical result.
inline constexpr int kLogicalMode = 2;

// Filled by the evaluation entries, fields in this order:
//   text           52 bytes, zero-terminated: the result when it is a text
//   number         double: the result when it is a number
//   integer        int32: the logical or integer result of mode 2
//   target         int32: the target's value number, or its row for cell formulas
//   target column  int32: the target's column for cell formulas
struct FormulaResult {
    static constexpr int kTextWidth = 52;

    std::array<char, kTextWidth> Text{};
    double Number = 0.0;
    std::int32_t Integer = 0;
    std::int32_t Target = 0;
    std::int32_t TargetColumn = 0;

    std::string_view TextView() const { return {Text.data(), ::strnlen(Text.data(), Text.size())}; }
};

}  // namespace qv
