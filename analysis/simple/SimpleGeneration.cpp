// Generation of simple tables: each chosen database read once per table, every unit's formulas
// and criteria evaluated once, the referenced fields summed per total row, the records keyed
// (in memory, or in a work file of JSTJ), sorted into total-row order and copied into the result
// without the key, the row numbers counted afresh under each total row.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#include "analysis/simple/SimpleTableFiles.h"
#include "analysis/simple/SimpleTableRun.h"
#include "analysis/simple/TotalRowFile.h"
#include "core/context/TaskContext.h"
#include "core/database/DatabaseWriter.h"
#include "core/evaluator/FormulaProgram.h"
#include "core/evaluator/UnitPass.h"
#include "core/formula/RuleFile.h"
#include "core/formula/cffx.h"
#include "core/helpers/FileList.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/WorkCopies.h"
#include "core/layout/FieldValue.h"
#include "core/layout/HeaderItems.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/progress/Progress.h"
#include "core/sort/RecordSort.h"
#include "core/sort/WorkArea.h"
#include "core/store/RecordAppender.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

constexpr std::int32_t kTotalRowKeyStep = 1000000;

using Clock = std::chrono::steady_clock;
double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void SayStop(std::string_view utf8) { ShowCodedMessage(kMsgNone, kMessageError, "%s", Gb(utf8).c_str()); }

// The distinct numbers that follow "[#" in the lines, in order of first appearance; {1} when
// there are none. Sums are kept per referenced field.
std::vector<int> SimpleReferenceList(const std::vector<std::string>& lines) {
    std::vector<int> out;
    for (const std::string& line : lines) {
        for (std::size_t at = line.find("[#"); at != std::string::npos; at = line.find("[#", at + 2)) {
            const char* start = line.c_str() + at + 2;
            char* end = nullptr;
            const long n = std::strtol(start, &end, 10);
            if (end == start || n < 1 || n > 0xFFFF) continue;
            if (std::find(out.begin(), out.end(), static_cast<int>(n)) == out.end()) out.push_back(static_cast<int>(n));
        }
    }
    if (out.empty()) out.push_back(1);
    return out;
}

// A text into a text field of the record, cut on a character boundary to what it holds.
void PutFieldText(const FieldDescriptor& field, std::uint8_t* record, std::string_view text) {
    le::PutText(record + field.First - 1, field.Last - field.First + 1, text);
}

// The stem of a database name: its part before the '.'.
std::string_view StemOf(std::string_view name) { return name.substr(0, name.find('.')); }

}  // namespace

SimpleTableRun::SimpleTableRun() = default;
SimpleTableRun::~SimpleTableRun() = default;

void SimpleTableRun::Begin() {
    matcher_.Begin();
    Table = 0;
    Record = {};
    Scope = 0;
    Tasks = {matcher_.Current};
    Matching = false;
    TotalRows.clear();
    Fields = {};
    Lines.clear();
    Error = 0;
    Unread.clear();
    Damaged.clear();
}

void SimpleTableRun::ShowError() const {
    if (!Unread.empty()) {
        ShowFileReadFault(Unread);
        return;
    }
    if (!Damaged.empty()) {
        ShowFileStructureFault(Damaged);
        return;
    }
    if (Error != 0) ShowCodedMessage(Error, kMessageError, "(%03d)", Table);
}

int SimpleTableRun::LoadRunTotalRows(const TableParamRecord& record) {
    TotalRows.clear();
    if (!HasSeveralTotalRows(record)) {
        TotalRows.push_back(ImplicitTotalRow());
        return 1;
    }
    cffx cx;
    cx.FormulaUse = kSimpleFormulaUse;
    if (!cx.LoadScopeDefinitions(SimpleScopeCode(record))) {
        ShowFileReadFault(cx.UnreadFile());
        return 0;
    }
    const auto rows = ReadTotalRows(Table);
    if (!rows) return 0;  // the damaged file was named
    if (rows->empty()) {
        SayStop("合计行没有定义");
        return 0;
    }
    for (TotalRowItem row : *rows) {
        std::string compiled;
        if (!row.Dec.empty() && !cx.CompileFormula(row.Dec, compiled, kConditionFormula)) {
            TotalRows.clear();
            SayStop("合计行统计口径有错,请检查");
            return 0;
        }
        row.Dec = compiled;  // held whole, however long the compiled text is
        TotalRows.push_back(std::move(row));
    }
    return static_cast<int>(TotalRows.size());
}

int SimpleTableRun::BuildResultFields(int table) {
    Fields = {};
    const std::string header = SimpleTableFileName(kSimpleHeaderStem, table);
    std::vector<HeaderColumnItem> items;
    if (ReadHeaderColumnItems(header, Context().JstjFolder, items) == HeaderRead::Unread) {
        ShowFileReadFault(JoinPath(header, Context().JstjFolder));
        return 0;
    }
    if (items.empty()) {
        ShowCodedMessage(kMsgNone, kMessageError, "(%03d)%s", table, Gb("表没有行表头").c_str());
        return 0;
    }
    auto layout = BuildSimpleResultFields(items, true);
    if (!layout) {
        ShowCodedMessage(kMsgNone, kMessageError, "(%03d)%s", table, Gb("表的行表头栏宽不对,不能产生结果").c_str());
        return 0;
    }
    Fields = std::move(*layout);
    return static_cast<int>(Fields.Fields.size());
}

void SimpleTableRun::GenerateSimpleTables(const std::vector<int>& tables, const std::vector<std::string>& databases,
                                          Progress& progress) {
    Begin();
    // A name that would write over a table's definitions, or out of JSTJ, gives no result.
    std::vector<std::string> chosen;
    for (const std::string& database : databases) {
        if (SimpleResultName(database, 1).empty()) {
            ShowCodedMessage(kMsgNone, kMessageError, "%s%s", database.c_str(),
                             Gb(" 不能作为简表结果的名字,不产生结果").c_str());
            continue;
        }
        chosen.push_back(database);
    }
    if (chosen.empty()) return;
    WorkCopies results;
    resultNames_.clear();
    stopped_ = false;
    bool whole = true;
    for (int table : tables) {
        const bool generated = GenerateTable(table, chosen, progress, results);
        matcher_.DeleteWorkFiles();  // the table's matched databases and remapped formulas
        if (!generated) {
            whole = false;
            break;
        }
    }
    matcher_.RestoreTaskContext();
    // A stop keeps the results finished before it; a failure keeps none.
    if ((whole || stopped_) && !results.Commit()) {
        std::string names;
        for (const std::string& name : resultNames_) names += (names.empty() ? "" : ",") + name;
        ShowCodedMessage(kMsgNone, kMessageError, "%s%s", names.c_str(), Gb(" 写文件错!").c_str());
    }
    resultNames_.clear();
}

bool SimpleTableRun::GenerateTable(int table, const std::vector<std::string>& databases, Progress& progress,
                                   WorkCopies& results) {
    Table = table;
    Error = 0;
    matcher_.Table = table;
    {
        r_open directory;
        const int opened = directory.Open(kSimpleTableDirectory, Context().JstjFolder, kAccessRead);
        if (!directory.IsOpen() || ReadTableParams(directory, table, Record) != 1) {
            // A directory that is there but did not read is said; a table it does not hold is not.
            if ((!directory.IsOpen() && opened != -ENOENT) || (directory.IsOpen() && table <= directory.RecordCount())) {
                ShowFileReadFault(JoinPath(kSimpleTableDirectory, Context().JstjFolder));
                return false;
            }
            return true;
        }
    }
    if (!Record.IsDefined()) return true;
    Scope = SimpleScopeCode(Record);
    if (!LoadSimpleTableTasks(Record)) {
        ShowError();
        return false;
    }
    if (LoadRunTotalRows(Record) == 0) return false;

    std::vector<std::string> sources = databases;
    if (Matching) {
        RemapSimpleTableFormulas(TotalRows);
        if (Error == 0) MatchUnitsForSimpleTable(databases, progress);
        if (Error != 0) {
            ShowError();
            return false;
        }
        Tasks = {matcher_.Current};
        for (std::string& source : sources) source = matcher_.MergedDatabaseName(source);
    }
    if (BuildResultFields(table) == 0) return false;

    const std::string formulaName = Matching ? RemappedFormulasName() : SimpleTableFileName(kSimpleCompiledStem, table);
    const files::PathLookup found = files::LookUpPath(files::JoinWindowsPath(Context().JstjFolder, formulaName));
    const FormulaLineContent content = ReadFormulaLineFile(formulaName, Context().JstjFolder);
    if (found.Failed()) {
        ShowFileReadFault(JoinPath(formulaName, Context().JstjFolder));
        return true;
    }
    if (!found.Found() || found.info.size < 2 || content.State == RuleFileState::Missing) {
        ShowCodedMessage(kMsgNoExtractionFormula, kMessageError, "(%03d)", table);
        return true;
    }
    if (content.State != RuleFileState::Read) {
        // The run ends: the other tables' results would be put in place without this one's.
        ShowFileReadFault(JoinPath(formulaName, Context().JstjFolder));
        return false;
    }
    // Every line is written with its line break: a last one without it was cut, and would
    // compute something else.
    if (!content.Ended) {
        ShowFileStructureFault(JoinPath(formulaName, Context().JstjFolder));
        return false;
    }
    Lines = content.Lines;

    std::int64_t total = 0;
    for (const std::string& source : sources) {
        r_open file(source, Context().DataFolder, kAccessRead);
        if (file.IsOpen()) total += std::max(file.RecordCount(), 0);
    }
    progress.Start(Gb("产生检索简表--") + SimpleTableCaption(Record),
                   static_cast<int>(std::min<std::int64_t>(total, INT32_MAX)), true);
    bool stopped = false;
    bool going = true;
    for (std::size_t d = 0; d < databases.size() && going && !stopped; ++d) {
        going = GenerateDatabase(databases[d], sources[d], progress, stopped, results);
    }
    progress.End();
    stopped_ = stopped;
    return going && !stopped;
}

bool SimpleTableRun::GenerateDatabase(std::string_view database, std::string_view source, Progress& progress,
                                      bool& stopped, WorkCopies& results) {
    const std::string jstj = Context().JstjFolder;
    const std::string data = Context().DataFolder;
    Label(Gb("数据库：") + std::string(Matching ? StemOf(database) : database));
    r_open file;
    const int opened = file.Open(source, data, kAccessRead);
    // A database that is there but does not open or hold its records whole gives no result:
    // its units would be missing from it.
    if ((!file.IsOpen() && opened != -ENOENT) || (file.IsOpen() && !file.HoldsItsRecords())) {
        ShowFileReadFault(JoinPath(source, data));
        return false;
    }
    if (!file.IsOpen() || file.RecordCount() <= 0) return true;

    UnitPass pass(file, source);
    const UnitDatabaseLayout& layout = pass.Layout();
    if (layout.RecordLength == 0 || layout.Fields.empty()) {
        // Fields the database holds that did not read are no empty layout.
        if (file.FieldCount() <= 0) return true;
        ShowFileReadFault(JoinPath(source, data));
        return false;
    }
    if (!layout.CodeFieldsSound()) {
        ShowFileStructureFault(JoinPath(source, data));
        return false;
    }
    BdsQz& evaluator = pass.Evaluator();
    const int firstValue = layout.FirstValueField();
    const int lastField = layout.LastField();

    // Each line and criterion decoded once for the table's pass over this database.
    std::vector<FormulaProgram> programs(Lines.size());
    for (std::size_t i = 0; i < Lines.size(); ++i) {
        if (!Lines[i].empty()) programs[i].Decode(Lines[i], FormulaDialect::Record);
    }
    std::vector<FormulaProgram> criteria(TotalRows.size());
    for (std::size_t t = 0; t < TotalRows.size(); ++t) {
        if (!TotalRows[t].Dec.empty()) criteria[t].Decode(TotalRows[t].Dec, FormulaDialect::Record);
    }
    const std::vector<int> references = SimpleReferenceList(Lines);
    std::vector<double> sums(TotalRows.size() * references.size(), 0.0);
    std::vector<std::int32_t> counts(TotalRows.size(), 0);

    const std::vector<FieldDescriptor>& fields = Fields.Fields;
    const std::size_t workLength = static_cast<std::size_t>(Fields.RecordLength);
    const FieldDescriptor& keyField = fields.front();
    // The work records wait for their order by total row. When every unit listed under every
    // listing row fits the budget they wait in memory, each listing row's units in a region of
    // their own in the order the key gives; else in a work file, sorted on the key afterwards.
    const auto units = static_cast<std::size_t>(file.RecordCount());
    std::vector<std::size_t> region(TotalRows.size(), 0);
    std::size_t listingRows = 0;
    for (std::size_t t = 0; t < TotalRows.size(); ++t) {
        if (TotalRows[t].Num == 0) region[t] = listingRows++;
    }
    const std::size_t regionBytes = units * workLength;
    bool inMemory = static_cast<std::uint64_t>(regionBytes) * listingRows <= WorkMemoryBudget;
    // Untouched pages of the regions cost nothing; the touched ones come in huge pages.
    WorkArea<std::uint8_t> unitArea;
    if (inMemory) {
        try {
            unitArea = WorkArea<std::uint8_t>(regionBytes * listingRows);
        } catch (const std::bad_alloc&) {
            inMemory = false;
        }
    }
    std::vector<std::size_t> unitBytes(TotalRows.size(), 0);
    std::vector<std::vector<std::uint8_t>> totalLines(inMemory ? TotalRows.size() : 0);
    // The work file has a work name of its own: it goes with the table, and one that a process
    // ended part way left is removed at the next start, never listed as a file of JSTJ.
    std::optional<files::ReplaceFile> workFile;
    std::string workName;
    std::optional<r_open> work;
    std::optional<RecordAppender> out;
    if (!inMemory) {
        workFile.emplace(JoinPath("JBDAT", jstj), kSimpleWorkSuffix);
        workName = workFile->WorkPath().substr(jstj.size());
        work.emplace(workName, kModeCreate, "V1.0", kTypePlain, static_cast<int>(workLength), jstj);
        std::vector<FieldDescriptor> workFields = fields;
        if (!work->IsOpen() || work->WriteFields(static_cast<int>(workFields.size()), workFields.data()) != 1) {
            ShowFileWriteFault(workFile->WorkPath());
            return false;
        }
        out.emplace(*work, workLength);
    }
    std::vector<std::uint8_t> record(workLength);
    // Puts `record` where it waits: a unit under total row t (each unit comes once, so a region
    // holds every unit of its row), or the total line of t.
    auto keep = [&](std::size_t t, bool totalLine) {
        if (!inMemory) {
            std::memcpy(out->Next(), record.data(), workLength);
        } else if (totalLine) {
            totalLines[t] = record;
        } else {
            std::memcpy(unitArea.data() + region[t] * regionBytes + unitBytes[t], record.data(), workLength);
            unitBytes[t] += workLength;
        }
    };
    const Clock::time_point passStart = Clock::now();

    // Fills the result fields of `record` from the formula lines over `values`; L fields take
    // `rowNumber`, and a text result goes into a text field as `text` makes it.
    auto fill = [&](std::span<const std::uint8_t> values, std::span<const FieldDescriptor> valueFields,
                    std::int32_t rowNumber, auto&& text) {
        std::size_t line = 0;
        for (std::size_t f = 1; f < fields.size(); ++f) {
            const FieldDescriptor& field = fields[f];
            std::uint8_t* at = record.data() + field.First - 1;
            if (IsResultRowNumberField(field)) {
                le::PutInt32(at, rowNumber);
                continue;
            }
            if (line >= Lines.size()) continue;
            const std::size_t l = line++;
            if (Lines[l].empty()) continue;
            FormulaResult result;
            const int kind = evaluator.EvaluateFormula(programs[l], values, result, 1, firstValue,
                                                       static_cast<int>(valueFields.size()), valueFields);
            if (kind == kResultText && IsResultTextField(field)) {
                text(field, l, result.TextView());
            } else if (kind == kResultNumber && !IsResultTextField(field)) {
                le::PutDouble(at, RoundToDecimals(result.Number, field.Decimals));
            }
        }
    };

    const UnitPassStatus status = pass.Run(progress, [&](std::int32_t r, std::span<const std::uint8_t> unit) {
        std::fill(record.begin(), record.end(), 0);
        fill(unit, layout.Fields, r, [&](const FieldDescriptor& field, std::size_t l, std::string_view value) {
            const int width = field.Width;
            if (Lines[l].find("Z2") != std::string::npos) {
                PutFieldText(field, record.data(), "  " + text::CutAt(value, static_cast<std::size_t>(std::max(width - 2, 0))));
            } else {
                PutFieldText(field, record.data(), value);
            }
        });
        for (std::size_t t = 0; t < TotalRows.size(); ++t) {
            if (!TotalRows[t].Dec.empty()) {
                FormulaResult result;
                if (evaluator.EvaluateFormula(criteria[t], unit, result, kLogicalMode, firstValue, lastField,
                                              layout.Fields) != kResultInteger ||
                    result.Integer == 0) {
                    continue;
                }
            }
            double* rowSums = sums.data() + t * references.size();
            for (std::size_t e = 0; e < references.size(); ++e) {
                rowSums[e] += GetFieldValue(firstValue + references[e] - 1, layout.Fields, unit);
            }
            ++counts[t];
            if (TotalRows[t].Num == 0) {
                le::PutInt32(record.data() + keyField.First - 1,
                             static_cast<std::int32_t>(t + 1) * kTotalRowKeyStep + counts[t]);
                keep(t, false);
            }
        }
    });
    if (status == UnitPassStatus::Stopped) {
        stopped = true;
        return true;  // no result for this database; the work file goes with its holder
    }

    // The total lines: the formulas over the sums, laid out as doubles where the fields lie.
    std::vector<FieldDescriptor> areaFields(layout.Fields.size());
    for (std::size_t i = 0; i < areaFields.size(); ++i) {
        FieldDescriptor& f = areaFields[i];
        f = layout.Fields[i];
        const bool textField = f.Type >= 1 && f.Type <= 3;
        f.Type = textField ? kFieldText : kFieldDouble;
        f.Width = textField ? 7 : 8;
        f.Decimals = 0;
        f.First = static_cast<std::uint16_t>(8 * i + 1);
        f.Last = static_cast<std::uint16_t>(8 * i + 8);
    }
    std::vector<std::uint8_t> area(8 * areaFields.size());
    for (std::size_t t = 0; t < TotalRows.size(); ++t) {
        std::fill(area.begin(), area.end(), 0);
        for (std::size_t e = 0; e < references.size(); ++e) {
            const int field = firstValue + references[e] - 1;
            if (field >= 1 && field <= static_cast<int>(areaFields.size())) {
                le::PutDouble(area.data() + areaFields[field - 1].First - 1, sums[t * references.size() + e]);
            }
        }
        std::fill(record.begin(), record.end(), 0);
        fill(area, areaFields, 0, [&](const FieldDescriptor& field, std::size_t l, std::string_view) {
            if (Lines[l].find("Z2") != std::string::npos) PutFieldText(field, record.data(), TotalRows[t].Text);
        });
        le::PutInt32(record.data() + keyField.First - 1, static_cast<std::int32_t>(t + 1) * kTotalRowKeyStep);
        keep(t, true);
    }
    if (status == UnitPassStatus::ReadError) {
        ShowFileReadFault(JoinPath(source, data));
        return false;
    }
    // A unit's or a total line's formula read a file that did not read: no result either.
    if (evaluator.SayReadFault()) return false;
    if (!inMemory && (!out->Flush() || work->Close() != 0)) {
        ShowCodedMessage(kMsgNone, kMessageError, "(%03d)%s%s", Table, std::string(database).c_str(),
                         Gb(" 读写错误,不产生结果").c_str());
        return false;
    }

    PassSeconds += SecondsSince(passStart);

    if (!inMemory) {
        const SortKey key{keyField.First, keyField.Last, kFieldScaled32};
        NoProgress quiet;
        const Clock::time_point sortStart = Clock::now();
        const int sorted = SortRecordFile(workName, jstj, "", std::span(&key, 1), kSortAscending, quiet);
        SortSeconds += SecondsSince(sortStart);
        if (sorted != kSortDone) {
            // The sort does not say whether memory or the work file failed it: both are named.
            ShowCodedMessage(kMsgNone, kMessageError, "(%03d)%s%s", Table, workFile->WorkPath().c_str(),
                             Gb(" 内存不够或读写错误,不产生结果").c_str());
            return false;
        }
    }
    const Clock::time_point copyStart = Clock::now();

    // The result: the records without the key, L fields numbered afresh under each total row.
    const std::vector<FieldDescriptor> resultFields(fields.begin() + 1, fields.end());
    std::vector<FieldDescriptor> shifted = resultFields;
    for (FieldDescriptor& f : shifted) {
        f.First = static_cast<std::uint16_t>(f.First - 4);
        f.Last = static_cast<std::uint16_t>(f.Last - 4);
    }
    const std::string resultName = SimpleResultName(database, Table);
    DatabaseWriter writer(jstj, resultName, shifted, 0);
    std::optional<r_open> sortedFile;
    if (!inMemory) sortedFile.emplace(workName, jstj, kAccessReadExclusive);
    if (sortedFile && !sortedFile->IsOpen()) {
        ShowFileReadFault(workFile->WorkPath());
        return false;
    }
    if (!writer.Ok()) {
        ShowCodedMessage(kMsgNone, kMessageError, "(%03d)%s%s", Table, resultName.c_str(),
                         Gb(" 写文件错!").c_str());
        return false;
    }
    std::int32_t position = 1;
    auto put = [&](std::uint8_t* rec) {
        if (le::GetInt32(rec + keyField.First - 1) % kTotalRowKeyStep == 0) {
            position = 1;
        } else {
            for (const FieldDescriptor& f : resultFields) {
                if (IsResultRowNumberField(f)) le::PutInt32(rec + f.First - 1, position);
            }
            ++position;
        }
        writer.Put(std::span<const std::uint8_t>(rec + 4, workLength - 4));
    };
    bool readOk = true;
    if (inMemory) {
        for (std::size_t t = 0; t < TotalRows.size(); ++t) {
            put(totalLines[t].data());
            std::uint8_t* run = unitArea.data() + region[t] * regionBytes;
            for (std::size_t at = 0; at < unitBytes[t]; at += workLength) put(run + at);
        }
    } else {
        const std::int32_t count = sortedFile->RecordCount();
        std::vector<std::uint8_t> block(workLength * UnitPass::kBlock);
        for (std::int32_t first = 1; first <= count && readOk; first += UnitPass::kBlock) {
            const std::int32_t wanted = std::min(UnitPass::kBlock, count - first + 1);
            const std::int32_t got = sortedFile->ReadRecords(first, block.data(), wanted);
            // A short block is no block: the records after it would be left out of the result.
            readOk = got == wanted;
            for (std::int32_t k = 0; k < got && readOk; ++k) put(block.data() + workLength * static_cast<std::size_t>(k));
        }
        sortedFile->Close();
    }
    if (!readOk) {
        // The result is not written; the old one, if any, stays.
        ShowFileReadFault(workFile->WorkPath());
        return false;
    }
    const bool committed = writer.HandTo(results.Fresh(files::JoinWindowsPath(jstj, resultName)));
    if (committed) resultNames_.push_back(resultName);
    CopySeconds += SecondsSince(copyStart);
    if (!committed) {
        ShowCodedMessage(kMsgNone, kMessageError, "(%03d)%s%s", Table, resultName.c_str(), Gb(" 写文件错!").c_str());
        return false;
    }
    return true;
}

}  // namespace qv
