/*
 * Keeps the text of a formula page in step with its file and its editor, and splits that text into
 * formulas for compiling. LoadSource notes the file's state and fills source_, Attach shows it,
 * and ReadEditor brings the edited lines and the caret back. For a save, AddPageFiles queues the
 * source and compiled text and CommitPageFiles writes them if the noted file is unchanged. Audit
 * pages store three lines per formula, other pages one. The free functions at the end number
 * formulas by editor line, so that an error can be shown where it was typed.
 */
#include "core/defpages/FormulaPage.h"

#include <algorithm>

#include "core/blocks/BlockFile.h"
#include "core/context/TaskContext.h"
#include "core/defpages/EditorText.h"
#include "core/defpages/PageFiles.h"
#include "core/formula/FormulaLines.h"
#include "core/headerlayout/PageKinds.h"
#include "core/messages/PageMessages.h"
#include "core/helpers/PathHelpers.h"
#include "platform/files/HostPath.h"
#include "core/text/TextHelpers.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

constexpr std::string_view kFormulaComment = "//";

bool StartsWithText(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

bool IsEmptyFormula(const FormulaParts& parts) {
    return std::all_of(parts.begin(), parts.end(), [](const std::string& part) { return part.empty(); });
}

// The editor line (from 0) where the formula read from `start` begins: empty lines before it
// are part of what ReadFormulaFromEditor consumes.
int FirstFormulaLine(const std::vector<std::string>& lines, int start) {
    for (std::size_t i = static_cast<std::size_t>(start); i < lines.size(); ++i) {
        std::string text = lines[i];
        if (NormaliseBlanks(text, kBlanksTidy) > 0) {
            return static_cast<int>(i);
        }
    }
    return start;
}

}  // namespace

void FormulaPage::LoadSource(int table, const TableParamRecord& record, std::string_view name,
                             std::string_view folder, bool audit) {
    table_ = table;
    record_ = record;
    ResetSource();
    // The file is noted before the test for its existence, so a page whose file does not exist yet
    // has its target noted too.
    if (name.empty() || folder.empty() || !NoteSource(files::JoinWindowsPath(folder, name))) return;
    if (!FileExistsIn(name, folder)) {
        return;
    }
    std::optional<std::vector<std::string>> lines = ReadPageText(name, folder, unreadSource_);
    if (!lines) return;  // said
    if (!audit) {
        source_ = std::move(*lines);
        return;
    }
    // An incomplete last group is accepted and its missing parts stay empty: 7 lines make three
    // formulas, the last with just its first part. The count from FormatFormulaParts decides how
    // many parts reach the editor.
    for (std::size_t i = 0; i < lines->size(); i += 3) {
        FormulaParts parts;
        for (std::size_t k = 0; k < 3 && i + k < lines->size(); ++k) {
            parts[k] = (*lines)[i + k];
        }
        const int count = FormatFormulaParts(parts);
        source_.insert(source_.end(), parts.begin(), parts.begin() + count);
    }
}

// Keeps a pointer, so the editor must outlive its use by the page. The lines are set before the
// caret and the top line, which refer to them.
void FormulaPage::Attach(PageLines& editor) {
    editor_ = &editor;
    editor.SetLines(source_);
    editor.SetCaret(caretLine_, caretColumn_);
    editor.SetTopLine(topLine_);
}

// Without an editor source_ is already current, and that counts as success.
bool FormulaPage::ReadEditor() {
    if (editor_ == nullptr) {
        return true;
    }
    caretLine_ = editor_->CaretLine();
    caretColumn_ = editor_->CaretColumn();
    topLine_ = editor_->TopLine();
    return ReadEditorLines(*editor_, source_);
}

void FormulaPage::ResetSource() {
    shown_ = ShownFile();
    source_.clear();
    unreadSource_.Clear();
}

// Drops the text and marks the source as unread, which makes WorkLines refuse until the next
// reset.
void FormulaPage::SourceNotRead(std::string_view winPath, bool damaged) {
    source_.clear();
    unreadSource_.Take(winPath, damaged);
}

// Returns 1 in both cases, so that a compile method can return the call directly as its page
// error.
int FormulaPage::DefinitionUnread(std::string_view winPath, bool damaged) {
    if (damaged) {
        ShowFileStructureFault(winPath);
    } else {
        ShowFileReadFault(winPath);
    }
    unreadable_ = true;
    return 1;
}

// Supplies the lines to compile without touching source_: editor text goes into the caller's list.
// After false, unreadable_ is set and the caller must not go on.
bool FormulaPage::WorkLines(std::vector<std::string>& lines) {
    unreadable_ = false;
    if (SourceUnread()) {
        // Formulas compiled or saved from a page that did not read would replace the file's.
        (void)DefinitionUnread(unreadSource_.Path, unreadSource_.Damaged);  // names it; the page error is WorkLines' false
        return false;
    }
    if (editor_ == nullptr) {
        lines = source_;
        return true;
    }
    unreadable_ = !ReadEditorLines(*editor_, lines);
    return !unreadable_;
}

void FormulaPage::ShowLine(int line) {
    if (line > 0 && editor_ != nullptr) {
        editor_->SetCaret(line - 1, 0);
        editor_->SetTopLine(line - 1);
    }
}

// Turns the page text into the lines of the source file. An audit formula is written with its
// empty parts too, because LoadSource reads fixed groups of three; the marker line goes only into
// the work block.
std::vector<std::string> FormulaPage::SourceFileLines(bool audit, bool toTemp) const {
    std::vector<std::string> lines;
    if (audit) {
        if (toTemp) {
            lines.emplace_back(kAuditBlockMarker);
        }
        for (int start = 0; start < static_cast<int>(source_.size());) {
            FormulaParts parts;
            const int used = ReadFormulaFromEditor(start, source_, parts);
            // A read that consumes nothing would repeat forever at the same start, so it ends the
            // loop.
            if (used <= 0) {
                break;
            }
            start += used;
            if (!IsEmptyFormula(parts)) {
                lines.insert(lines.end(), parts.begin(), parts.end());
            }
        }
        return lines;
    }
    for (std::string line : source_) {
        if (NormaliseBlanks(line, kBlanksTidy) > 0) {
            lines.push_back(text::UpperCase(line));
        }
    }
    return lines;
}

// Only queues the files; nothing is written before the commit. False means that a folder or name
// was missing and nothing was queued.
bool FormulaPage::AddPageFiles(PageFiles& files, bool audit, bool toTemp, std::string_view folder,
                               std::string_view sourceName, std::string_view compiledName) const {
    if (toTemp) {
        const std::string temp = Context().TempFolder;
        if (temp.empty()) {
            return false;
        }
        files.Text(files::JoinWindowsPath(temp, kTempBlockName), SourceFileLines(audit, true));
        return true;
    }
    if (folder.empty() || sourceName.empty() || compiledName.empty()) {
        return false;
    }
    files.Text(files::JoinWindowsPath(folder, sourceName), SourceFileLines(audit, false));
    files.Text(files::JoinWindowsPath(folder, compiledName), compiled_);
    return true;
}

bool FormulaPage::NoteSource(const std::string& winPath) {
    // Noted before it is read: a change another program makes after the read is found at the save.
    if (shown_.Note(winPath, false)) return true;
    SourceNotRead(winPath);
    return false;
}

bool FormulaPage::CommitPageFiles(PageFiles& files, bool toTemp) {
    if (toTemp) return files.Commit();
    // The order matters: the hold is taken and the file found unchanged before the commit, which
    // then works under that hold. Afterwards either Saved or Release is called, so the hold does
    // not outlast a failed commit. The work block needs none of this.
    if (!shown_.HoldUnchanged()) return false;
    files.HoldTarget(shown_.Target(), shown_.Hold());
    const bool committed = files.Commit();
    if (committed) {
        shown_.Saved();
    } else {
        shown_.Release();
    }
    return committed;
}

// Numbers the expanded copies of all formulas in one sequence. A formula of 2 rows by 3 columns
// starts at First 0 and takes copies 0 to 5, so the next starts at 6. On a faulty wildcard,
// badLine gets its line from 1 and the formulas before it are returned; 0 means no fault.
std::vector<AuditFormula> PrepareAuditFormulas(const std::vector<std::string>& lines, int rows, int columns,
                                               std::size_t& copies, int& badLine) {
    std::vector<AuditFormula> formulas;
    copies = 0;
    badLine = 0;
    for (int start = 0; start < static_cast<int>(lines.size());) {
        FormulaParts parts;
        // Taken before `start` moves on, since the read also consumes the empty lines ahead of the
        // formula.
        const int line = FirstFormulaLine(lines, start) + 1;
        const int used = ReadFormulaFromEditor(start, lines, parts);
        if (used <= 0) {
            break;
        }
        start += used;
        if (IsEmptyFormula(parts) || StartsWithText(parts[0], kFormulaComment)) {
            continue;
        }
        AuditFormula formula;
        formula.Line = line;
        // A comment in the message or in the third part empties that part only; a comment in the
        // first part drops the whole formula.
        formula.Message = StartsWithText(parts[1], kFormulaComment) ? std::string() : parts[1];
        formula.Shown = StartsWithText(parts[2], kFormulaComment) ? std::string() : parts[2];
        if (!PrepareWildcards(parts[0], rows, columns, formula.Expansion)) {
            badLine = line;
            break;
        }
        formula.First = copies;
        copies += formula.Expansion.Rows.size() * formula.Expansion.Columns.size();
        formulas.push_back(std::move(formula));
    }
    return formulas;
}

// Looks for the first formula that starts after the copy and steps back one. With starts 0 and 6,
// copy 5 belongs to the first formula and copy 6 to the second. The list must not be empty, and
// the reference lasts only as long as the list.
const AuditFormula& AuditFormulaOfCopy(const std::vector<AuditFormula>& formulas, std::size_t copy) {
    const auto after = std::upper_bound(formulas.begin(), formulas.end(), copy,
                                        [](std::size_t c, const AuditFormula& f) { return c < f.First; });
    return *(after - 1);
}

// Gives one piece more than there are semicolons and keeps empty ones: "a;;b;" gives "a", "", "b"
// and "", and an empty text gives one empty piece.
std::vector<std::string> SemicolonPieces(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t semicolon = text.find(';');; semicolon = text.find(';', start)) {
        pieces.emplace_back(
            text.substr(start, semicolon == std::string_view::npos ? std::string_view::npos : semicolon - start));
        if (semicolon == std::string_view::npos) {
            break;
        }
        start = semicolon + 1;
    }
    return pieces;
}

// Skips blank and comment lines but keeps the original numbering from 1: for an empty line, "//x"
// and "A=1" the result is one entry with number 3. Blanks go first, so an indented comment is
// recognised too.
std::vector<NumberedLine> FormulaLinesOf(const std::vector<std::string>& lines) {
    std::vector<NumberedLine> formulas;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string text = lines[i];
        if (NormaliseBlanks(text, kBlanksRemoveAll) == 0 || StartsWithText(text, kFormulaComment)) {
            continue;
        }
        formulas.push_back({static_cast<int>(i) + 1, std::move(text)});
    }
    return formulas;
}

}  // namespace qv
