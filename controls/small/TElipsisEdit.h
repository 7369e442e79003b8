#pragma once
// A one-line edit with a small square button "…" at its right end; the text never runs under
// the button. The print-setting forms show a font description in it and open the font dialog
// from the button. The button follows the edit's enabled state and shows the arrow cursor.

#include <functional>
#include <string>
#include <string_view>

#include <QtWidgets/QLineEdit>

class QToolButton;

namespace qv {

class TElipsisEdit : public QLineEdit {
public:
    explicit TElipsisEdit(QWidget* parent = nullptr);
    ~TElipsisEdit() override;

    // The button's click.
    std::function<void()> OnElipsisClick;

    QToolButton* Button() const { return button_; }
    std::string Text() const;  // GB2312
    void SetText(std::string_view gbText);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The button square at the right edge of the client area; the text kept clear of it.
    void PlaceButton();

    QToolButton* button_;
};

}  // namespace qv
