/*
 * Runs a line edit as the cell editor of a grid. A key press goes through KeyDown, where
 * navigation keys are passed to the grid, then through KeyPress, and what is left reaches
 * QLineEdit. The validator then judges the resulting text, as it does for a paste or a drop, and
 * textEdited makes the grid store it. Three members link these steps: before_ holds the last text,
 * loading_ is set while a cell's text is put in, and refused_ keeps refused input until the form
 * is told. SetGrid has to come before UpdateContents, which does nothing without a grid.
 */
#include "controls/grid/TKvlInplaceEdit.h"

#include <algorithm>
#include <utility>

#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QValidator>
#include <QtCore/QMetaObject>
#include <QtWidgets/QApplication>

#include "controls/grid/EditInputRules.h"
#include "controls/grid/TKvlCustomGrid.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TextChange.h"
#include "platform/ui/TApplication.h"

namespace qv {

using namespace ui;

// Every change of the text passes here, typed, pasted or dropped: the inserted part keeps what
// the cell's rules allow. A text loaded from the cell is taken as it is.
class TKvlInplaceEdit::InputRule : public QValidator {
public:
    // The editor is the QObject parent of the rule and so owns it.
    explicit InputRule(TKvlInplaceEdit& edit) : QValidator(&edit), edit_(edit) {}

    State validate(QString& input, int& pos) const override {
        if (edit_.loading_) return Acceptable;
        const QString& before = edit_.before_;
        if (input == before) return Acceptable;
        // Tested before the change is split up, so that deletions are refused here too and not
        // only insertions.
        if (edit_.ModificationRefused()) return Invalid;
        const ui::TextChange change = ui::ChangeBetween(before, input);
        const qsizetype prefix = change.prefix;
        const qsizetype suffix = change.suffix;
        const QString inserted = change.Inserted(input);
        // A pure deletion brings in nothing to filter.
        if (inserted.isEmpty()) return Acceptable;
        std::string gbInserted;
        std::string gbRest;
        if (!TryFromQString(inserted, gbInserted) || !TryFromQString(change.Rest(input), gbRest)) {
            return Invalid;  // a character the system's text cannot hold
        }
        const TKvlCustomGrid* grid = edit_.grid_;
        const TMyEditMask mask = grid != nullptr ? grid->GetCellEditMask(grid->Col(), grid->Row()) : myNoCare;
        // The room is counted in bytes of the system's text, not in characters: with a limit of 6
        // and a rest of two Chinese characters (4 bytes), 2 bytes are left. -1 stands for no
        // limit.
        const long room = edit_.maxLength_ > 0 ? std::max(0L, long(edit_.maxLength_) - long(gbRest.size())) : -1;
        const std::string kept = FilterInsertion(gbInserted, mask, edit_.charCase_, room);
        if (kept != gbInserted && edit_.RefusesChangedInput(mask)) {
            std::string wouldHold;
            edit_.NoteRefused(TryFromQString(input, wouldHold) ? wouldHold : gbInserted);
            return Invalid;
        }
        // Refusing the whole change, instead of accepting an empty insertion, keeps a selection
        // that the input would have replaced.
        if (kept.empty()) return Invalid;
        if (kept != gbInserted) {
            // Puts the text together again around the kept part, with the caret behind it. If
            // "3x4" is pasted inside "12" and the rules keep "34", prefix and suffix are 1, the
            // text becomes "1342" and pos 3.
            const QString keptText = ToQString(kept);
            input = input.left(prefix) + keptText + input.right(suffix);
            pos = static_cast<int>(prefix + keptText.size());
        }
        return Acceptable;
    }

private:
    TKvlInplaceEdit& edit_;
};

TKvlInplaceEdit::TKvlInplaceEdit(QWidget* parent) : QLineEdit(parent), rule_(new InputRule(*this)) {
    setFrame(false);
    setFocusPolicy(Qt::ClickFocus);  // never reached by Tab
    setVisible(false);
    setValidator(rule_);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A validator is given only the new text, so the old one is kept here for finding what was
    // inserted.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { before_ = text; });
    // QLineEdit does not emit textEdited for setText, so loading a cell never writes back into it.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (grid_ != nullptr) Guarded([this] { grid_->UpdateText(); });
    });
}

TKvlInplaceEdit::~TKvlInplaceEdit() = default;

void TKvlInplaceEdit::SetGrid(TKvlCustomGrid* grid) { grid_ = grid; }

void TKvlInplaceEdit::SetAlignment(TMyAlign align) {
    // Leaving early matters beyond speed: selectAll below would disturb the selection the person
    // has made.
    if (align == alignment_) return;
    alignment_ = align;
    const Qt::Alignment horizontal = align == myRight ? Qt::AlignRight : align == myCenter ? Qt::AlignHCenter : Qt::AlignLeft;
    setAlignment(horizontal | Qt::AlignTop);
    selectAll();
}

// Takes everything from the grid's current cell, so it has to run again whenever that cell
// changes. Both texts go in through SetText, so the read-only state and rules left from the
// previous cell are not applied to them.
void TKvlInplaceEdit::UpdateContents() {
    if (grid_ == nullptr) return;
    const int col = grid_->Col();
    const int row = grid_->Row();
    SetText({});
    SetEditMask(grid_->GetEditMask(col, row));
    SetText(grid_->GetEditText(col, row));
    SetReadOnly(!grid_->GetEditCell(col, row));
    SetMaxLength(grid_->GetEditLimit());
    SetCharCase(grid_->GetCellCharCase(col, row));
}

// A text that cannot be converted gives an empty string, the same result as an empty editor.
std::string TKvlInplaceEdit::Text() const {
    std::string gb;
    return TryFromQString(text(), gb) ? gb : std::string();
}

void TKvlInplaceEdit::SetText(std::string_view gbText) {
    // While this is set, validate accepts whatever it is given; without it, a read-only cell's
    // text would be judged as a refused modification.
    loading_ = true;
    setText(ToQString(gbText));
    loading_ = false;
}

bool TKvlInplaceEdit::ModificationRefused() const {
    return isReadOnly() || (grid_ != nullptr && !grid_->CanEditModify());
}

// ---------------------------------------------------------------- placing and showing

void TKvlInplaceEdit::Move(const TRect& rect) { InternalMove(rect, true); }

void TKvlInplaceEdit::UpdateLoc(const TRect& rect) { InternalMove(rect, false); }

void TKvlInplaceEdit::InternalMove(const TRect& rect, bool redraw) {
    if (rect.IsEmpty()) {
        Hide();
        return;
    }
    // Has to be read before show(), after which the editor no longer counts as hidden. An editor
    // that was hidden is redrawn even when called from UpdateLoc.
    redraw = redraw || !isVisible();
    setGeometry(rect.Left, rect.Top, rect.Width(), rect.Height());
    show();
    BoundsChanged();
    if (redraw) Invalidate();
    // Takes the focus only from the grid itself, so that placing the editor does not pull it away
    // from another control.
    if (grid_ != nullptr && grid_->hasFocus()) setFocus(Qt::OtherFocusReason);
}

void TKvlInplaceEdit::Hide() {
    if (!isVisible()) return;
    Invalidate();
    // The focus is handed over before hide(), because Qt would otherwise move it on from a hidden
    // widget to another one of its own choice.
    if (hasFocus() && grid_ != nullptr) grid_->setFocus(Qt::OtherFocusReason);
    hide();
}

void TKvlInplaceEdit::Invalidate() {
    update();
    // The grid's area under the editor is repainted too; geometry() fits because the editor is a
    // child of the viewport.
    if (grid_ != nullptr) grid_->viewport()->update(geometry());
}

// Moving the caret drops the selection; it ends up behind the last character.
void TKvlInplaceEdit::Deselect() { setCursorPosition(static_cast<int>(text().size())); }

void TKvlInplaceEdit::SetFocus() {
    if (isVisible()) setFocus(Qt::OtherFocusReason);
}

bool TKvlInplaceEdit::PosEqual(const TRect& rect) const {
    return geometry() == QRect(rect.Left, rect.Top, rect.Width(), rect.Height());
}

TRect TKvlInplaceEdit::FormatRect() const {
    // The font height counts as negative here, so the sum is the free space: with -16 in an editor
    // 22 high, the top is (-16 + 22) / 2 + 1 = 4.
    const int fontHeight = grid_ != nullptr ? grid_->Font().Height : -fontMetrics().height();
    return {3, (fontHeight + height()) / 2 + 1, width() - 3, height()};
}

// The single line sits in the formatting rectangle: 3 pixels from the sides, centred for the
// font's height.
void TKvlInplaceEdit::BoundsChanged() {
    const TRect r = FormatRect();
    constexpr int kSideMargin = 2;  // QLineEdit's own margin left and right of the text
    constexpr int kTopMargin = 1;   // and above it
    // In a low cell the line moves up rather than being cut off at the bottom. With a top of 4, a
    // height of 22 and a font line of 19, this is min(4, 3) - 1 = 2.
    const int top = std::min(r.Top, height() - fontMetrics().height()) - kTopMargin;
    setTextMargins(std::max(0, r.Left - kSideMargin), std::max(0, top),
                   std::max(0, width() - r.Right - kSideMargin), 0);
}

void TKvlInplaceEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    BoundsChanged();
}

// ---------------------------------------------------------------- keys

void TKvlInplaceEdit::SelectionBounds(int& start, int& end) const {
    if (hasSelectedText()) {
        start = selectionStart();
        end = selectionEnd();
    } else {
        start = end = cursorPosition();
    }
}

// True with the caret before the first character or with the whole text selected. In "abc" a
// selection from 0 to 3 counts, one from 0 to 2 does not.
bool TKvlInplaceEdit::CaretAtLeft() const {
    int start = 0;
    int end = 0;
    SelectionBounds(start, end);
    return start == 0 && (end == 0 || end == text().size());
}

// The mirror of CaretAtLeft: the caret behind the last character or everything selected; in "abc"
// a selection from 1 to 3 does not count.
bool TKvlInplaceEdit::CaretAtRight() const {
    int start = 0;
    int end = 0;
    SelectionBounds(start, end);
    return (start == end || start == 0) && end == text().size();
}

void TKvlInplaceEdit::KeyDown(Word& key, TShiftState shift) {
    if (grid_ == nullptr) return;
    // A key of 0 means it is used up, so the test at the end does not raise OnKeyDown for it here.
    auto toGrid = [&] {
        grid_->KeyDown(key, shift);
        key = 0;
    };
    const bool alwaysShow = grid_->Options().Contains(goAlwaysShowEditor);
    const bool ctrl = shift.Contains(ssCtrl);
    switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_ESCAPE: toGrid(); break;
    case VK_TAB:
        if (!shift.Contains(ssAlt)) toGrid();
        break;
    case VK_INSERT:
        // Plain Insert belongs to the grid. Shift+Insert pastes, so it is dropped where the cell
        // may not be modified; Ctrl+Insert only copies and passes.
        if (shift.Empty()) {
            toGrid();
        } else if (shift == TShiftState(ssShift) && !grid_->CanEditModify()) {
            key = 0;
        }
        break;
    case VK_LEFT:
    case VK_HOME:
        // With a permanently shown editor, the caret must first reach the edge of the text before
        // the key leaves the cell; Ctrl leaves at once. Otherwise the key stays within the text.
        if (alwaysShow && (ctrl || CaretAtLeft())) toGrid();
        break;
    case VK_RIGHT:
    case VK_END:
        if (alwaysShow && (ctrl || CaretAtRight())) toGrid();
        break;
    case VK_F2:
        // The form is asked first and can clear or change the key. The return keeps the common
        // call below from asking it a second time.
        if (grid_->OnKeyDown) grid_->OnKeyDown(key, shift);
        if (key == VK_F2) {
            Deselect();
            key = 0;
        }
        return;
    case VK_DELETE:
        if (!grid_->CanEditModify()) key = 0;
        break;
    default: break;
    }
    if (key != 0 && grid_->OnKeyDown) grid_->OnKeyDown(key, shift);
}

void TKvlInplaceEdit::KeyPress(char& key) {
    if (grid_ == nullptr) return;
    grid_->KeyPress(key);
    // Read after the grid's KeyPress, which may have replaced or cleared the character. Unsigned,
    // so that the bytes of Chinese characters count as 32 and above, not as negative values.
    const auto code = static_cast<unsigned char>(key);
    if (code >= 32 && !grid_->CanEditAcceptKey(key)) {
        key = 0;
        QApplication::beep();
        return;
    }
    switch (code) {
    case 9:
    case 27: key = 0; return;
    case 13:
        // Enter switches between the whole text selected and the caret at its end, and puts
        // nothing into the text.
        if (hasSelectedText() && selectionStart() == 0 && selectionLength() == text().size()) {
            Deselect();
        } else {
            selectAll();
        }
        key = 0;
        return;
    default: break;
    }
    // Besides printable characters, Backspace (8), Ctrl+V (22) and Ctrl+X (24) change the text.
    // Ctrl+C is not listed, so copying still works; Delete is dealt with in KeyDown.
    const bool modifying = code == 8 || code == 22 || code == 24 || code >= 32;
    if (modifying && !grid_->CanEditModify()) {
        key = 0;
        return;
    }
    const TMyEditMask mask = grid_->GetCellEditMask(grid_->Col(), grid_->Row());
    if (code >= 32 && !MaskAccepts(mask, code)) {
        if (RefusesChangedInput(mask)) {
            // Builds the text the cell would have held, for the report: "x" typed between the
            // digits of "12" gives "1x2", and a selection is replaced by it.
            QString would = text();
            const int at = hasSelectedText() ? selectionStart() : cursorPosition();
            would.replace(at, hasSelectedText() ? selectionLength() : 0, QChar::fromLatin1(key));
            std::string gb;
            NoteRefused(TryFromQString(would, gb) ? gb : std::string(1, key));
        }
        key = 0;
    }
}

bool TKvlInplaceEdit::RefusesChangedInput(TMyEditMask mask) const {
    return grid_ != nullptr && grid_->OnInputRefused && (mask == myFloat || mask == myNumber);
}

void TKvlInplaceEdit::NoteRefused(std::string wouldHold) {
    // A waiting text means a call is already queued, so several refusals in a row lead to one
    // report, with the latest text.
    const bool queued = !refused_.empty();
    refused_ = std::move(wouldHold);
    // Told once the editor's own change is over: from the key handler, else on the next turn of
    // the event loop (a paste from the menu, a drop).
    if (!queued) QMetaObject::invokeMethod(this, [this] { TellRefused(); }, Qt::QueuedConnection);
}

void TKvlInplaceEdit::TellRefused() {
    if (refused_.empty() || grid_ == nullptr || !grid_->OnInputRefused) return;
    // Emptied before the handler runs, so a queued call that comes later finds nothing to report a
    // second time.
    const std::string refused = std::exchange(refused_, std::string());
    Guarded([&] { grid_->OnInputRefused(refused); });
}

void TKvlInplaceEdit::KeyUp(Word& key, TShiftState shift) {
    if (grid_ != nullptr) grid_->KeyUp(key, shift);
}

void TKvlInplaceEdit::TypeChars(std::string gbChars) {
    if (PassKeyPress(gbChars, [this](char& c) { KeyPress(c); })) return;
    // insert() and backspace() are calls by the program, which the read-only state of QLineEdit
    // does not stop.
    if (isReadOnly()) return;
    if (gbChars == "\b") {
        backspace();
    } else {
        insert(ToQString(gbChars));
    }
}

bool TKvlInplaceEdit::event(QEvent* event) {
    // Tab comes to the editor (and so to the grid) only when the grid takes Tab.
    if (IsTabPress(*event) && grid_ != nullptr && grid_->Options().Contains(goTabs)) {
        // Called directly, because QWidget would use Tab to move the focus before keyPressEvent
        // saw it.
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QLineEdit::event(event);
}

void TKvlInplaceEdit::keyPressEvent(QKeyEvent* event) {
    bool consumed = false;
    bool replaced = false;
    std::string chars;
    Guarded([&] {
        consumed = PassKeyDown(*event, [this](Word& key, TShiftState shift) { KeyDown(key, shift); });
        if (consumed) return;
        chars = KeyChars(*event);
        // Compared afterwards to see whether a handler changed the character. If "a" became "A",
        // the new one is inserted and the event is kept from QLineEdit, which would type the "a".
        const std::string typed = chars;
        consumed = PassKeyPress(chars, [this](char& c) { KeyPress(c); });
        replaced = !consumed && chars != typed;
    });
    if (consumed) {
        event->accept();
    } else if (replaced) {
        insert(ToQString(chars));  // a handler changed the character
        event->accept();
    } else {
        QLineEdit::keyPressEvent(event);
    }
    // Only now is the editor's own change over, so the form's handler may alter the text.
    TellRefused();
}

void TKvlInplaceEdit::keyReleaseEvent(QKeyEvent* event) {
    Guarded([&] {
        Word key = KeyCode(*event);
        if (key != 0) KeyUp(key, ShiftState(event->modifiers()));
    });
    QLineEdit::keyReleaseEvent(event);
}

// ---------------------------------------------------------------- mouse and focus

void TKvlInplaceEdit::RecordClick() { clickTime_ = std::chrono::steady_clock::now(); }

void TKvlInplaceEdit::mousePressEvent(QMouseEvent* event) {
    const auto since = std::chrono::steady_clock::now() - clickTime_;
    const bool pending = clickTime_ != std::chrono::steady_clock::time_point{};
    // Cleared at every press, so a recorded click can make only the next press a double click.
    clickTime_ = {};
    // A press on the grid and then on the editor that opened over the cell: a double click.
    if (pending && since < std::chrono::milliseconds(QApplication::doubleClickInterval())) {
        mouseDoubleClickEvent(event);
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void TKvlInplaceEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    QLineEdit::mouseDoubleClickEvent(event);
    if (grid_ != nullptr) Guarded([this] { grid_->DblClick(); });
}

void TKvlInplaceEdit::wheelEvent(QWheelEvent* event) {
    if (grid_ == nullptr) return;
    const int delta = event->angleDelta().y();
    const QPoint p = event->position().toPoint();
    const TShiftState shift = ShiftState(event->modifiers(), event->buttons());
    bool handled = false;
    Guarded([&] {
        if (delta < 0) handled = grid_->DoMouseWheelDown(shift, {p.x(), p.y()});
        if (delta > 0) handled = grid_->DoMouseWheelUp(shift, {p.x(), p.y()});
    });
    // With no vertical movement, or when the grid did not handle it, the event stays unaccepted
    // and Qt offers it to the parent widget.
    event->setAccepted(handled);
}

void TKvlInplaceEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (grid_ != nullptr) Guarded([&] { grid_->FocusArrived(event); });
}

void TKvlInplaceEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (grid_ == nullptr) return;
    // Marks the focus going back to the grid itself, as in Hide. Qt already names the new focus
    // widget here but sends it focusIn later, so the flag is set before the grid hears of either
    // event.
    if (QApplication::focusWidget() == grid_) grid_->focusFromEditor_ = true;
    Guarded([&] { grid_->FocusLeft(event); });
}

}  // namespace qv
