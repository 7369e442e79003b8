#include "exchange/netform/SettingsEdits.h"

#include <vector>

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "controls/small/GbEditRule.h"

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
    rule->SetMaxLength(static_cast<int>(maxBytes));
    return edit;
}

QLineEdit* AddAddressEdit(QWidget* parent, const char* name, const QRect& where) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(where);
    edit->setInputMask("999.999.999.999; ");
    SetAddressText(*edit, "0.0.0.0");
    return edit;
}

void SetAddressText(QLineEdit& edit, std::string_view stored) {
    std::vector<std::string> groups(1);
    for (const char c : stored) {
        if (c == '.') {
            groups.emplace_back();
        } else {
            groups.back() += c;
        }
    }
    bool fits = groups.size() == 4;
    for (const std::string& g : groups) fits = fits && g.size() <= 3;
    if (!fits) {
        edit.setText(ui::ToQString(std::string(stored)));
        return;
    }
    std::string padded;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (i > 0) padded += '.';
        padded += groups[i] + std::string(3 - groups[i].size(), ' ');
    }
    edit.setText(QString::fromLatin1(padded.c_str()));
}

std::string AddressText(const QLineEdit& edit) { return RemoveBlanks(ui::FromQString(edit.text())); }

}  // namespace qv::exchange
