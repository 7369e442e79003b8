#include "controls/richedit/KvlRichEdit.h"

#include <algorithm>

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QTextBlock>
#include <QtWidgets/QScrollBar>

#include "platform/ui/QtText.h"

namespace qv {

namespace {

// Bytes of a character in GB2312: one for ASCII, two for everything else.
int GbWidth(QChar c) {
    return c.unicode() < 0x80 ? 1 : 2;
}

int GbLength(const QString& text, int chars) {
    int bytes = 0;
    for (int i = 0; i < chars && i < text.size(); ++i) {
        bytes += GbWidth(text[i]);
    }
    return bytes;
}

// The character index at byte column `column`; a column inside a two-byte character gives the
// start of that character.
int CharIndexAt(const QString& text, int column) {
    int bytes = 0;
    int i = 0;
    while (i < text.size() && bytes + GbWidth(text[i]) <= column) {
        bytes += GbWidth(text[i]);
        ++i;
    }
    return i;
}

bool IsCtrlY(const QKeyEvent& e) {
    return e.key() == Qt::Key_Y && (e.modifiers() & Qt::ControlModifier) &&
           !(e.modifiers() & (Qt::AltModifier | Qt::ShiftModifier));
}

}  // namespace

KvlRichEdit::KvlRichEdit(QWidget* parent) : QPlainTextEdit(parent) {
    // A line of the text is one line on the screen, so line numbers mean the same to both.
    setLineWrapMode(QPlainTextEdit::NoWrap);
}

int KvlRichEdit::GetCurrentLine() {
    currentLine_ = textCursor().blockNumber();
    return currentLine_;
}

int KvlRichEdit::GetCurrentPosition() {
    const QTextCursor cursor = textCursor();
    currentColumn_ = GbLength(cursor.block().text(), cursor.positionInBlock());
    return currentColumn_;
}

int KvlRichEdit::GetTopLine() const {
    return firstVisibleBlock().blockNumber();
}

void KvlRichEdit::SetCurrentLine(int n) {
    currentLine_ = std::clamp(n, 0, document()->blockCount() - 1);
    setTextCursor(QTextCursor(document()->findBlockByNumber(currentLine_)));
    ReportCaret();
}

void KvlRichEdit::SetCurrentPosition(int n) {
    currentLine_ = std::clamp(currentLine_, 0, document()->blockCount() - 1);
    const QTextBlock block = document()->findBlockByNumber(currentLine_);
    const QString text = block.text();
    currentColumn_ = std::clamp(n, 0, GbLength(text, static_cast<int>(text.size())));
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + CharIndexAt(text, currentColumn_));
    setTextCursor(cursor);
    ReportCaret();
}

void KvlRichEdit::SetTopLine(int n) {
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() + n - GetTopLine());
}

bool KvlRichEdit::GetGbLines(std::vector<std::string>& lines) const {
    std::vector<std::string> read;
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
        std::string line;
        if (!ui::TryFromQString(block.text(), line)) {
            return false;
        }
        read.push_back(std::move(line));
    }
    lines = std::move(read);
    return true;
}

void KvlRichEdit::SetGbLines(const std::vector<std::string>& lines) {
    QStringList texts;
    for (const std::string& line : lines) {
        texts.push_back(ui::ToQString(line));
    }
    setPlainText(texts.join(QChar('\n')));
}

bool KvlRichEdit::event(QEvent* e) {
    // Ctrl+Y is this editor's own key, not a shortcut of the window around it.
    if (e->type() == QEvent::ShortcutOverride && IsCtrlY(*static_cast<QKeyEvent*>(e))) {
        e->accept();
        return true;
    }
    return QPlainTextEdit::event(e);
}

void KvlRichEdit::keyPressEvent(QKeyEvent* e) {
    if (IsCtrlY(*e) && !isReadOnly()) {
        e->accept();
        DeleteCaretLine();
        return;
    }
    const QString text = e->text();
    if (text.size() == 1 && text[0].unicode() < 0x80 && !(e->modifiers() & Qt::ControlModifier)) {
        char key = static_cast<char>(text[0].unicode());
        if (charCase_ == ecUpperCase && key >= 'a' && key <= 'z') {
            key = static_cast<char>(key - 'a' + 'A');
        } else if (charCase_ == ecLowerCase && key >= 'A' && key <= 'Z') {
            key = static_cast<char>(key - 'A' + 'a');
        }
        if (OnKeyPress) {
            OnKeyPress(key);
        }
        if (key == 0) {
            e->accept();
            return;
        }
        if (key != text[0].unicode()) {
            QKeyEvent changed(e->type(), e->key(), e->modifiers(), QString(QChar(key)), e->isAutoRepeat(),
                              static_cast<ushort>(e->count()));
            QPlainTextEdit::keyPressEvent(&changed);
            e->setAccepted(changed.isAccepted());
            ReportCaret();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(e);
    ReportCaret();
}

void KvlRichEdit::keyReleaseEvent(QKeyEvent* e) {
    QPlainTextEdit::keyReleaseEvent(e);
    ReportCaret();
}

void KvlRichEdit::mousePressEvent(QMouseEvent* e) {
    QPlainTextEdit::mousePressEvent(e);
    if (e->button() == Qt::LeftButton) {
        ReportCaret();
    }
}

void KvlRichEdit::mouseMoveEvent(QMouseEvent* e) {
    QPlainTextEdit::mouseMoveEvent(e);
    if (e->buttons() & Qt::LeftButton) {
        ReportCaret();
    }
}

void KvlRichEdit::inputMethodEvent(QInputMethodEvent* e) {
    QPlainTextEdit::inputMethodEvent(e);
    ReportCaret();
}

void KvlRichEdit::ReportCaret() {
    const int line = GetCurrentLine();
    LPChange(line, GetCurrentPosition());
}

void KvlRichEdit::LPChange(int line, int column) {
    if (line == lastLine_ && column == lastColumn_) {
        return;
    }
    lastLine_ = line;
    lastColumn_ = column;
    if (OnLinePosChange) {
        OnLinePosChange(*this, line, column);
    }
}

void KvlRichEdit::DeleteCaretLine() {
    // Removes the line with its line break; the caret goes to column 0 of the line that now
    // has the deleted line's number.
    const QTextBlock block = textCursor().block();
    const int line = block.blockNumber();
    QTextCursor cursor(block);
    if (block.next().isValid()) {
        cursor.setPosition(block.next().position(), QTextCursor::KeepAnchor);
    } else if (block.previous().isValid()) {
        cursor.setPosition(block.previous().position() + block.previous().length() - 1);
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    } else {
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    }
    cursor.removeSelectedText();
    currentLine_ = line;
    SetCurrentPosition(0);
}

}  // namespace qv
