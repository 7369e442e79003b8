#pragma once
// The multi-line editor of the formula and foot-text pages: caret by line and column, the first
// visible line, a notification whenever the caret's line or column changes, case conversion of
// typed letters and Ctrl+Y to delete the caret's line. Lines and columns count from 0; a column
// is a byte offset in the line's GB2312 text, so a Chinese character counts two.

#include <functional>
#include <string>
#include <vector>

#include <QtWidgets/QPlainTextEdit>

#include "platform/ui/EditCharCase.h"

namespace qv {

class KvlRichEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit KvlRichEdit(QWidget* parent = nullptr);

    // The caret's line and column, also kept as the current line and column.
    int GetCurrentLine();
    int GetCurrentPosition();
    int GetTopLine() const;
    // Caret to the start of line n (kept within the text), selection collapsed; then reports.
    void SetCurrentLine(int n);
    // Caret to column n (kept within the current line) of the current line as last read or set;
    // then reports.
    void SetCurrentPosition(int n);
    // Scrolls so that line n is the first visible one, as far as the text allows.
    void SetTopLine(int n);

    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase charCase) { charCase_ = charCase; }

    // The lines as GB2312 texts; false (and `lines` untouched) when a line holds a character
    // that GB2312 lacks.
    bool GetGbLines(std::vector<std::string>& lines) const;
    void SetGbLines(const std::vector<std::string>& lines);

    // Fired with the caret's (line, column) whenever it differs from the pair last reported.
    std::function<void(KvlRichEdit& sender, int line, int pos)> OnLinePosChange;
    // A typed one-byte character (after case conversion); setting it to 0 swallows it.
    std::function<void(char& key)> OnKeyPress;

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;

private:
    // Reads the caret and fires OnLinePosChange when it moved since the last report.
    void ReportCaret();
    void LPChange(int line, int column);
    void DeleteCaretLine();

    int lastLine_ = 0;
    int lastColumn_ = 0;
    int currentLine_ = 0;
    int currentColumn_ = 0;
    TEditCharCase charCase_ = ecNormal;
};

}  // namespace qv
