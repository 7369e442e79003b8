#pragma once
// The system's GB2312 text at the widget edge.

#include <string>
#include <string_view>

#include <QtCore/QString>

namespace qv::ui {

// GB2312 bytes -> QString. Never throws: a character that is not CP936 (a damaged file) is
// shown as U+FFFD, the rest as it is.
QString ToQString(std::string_view gb);
// QString -> GB2312 bytes. Throws text::ConversionError for a character GB2312 cannot hold.
std::string FromQString(const QString& s);
// As FromQString; false and `out` untouched when a character has no GB2312 form.
bool TryFromQString(const QString& s, std::string& out);

}  // namespace qv::ui
