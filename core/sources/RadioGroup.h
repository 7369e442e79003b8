#pragma once
// A framed group of radio buttons whose items a form rebuilds at run time; the chosen item is
// an index, -1 for none. The buttons are named <group name><index> ("BTXZ0", "BTXZ1") so that
// scripts can click them.

#include <string>
#include <string_view>
#include <vector>

#include <QtWidgets/QGroupBox>

class QButtonGroup;
class QRadioButton;

namespace qv {

class RadioGroup : public QGroupBox {
public:
    RadioGroup(QWidget* parent, const char* name, std::string_view utf8Caption);

    // Replaces the items (GB2312 captions); nothing is chosen afterwards.
    void SetItems(const std::vector<std::string>& gbItems);
    int Count() const { return static_cast<int>(buttons_.size()); }
    void SetItemText(int index, std::string_view gbText);
    std::string ItemText(int index) const;
    int ItemIndex() const;
    // Chooses an item; an index past the last chooses the last, a negative one none.
    void SetItemIndex(int index);

private:
    QButtonGroup* group_;
    std::vector<QRadioButton*> buttons_;
};

}  // namespace qv
