#include "tables/basetables/CellNumbering.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <optional>

#include "core/blocks/TextLines.h"
#include "core/context/TaskContext.h"
#include "core/defpages/PageFiles.h"
#include "core/headerlayout/PageKinds.h"
#include "core/layout/HeaderItems.h"
#include "core/helpers/FileList.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/WorkCopies.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// Cell operands are written with at most four digits.
constexpr int kMaxCellNumber = 9999;
// More records than the formula compiler has table letters: not a directory this system wrote.
constexpr int kMaxDirectoryRecords = 25;

// A write that failed, or one refused because another program holds the file (said so).
void WriteFailed(const std::string& path) { ShowFileWriteFault(path); }

enum class Compiled { Read, None, Failed, Stopped };

// A compiled file's lines, read from the run's copy of it: held from this read to the commit, so
// that another program's save of it meanwhile is refused rather than lost under the shift. None
// for a missing file (or one the run removes); Failed for one that is there but did not read, or
// is cut inside its last line (the compiler ends every line);
// Stopped for one whose work copy could not be written or that another program holds (each
// said).
Compiled ReadCompiledFile(const std::string& name, WorkCopies& work, std::vector<std::string>& lines) {
    const std::string path = files::JoinWindowsPath(Context().ParaFolder, name);
    if (work.Removes(path)) return Compiled::None;
    std::string copy;
    switch (work.CopyOf(path, copy)) {
    case WorkCopies::Made::Ready: break;
    case WorkCopies::Made::Missing: return Compiled::None;
    case WorkCopies::Made::Unread:
        ShowFileReadFault(path);
        return Compiled::Failed;
    case WorkCopies::Made::NotWritten:
    case WorkCopies::Made::Held:
        WriteFailed(path);
        return Compiled::Stopped;
    }
    bool ended = true;
    std::optional<std::vector<std::string>> read = ReadTextLines(copy, "", ended);
    if (!read) {
        ShowFileReadFault(path);
        return Compiled::Failed;
    }
    if (!ended) {
        ShowFileStructureFault(path);
        return Compiled::Failed;
    }
    lines = std::move(*read);
    return Compiled::Read;
}

// Shifts the cell numbers of a compiled file into its work file of `work`: every line, or the
// first of each group of three (audit files: condition, message, extra line). A missing file is
// skipped; false when it is there but does not read, its work file could not be written or
// another program holds it (each said).
bool ShiftCompiledFile(const std::string& name, int shift, std::size_t group, WorkCopies& work) {
    std::vector<std::string> lines;
    const Compiled read = ReadCompiledFile(name, work, lines);
    if (read != Compiled::Read) return read == Compiled::None;
    bool changed = false;
    for (std::size_t i = 0; i < lines.size(); i += group) {
        std::string& line = lines[i];
        const std::string before = line;
        ShiftCellNumbers(line, shift);
        changed = changed || line != before;
    }
    if (!changed) {
        return true;
    }
    const std::string path = files::JoinWindowsPath(Context().ParaFolder, name);
    if (!work.Fresh(path).WriteWork(TextFileBytes(lines))) {
        WriteFailed(path);
        return false;
    }
    return true;
}

// "<prefix><part>[JG].<yy><letter>", '@' for the inter-table formulas of table 0.
std::string TableFormulaFileName(std::string_view prefix, const char* part, bool compiled, int table) {
    const std::string year = CurrentYearDigits();
    const char letter = table <= 0 ? '@' : BaseTableLetter(table);
    return std::string(prefix) + part + (compiled ? "JG" : "") + "." + year + letter;
}

enum class Dropped { No, Yes, Unread };

// Removes a compiled file with the run when its source exists (and stays); Unread, said naming
// it, when the source's look-up failed (it may be there).
Dropped DropCompiled(std::string_view prefix, const char* part, int table, WorkCopies& work) {
    const std::string& folder = Context().ParaFolder;
    if (CurrentYearDigits().empty()) return Dropped::No;
    const std::string source = files::JoinWindowsPath(folder, TableFormulaFileName(prefix, part, false, table));
    if (work.Removes(source)) return Dropped::No;
    const files::PathLookup found = files::LookUpPath(source);
    if (found.Failed()) {
        ShowFileReadFault(source);
        return Dropped::Unread;
    }
    if (found.Missing()) return Dropped::No;
    work.Remove(files::JoinWindowsPath(folder, TableFormulaFileName(prefix, part, true, table)));
    return Dropped::Yes;
}

}  // namespace

bool ShiftCellNumbers(std::string& line, int shift) {
    std::string out;
    out.reserve(line.size() + 8);
    bool whole = true;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c != '#' || i == 0 || (line[i - 1] != ',' && line[i - 1] != '[')) {
            out += c;
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) {
            ++end;
        }
        const std::size_t digits = end - i - 1;
        if (digits == 3 || digits == 4) {
            const int to = std::stoi(line.substr(i + 1, digits)) + shift;
            if (to >= 1 && to <= kMaxCellNumber) {
                out += FormatText(to < 1000 ? "#%03d" : "#%04d", to);
                i = end;
                continue;
            }
        }
        whole = whole && digits == 0;
        out += c;
        ++i;
    }
    line.swap(out);
    return whole;
}

CellRenumbering RenumberTableCells(int n, TableParamRecord* working, WorkCopies& work) {
    CellRenumbering result;
    const std::string path = JoinPath(kBaseTableDirectory, Context().ParaFolder);
    // Renumbered in a work copy, put in place with the run's other files.
    std::string copy;
    switch (work.CopyOf(path, copy)) {
    case WorkCopies::Made::Ready: break;
    case WorkCopies::Made::Missing: return result;
    case WorkCopies::Made::Unread:
        ShowFileReadFault(path);
        result.Complete = false;
        return result;
    case WorkCopies::Made::NotWritten:
    case WorkCopies::Made::Held:
        WriteFailed(path);
        result.Complete = false;
        return result;
    }
    r_open directory;
    if (directory.Open(copy, "", kAccessUpdate) < 0) {
        ShowFileReadFault(path);
        result.Complete = false;
        return result;
    }
    if (!directory.IsOpen() || directory.RecordLength() != kTableParamLength || directory.RecordCount() < 0 ||
        directory.RecordCount() > kMaxDirectoryRecords) {
        return result;
    }
    const int count = directory.RecordCount();
    // Each record's bytes as read, for the renumbered ones to be written over.
    std::vector<std::array<std::uint8_t, kTableParamLength>> bytes(static_cast<std::size_t>(count));
    std::vector<TableParamRecord> records(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i) {
        const std::size_t at = static_cast<std::size_t>(i - 1);
        if (directory.ReadRecord(i, bytes[at].data()) != kTableParamLength) {
            ShowFileReadFault(path);
            result.Complete = false;
            return result;
        }
        records[at] = TableParamRecord::Decode(bytes[at].data());
    }
    // Lay the numbers out first: a directory whose numbers would not fit is left as it was.
    const std::int64_t codeFields = std::max<std::int32_t>(directory.GetUserInt(kComputedCodeFieldsUserInt), 0);
    if (codeFields >= INT16_MAX) {
        // More code fields than any first field number holds: the header is damaged, not a table.
        ShowFileStructureFault(path);
        result.Complete = false;
        return result;
    }
    std::vector<TableParamRecord> renumbered = records;
    std::int64_t running = 1;
    for (int i = 1; i <= count; ++i) {
        TableParamRecord& record = renumbered[static_cast<std::size_t>(i - 1)];
        if (!record.IsDefined()) {
            continue;  // an undefined slot stays all zero and takes no cells
        }
        const std::int64_t cells = std::int64_t{std::max<std::int16_t>(record.Rows, 0)} * std::max<std::int16_t>(record.Columns, 0);
        if (running + codeFields > INT16_MAX || running - 1 + cells > kMaxCellNumber) {
            ShowCodedMessage(kMsgTableParamsIncomplete, kMessageError, "%s",
                             (std::string("(") + BaseTableLetter(i) + Gb(")表")).c_str());
            return result;
        }
        record.ValueA = static_cast<std::int16_t>(running);
        record.ValueB = static_cast<std::int16_t>(running + codeFields);
        running += cells;
    }
    // The later tables' compiled formulas move with their cells: one that does not read stops the
    // renumbering before anything is written.
    for (int i = std::max(n, 0) + 1; i <= count; ++i) {
        const std::size_t at = static_cast<std::size_t>(i - 1);
        if (renumbered[at].ValueA == records[at].ValueA) continue;
        std::vector<std::string> lines;
        for (const FormulaBlockKind kind : {FormulaBlockKind::BaseAudit, FormulaBlockKind::BaseCompute}) {
            const Compiled read = ReadCompiledFile(FormulaCompiledFileName(kind, i), work, lines);
            if (read == Compiled::Stopped) {
                result.Complete = false;
                return result;
            }
            if (read == Compiled::Failed) {
                result.Unread = true;
                return result;
            }
        }
    }
    result.RecordCount = count;
    result.Shifts.assign(static_cast<std::size_t>(count), 0);
    int failedAt = 0;  // the records from here on keep their old numbers
    for (int i = 1; i <= count; ++i) {
        const std::size_t at = static_cast<std::size_t>(i - 1);
        if (renumbered[at] == records[at]) {
            continue;
        }
        // Over the record's bytes: only its two numbers change.
        renumbered[at].EncodeOver(bytes[at].data());
        if (directory.WriteRecord(i, bytes[at].data()) != kTableParamLength) {
            WriteFailed(path);
            result.Complete = false;
            failedAt = i;
            break;
        }
        result.Shifts[at] = renumbered[at].ValueA - records[at].ValueA;
    }
    if (working != nullptr && n >= 1 && n <= count && (result.Complete || n < failedAt)) {
        working->ValueA = renumbered[static_cast<std::size_t>(n - 1)].ValueA;
        working->ValueB = renumbered[static_cast<std::size_t>(n - 1)].ValueB;
    }
    if (directory.Close() != 0 && result.Complete) {
        WriteFailed(path);
        result.Complete = false;
    }
    return result;
}

bool AdjustFormulasAfterResize(const CellRenumbering& renumbering, int n, WorkCopies& work, std::string& said) {
    said.clear();
    if (n < 1 || n > kMaxDirectoryRecords || renumbering.Unread) {
        return true;
    }
    for (int i = n + 1; i <= renumbering.RecordCount; ++i) {
        const int shift = renumbering.Shifts[static_cast<std::size_t>(i - 1)];
        if (shift != 0 && (!ShiftCompiledFile(FormulaCompiledFileName(FormulaBlockKind::BaseAudit, i), shift, 3, work) ||
                           !ShiftCompiledFile(FormulaCompiledFileName(FormulaBlockKind::BaseCompute, i), shift, 1, work))) {
            return false;
        }
    }
    // The table's own formulas and the inter-table ones are compiled again when their page is
    // saved; until then they are not read with the old numbers.
    return DropResizedTableFormulas("FHB", n, work, said);
}

CellRenumbering RenumberTableCells(int n, TableParamRecord* working) {
    WorkCopies work;
    const TableParamRecord before = working != nullptr ? *working : TableParamRecord{};
    CellRenumbering result = RenumberTableCells(n, working, work);
    if (result.Complete && !work.Commit()) {
        WriteFailed(work.FailedTarget());
        result.Complete = false;
    }
    if (!result.Complete) {
        // Nothing was put in place: every record keeps its old numbers.
        if (working != nullptr) *working = before;
        result.Shifts.assign(result.Shifts.size(), 0);
    }
    return result;
}

void AdjustFormulasAfterResize(const CellRenumbering& renumbering, int n) {
    WorkCopies work;
    std::string said;
    if (!AdjustFormulasAfterResize(renumbering, n, work, said)) return;
    if (!work.Commit()) {
        WriteFailed(work.FailedTarget());
        return;
    }
    if (!said.empty()) {
        ShowCodedMessage(kMsgNone, kMessageInformation, "%s", said.c_str());
    }
}

bool ResizeTableCells(int n, TableParamRecord& working, WorkCopies& work, std::string& said) {
    said.clear();
    const CellRenumbering result = RenumberTableCells(n, &working, work);
    return result.Complete && AdjustFormulasAfterResize(result, n, work, said);
}

CellRenumbering ResizeTableCells(int n, TableParamRecord& working) {
    WorkCopies work;
    const TableParamRecord before = working;
    CellRenumbering result = RenumberTableCells(n, &working, work);
    std::string said;
    bool whole = result.Complete && AdjustFormulasAfterResize(result, n, work, said);
    if (whole && !work.Commit()) {
        WriteFailed(work.FailedTarget());
        whole = false;
    }
    if (!whole) {
        // The directory and the compiled formulas stay as they were, together.
        working.ValueA = before.ValueA;
        working.ValueB = before.ValueB;
        result.Complete = false;
        result.Shifts.assign(result.Shifts.size(), 0);
        return result;
    }
    if (!said.empty()) {
        ShowCodedMessage(kMsgNone, kMessageInformation, "%s", said.c_str());
    }
    return result;
}

std::string DropResizedTableFormulas(std::string_view prefix, int n) {
    WorkCopies work;
    std::string named;
    if (!DropResizedTableFormulas(prefix, n, work, named)) return {};
    if (!work.Commit()) {
        WriteFailed(work.FailedTarget());
        return {};
    }
    return named;
}

bool DropResizedTableFormulas(std::string_view prefix, int n, WorkCopies& work, std::string& said) {
    said.clear();
    const Dropped ownAudit = DropCompiled(prefix, "RLT", n, work);
    const Dropped ownCompute = ownAudit == Dropped::Unread ? Dropped::Unread : DropCompiled(prefix, "CMP", n, work);
    const Dropped interCompute = ownCompute == Dropped::Unread ? Dropped::Unread : DropCompiled(prefix, "CMP", 0, work);
    const Dropped interAudit = interCompute == Dropped::Unread ? Dropped::Unread : DropCompiled(prefix, "RLT", 0, work);
    if (interAudit == Dropped::Unread) return false;
    std::string named;
    if (ownAudit == Dropped::Yes) {
        named += Gb("审核");
    }
    if (ownCompute == Dropped::Yes) {
        named += named.empty() ? Gb("运算") : Gb(",运算");
    }
    if (interCompute == Dropped::Yes || interAudit == Dropped::Yes) {
        named += named.empty() ? Gb("表间") : Gb(",及表间");
    }
    if (!named.empty()) {
        said = Gb("增减项目,请调整(") + BaseTableLetter(n) + Gb(")表") + named + Gb("公式");
    }
    return true;
}

}  // namespace qv
