#pragma once
// The up-down arrows beside a number edit: a position within a range, moved one increment by
// each click, shown in the associated edit. A range whose maximum is not above its minimum
// leaves the arrows without effect.

#include <functional>

#include <QtWidgets/QWidget>

class QToolButton;

namespace qv {

class TMultiBaseEdit;

enum TUDBtnType { btNext, btPrev };

class TUpDown : public QWidget {
public:
    explicit TUpDown(QWidget* parent = nullptr);

    // The edit that shows the position.
    void SetAssociate(TMultiBaseEdit* edit);
    // Lets the associate take typing too: a number typed within the range moves the position as
    // it is typed, and leaving the edit shows the position again, so that a text that is no
    // number of the range never stands for it.
    void FollowTyping();

    int Min() const { return min_; }
    int Max() const { return max_; }
    void SetMin(int min);
    void SetMax(int max);
    int Position() const { return position_; }
    // Kept within the range; the edit shows it.
    void SetPosition(int position);

    // Asked before the position moves; clearing `allow` refuses the move.
    std::function<void(bool& allow)> OnChanging;
    // After a click moved (or tried to move) the position.
    std::function<void(TUDBtnType button)> OnClick;

    // What a click on the arrow does.
    void Click(TUDBtnType button);

private:
    void Show();

    QToolButton* up_;
    QToolButton* down_;
    TMultiBaseEdit* edit_ = nullptr;
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
};

}  // namespace qv
