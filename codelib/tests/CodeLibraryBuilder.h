#pragma once
// Code libraries for the tests: record files in the unit task's CODE folder laid out from its
// code structure (or from given widths), one record per unit.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/formula/FormulaLines.h"

namespace qv::test {

using CodeUnit = std::vector<std::string>;  // the texts of Z1, Z2, ... (GB2312)

// Writes <name> into CODE with fields Z1..Zn of `widths` and the units in the order given.
void WriteCodeLibrary(std::string_view name, const std::vector<int>& widths, const std::vector<CodeUnit>& units,
                      std::string_view folder = {});
// Compiles `rules` (condition, message, values) into the task's DMJGJG.RLT.
void WriteCompiledCodeRules(const std::vector<FormulaParts>& rules);

// The units of a library, each field's text up to its zero.
std::vector<CodeUnit> ReadCodeLibrary(std::string_view name, std::string_view folder = {});

}  // namespace qv::test
