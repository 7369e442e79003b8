#include "tables/codecheck/UnitCodeCheck.h"

#include "codelib/CodeAuditFiles.h"
#include "core/context/TaskContext.h"
#include "core/evaluator/BdsQz.h"
#include "core/layout/CodeLibrary.h"
#include "core/messages/PageMessages.h"
#include "core/text/FormatText.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"

namespace qv {

std::optional<std::string> CheckUnitCodes(const UnitCodeLayout& layout, std::span<const std::uint8_t> record) {
    if (layout.State() != UnitCodeLayoutState::Ready || record.size() < static_cast<std::size_t>(layout.CodeBytes())) {
        return std::nullopt;
    }
    const std::span<const std::uint8_t> codes = record.first(static_cast<std::size_t>(layout.CodeBytes()));
    const std::vector<FieldDescriptor> fields = layout.Descriptors();
    const int count = layout.FieldCount();

    // Read-only: the rules must hold on a task whose folder cannot be written as well.
    const RuleFileContent rules = CompiledCodeAuditFile::Read();
    // Rules lost from a damaged file would let codes through that they refuse.
    if (rules.State == RuleFileState::Incomplete) {
        return FileDamagedText(files::JoinWindowsPath(Context().ParaFolder, kCompiledCodeAuditFileName));
    }
    BdsQz evaluator;
    for (const FormulaParts& rule : rules.Rules) {
        FormulaResult result;
        const int kind = evaluator.EvaluateFormula(rule[0], codes, result, kLogicalMode, count + 1, count, fields);
        // A meaning the rule reads that did not read: the code is neither passed nor refused.
        if (evaluator.ReadFailed()) return evaluator.ReadFaultText();
        if (kind == kResultInteger && result.Integer == 0) {
            return rule[1];
        }
    }

    for (int k = 1; k <= count; ++k) {
        if (layout.Field(k).EnumerableDigits == 0) {
            continue;
        }
        std::string meaning;
        const int looked = LookupCodeMeaning(layout.Text(codes, k), k, meaning);
        // A meaning list that did not read is no answer: the code is neither passed nor refused.
        if (looked < 0) return CodeMeaningFaultText(k, looked);
        if (looked == 0) {
            return FormatText(Gb("Z%d不符和枚举范围").c_str(), k);
        }
    }
    return std::nullopt;
}

}  // namespace qv
