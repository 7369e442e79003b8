/*
 * Counts equal characters from the front, then from the back without overlapping the prefix: "aa"
 * to "aaa" gives prefix 2, suffix 0.
 */
#include "platform/ui/TextChange.h"

#include <algorithm>

namespace qv::ui {

TextChange ChangeBetween(const QString& before, const QString& after) {
    TextChange c;
    const qsizetype shorter = std::min(after.size(), before.size());
    while (c.prefix < shorter && after[c.prefix] == before[c.prefix]) ++c.prefix;
    while (c.suffix < shorter - c.prefix && after[after.size() - 1 - c.suffix] == before[before.size() - 1 - c.suffix]) ++c.suffix;
    return c;
}

}  // namespace qv::ui
