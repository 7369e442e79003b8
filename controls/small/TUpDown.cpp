/*
 * Steps a number within a range by two arrow buttons and writes it into an associated edit.
 * position_ is the master value and Show copies it to the edit; only FollowTyping lets the edit
 * feed it back. Call SetAssociate before FollowTyping, which does nothing without an edit.
 */
#include "controls/small/TUpDown.h"

#include <algorithm>

#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "controls/small/TMultiBaseEdit.h"
#include "platform/ui/TApplication.h"

namespace qv {

TUpDown::TUpDown(QWidget* parent) : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
    up_->setObjectName("Up");
    down_->setObjectName("Down");
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(up_);
    layout->addWidget(down_);
    connect(up_, &QToolButton::clicked, this, [this] { ui::Guarded([this] { Click(btNext); }); });
    connect(down_, &QToolButton::clicked, this, [this] { ui::Guarded([this] { Click(btPrev); }); });
    resize(16, 24);
}

void TUpDown::SetAssociate(TMultiBaseEdit* edit) {
    edit_ = edit;
    Show();
}

void TUpDown::FollowTyping() {
    if (edit_ == nullptr) return;
    connect(edit_, &QLineEdit::textEdited, this, [this] {
        try {
            const std::int32_t value = edit_->Value();
            // With the range 0 to 100, typing "250" moves the position to 2 and then 25; the last
            // digit is out of range, so leaving the edit shows 25.
            if (!edit_->text().isEmpty() && value >= min_ && value <= max_) {
                position_ = value;  // the text stays as typed
            }
        } catch (const EConvertError&) {
        }
    });
    connect(edit_, &QLineEdit::editingFinished, this, [this] { Show(); });
}

void TUpDown::SetMin(int min) {
    min_ = min;
    // std::clamp needs ordered bounds, so the position waits while the range is inverted: after
    // SetMin(200) against a maximum of 100, SetMax(300) brings a position of 0 to 200.
    if (max_ > min_) position_ = std::clamp(position_, min_, max_);
    Show();
}

void TUpDown::SetMax(int max) {
    max_ = max;
    if (max_ > min_) position_ = std::clamp(position_, min_, max_);
    Show();
}

void TUpDown::SetPosition(int position) {
    position_ = max_ > min_ ? std::clamp(position, min_, max_) : position;
    Show();
}

void TUpDown::Click(TUDBtnType button) {
    const int next = button == btNext ? position_ + 1 : position_ - 1;
    // A step past either end skips OnChanging and the move, yet OnClick below still fires.
    if (max_ > min_ && next >= min_ && next <= max_) {
        bool allow = true;
        if (OnChanging) OnChanging(allow);
        if (allow) SetPosition(next);
    }
    if (OnClick) OnClick(button);
}

void TUpDown::Show() {
    if (edit_ != nullptr) edit_->SetValue(position_);
}

}  // namespace qv
