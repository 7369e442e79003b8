#pragma once
// The controls the settings forms build their fields of: captions, edits that take at most their
// field's bytes, and the edit of a dotted address (four groups of three digits, blanks for missing
// ones, "0  .0  .0  .0  "; TAddressEdit), whose text without blanks is what the settings keep.

#include <cstddef>
#include <string>
#include <string_view>

class QLabel;
class QLineEdit;
class QWidget;
class QRect;

namespace qv::exchange {

QLabel* AddCaption(QWidget* parent, const char* name, std::string_view gbText, const QRect& where);
// An edit that takes at most `maxBytes` bytes of GB2312 text.
QLineEdit* AddTextEdit(QWidget* parent, const char* name, const QRect& where, std::size_t maxBytes);

QLineEdit* AddAddressEdit(QWidget* parent, const char* name, const QRect& where);
// Puts a stored address ("10.1.2.3") into the edit's groups; a text that is not four groups of
// at most three characters is put in as it stands.
void SetAddressText(QLineEdit& edit, std::string_view stored);
// The edit's text with every blank removed.
std::string AddressText(const QLineEdit& edit);

}  // namespace qv::exchange
