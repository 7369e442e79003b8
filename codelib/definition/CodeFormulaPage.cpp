#include "codelib/definition/CodeFormulaPage.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>

#include "codelib/CodeAuditFiles.h"
#include "controls/richedit/KvlRichEdit.h"
#include "core/blocks/BlockFile.h"
#include "core/blocks/FormulaSource.h"
#include "core/context/TaskContext.h"
#include "core/defpageui/EditorLines.h"
#include "core/defpages/DefinitionHolds.h"
#include "core/defpages/EditorText.h"
#include "core/defpages/PageFiles.h"
#include "core/messages/PageMessages.h"
#include "core/formula/RuleFile.h"
#include "core/formula/cffx.h"
#include "core/messages/CodedMessage.h"
#include "core/layout/CodeStructure.h"
#include "core/sources/TGSLY.h"
#include "core/text/TextHelpers.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TForm.h"

namespace qv {

namespace {

// The compiler's table family for formulas over a code record.
constexpr int kCodeLibraryFormulaUse = 70;

bool IsEmptyFormula(const FormulaParts& parts) {
    return std::all_of(parts.begin(), parts.end(), [](const std::string& part) { return part.empty(); });
}

bool IsBlankLine(std::string line) { return NormaliseBlanks(line, kBlanksTidy) == 0; }

// The editor's formulas in order, with the editor line (from 1) where each begins; blank lines
// between and after them make no formula.
struct EditorFormulas {
    std::vector<FormulaParts> Formulas;
    std::vector<int> FirstLines;
};

EditorFormulas ReadFormulas(const std::vector<std::string>& lines) {
    EditorFormulas read;
    for (int start = 0; start < static_cast<int>(lines.size());) {
        int first = start;
        while (first < static_cast<int>(lines.size()) && IsBlankLine(lines[static_cast<std::size_t>(first)])) ++first;
        FormulaParts parts;
        const int used = ReadFormulaFromEditor(start, lines, parts);
        if (used <= 0) break;
        start += used;
        if (IsEmptyFormula(parts)) continue;
        read.Formulas.push_back(std::move(parts));
        read.FirstLines.push_back(first + 1);
    }
    return read;
}

// The first editor line (from 1) holding a character GB2312 lacks; 0 when there is none.
int FirstUnstorableLine(const KvlRichEdit& editor) {
    std::string ignored;
    for (QTextBlock block = editor.document()->firstBlock(); block.isValid(); block = block.next()) {
        if (!ui::TryFromQString(block.text(), ignored)) return block.blockNumber() + 1;
    }
    return 0;
}

// The editor's lines, or the number (from 1) of a line that cannot be stored, after the message.
int ReadStorableLines(KvlRichEdit& editor, std::vector<std::string>& lines) {
    const class EditorLines view(editor);  // the class, not the source lines' function
    if (ReadEditorLines(view, lines)) return 0;
    return std::max(FirstUnstorableLine(editor), 1);
}

// The caret goes to the line at fault, so that the person sees what the message names.
int ShowLineFault(KvlRichEdit& editor, int line) {
    editor.SetCurrentLine(line - 1);
    return line;
}

int ShowFormulaLineFault(KvlRichEdit& editor, int line) {
    ShowCodedMessage(kMsgNone, kMessageError, Gb("第(%03d)行-公式行错").c_str(), line);
    return ShowLineFault(editor, line);
}

}  // namespace

CodeFormulaPage::CodeFormulaPage(KvlRichEdit& editor) : editor_(editor), search_(editor) {}

void CodeFormulaPage::LoadAuditFormulas() {
    // Its bytes noted before the read: a save finds what another program saved meanwhile.
    const std::string path = files::JoinWindowsPath(Context().ParaFolder, kCodeAuditFormulaFileName);
    const bool noted = shown_.Note(path) != WriteBackFile::Taken::Unread;
    const FormulaLineContent file = ReadFormulaLineFile(kCodeAuditFormulaFileName, Context().ParaFolder);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < file.Lines.size(); i += 3) {
        FormulaParts parts;
        for (std::size_t k = 0; k < 3 && i + k < file.Lines.size(); ++k) parts[k] = file.Lines[i + k];
        const int count = FormatFormulaParts(parts);
        lines.insert(lines.end(), parts.begin(), parts.begin() + count);
    }
    loading_ = true;
    editor_.SetGbLines(lines);
    loading_ = false;
    editor_.SetCurrentLine(0);
    editor_.SetCurrentPosition(0);
    unread_.clear();
    if (file.State == RuleFileState::Incomplete) {
        unread_ = path;
        ShowFileStructureFault(unread_);
    } else if (!noted) {
        // Its bytes did not read for the note: a save could not find another program's since.
        unread_ = path;
        ShowFileReadFault(unread_);
    }
}

int CodeFormulaPage::CompileAuditFormulas(bool saving) {
    if (!unread_.empty()) {
        // The page holds none of the file's formulas: what it compiled or saved would replace them.
        ShowFileStructureFault(unread_);
        return kAuditFormulasWriteFailed;
    }
    std::vector<std::string> lines;
    if (const int bad = ReadStorableLines(editor_, lines); bad != 0) return ShowLineFault(editor_, bad);
    const EditorFormulas read = ReadFormulas(lines);

    // A save holds the code structure it compiles against until its commit.
    std::optional<DefinitionHolds> holds;
    if (saving) holds.emplace();
    cffx compiler;
    compiler.FormulaUse = kCodeLibraryFormulaUse;
    if (compiler.LoadCodeStructure(true) != 1) {
        // Compiled without the code fields, every formula would be called wrong.
        ShowFileReadFault(files::JoinWindowsPath(Context().ParaFolder, kCodeStructureFile));
        return kAuditFormulasWriteFailed;  // nothing compiled, nothing written
    }
    // A message or extra line without its condition is no formula either.
    const CompileCondition compile = [&compiler](std::string& source, std::string& compiled) {
        return !source.empty() && compiler.CompileFormula(source, compiled, kConditionFormula) == 1;
    };
    int failing = 0;
    std::string unwritten;
    if (saving) {
        // Another program's save since the load is said, and not written over.
        if (shown_.Save([&] {
                failing = SaveCodeAuditFormulas(read.Formulas, compile, &unwritten);
                return failing == 0;
            }) == WriteBackFile::Saved::Refused) {
            return kAuditFormulasWriteFailed;
        }
    } else {
        std::vector<FormulaParts> compiled;
        failing = CompiledCodeAuditFile::Build(read.Formulas, compile, compiled);
    }
    if (failing == kAuditFormulasWriteFailed) {
        ShowFileWriteFault(unwritten);
        return kAuditFormulasWriteFailed;
    }
    if (failing > 0) return ShowFormulaLineFault(editor_, read.FirstLines[static_cast<std::size_t>(failing - 1)]);
    return 0;
}

bool CodeFormulaPage::SaveAuditFormulas(bool toBlock) {
    if (!toBlock) return CompileAuditFormulas(true) == 0;
    if (!unread_.empty()) {
        ShowFileStructureFault(unread_);
        return false;
    }
    const std::string folder = Context().TempFolder;
    if (folder.empty()) return false;
    std::vector<std::string> lines;
    if (ReadStorableLines(editor_, lines) != 0) return false;
    std::vector<std::string> block{std::string(kAuditBlockMarker)};
    for (const FormulaParts& parts : ReadFormulas(lines).Formulas) block.insert(block.end(), parts.begin(), parts.end());
    PageFiles files;
    files.Text(files::JoinWindowsPath(folder, kWorkBlockName), block);
    return files.Commit();
}

int CodeFormulaPage::ReadSource() {
    auto dialog = ui::NewForm<TGSLY>();
    if (dialog->CopyFormulasToEditor(kFormulaCodeAudit, &editor_) == 0) return 0;
    const int taken = dialog->CopiedLines();
    if (taken > 0) editor_.setFocus();
    return taken;
}

std::vector<std::string> CodeFormulaPage::Lines() const {
    std::vector<std::string> lines;
    if (editor_.GetGbLines(lines)) return lines;
    // A character that cannot be stored still leaves the rest of its line printable.
    for (QTextBlock block = editor_.document()->firstBlock(); block.isValid(); block = block.next()) {
        std::string line;
        for (const QChar c : block.text()) {
            std::string gb;
            line += ui::TryFromQString(QString(c), gb) ? gb : std::string("?");
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string CodeFormulaPage::PositionText(int line, int column) const {
    char text[32];
    std::snprintf(text, sizeof text, "%5d: %d", std::max(line, 0) + 1, std::max(column, 0) + 1);
    return text;
}

std::string CodeFormulaPage::LineCountText() const {
    const QTextDocument& document = *editor_.document();
    const int count = document.isEmpty() ? 0 : document.blockCount();
    return Gb("总行数: ") + std::to_string(count);
}

void CodeFormulaPage::Find() { search_.Find(); }

void CodeFormulaPage::Replace(bool readOnly) {
    if (!readOnly) search_.Replace();
}

void CodeFormulaPage::FindAgain() { search_.FindNext(); }
void CodeFormulaPage::FindNext() { search_.FindNext(); }
void CodeFormulaPage::ReplaceAll() { search_.ReplaceAll(); }

}  // namespace qv
