#pragma once
// The system's GB2312 text at the widget edge.

#include <string>
#include <string_view>

#include <QtCore/QString>

namespace qv::ui {

// GB2312 bytes -> QString. Never throws: bytes that are not CP936 are shown as UTF-8 (so a
// message that came from a library in UTF-8 still reads right).
QString ToQString(std::string_view gb);
// QString -> GB2312 bytes. Throws text::ConversionError for a character GB2312 cannot hold.
std::string FromQString(const QString& s);
// As FromQString; false and `out` untouched when a character has no GB2312 form.
bool TryFromQString(const QString& s, std::string& out);

}  // namespace qv::ui
