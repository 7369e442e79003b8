#pragma once
// The multi-line editor of the formula, foot-text and word-processor pages: caret by line and
// column, the first visible line, a notification whenever the caret's line or column changes,
// case conversion of typed letters and Ctrl+Y to delete the caret's line. Lines and columns count
// from 0; a column is a byte offset in the line's GB2312 text, so a Chinese character counts two.
//
// Its plain-text switch is on unless turned off: the formula and foot-text pages keep plain
// lines. With it off the editor is the word processor's rich-text editor: selection and paragraph
// attributes (bold, italic, underline, font, alignment, the three indents), and files read as
// Rich Text Format when they are RTF (as plain GB2312 text otherwise) and always written as RTF.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QtWidgets/QTextEdit>

#include "platform/richtext/RichDocument.h"
#include "platform/ui/EditCharCase.h"
#include "platform/ui/TFont.h"

class QTextBlockFormat;

namespace qv {

// A paragraph's alignment, numbered as the alignment buttons' tags are.
enum TAlignment { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

class KvlRichEdit : public QTextEdit {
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
    int blockCount() const;

    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase charCase) { charCase_ = charCase; }

    // The lines as GB2312 texts; false (and `lines` untouched) when a line holds a character
    // that GB2312 lacks.
    bool GetGbLines(std::vector<std::string>& lines) const;
    void SetGbLines(const std::vector<std::string>& lines);

    // The plain-text switch (on from construction). Turning it on drops every attribute.
    bool PlainTextMode() const { return plainText_; }
    void SetPlainTextMode(bool on);

    // Attributes of the selection (of the caret's position when nothing is selected): read from
    // where the selection starts, set on all of it. With the plain-text switch on, setting does
    // nothing.
    bool SelStyle(ui::TFontStyle style) const;
    void SetSelStyle(ui::TFontStyle style, bool on);
    ui::TFont SelFont() const;
    void SetSelFont(const ui::TFont& font);
    // Attributes of the caret's paragraph, set on every paragraph the selection touches. Indents
    // are in points: the first line's indent from the left edge, the later lines' indent from
    // the first line's (the left indent), and the right indent.
    TAlignment ParaAlignment() const;
    void SetParaAlignment(TAlignment alignment);
    int ParaFirstIndent() const;
    int ParaLeftIndent() const;
    int ParaRightIndent() const;
    void SetParaFirstIndent(int points);
    void SetParaLeftIndent(int points);
    void SetParaRightIndent(int points);

    bool Modified() const;
    void SetModified(bool modified);

    // Keeps the text `left` pixels from the editor's left edge and `right` from its right edge.
    void SetFormattingMargins(int left, int right) { setViewportMargins(left, 0, right, 0); }

    // The text with its attributes, and a document put in its place (not modified, nothing to
    // undo).
    richtext::Document RichDocument() const;
    void SetRichDocument(const richtext::Document& document);

    // Reads a file (Windows path): with the switch off, RTF as such and anything else as plain
    // GB2312 text; with it on, plain text. False, and the text as it was, when it cannot be read.
    [[nodiscard]] bool LoadFromFile(std::string_view winPath);
    // Writes the text through a work file that replaces the file only when whole: RTF with the
    // switch off, GB2312 lines otherwise. False, and the old file as it was, when it cannot be
    // written (or, as plain text, holds a character GB2312 lacks). `heldFd`, when given, is the
    // caller's hold of the file (a form's ShownFile), carried over to the file written.
    bool SaveToFile(std::string_view winPath, int heldFd = -1) const;
    // Prints the text on the program's printer as a document titled `gbTitle`; false when it
    // could not print or no place to print was chosen.
    bool Print(const std::string& gbTitle);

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
    // Applies `change` to the format of every paragraph the selection touches.
    void ChangeSelectedBlocks(const std::function<void(QTextBlockFormat&)>& change);

    int lastLine_ = 0;
    int lastColumn_ = 0;
    int currentLine_ = 0;
    int currentColumn_ = 0;
    TEditCharCase charCase_ = ecNormal;
    bool plainText_ = true;
};

}  // namespace qv
