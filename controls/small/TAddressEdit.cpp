/*
 * Keeps an address edit in a fixed layout of four padded groups while a person types, erases or
 * pastes. Each edit parses the shown text into groups, finds the caret's group and digit, changes
 * the groups and writes the whole text back through Show. Between keys, fresh_ and advanced_ tell
 * how the next character is taken, and run_ keeps what was typed since the caret was last placed.
 * A caret move outside Show resets all three, so changes to the text from in here must go through
 * Show.
 */
#include "controls/small/TAddressEdit.h"

#include <algorithm>

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>

namespace qv {

namespace {

constexpr int kGroups = 4;
constexpr int kDigits = 3;
// Group g starts at place g * 4 of the shown text: 0, 4, 8 and 12.
constexpr int kGroupWidth = kDigits + 1;  // the digits' places and the dot after them

}  // namespace

TAddressEdit::TAddressEdit(QWidget* parent) : QLineEdit(parent) {
    // A pasted or dropped text could break the groups' places; paste goes through typing below.
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
    // An address is ASCII digits; an input method's composition would go round the keys.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // Set before the connection below, so this first text does not run the caret handler.
    setText(Shown("0.0.0.0"));
    QObject::connect(this, &QLineEdit::cursorPositionChanged, this, [this] {
        if (showing_) return;
        fresh_ = true;
        advanced_ = false;
        EndRun();
    });
}

QString TAddressEdit::Shown(std::string_view stored) {
    std::array<std::string, kGroups> groups;
    int n = 0;
    for (const char c : stored) {
        if (c != '.') {
            if (n < kGroups) groups[n] += c;
        } else if (++n >= kGroups) {
            break;
        }
    }
    // Exactly three dots are needed: "1.2.3" ends with n at 2 and a fourth dot takes it to 4, so
    // both stand unpadded. Empty groups do fit and show as blanks.
    const bool fits = n == kGroups - 1 &&
                      std::all_of(groups.begin(), groups.end(), [](const std::string& g) { return g.size() <= kDigits; });
    if (!fits) return QString::fromLatin1(stored.data(), static_cast<qsizetype>(stored.size()));
    QString shown;
    for (int i = 0; i < kGroups; ++i) {
        if (i > 0) shown += '.';
        shown += QString::fromLatin1(groups[i].c_str()).leftJustified(kDigits, ' ');
    }
    return shown;
}

// Keeps digits alone, at most three to a group, so padding blanks fall away. Groups the text lacks
// come back empty, and the next Show writes the regular layout.
TAddressEdit::Groups TAddressEdit::Parsed() const {
    Groups groups;
    const QStringList parts = text().split('.');
    for (int i = 0; i < kGroups && i < parts.size(); ++i) {
        for (const QChar c : parts[i])
            if (c >= '0' && c <= '9' && groups[i].size() < kDigits) groups[i] += c;
    }
    return groups;
}

void TAddressEdit::Caret(const Groups& groups, int& group, int& offset) const {
    const QString shown = text();
    const int pos = cursorPosition();
    int start = 0;
    group = 0;
    for (int i = 0; i < pos && i < shown.size(); ++i) {
        // The group stops at the last one, so a text with extra dots cannot index past the array.
        if (shown[i] == '.' && group < kGroups - 1) {
            ++group;
            start = i + 1;
        }
    }
    // A caret among the padding blanks counts as after the last digit: in "10 .1  " place 3 gives
    // offset 2.
    offset = std::clamp(pos - start, 0, static_cast<int>(groups[group].size()));
}

// Relies on the padded layout to match digits with places. A mark from 1 to 5 in "10 .1  " takes
// out the 0 at place 1 and the 1 at place 4, leaving the caret in group 0 at offset 1.
void TAddressEdit::TakeOutMarked(Groups& groups, int& group, int& offset) const {
    const int from = selectionStart();
    const int to = from + static_cast<int>(selectedText().size());
    for (int g = 0; g < kGroups; ++g) {
        QString kept;
        for (int d = 0; d < groups[g].size(); ++d)
            if (g * kGroupWidth + d < from || g * kGroupWidth + d >= to) kept += groups[g][d];
        groups[g] = kept;
    }
    group = std::min(from / kGroupWidth, kGroups - 1);
    offset = std::min(from - group * kGroupWidth, static_cast<int>(groups[group].size()));
}

void TAddressEdit::Show(const Groups& groups, int group, int offset) {
    // setText and setCursorPosition both move the caret; without this flag the handler would take
    // that for the person's move and end the run.
    showing_ = true;
    QString shown;
    for (int i = 0; i < kGroups; ++i) {
        if (i > 0) shown += '.';
        shown += groups[i].leftJustified(kDigits, ' ');
    }
    setText(shown);
    setCursorPosition(group * kGroupWidth + offset);
    showing_ = false;
}

void TAddressEdit::EndRun() {
    run_.clear();
    runGroup_ = 0;
}

void TAddressEdit::Retype() {
    retyping_ = true;
    Show(runBefore_, 0, 0);
    fresh_ = true;
    advanced_ = false;
    runGroup_ = 0;  // from the first group nothing runs past the last one but an error
    for (const QChar c : QString(run_)) Type(c);
    retyping_ = false;
}

void TAddressEdit::Type(QChar c) {
    Groups groups = Parsed();
    const Groups before = groups;
    int group = 0;
    int offset = 0;
    if (hasSelectedText()) {
        TakeOutMarked(groups, group, offset);
        // What is left of a partly marked group stays, and the digit goes in where the mark was.
        fresh_ = false;
    } else {
        Caret(groups, group, offset);
    }
    if (!retyping_) {
        if (run_.isEmpty()) {
            // Taken before the marked digits were removed, so Retype starts from the groups as
            // they stood.
            runBefore_ = before;
            runGroup_ = group;
        }
        run_ += c;
    }
    // Past the last group: an address typed whole after a click into a later group.
    const bool last = group == kGroups - 1;
    const bool pastEnd = last && !advanced_ && !groups[group].isEmpty() &&
                         (c == '.' || (c >= '0' && c <= '9' && !fresh_ && groups[group].size() >= kDigits && offset >= kDigits));
    if (pastEnd && runGroup_ > 0 && !retyping_) {
        Retype();
        return;
    }
    if (c == '.') {
        // A full group has already gone on; an empty one has nothing to end.
        const bool ends = !advanced_ && group < kGroups - 1 && !groups[group].isEmpty();
        // Uses up the '.' typed after a full group: in "192." the third digit has already gone on,
        // so this dot moves nothing.
        advanced_ = false;
        if (!ends) return;
        Show(groups, group + 1, 0);
        fresh_ = true;
        return;
    }
    if (c < '0' || c > '9') return;
    if (fresh_) {
        groups[group].clear();
        offset = 0;
    } else if (groups[group].size() >= kDigits) {
        // Typing on past a full group begins the next one.
        if (offset < kDigits || group == kGroups - 1) return;
        // Reached after Backspace has stepped back to the end of a full group; the digit replaces
        // what the next group held.
        groups[++group].clear();
        offset = 0;
    }
    groups[group].insert(offset++, c);
    fresh_ = false;
    advanced_ = false;
    // A third digit put in the middle does not go on: 5 typed after the 1 of "12" gives "152" with
    // the caret still before the 2.
    if (groups[group].size() == kDigits && offset == kDigits && group < kGroups - 1) {
        ++group;
        offset = 0;
        fresh_ = true;
        advanced_ = true;
    }
    Show(groups, group, offset);
}

void TAddressEdit::Erase(bool backward) {
    Groups groups = Parsed();
    int group = 0;
    int offset = 0;
    if (hasSelectedText()) {
        TakeOutMarked(groups, group, offset);
    } else {
        Caret(groups, group, offset);
        if (backward && offset > 0) {
            groups[group].remove(--offset, 1);
        } else if (backward && group > 0) {
            // At a group's start Backspace steps back into the group before.
            --group;
            offset = static_cast<int>(groups[group].size());
        } else if (!backward && offset < groups[group].size()) {
            groups[group].remove(offset, 1);
        }
    }
    Show(groups, group, offset);
    // The next digit adds to what is left: "192" becomes "19" after Backspace, and 5 then makes
    // "195".
    fresh_ = false;
    advanced_ = false;
    EndRun();
}

void TAddressEdit::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        // Going through Type gives pasted text the same rules: dots after full groups are passed
        // over and other characters are dropped.
        for (const QChar c : QGuiApplication::clipboard()->text()) Type(c);
    } else if (event->matches(QKeySequence::Cut)) {
        if (hasSelectedText()) QGuiApplication::clipboard()->setText(selectedText());
        Erase(true);
    } else if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        Erase(event->key() == Qt::Key_Backspace);
    } else if (event->text().size() == 1 && event->text()[0].isPrint() &&
               !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        Type(event->text()[0]);
    } else {
        // Arrow keys and the like go to the base class, whose caret moves then reach the handler
        // set in the constructor.
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TAddressEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // The caret may still be where it was when the focus left, and then no position signal comes
    // to reset this.
    fresh_ = true;
    advanced_ = false;
    EndRun();
}

}  // namespace qv
