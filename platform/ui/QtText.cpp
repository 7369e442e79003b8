#include "platform/ui/QtText.h"

#include "platform/text/Gb2312.h"

namespace qv::ui {

QString ToQString(std::string_view gb) {
    std::string utf8;
    if (text::TryToUtf8(gb, utf8)) return QString::fromStdString(utf8);
    return QString::fromUtf8(gb.data(), static_cast<qsizetype>(gb.size()));
}

std::string FromQString(const QString& s) { return text::FromUtf8(s.toStdString()); }

bool TryFromQString(const QString& s, std::string& out) { return text::TryFromUtf8(s.toStdString(), out); }

}  // namespace qv::ui
