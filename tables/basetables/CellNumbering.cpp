#include "tables/basetables/CellNumbering.h"

#include <algorithm>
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
#include "core/messages/PageMessages.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// Cell operands are written with at most four digits.
constexpr int kMaxCellNumber = 9999;
// More records than the formula compiler has table letters: not a directory this system wrote.
constexpr int kMaxDirectoryRecords = 25;

void WriteFailed(const std::string& path) {
    ShowCodedMessage(kMsgNone, kMessageError, "%s", (path + Gb("写文件错!")).c_str());
}

// Whether a compiled file reads: true for a missing one; false, the file named, for one that is
// there but does not (its formulas, left unshifted, would compute other cells).
bool CompiledFileReads(const std::string& name) {
    const std::string& folder = Context().ParaFolder;
    if (!FileExistsIn(name, folder) || ReadTextLines(name, folder)) return true;
    ShowFileReadFault(files::JoinWindowsPath(folder, name));
    return false;
}

// Shifts the cell numbers of a compiled file in place: every line, or the first of each group
// of three (audit files: condition, message, extra line). A missing file is skipped; one that
// is there but does not read is named; one that cannot be rewritten keeps its old content and is
// reported.
void ShiftCompiledFile(const std::string& name, int shift, std::size_t group) {
    const std::string& folder = Context().ParaFolder;
    std::optional<std::vector<std::string>> lines = ReadTextLines(name, folder);
    if (!lines) {
        (void)CompiledFileReads(name);  // names it when it is there
        return;
    }
    bool changed = false;
    for (std::size_t i = 0; i < lines->size(); i += group) {
        std::string& line = (*lines)[i];
        const std::string before = line;
        ShiftCellNumbers(line, shift);
        changed = changed || line != before;
    }
    if (!changed) {
        return;
    }
    const std::string path = files::JoinWindowsPath(folder, name);
    if (!files::WriteFileReplacing(path, TextFileBytes(*lines))) {
        WriteFailed(path);
    }
}

// "<prefix><part>[JG].<yy><letter>", '@' for the inter-table formulas of table 0.
std::string TableFormulaFileName(std::string_view prefix, const char* part, bool compiled, int table) {
    const std::string year = CurrentYearDigits();
    const char letter = table <= 0 ? '@' : BaseTableLetter(table);
    return std::string(prefix) + part + (compiled ? "JG" : "") + "." + year + letter;
}

// Deletes a compiled file when its source exists; true when it did.
bool DropCompiled(std::string_view prefix, const char* part, int table) {
    const std::string& folder = Context().ParaFolder;
    if (CurrentYearDigits().empty() || !FileExistsIn(TableFormulaFileName(prefix, part, false, table), folder)) {
        return false;
    }
    DeleteFiles(TableFormulaFileName(prefix, part, true, table), folder);
    return true;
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

CellRenumbering RenumberTableCells(int n, TableParamRecord* working) {
    CellRenumbering result;
    r_open directory(kBaseTableDirectory, Context().ParaFolder, kAccessUpdate);
    if (!directory.IsOpen() || directory.RecordLength() != kTableParamLength || directory.RecordCount() < 0 ||
        directory.RecordCount() > kMaxDirectoryRecords) {
        return result;
    }
    const int count = directory.RecordCount();
    std::vector<TableParamRecord> records(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i) {
        if (ReadTableParams(directory, i, records[static_cast<std::size_t>(i - 1)]) == 0) {
            return result;
        }
    }
    // Lay the numbers out first: a directory whose numbers would not fit is left as it was.
    const std::int64_t codeFields = std::max<std::int32_t>(directory.GetUserInt(kComputedCodeFieldsUserInt), 0);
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
        if (!CompiledFileReads(FormulaCompiledFileName(FormulaBlockKind::BaseAudit, i)) ||
            !CompiledFileReads(FormulaCompiledFileName(FormulaBlockKind::BaseCompute, i))) {
            result.Unread = true;
            return result;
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
        if (WriteTableParams(directory, i, renumbered[at]) == 0) {
            WriteFailed(directory.Path());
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
        WriteFailed(directory.Path());
        result.Complete = false;
    }
    return result;
}

void AdjustFormulasAfterResize(const CellRenumbering& renumbering, int n) {
    if (n < 1 || n > kMaxDirectoryRecords || renumbering.Unread) {
        return;
    }
    for (int i = n + 1; i <= renumbering.RecordCount; ++i) {
        const int shift = renumbering.Shifts[static_cast<std::size_t>(i - 1)];
        if (shift != 0) {
            ShiftCompiledFile(FormulaCompiledFileName(FormulaBlockKind::BaseAudit, i), shift, 3);
            ShiftCompiledFile(FormulaCompiledFileName(FormulaBlockKind::BaseCompute, i), shift, 1);
        }
    }
    // The table's own formulas and the inter-table ones are compiled again when their page is
    // saved; until then they are not read with the old numbers.
    const std::string text = DropResizedTableFormulas("FHB", n);
    if (!text.empty()) {
        ShowCodedMessage(kMsgNone, kMessageInformation, "%s", text.c_str());
    }
}

std::string DropResizedTableFormulas(std::string_view prefix, int n) {
    std::string named;
    if (DropCompiled(prefix, "RLT", n)) {
        named += Gb("审核");
    }
    if (DropCompiled(prefix, "CMP", n)) {
        named += named.empty() ? Gb("运算") : Gb(",运算");
    }
    const bool ownNamed = !named.empty();
    const bool interCompute = DropCompiled(prefix, "CMP", 0);
    if (interCompute) {
        named += ownNamed ? Gb(",及表间") : Gb("表间");
    }
    if (DropCompiled(prefix, "RLT", 0) && !interCompute) {
        named += ownNamed ? Gb(",及表间") : Gb("表间");
    }
    if (named.empty()) {
        return {};
    }
    return Gb("增减项目,请调整(") + BaseTableLetter(n) + Gb(")表") + named + Gb("公式");
}

}  // namespace qv
