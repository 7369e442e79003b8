#include "platform/ui/QtText.h"

#include "platform/text/Gb2312.h"

namespace qv::ui {

QString ToQString(std::string_view gb) {
    std::string utf8;
    if (text::TryToUtf8(gb, utf8)) return QString::fromStdString(utf8);
    // Damaged text: each character that converts is shown, each one that does not is marked.
    QString shown;
    for (std::size_t i = 0; i < gb.size();) {
        const std::size_t length = text::CharLength(gb, i);
        std::string one;
        if (text::TryToUtf8(gb.substr(i, length), one)) {
            shown += QString::fromStdString(one);
        } else {
            shown += QChar::ReplacementCharacter;
        }
        i += length;
    }
    return shown;
}

std::string FromQString(const QString& s) { return text::FromUtf8(s.toStdString()); }

bool TryFromQString(const QString& s, std::string& out) { return text::TryFromUtf8(s.toStdString(), out); }

}  // namespace qv::ui
