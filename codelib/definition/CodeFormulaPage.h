#pragma once
// The 审核公式 page of the code definition form: the task's code audit formulas edited as text
// in the form's formula editor. Loads PARA\DMJG.RLT into the editor, compiles it (checking, or
// saving DMJG.RLT and DMJGJG.RLT together), writes it as a ".LST" block, takes formulas from
// other tasks and blocks, gives the status bar's texts and finds and replaces in the editor.
// The form owns the editor and the one-modified-page rule.

#include <string>
#include <vector>

#include "core/defpageui/FormulaSearch.h"
#include "core/helpers/WriteBackFile.h"

namespace qv {

class KvlRichEdit;

class CodeFormulaPage {
public:
    explicit CodeFormulaPage(KvlRichEdit& editor);

    // Empties the editor and fills it from DMJG.RLT (a missing file: empty), caret at 1/1. While
    // it fills, Loading() is true and the form counts no edit. Lines are read whole, whatever
    // their length; a last formula short of lines takes the missing ones as empty. A file that
    // is there but cannot be read is reported and loads as an empty editor, and compiling or
    // saving is refused (the file named again) until a load reads it: the empty page would
    // replace its formulas.
    void LoadAuditFormulas();
    bool Loading() const { return loading_; }
    // Compiles the editor's formulas; when `saving`, writes DMJGJG.RLT and DMJG.RLT together
    // (both replaced only when both were written). 0, or the editor line (from 1) where the
    // failing formula begins, after "第(%03d)行-公式行错"; -1 when a write failed or the code
    // structure did not read (said; old files kept).
    // A line holding a character that cannot be stored is refused the same way, by its number.
    // The caret is put on the line at fault.
    int CompileAuditFormulas(bool saving);
    // `toBlock`: the formulas as text to TEMP\LSWJ ("//SHGS.$$$" first) for 写文件; otherwise
    // the same as compiling with saving. False on a failed write (after the message) or, for the
    // task, a formula that does not compile.
    bool SaveAuditFormulas(bool toBlock);
    // 读文件 through the formula-source dialog (code audit kind); the number of lines taken. The
    // editor has the focus afterwards when any were.
    int ReadSource();
    // The editor's lines (GB2312; a character GB2312 lacks printed as '?'), for 打印参数.
    std::vector<std::string> Lines() const;
    // DMJG.RLT when the last load found it there and could not read it (said then); else empty.
    const std::string& Unread() const { return unread_; }

    // Status bar: "%5d: %d" for a caret at line/column (from 0; negatives count as the first) and
    // "总行数: %d" (GB2312).
    std::string PositionText(int line, int column) const;
    std::string LineCountText() const;

    // Find and replace (Ctrl+F, Ctrl+R, Ctrl+L); `readOnly` = the page is locked.
    void Find();
    void Replace(bool readOnly);
    void FindAgain();
    void FindNext();
    void ReplaceAll();

private:
    KvlRichEdit& editor_;
    bool loading_ = false;
    std::string unread_;  // DMJG.RLT at the last load, when it was there and did not read
    WriteBackFile shown_;  // DMJG.RLT as the load read it
    FormulaSearch search_;
};

}  // namespace qv
