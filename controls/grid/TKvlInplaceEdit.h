#pragma once
// The one-line editor a grid lays over its current cell while the cell is edited. The grid makes
// it, binds it to a cell, moves and hides it; the editor routes keys between itself and the grid
// and applies the cell's rules: read only, maximum length in GB2312 bytes (a double-byte
// character is never cut), letter case and keystroke filter, to typed and pasted text alike.

#include <chrono>
#include <string>
#include <string_view>

#include <QtWidgets/QLineEdit>

#include "controls/grid/GridTypes.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Keys.h"

namespace qv {

class TKvlCustomGrid;

class TKvlInplaceEdit : public QLineEdit {
public:
    explicit TKvlInplaceEdit(QWidget* parent = nullptr);
    ~TKvlInplaceEdit() override;

    void SetGrid(TKvlCustomGrid* grid);
    TKvlCustomGrid* Grid() const { return grid_; }
    TMyAlign Alignment() const { return alignment_; }
    // A new alignment selects the whole text.
    void SetAlignment(TMyAlign align);
    // Loads the grid's current cell: mask, text, read-only, maximum length and letter case.
    void UpdateContents();

    // Places the editor on a rectangle of the grid's client area (an empty one hides it) and,
    // when the grid has the focus, takes it over.
    void Move(const ui::TRect& rect);
    void UpdateLoc(const ui::TRect& rect);
    // Hides the editor, handing the focus back to the grid when the editor had it.
    void Hide();
    void Invalidate();
    // Caret at the end, nothing selected.
    void Deselect();
    bool Visible() const { return isVisible(); }
    void SetFocus();
    bool PosEqual(const ui::TRect& rect) const;
    void BoundsChanged();
    // Where the single line goes: 3 pixels in from the sides, centred vertically for the font.
    ui::TRect FormatRect() const;

    std::string Text() const;  // GB2312
    void SetText(std::string_view gbText);
    bool Modified() const { return isModified(); }
    void SetModified(bool on) { setModified(on); }
    // In GB2312 bytes; 0 for no limit, -1 when the cell may not be changed at all.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int bytes) { maxLength_ = bytes; }
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase charCase) { charCase_ = charCase; }
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool on) { setReadOnly(on); }
    // A mask an owner supplies through the grid's OnGetEditMask; kept for the owner to read.
    const std::string& EditMask() const { return editMask_; }
    void SetEditMask(std::string mask) { editMask_ = std::move(mask); }

    // The grid was pressed: a press on the editor soon after counts as a double click.
    void RecordClick();
    // Characters typed on the grid while the editor opened, as if typed here.
    void TypeChars(std::string gbChars);

protected:
    virtual void KeyDown(ui::Word& key, ui::TShiftState shift);
    virtual void KeyPress(char& key);
    virtual void KeyUp(ui::Word& key, ui::TShiftState shift);

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class InputRule;
    friend class InputRule;

    void InternalMove(const ui::TRect& rect, bool redraw);
    bool CaretAtLeft() const;
    bool CaretAtRight() const;
    void SelectionBounds(int& start, int& end) const;
    bool ModificationRefused() const;
    // Whether a cell of `mask` refuses input its rules would change, whole, and says so.
    bool RefusesChangedInput(TMyEditMask mask) const;
    // Keeps the text the cell would have held, for TellRefused.
    void NoteRefused(std::string wouldHold);
    // Tells the grid the refused input, once.
    void TellRefused();

    TKvlCustomGrid* grid_ = nullptr;
    InputRule* rule_ = nullptr;
    TMyAlign alignment_ = myLeft;
    int maxLength_ = 0;
    TEditCharCase charCase_ = ecNormal;
    std::string editMask_;
    QString before_;       // the text before the change being checked
    bool loading_ = false;  // the text is set from the cell, not typed
    std::string refused_;   // input refused and not yet told (GB2312)
    std::chrono::steady_clock::time_point clickTime_{};
};

}  // namespace qv
