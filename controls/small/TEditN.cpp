/*
 * Filters what is typed into a one-line GB2312 edit and lays the text out when the focus leaves.
 * Key events, and input-method commits in number fields, become GB2312 bytes that Typed passes one
 * at a time through KeyPress; what comes out changed is inserted here, while unchanged keys go on
 * to QLineEdit. Focus events lead to DOEnter and DOExit, and entered_ keeps the two paired across
 * window switches. DOExit runs Formatted and then ParseInteger or ParseFloat, so a value is as
 * fresh as the last exit, not the last keystroke. The text, length and upper-case accessors all go
 * through rule_.
 */
#include "controls/small/TEditN.h"

#include <charconv>
#include <limits>

#include <QtCore/QLocale>
#include <QtGui/QFocusEvent>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QKeyEvent>

#include "controls/small/GbEditRule.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/Keys.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv {

namespace {

// A key set to this types nothing: the edit ignores the control character.
constexpr char kIgnoredKey = 15;
constexpr char kEscape = 27;

bool OneOf(char key, std::string_view set) { return set.find(key) != std::string_view::npos; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whole-number text as the class library converts it: blanks in front, a sign, digits, within
// 32 bits.
bool ParseInteger(std::string_view text, std::int32_t& value) {
    // Only blanks in front are skipped; one behind the digits fails the digit test below. `value`
    // is written on success alone, so a caller's variable survives a bad text.
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return false;
    text.remove_prefix(start);
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return false;
    long long magnitude = 0;
    for (char c : text) {
        if (!IsDigit(c)) return false;
        magnitude = magnitude * 10 + (c - '0');
        // Lets the magnitude reach 2147483648, one above the largest int32, because "-2147483648"
        // is valid; the check on signedValue then refuses the same digits without the minus.
        // Leaving at the first excess also keeps a long run of digits from overflowing
        // `magnitude`.
        if (magnitude > 1LL + std::numeric_limits<std::int32_t>::max()) return false;
    }
    const long long signedValue = negative ? -magnitude : magnitude;
    if (signedValue > std::numeric_limits<std::int32_t>::max()) return false;
    value = static_cast<std::int32_t>(signedValue);
    return true;
}

// Decimal-number text as the class library converts it: blanks around, a sign, digits with one
// decimal separator, an exponent.
bool ParseFloat(std::string_view text, char separator, long double& value) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return false;
    text = text.substr(start, text.find_last_not_of(' ') - start + 1);
    // The number is rebuilt in the form std::from_chars reads whatever the locale: '.' as
    // separator and no leading sign, since it refuses a '+'. With ',' as separator, "-1,5E+2"
    // becomes "1.5e+2", and the sign is put back at the end to give -150.
    std::string plain;
    std::size_t pos = 0;
    bool negative = false;
    if (text[pos] == '+' || text[pos] == '-') negative = text[pos++] == '-';
    int digits = 0;
    for (bool seenSeparator = false; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (IsDigit(c)) {
            ++digits;
            plain += c;
        } else if (c == separator && !seenSeparator) {
            seenSeparator = true;
            plain += '.';
        } else {
            break;
        }
    }
    // Counts digits on both sides of the separator, so ".5" and "5." pass while a lone sign or
    // separator fails.
    if (digits == 0) return false;
    if (pos < text.size() && (text[pos] == 'E' || text[pos] == 'e')) {
        plain += 'e';
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) plain += text[pos++];
        const std::size_t exponentStart = pos;
        while (pos < text.size() && IsDigit(text[pos])) plain += text[pos++];
        if (pos == exponentStart) return false;
    }
    if (pos != text.size()) return false;
    long double parsed = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), parsed);
    // A number too large for long double ends here as an error and leaves `value` untouched.
    if (error != std::errc() || end != plain.data() + plain.size()) return false;
    value = negative ? -parsed : parsed;
    return true;
}

// Half of `gap`, a half rounded to the even neighbour (1.5 -> 2, 2.5 -> 2).
std::size_t HalfToEven(std::size_t gap) {
    const std::size_t half = gap / 2;
    // An odd gap is an exact half, so it goes up only when the lower neighbour is odd: 7 gives 3.5
    // and becomes 4, while 5 gives 2.5 and stays 2.
    return gap % 2 == 1 && half % 2 == 1 ? half + 1 : half;
}

}  // namespace

TEditN::TEditN(QWidget* parent)
    : QLineEdit(parent), rule_(new GbEditRule(*this)), decimalSeparator_(SystemDecimalSeparator()) {
    // color_ already starts as silver; the call is needed to put that colour into the palette.
    SetColor(ui::clSilver);
}

TEditN::~TEditN() = default;

char TEditN::SystemDecimalSeparator() {
    const QString point = QLocale().decimalPoint();
    return point == QStringLiteral(",") ? ',' : '.';
}

void TEditN::SetColor(ui::TColor color) {
    color_ = color;
    QPalette p = palette();
    p.setColor(QPalette::Base, ui::ToQColor(color));
    setPalette(p);
}

bool TEditN::UpperCase() const { return rule_->UpperCase(); }
void TEditN::SetUpperCase(bool on) { rule_->SetUpperCase(on); }
int TEditN::MaxLength() const { return rule_->MaxLength(); }
void TEditN::SetMaxLength(int bytes) { rule_->SetMaxLength(bytes); }
std::string TEditN::Text() const { return rule_->Text(); }
void TEditN::SetText(std::string_view gbText) { rule_->SetLoadedText(gbText); }

// Tab handling comes first and returns at once, since a key of 0 tells Typed to stop. Esc empties
// the field before `text` is read, so the checks below see an empty text. String fields return
// from the switch; the blank and minus rule at the end is for number fields.
void TEditN::KeyPress(char& key) {
    if (key == EditKeyByTab) {
        focusNextChild();
        key = 0;
        return;
    }
    if (key == kEscape) clear();
    const std::string text = Text();
    switch (EditType) {
    case etString:
        if (FirstCharUpper && text.empty() && key >= 'a' && key <= 'z') key = static_cast<char>(key - 'a' + 'A');
        return;
    case etInteger:
        // Backspace, Enter, the minus sign and digits.
        if (!OneOf(key, "\b\r-0123456789")) key = kIgnoredKey;
        break;
    case etFloat:
        if (!OneOf(key, "\b\r,-.0123456789")) {
            key = kIgnoredKey;
        } else if (key == ',' || key == '.') {
            // Either character counts as the separator key and is replaced by the one in use, so
            // '.' typed where ',' is in use enters ','. A text that already holds either one takes
            // no second.
            key = text.find_first_of(",.") != std::string::npos ? kIgnoredKey : decimalSeparator_;
        }
        break;
    }
    if (key == ' ' || (key == '-' && text.find('-') != std::string::npos)) key = kIgnoredKey;
}

// KeyPress gets each byte by reference and may change it, and the changed byte is what is kept:
// 'a' can come back as 'A'. When a byte comes back as 0 the loop ends with `kept` possibly half
// filled, so callers must look at `stopped` before using the result.
std::string TEditN::Typed(const std::string& typed, bool& stopped) {
    std::string kept;
    stopped = false;
    ui::Guarded([&] {
        for (std::size_t pos = 0; pos < typed.size();) {
            const std::size_t length = text::CharLength(typed, pos);
            std::string character = typed.substr(pos, length);
            pos += length;
            bool ignored = false;
            for (char& c : character) {
                KeyPress(c);
                if (c == 0) {
                    stopped = true;
                    return;
                }
                ignored = ignored || c == kIgnoredKey;
            }
            if (!ignored) kept += character;  // a double-byte character goes whole or not at all
        }
    });
    return kept;
}

void TEditN::keyPressEvent(QKeyEvent* event) {
    // Editing commands (copy, paste, select all) are not typed characters.
    const bool command = (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
    const std::string typed = command ? std::string() : ui::KeyChars(*event);
    if (typed.empty()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    bool stopped = false;
    const std::string kept = Typed(typed, stopped);
    const int key = event->key();
    // Tested before the Enter keys, so that an Enter whose character is EditKeyByTab only moves
    // the focus and does not also reach the form.
    if (stopped) {
        event->accept();
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        QLineEdit::keyPressEvent(event);  // types nothing; goes on to the form's buttons
    } else if (kept == typed) {
        QLineEdit::keyPressEvent(event);
    } else {
        // The event still carries the original key, so a replaced character has to be inserted
        // here; passing the event on would type the unfiltered one.
        if (!kept.empty()) insert(ui::ToQString(kept));
        event->accept();
    }
}

void TEditN::inputMethodEvent(QInputMethodEvent* event) {
    std::string typed;
    // String fields, commits without text and text that does not convert to GB2312 take the normal
    // QLineEdit path.
    if (EditType == etString || !ui::TryFromQString(event->commitString(), typed) || typed.empty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    // Characters composed by an input method are filtered like keys in a number field.
    bool stopped = false;
    const std::string kept = Typed(typed, stopped);
    if (!stopped && !kept.empty()) insert(ui::ToQString(kept));
    event->accept();
}

void TEditN::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (entered_) return;  // back from another window: the focus never left the form
    entered_ = true;
    ui::Guarded([this] { DOEnter(); });
}

void TEditN::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Another window or a menu taking the focus leaves it on this control within the form.
    const Qt::FocusReason reason = event->reason();
    // entered_ stays true here, so the matching focusInEvent skips DOEnter: switching to another
    // window and back fires neither OnExit nor OnEnter.
    if (!entered_ || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
    entered_ = false;
    ui::Guarded([this] { DOExit(); });
}

void TEditN::DOEnter() {
    SetColor(ColorOnFocus);
    if (OnEnter) OnEnter();
}

void TEditN::DOExit() {
    SetColor(ColorOnNotFocus);
    // Has to come before Formatted and ParseFloat, which both look for decimalSeparator_ in the
    // text.
    if (EditType == etFloat) decimalSeparator_ = SystemDecimalSeparator();
    const std::string before = Text();
    const std::string text = Formatted(before);
    if (text != before) SetText(text);
    // An empty text leaves both values as the previous exit set them. A float field with
    // EditPrecision 2 does not get here empty, because Formatted has already made it "0.00".
    if (EditType != etString && !text.empty()) {
        bool valid = false;
        if (EditType == etInteger) {
            std::int32_t value = 0;
            valid = ParseInteger(text, value);
            if (valid) ValueInteger = value;
        } else {
            long double value = 0;
            valid = ParseFloat(text, decimalSeparator_, value);
            if (valid) ValueFloat = value;
        }
        if (!valid) {
            ValueInteger = 0;
            ValueFloat = 0;
        }
    }
    // Runs last, so the handler finds the reformatted text and the new value.
    if (OnExit) OnExit();
}

// Padding never shortens: a text of EditLengthAlign bytes or more keeps its length. An empty
// string field stays empty instead of being filled with blanks. Number fields heed only
// etAlignValue, which fills with zeros.
std::string TEditN::Formatted(std::string text) const {
    const std::size_t length = EditLengthAlign > 0 ? static_cast<std::size_t>(EditLengthAlign) : 0;
    if (EditType == etString) {
        if (text.empty() || length == 0) return text;
        switch (EditAlign) {
        case etAlignLeft:
            text = text::TrimLeft(text);
            if (text.size() < length) text.append(length - text.size(), ' ');
            break;
        case etAlignRight:
            if (text.size() < length) text.insert(0, length - text.size(), ' ');
            break;
        case etAlignCenter:
            if (text.size() < length) {
                // The left side gets the rounded half and the append, measuring the grown text,
                // gets the rest: "abc" centred in 10 has a gap of 7, so 4 blanks in front and 3
                // behind.
                text.insert(0, HalfToEven(length - text.size()), ' ');
                text.append(length - text.size(), ' ');
            }
            break;
        default: break;
        }
        return text;
    }
    const bool zeroFill = EditAlign == etAlignValue && length > 0;
    if (EditType == etFloat && EditPrecision > 0) {
        const std::size_t precision = static_cast<std::size_t>(EditPrecision);
        if (text.empty()) text.push_back('0');
        const std::size_t separator = text.find(decimalSeparator_);
        if (separator == std::string::npos) {
            text += decimalSeparator_;
            text.append(precision, '0');
        } else {
            text = text::CutAt(text, separator + 1 + precision);  // cut, never rounded
            // Fills up what the cut left short. With 2 places "12.3" becomes "12.30" and "12.345"
            // becomes "12.34".
            text.append(separator + 1 + precision - text.size(), '0');
        }
    }
    if (zeroFill && text.size() < length) text.insert(0, length - text.size(), '0');
    // KeyPress accepts a minus at any position and the zero fill goes in front of it, so it is
    // moved last: "-5" filled to 4 is "00-5" and ends as "-005".
    const std::size_t minus = text.find('-');
    if (minus != std::string::npos && minus > 0) {
        text.erase(minus, 1);
        text.insert(0, 1, '-');
    }
    return text;
}

}  // namespace qv
