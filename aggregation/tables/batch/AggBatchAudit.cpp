#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "aggregation/core/evaluator/BdsQz.h"
#include "aggregation/core/context/AggTableFiles.h"
#include "aggregation/core/formula/AggFormulaCompiler.h"
#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/tables/batch/AggBatchRuns.h"
#include "aggregation/tables/batch/AggBatchTables.h"
#include "aggregation/tables/data/AggValueFile.h"
#include "aggregation/tables/data/FloatingTableFile.h"
#include "aggregation/tables/data/ValueFileFaults.h"
#include "core/context/TaskContext.h"
#include "core/database/AuditReportFile.h"
#include "core/evaluator/FormulaResult.h"
#include "core/layout/AggregationFiles.h"
#include "core/layout/TableParamRecord.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/progress/Progress.h"
#include "platform/clock/Clock.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// The report's lines, written as they come (GB2312, CR LF) into a work file beside this program's
// SHERR.PRN that takes its place whole at the end: a run ended part way (a power cut) leaves the
// old report or none, never one cut short that would read as a whole one.
class AuditReportWriter {
public:
    AuditReportWriter() = default;
    ~AuditReportWriter() {
        if (fd_ >= 0) ::close(fd_);
    }
    AuditReportWriter(const AuditReportWriter&) = delete;
    AuditReportWriter& operator=(const AuditReportWriter&) = delete;

    bool Create() {
        if (!AuditReportFile::MakeFolder()) return false;
        replace_.emplace(AuditReportFile::Path(), files::TargetWorkSuffix(kAuditReportName));
        fd_ = replace_->OpenWork();
        return fd_ >= 0;
    }
    void Line(const std::string& text) {
        pending_ += text;
        pending_ += "\r\n";
        if (pending_.size() >= 1 << 16) Flush();
    }
    // True when the whole report is in place.
    bool Close() {
        Flush();
        const bool closed = fd_ >= 0 && ::close(fd_) == 0;
        fd_ = -1;
        return closed && !failed_ && replace_ && replace_->Commit();
    }

private:
    void Flush() {
        if (pending_.empty() || fd_ < 0) return;
        if (files::WriteAt(fd_, pending_.data(), pending_.size(), written_) != static_cast<ssize_t>(pending_.size())) {
            failed_ = true;
        } else {
            written_ += static_cast<off_t>(pending_.size());
        }
        pending_.clear();
    }

    std::optional<files::ReplaceFile> replace_;  // dropped unless put in place
    int fd_ = -1;
    off_t written_ = 0;
    std::string pending_;
    bool failed_ = false;
};

// The line of rule k passed over for want of a previous record; the texts converted once, not
// once a line.
std::string PassedOverLine(const std::string& title, int k) {
    static const std::string before = Gb("第");
    static const std::string after = Gb("条公式缺上期数据,未审核");
    return "  " + title + ": " + before + std::to_string(k) + after;
}

// One unit's block: its lines and whether anything was found.
struct AuditUnitBlock {
    AuditReportWriter& Report;
    int Faults = 0;
    void Fault(const std::string& line) {
        ++Faults;
        Report.Line(line);
    }
};

// A unit's record that did not read names its file in `unread`, and nothing of it is audited:
// zeros in place of its cells would be reported as its figures.
void AuditFixedTable(aggbatch::BatchTable& table, int unit, int ahead, const std::string& resultName,
                     AggFormulaCompiler& compiler, AuditUnitBlock& block, DataFileFault& unread) {
    if (!table.OpenFixed(resultName, nullptr)) {
        if (table.Unread()) unread = table.UnreadFault();
        return;
    }
    const std::span<const double> values = table.UnitRecord(unit);
    if (table.Unread()) {
        unread = table.UnreadFault();
        return;
    }
    sumbrant::BdsQz& evaluator = *table.Evaluator;
    // The checks of the units marked in a row come from one block of them; a unit alone, or one
    // the file does not hold, is checked by itself.
    const aggbatch::BatchChecks* checks = table.CheckAhead(unit, ahead);
    const int lane = checks != nullptr ? unit - checks->First : 0;
    // The operand lines read the unit's previous record, loaded only for them when the block
    // gave the checks.
    bool previousRead = checks == nullptr;
    const bool previous = checks != nullptr ? (checks->Loaded >> lane & 1) != 0 : table.LoadPrevious(unit);
    // A previous record that did not read is no "缺上期数据".
    if (table.Unread()) {
        unread = table.UnreadFault();
        return;
    }
    std::vector<int> passedOver;
    int number = 0;
    for (AggAuditRule& rule : table.Rules->Audit) {
        ++number;
        const std::size_t i = static_cast<std::size_t>(number - 1);
        if (rule.PeriodReference && !previous) {
            passedOver.push_back(number);
            continue;
        }
        if (checks != nullptr) {
            const BlockChecks& check = checks->Rules[i];
            if ((check.Evaluated >> lane & 1) == 0 || (check.Holds >> lane & 1) != 0) continue;
            if (!previousRead) {
                previousRead = true;
                table.LoadPrevious(unit);
                if (table.Unread()) {
                    unread = table.UnreadFault();
                    return;
                }
            }
        } else {
            FormulaResult result;
            if (evaluator.EvaluateAggFormula(table.BoundAudit[i], values, result, kLogicalMode) != kResultInteger ||
                result.Integer != 0) {
                continue;
            }
        }
        block.Fault("  " + table.Title + ": " + rule.Text);
        block.Report.Line("  " + FormatAuditOperands(compiler, evaluator, rule, values));
    }
    for (const int k : passedOver) {
        block.Fault(PassedOverLine(table.Title, k));
    }
}

void AuditFloatingTable(const aggbatch::BatchTable& table, int unit, AggFormulaCompiler& compiler,
                        sumbrant::BdsQz& evaluator, AuditUnitBlock& block, DataFileFault& unread) {
    const char type = table.Record.Type;
    FloatingTableFile file;
    const std::string name = FloatingTableFile::Name(type, unit, Context().CurrentPeriod, table.Letter);
    const FloatingTableFile::State state = file.Read(name, Context().DataFolder, type);
    if (state == FloatingTableFile::State::Unread) unread.Path = Context().DataFolder + name;
    // A damaged file is the unit's fault in the report: taken for no file, the unit would read
    // as "全部正确".
    if (state == FloatingTableFile::State::Damaged) {
        block.Fault("  " + table.Title + ": (" + Context().DataFolder + name + ")" + Gb("文件已损坏,没有审核"));
        return;
    }
    if (state != FloatingTableFile::State::Open) return;
    if (file.Values() != table.Values) return;
    bool titled = false;
    const auto fault = [&](const std::string& line) {
        if (!titled) {
            block.Fault("  " + table.Title);
            titled = true;
        } else {
            ++block.Faults;
        }
        block.Report.Line(line);
    };

    std::vector<int> passedOver;
    std::vector<double> values(static_cast<std::size_t>(file.Values()));
    AggRuleSet& rules = *table.Rules;
    for (int i = 0; i < file.Count(); ++i) {
        for (int k = 0; k < file.Values(); ++k) values[static_cast<std::size_t>(k)] = file.Value(i, k);
        int number = 0;
        for (AggAuditRule& rule : rules.Audit) {
            ++number;
            // Floating tables have no previous period to read.
            if (rule.PeriodReference) {
                if (i == 0) passedOver.push_back(number);
                continue;
            }
            FormulaResult result;
            if (evaluator.EvaluateAggFormula(rule.Condition, values, result, kLogicalMode) != kResultInteger ||
                result.Integer != 0) {
                continue;
            }
            fault("    " + file.Text(i) + ": " + rule.Text);
            block.Report.Line("    " + FormatAuditOperands(compiler, evaluator, rule, values));
        }
    }

    FloatingGroupSums sums = SumFloatingGroups(file, static_cast<int>(table.Groups.size()));
    const std::vector<double> subtotals = FloatingSubtotalValues(file, sums);
    const std::string across = type == 'C' ? Gb("行") : Gb("栏");
    CheckFloatingGroupTotals(table.Groups, subtotals, sums.Sums, file.Values(), [&](const FloatingTotalFault& f) {
        fault("    " + std::to_string(f.Position) + across + f.Check);
        block.Report.Line("    " + table.Groups[static_cast<std::size_t>(f.Group)].Text + ": " +
                          AggReportNumber(f.Subtotal) + "    " + Gb("累计: ") + AggReportNumber(f.Sum) + "    " +
                          Gb("差额: ") + AggReportNumber(f.Difference));
        return true;
    });

    for (const int k : passedOver) {
        block.Fault(PassedOverLine(table.Title, k));
    }
}

// Each fixed table's record of the unit (zeros where there is none), one per letter. A record
// that did not read names its file in `unread`.
std::vector<std::vector<double>> InterTableRecords(const std::vector<TableParamRecord>& records, int unit,
                                                   const std::string& resultName, DataFileFault& unread) {
    std::vector<std::vector<double>> tables(records.size());
    for (std::size_t t = 0; t < records.size(); ++t) {
        const TableParamRecord& record = records[t];
        if (!record.IsDefined() || record.Type != 'X' || record.Rows <= 0 || record.Columns <= 0) continue;
        std::vector<double>& values = tables[t];
        values.assign(static_cast<std::size_t>(record.Rows) * static_cast<std::size_t>(record.Columns), 0.0);
        std::string name;
        AggDataFileName(static_cast<int>(t + 1), resultName, name);
        AggValueFile file;
        const AggValueFile::State state = file.Open(name, Context().DataFolder, false);
        if (state == AggValueFile::State::Missing) continue;
        // A file that is there but damaged, or whose header or record did not read, is no table
        // of zeros.
        if (state != AggValueFile::State::Open) {
            unread = ValueFileFaultOf(file, state, Context().DataFolder + name);
            return tables;
        }
        if (!file.ReadUnitAs(unit, record.Rows, record.Columns, values)) {
            unread.Path = Context().DataFolder + name;
            return tables;
        }
    }
    return tables;
}

void AuditInterTable(const aggbatch::BatchTable& table, const std::vector<TableParamRecord>& records, int unit,
                     const std::string& resultName, AggFormulaCompiler& compiler, sumbrant::BdsQz& evaluator,
                     AuditUnitBlock& block, DataFileFault& unread) {
    if (table.Rules->Audit.empty()) return;
    const std::vector<std::vector<double>> values = InterTableRecords(records, unit, resultName, unread);
    if (!unread.empty()) return;
    std::vector<std::span<const double>> spans(values.begin(), values.end());
    for (AggAuditRule& rule : table.Rules->Audit) {
        FormulaResult result;
        if (evaluator.EvaluateAggInterTableFormula(rule.Condition, spans, result, kLogicalMode) != kResultInteger ||
            result.Integer != 0) {
            continue;
        }
        block.Fault("  " + Gb("表间: ") + rule.Text);
        block.Report.Line("  " + FormatInterTableOperands(compiler, evaluator, rule, spans));
    }
}

}  // namespace

AggBatchOutcome RunAggBatchAudit(const AggBatchChoice& choice, Progress& progress) {
    sumbrant::BdsQz evaluator;
    AggFormulaCompiler compiler;
    ResetAggFormulaCompiler(compiler);
    // A directory there but refused (-1) sizes nothing: it is named below with the run's other files.
    const bool sized = LoadAggTableSizes(compiler, 0, true) > 0;

    std::vector<AggRuleSet> rules;
    if (bool unread = false; !LoadAggRules(AggRuleKind::Audit, choice.Tables, rules, true, &unread)) {
        return unread ? AggBatchOutcome::Unread : AggBatchOutcome::Ended;
    }
    DataFileFault unread;
    const std::vector<TableParamRecord> records = ReadAggTableRecords(unread.Path, &unread.Damaged);
    // Tables there whose sizes did not read: the operand lines would be left empty.
    if (!sized && std::ranges::any_of(records, &TableParamRecord::IsDefined)) {
        unread.Path = Context().ParaFolder + std::string(kAggregationTableDirectory);
    }
    const std::vector<std::string> names = aggbatch::BatchUnitNames(unread.Path);
    if (!unread.empty()) {
        unread.Show();
        return AggBatchOutcome::Unread;
    }
    std::vector<aggbatch::BatchTable> tables =
        aggbatch::PrepareBatchTables(choice.Tables, rules, records, choice.ResultName, false, unread.Path);
    if (!unread.empty()) {
        unread.Show();
        return AggBatchOutcome::Unread;
    }

    const std::string reportPath = AuditReportFile::Path();
    AuditReportWriter report;
    if (!report.Create()) {
        ShowFileWriteFault(reportPath);
        return AggBatchOutcome::NoReport;
    }
    const DateTime now = Now();
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%d%s%d%s%d%s %02d:%02d", now.year, Gb("年").c_str(), now.month,
                  Gb("月").c_str(), now.day, Gb("日").c_str(), now.hour, now.minute);

    // A file whose records did not read: the run ends there and no report is shown.
    progress.Start(Gb("汇总数据审核"), static_cast<int>(choice.Units.size() * choice.Tables.size()), false);
    {
        const aggbatch::BatchProgressEnd end{progress};
        const std::string equals(80, '=');
        const std::string dashes(80, '-');
        const std::string unitLabel = Gb("单位:");
        const std::string allRight = Gb("全部正确");
        const std::vector<int> ahead = aggbatch::UnitsInARow(choice.Units);
        for (std::size_t i = 0; i < choice.Units.size() && unread.empty(); ++i) {
            const int unit = choice.Units[i];
            const std::string name =
                unit >= 1 && unit <= static_cast<int>(names.size()) ? names[static_cast<std::size_t>(unit - 1)] : "";
            report.Line("");
            report.Line(equals);
            report.Line("  " + unitLabel + name + " [" + stamp + "]");
            report.Line(dashes);
            AuditUnitBlock block{report};
            for (aggbatch::BatchTable& table : tables) {
                if (table.Number <= 0 || !unread.empty()) continue;
                progress.Step();
                if (!table.Usable || table.Rules == nullptr) continue;
                if (table.Record.Type == 'X') {
                    AuditFixedTable(table, unit, ahead[i], choice.ResultName, compiler, block, unread);
                } else {
                    AuditFloatingTable(table, unit, compiler, evaluator, block, unread);
                }
            }
            for (const aggbatch::BatchTable& table : tables) {
                if (table.Number > 0 || !unread.empty()) continue;
                progress.Step();
                if (table.Rules != nullptr) {
                    AuditInterTable(table, records, unit, choice.ResultName, compiler, evaluator, block, unread);
                }
            }
            if (!unread.empty()) break;
            if (block.Faults == 0) {
                report.Line(dashes);
                report.Line("  " + allRight);
            }
            report.Line(equals);
            report.Line("");
            report.Line("");
        }
    }
    const bool written = report.Close();
    if (!unread.empty() || !written) {
        // The report is not shown, and a part of one is left to nobody.
        (void)AuditReportFile::Remove();
        if (!unread.empty()) {
            unread.Show();
            return AggBatchOutcome::Unread;
        }
        ShowFileWriteFault(reportPath);
        return AggBatchOutcome::NoReport;
    }
    return AggBatchOutcome::Done;
}

}  // namespace qv
