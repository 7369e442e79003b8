#pragma once
// The code audit formulas of a task: PARA\DMJG.RLT as the formula page keeps them, and
// PARA\DMJGJG.RLT compiled for the code audits. Both are rule files of three lines per formula.
//
// DMJG.RLT, every formula in editor order: the condition ("//" before it when set aside), the
// message and the extra line (each "//" and the text when set aside, or empty).
// DMJGJG.RLT, the formulas not set aside: the compiled condition, the message (the formula's own
// text in upper case when it has none), the extra line (or empty).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/formula/RuleFile.h"

namespace qv {

inline constexpr std::string_view kCodeAuditFormulaFileName = "DMJG.RLT";
inline constexpr std::string_view kCompiledCodeAuditFileName = "DMJGJG.RLT";

class CodeAuditFormulaFile {
public:
    static RuleFileContent Read();  // the current task's PARA folder, read-only
    static bool Write(const std::vector<FormulaParts>& formulas);
    static bool IsSetAside(const FormulaParts& formula);
};

// Compiles one condition (upper-casing the text it is given) into the compiled text; false on an
// error.
using CompileCondition = std::function<bool(std::string& source, std::string& compiled)>;

class CompiledCodeAuditFile {
public:
    static RuleFileContent Read();  // the current task's PARA folder, read-only
    static bool Write(const std::vector<FormulaParts>& compiled);
    // The compiled rules of `formulas`; returns 0, or the number (from 1) of the first formula
    // that does not compile, with `compiled` then incomplete.
    static int Build(const std::vector<FormulaParts>& formulas, const CompileCondition& compile,
                     std::vector<FormulaParts>& compiled);
};

// What saving the audit-formula page gives.
inline constexpr int kAuditFormulasSaved = 0;
inline constexpr int kAuditFormulasWriteFailed = -1;

// Compiles `formulas` and writes DMJG.RLT and DMJGJG.RLT to work files that replace the old pair
// only when both were written. kAuditFormulasSaved; the number (from 1) of the first formula that
// does not compile (nothing written); or kAuditFormulasWriteFailed (both files as they were).
// `unwritten`, when given, names the file that could not be written (its Windows path).
int SaveCodeAuditFormulas(const std::vector<FormulaParts>& formulas, const CompileCondition& compile,
                          std::string* unwritten = nullptr);

}  // namespace qv
