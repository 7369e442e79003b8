/*
 * Keeps the code audit formulas of the current task in two rule files, one as edited and one
 * compiled from it. SaveCodeAuditFormulas compiles first, then writes both to work files, flushes
 * them and commits them as a pair, so a formula that does not compile leaves the files untouched.
 * The two Write methods each write one file without regard to the other.
 */
#include "codelib/CodeAuditFiles.h"

#include "core/context/TaskContext.h"
#include "platform/files/HostPath.h"
#include "platform/files/FileCommit.h"
#include "platform/files/ReplaceFile.h"

namespace qv {

RuleFileContent CodeAuditFormulaFile::Read() { return ReadRuleFile(kCodeAuditFormulaFileName, Context().ParaFolder); }

bool CodeAuditFormulaFile::Write(const std::vector<FormulaParts>& formulas) {
    return WriteRuleFile(kCodeAuditFormulaFileName, Context().ParaFolder, formulas);
}

// The mark has to be the first two characters of the condition; with a blank before it the formula
// still counts as active.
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
        // A copy, because compile changes the text it is given; the caller's formulas stay as
        // typed.
        std::string source = formula[0];
        std::string condition;
        if (!compile(source, condition)) {
            // The number counts formulas set aside too, so it matches the editor's order: with the
            // first set aside and the third failing, 3 is returned.
            return static_cast<int>(n + 1);
        }
        // Without a message the rule says its own text, as the compiler read it (upper case).
        compiled.push_back({std::move(condition), formula[1].empty() ? std::move(source) : formula[1], formula[2]});
    }
    return 0;
}

int SaveCodeAuditFormulas(const std::vector<FormulaParts>& formulas, const CompileCondition& compile,
                          std::string* unwritten) {
    std::vector<FormulaParts> compiled;
    // Formula numbers start at 1, so they cannot be confused with kAuditFormulasSaved (0) or
    // kAuditFormulasWriteFailed (-1). `unwritten` is not touched here.
    if (const int failing = CompiledCodeAuditFile::Build(formulas, compile, compiled); failing != 0) return failing;
    const std::string para = Context().ParaFolder;
    const std::string sourcePath = files::JoinWindowsPath(para, kCodeAuditFormulaFileName);
    const std::string rulesPath = files::JoinWindowsPath(para, kCompiledCodeAuditFileName);
    const auto fail = [unwritten](const std::string& path) {
        if (unwritten != nullptr) *unwritten = path;
        return kAuditFormulasWriteFailed;
    };
    files::ReplaceFile source(sourcePath);
    files::ReplaceFile rules(rulesPath);
    if (!source.WriteWork(RuleFileBytes(formulas))) return fail(sourcePath);
    if (!rules.WriteWork(RuleFileBytes(compiled))) return fail(rulesPath);
    // Both work files are written and flushed before the commit, so a failure up to here is met
    // while the old pair is still in place.
    if (!source.Flush()) return fail(sourcePath);
    if (!rules.Flush()) return fail(rulesPath);
    // The pair goes in place as one: put one after the other, a process ended between them left
    // compiled rules that are not the formulas' (or the other way round).
    std::vector<files::ReplaceFile*> replaces{&rules, &source};
    std::string failed;
    // When the commit names no file, the compiled one is named, so that the caller has a path to
    // show.
    if (!files::CommitWorkFiles(replaces, {}, failed)) return fail(failed.empty() ? rulesPath : failed);
    return kAuditFormulasSaved;
}

}  // namespace qv
