/*
 * Passes each call a text page makes for lines, caret, top line or focus straight to one rich
 * edit, holding no text of its own.
 */
#include "core/defpageui/EditorLines.h"

#include "controls/richedit/KvlRichEdit.h"

namespace qv {

bool EditorLines::GetLines(std::vector<std::string>& lines) const { return edit_.GetGbLines(lines); }
void EditorLines::SetLines(const std::vector<std::string>& lines) { edit_.SetGbLines(lines); }
int EditorLines::CaretLine() const { return edit_.GetCurrentLine(); }
int EditorLines::CaretColumn() const { return edit_.GetCurrentPosition(); }
int EditorLines::TopLine() const { return edit_.GetTopLine(); }

// The line is set before the column, so the column is applied with the caret already on its line.
void EditorLines::SetCaret(int line, int column) {
    edit_.SetCurrentLine(line);
    edit_.SetCurrentPosition(column);
}

void EditorLines::SetTopLine(int line) { edit_.SetTopLine(line); }
void EditorLines::Focus() { edit_.setFocus(); }

}  // namespace qv
