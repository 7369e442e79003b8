/*
 * Audits the units of an open code library against the compiled formulas and against the meanings
 * of their enumerable code fields. Both runs set up a CodeUnitAudit through PrepareFor, then take
 * the units in order from a RecordStream. AuditCodeLibrary goes on past failing units and writes
 * what it finds to the audit report; CheckCodeLibrary writes no report and ends at the first
 * failing unit. A false answer about a unit can mean an error in it or a failed read, so the
 * callers ask Fault() before they trust it.
 */
#include "codelib/CodeLibraryAudit.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "codelib/CodeAuditFiles.h"
#include "core/context/TaskContext.h"
#include "core/messages/PageMessages.h"
#include "core/evaluator/BdsQz.h"
#include "core/evaluator/FormulaText.h"
#include "core/layout/CodeLibrary.h"
#include "core/messages/CodedMessage.h"
#include "core/layout/CodeStructure.h"
#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"
#include "core/progress/Progress.h"
#include "core/store/r_open.h"
#include "platform/text/Gb2312.h"
#include "core/database/AuditReportFile.h"
#include "tables/unitdb/BatchRuns.h"
#include "core/database/RecordStream.h"

namespace qv {

namespace {

// Formula use of the code library: code operands only.
constexpr int kCodeLibraryFormulaUse = 70;

void SayNoStructure() { ShowCodedMessage(kMsgNone, kMessageError, "%s", Gb("没有代码库结构").c_str()); }

void SayStructureUnread() { ShowFileReadFault(CodeStructurePath()); }

void SayRulesDamaged() {
    ShowFileStructureFault(files::JoinWindowsPath(Context().ParaFolder, kCompiledCodeAuditFileName));
}

// The audit set up for the library's own field descriptors; a library whose descriptors did
// not read is named, not audited as one without fields.
CodeUnitAudit::SetUp PrepareFor(CodeUnitAudit& audit, r_open& library) {
    // A negative field count is taken as 0, since it would otherwise turn into a huge vector size.
    std::vector<FieldDescriptor> fields(static_cast<std::size_t>(std::max(library.FieldCount(), 0)));
    if (!fields.empty() && library.ReadFields(fields.data()) <= 0) {
        ShowFileReadFault(library.Path());
        return CodeUnitAudit::SetUp::FieldsUnread;
    }
    return audit.Prepare(std::move(fields));
}

// A unit of the library that did not read: past the end of a cut file it is damage.
std::string UnitFault(const r_open& library) {
    return library.HoldsItsRecords() ? FileReadFaultText(library.Path()) : FileDamagedText(library.Path());
}

}  // namespace

// Defaulted here, where BdsQz is a complete type, as destroying the evaluator that the class owns
// requires.
CodeUnitAudit::CodeUnitAudit() = default;
CodeUnitAudit::~CodeUnitAudit() = default;

// Has to return Ready before a record is passed in, because the evaluator is created in its last
// step. It does not clear fault_, so a new run takes a new object, as both callers below do.
CodeUnitAudit::SetUp CodeUnitAudit::Prepare(std::vector<FieldDescriptor> fields) {
    bool unread = false;
    structure_ = ReadCodeStructure(kAccessRead, kMaxAuditCodeFields, &unread);
    // Tested before the empty case, so that a structure which did not read is not reported as one
    // that does not exist.
    if (unread) return SetUp::StructureUnread;
    if (structure_.empty()) return SetUp::NoStructure;
    fields_ = std::move(fields);
    rules_.clear();
    RuleFileContent compiled = CompiledCodeAuditFile::Read();
    // Incomplete is the one state that ends the set-up. Otherwise the rules that were read are
    // used, and with none of them the units are checked just for their code meanings.
    if (compiled.State == RuleFileState::Incomplete) return SetUp::RulesDamaged;
    for (FormulaParts& parts : compiled.Rules) {
        AuditRule& rule = rules_.emplace_back();
        rule.Condition.Decode(parts[0], FormulaDialect::Record);
        rule.Message = std::move(parts[1]);
        rule.Values = std::move(parts[2]);
    }
    // A fresh compiler, so that nothing of an earlier set-up remains in it. It is used later for
    // the value items of failing rules, not for the conditions, which come compiled from the file.
    compiler_ = cffx();
    compiler_.FormulaUse = kCodeLibraryFormulaUse;
    if (compiler_.LoadCodeStructure(true) != 1) return SetUp::StructureUnread;
    evaluator_ = std::make_unique<BdsQz>();
    return SetUp::Ready;
}

// k counts from 1. A number outside the library's fields, or a field the record does not hold,
// gives an empty text; the structure may have more fields than the library, and such a field is
// then looked up as empty.
std::string CodeUnitAudit::FieldText(std::span<const std::uint8_t> record, int k) const {
    std::string_view text;
    if (k < 1 || static_cast<std::size_t>(k) > fields_.size()) return {};
    const FieldDescriptor& field = fields_[static_cast<std::size_t>(k - 1)];
    if (!RecordText(record, field.First, field.Last, text)) return {};
    return std::string(text);
}

// A rule fails when it gives a result and that result is 0. No result does not count as a failure,
// and a failed read is not told apart here, so callers ask EvaluatorUnread() right after.
bool CodeUnitAudit::RuleFails(AuditRule& rule, std::span<const std::uint8_t> record) {
    FormulaResult result;
    const int count = static_cast<int>(fields_.size());
    const int kind = evaluator_->EvaluateFormula(rule.Condition, record, result, kLogicalMode, count + 1, count, fields_);
    return kind != kResultNone && result.Integer == 0;
}

// Keeps the first fault and does not overwrite it. Once one is set, from the evaluator or from a
// code meaning, this stays true.
bool CodeUnitAudit::EvaluatorUnread() {
    if (fault_.empty() && evaluator_->ReadFailed()) fault_ = evaluator_->ReadFaultText();
    return !fault_.empty();
}

// Ends at the first error and gives no detail. False also stands for a read that failed, which
// fault_ then tells.
bool CodeUnitAudit::Passes(std::span<const std::uint8_t> record) {
    for (AuditRule& rule : rules_) {
        const bool fails = RuleFails(rule, record);
        // EvaluatorUnread() stands first so that it runs, and records the fault, even when the
        // rule came out as failing.
        if (EvaluatorUnread() || fails) return false;
    }
    std::string meaning;
    for (std::size_t i = 0; i < structure_.size(); ++i) {
        if (structure_[i].EnumerableDigits == 0) continue;
        const int k = static_cast<int>(i + 1);
        const int looked = LookupCodeMeaning(FieldText(record, k), k, meaning);
        // Below 0 the lookup itself failed and a fault is kept; at 0 the code has no meaning,
        // which is an error of the unit; above 0 the code is good.
        if (looked < 0) fault_ = CodeMeaningFaultText(k, looked);
        if (looked <= 0) return false;
    }
    return true;
}

// Goes through the rules and then the enumerable fields without stopping at an error, and returns
// true when nothing was reported. After a false, Fault() tells whether the unit was audited to its
// end.
bool CodeUnitAudit::Audit(std::span<const std::uint8_t> record, AuditReportFile& report) {
    // Serves twice: it puts the unit's heading before its first error, and it is the result, as it
    // stays true while no error was written.
    bool first = true;
    const auto unitLine = [&] {
        if (!first) return;
        first = false;
        report.Unit(FieldText(record, 1), FieldText(record, 2));
    };
    const int count = static_cast<int>(fields_.size());
    for (AuditRule& rule : rules_) {
        const bool fails = RuleFails(rule, record);
        if (EvaluatorUnread()) return false;
        if (!fails) continue;
        // The values are worked out before the heading is written, since this too can read and
        // fail; the unit then gets no entry for this rule.
        const std::string values = AuditValueItems(rule, compiler_, *evaluator_, record, count, fields_);
        if (EvaluatorUnread()) return false;
        unitLine();
        report.CodeRule(rule.Message);
        report.Values("     " + values);
    }
    std::string meaning;
    for (std::size_t i = 0; i < structure_.size(); ++i) {
        if (structure_[i].EnumerableDigits == 0) continue;
        const int k = static_cast<int>(i + 1);
        const std::string value = FieldText(record, k);
        const int looked = LookupCodeMeaning(value, k, meaning);
        if (looked < 0) {
            fault_ = CodeMeaningFaultText(k, looked);
            return false;
        }
        // A code with a meaning needs no entry; what goes on from here is a lookup that gave
        // exactly 0.
        if (looked != 0) continue;
        unitLine();
        report.OutOfRange(structure_[i].Name, value);
    }
    return first;
}

// The set-up comes before the report is opened, so a library that cannot be audited returns
// without touching the report.
CodeAuditResult AuditCodeLibrary(r_open& library, std::string_view name, Progress& progress) {
    CodeAuditResult outcome;
    CodeUnitAudit audit;
    switch (PrepareFor(audit, library)) {
    case CodeUnitAudit::SetUp::NoStructure:
        SayNoStructure();
        outcome.Run = CodeAuditRun::NoStructure;
        return outcome;
    // PrepareFor has already named the library in a message, so nothing more is said; the result
    // is the same as for a missing structure.
    case CodeUnitAudit::SetUp::FieldsUnread:
        outcome.Run = CodeAuditRun::NoStructure;
        return outcome;
    case CodeUnitAudit::SetUp::StructureUnread:
        SayStructureUnread();
        outcome.Run = CodeAuditRun::NoStructure;
        return outcome;
    case CodeUnitAudit::SetUp::RulesDamaged:
        SayRulesDamaged();
        outcome.Run = CodeAuditRun::RulesDamaged;
        return outcome;
    case CodeUnitAudit::SetUp::Ready:
        break;
    }
    const std::int32_t units = library.RecordCount();
    // Nothing is audited that could not be reported.
    AuditReportFile report;
    if (!report.Open(true)) {
        // Nothing is audited: the report is the file that could not be written.
        ShowCodedMessage(kMsgNone, kMessageError, "%s%s", FileWriteFaultText(AuditReportFile::Path()).c_str(),
                         Gb("未审核").c_str());
        outcome.Run = CodeAuditRun::NoReport;
        return outcome;
    }
    report.BeginCodeLibrary(name, units);
    progress.Start(Gb("正在审核代码库：") + std::string(name), units, true);
    RecordStream stream(library);
    bool stopped = false;
    std::string fault;
    for (std::int32_t n = 1; n <= units && fault.empty(); ++n) {
        // The step is asked before the unit is read. A stop at unit 6 of 10 therefore means that
        // units 1 to 5 were audited.
        if (!progress.Step()) {
            stopped = true;
            break;
        }
        const std::span<const std::uint8_t> record = stream.Record(n);
        // A unit that did not read is no unit with errors: the run ends, and says so.
        if (record.empty()) {
            fault = UnitFault(library);
            break;
        }
        if (!audit.Audit(record, report)) ++outcome.FailingUnits;
        // A unit whose reading failed inside Audit was just counted as failing too, but the fault
        // ends the loop and the run is returned as Unread.
        fault = audit.Fault();
    }
    progress.End();
    if (!fault.empty()) {
        // No report is left of a run that did not end: neither this one nor an older one.
        report.Discard();
        (void)AuditReportFile::Remove();
        ShowCodedMessage(kMsgNone, kMessageError, "%s", fault.c_str());
        outcome.Run = CodeAuditRun::Unread;
        return outcome;
    }
    report.EndUnits();
    // A stop goes before the count: with 2 failing units so far the report says stopped and gets
    // no summary, while FailingUnits still returns 2. A library without units ends as all correct.
    if (stopped) {
        report.Stopped();
        outcome.Run = CodeAuditRun::Stopped;
    } else if (outcome.FailingUnits > 0) {
        report.Summary(name, outcome.FailingUnits);
    } else {
        report.AllCorrect();
    }
    report.EndDatabase();
    // Asked before Close, because the two answers differ: a report that was put in place but is
    // not whole is still kept, with a message that it is incomplete.
    const bool whole = report.Written();
    if (!report.Close()) {
        // Not put in place: no report of this run to show.
        ShowFileWriteFault(AuditReportFile::Path());
        outcome.Run = CodeAuditRun::NoReport;
        return outcome;
    }
    if (!whole) {
        ShowCodedMessage(kMsgNone, kMessageError, Gb("审核报告文件%s写盘错,内容不全").c_str(),
                         std::string(kAuditReportName).c_str());
    }
    return outcome;
}

// Prepares as AuditCodeLibrary does and gives the same messages for a set-up that fails, but tells
// just whether the library passes. One without units does.
CodeLibraryCheck CheckCodeLibrary(r_open& library, std::string_view name, Progress& progress) {
    CodeUnitAudit audit;
    switch (PrepareFor(audit, library)) {
    case CodeUnitAudit::SetUp::NoStructure:
        SayNoStructure();
        return CodeLibraryCheck::NoStructure;
    case CodeUnitAudit::SetUp::FieldsUnread:
        return CodeLibraryCheck::NoStructure;
    case CodeUnitAudit::SetUp::StructureUnread:
        SayStructureUnread();
        return CodeLibraryCheck::NoStructure;
    case CodeUnitAudit::SetUp::RulesDamaged:
        SayRulesDamaged();
        return CodeLibraryCheck::RulesDamaged;
    case CodeUnitAudit::SetUp::Ready:
        break;
    }
    const std::int32_t units = library.RecordCount();
    progress.Start(Gb("正在审核代码库：") + std::string(name), units, true);
    RecordStream stream(library);
    CodeLibraryCheck result = CodeLibraryCheck::Passed;
    for (std::int32_t n = 1; n <= units; ++n) {
        if (!progress.Step()) {
            result = CodeLibraryCheck::Stopped;
            break;
        }
        const std::span<const std::uint8_t> record = stream.Record(n);
        // An empty record is a failed read, and Passes is then not called on it.
        std::string fault = record.empty() ? UnitFault(library) : std::string();
        const bool passes = fault.empty() && audit.Passes(record);
        if (fault.empty()) fault = audit.Fault();
        // Looked at before `passes`, which is false after a failed read as well; the other way
        // round such a unit would be returned as Failed.
        if (!fault.empty()) {
            ShowCodedMessage(kMsgNone, kMessageError, "%s", fault.c_str());
            result = CodeLibraryCheck::Unread;
            break;
        }
        if (!passes) {
            result = CodeLibraryCheck::Failed;
            break;
        }
    }
    progress.End();
    return result;
}

}  // namespace qv
