#pragma once
// The audit of a code library's units: the task's compiled code audit rules (PARA\DMJGJG.RLT,
// any number, read in whole lines) and the enumeration ranges of the code fields whose
// enumerable digits are not 0 (PARA\DMJG.nnn). The audit form writes every failure into the
// audit report TEMP\SHERR.PRN; building empty databases only asks whether each unit passes.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/formula/cffx.h"
#include "core/layout/CodeStructure.h"
#include "core/store/RecordFileFormat.h"
#include "tables/unitdb/RuleStore.h"

namespace qv {

class AuditReportFile;
class BdsQz;
class Progress;
class r_open;

// Code fields the audit takes from the code structure.
inline constexpr int kMaxAuditCodeFields = 80;

class CodeUnitAudit {
public:
    CodeUnitAudit();
    ~CodeUnitAudit();
    CodeUnitAudit(const CodeUnitAudit&) = delete;
    CodeUnitAudit& operator=(const CodeUnitAudit&) = delete;

    enum class SetUp {
        Ready,
        NoStructure,   // nothing said
        StructureUnread,  // DMJG.QVF there but did not read: nothing said
        RulesDamaged,  // the compiled rules lack lines or could not be read whole: nothing said
        FieldsUnread,  // the library's field descriptors did not read (named by the audit's runs)
    };
    // Reads the current task's code structure and compiled rules and takes the library's fields.
    // A damaged rule file is refused rather than run in part, which would pass units unchecked.
    SetUp Prepare(std::vector<FieldDescriptor> fields);

    // The unit passes every rule and every range. A rule that cannot be evaluated does not fail.
    // A meaning list that did not read or is damaged (a range's, or one a rule reads) passes
    // nothing: Fault() says it then.
    bool Passes(std::span<const std::uint8_t> record);
    // The same, writing the unit line, each failing rule with its values line and each code
    // outside its range into `report`.
    bool Audit(std::span<const std::uint8_t> record, AuditReportFile& report);

    std::size_t RuleCount() const { return rules_.size(); }
    // What to tell the user of a file that did not read during Passes or Audit (naming it);
    // empty while every file read.
    const std::string& Fault() const { return fault_; }

private:
    std::string FieldText(std::span<const std::uint8_t> record, int k) const;
    bool RuleFails(AuditRule& rule, std::span<const std::uint8_t> record);
    // A file the evaluator read did not read (a code's meaning list a rule names): kept in fault_.
    bool EvaluatorUnread();

    std::vector<CodeStructureRecord> structure_;
    std::vector<AuditRule> rules_;
    std::string fault_;
    std::vector<FieldDescriptor> fields_;
    cffx compiler_;
    std::unique_ptr<BdsQz> evaluator_;
};

enum class CodeAuditRun {
    NoStructure,  // "没有代码库结构" said, or DMJG.QVF or the library's descriptors named as not read
    NoReport,     // the report could not be created (said; nothing audited) or put in place (said)
    RulesDamaged, // DMJGJG.RLT damaged (said); nothing audited
    Unread,       // a unit or a meaning list did not read, or is damaged (said): no report
    Stopped,
    Done,
};

struct CodeAuditResult {
    CodeAuditRun Run = CodeAuditRun::Done;
    std::int64_t FailingUnits = 0;
};

// Audits every unit of the open library `name` into TEMP\SHERR.PRN, created anew.
CodeAuditResult AuditCodeLibrary(r_open& library, std::string_view name, Progress& progress);

enum class CodeLibraryCheck {
    Passed,
    Failed,       // a unit fails: the run ended there
    Stopped,
    NoStructure,  // "没有代码库结构" said, or DMJG.QVF or the library's descriptors named as not read
    RulesDamaged, // DMJGJG.RLT damaged (said)
    Unread,       // a unit or a meaning list did not read, or is damaged (said)
};

// Whether every unit of the open library passes, stopping at the first that does not.
CodeLibraryCheck CheckCodeLibrary(r_open& library, std::string_view name, Progress& progress);

}  // namespace qv
