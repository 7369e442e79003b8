/*
 * Keeps an integer as the text of a line edit in base 10, 16 or 2, with no separate copy of the
 * number. Value parses the text by base_ and SetValue writes it back, so SetBase is a read in the
 * old base followed by a write in the new one. Keys pass through KeyPress byte by byte before
 * QLineEdit sees them.
 */
#include "controls/small/TMultiBaseEdit.h"

#include <algorithm>
#include <charconv>

#include <QtGui/QKeyEvent>

#include "platform/text/Gb2312.h"
#include "platform/ui/Keys.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv {

namespace {

// Both limits stand for 32 bits; they are the longest text the parsers accept and the fixed width
// the formatters write.
constexpr int kMaxHexDigits = 8;
constexpr int kMaxBinDigits = 32;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

// what() carries the English wording; text_ is kept so that Message can build its own.
EConvertError::EConvertError(const std::string& text)
    : std::runtime_error("'" + text + "' is not a valid integer value"), text_(text) {}

std::string EConvertError::Message() const { return "'" + text_ + "' " + Gb("不是有效的整数"); }

TMultiBaseEdit::TMultiBaseEdit(QWidget* parent) : QLineEdit(parent) { SetValue(0); }

TMultiBaseEdit::~TMultiBaseEdit() = default;

std::string TMultiBaseEdit::Text() const {
    std::string gb;
    return ui::TryFromQString(text(), gb) ? gb : std::string();
}

void TMultiBaseEdit::SetBase(TBase base) {
    // Must be read before base_ changes, or a decimal "10" would be taken as base 16 and turn into
    // 16. If Value throws, base_ and the text stay as they were.
    const std::int32_t value = Value();
    base_ = base;
    SetValue(value);
}

std::int32_t TMultiBaseEdit::Value() const {
    const std::string text = Text();
    if (text.empty()) return 0;
    // Stripping comes before the length limits of the base-16 and base-2 parsers, so only
    // significant digits count: "00000000F" has 9 characters but gives 15.
    const std::string digits = StripLeadingZeros(text);
    switch (base_) {
    case bHEX: return HexStrToInt(digits);
    case bBIN: return BinStrToInt(digits);
    case bDEC: break;
    }
    // A minus sign typed before any digit is a number still being written.
    if (digits == "-") return 0;
    std::int32_t value = 0;
    const char* first = digits.data();
    const char* last = first + digits.size();
    const auto [end, error] = std::from_chars(first, last, value);
    // Also catches digits followed by anything else and values beyond 32 bits. The error quotes
    // the text as typed, leading zeros included.
    if (error != std::errc() || end != last) throw EConvertError(text);
    return value;
}

void TMultiBaseEdit::SetValue(std::int32_t value) {
    std::string text;
    switch (base_) {
    case bDEC: text = std::to_string(value); break;
    case bHEX: text = GetHexString(value); break;
    case bBIN: text = GetBinString(value); break;
    }
    setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

void TMultiBaseEdit::KeyPress(char& key) {
    // Backspace must come through unchanged, so that keyPressEvent finds `kept` equal to `typed`
    // and lets QLineEdit delete.
    if (key == '\b') return;
    bool allowed = false;
    switch (base_) {
    case bDEC: allowed = (key >= '0' && key <= '9') || (key == '-' && cursorPosition() == 0); break;
    case bHEX: allowed = HexDigit(key) >= 0; break;
    case bBIN: allowed = key == '0' || key == '1'; break;
    }
    if (!allowed) key = 0;
}

void TMultiBaseEdit::keyPressEvent(QKeyEvent* event) {
    // Editing commands (copy, paste, select all) are not typed characters.
    const bool command = (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
    const std::string typed = command ? std::string() : ui::KeyChars(*event);
    const int key = event->key();
    // Enter and Esc type nothing and go on to the form's buttons whatever the filter says.
    if (typed.empty() || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    std::string kept;
    ui::Guarded([&] {
        for (char c : typed) {
            KeyPress(c);
            if (c != 0) kept += c;
        }
    });
    // If the filter dropped or changed something, the event cannot be passed on, as it would type
    // the original; only the kept characters are inserted.
    if (kept == typed) {
        QLineEdit::keyPressEvent(event);
    } else {
        if (!kept.empty()) insert(QString::fromLatin1(kept.data(), static_cast<qsizetype>(kept.size())));
        event->accept();
    }
}

std::int32_t TMultiBaseEdit::HexStrToInt(std::string_view text) {
    if (text.size() > kMaxHexDigits) return 0;
    std::uint32_t result = 0;
    // HexDigit gives -1 for a foreign character, which would set every bit in the OR, hence the
    // floor of 0. Shifting unsigned lets "FFFFFFFF" fill all 32 bits and come out as -1.
    for (char c : text) result = (result << 4) | static_cast<std::uint32_t>(std::max(0, HexDigit(c)));
    return static_cast<std::int32_t>(result);
}

std::int32_t TMultiBaseEdit::BinStrToInt(std::string_view text) {
    if (text.size() > kMaxBinDigits) return 0;
    std::uint32_t result = 0;
    for (char c : text) result = (result << 1) | (c == '1' ? 1u : 0u);
    return static_cast<std::int32_t>(result);
}

std::string TMultiBaseEdit::GetHexString(std::int32_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(kMaxHexDigits, '0');
    auto bits = static_cast<std::uint32_t>(value);
    // Fills from the last digit backwards, four bits a step: 255 gives "000000FF" and -1 gives
    // "FFFFFFFF".
    for (int i = kMaxHexDigits - 1; i >= 0; --i, bits >>= 4) text[i] = kDigits[bits & 0xF];
    return text;
}

std::string TMultiBaseEdit::GetBinString(std::int32_t value) {
    std::string text(kMaxBinDigits, '0');
    auto bits = static_cast<std::uint32_t>(value);
    // The lowest bit goes to the last place, so 5 ends in "101" after 29 zeros.
    for (int i = kMaxBinDigits - 1; i >= 0; --i, bits >>= 1) text[i] = (bits & 1u) != 0 ? '1' : '0';
    return text;
}

std::string TMultiBaseEdit::StripLeadingZeros(std::string_view text) {
    const std::size_t first = text.find_first_not_of('0');
    return first == std::string_view::npos ? std::string("0") : std::string(text.substr(first));
}

}  // namespace qv
