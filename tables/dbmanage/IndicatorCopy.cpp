/*
 * Carries one database from a source task's layout into a target task's, unit by unit, through a
 * map holding one entry per field of the marked layout. CopyDatabaseAcross works in three stages,
 * each under its own task folders: it opens the source and loads formulas, then names and holds
 * the target, then returns to the source task for the record loop. There a copy of each record is
 * recomputed if asked, and CopyFieldValue fills a zeroed output record from it. Commit is reached
 * only when no unit failed to read or recompute, so an earlier return leaves the target
 * uncommitted.
 */
#include "tables/dbmanage/IndicatorCopy.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#include "core/context/TaskContext.h"
#include "core/evaluator/BdsQz.h"
#include "core/evaluator/FormulaResult.h"
#include "core/helpers/HoldToReplace.h"
#include "core/helpers/PathHelpers.h"
#include "core/layout/DatabaseLayout.h"
#include "core/layout/FieldValue.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableDirectoryRecords.h"
#include "core/layout/TableParamRecord.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/progress/Progress.h"
#include "core/store/r_open.h"
#include "core/tasks/ScopedTaskFolders.h"
#include "core/tasks/TaskPaths.h"
#include "core/text/FormatText.h"
#include "platform/text/Gb2312.h"
#include "tables/dbmanage/DatabaseText.h"
#include "core/database/MainCodes.h"
#include "core/database/DatabaseWriter.h"
#include "core/helpers/WorkCopies.h"
#include "core/database/RecordStream.h"
#include "tables/unitdb/RuleStore.h"

namespace qv {

std::vector<std::int32_t> BuildFieldMap(const IndicatorMarks& marks) {
    std::vector<std::int32_t> map;
    std::int32_t next = 0;
    // The counter runs on from the code fields into the tables. Code marks 0, '*', 0 give 1, 0, 2,
    // so the first unmarked cell of the first table gets 3.
    for (const std::uint8_t mark : marks.CodeMarks) map.push_back(mark == '*' ? 0 : ++next);
    for (const IndicatorTable& table : marks.Tables) {
        for (const std::uint8_t row : table.RowMarks) {
            for (const std::uint8_t column : table.ColumnMarks) {
                // A cell is dropped when its row or its column is marked. With next at 2, a table
                // of two rows and two columns whose second column is marked adds 3, 0, 4, 0.
                map.push_back(row == '*' || column == '*' ? 0 : ++next);
            }
        }
    }
    return map;
}

std::int32_t UnmarkedFieldCount(std::span<const std::int32_t> map) {
    std::int32_t most = 0;
    // Entries rise by one without gaps, so the largest is also the number of unmarked fields. An
    // empty or wholly marked map gives 0.
    for (const std::int32_t entry : map) most = std::max(most, entry);
    return most;
}

bool CopyFieldValue(const FieldDescriptor& from, std::span<const std::uint8_t> source, int targetIndex,
                    std::span<const FieldDescriptor> targetFields, std::span<std::uint8_t> target) {
    // targetIndex counts from 1, as the map's entries do; 0 or a number past the layout is refused
    // before it is used as an index.
    if (targetIndex < 1 || static_cast<std::size_t>(targetIndex) > targetFields.size()) return false;
    const FieldDescriptor& to = targetFields[static_cast<std::size_t>(targetIndex) - 1];
    if (IsNumberField(to)) {
        // SetFieldValue answers 0 when it did not store the value, which is passed on as not
        // carried.
        if (IsNumberField(from)) return SetFieldValue(targetIndex, FieldValueAt(from, source), targetFields, target) != 0;
        return IsTextField(from) &&
               StoreNumberText(FieldTextView(from, source), targetIndex, targetFields, target) == TextLineError::None;
    }
    // First and Last are 1-based and inclusive, so Last may equal the record's size. This check is
    // what keeps the memset and memcpy below inside the record.
    if (!IsTextField(to) || to.First < 1 || to.Last < to.First || to.Last > target.size()) return false;
    // One byte less than the field's width, so that a zero byte is left after the longest text: a
    // field at 11 to 20 has ten bytes and takes nine.
    const std::size_t room = to.Last - to.First;
    std::string text;
    if (IsTextField(from)) {
        text = text::CutAt(FieldTextView(from, source), room);
    } else if (IsNumberField(from)) {
        // A number is never cut: one that does not fit is not carried.
        text = NumberFieldText(from, source);
        if (text.size() > room) return false;
    } else {
        return false;
    }
    // Clears the whole field, the byte kept for the closing zero included, so nothing of a longer
    // former text stays behind a shorter one.
    std::memset(target.data() + to.First - 1, 0, room + 1U);
    std::memcpy(target.data() + to.First - 1, text.data(), text.size());
    return true;
}

RuleLoad LoadTaskComputeFormulas(RuleStore& store) {
    // A directory that did not read is no task without formulas: the copy would go uncomputed.
    const TableDirectoryRecords directory = ReadTableDirectoryRecords(kBaseTableDirectory, Context().ParaFolder);
    if (SayTableDirectoryRefused(directory)) return RuleLoad::Refused;
    std::vector<ChosenTable> tables;
    for (std::size_t k = 0; k < directory.Tables.size(); ++k) {
        // A table's number is its place in the directory with undefined records counted: if only
        // records 1 and 3 are defined, the tables are 1 and 3, not 1 and 2.
        if (directory.Tables[k].IsDefined()) tables.push_back({static_cast<int>(k + 1), directory.Tables[k]});
    }
    // Number 0 with an empty record asks for the inter-table formulas. It goes last because
    // formulas work on values already stored in the record, so order matters to the results.
    tables.push_back({0, {}});
    return store.LoadCompute(tables);
}

std::optional<UnfitResult> ApplyComputeFormulas(const RuleStore& store, BdsQz& evaluator, std::span<std::uint8_t> record,
                                                std::span<const FieldDescriptor> fields, int codeFields) {
    // The record is changed in place as the formulas run. When a misfit is returned, the results
    // stored before it remain in the record, so the caller must drop that record.
    FormulaResult result;
    for (const RuleSlot& slot : store.Slots()) {
        for (const ComputeFormula& formula : slot.Formulas) {
            if (formula.PeriodReference) continue;
            // Cleared for each formula, so that a target or number left by the one before is never
            // stored again.
            result = FormulaResult{};
            // Only a numeric result is stored; any other outcome leaves the field as it was and is
            // not reported here, which is why the caller asks the evaluator about failed reads
            // afterwards. Targets count from the first field after the code fields: with 3 code
            // fields, target 5 is field 8.
            if (evaluator.EvaluateFormula(formula.Program, record, result, 1, codeFields + 1,
                                          static_cast<int>(fields.size()), fields) == kResultNumber &&
                SetFieldValue(codeFields + result.Target, result.Number, fields, record) == 0) {
                return UnfitResult{result.Target, result.Number};
            }
        }
    }
    return std::nullopt;
}

namespace {

// "(A)表第r行第c栏" for value number `value` of the task the context points at, by the first
// value number of each defined table in its directory; the field's own name when no table holds it.
std::string PlaceOfValue(int value, std::span<const FieldDescriptor> fields, int codeFields) {
    // Opens the directory through the context, so the folders must point at the task whose layout
    // `fields` describes; the record loop calls this while the source task is current.
    r_open directory(kBaseTableDirectory, Context().ParaFolder, kAccessRead);
    const int values = static_cast<int>(fields.size()) - codeFields;
    std::vector<std::pair<int, TableParamRecord>> tables;  // number, record: in directory order
    for (std::int32_t j = 1; directory.IsOpen() && j <= directory.RecordCount(); ++j) {
        TableParamRecord params;
        // Undefined tables and those without a first value number are left out, but the kept ones
        // remember their directory number for the table letter.
        if (ReadTableParams(directory, j, params) > 0 && params.IsDefined() && params.ValueA >= 1) tables.emplace_back(j, params);
    }
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const TableParamRecord& table = tables[i].second;
        // A table's values end just before the first value of the next kept table, and the last
        // table runs to the final field. This relies on first value numbers rising in directory
        // order.
        const int end = i + 1 < tables.size() ? tables[i + 1].second.ValueA : values + 1;
        if (value < table.ValueA || value >= end || table.Columns < 1) continue;
        // Cells are numbered row after row. For a table starting at value 13 with 4 columns, value
        // 18 is at offset 5, which is row 5 / 4 + 1 = 2 and column 5 % 4 + 1 = 2.
        const int at = value - table.ValueA;
        return FormatText(Gb("(%c)表第%d行第%d栏").c_str(), BaseTableLetter(tables[i].first), at / table.Columns + 1,
                          at % table.Columns + 1);
    }
    const int k = codeFields + value;
    return k >= 1 && k <= static_cast<int>(fields.size())
               ? FormatText(Gb("字段%s").c_str(), fields[static_cast<std::size_t>(k) - 1].NameText().c_str())
               : FormatText(Gb("第%d项").c_str(), value);
}

// Why the field of value number `value` cannot hold `number`, as the unit editor says it.
std::string UnfitReason(const UnfitResult& unfit, std::span<const FieldDescriptor> fields, int codeFields) {
    const int k = codeFields + unfit.Value;
    // The range of k is tested before the field is looked at. Only a finite number meant for a
    // scaled field has a range to explain; everything else gets the general wording.
    if (!std::isfinite(unfit.Number) || k < 1 || k > static_cast<int>(fields.size()) ||
        fields[static_cast<std::size_t>(k) - 1].Type != kFieldScaled32) {
        return Gb("不是有效的数值");
    }
    return ScaledFieldRefusal(unfit.Number, fields[static_cast<std::size_t>(k) - 1].Decimals);
}

}  // namespace

IndicatorCopyResult CopyDatabaseAcross(const IndicatorCopy& copy, std::string_view name, Progress& progress,
                                       std::string* newName) {
    const std::string source(name);
    // Declared outside the folder scope because the database opened there stays open through the
    // checks and the record loop.
    r_open database;
    std::vector<FieldDescriptor> fields;
    int codeFields = 0;
    RuleStore compute;
    bool recompute = false;
    {
        ScopedTaskFolders scope;
        if (!scope.PointAt(copy.SourceTask)) return IndicatorCopyResult::Skipped;
        // One that is gone is passed over; one that is there and did not open or read, or is
        // damaged, is named, never passed over as if it were not there.
        const int opened = database.Open(source, Context().DataFolder, kAccessRead);
        if (opened == -ENOENT) return IndicatorCopyResult::Skipped;
        if (opened <= 0) {
            ShowFileOpenFault(Context().DataFolder + source, opened);
            return IndicatorCopyResult::Refused;
        }
        codeFields = DatabaseCodeFields(database);
        // A negative count of code fields means the structure could not be made out, and is
        // reported as damage.
        if (codeFields < 0) {
            ShowFileStructureFault(database.Path());
            return IndicatorCopyResult::Refused;
        }
        fields.resize(static_cast<std::size_t>(database.FieldCount()));
        if (database.ReadFields(fields.data()) <= 0) {
            ShowFileReadFault(database.Path());
            return IndicatorCopyResult::Refused;
        }
        if (copy.Recompute) {
            // Loaded inside this scope, since the formulas are looked up through the context's
            // folders. Any outcome other than Refused or Loaded lets the copy go on without
            // recomputing.
            const RuleLoad load = LoadTaskComputeFormulas(compute);
            if (load == RuleLoad::Refused) return IndicatorCopyResult::Refused;
            recompute = load == RuleLoad::Loaded;
        }
    }
    // The marks were made for one layout: a database of another is refused, not remapped.
    const auto unmarked = UnmarkedFieldCount(copy.Map);
    // The map must have one entry per field of the marked layout, and its unmarked entries must
    // number exactly the fields of the other one. A marked layout of 10 fields with 2 marked
    // therefore needs another of 8.
    const bool fits = copy.MarkedIsSource
                          ? fields.size() == copy.Map.size() && codeFields == copy.MarkedCodeFields &&
                                static_cast<std::size_t>(unmarked) == copy.Target.size()
                          : copy.Target.size() == copy.Map.size() && static_cast<std::size_t>(unmarked) == fields.size();
    if (!fits) {
        ShowCodedMessage(kMsgNone, kMessageError, Gb("(%s)数据库的指标个数与标记不符,没有转换").c_str(), source.c_str());
        return IndicatorCopyResult::Refused;
    }
    std::string target;
    std::unique_ptr<DatabaseWriter> writer;
    // The target is held from its check, through the question, to the copy's commit, or claimed
    // where none is: another program's save, protection set or new file meanwhile is refused,
    // never lost under the copy.
    WorkCopies holds;
    {
        ScopedTaskFolders scope;
        if (!scope.PointAt(copy.TargetTask)) return IndicatorCopyResult::Failed;
        // The stem ends at the first dot, or is the whole name if there is none. With year digits
        // 24 and period letter B, X.23A becomes X.24B. This is built inside the scope so that the
        // target task supplies them.
        target = source.substr(0, source.find('.')) + "." + CurrentYearDigits() + PeriodLetter();
        const TargetLook look = LookToReplaceOrSay(JoinPath(target, Context().DataFolder), holds);
        if (look.Failed()) return IndicatorCopyResult::Refused;
        if (look.Found()) {
            // Protection is checked before the question, so nobody is asked to overwrite a
            // database that would then be refused.
            if (RefusedAsProtected(target, Context().DataFolder, "(" + target + Gb(")数据库已保护,不能覆盖"), nullptr,
                                   &holds)) {
                return IndicatorCopyResult::Refused;
            }
            if (ShowCodedMessage(kMsgNone, kMessageYesNo, Gb("(%s)数据库已存在,覆盖吗?").c_str(), target.c_str()) !=
                kAnswerYes) {
                return IndicatorCopyResult::Skipped;
            }
        }
        // Made while the context still points at the target task, whose DATA folder receives the
        // file; after this block the context points elsewhere.
        writer = std::make_unique<DatabaseWriter>(Context().DataFolder, target, copy.Target, copy.TargetCodeFields);
        writer->HoldsTarget(holds.HoldOf(JoinPath(target, Context().DataFolder)));
    }
    // Set as soon as the target is settled, even if the writer then fails. Earlier returns leave
    // the caller's string untouched.
    if (newName != nullptr) *newName = target;
    if (!writer->Ok()) {
        ShowCodedMessage(kMsgNone, kMessageError, Gb("(%s)数据库写盘失败,数据库未改变").c_str(), target.c_str());
        return IndicatorCopyResult::Failed;
    }
    const std::int32_t units = database.RecordCount();
    progress.Start(FormatText(copy.Caption.c_str(), target.c_str()), units, false);
    std::vector<std::uint8_t> out(writer->RecordLength());
    std::vector<std::uint8_t> work;
    std::vector<bool> lost(copy.Target.size(), false);  // target fields some unit's value missed
    bool read = true;
    bool damaged = false;  // the source shorter than its count
    // Kept aside because the messages that name the source come after the database is closed.
    const std::string sourcePath = database.Path();
    std::string unfitSaid;  // a recomputed value that did not fit: the copy writes nothing
    std::string formulaUnread;  // what a formula read that did not read: the copy writes nothing
    {
        // The source task's folders while its formulas run on its records.
        ScopedTaskFolders scope;
        scope.PointAt(copy.SourceTask);
        BdsQz evaluator;
        RecordStream stream(database);
        for (std::int32_t u = 1; u <= units; ++u) {
            progress.Step();
            const std::span<std::uint8_t> record = stream.Record(u);
            // An empty span means the unit did not come in. HoldsItsRecords then tells a file
            // shorter than its record count from a read that failed, and each has its own message.
            if (record.empty()) {
                read = false;
                damaged = !database.HoldsItsRecords();
                break;
            }
            // Formulas work on this copy, so the bytes handed out by the stream keep the source's
            // figures.
            work.assign(record.begin(), record.end());
            if (recompute) {
                if (const std::optional<UnfitResult> unfit = ApplyComputeFormulas(compute, evaluator, work, fields, codeFields)) {
                    const std::size_t k = static_cast<std::size_t>(codeFields + unfit->Value);
                    // The decimals go into the %.*f of the message, so they are kept within 0 to
                    // 15; 2 is used when the value number names no field.
                    const int decimals = k >= 1 && k <= fields.size() ? std::clamp<int>(fields[k - 1].Decimals, 0, 15) : 2;
                    unfitSaid = FormatText(Gb("(%s)数据库第%d户%s的运算结果%.*f存不下\n%s\n(%s)数据库没有写入").c_str(),
                                           source.c_str(), static_cast<int>(u), PlaceOfValue(unfit->Value, fields, codeFields).c_str(),
                                           decimals, unfit->Number, UnfitReason(*unfit, fields, codeFields).c_str(),
                                           target.c_str());
                    break;
                }
                // Asked after each unit's formulas and before its record is put, because a result
                // built on data that could not be read must not reach the copy.
                if (evaluator.ReadFailed()) {
                    formulaUnread = evaluator.ReadFaultText();
                    break;
                }
            }
            // The same buffer serves every unit. Without clearing, a field that is not carried
            // would show the previous unit's value.
            std::fill(out.begin(), out.end(), std::uint8_t{0});
            for (std::size_t k = 0; k < copy.Map.size(); ++k) {
                const std::int32_t other = copy.Map[k];
                if (other <= 0) continue;
                // k counts from 0 and map entries from 1. If k is 5 and its entry is 4, a marked
                // source copies field index 5 to 3, and a marked target copies index 3 to 5.
                const auto [from, to] = copy.MarkedIsSource ? std::pair(k, static_cast<std::size_t>(other) - 1)
                                                            : std::pair(static_cast<std::size_t>(other) - 1, k);
                if (from >= fields.size() || to >= lost.size()) continue;
                // The flag belongs to the target field, not the unit, so a field that failed in
                // many units is named once. The unit itself is still written, with that field
                // empty.
                if (!CopyFieldValue(fields[from], work, static_cast<int>(to) + 1, copy.Target, out)) lost[to] = true;
            }
            writer->Put(out);
        }
    }
    progress.End();
    database.Close();
    // Nothing has been committed yet, so units already put are given up along with the one that
    // failed.
    if (!unfitSaid.empty() || !formulaUnread.empty()) {
        ShowCodedMessage(kMsgNone, kMessageError, "%s", (unfitSaid.empty() ? formulaUnread : unfitSaid).c_str());
        return IndicatorCopyResult::Failed;
    }
    if (!read) {
        if (damaged) {
            ShowFileStructureFault(sourcePath);
        } else {
            ShowFileReadFault(sourcePath);
        }
        return IndicatorCopyResult::Failed;
    }
    if (!writer->Commit()) {
        ShowDatabaseNotWritten(Context().DataFolder, target);
        return IndicatorCopyResult::Failed;
    }
    // The first few items by name: enough to find them in the definition.
    constexpr int kNamesShown = 10;
    std::string names;
    int named = 0;
    for (std::size_t f = 0; f < lost.size(); ++f) {
        if (!lost[f]) continue;
        // The eleventh lost field finds the count at 10 and adds the closing word instead of its
        // name, so twelve lost fields show ten names.
        if (named++ == kNamesShown) {
            names += Gb("等");
            break;
        }
        if (!names.empty()) names += ',';
        names += copy.Target[f].NameText();
    }
    if (!names.empty()) {
        ShowCodedMessage(kMsgNone, kMessageInformation, Gb("(%s)数据库的%s项数值与文字不能互换,没有转入").c_str(),
                         target.c_str(), names.c_str());
    }
    return IndicatorCopyResult::Done;
}

}  // namespace qv
