#include "aggregation/single/DB_GS.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "aggregation/core/messages/AggFormulaError.h"
#include "aggregation/core/rowcol/THLYS.h"
#include "aggregation/single/SingleFormulaCompiler.h"
#include "aggregation/single/SingleFormulaFile.h"
#include "aggregation/single/SingleFormulaRun.h"
#include "core/picklists/SingleTableFiles.h"
#include "core/context/TaskContext.h"
#include "core/headerlayout/PageKinds.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/text/TextHelpers.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"

namespace qv::sumbrant {

namespace {

constexpr int kAuditFirstLetterError = 8;
// A row or column past the table, as the row and column commands report it.
constexpr int kElementError = 10;
constexpr int kRowColAuditMode = 1;
constexpr int kRowColComputeMode = 2;

// Blank lines and "//" comments are never checked.
bool SinglePageSkipsLine(std::string line) {
    return NormaliseBlanks(line, kBlanksTidy) == 0 || line.rfind("//", 0) == 0;
}

int SinglePageFail(int code, int line) {
    AggFormulaErrorCode = code;
    return line;
}

// Whether every target cell of a compiled extraction line ("[T<rows>;<columns>]...") lies in a
// table of `rows` by `columns`: the run passes over a cell outside it, and the figure would be
// lost without a word.
bool TargetInsideTable(std::string_view compiled, int rows, int columns) {
    const std::size_t close = compiled.find(']');
    if (compiled.substr(0, 2) != "[T" || close == std::string_view::npos) return true;
    const std::string_view target = compiled.substr(2, close - 2);
    auto inside = [](const std::vector<int>& list, int most) {
        return std::all_of(list.begin(), list.end(), [most](int n) { return n >= 1 && n <= most; });
    };
    return inside(SplitSingleOperandLists(target, 1), rows) && inside(SplitSingleOperandLists(target, 2), columns);
}

}  // namespace

std::string DB_GS::FileName() const {
    switch (kind_) {
        case kAuditKind: return SingleFileName(SingleFile::Audit, table_);
        case kComputeKind: return SingleFileName(SingleFile::Compute, table_);
        case kExtractionKind: return SingleFileName(SingleFile::Extraction, table_);
        default: return {};
    }
}

void DB_GS::Load(int table, const TableParamRecord& record) {
    table_ = table;
    record_ = record;
    ResetSource();
    const std::string name = FileName();
    if (name.empty() || Context().SingFolder.empty()) return;
    if (!NoteSource(files::JoinWindowsPath(Context().SingFolder, name))) return;
    bool ended = true;
    std::optional<std::vector<std::string>> lines = ReadSingleFormulas(name, Context().SingFolder, &ended);
    if (lines && ended) {
        source_ = std::move(*lines);
    } else {
        // A file cut inside its last line is damaged: none of it is shown.
        SourceNotRead(files::JoinWindowsPath(Context().SingFolder, name), lines.has_value());
    }
}

bool DB_GS::CheckedLines(std::vector<std::string>& lines) { return WorkLines(lines); }

int DB_GS::CheckRowColLines(int mode) {
    std::vector<std::string> lines;
    if (!CheckedLines(lines)) return 1;
    THLYS thlys;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        if (SinglePageSkipsLine(lines[i])) continue;
        std::string command = text::UpperCase(lines[i]);
        NormaliseBlanks(command, kBlanksTidy);
        if (mode == kRowColAuditMode && command[0] != 'H' && command[0] != 'L') {
            return SinglePageFail(kAuditFirstLetterError, number);
        }
        std::string out;
        if (PrepareAggRowColOperation(thlys, command, out, record_.Columns, record_.Rows, mode) == 0) {
            // A malformed head or list leaves the code at 0, which has no text of its own.
            return SinglePageFail(thlys.Error() != 0 ? thlys.Error() : kSingleSyntaxError, number);
        }
    }
    return 0;
}

int DB_GS::CheckAuditLines() { return CheckRowColLines(kRowColAuditMode); }

int DB_GS::CheckComputeLines() { return CheckRowColLines(kRowColComputeMode); }

int DB_GS::CheckExtractionLines() {
    std::vector<std::string> lines;
    if (!CheckedLines(lines)) return 1;
    SingleFormulaCompiler cx;
    ResetSingleFormulaCompiler(cx);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (SinglePageSkipsLine(lines[i])) continue;
        std::string source = lines[i];
        std::string output;
        if (CompileSingleFormula(cx, source, output) == 0) return SinglePageFail(cx.Error, static_cast<int>(i) + 1);
        if (!TargetInsideTable(output, record_.Rows, record_.Columns)) {
            return SinglePageFail(kElementError, static_cast<int>(i) + 1);
        }
    }
    return 0;
}

int DB_GS::Check() {
    int result = 0;
    switch (kind_) {
        case kAuditKind: result = CheckAuditLines(); break;
        case kComputeKind: result = CheckComputeLines(); break;
        case kExtractionKind: result = CheckExtractionLines(); break;
        default: return 0;
    }
    if (result != 0 && !Unreadable()) {
        ReportAggFormulaError(result);
        ShowLine(result);
    }
    return result;
}

int DB_GS::Save(bool temporary) {
    if (!temporary) {
        if (const int bad = Check(); bad != 0) return bad;
    }
    if (!ReadEditor()) return -1;
    const std::string& folder = temporary ? Context().TempFolder : Context().SingFolder;
    const std::string path = files::JoinWindowsPath(folder, temporary ? std::string(kTempBlockName) : FileName());
    std::vector<std::string> lines;
    for (std::string line : source_) {
        if (NormaliseBlanks(line, kBlanksTidy) > 0) lines.push_back(std::move(line));
    }
    if (folder.empty() || FileName().empty()) {
        ShowFileWriteFault(path);
        return -1;
    }
    // The page's own file only as it was loaded: another program's change since is said.
    if (!temporary && !Shown().HoldUnchanged()) return -1;
    const bool written = WriteSingleFormulas(path, lines, temporary ? -1 : Shown().Hold());
    if (!temporary && written) Shown().Saved();
    if (!temporary && !written) Shown().Release();
    if (!written) {
        // The file is named, for a full disk and a folder that cannot be written alike.
        ShowFileWriteFault(path);
        return -1;
    }
    return 0;
}

}  // namespace qv::sumbrant
