#pragma once
// Rule files: text files of three lines per rule (a formula or its compiled form, the message,
// the extra line), written by the formula pages and read by the audits. Lines are taken whole,
// whatever their length; a line ends at LF, with or without CR before it.

#include <string>
#include <string_view>
#include <vector>

#include "core/formula/FormulaLines.h"

namespace qv {

enum class [[nodiscard]] RuleFileState {
    Missing,     // no such file (no rules)
    Read,        // every line belongs to a whole rule
    Incomplete,  // the last rule lacks lines, or the file could not be read to its end
};

struct [[nodiscard]] RuleFileContent {
    RuleFileState State = RuleFileState::Missing;
    std::vector<FormulaParts> Rules;  // the whole rules, in file order
    bool Ended = true;  // false: the last line has no line break (a file cut short)
};

// Reads `name` in `folder` read-only.
RuleFileContent ReadRuleFile(std::string_view name, std::string_view folder);

// Files of one formula per line (compiled compute formulas): every line whole, in file order.
// Missing, Read, or Incomplete when the file could not be read to its end.
struct FormulaLineContent {
    RuleFileState State = RuleFileState::Missing;
    std::vector<std::string> Lines;
    bool Ended = true;  // false: the last line has no line break (a file cut short)
};
FormulaLineContent ReadFormulaLineFile(std::string_view name, std::string_view folder);

// The file's bytes: each line followed by CR LF.
std::string RuleFileBytes(const std::vector<FormulaParts>& rules);

// Writes the rules through a work file; false (old file kept) when a write failed.
bool WriteRuleFile(std::string_view name, std::string_view folder, const std::vector<FormulaParts>& rules);

}  // namespace qv
