/*
 * Builds labels and line edits as children of the given parent, so Qt deletes them with it, and
 * turns address text from its stored form to the grouped one and back.
 */
#include "exchange/netform/SettingsEdits.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "controls/small/GbEditRule.h"
#include "controls/small/TAddressEdit.h"

#include "exchange/netsettings/AddressTexts.h"
#include "platform/ui/QtText.h"

namespace qv::exchange {

QLabel* AddCaption(QWidget* parent, const char* name, std::string_view gbText, const QRect& where) {
    auto* label = new QLabel(ui::ToQString(gbText), parent);
    label->setObjectName(name);
    label->setGeometry(where);
    return label;
}

QLineEdit* AddTextEdit(QWidget* parent, const char* name, const QRect& where, std::size_t maxBytes) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(where);
    auto* rule = new GbEditRule(*edit);
    // The limit counts bytes, not characters: a Chinese character takes two in GB2312, so ten
    // bytes hold five of them.
    rule->SetMaxLength(static_cast<int>(maxBytes));
    return edit;
}

QLineEdit* AddAddressEdit(QWidget* parent, const char* name, const QRect& where) {
    auto* edit = new TAddressEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(where);
    return edit;
}

void SetAddressText(QLineEdit& edit, std::string_view stored) { edit.setText(TAddressEdit::Shown(stored)); }

std::string AddressText(const QLineEdit& edit) { return RemoveBlanks(ui::FromQString(edit.text())); }

}  // namespace qv::exchange
