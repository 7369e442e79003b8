#include "codelib/CodeAuditFiles.h"

#include "core/context/TaskContext.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"

namespace qv {

RuleFileContent CodeAuditFormulaFile::Read() { return ReadRuleFile(kCodeAuditFormulaFileName, Context().ParaFolder); }

bool CodeAuditFormulaFile::Write(const std::vector<FormulaParts>& formulas) {
    return WriteRuleFile(kCodeAuditFormulaFileName, Context().ParaFolder, formulas);
}

bool CodeAuditFormulaFile::IsSetAside(const FormulaParts& formula) { return formula[0].starts_with("//"); }

RuleFileContent CompiledCodeAuditFile::Read() { return ReadRuleFile(kCompiledCodeAuditFileName, Context().ParaFolder); }

bool CompiledCodeAuditFile::Write(const std::vector<FormulaParts>& compiled) {
    return WriteRuleFile(kCompiledCodeAuditFileName, Context().ParaFolder, compiled);
}

int CompiledCodeAuditFile::Build(const std::vector<FormulaParts>& formulas, const CompileCondition& compile,
                                 std::vector<FormulaParts>& compiled) {
    compiled.clear();
    for (std::size_t n = 0; n < formulas.size(); ++n) {
        const FormulaParts& formula = formulas[n];
        if (CodeAuditFormulaFile::IsSetAside(formula)) {
            continue;
        }
        std::string source = formula[0];
        std::string condition;
        if (!compile(source, condition)) {
            return static_cast<int>(n + 1);
        }
        // Without a message the rule says its own text, as the compiler read it (upper case).
        compiled.push_back({std::move(condition), formula[1].empty() ? std::move(source) : formula[1], formula[2]});
    }
    return 0;
}

int SaveCodeAuditFormulas(const std::vector<FormulaParts>& formulas, const CompileCondition& compile) {
    std::vector<FormulaParts> compiled;
    if (const int failing = CompiledCodeAuditFile::Build(formulas, compile, compiled); failing != 0) return failing;
    const std::string para = Context().ParaFolder;
    files::ReplaceFile source(files::JoinWindowsPath(para, kCodeAuditFormulaFileName));
    files::ReplaceFile rules(files::JoinWindowsPath(para, kCompiledCodeAuditFileName));
    if (!source.WriteWork(RuleFileBytes(formulas)) || !rules.WriteWork(RuleFileBytes(compiled)) || !source.Flush() ||
        !rules.Flush() || !rules.Commit() || !source.Commit()) {
        return kAuditFormulasWriteFailed;
    }
    return kAuditFormulasSaved;
}

}  // namespace qv
