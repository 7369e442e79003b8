/*
 * Presents a QTextEdit in lines and GB2312 byte columns, and moves its text between the widget,
 * files, the printer and richtext::Document. Key, mouse and input-method handlers let QTextEdit
 * act and then call ReportCaret, which stores the caret in currentLine_ and currentColumn_ and
 * hands it to LPChange, where repeats are dropped. SetCurrentPosition works on the stored line, so
 * the line is read or set before the column. The plain-text switch chooses between GB2312 lines
 * and RTF on load and save, and makes the attribute setters return without effect.
 */
#include "controls/richedit/KvlRichEdit.h"

#include <algorithm>
#include <cmath>

#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QScrollBar>

#include "platform/files/ReplaceFile.h"
#include "platform/files/WholeFile.h"
#include "platform/print/PrintFile.h"
#include "platform/print/PrintTarget.h"
#include "platform/print/SharedPrinter.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"

namespace qv {

namespace {

// Bytes of a character in GB2312: one for ASCII, two for everything else.
int GbWidth(QChar c) {
    // Counts per UTF-16 unit, so a character stored as a surrogate pair comes to four.
    return c.unicode() < 0x80 ? 1 : 2;
}

// Sums the widths of the first `chars` characters, stopping at the end of the text if that comes
// sooner. For "A统B" and 2 the result is 1 + 2 = 3.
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
    // A character is passed only when it fits whole before the column. In "统a" column 1 gives
    // index 0, column 2 gives 1 and column 3 gives 2; a column beyond the text gives its length.
    while (i < text.size() && bytes + GbWidth(text[i]) <= column) {
        bytes += GbWidth(text[i]);
        ++i;
    }
    return i;
}

// Indents are kept in the document in pixels at 96 per inch: 4/3 of a point, 1/15 of a twip.
constexpr double kRichPixelsPerPoint = 4.0 / 3.0;
// An inch is 1440 twips and 96 pixels, hence 1440 / 96 = 15.
constexpr double kRichTwipsPerPixel = 15.0;

// Rounding matters because 20 points are stored as 26.67 pixels; cutting off the fraction on the
// way back could turn 20 into 19.
int PixelsToPoints(double px) { return static_cast<int>(std::lround(px / kRichPixelsPerPoint)); }
double PointsToPixels(int points) { return points * kRichPixelsPerPoint; }

// The size of text without a size of its own: the editor's font in points.
double FontPoints(const QFont& font) {
    // A font sized in pixels has no positive point size, so the pixels are converted at 96 per
    // inch: 16 pixels give 12 points.
    if (font.pointSizeF() > 0) return font.pointSizeF();
    if (font.pixelSize() > 0) return font.pixelSize() * 72.0 / 96.0;
    return 12.0;
}

// Alt or Shift rules the key out, so Ctrl+Shift+Y stays an ordinary key for QTextEdit.
bool IsCtrlY(const QKeyEvent& e) {
    return e.key() == Qt::Key_Y && (e.modifiers() & Qt::ControlModifier) &&
           !(e.modifiers() & (Qt::AltModifier | Qt::ShiftModifier));
}

}  // namespace

KvlRichEdit::KvlRichEdit(QWidget* parent) : QTextEdit(parent) {
    // A line of the text is one line on the screen, so line numbers mean the same to both.
    setLineWrapMode(QTextEdit::NoWrap);
    // Matches plainText_, which starts out true; SetPlainTextMode changes the two together.
    setAcceptRichText(false);
}

// Reading also stores the line, which is what a later SetCurrentPosition works on.
int KvlRichEdit::GetCurrentLine() {
    currentLine_ = textCursor().blockNumber();
    return currentLine_;
}

int KvlRichEdit::GetCurrentPosition() {
    const QTextCursor cursor = textCursor();
    // positionInBlock counts characters, so it is converted to bytes: with the caret after "统a"
    // the position is 2 and the column 3.
    currentColumn_ = GbLength(cursor.block().text(), cursor.positionInBlock());
    return currentColumn_;
}

int KvlRichEdit::GetTopLine() const {
    // The first line whose bottom lies below the top of the view.
    const int top = verticalScrollBar()->value();
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    QTextBlock block = document()->firstBlock();
    // A line that ends exactly at the scroll value counts as scrolled out. The walk stops at the
    // last block even when that lies above the view, so a valid line number comes back.
    while (block.isValid() && block.next().isValid() && layout->blockBoundingRect(block).bottom() <= top) {
        block = block.next();
    }
    return block.isValid() ? block.blockNumber() : 0;
}

int KvlRichEdit::blockCount() const { return document()->blockCount(); }

void KvlRichEdit::SetCurrentLine(int n) {
    // A document has at least one block, even when empty, so the upper bound is not below 0.
    currentLine_ = std::clamp(n, 0, document()->blockCount() - 1);
    setTextCursor(QTextCursor(document()->findBlockByNumber(currentLine_)));
    ReportCaret();
}

void KvlRichEdit::SetCurrentPosition(int n) {
    // The text may have lost lines since currentLine_ was stored, so it is brought back into range
    // before the block is looked up.
    currentLine_ = std::clamp(currentLine_, 0, document()->blockCount() - 1);
    const QTextBlock block = document()->findBlockByNumber(currentLine_);
    const QString text = block.text();
    // The limit is in bytes, not characters. In "统a" n = 9 becomes 3, the end of the line. n = 1
    // lies inside the first character, so the caret lands before it and ReportCaret then stores
    // column 0.
    currentColumn_ = std::clamp(n, 0, GbLength(text, static_cast<int>(text.size())));
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + CharIndexAt(text, currentColumn_));
    setTextCursor(cursor);
    ReportCaret();
}

void KvlRichEdit::SetTopLine(int n) {
    const QTextBlock block = document()->findBlockByNumber(std::clamp(n, 0, document()->blockCount() - 1));
    // Laying the document out to its end first gives the scroll bar its whole range.
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    layout->blockBoundingRect(document()->lastBlock());
    // setValue cuts its argument to the bar's range, so the range has to be right first. A
    // document 1000 pixels high in a view of 300 scrolls to at most 700.
    verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::ceil(layout->documentSize().height())) -
                                                     viewport()->height()));
    verticalScrollBar()->setValue(block.blockNumber() == 0 ? 0 : static_cast<int>(layout->blockBoundingRect(block).top()));
}

bool KvlRichEdit::GetGbLines(std::vector<std::string>& lines) const {
    // Lines gather in a local vector and move to the caller at the end, so a failure halfway
    // leaves nothing partly filled.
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
    // The break stands between lines, not after the last. An empty vector gives empty text, which
    // the document still holds as one empty line. setPlainText also clears the undo history.
    setPlainText(texts.join(QChar('\n')));
}

bool KvlRichEdit::event(QEvent* e) {
    // Ctrl+Y is this editor's own key, not a shortcut of the window around it.
    if (e->type() == QEvent::ShortcutOverride && IsCtrlY(*static_cast<QKeyEvent*>(e))) {
        e->accept();
        return true;
    }
    return QTextEdit::event(e);
}

// Takes Ctrl+Y first, then passes a key with one ASCII character through case conversion and
// OnKeyPress, and leaves the rest to QTextEdit.
void KvlRichEdit::keyPressEvent(QKeyEvent* e) {
    if (IsCtrlY(*e) && !isReadOnly()) {
        e->accept();
        DeleteCaretLine();
        return;
    }
    const QString text = e->text();
    // Control characters are below 0x80 as well, so a key such as Enter also reaches OnKeyPress.
    // Keys with Ctrl held go straight to QTextEdit and keep their editing meaning.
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
        // A swallowed key is accepted so that it does not travel on to the parent widget.
        if (key == 0) {
            e->accept();
            return;
        }
        // The text of an event cannot be altered, so a copy with the new character goes to
        // QTextEdit. Its accepted flag is copied back, because Qt looks at the original event to
        // decide whether the parent gets the key.
        if (key != text[0].unicode()) {
            QKeyEvent changed(e->type(), e->key(), e->modifiers(), QString(QChar(key)), e->isAutoRepeat(),
                              static_cast<ushort>(e->count()));
            QTextEdit::keyPressEvent(&changed);
            e->setAccepted(changed.isAccepted());
            ReportCaret();
            return;
        }
    }
    QTextEdit::keyPressEvent(e);
    ReportCaret();
}

void KvlRichEdit::keyReleaseEvent(QKeyEvent* e) {
    QTextEdit::keyReleaseEvent(e);
    ReportCaret();
}

void KvlRichEdit::mousePressEvent(QMouseEvent* e) {
    // The base class has to place the caret first; a report made before it would give the old
    // position.
    QTextEdit::mousePressEvent(e);
    if (e->button() == Qt::LeftButton) {
        ReportCaret();
    }
}

void KvlRichEdit::mouseMoveEvent(QMouseEvent* e) {
    QTextEdit::mouseMoveEvent(e);
    // A move event names no single button as its cause, so the buttons held down are tested
    // instead. This reports the caret while a selection is being dragged.
    if (e->buttons() & Qt::LeftButton) {
        ReportCaret();
    }
}

// Text composed with an input method, such as Chinese, is committed here and not through
// keyPressEvent, so the caret needs its own report.
void KvlRichEdit::inputMethodEvent(QInputMethodEvent* e) {
    QTextEdit::inputMethodEvent(e);
    ReportCaret();
}

void KvlRichEdit::ReportCaret() {
    // Both getters store what they read, so after a report the current line and column are those
    // of the caret.
    const int line = GetCurrentLine();
    LPChange(line, GetCurrentPosition());
}

void KvlRichEdit::LPChange(int line, int column) {
    if (line == lastLine_ && column == lastColumn_) {
        return;
    }
    // The pair is stored before the handler runs. A handler that sets the caret comes back here,
    // and the nested call ends at once if the position is the one already reported.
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
    // With a line below, the selection runs from this line's start to the next one's, which takes
    // the break too.
    if (block.next().isValid()) {
        cursor.setPosition(block.next().position(), QTextCursor::KeepAnchor);
    } else if (block.previous().isValid()) {
        // The last line has no break after it, so the one before it goes. A block's length counts
        // its separator: in "ab\ncd" the selection runs from 0 + 3 - 1 = 2 to 3 + 3 - 1 = 5 and
        // "ab" remains.
        cursor.setPosition(block.previous().position() + block.previous().length() - 1);
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    } else {
        // The sole line can only be emptied.
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    }
    cursor.removeSelectedText();
    currentLine_ = line;
    SetCurrentPosition(0);
}

void KvlRichEdit::SetPlainTextMode(bool on) {
    plainText_ = on;
    setAcceptRichText(!on);
    if (on) {
        // What is shown must be what a plain save writes.
        const QString text = toPlainText();
        // Read before the steps below, since resetting the format of a selection and replacing the
        // text can both change the flag.
        const bool modified = Modified();
        setCurrentCharFormat(QTextCharFormat());
        document()->setPlainText(text);
        // Reset again on the new text, so that what is typed next starts without attributes.
        setCurrentCharFormat(QTextCharFormat());
        SetModified(modified);
    }
}

bool KvlRichEdit::SelStyle(ui::TFontStyle style) const {
    const QTextCharFormat format = currentCharFormat();
    switch (style) {
    // Weights above Medium count as bold, DemiBold included. RichDocument uses the same limit, so
    // a saved run agrees with what is shown here.
    case ui::fsBold: return format.fontWeight() > QFont::Medium;
    case ui::fsItalic: return format.fontItalic();
    case ui::fsUnderline: return format.fontUnderline();
    case ui::fsStrikeOut: return format.fontStrikeOut();
    }
    return false;
}

void KvlRichEdit::SetSelStyle(ui::TFontStyle style, bool on) {
    if (plainText_) return;
    // The format holds just the one property set below, so merging it leaves the font, size and
    // other styles of the selection alone.
    QTextCharFormat format;
    switch (style) {
    case ui::fsBold: format.setFontWeight(on ? QFont::Bold : QFont::Normal); break;
    case ui::fsItalic: format.setFontItalic(on); break;
    case ui::fsUnderline: format.setFontUnderline(on); break;
    case ui::fsStrikeOut: format.setFontStrikeOut(on); break;
    }
    mergeCurrentCharFormat(format);
}

ui::TFont KvlRichEdit::SelFont() const {
    const QTextCharFormat format = currentCharFormat();
    QFont font = format.font();
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty()) font.setFamilies(families);
    // Text without a size of its own is shown in the editor's font size, so that size is reported.
    if (format.fontPointSize() <= 0) font.setPointSizeF(FontPoints(this->font()));
    ui::TFont chosen = ui::FromQFont(font, ui::clWindowText);
    std::string name;
    // A family name that cannot be converted leaves the name that FromQFont supplied.
    chosen.Name = ui::TryFromQString(families.isEmpty() ? font.family() : families.front(), name) ? name : chosen.Name;
    // Sizes are whole points here: 10.5 is reported as 11.
    chosen.SetSize(static_cast<int>(std::lround(format.fontPointSize() > 0 ? format.fontPointSize() : FontPoints(font))));
    chosen.Style = 0;
    for (ui::TFontStyle style : {ui::fsBold, ui::fsItalic, ui::fsUnderline, ui::fsStrikeOut}) {
        if (SelStyle(style)) chosen.Style |= style;
    }
    return chosen;
}

void KvlRichEdit::SetSelFont(const ui::TFont& font) {
    if (plainText_) return;
    QTextCharFormat format;
    format.setFontFamilies(QStringList{ui::ToQString(font.Name)});
    // A size of 0 or less leaves the text's sizes as they are.
    if (font.Size() > 0) format.setFontPointSize(font.Size());
    // Each style is written on or off, so one absent from font.Style is removed from the
    // selection.
    format.setFontWeight(font.Style & ui::fsBold ? QFont::Bold : QFont::Normal);
    format.setFontItalic((font.Style & ui::fsItalic) != 0);
    format.setFontUnderline((font.Style & ui::fsUnderline) != 0);
    format.setFontStrikeOut((font.Style & ui::fsStrikeOut) != 0);
    mergeCurrentCharFormat(format);
}

TAlignment KvlRichEdit::ParaAlignment() const {
    // The mask drops vertical flags. Justified text has no value in TAlignment and is reported as
    // left.
    const Qt::Alignment a = textCursor().blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter) return taCenter;
    if (a & (Qt::AlignRight | Qt::AlignTrailing)) return taRightJustify;
    return taLeftJustify;
}

// Works through a cursor of its own, so the user's selection stays, and in one edit block, so a
// single undo takes back the change to all the paragraphs.
void KvlRichEdit::ChangeSelectedBlocks(const std::function<void(QTextBlockFormat&)>& change) {
    if (plainText_) return;
    const QTextCursor selection = textCursor();
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    QTextBlock block = document()->findBlock(selection.selectionStart());
    // A selection that ends at the very start of a paragraph includes it. In "a\nb\nc" positions 0
    // to 3 touch two paragraphs, 0 to 4 touch three.
    const QTextBlock last = document()->findBlock(selection.selectionEnd());
    while (block.isValid()) {
        cursor.setPosition(block.position());
        // setBlockFormat replaces the whole format, so `change` edits a copy of the existing one
        // and the other properties survive.
        QTextBlockFormat format = block.blockFormat();
        change(format);
        cursor.setBlockFormat(format);
        if (block == last) break;
        block = block.next();
    }
    cursor.endEditBlock();
}

void KvlRichEdit::SetParaAlignment(TAlignment alignment) {
    ChangeSelectedBlocks([alignment](QTextBlockFormat& f) {
        // AlignAbsolute keeps left and right from being swapped in right-to-left paragraphs.
        f.setAlignment(alignment == taCenter         ? Qt::AlignHCenter
                       : alignment == taRightJustify ? Qt::AlignRight | Qt::AlignAbsolute
                                                     : Qt::AlignLeft | Qt::AlignAbsolute);
    });
}

int KvlRichEdit::ParaFirstIndent() const {
    const QTextBlockFormat f = textCursor().blockFormat();
    // Qt measures the first line from the left margin, so its distance from the edge is the sum. A
    // margin of 20 pixels and a text indent of -13.33 give 6.67 pixels, or 5 points.
    return PixelsToPoints(f.leftMargin() + f.textIndent());
}

int KvlRichEdit::ParaLeftIndent() const { return PixelsToPoints(-textCursor().blockFormat().textIndent()); }

int KvlRichEdit::ParaRightIndent() const { return PixelsToPoints(textCursor().blockFormat().rightMargin()); }

void KvlRichEdit::SetParaFirstIndent(int points) {
    // The first line moves; the later lines keep their offset from it.
    ChangeSelectedBlocks([points](QTextBlockFormat& f) {
        // The text indent is kept and the margin solved for: 5 points are 6.67 pixels, and with a
        // text indent of -13.33 the margin becomes 20. The margin stops at 0.
        f.setLeftMargin(std::max(0.0, PointsToPixels(points) - f.textIndent()));
    });
}

void KvlRichEdit::SetParaLeftIndent(int points) {
    // The later lines move; the first line stays where it is.
    ChangeSelectedBlocks([points](QTextBlockFormat& f) {
        const double first = f.leftMargin() + f.textIndent();
        f.setLeftMargin(std::max(0.0, first + PointsToPixels(points)));
        // Taken from the margin after its limit, so the first line holds its place even when the
        // margin stopped at 0. With the first line at 26.67 pixels and 10 points asked, the margin
        // is 40 and the text indent -13.33.
        f.setTextIndent(first - f.leftMargin());
    });
}

void KvlRichEdit::SetParaRightIndent(int points) {
    ChangeSelectedBlocks([points](QTextBlockFormat& f) { f.setRightMargin(std::max(0.0, PointsToPixels(points))); });
}

bool KvlRichEdit::Modified() const { return document()->isModified(); }

void KvlRichEdit::SetModified(bool modified) { document()->setModified(modified); }

richtext::Document KvlRichEdit::RichDocument() const {
    richtext::Document out;
    const QString defaultFamily = font().family();
    const double defaultPoints = FontPoints(font());
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
        const QTextBlockFormat bf = block.blockFormat();
        richtext::Paragraph paragraph;
        const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
        paragraph.alignment = (a & Qt::AlignHCenter)                        ? richtext::Alignment::Center
                              : (a & Qt::AlignJustify)                      ? richtext::Alignment::Justify
                              : (a & (Qt::AlignRight | Qt::AlignTrailing)) ? richtext::Alignment::Right
                                                                             : richtext::Alignment::Left;
        // A text indent of -13.33 pixels gives -200 twips, a margin of 20 pixels gives 300.
        paragraph.firstIndent = static_cast<int>(std::lround(bf.textIndent() * kRichTwipsPerPixel));
        paragraph.leftIndent = static_cast<int>(std::lround(bf.leftMargin() * kRichTwipsPerPixel));
        paragraph.rightIndent = static_cast<int>(std::lround(bf.rightMargin() * kRichTwipsPerPixel));
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            const QTextCharFormat cf = fragment.charFormat();
            richtext::Run run;
            const QStringList families = cf.fontFamilies().toStringList();
            run.font = (families.isEmpty() ? defaultFamily : families.front()).toStdString();
            const double points = cf.fontPointSize() > 0 ? cf.fontPointSize() : defaultPoints;
            // Half points keep sizes such as 10.5, which becomes 21.
            run.halfPoints = static_cast<int>(std::lround(points * 2));
            run.bold = cf.fontWeight() > QFont::Medium;
            run.italic = cf.fontItalic();
            run.underline = cf.fontUnderline();
            run.text = fragment.text().toStdString();
            // Qt can split text over properties that are not copied into a run, so neighbours that
            // look the same are joined into one.
            if (!paragraph.runs.empty() && paragraph.runs.back().SameLook(run)) {
                paragraph.runs.back().text += run.text;
            } else {
                paragraph.runs.push_back(std::move(run));
            }
        }
        // An empty line is added too, as a paragraph without runs, so the number of lines is kept.
        out.paragraphs.push_back(std::move(paragraph));
    }
    return out;
}

void KvlRichEdit::SetRichDocument(const richtext::Document& document) {
    QTextDocument* doc = this->document();
    // Switching undo off discards the history, so undo cannot bring back the replaced text or step
    // through the building of the new one.
    doc->setUndoRedoEnabled(false);
    doc->clear();
    QTextCursor cursor(doc);
    for (std::size_t i = 0; i < document.paragraphs.size(); ++i) {
        const richtext::Paragraph& p = document.paragraphs[i];
        QTextBlockFormat bf;
        switch (p.alignment) {
        case richtext::Alignment::Left: bf.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute); break;
        case richtext::Alignment::Right: bf.setAlignment(Qt::AlignRight | Qt::AlignAbsolute); break;
        case richtext::Alignment::Center: bf.setAlignment(Qt::AlignHCenter); break;
        case richtext::Alignment::Justify: bf.setAlignment(Qt::AlignJustify); break;
        }
        bf.setTextIndent(p.firstIndent / kRichTwipsPerPixel);
        bf.setLeftMargin(p.leftIndent / kRichTwipsPerPixel);
        bf.setRightMargin(p.rightIndent / kRichTwipsPerPixel);
        // A cleared document already has one block, which becomes the first paragraph; inserting a
        // block here would leave an empty line on top.
        if (i == 0) {
            cursor.setBlockFormat(bf);
        } else {
            cursor.insertBlock(bf);
        }
        for (const richtext::Run& run : p.runs) {
            QTextCharFormat cf;
            cf.setFontFamilies(QStringList{QString::fromStdString(run.font.empty() ? richtext::kDefaultFontUtf8 : run.font)});
            cf.setFontPointSize(run.halfPoints / 2.0);
            cf.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
            cf.setFontItalic(run.italic);
            cf.setFontUnderline(run.underline);
            cursor.insertText(QString::fromStdString(run.text), cf);
        }
    }
    doc->setUndoRedoEnabled(true);
    setTextCursor(QTextCursor(doc));
    // Comes last because the insertions above mark the document as modified.
    doc->setModified(false);
}

bool KvlRichEdit::LoadFromFile(std::string_view winPath) {
    std::string bytes;
    // Reading comes before any change to the editor, so a failure leaves text, undo history and
    // modified flag alone.
    if (!files::ReadWholeFile(winPath, bytes)) return false;
    const double points = FontPoints(font());
    // The editor's family and size, in half points, go along to both readers.
    const richtext::Document read =
        plainText_ ? richtext::ReadPlainText(bytes, font().family().toStdString(), static_cast<int>(std::lround(points * 2)))
                   : richtext::ReadDocument(bytes, font().family().toStdString(), static_cast<int>(std::lround(points * 2)));
    if (plainText_) {
        QStringList lines;
        for (const richtext::Paragraph& p : read.paragraphs) lines << QString::fromStdString(richtext::ParagraphText(p));
        document()->setUndoRedoEnabled(false);
        setPlainText(lines.join(QChar('\n')));
        document()->setUndoRedoEnabled(true);
        SetModified(false);
    } else {
        SetRichDocument(read);
    }
    return true;
}

bool KvlRichEdit::SaveToFile(std::string_view winPath, int heldFd) const {
    std::string bytes;
    if (plainText_) {
        std::vector<std::string> lines;
        // Conversion is finished before the file is touched, so unconvertible text cannot disturb
        // it.
        if (!GetGbLines(lines)) return false;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // CRLF stands between lines: "a" and "b" give "a\r\nb". A file ends in CRLF when the
            // last line is empty.
            if (i > 0) bytes += "\r\n";
            bytes += lines[i];
        }
    } else {
        bytes = richtext::WriteRtf(RichDocument());
    }
    return files::WriteFileReplacing(winPath, bytes, heldFd);
}

bool KvlRichEdit::Print(const std::string& gbTitle) {
    QPrinter& printer = print::SharedPrinter();
    if (!print::EnsurePrintTarget(printer)) return false;
    printer.setDocName(ui::ToQString(gbTitle));
    print::PrintFile file(printer);
    // Once the PrintFile exists, success and failure both end in Commit, whose result is the one
    // returned.
    if (!file.Ready()) return file.Commit(false);
    document()->print(&printer);
    // document()->print returns nothing, so the printer's state afterwards tells whether it
    // failed.
    return file.Commit(printer.printerState() != QPrinter::Error);
}

}  // namespace qv
