/*
 * Converts a table of doubles to lines of fixed-width fields and parses such lines, or
 * comma-separated ones, back into doubles. Both conversions work on a local copy and hand it over
 * only at the end, so a stop at a bad cell leaves no partial result. The parser splits lines into
 * fields and leaves judging each to ReadTextField. A separate check finds a cut last line; the
 * parser does not call it, and accepts an unended line.
 */
#include "aggregation/tables/upload/ValueText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace qv {

namespace {

constexpr int kLeastTextDecimals = 2;

// A carriage return counts as blank because lines are split at the line feed alone, which leaves
// the CR of a CR LF pair in the last field.
bool IsTextBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The number a field holds: empty for a field of blanks only; nullopt for anything but blanks
// around one finite decimal number.
std::optional<std::optional<double>> ReadTextField(std::string_view field) {
    std::size_t first = 0;
    std::size_t last = field.size();
    while (first < last && IsTextBlank(field[first])) ++first;
    while (last > first && IsTextBlank(field[last - 1])) --last;
    // The outer optional is set and the inner one empty: the caller tells "no value" from the
    // nullopt that means "not a number".
    if (first == last) return std::optional<double>{};
    std::string_view number = field.substr(first, last - first);
    // std::from_chars takes a leading minus but no plus, so one plus is removed here.
    if (number.front() == '+') number.remove_prefix(1);
    if (number.empty() || number.front() == '+') return std::nullopt;
    // Only plain decimal text: no "inf", "nan" or hexadecimal.
    for (char c : number) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E' || c == '+')) return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::general);
    // The end check refuses text that only starts as a number: "1-2" passes the character test,
    // but parsing stops after the 1.
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) return std::nullopt;
    return std::optional<double>{value};
}

}  // namespace

ValueTextStop FormatValueText(int rows, int columns, std::span<const double> values, std::span<const std::int8_t> decimals,
                              int width, std::string& text) {
    text.clear();
    if (rows < 1 || columns < 1) return {};
    const std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
    std::string out;
    // The longest finite double has 309 digits before the point; with sign, point and 15 decimals
    // that is 326 characters.
    char field[400];
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const std::size_t i = static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(c);
            const double value = i < values.size() ? values[i] : 0.0;
            // Decimals that do not cover the whole table are ignored altogether, and the clamp
            // below turns the 0 into 2.
            const int cellDecimals = decimals.size() >= cells ? decimals[i] : 0;
            const int d = std::clamp(cellDecimals, kLeastTextDecimals, 15);
            const int length = std::isfinite(value) ? std::snprintf(field, sizeof field, "%*.*f", width, d, value) : -1;
            // The width given to snprintf is a minimum, so a long value shows as a larger length:
            // 123456.789 with 2 decimals takes 9 characters and stops at width 8.
            if (length < 0 || length > width) return {r + 1, c + 1};
            out.append(field, static_cast<std::size_t>(length));
        }
        out.push_back('\n');
    }
    text = std::move(out);
    return {};
}

ValueTextStop ParseValueText(std::string_view text, int rows, int columns, int width, std::span<double> values) {
    if (rows < 1 || columns < 1 || width < 1) return {};
    std::vector<double> read(values.begin(), values.end());
    // Grown to the full table so that every cell index below is in range, even when the caller's
    // span is shorter.
    read.resize(std::max(read.size(), static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns)), 0.0);
    std::size_t at = 0;
    for (int r = 0; r < rows && at < text.size(); ++r) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        const bool commas = line.find(',') != std::string_view::npos;
        std::size_t from = 0;
        // A start equal to the line's length is still allowed, so "1,2," yields an empty third
        // field, which keeps its cell's value.
        for (int c = 0; c < columns && from <= line.size(); ++c) {
            std::string_view field;
            if (commas) {
                const std::size_t comma = line.find(',', from);
                field = line.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from);
                from = comma == std::string_view::npos ? line.size() + 1 : comma + 1;
            } else {
                if (from >= line.size()) break;
                field = line.substr(from, static_cast<std::size_t>(width));
                from += static_cast<std::size_t>(width);
            }
            const auto number = ReadTextField(field);
            if (!number) return {r + 1, c + 1};
            if (*number) read[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(c)] = **number;
        }
    }
    std::copy_n(read.begin(), std::min(values.size(), read.size()), values.begin());
    return {};
}

int UnendedValueTextLine(std::string_view text) {
    std::string_view tail = text;
    while (!tail.empty() && (tail.back() == '\r' || tail.back() == '\x1a')) tail.remove_suffix(1);
    if (tail.empty() || tail.back() == '\n') return 0;
    return static_cast<int>(std::count(tail.begin(), tail.end(), '\n')) + 1;
}

}  // namespace qv
