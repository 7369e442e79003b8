/*
 * Finds the formula file a dialog choice stands for, reads it and shapes its lines for the page
 * that takes them. FileOf maps tab, formula item and row to a name, a folder and a formula kind,
 * and ReadFormulaSource keeps that kind beside the lines it read. EditorLines and
 * FormulaColumnLines use the kind to tell whether the lines go in threes or singly.
 * FormulaListRows builds the list whose row numbers come back in a choice, so its order has to
 * agree with the names FileOf builds.
 */
#include "core/blocks/FormulaSource.h"

#include <cstdio>

#include "core/blocks/BlockFile.h"
#include "core/blocks/TextLines.h"
#include "core/context/TaskContext.h"
#include "core/formula/FormulaLines.h"
#include "core/helpers/PathHelpers.h"
#include "core/messages/PageMessages.h"
#include "core/text/FormatText.h"
#include "core/text/TextHelpers.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// The number is padded to three digits: "JBBGET" and 7 give "JBBGET.007".
std::string Numbered(const char* stem, int n) { return FormatText("%s.%03d", stem, n); }

// '@' for row 1 (the inter-table formulas), then 'A', 'B', ...
std::string Lettered(const char* stem, const std::string& yy, int row) {
    // With the year digits "98", row 1 ends the name in ".98@" and row 3 in ".98B", as '@' + 2 is
    // 'B'.
    return std::string(stem) + "." + yy + static_cast<char>('@' + row - 1);
}

std::string Tidy(std::string line) {
    NormaliseBlanks(line, kBlanksTidy);
    return line;
}

// The lines after an optional first marker line.
std::size_t FirstFormulaLine(const std::vector<std::string>& lines) {
    // The result serves both as the index to start from and, when it is 1, as the sign that the
    // marker is there.
    return !lines.empty() && lines.front() == kAuditBlockMarker ? 1 : 0;
}

// A browsed block has its whole path in name and an empty folder.
struct FileOfChoice {
    std::string name;
    std::string folder;
    int kind;
};

// Gives nullopt when the choice names no file: a row below 1, an unknown tab, no block path, or a
// task whose folder is empty.
std::optional<FileOfChoice> FileOf(const SourceTasks& tasks, const FormulaChoice& choice) {
    const int r = choice.Row;
    if (r < 1) return std::nullopt;
    FileOfChoice file;
    switch (choice.Kind) {
    case kSourceBaseTables: {
        const bool compute = choice.Formula == 1;
        file = {Lettered(compute ? "FHBCMP" : "FHBRLT", tasks.YearDigits(choice.Kind), r), tasks.UnitPara,
                compute ? kFormulaUnitCompute : kFormulaUnitAudit};
        break;
    }
    case kSourceSimpleTables:
        file = {Numbered("JBBGET", r), tasks.UnitJstj, kFormulaSimpleExtraction};
        break;
    case kSourceEstimationTables: {
        static constexpr const char* kStems[] = {"CSBGET", "CSBCMP", "CSBSTT"};
        static constexpr int kKinds[] = {kFormulaEstimationExtraction, kFormulaEstimationCompute,
                                         kFormulaEstimationCriteria};
        // An item outside 0..2 falls back to the first entry. The stems and kinds are parallel
        // arrays read with the same index, so their order must be changed together.
        const int f = choice.Formula >= 0 && choice.Formula <= 2 ? choice.Formula : 0;
        file = {Numbered(kStems[f], r), tasks.UnitAnal, kKinds[f]};
        break;
    }
    // One file serves the whole task, so the row matters here only in being at least 1.
    case kSourceCode:
        file = {"DMJG.RLT", tasks.UnitPara, kFormulaCodeAudit};
        break;
    case kSourceAggregationTables: {
        const bool compute = choice.Formula == 1;
        file = {Lettered(compute ? "HZBCMP" : "HZBRLT", tasks.YearDigits(choice.Kind), r), tasks.AggPara,
                compute ? kFormulaAggCompute : kFormulaAggAudit};
        break;
    }
    case kSourceSingleTables: {
        static constexpr const char* kSingleStems[] = {"DBBRLT", "DBBCMP", "DBBGET"};
        static constexpr int kSingleKinds[] = {kFormulaSingleAudit, kFormulaSingleCompute, kFormulaSingleExtraction};
        const int f = choice.Formula >= 0 && choice.Formula <= 2 ? choice.Formula : 0;
        file = {Numbered(kSingleStems[f], r), tasks.AggSing, kSingleKinds[f]};
        break;
    }
    case kSourceBlocks: {
        if (choice.BlockPath.empty()) return std::nullopt;
        // A separator or a colon marks a browsed path; a bare name is looked up in TEMP. The
        // return skips the folder check after the switch, which would refuse a browsed path.
        const bool browsed = choice.BlockPath.find_first_of("\\/:") != std::string::npos;
        return FileOfChoice{choice.BlockPath, browsed ? std::string() : Context().TempFolder, kFormulaPlainText};
    }
    default:
        return std::nullopt;
    }
    if (file.folder.empty()) return std::nullopt;
    return file;
}

}  // namespace

// The hundreds of the kind name the tab: 320 / 100 = 3 opens the estimation tables. The code audit
// formulas, 130, share their hundred with the base tables and are told apart by the full number; 0
// goes to the blocks.
int TabKindOfFormula(int formulaKind) {
    switch (formulaKind / 100) {
    case 1: return formulaKind == kFormulaCodeAudit ? kSourceCode : kSourceBaseTables;
    case 2: return kSourceSimpleTables;
    case 3: return kSourceEstimationTables;
    case 4: return kSourceAggregationTables;
    case 5: return kSourceSingleTables;
    default: return kSourceBlocks;
    }
}

// The single tables' audit formulas are left out because their file holds one formula a line.
bool AuditShaped(int formulaKind) {
    return formulaKind == kFormulaUnitAudit || formulaKind == kFormulaAggAudit || formulaKind == kFormulaCodeAudit;
}

std::optional<FormulaSourceText> ReadFormulaSource(const SourceTasks& tasks, const FormulaChoice& choice) {
    const std::optional<FileOfChoice> file = FileOf(tasks, choice);
    if (!file) return std::nullopt;
    bool ended = true;
    std::optional<std::vector<std::string>> lines = ReadTextLines(file->name, file->folder, ended);
    if (lines && !ended && choice.Kind != kSourceBlocks) {
        // A table's formulas cut inside their last line (every line a page writes ends; a text
        // block may come from anywhere): damaged, nothing copied.
        ShowFileStructureFault(files::JoinWindowsPath(file->folder, file->name));
        return std::nullopt;
    }
    if (!lines) {
        // A source that is there but did not read copies nothing, said with its name.
        if (FileExistsIn(file->name, file->folder)) ShowFileReadFault(files::JoinWindowsPath(file->folder, file->name));
        return std::nullopt;
    }
    FormulaSourceText source{file->kind, std::move(*lines)};
    // FileOf can only call a block plain text, as its name does not tell its content. The marker
    // changes the kind to an audit one, which makes EditorLines and FormulaColumnLines step by
    // three.
    if (choice.Kind == kSourceBlocks && FirstFormulaLine(source.Lines) == 1) source.Kind = kFormulaUnitAudit;
    return source;
}

std::vector<std::string> EditorLines(const FormulaSourceText& source, int callerKind) {
    const std::vector<std::string>& lines = source.Lines;
    std::vector<std::string> out;
    if (!AuditShaped(source.Kind)) {
        for (const std::string& line : lines) out.push_back(Tidy(line));
        return out;
    }
    // The caller's kind decides about the messages, not the source's: a code audit page gets the
    // formula lines alone, even from a source that has messages.
    const bool withMessages = callerKind == kFormulaUnitAudit || callerKind == kFormulaAggAudit;
    // With the marker in front, the formulas start at indexes 1, 4, 7 and so on; without it at 0,
    // 3, 6.
    for (std::size_t i = FirstFormulaLine(lines); i < lines.size(); i += 3) {
        if (!withMessages) {
            out.push_back(Tidy(lines[i]));
            continue;
        }
        FormulaParts parts;
        // A last formula may have fewer than three lines. The parts it lacks stay as constructed,
        // and as parts is new for each formula, nothing carries over from the one before.
        for (std::size_t p = 0; p < 3; ++p) {
            if (i + p < lines.size()) parts[p] = lines[i + p];
        }
        const int count = FormatFormulaParts(parts);
        out.insert(out.end(), parts.begin(), parts.begin() + count);
    }
    return out;
}

std::vector<std::string> FormulaColumnLines(const FormulaSourceText& source) {
    std::vector<std::string> out;
    // An audit source gives up its messages and third parts here; other sources give a line for
    // each of theirs.
    const std::size_t step = AuditShaped(source.Kind) ? 3 : 1;
    const std::size_t first = step == 3 ? FirstFormulaLine(source.Lines) : 0;
    for (std::size_t i = first; i < source.Lines.size(); i += step) out.push_back(Tidy(source.Lines[i]));
    return out;
}

std::vector<std::string> FormulaListRows(const SourceTasks& tasks, int kind) {
    if (kind == kSourceCode) return {Gb("分户表代码审核公式")};
    std::vector<std::string> rows = TableListRows(tasks, kind);
    // The inter-table row goes in front so that the list matches Lettered: row 1 is '@', and the
    // first table is row 2 with 'A'.
    if (LetteredTables(kind)) {
        if (rows.empty()) return {std::string()};
        rows.insert(rows.begin(), Gb(" @.表间"));
    }
    return rows;
}

}  // namespace qv
