#pragma once
// What the formula pages of both programs share: the table and a copy of its record, the bound
// editor with its caret and top line remembered between visits, the source lines and the lines
// of the last compile. An audit page keeps three lines a formula in its file (condition,
// message, cells to show), shown in the editor as the condition with "2:" and "3:" lines; other
// pages keep one formula a line. Saving writes the source and the compiled file together, or
// only the work block TEMP\LSWJ (audit formulas after the marker "//SHGS.$$$").

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/defpages/PageLines.h"
#include "core/helpers/ShownFile.h"
#include "core/defpages/PageText.h"
#include "core/layout/TableParamRecord.h"
#include "core/wildcards/FormulaWildcards.h"

namespace qv {

class PageFiles;

class FormulaPage {
public:
    virtual ~FormulaPage() = default;

    // Keeps the table (0: the inter-table formulas) and a copy of its record and loads the
    // page's source file when it exists.
    virtual void Load(int table, const TableParamRecord& record) = 0;
    // Writes the source and the compiled file (with `temporary` the work block); 0 when written.
    virtual int Save(bool temporary) = 0;
    // Checks (and compiles) the editor's formulas and tells the user of a failure, the caret put
    // on its line: the failing line (from 1), 1 for an error of the whole page, or 0.
    virtual int CheckAndCompile() = 0;
    // Binds the editor, fills it and restores the remembered caret and top line.
    void Attach(PageLines& editor);
    // Remembers the caret and takes the editor's lines; false (lines kept) when the editor
    // holds a character that cannot be stored.
    bool ReadEditor();

    int Table() const { return table_; }
    const std::vector<std::string>& SourceLines() const { return source_; }
    const std::vector<std::string>& Compiled() const { return compiled_; }
    // The editors refresh it when the table's titles or header change.
    TableParamRecord& Record() { return record_; }
    // The page's file is there but did not read (named when it was loaded): the page holds
    // nothing of it, is not to be edited, and compiling or saving it is refused (named again).
    bool SourceUnread() const { return unreadSource_.Unread(); }
    PageLines* Editor() const { return editor_; }

protected:
    // Keeps the table and its record and loads `name` of `folder` when it exists (an `audit`
    // file three lines a formula, read in whole lines). The remembered caret stays. A file that
    // is there but does not read, or is damaged, is named (SourceUnread()).
    void LoadSource(int table, const TableParamRecord& record, std::string_view name, std::string_view folder,
                    bool audit);
    // No source lines, and none that did not read: what a load starts from.
    void ResetSource();
    // A file that is there (`winPath`) whose lines did not read (`damaged`: cut): named, and the
    // page holds none.
    void SourceNotRead(std::string_view winPath, bool damaged = false);
    // The lines to compile: the editor's, or the source lines without an editor. False when the
    // editor cannot be read or the page's file did not read (Unreadable() says so; the file is
    // named again).
    bool WorkLines(std::vector<std::string>& lines);
    bool Unreadable() const { return unreadable_; }
    // Names `winPath`, a definition file that did not read (with `damaged`, one whose structure
    // is refused), and takes the page as unreadable (nothing compiled, no formula error shown);
    // returns 1, the page error.
    int DefinitionUnread(std::string_view winPath, bool damaged = false);
    // The caret and the top line to a failing line (from 1).
    void ShowLine(int line);
    // Adds to `files` the source (an audit page's formulas three lines each; other pages'
    // lines that hold more than blanks, tidied and upper-cased) and, unless `toTemp`, the
    // compiled lines: as TEMP\LSWJ, or as `sourceName` and `compiledName` in `folder`. False
    // when a folder or name is missing.
    bool AddPageFiles(PageFiles& files, bool audit, bool toTemp, std::string_view folder, std::string_view sourceName,
                      std::string_view compiledName) const;
    // Commits `files` (AddPageFiles' and the page's own): unless `toTemp`, only when the page's
    // file is as it was loaded (Shown(): another program's change since is said and nothing is
    // written), held from that check to the commit.
    bool CommitPageFiles(PageFiles& files, bool toTemp);
    // Notes the page's file `winPath` before a load reads it (ShownFile); false, named as a file
    // that did not read (SourceNotRead), when it did not read.
    bool NoteSource(const std::string& winPath);
    // The page's file as it was loaded (NoteSource), for a page that writes it itself.
    ShownFile& Shown() { return shown_; }

    int table_ = 0;
    TableParamRecord record_;
    std::vector<std::string> source_;
    std::vector<std::string> compiled_;

private:
    std::vector<std::string> SourceFileLines(bool audit, bool toTemp) const;

    PageLines* editor_ = nullptr;
    int caretLine_ = 0;
    int caretColumn_ = 0;
    int topLine_ = 0;
    bool unreadable_ = false;
    UnreadText unreadSource_;  // the page's file that did not read
    ShownFile shown_;          // the page's file as it was loaded
};

// One audit formula of a page ready for expansion.
struct AuditFormula {
    int Line = 0;  // the editor line of its condition, from 1
    WildcardExpansion Expansion;
    std::string Message;    // part 2, empty when switched off with "//"
    std::string Shown;      // part 3, likewise
    std::size_t First = 0;  // the number of its first copy among all copies of the page
};

// The audit formulas of editor lines with their wildcards prepared over a table of `rows` x
// `columns`; commented and empty formulas are left out. Stops at the first whose index list
// cannot be built: `badLine` gets its line (from 1), else 0. `copies` gets the number of
// copies of all of them.
std::vector<AuditFormula> PrepareAuditFormulas(const std::vector<std::string>& lines, int rows, int columns,
                                               std::size_t& copies, int& badLine);

// The formula of copy `copy` (AuditFormula::First in ascending order).
const AuditFormula& AuditFormulaOfCopy(const std::vector<AuditFormula>& formulas, std::size_t copy);

// `text` split at ';'.
std::vector<std::string> SemicolonPieces(std::string_view text);

// A line of formulas as the compilation walks them: its number in the editor (from 1) and its
// text with every blank removed.
struct NumberedLine {
    int Number = 0;
    std::string Text;
};

// The lines that hold a formula or a qualifier: blanks removed, empty and "//" lines left out.
std::vector<NumberedLine> FormulaLinesOf(const std::vector<std::string>& lines);

}  // namespace qv
