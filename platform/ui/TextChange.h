#pragma once
// What an edit put in place of what, from its text before and after a change: the two share
// `prefix` characters at the start and `suffix` at the end; between them lies what was inserted.
// The edits' input rules cut or filter that part alone.

#include <QtCore/QString>

namespace qv::ui {

struct TextChange {
    qsizetype prefix = 0;
    qsizetype suffix = 0;
    QString Inserted(const QString& after) const { return after.mid(prefix, after.size() - prefix - suffix); }
    // The text after the change without what was inserted.
    QString Rest(const QString& after) const { return after.left(prefix) + after.right(suffix); }
};

TextChange ChangeBetween(const QString& before, const QString& after);

}  // namespace qv::ui
