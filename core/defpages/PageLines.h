#pragma once
// What a text page (formulas, foot text) needs of its editor: all lines as GB2312, the caret's
// line and column (a byte offset, from 0) and the first visible line. The pages work on this
// interface (MemoryLines without widgets, core/defpageui EditorLines over the rich edit).

#include <string>
#include <vector>

namespace qv {

class PageLines {
public:
    virtual ~PageLines() = default;

    // False (and `lines` untouched) when the editor holds a character GB2312 lacks.
    virtual bool GetLines(std::vector<std::string>& lines) const = 0;
    virtual void SetLines(const std::vector<std::string>& lines) = 0;

    virtual int CaretLine() const = 0;
    virtual int CaretColumn() const = 0;
    virtual int TopLine() const = 0;
    // The caret to line `line` (kept within the text), then to column `column` of it (kept
    // within the line).
    virtual void SetCaret(int line, int column) = 0;
    virtual void SetTopLine(int line) = 0;
    virtual void Focus() = 0;
};

}  // namespace qv
