/*
 * Reads values out of a text under the control of a scanf-like format. ScanFields clears the
 * outputs, turns commas into blanks in text and format, tidies the text and passes both to Scan.
 * Scan walks the format and the input side by side and calls ReadField for each conversion, which
 * converts one field and reports the bytes it used. Input that does not match ends the reading
 * quietly, while a bad format or an unsuitable output type throws.
 */
#include "core/text/ScanFields.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "core/text/TextHelpers.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

enum class ConversionKind { Integer, Floating, Word };

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

ConversionKind KindOf(char conversion) {
    switch (conversion) {
    case 'd':
    case 'i':
        return ConversionKind::Integer;
    case 'f':
    case 'e':
    case 'g':
    case 'E':
    case 'G':
        return ConversionKind::Floating;
    case 's':
        return ConversionKind::Word;
    default:
        throw std::invalid_argument(std::string("ScanFields: unsupported conversion %") + conversion);
    }
}

// Values outside the range of the output stop at its limit: 5000000000 read into a 32-bit int
// gives 2147483647.
template <typename T>
T Clamp(long long value) {
    return static_cast<T>(std::clamp<long long>(value, std::numeric_limits<T>::min(),
                                                std::numeric_limits<T>::max()));
}

// Reads one field of at most `width` bytes (0: no limit) at the start of `rest` into `target`
// (nullptr when the conversion is suppressed). Returns the bytes used, 0 when nothing matched.
std::size_t ReadField(const std::string& rest, std::size_t width, ConversionKind kind,
                      char conversion, const ScanOutput::Target* target) {
    // Thrown only once a value has been read, so a wrong output type goes unnoticed while the
    // input does not reach that conversion.
    const auto mismatch = [] { throw std::invalid_argument("ScanFields: output of the wrong type"); };
    // Cutting the text enforces the width for numbers: %2d on "123" reads 12 and leaves the 3 for
    // the next conversion.
    const std::string field = width == 0 ? rest : rest.substr(0, width);
    char* end = nullptr;
    switch (kind) {
    case ConversionKind::Integer: {
        // Base 0 lets %i take prefixes, so "0x10" gives 16 and "010" gives 8, while %d reads the
        // latter as 10.
        const long long value = std::strtoll(field.c_str(), &end, conversion == 'i' ? 0 : 10);
        if (end == field.c_str()) {
            return 0;
        }
        if (target == nullptr) {
            break;
        }
        if (auto* i = std::get_if<int*>(target)) {
            **i = Clamp<int>(value);
        } else if (auto* l = std::get_if<long*>(target)) {
            **l = Clamp<long>(value);
        } else {
            mismatch();
        }
        break;
    }
    case ConversionKind::Floating: {
        const double value = std::strtod(field.c_str(), &end);
        if (end == field.c_str()) {
            return 0;
        }
        if (target == nullptr) {
            break;
        }
        if (auto* d = std::get_if<double*>(target)) {
            **d = value;
        } else {
            mismatch();
        }
        break;
    }
    case ConversionKind::Word: {
        std::size_t used = 0;
        // Words are measured on rest and not on the cut field, whose end could fall inside a
        // double-byte character. With width 3 and two such characters, only the first is taken, 2
        // bytes.
        while (used < rest.size() && !IsSpace(rest[used])) {
            const std::size_t len = text::CharLength(rest, used);
            if (width != 0 && used + len > width) {
                break;  // a double-byte character is never split
            }
            used += len;
        }
        if (target != nullptr) {
            if (auto* s = std::get_if<std::string*>(target)) {
                (*s)->assign(rest, 0, used);
            } else {
                mismatch();
            }
        }
        return used;
    }
    }
    return static_cast<std::size_t>(end - field.c_str());
}

// A plain return is the normal way to stop early. Outputs not reached by then keep the cleared
// value that ScanFields gave them.
void Scan(std::string_view input, std::string_view format, std::span<const ScanOutput> outputs) {
    std::size_t in = 0;
    std::size_t next = 0;
    for (std::size_t f = 0; f < format.size();) {
        const char fc = format[f];
        // A run of blanks in the format matches any number of blanks in the input, including none.
        if (IsSpace(fc)) {
            while (f < format.size() && IsSpace(format[f])) {
                ++f;
            }
            while (in < input.size() && IsSpace(input[in])) {
                ++in;
            }
            continue;
        }
        // A plain character, or %% for a percent sign, must match the input exactly. A single % at
        // the end of the format is not caught here and throws further down as incomplete.
        if (fc != '%' || (f + 1 < format.size() && format[f + 1] == '%')) {
            f += fc == '%' ? 2 : 1;
            if (in >= input.size() || input[in] != fc) {
                return;
            }
            ++in;
            continue;
        }

        ++f;
        const bool suppressed = f < format.size() && format[f] == '*';
        if (suppressed) {
            ++f;
        }
        std::size_t width = 0;
        while (f < format.size() && format[f] >= '0' && format[f] <= '9') {
            // The cap keeps a long row of digits from overflowing the width.
            width = std::min<std::size_t>(width * 10 + (format[f] - '0'), 4096);
            ++f;
        }
        // The output decides the size of the value, so length modifiers are only skipped.
        while (f < format.size() && (format[f] == 'h' || format[f] == 'l' || format[f] == 'L')) {
            ++f;
        }
        if (f >= format.size()) {
            throw std::invalid_argument("ScanFields: incomplete conversion");
        }
        const char conversion = format[f++];
        const ConversionKind kind = KindOf(conversion);
        // Suppressed conversions need no output, so they are still carried out after the last
        // output is filled.
        if (!suppressed && next >= outputs.size()) {
            return;
        }
        while (in < input.size() && IsSpace(input[in])) {
            ++in;
        }
        if (in >= input.size()) {
            return;
        }
        const std::size_t used = ReadField(std::string(input.substr(in)), width, kind, conversion,
                                           suppressed ? nullptr : &outputs[next].target());
        if (used == 0) {
            return;
        }
        in += used;
        if (!suppressed) {
            ++next;
        }
    }
}

}  // namespace

int ScanFields(std::string& text, std::string_view format, std::span<const ScanOutput> outputs) {
    // Clearing comes first so that an empty text, or one that ends early, leaves no old values
    // behind.
    for (const ScanOutput& output : outputs) {
        std::visit([](auto* value) { *value = {}; }, output.target());
    }
    std::string blankFormat(format);
    std::replace(blankFormat.begin(), blankFormat.end(), ',', ' ');
    std::replace(text.begin(), text.end(), ',', ' ');
    // Tidying also removes a blank before an operator, so "5 -3" becomes "5-3". With "%d %d" this
    // still reads 5 and -3, because the blank in the format may match nothing.
    if (NormaliseBlanks(text, kBlanksTidy) > 0) {
        Scan(text, blankFormat, outputs);
    }
    return 1;
}

}  // namespace qv
