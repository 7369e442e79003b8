/*
 * Turns the compiled rule files of the chosen tables into decoded slots that a run can evaluate
 * for unit after unit. LoadAudit and LoadCompute follow one path: clear the slots, walk the tables
 * in RunOrder's order, let ReadCompiled sort each file into no rules, lines, refused or unread,
 * then decode the lines into a slot. A refused or unread file empties the slots again, so a
 * refused load leaves no partial set behind. The message is shown before Refused is returned,
 * while Empty comes back silently.
 */
#include "tables/unitdb/RuleStore.h"

#include "core/context/TaskContext.h"
#include "core/formula/RuleFile.h"
#include "core/headerlayout/PageKinds.h"
#include "core/helpers/PathHelpers.h"
#include "core/layout/TitleMacros.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/store/r_fopen.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// A file of 0 or 1 bytes holds no rules; -1 when it does not open.
long FileBytes(const std::string& name, std::string_view folder) {
    r_fopen file(name, folder, "rb");
    return file.IsOpen() ? file.Length() : -1;
}

enum class FileState { NoRules, Lines, Refused, Unread };

// Reads the compiled file of one table into `lines`; Refused when the compiled file is
// missing while the source is there; Unread (named) when it is there but did not open or read
// whole: formulas that did not read are not formulas in error.
FileState ReadCompiled(FormulaBlockKind kind, int table, std::vector<std::string>& lines) {
    const std::string folder = Context().ParaFolder;
    const std::string compiled = FormulaCompiledFileName(kind, table);
    const long bytes = FileBytes(compiled, folder);
    // A negative count means the compiled file did not open. If it exists, that is a read fault;
    // if only its source exists, the rules were never compiled; if neither exists, the table
    // simply has no rules and the run goes on.
    if (bytes < 0) {
        if (FileExistsIn(compiled, folder)) {
            ShowFileReadFault(folder + compiled);
            return FileState::Unread;
        }
        return FileExistsIn(FormulaSourceFileName(kind, table), folder) ? FileState::Refused : FileState::NoRules;
    }
    if (bytes <= 1) {
        return FileState::NoRules;
    }
    FormulaLineContent content = ReadFormulaLineFile(compiled, folder);
    // There but not read to its end, or cut inside a line: said, naming it.
    if (content.State != RuleFileState::Read || !content.Ended) {
        ShowFileReadFault(folder + compiled);
        return FileState::Unread;
    }
    lines = std::move(content.Lines);
    // A file that read whole can still yield no lines. It then counts as a table without rules,
    // not as an error.
    return lines.empty() ? FileState::NoRules : FileState::Lines;
}

// Starts the slot for a table, without its rules. The title is expanded here once, so it keeps the
// year and period current at load time.
RuleSlot SlotOf(const ChosenTable& table) {
    RuleSlot slot;
    slot.Table = table.Table;
    if (table.Table > 0) {
        slot.Title = TableTitle(table.Params);
    }
    return slot;
}

}  // namespace

std::string TableTitle(const TableParamRecord& params) {
    std::string title;
    ExpandTitleMacros(params.Subtitle.empty() ? params.MainTitle : params.Subtitle, title, Context().CurrentYearText,
                      Context().CurrentPeriod);
    return title;
}

// Two passes put the inter-table rules last: tables 0, 3, 1 come out as 3, 1, 0. A numbered table
// whose parameters are not defined is dropped without a message. The pointers lead into `chosen`,
// which must outlive the returned list.
std::vector<const ChosenTable*> RuleStore::RunOrder(const std::vector<ChosenTable>& chosen) {
    std::vector<const ChosenTable*> order;
    for (const ChosenTable& table : chosen) {
        if (table.Table > 0 && table.Params.IsDefined()) order.push_back(&table);
    }
    for (const ChosenTable& table : chosen) {
        if (table.Table == 0) order.push_back(&table);
    }
    return order;
}

RuleLoad RuleStore::LoadAudit(const std::vector<ChosenTable>& chosen) {
    slots_.clear();
    periodReference_ = false;
    for (const ChosenTable* table : RunOrder(chosen)) {
        std::vector<std::string> lines;
        const FileState state = ReadCompiled(FormulaBlockKind::BaseAudit, table->Table, lines);
        // ReadCompiled has already named the file, so no second message is shown.
        if (state == FileState::Unread) {
            slots_.clear();
            return RuleLoad::Refused;
        }
        // A compiled file of broken triples would pair every later condition with the wrong
        // message: refused like a file that was never compiled.
        if (state == FileState::Refused || lines.size() % 3 != 0) {
            slots_.clear();
            ShowCodedMessage(kMsgNone, kMessageError, Gb("%c表审核公式有错,请检查").c_str(),
                             table->Table > 0 ? BaseTableLetter(table->Table) : '@');
            return RuleLoad::Refused;
        }
        // Tested after the check for whole triples, which an empty list passes because 0 % 3 is 0.
        if (state == FileState::NoRules) continue;
        RuleSlot slot = SlotOf(*table);
        slot.Rules.resize(lines.size() / 3);
        for (std::size_t r = 0; r < slot.Rules.size(); ++r) {
            AuditRule& rule = slot.Rules[r];
            rule.Condition.Decode(lines[3 * r], FormulaDialect::Record);
            rule.PeriodReference = rule.Condition.HasPeriodReference();
            // The flag of the whole store tells a run whether the previous period's database is
            // needed at all; the flag of the rule tells which rules to skip when the unit is not
            // in it.
            periodReference_ = periodReference_ || rule.PeriodReference;
            rule.Message = std::move(lines[3 * r + 1]);
            rule.Values = std::move(lines[3 * r + 2]);
        }
        slots_.push_back(std::move(slot));
    }
    return slots_.empty() ? RuleLoad::Empty : RuleLoad::Loaded;
}

RuleLoad RuleStore::LoadCompute(const std::vector<ChosenTable>& chosen) {
    slots_.clear();
    periodReference_ = false;
    for (const ChosenTable* table : RunOrder(chosen)) {
        std::vector<std::string> lines;
        const FileState state = ReadCompiled(FormulaBlockKind::BaseCompute, table->Table, lines);
        if (state == FileState::Unread) {
            slots_.clear();
            return RuleLoad::Refused;
        }
        if (state == FileState::Refused) {
            slots_.clear();
            ShowCodedMessage(kMsgNone, kMessageError, "%s", Gb("运算公式有错").c_str());
            return RuleLoad::Refused;
        }
        if (state == FileState::NoRules) continue;
        RuleSlot slot = SlotOf(*table);
        for (const std::string& line : lines) {
            // Blank lines make no formula, so a formula's index in the slot can differ from its
            // line in the file.
            if (line.find_first_not_of(' ') == std::string::npos) continue;
            ComputeFormula& formula = slot.Formulas.emplace_back();
            formula.Program.Decode(line, FormulaDialect::Record);
            formula.PeriodReference = formula.Program.HasPeriodReference();
            periodReference_ = periodReference_ || formula.PeriodReference;
        }
        // A file of blank lines leaves no slot; otherwise the load would report Loaded with
        // nothing to compute.
        if (!slot.Formulas.empty()) slots_.push_back(std::move(slot));
    }
    return slots_.empty() ? RuleLoad::Empty : RuleLoad::Loaded;
}

}  // namespace qv
