#include "controls/small/GbEditRule.h"

#include <QtWidgets/QLineEdit>

#include "platform/ui/QtText.h"

namespace qv {

GbEditRule::GbEditRule(QLineEdit& edit) : QValidator(&edit), edit_(edit), before_(edit.text()) {
    edit.setValidator(this);
    connect(&edit, &QLineEdit::textChanged, this, [this](const QString& text) { before_ = text; });
}

std::string GbEditRule::Text() const {
    std::string gb;
    return ui::TryFromQString(edit_.text(), gb) ? gb : std::string();
}

void GbEditRule::SetLoadedText(std::string_view gbText) {
    loading_ = true;
    edit_.setText(ui::ToQString(gbText));
    loading_ = false;
}

QValidator::State GbEditRule::validate(QString& input, int& pos) const {
    if (upperCase_) {
        for (QChar& c : input) {
            if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - u'a' + u'A');
        }
    }
    std::string gb;
    if (!ui::TryFromQString(input, gb)) return Invalid;
    if (loading_ || maxLength_ == 0 || gb.size() <= static_cast<std::size_t>(maxLength_)) return Acceptable;
    // Over the limit: only a change that does not lengthen the text (a deletion, a replacement
    // as long as what it replaced) is let through.
    std::string before;
    return ui::TryFromQString(before_, before) && gb.size() <= before.size() ? Acceptable : Invalid;
}

}  // namespace qv
