#include "tables/unitdb/BatchRuns.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <new>

#include "core/context/TaskContext.h"
#include "core/evaluator/BdsQz.h"
#include "core/evaluator/FormulaText.h"
#include "core/formula/cffx.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/WorkCopies.h"
#include "core/layout/DatabaseLayout.h"
#include "core/layout/FieldValue.h"
#include "core/messages/CodedMessage.h"
#include "core/layout/CodeStructure.h"
#include "platform/files/HostPath.h"
#include "core/messages/PageMessages.h"
#include "core/progress/Progress.h"
#include "core/store/r_open.h"
#include "platform/files/FileInfo.h"
#include "platform/text/Gb2312.h"
#include "core/database/AuditReportFile.h"
#include "core/database/RecordStream.h"
#include "tables/unitdb/UnitLayoutCheck.h"

namespace qv {

namespace {

void PrepareValues(AuditRule& rule, cffx& compiler) {
    rule.ValuesPrepared = true;
    std::size_t start = 0;
    while (start <= rule.Values.size()) {
        std::size_t end = rule.Values.find(';', start);
        if (end == std::string::npos) end = rule.Values.size();
        AuditValueItem& item = rule.Items.emplace_back();
        item.Text = rule.Values.substr(start, end - start);
        std::string source = item.Text;
        std::string compiled;
        item.Compiled = compiler.CompileFormula(source, compiled, kValueFormula) == 1;
        if (!item.Compiled) break;
        item.Program.Decode(compiled, FormulaDialect::Record);
        start = end + 1;
    }
}

// What one run has: the database's own layout and the evaluator over it.
struct RunLayout {
    std::vector<FieldDescriptor> fields;
    int codeFields = 0;
    int fieldCount = 0;
};

// The layout check and the database's descriptors; false after a message, `refused` then the
// run's result: kRunDone for a layout that does not fit (the database refused, the next one
// run), kRunNothing for descriptors that did not read or a damaged header (the run ends: nothing
// is known of it).
bool ReadRunLayout(r_open& database, const BatchRequest& request, RunLayout& layout, int& refused) {
    const LayoutMismatch mismatch = CheckUnitDatabaseLayout(database, request.Expected, request.ExpectedCodeFields);
    if (!ReportLayoutMismatch(mismatch, request.Database)) {
        refused = LayoutUnknown(mismatch) ? kRunNothing : kRunDone;
        return false;
    }
    layout.fieldCount = database.FieldCount();
    layout.fields.resize(static_cast<std::size_t>(std::max(layout.fieldCount, 0)));
    if (layout.fieldCount > 0 && database.ReadFields(layout.fields.data()) <= 0) {
        ShowFileReadFault(Context().DataFolder + request.Database);
        refused = kRunNothing;
        return false;
    }
    layout.codeFields = request.ExpectedCodeFields;
    return true;
}

std::int64_t MarkedCount(const BatchRequest& request) {
    return std::count_if(request.Marks.begin(), request.Marks.end(), [](std::uint8_t m) { return m != 0; });
}

bool Skipped(const BatchRequest& request, bool markedOnly, std::int32_t n) {
    return markedOnly && (static_cast<std::size_t>(n - 1) >= request.Marks.size() ||
                          request.Marks[static_cast<std::size_t>(n - 1)] == 0);
}

std::string_view FieldText(std::span<const std::uint8_t> record, const FieldDescriptor* field) {
    std::string_view text;
    if (field == nullptr || !RecordText(record, field->First, field->Last, text)) return {};
    return text;
}

void ReportUnreadable(std::string_view database, std::int64_t units) {
    const std::string name(database);
    ShowCodedMessage(kMsgNone, kMessageError, Gb("(%s)数据库有%lld户读不出,未处理").c_str(), name.c_str(),
                     static_cast<long long>(units));
}

}  // namespace

int SayNotWritten(std::string_view database) { return SayPathNotWritten(Context().DataFolder + std::string(database)); }

int SayPathNotWritten(std::string_view path) {
    ShowCodedMessage(kMsgNone, kMessageError, Gb("(%s)数据库写文件错,没有运算").c_str(), std::string(path).c_str());
    return kRunNothing;
}

// "%.4f" (to_chars rounds the same exact way, without the locale and format parsing).
std::string AuditValueText(double value) {
    char text[400];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 4).ptr;
    std::string out(text, end);
    if (out.find('.') != std::string::npos) {
        while (!out.empty() && out.back() == '0') out.pop_back();
        if (!out.empty() && out.back() == '.') out.pop_back();
    }
    return out;
}

std::string FormatAuditValues(AuditRule& rule, cffx& compiler, BdsQz& evaluator, std::span<const std::uint8_t> record,
                              int codeFields, std::span<const FieldDescriptor> fields) {
    if (rule.Values.find_first_not_of(' ') == std::string::npos) return rule.Values;
    return std::string(10, ' ') + AuditValueItems(rule, compiler, evaluator, record, codeFields, fields);
}

std::string AuditValueItems(AuditRule& rule, cffx& compiler, BdsQz& evaluator, std::span<const std::uint8_t> record,
                            int codeFields, std::span<const FieldDescriptor> fields) {
    if (rule.Values.find_first_not_of(' ') == std::string::npos) return {};
    if (!rule.ValuesPrepared) PrepareValues(rule, compiler);
    std::string line;
    FormulaResult result;
    for (const AuditValueItem& item : rule.Items) {
        if (!item.Compiled) break;
        result = FormulaResult{};
        const int kind = evaluator.EvaluateFormula(item.Program, record, result, 1, codeFields + 1,
                                                   static_cast<int>(fields.size()), fields);
        std::string value;
        if (kind == kResultText) {
            value = std::string(result.TextView());
        } else if (kind == kResultNumber) {
            value = AuditValueText(result.Number);
        } else {
            continue;
        }
        line += item.Text + "=" + value + "  ";
    }
    return line;
}

void EndAuditedDatabase(AuditReportFile& report, const RuleStore& store, std::string_view database, bool stopped,
                        std::int64_t failingUnits, bool unreadable) {
    report.EndUnits();
    bool allEvaluated = true;
    for (const RuleSlot& slot : store.Slots()) {
        for (std::size_t r = 0; r < slot.Rules.size(); ++r) {
            if (slot.Rules[r].NotEvaluated == 0) continue;
            allEvaluated = false;
            report.NotEvaluated(slot.Title, static_cast<int>(r + 1), slot.Rules[r].NotEvaluated);
        }
    }
    if (stopped) {
        report.Stopped();
    } else if (failingUnits > 0 || !allEvaluated || unreadable) {
        report.Summary(database, failingUnits);
    } else {
        report.AllCorrect();
    }
    report.EndDatabase();
}

int AuditDatabase(r_open& database, const BatchRequest& request, AuditReportFile& report, Progress& progress) {
    RunLayout layout;
    if (int refused = kRunNothing; !ReadRunLayout(database, request, layout, refused)) return refused;

    RuleStore store;
    cffx compiler;
    try {
        const RuleLoad load = store.LoadAudit(request.Tables);
        if (load != RuleLoad::Loaded) return kRunNothing;
        compiler.FormulaUse = kPerUnitFormulaUse;
        // A table directory there that did not read would leave every unit's values blank.
        if (!compiler.LoadDefinitions(0)) {
            ShowFileReadFault(compiler.UnreadFile());
            return kRunNothing;
        }
    } catch (const std::bad_alloc&) {
        ShowCodedMessage(kMsgNoMemory, kMessageError);
        return kRunNothing;
    }

    const std::int64_t marked = MarkedCount(request);
    const bool markedOnly = request.MarkedOnly && marked > 0;
    const std::int32_t units = database.RecordCount();

    // No unit is read before the report is there to take what is found.
    if (!report.Open(true)) {
        ShowFileWriteFault(AuditReportFile::Path());
        return kRunNothing;
    }
    report.BeginDatabase(request.Database, units, markedOnly ? marked : -1);

    BdsQz evaluator;
    const bool previous = store.PeriodReference();
    if (previous) evaluator.OpenPreviousPeriodDatabase(request.Database);
    // The conditions bound to the layout once; the units are checked by blocks, every rule over
    // a block at once as masks, then walked one by one for the report as before.
    const std::size_t recordLength = database.RecordLength();
    std::vector<BoundFormula> bound;
    for (const RuleSlot& slot : store.Slots()) {
        for (const AuditRule& rule : slot.Rules) {
            evaluator.Bind(bound.emplace_back(), rule.Condition, recordLength, layout.codeFields + 1,
                           layout.fieldCount, layout.fields);
        }
    }
    std::vector<BlockChecks> checks(bound.size());
    std::int32_t blockFirst = 0;  // the units of the checked block: blockFirst .. + blockCount - 1
    std::int32_t blockCount = 0;
    std::uint64_t foundMask = 0;  // their enterprises in the previous period
    std::uint64_t unreadMask = 0;  // their lookups there that did not read
    // The previous period's database is there but did not open.
    const bool previousUnread = previous && !evaluator.PeriodReadFault().empty();
    bool evaluatorFault = false;

    progress.Start(Gb("正在审核 ") + request.Database + " " + std::to_string(units), units, true);
    const FieldDescriptor* codeField = layout.codeFields >= 1 ? &layout.fields[0] : nullptr;
    const FieldDescriptor* nameField = layout.codeFields >= 2 ? &layout.fields[1] : nullptr;
    RecordStream stream(database);
    std::int64_t failingUnits = 0;
    std::int64_t unreadable = 0;
    bool stopped = false;
    for (std::int32_t n = 1; n <= units; ++n) {
        if (!progress.Step()) {
            stopped = true;
            break;
        }
        if (Skipped(request, markedOnly, n)) continue;
        const std::span<const std::uint8_t> record = stream.Record(n);
        if (record.empty()) {
            ++unreadable;
            continue;
        }
        if (n >= blockFirst + blockCount) {
            // The next block: this unit and the units after it that the run takes, as they lie in
            // the stream's block.
            const std::span<const std::uint8_t> run = stream.RecordsFrom(n);
            std::int32_t taken = 1;
            const auto readable = static_cast<std::int32_t>(run.size() / recordLength);
            while (taken < std::min<std::int32_t>(readable, kBlockLanes) && !Skipped(request, markedOnly, n + taken)) {
                ++taken;
            }
            blockFirst = n;
            blockCount = evaluator.PrepareBlock(run.first(static_cast<std::size_t>(taken) * recordLength),
                                                recordLength, layout.fields);
            foundMask = evaluator.BlockFound();
            unreadMask = evaluator.BlockUnread();
            for (std::size_t i = 0; i < bound.size(); ++i) checks[i] = evaluator.CheckBlock(bound[i]);
        }
        // A code's meaning or a previous record a rule read that did not read: the block's
        // checks are no answer, and the run ends as below.
        if (evaluator.ReadFailed()) {
            evaluatorFault = true;
            break;
        }
        const std::uint64_t lane = std::uint64_t{1} << (n - blockFirst);
        // A unit whose previous record did not read is no unit new this period: the run ends
        // there, and no report is left of it.
        if (previous && (previousUnread || (unreadMask & lane) != 0)) {
            evaluatorFault = true;
            break;
        }
        const bool found = previous && (foundMask & lane) != 0;
        bool listed = false;
        std::size_t i = 0;
        for (RuleSlot& slot : store.Slots()) {
            for (AuditRule& rule : slot.Rules) {
                const BlockChecks& check = checks[i++];
                if (previous && !found && rule.PeriodReference) continue;
                if ((check.Evaluated & lane) == 0) {
                    ++rule.NotEvaluated;
                    continue;
                }
                if ((check.Holds & lane) != 0) continue;
                if (!listed) {
                    listed = true;
                    ++failingUnits;
                    report.Unit(FieldText(record, codeField), FieldText(record, nameField));
                }
                report.Rule(slot.Title, rule.Message);
                report.Values(FormatAuditValues(rule, compiler, evaluator, record, layout.codeFields, layout.fields));
            }
        }
        // The values shown read a file that did not read: the report is dropped.
        if (evaluator.ReadFailed()) {
            evaluatorFault = true;
            break;
        }
    }
    progress.End();

    // Units that did not read (a retry of their block failed too) leave no report of the
    // database: its summary would count them among the sound.
    if (evaluatorFault || unreadable > 0) {
        report.DropDatabase();
        if (evaluatorFault) {
            (void)evaluator.SayReadFault();
        } else {
            ReportUnreadable(request.Database, unreadable);
        }
        return kRunNothing;
    }
    EndAuditedDatabase(report, store, request.Database, stopped, failingUnits, evaluator.ReadFailed());
    const bool written = report.Written();
    (void)evaluator.SayReadFault();
    if (!written) {
        ShowCodedMessage(kMsgNone, kMessageError, Gb("审核报告文件%s写盘错,内容不全").c_str(),
                         std::string(kAuditReportName).c_str());
    }
    return stopped ? kRunStopped : kRunDone;
}

int AuditDatabase(r_open& database, const BatchRequest& request, bool first, Progress& progress) {
    AuditReportFile report;
    if (!first && !report.Open(false)) {
        ShowFileWriteFault(AuditReportFile::Path());
        return kRunNothing;
    }
    const int result = AuditDatabase(database, request, report, progress);
    if (report.IsOpen() && !report.Close()) {
        ShowFileWriteFault(AuditReportFile::Path());
        return kRunNothing;
    }
    return result;
}

int ComputeDatabase(r_open& database, const BatchRequest& request, Progress& progress, WorkCopies& work) {
    const std::int64_t marked = MarkedCount(request);
    if (request.MarkedOnly && marked == 0) {
        ShowCodedMessage(kMsgNothingSelected, kMessageError);
        return kRunNothing;
    }
    if (database.GetUserInt(kDatabaseProtectedUserInt) != 0) {
        ShowCodedMessage(kMsgDatabaseProtected, kMessageError, "(%s)", request.Database.c_str());
        return kRunNothing;
    }
    RunLayout layout;
    // A database refused for its layout (said) is not computed: a run over several ends there.
    if (int refused = kRunNothing; !ReadRunLayout(database, request, layout, refused)) return kRunNothing;

    RuleStore store;
    try {
        if (store.LoadCompute(request.Tables) != RuleLoad::Loaded) return kRunNothing;
    } catch (const std::bad_alloc&) {
        ShowCodedMessage(kMsgNoMemory, kMessageError);
        return kRunNothing;
    }

    const std::string target = Context().DataFolder + request.Database;
    // Every unit computed or none: the run writes a copy, which replaces the database only when
    // the whole press went through, so running it again computes each unit once. The database
    // stays held as it was opened until then: a figure another program typed into it meanwhile
    // would be lost under the copy.
    std::string copy;
    switch (work.CopyOf(target, copy, database.Descriptor())) {
    case WorkCopies::Made::Ready:
        break;
    case WorkCopies::Made::Missing:
    case WorkCopies::Made::Unread:
        ShowFileReadFault(target);
        return kRunNothing;
    case WorkCopies::Made::NotWritten:
    case WorkCopies::Made::Held:  // not when read through the database's own open
        return SayNotWritten(request.Database);
    }
    r_open file;
    if (file.Open(copy, "", kAccessUpdate) <= 0) {
        ShowFileReadFault(target);
        return kRunNothing;
    }

    const std::int32_t units = file.RecordCount();
    BdsQz evaluator;
    const bool previous = store.PeriodReference();
    if (previous) evaluator.OpenPreviousPeriodDatabase(request.Database);
    // The formulas bound to the layout once, each evaluated on the record as the ones before it
    // left it.
    std::vector<BoundFormula> bound;
    for (const RuleSlot& slot : store.Slots()) {
        for (const ComputeFormula& formula : slot.Formulas) {
            evaluator.Bind(bound.emplace_back(), formula.Program, file.RecordLength(), layout.codeFields + 1,
                           layout.fieldCount, layout.fields);
        }
    }

    progress.Start(Gb("正在运算 ") + request.Database + " " + std::to_string(units), units, false);
    std::int64_t refused = 0;
    std::int64_t notComputed = 0;
    std::string unread;
    std::string formulaUnread;  // what a formula read that did not read, to be said
    std::int64_t failedWrites = 0;
    {
        RecordStream stream(file);
        FormulaResult result;
        for (std::int32_t n = 1; n <= units; ++n) {
            progress.Step();
            if (Skipped(request, request.MarkedOnly, n)) continue;
            const std::span<std::uint8_t> record = stream.Record(n);
            if (record.empty()) {
                unread = target;
                break;
            }
            evaluator.ClearReadFault();
            const bool found = previous && (evaluator.FindEnterpriseRecord(record), evaluator.Found());
            // A previous record that did not read is no unit new this period: the run ends.
            if (!evaluator.PeriodReadFault().empty()) {
                unread = evaluator.PeriodReadFault();
                break;
            }
            bool changed = false;
            std::size_t i = 0;
            for (const RuleSlot& slot : store.Slots()) {
                for (const ComputeFormula& formula : slot.Formulas) {
                    const BoundFormula& program = bound[i++];
                    if (previous && !found && formula.PeriodReference) continue;
                    result = FormulaResult{};
                    const int kind = evaluator.EvaluateFormula(program, record, result, 1);
                    if (kind == kResultText) continue;
                    if (kind != kResultNumber) {
                        ++notComputed;
                        continue;
                    }
                    if (SetFieldValue(layout.codeFields + result.Target, result.Number, layout.fields, record) == 0) {
                        ++refused;
                        continue;
                    }
                    changed = true;
                }
            }
            // Another period's figure or a code's meaning that did not read was taken as 0 or
            // empty: the run ends there too.
            if (evaluator.ReadFailed()) {
                formulaUnread = evaluator.ReadFaultText();
                break;
            }
            if (changed) stream.Changed();
        }
        if (unread.empty() && formulaUnread.empty()) {
            failedWrites = stream.Flush();
        } else {
            stream.Discard();
        }
    }
    const bool closed = file.Close() == 0;
    progress.End();

    if (!unread.empty()) {
        ShowFileReadFault(unread);
        return kRunNothing;
    }
    if (!formulaUnread.empty()) {
        ShowCodedMessage(kMsgNone, kMessageError, "%s", formulaUnread.c_str());
        return kRunNothing;
    }
    if (failedWrites > 0 || !closed) return SayNotWritten(request.Database);
    if (refused > 0 || notComputed > 0) {
        ShowCodedMessage(kMsgNone, kMessageError,
                         Gb("(%s)运算有误: %lld个结果超出字段范围未存入, %lld次公式不能计算, %lld户写盘失败").c_str(),
                         request.Database.c_str(), static_cast<long long>(refused), static_cast<long long>(notComputed),
                         0LL);
    }
    return kRunDone;
}

int ComputeDatabase(r_open& database, const BatchRequest& request, Progress& progress) {
    WorkCopies work;
    const int result = ComputeDatabase(database, request, progress, work);
    if (result != kRunDone) return result;
    return work.Commit() ? kRunDone : SayNotWritten(request.Database);
}

}  // namespace qv
