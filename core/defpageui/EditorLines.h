#pragma once
// The lines of a text page on the real rich edit.

#include "core/defpages/PageLines.h"

namespace qv {

class KvlRichEdit;

class EditorLines : public PageLines {
public:
    explicit EditorLines(KvlRichEdit& edit) : edit_(edit) {}

    KvlRichEdit& Edit() const { return edit_; }

    bool GetLines(std::vector<std::string>& lines) const override;
    void SetLines(const std::vector<std::string>& lines) override;
    int CaretLine() const override;
    int CaretColumn() const override;
    int TopLine() const override;
    void SetCaret(int line, int column) override;
    void SetTopLine(int line) override;
    void Focus() override;

private:
    KvlRichEdit& edit_;
};

}  // namespace qv
