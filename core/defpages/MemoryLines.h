#pragma once
// PageLines without a window: the lines a text page reads and fills when no editor is bound.

#include "core/defpages/PageLines.h"

namespace qv {

class MemoryLines : public PageLines {
public:
    bool GetLines(std::vector<std::string>& lines) const override;
    void SetLines(const std::vector<std::string>& lines) override;
    int CaretLine() const override { return line_; }
    int CaretColumn() const override { return column_; }
    int TopLine() const override { return topLine_; }
    void SetCaret(int line, int column) override;
    void SetTopLine(int line) override;
    void Focus() override { ++focusCount_; }

    int FocusCount() const { return focusCount_; }

private:
    std::vector<std::string> lines_;
    int line_ = 0;
    int column_ = 0;
    int topLine_ = 0;
    int focusCount_ = 0;
};

}  // namespace qv
