#include "controls/small/GbEditRule.h"

#include <algorithm>
#include <cstddef>

#include <QtWidgets/QLineEdit>

#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TextChange.h"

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
    // Over the limit. A text the program sets goes in whole (its form refuses it, if at all, when
    // confirmed): setText clears the edit's undo steps before it comes here, a person's change
    // leaves one.
    std::string before;
    if (!edit_.isUndoAvailable()) return ui::TryFromQString(before_, before) && gb.size() <= before.size() ? Acceptable : Invalid;
    // A person's change keeps of what it inserted as much as fits, cut on a character's end, as
    // typing stops at the limit. A text loaded longer than the limit may keep its length (a
    // replacement as long as what it replaced).
    if (!ui::TryFromQString(before_, before)) return Invalid;
    const ui::TextChange change = ui::ChangeBetween(before_, input);
    std::string inserted;
    std::string rest;
    if (!ui::TryFromQString(change.Inserted(input), inserted) || !ui::TryFromQString(change.Rest(input), rest)) return Invalid;
    const std::size_t allowed = std::max(static_cast<std::size_t>(maxLength_), before.size());
    const std::string kept = text::CutAt(inserted, allowed > rest.size() ? allowed - rest.size() : 0);
    if (kept.empty()) return Invalid;  // nothing fits: the change is not made
    const QString keptText = ui::ToQString(kept);
    input = input.left(change.prefix) + keptText + input.right(change.suffix);
    pos = static_cast<int>(change.prefix + keptText.size());
    return Acceptable;
}

}  // namespace qv
