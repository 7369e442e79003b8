/*
 * Lays a tool button over the right end of a line edit and exchanges its text as GB2312. The
 * constructor and every resize call PlaceButton, which also reserves the text margin under the
 * button. Clicks run OnElipsisClick, when set, inside ui::Guarded.
 */
#include "controls/small/TElipsisEdit.h"

#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>

#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv {

TElipsisEdit::TElipsisEdit(QWidget* parent) : QLineEdit(parent), button_(new QToolButton(this)) {
    button_->setObjectName("Button");
    button_->setText(ui::ToQString(Gb("…")));
    button_->setCursor(Qt::ArrowCursor);
    // A click leaves the focus where it was, so the edit does not lose it.
    button_->setFocusPolicy(Qt::NoFocus);
    connect(button_, &QToolButton::clicked, this, [this] {
        if (OnElipsisClick) ui::Guarded([this] { OnElipsisClick(); });
    });
    resize(150, 24);
    PlaceButton();
}

TElipsisEdit::~TElipsisEdit() = default;

std::string TElipsisEdit::Text() const {
    std::string gb;
    return ui::TryFromQString(text(), gb) ? gb : std::string();
}

void TElipsisEdit::SetText(std::string_view gbText) { setText(ui::ToQString(gbText)); }

void TElipsisEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    PlaceButton();
}

void TElipsisEdit::PlaceButton() {
    const int frame = hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) : 0;
    // At 150 by 24 with a frame of 2, the side is 20 and the button starts at x = 128.
    const int side = std::max(0, height() - 2 * frame);
    button_->setGeometry(width() - frame - side, frame, side, side);
    setTextMargins(0, 0, side, 0);
}

}  // namespace qv
