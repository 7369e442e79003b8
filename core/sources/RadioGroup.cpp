/*
 * Shows a list of captions as radio buttons and reports the choice as an index. Each button's id
 * in the Qt group equals its place in buttons_, so checkedId can be used directly as an index.
 * SetItems rebuilds both together and must keep them in step.
 */
#include "core/sources/RadioGroup.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QRadioButton>

#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"

namespace qv {

using ui::ToQString;

namespace {

constexpr int kItemTop = 18;
constexpr int kItemHeight = 22;

}  // namespace

RadioGroup::RadioGroup(QWidget* parent, const char* name, std::string_view utf8Caption)
    : QGroupBox(ToQString(Gb(utf8Caption)), parent), group_(new QButtonGroup(this)) {
    setObjectName(name);
    group_->setExclusive(true);
}

void RadioGroup::SetItems(const std::vector<std::string>& gbItems) {
    for (QRadioButton* button : buttons_) {
        group_->removeButton(button);
        delete button;
    }
    buttons_.clear();
    for (std::size_t i = 0; i < gbItems.size(); ++i) {
        auto* button = new QRadioButton(ToQString(gbItems[i]), this);
        button->setObjectName(objectName() + QString::number(static_cast<int>(i)));
        // Item 2 sits at 18 + 2 * 22 = 62. The width is read here and not followed later, so the
        // group needs its final size before SetItems is called.
        button->setGeometry(10, kItemTop + static_cast<int>(i) * kItemHeight, width() - 20, kItemHeight - 2);
        // A child added to a parent that is already visible stays hidden until it is shown.
        button->show();
        group_->addButton(button, static_cast<int>(i));
        buttons_.push_back(button);
    }
}

void RadioGroup::SetItemText(int index, std::string_view gbText) {
    if (index >= 0 && index < Count()) buttons_[static_cast<std::size_t>(index)]->setText(ToQString(gbText));
}

std::string RadioGroup::ItemText(int index) const {
    if (index < 0 || index >= Count()) return {};
    return ui::FromQString(buttons_[static_cast<std::size_t>(index)]->text());
}

// Qt gives -1 when no button is checked, which is also this class's value for none.
int RadioGroup::ItemIndex() const { return group_->checkedId(); }

void RadioGroup::SetItemIndex(int index) {
    // With no items this gives -1, so an empty group takes the branch below instead of indexing
    // buttons_.
    if (index >= Count()) index = Count() - 1;
    if (index < 0) {
        // An exclusive group keeps one button checked; let go of it for a moment.
        group_->setExclusive(false);
        for (QRadioButton* button : buttons_) button->setChecked(false);
        group_->setExclusive(true);
        return;
    }
    buttons_[static_cast<std::size_t>(index)]->setChecked(true);
}

}  // namespace qv
